#!/usr/bin/env python3
"""Terminal measurement of kvedit beside the editors its users would pick
instead: each runs in a pseudo-terminal on the benchmark document, takes the
same steps with its own keys, one key at a time after the screen went quiet,
and is measured as a user's terminal sees it (bytes, time to the last byte,
CPU, wake-ups while idle, peak memory, exit status). A screen model checks
that every step did what it should.

    term_bench.py --kvedit build/kvedit [--sizes 25,43,50] [--runs 5]
    term_bench.py --kvedit build/kvedit --starts 30 --editors kvedit,nano \
        --kvedit-also before=OTHER/kvedit      # the first screen alone
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import docgen  # noqa: E402
import editors  # noqa: E402
from docmap import DocMap  # noqa: E402
from ptyproc import PtyProcess  # noqa: E402

COLS = 80
IDLE_SECONDS = 3.0


class Run:
    """One run of one editor: the steps, their figures and their checks."""

    def __init__(self, ed, doc_bytes, lines, target, rows, opts):
        self.ed, self.rows, self.opts = ed, rows, opts
        self.lines, self.target = lines, target
        self.docmap = DocMap(lines)
        self.doc_bytes = doc_bytes
        self.figures = {}
        self.checks = []  # (step, ok, detail)
        self.raw = []  # (step, bytes) for --dump

    # ----- what the screen shows ----------------------------------------
    def view(self):
        s = self.p.screen
        rows = s.text()
        off = self.docmap.offset(rows)
        shown = None
        if self.ed.position_re is not None:
            for text in rows:
                m = self.ed.position_re.search(text)
                if m:
                    shown = int(m.group(1))
                    break
        # The cursor's line; an editor that hides the cursor (a selection
        # shows the match instead) is taken at the line it displays.
        line = None if off is None else s.r + off
        if not s.cursor_visible and shown is not None:
            line = shown
        return {"rows": rows, "offset": off, "line": line,
                "top": None if off is None else self.ed.text_top + off,
                "shown": shown, "alt": s.alt, "cursor_visible": s.cursor_visible}

    def check(self, step, ok, detail=""):
        self.checks.append((step, bool(ok), detail))

    def check_position(self, step, v):
        if self.ed.position_re is not None:
            self.check(step + " (line shown)", v["shown"] == v["line"],
                       "shows %s, cursor on %s" % (v["shown"], v["line"]))

    # ----- a step -------------------------------------------------------
    def step(self, name, data):
        p = self.p
        s0 = p.schedstat()
        p.screen.reset_counts()
        mark = len(p.log)
        t0 = time.perf_counter()
        p.send(data)
        nbytes, last = p.read_until_quiet(self.opts.quiet, self.opts.key_timeout)
        s1 = p.schedstat()
        sc = p.screen
        fig = {"bytes": nbytes,
               "time_ms": None if last is None else (last - t0) * 1000,
               "cpu_us": None if not (s0 and s1) else (s1[0] - s0[0]) / 1000,
               "cells_written": sc.cells_written,
               "cells_unchanged": sc.cells_unchanged,
               "sgr": sc.sgr_sequences, "sgr_redundant": sc.sgr_redundant,
               "scroll_ops": sc.scroll_ops, **{"b_" + k: v for k, v in sc.counts.items()}}
        # What is not the text shown: cursor motion, attributes, erasing...
        fig["overhead"] = nbytes - sc.counts["text"]
        self.raw.append((name, bytes(p.log[mark:])))
        return fig

    def key(self, name):
        return self.ed.keys[name](self.p.screen)

    # ----- the whole run ------------------------------------------------
    def execute(self, first_only=False):
        opts = self.opts
        home = tempfile.mkdtemp(prefix="kvbench-")
        work = os.path.join(home, "work")
        os.makedirs(work)
        doc = os.path.join(work, "korvel.cfg")
        with open(doc, "wb") as f:
            f.write(self.doc_bytes)
        self.ed.setup(home)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "TMPDIR": home}
        self.p = PtyProcess(self.ed.argv(doc), env, self.rows, COLS, cwd=work)
        try:
            if first_only:
                self._first_screen()
            else:
                self._steps()
        finally:
            self.p.close()
            self.exit = self.p.exit_text()
            shutil.rmtree(home, ignore_errors=True)
        return self

    def _measure_first(self):
        """The first screen: from the start of the process to its last byte."""
        p, opts = self.p, self.opts
        nbytes, last = p.read_until_quiet(opts.quiet, opts.start_timeout)
        s1 = p.schedstat()
        self.figures["first"] = {
            "bytes": nbytes,
            "time_ms": None if last is None else (last - p.t_start) * 1000,
            "cpu_us": None if not s1 else s1[0] / 1000}

    def _first_screen(self):
        """Only the first screen, then the editor is left at once."""
        p, opts = self.p, self.opts
        self._measure_first()
        for key in ("dismiss", "quit"):
            if key in self.ed.keys:
                p.send(self.key(key))
                p.read_until_quiet(0.05, 1.0)
        self.check("exit", p.wait(opts.exit_timeout), "still running after its quit key")

    def _steps(self):
        p, opts, n = self.p, self.opts, len(self.lines)
        self._measure_first()
        self.raw.append(("first", bytes(p.log)))
        v = self.view()
        self.check("first screen", v["top"] == 1, "first text row shows line %s" % v["top"])
        self.figures["decoded"] = any("\u0400" <= ch <= "\u04ff" for ch in "".join(v["rows"]))
        if "dismiss" in self.ed.keys:
            self.step("dismiss", self.key("dismiss"))
            v = self.view()
            self.check("dismiss", v["line"] == 1, "cursor on line %s" % v["line"])

        # Down inside the window.
        before = self.view()
        self.figures["down"] = self.step("down", self.key("down"))
        v = self.view()
        self.check("down", v["line"] == before["line"] + 1 and v["offset"] == before["offset"],
                   "line %s -> %s, top %s -> %s" % (before["line"], v["line"], before["top"], v["top"]))
        self.check_position("down", v)

        # Down until the window scrolls: that Down is the one-line scroll.
        scrolled = False
        for i in range(opts.max_downs):
            before = v
            fig = self.step("down %d" % (i + 2), self.key("down"))
            v = self.view()
            if v["offset"] != before["offset"]:
                self.figures["scroll"] = fig
                self.figures["downs_to_scroll"] = i + 2
                self.check("scroll", v["top"] == before["top"] + 1 and v["line"] == before["line"] + 1,
                           "top %s -> %s, line %s -> %s" % (before["top"], v["top"], before["line"], v["line"]))
                self.check_position("scroll", v)
                scrolled = True
                break
        if not scrolled:
            self.check("scroll", False, "no scroll after %d Down" % opts.max_downs)

        before = v
        self.figures["pgdn"] = self.step("pgdn", self.key("pgdn"))
        v = self.view()
        moved = None if v["top"] is None or before["top"] is None else v["top"] - before["top"]
        self.check("pgdn", moved is not None and moved >= (self.rows - 4) // 2,
                   "window moved by %s lines" % moved)
        self.check_position("pgdn", v)

        self.figures["end"] = self.step("end", self.key("end"))
        v = self.view()
        self.check("end", n in self.docmap.visible(v["rows"]) and v["line"] in (n, n + 1),
                   "cursor on line %s of %d" % (v["line"], n))
        self.check_position("end", v)

        self.figures["home"] = self.step("home", self.key("home"))
        v = self.view()
        self.check("home", v["top"] == 1 and v["line"] == 1,
                   "top %s, cursor on line %s" % (v["top"], v["line"]))
        self.check_position("home", v)

        self.figures["prompt"] = self.step("prompt", self.key("search"))
        v = self.view()
        self.check("prompt", any(self.ed.prompt_re.search(t) for t in v["rows"]),
                   "prompt not on screen")

        word = {"bytes": 0, "time_ms": 0.0, "cpu_us": 0.0}
        for ch in docgen.SEARCH_WORD:
            fig = self.step("type " + ch, ch.encode())
            word["bytes"] += fig["bytes"]
            word["time_ms"] = None if fig["time_ms"] is None or word["time_ms"] is None \
                else word["time_ms"] + fig["time_ms"]
            word["cpu_us"] = (word["cpu_us"] or 0) + (fig["cpu_us"] or 0)
        self.figures["word"] = word
        v = self.view()
        self.check("word", any(docgen.SEARCH_WORD in t for t in v["rows"]), "word not on screen")

        self.figures["enter"] = self.step("enter", self.key("enter"))
        v = self.view()
        self.check("search", v["line"] == self.target,
                   "cursor on line %s, word on line %d" % (v["line"], self.target))

        # Idle: nothing is sent; whatever the program does now is its own.
        s0 = p.schedstat()
        idle_bytes = p.drain_for(IDLE_SECONDS)
        s1 = p.schedstat()
        if s0 and s1:
            self.figures["idle"] = {"cpu_us": (s1[0] - s0[0]) / 1000,
                                    "wakeups": s1[1] - s0[1], "bytes": idle_bytes}
        self.figures["rss_kib"] = p.peak_rss_kib()

        # Leave, and see that the terminal was given back.
        self.step("quit", self.key("quit"))
        ended = p.wait(opts.exit_timeout)
        if ended and not p.eof:
            p.read_until_quiet(0.05, 0.2)
        self.check("exit", ended, "still running %.0f s after its quit key" % opts.exit_timeout)
        s = p.screen
        self.check("terminal restored", not s.alt and s.cursor_visible,
                   "alternate screen %s, cursor %s" % ("on" if s.alt else "off",
                                                        "shown" if s.cursor_visible else "hidden"))
        if p.rusage is not None:
            self.figures["maxrss_kib"] = p.rusage.ru_maxrss


# ----- figures over runs ------------------------------------------------

# (key path, label, unit, number format, target)
ROWS = [
    ("first.time_ms", "first screen", "ms", "%.1f", "half"),
    ("first.bytes", "first screen", "bytes", "%d", None),
    ("first.cpu_us", "first screen", "CPU µs", "%d", None),
    ("down.bytes", "Down inside the window", "bytes", "%d", None),
    ("down.time_ms", "Down inside the window", "ms", "%.2f", None),
    ("scroll.bytes", "Down on the last row (scroll)", "bytes", "%d", "best"),
    ("scroll.overhead", "Down on the last row (scroll)", "bytes beside text", "%d", None),
    ("scroll.time_ms", "Down on the last row (scroll)", "ms", "%.2f", None),
    ("pgdn.bytes", "PgDn", "bytes", "%d", "best"),
    ("pgdn.overhead", "PgDn", "bytes beside text", "%d", None),
    ("pgdn.time_ms", "PgDn", "ms", "%.2f", None),
    ("end.bytes", "Ctrl+End", "bytes", "%d", None),
    ("end.time_ms", "Ctrl+End", "ms", "%.2f", None),
    ("home.bytes", "Ctrl+Home", "bytes", "%d", None),
    ("home.time_ms", "Ctrl+Home", "ms", "%.2f", None),
    ("prompt.bytes", "open the search prompt", "bytes", "%d", None),
    ("prompt.time_ms", "open the search prompt", "ms", "%.2f", None),
    ("word.bytes", "type the word (8 keys)", "bytes", "%d", None),
    ("word.time_ms", "type the word (8 keys)", "ms", "%.2f", None),
    ("enter.bytes", "Enter: search the document", "bytes", "%d", None),
    ("enter.time_ms", "Enter: search the document", "ms", "%.2f", None),
    ("enter.cpu_us", "Enter: search the document", "CPU µs", "%d", "1ms"),
    ("idle.cpu_us", "idle 3 s", "CPU µs", "%d", None),
    ("idle.wakeups", "idle 3 s", "wake-ups", "%d", "zero"),
    ("idle.bytes", "idle 3 s", "bytes", "%d", None),
    ("rss_kib", "peak resident memory", "KiB", "%d", "below"),
]


def get(fig, path):
    for part in path.split("."):
        if not isinstance(fig, dict) or part not in fig:
            return None
        fig = fig[part]
    return fig


def summary(runs, path):
    vals = [get(r.figures, path) for r in runs]
    vals = [v for v in vals if v is not None]
    if not vals:
        return None
    return statistics.median(vals), min(vals), max(vals)


def cell(s, fmt):
    if s is None:
        return "n/a"
    med, lo, hi = s
    if lo == hi:
        return fmt % med
    return "%s (%s–%s)" % (fmt % med, fmt % lo, fmt % hi)


def verdict(target, kv, peers):
    """(ratio text, target text) for kvedit's median against the best peer."""
    best = min((p[0] for p in peers if p is not None), default=None)
    ratio = "n/a"
    if kv is not None and best is not None:
        ratio = "%.2f" % (kv[0] / best) if best else ("0" if kv[0] == 0 else "∞")
    if target is None or kv is None:
        return ratio, ""
    med, _, hi = kv
    ok = {"half": best is not None and med <= best / 2,
          "best": best is not None and med <= best,
          "below": best is not None and med < best,
          "zero": hi == 0,
          "1ms": med < 1000}[target]
    goal = {"half": "≤ ½ best", "best": "≤ best", "below": "< smallest",
            "zero": "0 (every run)", "1ms": "< 1000 µs"}[target]
    return ratio, "%s: %s" % (goal, "met" if ok else "MISSED")


