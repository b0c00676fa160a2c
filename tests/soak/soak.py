#!/usr/bin/env python3
"""Soak test: the real kvedit in tmux, driven by random keys of every kind
the editor's key table names, pastes and resizes, on several documents.

After every key the screen is compared with a model of the editor; at the
end of each session the editor is left with " Save " and the file must hold
exactly what the model predicts (or, for a session the model lost track of,
at least what the program could have written). The terminal must be given
back as it was, the program must end with status 0, and a sanitizer build
must report nothing.

    soak.py --kvedit build/kvedit --seconds 120 [--seed N] [--corpus DIR]
"""

import argparse
import glob
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "bench", "harness"))

import model  # noqa: E402
import docgen  # noqa: E402

SESSION = "soak"
EXIT_MARK = "[kvedit exit "
ESC_DELAY = 0.1  # seconds; the program's own delay is shorter


# ----- tmux ----------------------------------------------------------------

class Tmux:
    """A tmux server of our own (its own socket), one window, one pane."""

    def __init__(self, directory, number):
        # A socket of its own for every session: a server still going away
        # on an old one would refuse the new session.
        self.socket = os.path.join(directory, "tmux-%d.sock" % number)
        self.conf = os.path.join(directory, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g status off\nset -g remain-on-exit on\n"
                    "set -g prefix None\nset -g history-limit 0\n"
                    "set -g escape-time 0\n")

    def run(self, *args, check=True):
        r = subprocess.run(["tmux", "-S", self.socket, "-f", self.conf, *args],
                           capture_output=True, timeout=20, stdin=subprocess.DEVNULL)
        if check and r.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout.decode("utf-8", "replace")

    def start(self, argv, cols, rows, term, env):
        """Starts the program under a shell that stays, so that the terminal
        can be looked at after the program has ended (tmux hides the cursor
        of a dead pane)."""
        envs = []
        for k, v in env.items():
            envs += ["-e", "%s=%s" % (k, v)]
        script = ('env TERM="$1" "$2" "$3"; printf "\\n%s%%d]" $?; exec sleep 3600'
                  % EXIT_MARK)
        self.run("new-session", "-d", "-s", SESSION, "-x", str(cols), "-y", str(rows),
                 *envs, "--", "sh", "-c", script, "sh", term, *argv)

    def send_key(self, name):
        self.run("send-keys", "-t", SESSION, name)

    def send_bytes(self, data):
        self.run("send-keys", "-t", SESSION, "-H", *["%02x" % b for b in data])

    def paste(self, text, keep_lf):
        """Pastes as a terminal does (bracketed when the program asks for
        it); tmux turns each LF into CR unless keep_lf."""
        path = self.socket + ".paste"
        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))
        self.run("load-buffer", "-b", "soak", path)
        self.run("paste-buffer", "-p", "-d", *(["-r"] if keep_lf else []),
                 "-b", "soak", "-t", SESSION)

    def resize(self, cols, rows):
        self.run("resize-window", "-t", SESSION, "-x", str(cols), "-y", str(rows))

    def capture(self):
        return self.run("capture-pane", "-p", "-N", "-t", SESSION).split("\n")

    FIELDS = ("cursor_x", "cursor_y", "cursor_flag", "pane_dead", "pane_dead_status",
              "alternate_on", "keypad_cursor_flag", "keypad_flag", "mouse_any_flag",
              "insert_flag", "pane_pid", "window_width", "window_height")

    def info(self):
        out = self.run("display-message", "-p", "-t", SESSION,
                       "|".join("#{%s}" % f for f in self.FIELDS)).strip().split("|")
        vals = {}
        for k, v in zip(self.FIELDS, out + [""] * len(self.FIELDS)):
            vals[k] = int(v) if v.lstrip("-").isdigit() else v
        return vals

    def kill(self):
        self.run("kill-server", check=False)


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(x) for x in f.read().split()]
    except OSError:
        return []


def exit_status(screen):
    """The program's exit status once the shell has printed it, else None."""
    for line in screen:
        at = line.find(EXIT_MARK)
        if at >= 0:
            digits = line[at + len(EXIT_MARK):].split("]")[0]
            return int(digits) if digits.isdigit() else -1
    return None


