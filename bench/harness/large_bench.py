#!/usr/bin/env python3
"""kvedit beside nano, vim, mcedit and micro on the large document (20 MiB,
400 000 lines of UTF-8 with LF ends, made by docgen.generate_large), each in
a pseudo-terminal of 80 x 25, in one sitting, the editors taking turns run
by run:

- a session: the first screen, Down, PgDn, Ctrl+End, Ctrl+Home, a search
  from the top for the word near the end, and leaving; the processor time
  of the whole session (the editor's user and system time at its exit), of
  each step, and the peak resident memory;
- Replace All: "Schedule" (10 001 times, in either case) becomes
  "Timetable" with each editor's own command, then one undo;
- a block of 100 000 lines (1000 to 100 999) moved before line 300 000,
  then one undo; nano, which has no move, cuts the lines and pastes them.

    large_bench.py --kvedit build/kvedit [--runs 3] [--editors kvedit,vim]
                   [--markdown FILE] [--json FILE]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import docgen  # noqa: E402
import editors  # noqa: E402
from ptyproc import PtyProcess  # noqa: E402

ROWS, COLS = 25, 80
OLD, NEW = "Schedule", "Timetable"
BLOCK_FIRST, BLOCK_LAST, BLOCK_TO = 1000, 100999, 300000

ESC = b"\x1b"
DOWN = editors.DOWN
PGDN, CTRL_END, CTRL_HOME = editors.PGDN, editors.CTRL_END, editors.CTRL_HOME
F3, F4, F6, F7, F10 = (b"\x1b[13~", b"\x1b[14~", b"\x1b[17~", b"\x1b[18~",
                       b"\x1b[21~")
RIGHT = editors.cursor_key(b"C")
ENTER = b"\r"


def fixed(data):
    return lambda s: data


def keys(*parts):
    """A step of several keys sent one after another as one burst."""
    return lambda s: b"".join(p(s) if callable(p) else p for p in parts)


class Plan:
    """What one editor is told, key by key, for each measurement: lists of
    (step name, keys, measured?) after the start."""

    def __init__(self, name, argv, setup=None, dismiss=None, session=(),
                 replace=(), move=(), quit=(), note=""):
        self.name, self.argv, self.setup = name, argv, setup
        self.dismiss, self.session, self.replace, self.move = dismiss, session, replace, move
        self.quit, self.note = quit, note


def plans(kvedit):
    word = docgen.SEARCH_WORD.encode()
    down, pgdn = ("down", DOWN, True), ("pgdn", fixed(PGDN(None)), True)

    def mc_setup(home):
        d = os.path.join(home, ".config", "mc")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "ini"), "w") as f:
            f.write("[Midnight-Commander]\n[Misc]\ndisplay_codepage=UTF-8\n"
                    "source_codepage=UTF-8\n")

    go = lambda n: (b"\x1bl" + str(n).encode() + ENTER)  # kvedit Alt+L
    return [
        Plan("kvedit", lambda doc: [kvedit, doc], dismiss=ESC,
             session=[down, pgdn, ("ctrl_end", fixed(CTRL_END(None)), True),
                      ("ctrl_home", fixed(CTRL_HOME(None)), True),
                      ("prompt", fixed(F7), False), ("word", fixed(word), False),
                      ("search", fixed(ENTER), True)],
             replace=[("prompt", fixed(F4 + OLD.encode() + ENTER + NEW.encode()), False),
                      ("first match", fixed(ENTER), False),
                      ("replace all", keys(RIGHT, ENTER), True),
                      ("undo", fixed(b"\x1a"), True)],
             move=[("mark", fixed(F3), False), ("to", fixed(go(BLOCK_LAST)), False),
                   ("marked", fixed(F3), False), ("to", fixed(go(BLOCK_TO)), False),
                   ("move", fixed(F6), True), ("undo", fixed(b"\x1a"), True)],
             quit=[F10, b"\x1b[C" + ENTER],  # F10, " Don't save "
             note="Esc closes the Sections list offered at start; F10, Don't save"),
        Plan("nano", lambda doc: ["nano", "--constantshow", doc],
             session=[down, pgdn, ("ctrl_end", fixed(b"\x1b/"), True),
                      ("ctrl_home", fixed(b"\x1b\\"), True),
                      ("prompt", fixed(b"\x17"), False), ("word", fixed(word), False),
                      ("search", fixed(ENTER), True)],
             replace=[("prompt", fixed(b"\x1c" + OLD.encode() + ENTER + NEW.encode()), False),
                      ("first match", fixed(ENTER), False),
                      ("replace all", fixed(b"a"), True),
                      ("undo", fixed(b"\x1bu"), True)],
             move=[("to", fixed(b"\x1f" + str(BLOCK_FIRST).encode() + ENTER), False),
                   ("mark", fixed(b"\x1ba"), False),
                   ("to", fixed(b"\x1f" + str(BLOCK_LAST + 1).encode() + ENTER), False),
                   ("cut", fixed(b"\x0b"), True),
                   ("to", fixed(b"\x1f" + str(BLOCK_TO - (BLOCK_LAST - BLOCK_FIRST + 1)).encode()
                                + ENTER), False),
                   ("paste", fixed(b"\x15"), True)],
             quit=[b"\x18", b"n"], note="--constantshow; no move: Ctrl+K cuts the marked lines, Ctrl+U pastes"),
        Plan("vim", lambda doc: ["vim", doc],
             session=[("down", fixed(b"j"), True), ("pgdn", fixed(b"\x06"), True),
                      ("ctrl_end", fixed(b"G"), True), ("ctrl_home", fixed(b"gg"), True),
                      ("prompt", fixed(b"/"), False), ("word", fixed(word), False),
                      ("search", fixed(ENTER), True)],
             replace=[("replace all", fixed(b":%s/" + OLD.lower().encode() + b"/" + NEW.encode()
                                            + b"/gi\r"), True),
                      ("undo", fixed(b"u"), True)],
             move=[("move", fixed(b":%d,%dm%d\r" % (BLOCK_FIRST, BLOCK_LAST, BLOCK_TO - 1)), True),
                   ("undo", fixed(b"u"), True)],
             quit=[b":qa!\r"], note="its defaults.vim"),
        Plan("mcedit", lambda doc: ["mcedit", doc], setup=mc_setup,
             session=[down, pgdn, ("ctrl_end", fixed(CTRL_END(None)), True),
                      ("ctrl_home", fixed(CTRL_HOME(None)), True),
                      ("prompt", fixed(F7), False), ("word", fixed(word), False),
                      ("search", fixed(ENTER), True)],
             replace=[("prompt", fixed(F4), False),
                      ("fields", fixed(OLD.encode() + b"\t" + NEW.encode()), False),
                      ("first match", fixed(ENTER), False),
                      ("replace all", keys(RIGHT, ENTER), True),
                      ("undo", fixed(b"\x15"), True)],
             move=[("to", fixed(b"\x1bl"), False), ("line", fixed(str(BLOCK_FIRST).encode() + ENTER), False),
                   ("mark", fixed(F3), False),
                   ("to", fixed(b"\x1bl"), False), ("line", fixed(str(BLOCK_LAST + 1).encode() + ENTER), False),
                   ("marked", fixed(F3), False),
                   ("to", fixed(b"\x1bl"), False), ("line", fixed(str(BLOCK_TO).encode() + ENTER), False),
                   ("move", fixed(F6), True), ("undo", fixed(b"\x15"), True)],
             quit=[F10, b"n"],
             note="source_codepage=UTF-8; Ctrl+U undoes one replacement at a time"),
        Plan("micro", lambda doc: ["micro", doc],
             session=[down, pgdn, ("ctrl_end", fixed(CTRL_END(None)), True),
                      ("ctrl_home", fixed(CTRL_HOME(None)), True),
                      ("prompt", fixed(b"\x06"), False), ("word", fixed(word), False),
                      ("search", fixed(ENTER), True)],
             replace=[("replace all", fixed(b"\x05replaceall \"(?i)" + OLD.encode() + b"\" \""
                                            + NEW.encode() + b"\"\r"), True),
                      ("undo", fixed(b"\x1a"), True)],
             move=[], quit=[b"\x11", b"n"], note="no command moves a block of lines"),
    ]


def run_one(plan, kind, data, opts):
    """One run of one plan's measurement; its figures."""
    home = tempfile.mkdtemp(prefix="kvlarge-")
    work = os.path.join(home, "work")
    os.makedirs(work)
    doc = os.path.join(work, "large.cfg")
    with open(doc, "wb") as f:
        f.write(data)
    if plan.setup:
        plan.setup(home)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
           "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
           "TMPDIR": home}
    argv = plan.argv(doc)
    if kind == "move" and plan.name == "kvedit":
        argv = [argv[0], "+%d" % BLOCK_FIRST, doc]
    fig = {}
    p = PtyProcess(argv, env, ROWS, COLS, cwd=work)
    try:
        nbytes, last = p.read_until_quiet(opts.quiet, 60.0, max_time=120.0)
        s1 = p.schedstat()
        fig["first_ms"] = None if last is None else (last - p.t_start) * 1000
        fig["first_cpu_ms"] = None if not s1 else s1[0] / 1e6
        if plan.dismiss and not (kind == "move" and plan.name == "kvedit"):
            p.send(plan.dismiss)
            p.read_until_quiet(opts.quiet, 5.0)
        steps = {"session": plan.session, "replace": plan.replace, "move": plan.move}[kind]
        for name, key, measured in steps:
            s0 = p.schedstat()
            t0 = time.perf_counter()
            p.send(key(p.screen))
            # A long command may show something first and the rest later.
            quiet = max(opts.quiet, 1.0) if measured and name not in (
                "down", "pgdn", "ctrl_end", "ctrl_home") else opts.quiet
            _, last = p.read_until_quiet(quiet, 30.0, max_time=120.0)
            s1 = p.schedstat()
            if measured:
                fig[name.replace(" ", "_") + "_ms"] = None if last is None else (last - t0) * 1000
                fig[name.replace(" ", "_") + "_cpu_ms"] = None if not (s0 and s1) else (s1[0] - s0[0]) / 1e6
        if kind == "session":
            rows = p.screen.text()
            fig["found"] = any(docgen.SEARCH_WORD in r for r in rows)
        fig["rss_mib"] = (p.peak_rss_kib() or 0) / 1024
        for k in plan.quit:  # the later keys answer a question, if one came
            if p.eof:
                break
            try:
                p.send(k)
            except OSError:
                break
            p.read_until_quiet(opts.quiet, 2.0)
        ended = p.wait(10.0)
        fig["ended"] = ended
        if ended and p.rusage is not None:
            ru = p.rusage
            fig["cpu_total_ms"] = (ru.ru_utime + ru.ru_stime) * 1000
    finally:
        p.close()
        shutil.rmtree(home, ignore_errors=True)
    return fig


