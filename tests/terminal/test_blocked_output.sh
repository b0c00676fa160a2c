# A request to end is acted on while the program is blocked writing to a
# terminal that has stopped reading: it ends within a few seconds and keeps
# the edit in NAME.save. Run on a pseudo-terminal whose reader goes away.
source "$(dirname "$0")/lib.sh" "$1"  # no tmux here: its KVEDIT and WORK
python3 - "$KVEDIT" "$WORK" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time
kvedit, work = sys.argv[1], sys.argv[2]
with open(work + "/doc.cfg", "wb") as f:
    for i in range(400):
        f.write(b"line %d %s\r\n" % (i, bytes([65 + i % 26]) * 60))
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
pid = os.fork()
if pid == 0:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    os.chdir(work)
    os.execve(kvedit, [kvedit, "doc.cfg"],
              {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"})
os.close(slave)

def fail(what):
    os.kill(pid, signal.SIGKILL)
    print("FAIL:", what)
    sys.exit(1)

seen, end = b"", time.time() + 10
while b"Line 1 " not in seen:
    if time.time() > end: fail("no first screen")
    if select.select([master], [], [], 0.5)[0]:
        seen += os.read(master, 65536)
os.write(master, b"Z")
time.sleep(0.3)
while select.select([master], [], [], 0.2)[0]:
    os.read(master, 65536)
# From now on nobody reads the terminal: pages of output fill it up until
# the program waits inside a write to it.
fcntl.fcntl(master, fcntl.F_SETFL, os.O_NONBLOCK)

def writing():
    with open("/proc/%d/wchan" % pid) as w:
        return any(k in w.read() for k in ("wait_woken", "tty_write"))

blocked = False
for i in range(2000):
    try:
        os.write(master, b"\x1b[6~" if i % 2 == 0 else b"\x1b[5~")
    except BlockingIOError:
        pass
    time.sleep(0.005)
    if writing():
        time.sleep(0.3)
        if writing():
            blocked = True
            break
if not blocked: fail("the program never blocked writing")
os.kill(pid, signal.SIGTERM)
end = time.time() + 8
while time.time() < end:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done: break
    time.sleep(0.05)
else:
    print("waiting in:", open("/proc/%d/wchan" % pid).read())
    fail("SIGTERM was not acted on while a write was blocked")
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    print("FAIL: status", status); sys.exit(1)
if b"Zline 0" not in open(work + "/doc.cfg.save", "rb").read():
    print("FAIL: no doc.cfg.save with the edit"); sys.exit(1)
print("ok: SIGTERM while a write to the terminal is blocked")
PY