def times_run(pid):
    """How often the process has been scheduled (0 when it is gone)."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[2])
    except (OSError, IndexError, ValueError):
        return 0


def process_state(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


# ----- keys ------------------------------------------------------------------

# (what tmux is told, the key code the program reads). Codes as in the
# editor's key table; 0 stands for a character key.
NAMED = {
    "Up": 72, "Down": 80, "Left": 75, "Right": 77, "Home": 71, "End": 79,
    "PPage": 73, "NPage": 81, "C-Home": 119, "C-End": 117, "IC": 82, "DC": 83,
    "S-IC": model.SHIFT_INS, "M-BSpace": 14, "BSpace": 8,
    "F1": 59, "F2": 60, "F3": 61, "F4": 62, "F5": 63, "F6": 64, "F7": 65,
    "F8": 66, "F9": 67, "F10": 68, "F11": 133, "F12": 134,
}
RAW = {"Tab": (b"\t", 9), "Enter": (b"\r", 13), "Esc": (b"\x1b", 27),
       "Ctrl-U": (b"\x15", 21), "Ctrl-Y": (b"\x19", 25), "Ctrl-Z": (b"\x1a", 0),
       "Ctrl-@": (b"\x00", 3)}
# Control characters that are text for the program (they show as PC glyphs).
# Ctrl+R (18) and Ctrl+Z are redo and undo in the editor; the model keeps
# no history, so they are not sent there.
CONTROL_TEXT = [1, 2, 4, 5, 6, 7, 11, 12, 14, 16, 17, 19, 20, 22, 23, 24, 28, 29, 30, 31]
ALT_LETTERS = "qwertyuiopasdfghjklzxcvbnm"
ALT_SCAN = [16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36, 37, 38,
            44, 45, 46, 47, 48, 49, 50]
CYRILLIC = "абвгдежзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯёЁ"
OTHER_TEXT = "═║╔╗╚╝░▒▓│┤№¤·√■\u00a0"
REFUSED_TEXT = "€éß✓\u263a\u2302😀"  # code page 866 has none of these as text


class Key:
    """One key: how to send it and what the program reads."""

    def __init__(self, label, send, code, ch=0):
        self.label, self.send, self.code, self.ch = label, send, code, ch

    def deliver(self, tmux):
        kind, what = self.send
        if kind == "key":
            tmux.send_key(what)
        else:
            tmux.send_bytes(what)


def named(name):
    return Key(name, ("key", name), NAMED[name])


def raw(name):
    data, code = RAW[name]
    ch = 26 if name == "Ctrl-Z" else 0
    return Key(name, ("bytes", data), code, ch)


def text_key(ch):
    b = model.typed_byte(ch)
    if b is None:
        return Key("refused %r" % ch, ("bytes", ch.encode("utf-8")), None)
    return Key(repr(ch), ("bytes", ch.encode("utf-8")), 0, b)


def random_text_char(rng):
    r = rng.random()
    if r < 0.55:
        return chr(rng.randrange(32, 127))
    if r < 0.8:
        return rng.choice(CYRILLIC)
    if r < 0.9:
        return rng.choice(OTHER_TEXT)
    return rng.choice(REFUSED_TEXT)


def field_key(rng, ed):
    r = rng.random()
    if r < 0.30:
        return text_key(random_text_char(rng))
    if r < 0.33:
        b = rng.choice(CONTROL_TEXT)
        return Key("Ctrl+%s" % chr(64 + b), ("bytes", bytes([b])), 0, b)
    if r < 0.58:
        return named(rng.choice(["Up", "Down", "Left", "Right", "Home", "End", "PPage",
                                 "NPage", "C-Home", "C-End", "Left", "Right", "Down", "Up"]))
    if r < 0.60:
        return raw("Tab")
    if r < 0.77:
        choice = rng.choice(["BSpace", "DC", "M-BSpace", "IC", "S-IC", "BSpace", "DC",
                             "Enter", "Enter", "Ctrl-Y", "Ctrl-U"])
        return raw(choice) if choice in RAW else named(choice)
    if r < 0.84:
        return named(rng.choice(["F1", "F2", "F7", "F7"]))
    if r < 0.90:
        choice = rng.choice(["F3", "F4", "F5", "F6", "F8", "F9", "F11", "F12",
                             "Ctrl-@", "alt"])
        if choice == "alt":
            i = rng.randrange(len(ALT_LETTERS))
            return Key("Alt+" + ALT_LETTERS[i], ("key", "M-" + ALT_LETTERS[i]), ALT_SCAN[i])
        return raw(choice) if choice in RAW else named(choice)
    if r < 0.93 and ed.modified:
        return raw("Esc") if rng.random() < 0.5 else named("F10")
    return None  # a paste or a resize instead


def prompt_key(rng, ed):
    r = rng.random()
    if r < 0.55:
        return text_key(random_text_char(rng))
    if r < 0.70:
        return named(rng.choice(["BSpace", "Left", "Right", "Home", "End", "DC", "Up", "F1"]))
    if r < 0.93:
        return raw("Enter")
    return raw("Esc") if r < 0.97 else named("F10")


def popup_key(rng, closers):
    if rng.random() < 0.4:
        return rng.choice([named("Down"), named("F3"), text_key("x"), raw("Tab")])
    c = rng.choice(closers)
    return raw(c) if c in RAW else named(c)


# ----- one session -----------------------------------------------------------

class Failure(Exception):
    pass


class Session:
    def __init__(self, opts, tmux, path, rows, term, rng, keys_budget, deadline, log):
        self.opts, self.tmux, self.path = opts, tmux, path
        self.rows, self.term, self.rng = rows, term, rng
        self.budget, self.deadline, self.log = keys_budget, deadline, log
        with open(path, "rb") as f:
            self.original = f.read()
        screen_rows = 50 if rows >= 50 else 43 if rows >= 43 else 25
        self.ed = model.Editor(self.original, screen_rows)
        self.screen_rows = screen_rows
        self.size = (80, rows)
        self.history = []
        self.tracked = True  # the model still follows the program
        self.keys = 0
        self.problems = []
        self.pid = None  # the program's process
        self.runs_before = None
        self.ended = False

    # ----- waiting -------------------------------------------------------
    def mark(self):
        """Taken before a key or a resize: settle() then waits until the
        program has run since, so that it has seen what was sent."""
        self.runs_before = times_run(self.pid) if self.pid else None

    def settle(self, timeout=15.0):
        """Waits until the program has run since the last mark(), is blocked
        again (waiting for a key) and the screen no longer changes, or has
        ended; returns the screen and tmux's facts."""
        end = time.monotonic() + timeout
        time.sleep(0.01)
        last = None
        while time.monotonic() < end:
            info = self.tmux.info()
            screen = self.tmux.capture()
            if exit_status(screen) is not None:
                self.ended = True
                return screen, info
            if self.pid is None:
                kids = children(info["pane_pid"])
                self.pid = kids[0] if kids else None
            woke = self.runs_before is None or times_run(self.pid) > self.runs_before
            if self.pid and woke and process_state(self.pid) == "S" and screen == last:
                self.runs_before = None
                return screen, info
            last = screen
            time.sleep(0.015)
        raise Failure("the program did not settle within %.0f s" % timeout)

    # ----- the screen against the model ---------------------------------
    def full_size(self, info):
        return info["window_width"] >= 80 and info["window_height"] >= self.screen_rows

    def compare(self, screen, info):
        ed = self.ed
        if not self.tracked or ed.mode != "field" or not self.full_size(info):
            return
        want = ed.window_text()
        got = [(screen[r] if r < len(screen) else "")[:80] for r in range(1, ed.h + 1)]
        diffs = [r for r in range(ed.h) if got[r].rstrip() != want[r].rstrip()]
        title = screen[0][:80].ljust(80)
        number = (" %d   " % ed.current)[:5]
        column = (" %d " % ed.column)[:3]
        problems = []
        if diffs:
            r = diffs[0]
            problems.append("text row %d: screen %r, model %r" % (r + 2, got[r].rstrip(), want[r].rstrip()))
        if title[45:50] != number:
            problems.append("line number %r, model %r" % (title[45:50], number))
        if title[55:58] != column:
            problems.append("column %r, model %r" % (title[55:58], column))
        if (title[38] == "*") != ed.star:
            problems.append("modified mark %r, model %s" % (title[38], ed.star))
        row, col = ed.cursor()
        if (info["cursor_y"] + 1, info["cursor_x"] + 1) != (row, col) or info["cursor_flag"] != 1:
            problems.append("cursor at %d,%d (%s), model %d,%d" % (
                info["cursor_y"] + 1, info["cursor_x"] + 1,
                "shown" if info["cursor_flag"] else "hidden", row, col))
        if problems:
            self.tracked = False
            self.problems.append("diverged after %s: %s" % (
                " ".join(self.history[-12:]), "; ".join(problems)))

    def resync_from_screen(self, screen, info):
        """The section list chose a line: the window is read off the screen."""
        title = screen[0][:80].ljust(80)
        try:
            current = int(title[45:50])
        except ValueError:
            self.tracked = False
            self.problems.append("no line number after the section list: %r" % title)
            return
        row = info["cursor_y"]
        top = current - row + 1
        self.ed.list_closed(True, top, row)

    # ----- driving -------------------------------------------------------
    def press(self, key):
        self.history.append(key.label)
        self.mark()
        key.deliver(self.tmux)
        self.keys += 1
        if key.send == ("bytes", b"\x1b"):
            # A lone ESC is Esc only once the terminal's escape delay has
            # passed; a key sent sooner would make it Alt+key.
            time.sleep(ESC_DELAY)
        if key.code is not None and self.ed.mode != "list":
            self.ed.key(key.code, key.ch)

    def step(self):
        ed, rng = self.ed, self.rng
        if ed.mode == "field":
            key = field_key(rng, ed)
            if key is None:
                if rng.random() < 0.5:
                    return self.do_paste()
                return self.do_resize()
        elif ed.mode == "prompt":
            key = prompt_key(rng, ed)
        elif ed.mode in ("help", "notice"):
            key = popup_key(rng, ["Enter", "Esc", "F10"])
        elif ed.mode == "question":
            key = rng.choice([named("Left"), named("Right"), raw("Esc"), named("F10"),
                              raw("Enter")])
            if key.code == 13 and ed.selected != 3 and rng.random() < 0.9:
                key = raw("Esc")  # leaving ends the session: mostly go back
        elif ed.mode == "list":
            return self.list_step()
        else:
            return
        self.press(key)
        self.settled_compare()

    def restore_size(self):
        if self.size != (80, self.rows):
            self.history.append("resize 80x%d" % self.rows)
            self.mark()
            self.tmux.resize(80, self.rows)
            self.size = (80, self.rows)
            self.settle()

    def list_step(self):
        rng = self.rng
        self.restore_size()  # the chosen window is read off the whole screen
        for _ in range(rng.randrange(0, 6)):
            k = named(rng.choice(["Down", "Up", "NPage", "PPage", "Home", "End", "Down"]))
            self.press(k)
            self.settle()
        chose = rng.random() < 0.6
        self.press(raw("Enter") if chose else (raw("Esc") if rng.random() < 0.5 else named("F10")))
        if not chose:
            self.ed.list_closed(False)
            return self.settled_compare()
        # The window is read off the screen, so a screen tmux has not caught
        # up with is read again (closing the list twice is harmless).
        for attempt in range(10):
            screen, info = self.settle()
            tracked, problems = self.tracked, len(self.problems)
            self.resync_from_screen(screen, info)
            self.compare(screen, info)
            if self.tracked or attempt == 9:
                return
            self.tracked = tracked
            del self.problems[problems:]
            time.sleep(0.1)

    def do_paste(self):
        rng, ed = self.rng, self.ed
        parts = []
        for _ in range(rng.randrange(1, 40)):
            r = rng.random()
            parts.append("\r" if r < 0.05 else "\n" if r < 0.08 else "\t" if r < 0.1
                         else random_text_char(rng))
        text = "".join(parts)
        keep_lf = rng.random() < 0.5
        self.history.append("paste %r%s" % (text, "" if keep_lf else " (LF as CR)"))
        self.mark()
        self.tmux.paste(text, keep_lf)
        if not keep_lf:
            text = text.replace("\n", "\r")
        self.keys += 1
        # Pasted keys act one after the other, until one brings up a notice
        # (the document is too large): the rest arrived before it showed and
        # is dropped.
        after_cr = False
        for ch in text:
            if ed.mode != "field":
                break
            if ch in "\r\n":
                if ch == "\n" and after_cr:
                    after_cr = False
                    continue
                after_cr = ch == "\r"
                code, b = 13, 0
            else:
                after_cr = False
                if ch == "\t":
                    code, b = 9, 0
                else:
                    b = model.typed_byte(ch)
                    if b is None or b < 32 or b == 127:
                        continue  # refused, or not text in a paste
                    code = 0
            ed.key(code, b)
        self.settled_compare()

    def do_resize(self):
        rng = self.rng
        cols, rows = rng.choice([(80, self.rows), (100, 30), (70, 20), (80, 24), (132, 60),
                                 (81, self.rows + 1), (40, 10)])
        if (cols, rows) == self.size:
            return  # no change, no signal: nothing to wait for
        self.history.append("resize %dx%d" % (cols, rows))
        self.mark()
        self.tmux.resize(cols, rows)
        self.size = (cols, rows)
        self.settled_compare()

    def settled_compare(self, tries=10):
        """The program may have settled on a wake-up before a resize's
        signal, or be blocked writing its picture to a pty that a busy tmux
        has not read yet: a screen that differs is looked at again before
        it counts."""
        for attempt in range(tries):
            screen, info = self.settle()
            tracked, problems = self.tracked, len(self.problems)
            self.compare(screen, info)
            if self.tracked or attempt == tries - 1:
                return
            self.tracked = tracked
            del self.problems[problems:]
            time.sleep(0.1)

    def close_popups(self):
        ed = self.ed
        for _ in range(4):
            if ed.mode == "field" or ed.mode == "ended":
                return
            if ed.mode == "list":
                self.press(raw("Esc"))
                self.settle()
                ed.list_closed(False)
            else:
                self.press(raw("Esc"))
                self.settle()

    def run(self):
        ed = self.ed
        self.tmux.start([self.opts.kvedit, self.path], 80, self.rows, self.term, self.opts.env)
        self.settle(timeout=30)
        if ed.refused:
            raise Failure("the model refuses %s" % self.path)
        self.settled_compare()
        while self.keys < self.budget and time.monotonic() < self.deadline and ed.mode != "ended":
            self.step()
            if self.ended and ed.mode != "ended":
                raise Failure("the program ended by itself after %s" % " ".join(self.history[-12:]))
        # The end: back to the first size, leave with " Save ".
        if ed.mode != "ended":
            self.restore_size()
            self.close_popups()
            self.press(named("F10"))
            self.settle()
            if ed.mode == "question":
                self.press(raw("Enter"))  # " Save " is the first button
        screen, info = self.settle(timeout=30)
        if not self.ended:
            raise Failure("the program did not end after %s" % " ".join(self.history[-6:]))
        self.check_end(screen, info)

    def check_end(self, screen, info):
        status = exit_status(screen)
        if status != 0:
            self.problems.append("exit status %s" % status)
        for flag in ("alternate_on", "keypad_cursor_flag", "keypad_flag", "mouse_any_flag",
                     "insert_flag"):
            if info[flag] != 0:
                self.problems.append("terminal not restored: %s is on" % flag)
        if info["cursor_flag"] != 1:
            self.problems.append("terminal not restored: the cursor is hidden")
        with open(self.path, "rb") as f:
            data = f.read()
        if self.tracked:
            want = self.ed.expected_file()
            if data != want:
                self.problems.append(first_difference(data, want))
        else:
            self.problems += plausible(data, self.original)