def table(results, rows_count, names, runs_count):
    kv = "kvedit" if "kvedit" in names else None
    peers = [n for n in names if n != "kvedit"]
    head = ["80 x %d" % rows_count] + names
    if kv and peers:
        head += ["kvedit ÷ best peer", "target"]
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for path, label, unit, fmt, target in ROWS:
        sums = {n: summary(results[n], path) for n in names}
        line = ["%s, %s" % (label, unit)] + [cell(sums[n], fmt) for n in names]
        if kv and peers:
            line += list(verdict(target, sums[kv], [sums[p] for p in peers]))
        out.append("| " + " | ".join(line) + " |")
    # Exit status, checks, decoding.
    line = ["exit status"] + [",".join(sorted({r.exit for r in results[n]})) for n in names]
    out.append("| " + " | ".join(line + ([""] * 2 if kv and peers else [])) + " |")
    line = ["checks passed"]
    for n in names:
        checks = [c for r in results[n] for c in r.checks]
        line.append("%d/%d" % (sum(ok for _, ok, _ in checks), len(checks)))
    out.append("| " + " | ".join(line + ([""] * 2 if kv and peers else [])) + " |")
    line = ["shows code page 866 as Cyrillic"] + [
        "yes" if all(r.figures.get("decoded") for r in results[n]) else "no" for n in names]
    out.append("| " + " | ".join(line + ([""] * 2 if kv and peers else [])) + " |")
    out.append("")
    out.append("Median (min–max) of %d runs after a warm-up; time is to the last byte "
               "of the step's output, keys sent one at a time after %d ms of quiet." %
               (runs_count, round(OPTS.quiet * 1000)))
    failed = [(n, r_i, c) for n in names for r_i, r in enumerate(results[n])
              for c in r.checks if not c[1]]
    if failed:
        out.append("")
        out.append("Failed checks:")
        seen = set()
        for n, r_i, (step, _, detail) in failed:
            if (n, step, detail) in seen:
                continue
            seen.add((n, step, detail))
            out.append("- %s, run %d, %s: %s" % (n, r_i + 1, step, detail))
    return "\n".join(out)