ROWS_OUT = {
    "session": [("first_ms", "first screen, ms"), ("first_cpu_ms", "first screen, CPU ms"),
                ("down_cpu_ms", "Down, CPU ms"), ("pgdn_cpu_ms", "PgDn, CPU ms"),
                ("ctrl_end_cpu_ms", "Ctrl+End, CPU ms"), ("ctrl_home_cpu_ms", "Ctrl+Home, CPU ms"),
                ("search_ms", "search from the top (Enter), ms"),
                ("search_cpu_ms", "search from the top (Enter), CPU ms"),
                ("cpu_total_ms", "whole session, CPU ms (user + system)"),
                ("rss_mib", "peak resident memory (VmHWM), MiB")],
    "replace": [("replace_all_ms", "Replace All (10 001 hits), ms"),
                ("replace_all_cpu_ms", "Replace All, CPU ms"),
                ("undo_ms", "its undo, ms"), ("rss_mib", "peak resident memory (VmHWM), MiB")],
    "move": [("move_ms", "move 100 000 lines, ms"), ("move_cpu_ms", "move, CPU ms"),
             ("cut_ms", "nano: cut them, ms"), ("paste_ms", "nano: paste them, ms"),
             ("undo_ms", "its undo, ms"), ("rss_mib", "peak resident memory (VmHWM), MiB")],
}