def first_difference(got, want):
    g, w = got.split(b"\r\n"), want.split(b"\r\n")
    for i, (a, b) in enumerate(zip(g, w)):
        if a != b:
            return "file line %d: %r, model %r" % (i + 1, a, b)
    return "file has %d lines, model %d" % (len(g) - 1, len(w) - 1)


def plausible(data, original):
    """What any file the program wrote satisfies: typing never adds a NUL or
    a Ctrl+Z, so the file holds no more of them than the original did."""
    out = []
    for b in (b"\x00", b"\x1a"):
        if data.count(b) > original.count(b):
            out.append("the file holds more %r bytes than the original" % b)
    return out


# ----- documents and the whole run ---------------------------------------------

def documents(work, corpus):
    docs = []
    big = os.path.join(work, "largest.cfg")
    docgen.write(big)
    docs.append(big)
    small = os.path.join(work, "small.cfg")
    with open(small, "wb") as f:
        f.write("; короткий файл\r\nName = Test\r\n\r\n=== Only ===\r\nKey = 1\r\n".encode("cp866"))
    docs.append(small)
    edge = os.path.join(work, "edges.cfg")
    with open(edge, "wb") as f:
        f.write(b"x" * 100 + b"\r\n\ttab\tline\r\n=== A ===\r\n=== B ===\r\n; === C ===\r\n"
                b"lf\nonly\n\rcr\r\x00nul\r\n=== End ===\r\n" + b"\x1aafter")
    docs.append(edge)
    unix = os.path.join(work, "unix.conf")
    with open(unix, "wb") as f:
        f.write(b"# LF ends\n[global]\n\tkey = value   \n" + b"y" * 70 + b"\t\tz\n"
                + b"w" * 120 + b"\n\n; last line without an end")
    docs.append(unix)
    if corpus and os.path.isdir(corpus):
        for p in sorted(glob.glob(os.path.join(corpus, "*"))):
            # SOURCES.md is UTF-8 text about the corpus, not a document of
            # it: the model is of code page 866 documents.
            if os.path.basename(p) == "SOURCES.md":
                continue
            if os.path.isfile(p) and os.path.getsize(p) <= model.MAX_BYTES:
                docs.append(p)
    return docs


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kvedit", required=True)
    ap.add_argument("--seconds", type=float, default=120)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    ap.add_argument("--keys", type=int, default=300, help="most keys of one session")
    ap.add_argument("--sanitizer-logs", help="the folder the sanitizers write to")
    ap.add_argument("--work", help="work folder (made and removed when not given)")
    opts = ap.parse_args()
    opts.kvedit = os.path.abspath(opts.kvedit)
    seed = opts.seed if opts.seed is not None else int(time.time()) % 100000
    rng = random.Random(seed)
    work = opts.work or tempfile.mkdtemp(prefix="kvsoak-")
    os.makedirs(work, exist_ok=True)
    opts.env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": work, "TMPDIR": work}
    for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if k in os.environ:
            opts.env[k] = os.environ[k]
    start = time.monotonic()
    deadline = start + opts.seconds
    docs = documents(work, opts.corpus)
    print("soak: seed %d, %d documents, %.0f s" % (seed, len(docs), opts.seconds), flush=True)
    sessions = failures = keys = untracked = 0
    i = 0
    try:
        while time.monotonic() < deadline or sessions == 0:
            doc = docs[i % len(docs)]
            i += 1
            copy = os.path.join(work, "edit", os.path.basename(doc))
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copyfile(doc, copy)
            rows = rng.choice([25, 25, 25, 43, 50, 30])
            term = rng.choice(["tmux-256color", "screen-256color"])
            tmux = Tmux(work, sessions + 1)
            s = Session(opts, tmux, copy, rows, term, rng, rng.randrange(60, opts.keys),
                        max(deadline, time.monotonic() + 20), None)
            label = "%s %dx%d %s" % (os.path.basename(doc), 80, rows, term)
            try:
                s.run()
            except Failure as e:
                s.problems.append(str(e))
            finally:
                tmux.kill()
            sessions += 1
            keys += s.keys
            untracked += not s.tracked
            if opts.sanitizer_logs:
                for log in glob.glob(os.path.join(opts.sanitizer_logs, "*")):
                    with open(log, errors="replace") as f:
                        s.problems.append("sanitizer: " + f.read()[:2000])
                    os.remove(log)
            status = "ok" if not s.problems else "FAILED"
            print("  %s: %d keys, %s%s" % (label, s.keys, status,
                                          "" if s.tracked else " (model lost track)"), flush=True)
            if s.problems:
                failures += 1
                for p in s.problems:
                    print("    " + p, flush=True)
    finally:
        if not opts.work:
            shutil.rmtree(work, ignore_errors=True)
    passed = sessions - failures
    print("soak: %d sessions, %d keys in %.0f s (seed %d)" % (sessions, keys, time.monotonic() - start, seed))
    print("%d passed, %d failed" % (passed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