def versions(eds):
    out = []
    for ed in eds:
        kind = "kvedit" if isinstance(ed, editors.Kvedit) else ed.name
        cmd = {"kvedit": [getattr(ed, "program", ""), "--version"], "nano": ["nano", "--version"],
               "vim": ["vim", "--version"], "mcedit": ["mc", "--version"],
               "micro": ["micro", "-version"]}[kind]
        try:
            text = subprocess.run(cmd, capture_output=True, text=True, timeout=5,
                                  stdin=subprocess.DEVNULL).stdout.strip().splitlines()
            first = text[0] if text else "?"
        except (OSError, subprocess.TimeoutExpired):
            first = "?"
        out.append("- %s: %s — %s" % (ed.name, first, ed.note))
    return "\n".join(out)


def dump(run, directory):
    os.makedirs(directory, exist_ok=True)
    for i, (name, data) in enumerate(run.raw):
        base = os.path.join(directory, "%02d-%s" % (i, re.sub(r"\W+", "_", name)))
        with open(base + ".bin", "wb") as f:
            f.write(data)
        with open(base + ".txt", "w") as f:
            f.write(data.decode("utf-8", "backslashreplace").replace("\x1b", "\\e"))


def starts(eds, data, lines, target):
    """The first screen alone, OPTS.starts times for each editor, the
    editors taking turns (the order turned each round), so that a machine
    that gets slower or faster during the sitting weighs on all alike."""
    rows = int(OPTS.sizes.split(",")[0])
    results = {ed.name: [] for ed in eds}
    for i in range(OPTS.warmup + OPTS.starts):
        shift = i % len(eds)
        for ed in eds[shift:] + eds[:shift]:
            run = Run(ed, data, lines, target, rows, OPTS).execute(first_only=True)
            if i >= OPTS.warmup:
                results[ed.name].append(run)
    names = [ed.name for ed in eds]
    base = summary(results[names[0]], "first.time_ms")
    out = ["| 80 x %d, %d starts each | first screen, ms | CPU µs | bytes | ÷ %s |" %
           (rows, OPTS.starts, names[0]), "|---|---|---|---|---|"]
    for n in names:
        t = summary(results[n], "first.time_ms")
        ratio = "n/a" if not (t and base) else "%.2f" % (t[0] / base[0])
        out.append("| %s | %s | %s | %s | %s |" % (
            n, cell(t, "%.2f"), cell(summary(results[n], "first.cpu_us"), "%d"),
            cell(summary(results[n], "first.bytes"), "%d"), ratio))
    out.append("")
    out.append("Median (min–max) of %d starts of each after %d warm-up round(s), the "
               "editors taking turns; time is from the start of the process to the last "
               "byte of its first screen." % (OPTS.starts, OPTS.warmup))
    failed = sorted({(n, step, detail) for n in names for r in results[n]
                     for step, ok, detail in r.checks if not ok})
    for n, step, detail in failed:
        out.append("- %s, %s: %s" % (n, step, detail))
    return "\n".join(out)


