"""A program in a pseudo-terminal: started with a fixed size, fed keys, its
output read until it goes quiet, its CPU time and wake-ups taken from
/proc/PID/task/*/schedstat, and always ended."""

import errno
import fcntl
import os
import select
import signal
import struct
import termios
import time

from vt import Screen


def set_size(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


class PtyProcess:
    def __init__(self, argv, env, rows, cols, cwd=None):
        self.rows, self.cols = rows, cols
        self.screen = Screen(rows, cols)
        master, slave = os.openpty()
        set_size(slave, rows, cols)
        # posix_spawn (a vfork) keeps the harness's own cost out of the time
        # to the first screen; the new session opens the terminal as its
        # controlling terminal.
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2),
                   (os.POSIX_SPAWN_CLOSE, master), (os.POSIX_SPAWN_CLOSE, slave)]
        here = os.getcwd()
        if cwd:
            os.chdir(cwd)
        try:
            self.t_start = time.perf_counter()
            pid = os.posix_spawnp(argv[0], argv, env, file_actions=actions,
                                  setsid=True)
        finally:
            os.chdir(here)
        os.close(slave)
        self.pid, self.fd = pid, master
        self.pidfd = os.pidfd_open(pid)
        self.eof = False
        self.status = None
        self.rusage = None
        self.log = bytearray()

    # ----- output ------------------------------------------------------
    def _read_once(self, timeout):
        """Reads what is there within timeout; returns the bytes (b'' when
        nothing came) and answers the queries the screen model understood."""
        if self.eof:
            return b""
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        if not ready:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError as e:
            if e.errno != errno.EIO:
                raise
            data = b""
        if not data:
            self.eof = True
            return b""
        self.screen.feed(data)
        self.log += data
        reply = self.screen.take_responses()
        if reply:
            os.write(self.fd, reply)
        return data

    def read_until_quiet(self, quiet, first_timeout, max_time=15.0):
        """Waits up to first_timeout for output, then reads until nothing has
        come for quiet seconds. Returns (bytes, time of the last byte or None)."""
        start = time.perf_counter()
        total, last = 0, None
        while not self.eof:
            now = time.perf_counter()
            if now - start > max_time:
                break
            if last is None:
                timeout = first_timeout - (now - start)
                if timeout <= 0:
                    break
            else:
                timeout = quiet - (now - last)
                if timeout <= 0:
                    break
            data = self._read_once(timeout)
            if data:
                total += len(data)
                last = time.perf_counter()
        return total, last

    def drain_for(self, seconds):
        """Keeps reading (without sending anything) for exactly seconds."""
        end = time.perf_counter() + seconds
        total = 0
        while not self.eof:
            left = end - time.perf_counter()
            if left <= 0:
                break
            total += len(self._read_once(left))
        if self.eof:
            time.sleep(max(0.0, end - time.perf_counter()))
        return total

    # ----- input -------------------------------------------------------
    def send(self, data):
        os.write(self.fd, data)

    def resize(self, rows, cols):
        set_size(self.fd, rows, cols)
        self.screen.resize(rows, cols)
        self.rows, self.cols = rows, cols

    # ----- the process -------------------------------------------------
    def schedstat(self):
        """(CPU ns, times scheduled in) summed over all threads."""
        run = slices = 0
        base = "/proc/%d/task" % self.pid
        try:
            tasks = os.listdir(base)
        except OSError:
            return None
        for t in tasks:
            try:
                with open("%s/%s/schedstat" % (base, t)) as f:
                    fields = f.read().split()
            except OSError:
                continue
            run += int(fields[0])
            slices += int(fields[2])
        return run, slices

    def peak_rss_kib(self):
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def wait(self, timeout):
        """Waits for the end of the program; True when it ended in time."""
        if self.status is not None:
            return True
        ready, _, _ = select.select([self.pidfd], [], [], timeout)
        if not ready:
            return False
        _, status, rusage = os.wait4(self.pid, 0)
        self.status, self.rusage = status, rusage
        return True

    def exit_text(self):
        if self.status is None:
            return "running"
        if os.WIFEXITED(self.status):
            return str(os.WEXITSTATUS(self.status))
        return "signal %d" % os.WTERMSIG(self.status)

    def close(self):
        """Ends the program if it still runs (its whole session) and frees
        everything; safe to call more than once."""
        if self.status is None:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(self.pid, sig)
                except ProcessLookupError:
                    pass
                if self.wait(2.0):
                    break
            if self.status is None:
                self.wait(5.0)
            self.killed = True
        for fd in (self.fd, self.pidfd):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.fd = self.pidfd = None
