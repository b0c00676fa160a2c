#!/usr/bin/env python3
"""The system calls of kvedit's start, counted with strace: each build given
starts once on the benchmark document in a pseudo-terminal (as in
term_bench.py: HOME and TMPDIR a fresh folder), is left with Esc and F10,
and the calls that look at names (the stat family, statfs, getdents64,
openat, readlink) are counted, without and with the private copy folder
kvedit-UID in TMPDIR.

    start_syscalls.py LABEL=build/kvedit [LABEL=OTHER/kvedit ...]
"""

import collections
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import docgen  # noqa: E402
from ptyproc import PtyProcess  # noqa: E402

STAT = ("stat", "lstat", "fstat", "newfstatat", "statx")


def count(kvedit, data, private):
    home = tempfile.mkdtemp(prefix="kvstrace-")
    try:
        work = os.path.join(home, "work")
        os.makedirs(work)
        doc = os.path.join(work, "korvel.cfg")
        with open(doc, "wb") as f:
            f.write(data)
        if private:
            os.makedirs(os.path.join(home, "kvedit-%d" % os.geteuid()), mode=0o700)
        log = os.path.join(home, "strace.log")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "TMPDIR": home}
        p = PtyProcess(["strace", "-f", "-o", log, kvedit, doc], env, 25, 80, cwd=work)
        try:
            p.read_until_quiet(0.3, 10.0)
            p.send(b"\x1b")  # the Sections list offered at start
            p.read_until_quiet(0.2, 3.0)
            p.send(b"\x1b[21~")  # F10 leaves
            p.wait(5.0)
        finally:
            p.close()
        calls = collections.Counter()
        with open(log) as f:
            for line in f:
                parts = line.split(None, 1)
                if len(parts) == 2 and "(" in parts[1]:
                    calls[parts[1].split("(", 1)[0]] += 1
        return calls
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2 or shutil.which("strace") is None:
        print(__doc__.strip(), file=sys.stderr)
        print("(strace is needed: apt-get install strace)", file=sys.stderr)
        return 2
    data, _, _ = docgen.generate()
    print("| build | kvedit-UID | stat family | statfs | getdents64 | openat | readlink | all calls |")
    print("|---|---|---|---|---|---|---|---|")
    for arg in sys.argv[1:]:
        label, _, path = arg.rpartition("=")
        for private in (False, True):
            c = count(os.path.abspath(path), data, private)
            print("| %s | %s | %d | %d | %d | %d | %d | %d |" % (
                label or path, "yes" if private else "no", sum(c[k] for k in STAT),
                c["statfs"], c["getdents64"], c["openat"], c["readlink"],
                sum(c.values())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