def cell(vals, fmt="%.1f"):
    vals = [v for v in vals if v is not None]
    if not vals:
        return "—"
    med = statistics.median(vals)
    if len(vals) == 1 or min(vals) == max(vals):
        return fmt % med
    return "%s (%s–%s)" % (fmt % med, fmt % min(vals), fmt % max(vals))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kvedit", default="build/kvedit")
    ap.add_argument("--editors", default="kvedit,nano,vim,mcedit,micro")
    ap.add_argument("--kinds", default="session,replace,move")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--quiet-ms", type=float, default=300)
    ap.add_argument("--markdown")
    ap.add_argument("--json")
    opts = ap.parse_args()
    opts.quiet = opts.quiet_ms / 1000
    data, target = docgen.generate_large()
    hits = len(re.findall(OLD.lower().encode(), data.lower()))
    wanted = opts.editors.split(",")
    ps = [p for p in plans(os.path.abspath(opts.kvedit)) if p.name in wanted]
    ps = [p for p in ps if shutil.which(p.argv("x")[0]) or os.access(p.argv("x")[0], os.X_OK)]
    results = {}
    for kind in opts.kinds.split(","):
        for r in range(opts.runs):
            # The editors take turns, the order turned each run.
            shift = r % len(ps)
            for plan in ps[shift:] + ps[:shift]:
                if kind == "move" and not plan.move:
                    continue
                fig = run_one(plan, kind, data, opts)
                results.setdefault(kind, {}).setdefault(plan.name, []).append(fig)
                print("  %s %s run %d: %s" % (plan.name, kind, r + 1, ", ".join(
                    "%s %s" % (k, ("%.1f" % v) if isinstance(v, float) else v)
                    for k, v in fig.items())), file=sys.stderr)
    names = [p.name for p in ps]
    md = ["# The large document beside the peers", "",
          "Document: %d bytes of UTF-8, LF ends, %d lines, Latin settings with Russian "
          "comments, a section every 1000 lines, some lines of thousands of columns; "
          "the word %r on line %d; %r %d times in either case. 80 x %d, "
          "TERM=xterm-256color, C.UTF-8; each editor with an empty home. "
          "Median (min–max) of %d runs, the editors taking turns; a step's time is "
          "from its key to the last byte of its output (%d ms of quiet after)." %
          (len(data), data.count(b"\n"), docgen.SEARCH_WORD, target, OLD, hits, ROWS,
           opts.runs, round(opts.quiet * 1000)), ""]
    md += ["- %s: %s" % (p.name, p.note) for p in ps if p.note] + [""]
    for kind, rows in ROWS_OUT.items():
        if kind not in results:
            continue
        res = results[kind]
        md += ["## " + {"session": "Open, keys, search, leave", "replace": "Replace All",
                        "move": "Moving a block of lines"}[kind], "",
               "| | " + " | ".join(names) + " |", "|---|" + "---|" * len(names)]
        for key, label in rows:
            line = [cell([f.get(key) for f in res.get(n, [])]) for n in names]
            if all(c == "—" for c in line):
                continue
            md.append("| %s | %s |" % (label, " | ".join(line)))
        if kind == "session":
            md.append("| the search's line on screen | %s |" % " | ".join(
                "yes" if all(f.get("found") for f in res.get(n, [])) and res.get(n) else "no"
                for n in names))
        md.append("| left at the end | %s |" % " | ".join(
            ("yes" if all(f.get("ended") for f in res.get(n, [])) else "no") if res.get(n) else "—"
            for n in names))
        md.append("")
    text = "\n".join(md)
    print(text)
    if opts.markdown:
        with open(opts.markdown, "w") as f:
            f.write(text + "\n")
    if opts.json:
        with open(opts.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