def main():
    global OPTS
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kvedit", default="build/kvedit", help="the kvedit executable")
    ap.add_argument("--editors", default="kvedit,nano,vim,mcedit,micro")
    ap.add_argument("--sizes", default="25,43,50", help="screen heights")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--warmup", type=int, default=1)
    ap.add_argument("--quiet-ms", type=float, default=150)
    ap.add_argument("--markdown", help="also write the tables to this file")
    ap.add_argument("--json", help="write every run's figures to this file")
    ap.add_argument("--dump", help="write each step's raw output of the last run here")
    ap.add_argument("--starts", type=int, default=0,
                    help="measure only the first screen, this many starts of each editor "
                         "taking turns (the first of --sizes)")
    ap.add_argument("--kvedit-also", action="append", default=[], metavar="LABEL=PATH",
                    help="another kvedit build to measure beside the first")
    ap.add_argument("--alternate", action="store_true",
                    help="the editors take turns run by run (the order turned each run), "
                         "so that a machine that gets slower or faster weighs on all alike")
    OPTS = ap.parse_args()
    OPTS.quiet = OPTS.quiet_ms / 1000
    OPTS.key_timeout, OPTS.start_timeout, OPTS.exit_timeout = 3.0, 10.0, 5.0
    OPTS.max_downs = 80

    data, lines, target = docgen.generate()
    wanted = OPTS.editors.split(",")
    eds = [e for e in editors.all_editors(os.path.abspath(OPTS.kvedit)) if e.name in wanted]
    for also in OPTS.kvedit_also:
        label, _, path = also.partition("=")
        other = editors.Kvedit(os.path.abspath(path))
        other.name = label
        eds.insert(1, other)
    missing = [e.name for e in eds if not e.available()]
    if missing:
        print("not installed: %s" % ", ".join(missing), file=sys.stderr)
    eds = [e for e in eds if e.available()]
    names = [e.name for e in eds]
    md = ["# Terminal measurement", "",
          "Document: %d bytes of code page 866, CR LF, %d lines, %d sections; the word "
          "%r on line %d. TERM=xterm-256color, C.UTF-8." %
          (len(data), len(lines), len(docgen.SECTIONS), docgen.SEARCH_WORD, target), "",
          versions(eds), ""]
    if OPTS.starts:
        t = starts(eds, data, lines, target)
        print("\n" + t + "\n")
        md += [t, ""]
        if OPTS.markdown:
            with open(OPTS.markdown, "w") as f:
                f.write("\n".join(md))
        return
    all_json = {}
    for rows in [int(x) for x in OPTS.sizes.split(",")]:
        results = {ed.name: [] for ed in eds}
        order = []  # (editor, measured?) in the order they run
        if OPTS.alternate:
            for i in range(OPTS.warmup + OPTS.runs):
                shift = i % len(eds)
                order += [(ed, i >= OPTS.warmup) for ed in eds[shift:] + eds[:shift]]
        else:
            for ed in eds:
                order += [(ed, False)] * OPTS.warmup + [(ed, True)] * OPTS.runs
        for ed, measured in order:
            run = Run(ed, data, lines, target, rows, OPTS).execute()
            if not measured:
                continue
            runs = results[ed.name]
            runs.append(run)
            print("  %s 80x%d run %d: %s" % (ed.name, rows, len(runs), ", ".join(
                "%s %s" % (k, get(runs[-1].figures, k)) for k in
                ("first.time_ms", "scroll.bytes", "pgdn.bytes"))), file=sys.stderr)
        for ed in eds:
            runs = results[ed.name]
            if OPTS.dump:
                dump(runs[-1], os.path.join(OPTS.dump, "%s-%d" % (ed.name, rows)))
            all_json["%s-%d" % (ed.name, rows)] = [
                {"figures": r.figures, "checks": r.checks, "exit": r.exit} for r in runs]
        t = table(results, rows, names, OPTS.runs)
        print("\n" + t + "\n")
        md += ["## 80 x %d" % rows, "", t, ""]
    if OPTS.markdown:
        with open(OPTS.markdown, "w") as f:
            f.write("\n".join(md))
    if OPTS.json:
        with open(OPTS.json, "w") as f:
            json.dump(all_json, f, indent=1, default=str)
    print("\n".join(md[:6]))


if __name__ == "__main__":
    main()
