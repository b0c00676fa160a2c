#!/usr/bin/env python3
"""Holding Down on the largest document: kvedit in a pseudo-terminal gets a
Down every --interval-ms for --hold-s seconds, as a keyboard's autorepeat
sends it, then nothing. Every key is handled, so the window must stop soon
after the last one: the run-on (last output byte after the last key) is
reported per run, with the line the editor ends on (all Downs counted).

    autorepeat.py --kvedit build/kvedit [--rows 25,50] [--runs 5]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import docgen  # noqa: E402
import editors  # noqa: E402
from ptyproc import PtyProcess  # noqa: E402


def one_run(kvedit, doc_bytes, rows, opts):
    home = tempfile.mkdtemp(prefix="kvrepeat-")
    doc = os.path.join(home, "korvel.cfg")
    with open(doc, "wb") as f:
        f.write(doc_bytes)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
           "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
           "TMPDIR": home}
    p = PtyProcess([kvedit, doc], env, rows, 80, cwd=home)
    try:
        p.read_until_quiet(0.15, 10.0)
        p.send(b"\x1b")  # closes the Sections list offered at start
        p.read_until_quiet(0.15, 3.0)
        down = editors.DOWN(p.screen)
        interval = opts.interval_ms / 1000
        count = int(opts.hold_s / interval)
        start = time.perf_counter()
        last_key = start
        for i in range(count):
            due = start + i * interval
            while True:  # keep reading, as a terminal does, until the next key
                left = due - time.perf_counter()
                if left <= 0:
                    break
                p._read_once(left)
            p.send(down)
            last_key = time.perf_counter()
        _, last_byte = p.read_until_quiet(opts.quiet_ms / 1000, 1.0)
        line = None
        for text in p.screen.text():
            m = editors.Kvedit.position_re.search(text)
            if m:
                line = int(m.group(1))
                break
        run_on = 0.0 if last_byte is None else max(0.0, last_byte - last_key)
        return run_on * 1000, count, line
    finally:
        p.close()
        shutil.rmtree(home, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kvedit", default="build/kvedit")
    ap.add_argument("--rows", default="25,50")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--interval-ms", type=float, default=30)
    ap.add_argument("--hold-s", type=float, default=2.0)
    ap.add_argument("--quiet-ms", type=float, default=300)
    ap.add_argument("--limit-ms", type=float, default=50)
    opts = ap.parse_args()
    data, _, _ = docgen.generate()
    kvedit = os.path.abspath(opts.kvedit)
    ok = True
    for rows in [int(r) for r in opts.rows.split(",")]:
        figures = []
        for _ in range(opts.runs):
            run_on, count, line = one_run(kvedit, data, rows, opts)
            figures.append(run_on)
            if line != count + 1:
                ok = False
                print("80 x %d: %d Downs ended on line %s, not %d" %
                      (rows, count, line, count + 1))
        worst = max(figures)
        ok = ok and worst <= opts.limit_ms
        print("80 x %d: run-on after the last Down, ms: median %.1f, max %.1f "
              "(%d runs of %d Downs every %g ms; limit %g ms)" %
              (rows, statistics.median(figures), worst, opts.runs, count,
               opts.interval_ms, opts.limit_ms))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
