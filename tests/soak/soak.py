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
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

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
    "Up": model.UP, "Down": model.DOWN, "Left": model.LEFT, "Right": model.RIGHT,
    "Home": model.HOME, "End": model.END, "PPage": model.PGUP, "NPage": model.PGDN,
    "C-Home": model.CTRL_HOME, "C-End": model.CTRL_END, "IC": model.INS, "DC": model.DEL,
    "S-IC": model.SHIFT_INS, "M-BSpace": model.ALT_BACKSPACE, "BSpace": model.BACKSPACE,
    "S-Up": model.SHIFT_UP, "S-Down": model.SHIFT_DOWN, "S-F7": model.SHIFT_F7,
    "C-PPage": model.CTRL_PGUP, "C-NPage": model.CTRL_PGDN,
    "F1": 59, "F2": 60, "F3": 61, "F4": 62, "F5": 63, "F6": 64, "F7": 65,
    "F8": 66, "F9": 67, "F10": 68, "F11": 133, "F12": 134,
}
RAW = {"Tab": (b"\t", model.TAB), "Enter": (b"\r", model.ENTER), "Esc": (b"\x1b", model.ESC),
       "Ctrl-U": (b"\x15", model.CTRL_U), "Ctrl-Y": (b"\x19", model.CTRL_Y),
       "Ctrl-@": (b"\x00", 3)}
# Control keys the editor gives a command (undo, redo, the next key typed,
# repaint, search, save, leave) and some that only beep.
UNDO_REDO = [26, 18]
COMMANDS = [22, 22, 22, 12, 6, 23]
SAVES = [19, 15]
LEAVES = [24, 17]
BEEPS = [1, 2, 4, 5, 7, 11, 14, 16, 20, 28, 29, 30, 31]
ALT_LETTERS = "qwertyuiopasdfghjklzxcvbnm"
ALT_SCAN = [16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36, 37, 38,
            44, 45, 46, 47, 48, 49, 50]
CYRILLIC = "абвгдежзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯёЁ"
OTHER_TEXT = "═║╔╗╚╝░▒▓│┤№¤·√■\u00a0"
# Characters code page 866 lacks: text for a UTF-8 document (a wide one, a
# combining one among them), refused with a beep in the others; and PC
# glyphs that stand for control codes, never text.
UNICODE_TEXT = "€éß✓—«»\u0301中😀"
GLYPH_TEXT = "\u263a\u2302\u266a"


class Key:
    """One key: how to send it, the key code the program reads (None for
    one it refuses before any code) and the character typed."""

    def __init__(self, label, send, code, typed=None):
        self.label, self.send, self.code, self.typed = label, send, code, typed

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
    return Key(name, ("bytes", data), code)


def control(b):
    return Key("Ctrl+%s" % chr(64 + b), ("bytes", bytes([b])), 0, chr(b))


def alt(i):
    return Key("Alt+" + ALT_LETTERS[i], ("key", "M-" + ALT_LETTERS[i]), ALT_SCAN[i])


def text_key(ch):
    b = model.cp866_byte(ch)
    if b is not None and (b < 32 or b == 127):
        return Key("refused %r" % ch, ("bytes", ch.encode("utf-8")), None)
    return Key(repr(ch), ("bytes", ch.encode("utf-8")), 0, ch)


def random_text_char(rng):
    r = rng.random()
    if r < 0.55:
        return chr(rng.randrange(32, 127))
    if r < 0.8:
        return rng.choice(CYRILLIC)
    if r < 0.88:
        return rng.choice(OTHER_TEXT)
    if r < 0.97:
        return rng.choice(UNICODE_TEXT)
    return rng.choice(GLYPH_TEXT)


def any_key(rng, ed):
    """Any key a user may press after Ctrl+V."""
    r = rng.random()
    if r < 0.5:
        return control(rng.choice([1, 2, 4, 7, 11, 12, 14, 19, 22, 24, 26, 28, 31]))
    if r < 0.7:
        return raw(rng.choice(["Tab", "Esc", "Ctrl-U", "Ctrl-Y", "Enter"]))
    if r < 0.8:
        return named(rng.choice(["BSpace", "Left", "End", "Down"]))
    return text_key(random_text_char(rng))


def field_key(rng, ed):
    r = rng.random()
    if r < 0.28:
        return text_key(random_text_char(rng))
    if r < 0.50:
        return named(rng.choice(["Up", "Down", "Left", "Right", "Home", "End", "PPage",
                                 "NPage", "C-Home", "C-End", "Left", "Right", "Down", "Up",
                                 "End", "End"]))
    if r < 0.54:
        return raw("Tab")
    if r < 0.70:
        choice = rng.choice(["BSpace", "DC", "M-BSpace", "IC", "S-IC", "BSpace", "DC",
                             "Enter", "Enter", "Ctrl-Y", "Ctrl-U", "DC"])
        return raw(choice) if choice in RAW else named(choice)
    if r < 0.76:
        return control(rng.choice(UNDO_REDO))
    if r < 0.79:
        return control(rng.choice(COMMANDS))
    if r < 0.80:
        return control(rng.choice(BEEPS + SAVES))
    if r < 0.84:
        return named(rng.choice(["F1", "F2", "F7", "F7", "S-F7", "F4", "F4", "F9",
                                 "C-PPage", "C-NPage"]))
    if r < 0.88:  # blocks of lines
        return named(rng.choice(["F3", "F3", "S-Up", "S-Down", "S-Down", "F5", "F6", "F8"]))
    if r < 0.91:
        choice = rng.choice(["F11", "F12", "Ctrl-@", "alt", "alt", "alt", "Alt+E", "Alt+L"])
        if choice == "alt":
            return alt(rng.randrange(len(ALT_LETTERS)))
        if choice in ("Alt+E", "Alt+L"):
            return alt(ALT_LETTERS.index(choice[-1].lower()))
        return raw(choice) if choice in RAW else named(choice)
    if r < 0.94 and ed.modified:
        r = rng.random()
        return raw("Esc") if r < 0.4 else named("F10") if r < 0.8 else control(rng.choice(LEAVES))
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


def goto_key(rng, ed):
    r = rng.random()
    if r < 0.6:
        return text_key(rng.choice("0123456789012345678901234:x"))
    if r < 0.7:
        return named(rng.choice(["BSpace", "Left", "End"]))
    if r < 0.95:
        return raw("Enter")
    return raw("Esc")


def replace_key(rng, ed):
    """The two fields of F4's prompt: short texts, so that matches come."""
    r = rng.random()
    if r < 0.45:
        return text_key(rng.choice("ae =;tк1 ") if rng.random() < 0.7
                        else random_text_char(rng))
    if r < 0.55:
        return named(rng.choice(["BSpace", "Left", "Up", "Down", "End", "DC"]))
    if r < 0.95:
        return raw("Enter")
    return raw("Esc") if r < 0.98 else named("F10")


def replace_question_key(rng):
    c = rng.choice(["Enter", "Enter", "Enter", "Right", "Right", "Left", "Esc"])
    return raw(c) if c in RAW else named(c)


def menu_key(rng):
    c = rng.choice(["Down", "Down", "Up", "NPage", "PPage", "Home", "End", "Enter", "Enter",
                    "Esc", "F10"])
    return raw(c) if c in RAW else named(c)


def popup_key(rng, closers):
    if rng.random() < 0.4:
        return rng.choice([named("Down"), named("F3"), text_key("x"), raw("Tab")])
    c = rng.choice(closers)
    return raw(c) if c in RAW else named(c)


def encodings_key(rng):
    c = rng.choice(["Up", "Down", "Down", "Down", "Enter", "Enter", "Esc", "F10"])
    return raw(c) if c in RAW else named(c)


# ----- one session -----------------------------------------------------------

class Failure(Exception):
    pass


class Session:
    def __init__(self, opts, tmux, path, size, term, rng, keys_budget, deadline, env):
        self.opts, self.tmux, self.path = opts, tmux, path
        self.cols, self.rows = size  # the terminal's at the start
        self.term, self.rng = term, rng
        self.budget, self.deadline, self.env = keys_budget, deadline, env
        with open(path, "rb") as f:
            self.original = f.read()
        self.ed = None  # made once the first screen tells the encoding
        self.size = size  # the terminal's now
        self.history = []  # what was done, as the reports name it
        self.record = []  # and as --replay does it again
        self.tracked = True  # the model still follows the program
        self.keys = 0
        self.problems = []
        self.pid = None  # the program's process
        self.runs_before = None
        self.ended = False
        self.free_base = None  # the first free-memory figure, in KiB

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
        """The terminal shows the whole screen (below 80 x 24 it shows a
        notice instead)."""
        return (info["window_width"], info["window_height"]) == (self.ed.cols, self.ed.rows)

    def start_model(self, screen):
        """The model of the run, in the encoding the title bar names; where
        the bytes tell it (ASCII, valid UTF-8) or the session chose it, the
        title must agree."""
        title = screen[0][:self.cols].ljust(self.cols)
        shown = title[self.cols - 6:].strip()
        told = self.env.get("KVEDIT_ENCODING") or model.told_encoding(self.original)
        if shown not in model.ENCODINGS:
            raise Failure("the title bar names no encoding: %r" % title)
        if told and told.upper() != shown:
            self.problems.append("read as %s, the bytes tell %s" % (shown, told))
        self.ed = model.Editor(self.original, self.rows, self.cols, shown, self.path)
        self.free_base = free_figure(title, self.ed.shift)

    def compare(self, screen, info):
        ed = self.ed
        if not self.tracked or ed.mode != "field" or not self.full_size(info):
            return
        problems = []
        for r, cells in enumerate(ed.window()):
            got = (screen[r + 1] if r + 1 < len(screen) else "")[:ed.cols]
            if not model.cells_match(got, cells):
                problems.append("text row %d: screen %r, model %r" % (
                    r + 2, got.rstrip(), model.cells_text(cells)))
                break
        problems += self.title_problems(screen[0][:ed.cols].ljust(ed.cols))
        row, col = ed.cursor()
        if (info["cursor_y"] + 1, info["cursor_x"] + 1) != (row, col) or info["cursor_flag"] != 1:
            problems.append("cursor at %d,%d (%s), model %d,%d" % (
                info["cursor_y"] + 1, info["cursor_x"] + 1,
                "shown" if info["cursor_flag"] else "hidden", row, col))
        if problems:
            self.tracked = False
            self.problems.append("diverged after %s: %s" % (
                " ".join(self.history[-12:]), "; ".join(problems)))
            self.diverged_screen = screen

    def title_problems(self, title):
        """The title bar's fields: the name, "*", the line number (every
        digit), the column, the free memory and the encoding."""
        ed = self.ed
        x = ed.shift  # the columns past 80 go to the name
        out = []
        if title[:38 + x] != ed.title_name().ljust(38 + x):
            out.append("name %r, model %r" % (title[:38 + x], ed.title_name()))
        if (title[38 + x] == "*") != ed.star:
            out.append("modified mark %r, model %s" % (title[38 + x], ed.star))
        if title[41 + x:45 + x] != "Line":
            out.append("no Line label: %r" % title[40 + x:50 + x])
        number = " %d" % ed.current
        width = max(ed.line_width, len(number))
        if title[45 + x:45 + x + width] != number.ljust(width) or (
                title[45 + x + width:46 + x + width] not in (" ", "")):
            out.append("line number %r, model %r" % (title[45 + x:46 + x + width], number))
        label = ed.col_label
        room = 62 + x - (label + 3) - 1
        column = " %d" % (ed.field_column() + 1)
        if title[label - 1:label + 2] != "Col" or \
                title[label + 2:label + 2 + max(room, len(column))] != column.ljust(room):
            out.append("column %r, model %r" % (title[label - 1:61 + x], column))
        free = free_figure(title, x)
        if free is None or self.free_base is None:
            out.append("free memory %r" % title[61 + x:73 + x])
        else:
            charge = ed.title_charge
            low = (self.free_base * 1024 - charge) // 1024
            high = (self.free_base * 1024 + 1023 - charge) // 1024
            if not low <= free <= high:
                out.append("free memory %dK, model %d..%dK (%d bytes charged)" % (
                    free, low, high, charge))
        if title[74 + x:80 + x].rstrip() != ed.enc:
            out.append("encoding %r, model %r" % (title[74 + x:80 + x], ed.enc))
        return out

    # ----- driving -------------------------------------------------------
    def press(self, key):
        self.history.append(key.label)
        self.record.append(["key", key.label, key.send[0],
                            key.send[1] if key.send[0] == "key" else key.send[1].hex(),
                            key.code, key.typed])
        self.mark()
        key.deliver(self.tmux)
        self.keys += 1
        if key.send == ("bytes", b"\x1b"):
            # A lone ESC is Esc only once the terminal's escape delay has
            # passed; a key sent sooner would make it Alt+key.
            time.sleep(ESC_DELAY)
        if key.code is not None and self.ed.mode != "list":
            self.ed.key(key.code, key.typed)

    def step(self):
        ed, rng = self.ed, self.rng
        if ed.mode not in ("field", "list", "ended") and rng.random() < 0.04:
            return self.do_resize()  # a pop-up keeps the screen's size until it closes
        if ed.mode == "field":
            key = field_key(rng, ed)
            if key is None:
                if rng.random() < 0.5:
                    return self.do_paste()
                return self.do_resize()
            if key.code == 0 and key.typed == "\x16":
                self.press(key)  # Ctrl+V, then the key it types
                self.settle()
                key = any_key(rng, ed)
        elif ed.mode == "prompt":
            key = prompt_key(rng, ed)
        elif ed.mode in ("help", "notice"):
            key = popup_key(rng, ["Enter", "Esc", "F10"])
        elif ed.mode == "encodings":
            key = encodings_key(rng)
        elif ed.mode == "goto":
            key = goto_key(rng, ed)
        elif ed.mode == "replace":
            key = replace_key(rng, ed)
        elif ed.mode == "replace question":
            key = replace_question_key(rng)
        elif ed.mode == "menu":
            key = menu_key(rng)
        elif ed.mode == "question":
            key = rng.choice([named("Left"), named("Right"), raw("Esc"), named("F10"),
                              raw("Enter")])
            if key.code == model.ENTER and ed.selected != 3 and rng.random() < 0.9:
                key = raw("Esc")  # leaving ends the session: mostly go back
        elif ed.mode == "list":
            return self.list_step()
        else:
            return
        self.press(key)
        self.settled_compare()

    def restore_size(self):
        if self.size != (self.cols, self.rows):
            self.history.append("resize %dx%d" % (self.cols, self.rows))
            self.record.append(["resize", self.cols, self.rows])
            self.mark()
            self.tmux.resize(self.cols, self.rows)
            self.size = (self.cols, self.rows)
            self.ed.resize(self.cols, self.rows)
            self.settle()

    def list_step(self):
        rng = self.rng
        self.restore_size()  # the chosen line is read off the whole screen
        for _ in range(rng.randrange(0, 6)):
            k = named(rng.choice(["Down", "Up", "NPage", "PPage", "Home", "End", "Down"]))
            self.press(k)
            self.settle()
        chose = rng.random() < 0.6
        self.press(raw("Enter") if chose else (raw("Esc") if rng.random() < 0.5 else named("F10")))
        self.list_closed(chose)

    def list_closed(self, chose):
        if not chose:
            self.ed.list_closed()
            return self.settled_compare()
        # The line is read off the screen, so a screen tmux has not caught
        # up with is read again (closing the list twice is harmless).
        ed = self.ed
        kept = (ed.top, ed.row, ed.left)
        for attempt in range(10):
            screen, info = self.settle()
            tracked, problems = self.tracked, len(self.problems)
            ed.top, ed.row, ed.left = kept
            self.resync_from_screen(screen)
            self.compare(screen, info)
            if self.tracked or attempt == 9:
                return
            self.tracked = tracked
            del self.problems[problems:]
            time.sleep(0.1)

    def resync_from_screen(self, screen):
        """The section list chose a line: its number is read off the title."""
        x = self.ed.shift
        title = screen[0][:self.ed.cols]
        digits = title[45 + x:60 + x].split()
        if not digits or not digits[0].isdigit():
            self.tracked = False
            self.problems.append("no line number after the section list: %r" % title)
            self.ed.list_closed()
            return
        self.ed.list_closed(int(digits[0]))
        if self.record[-1:] != [["chose", int(digits[0])]]:  # for a look at the model alone
            self.record.append(["chose", int(digits[0])])

    def do_paste(self, text=None, keep_lf=None):
        rng, ed = self.rng, self.ed
        if text is None:
            parts = []
            for _ in range(rng.randrange(1, 40)):
                r = rng.random()
                parts.append("\r" if r < 0.05 else "\n" if r < 0.08 else "\t" if r < 0.1
                             else "\x07" if r < 0.11 else random_text_char(rng))
            if rng.random() < 0.1:
                parts.append("z" * rng.randrange(60, 300))  # a line past the window's edge
            text = "".join(parts)
            keep_lf = rng.random() < 0.5
        self.history.append("paste %r%s" % (text, "" if keep_lf else " (LF as CR)"))
        self.record.append(["paste", text, keep_lf])
        self.mark()
        self.tmux.paste(text, keep_lf)
        self.keys += 1
        paste_into(ed, text, keep_lf)
        self.settled_compare()

    def do_resize(self, size=None):
        rng = self.rng
        cols, rows = size or rng.choice([(self.cols, self.rows), (100, 30), (70, 20), (80, 24),
                                         (132, 60), (81, self.rows + 1), (40, 10), (120, 40)])
        if (cols, rows) == self.size:
            return  # no change, no signal: nothing to wait for
        self.history.append("resize %dx%d" % (cols, rows))
        self.record.append(["resize", cols, rows])
        self.mark()
        self.tmux.resize(cols, rows)
        self.size = (cols, rows)
        self.ed.resize(cols, rows)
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
                ed.list_closed()
            else:
                self.press(raw("Esc"))
                self.settle()

    def replay(self, events):
        """The events of a recorded session again, in order."""
        for event in events:
            if self.ended or self.ed.mode == "ended":
                break
            if event[0] == "chose":
                continue
            if event[0] == "paste":
                self.do_paste(event[1], event[2])
            elif event[0] == "resize":
                self.do_resize((event[1], event[2]))
            else:
                _, label, kind, what, code, typed = event
                key = Key(label, (kind, what if kind == "key" else bytes.fromhex(what)),
                          code, typed)
                in_list = self.ed.mode == "list"
                self.press(key)
                if in_list and code in (model.ENTER, model.ESC, model.F10):
                    self.list_closed(code == model.ENTER)
                elif in_list:
                    self.settle()
                else:
                    self.settled_compare()

    def run(self, events=None):
        env = dict(self.opts.env)
        env.update(self.env)
        self.tmux.start([self.opts.kvedit, self.path], self.cols, self.rows, self.term, env)
        # The program may wait a moment before its first picture (asking
        # the terminal, reading the file): the title bar shows when it is up.
        end = time.monotonic() + 30
        screen, info = self.settle(timeout=30)
        while not screen[0].strip() and not self.ended and time.monotonic() < end:
            time.sleep(0.05)
            screen, info = self.settle(timeout=30)
        self.start_model(screen)
        ed = self.ed
        self.settled_compare()
        if events is not None:
            self.replay(events)
        while events is None and self.keys < self.budget and time.monotonic() < self.deadline \
                and ed.mode != "ended":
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


def paste_into(ed, text, keep_lf):
    """A paste as the model reads it: between its marks, line ends as Enter
    (an LF right after a CR is part of it; tmux sends an LF as CR unless
    keep_lf), a tab as Tab, other control characters and the PC glyphs of
    control codes dropped."""
    if not keep_lf:
        text = text.replace("\n", "\r")
    ed.key(model.PASTE_BEGIN)
    after_cr = False
    for ch in text:
        if ed.mode != "field":
            break
        if ch in "\r\n":
            if ch == "\n" and after_cr:
                after_cr = False
                continue
            after_cr = ch == "\r"
            ed.key(model.ENTER)
            continue
        after_cr = False
        if ch == "\t":
            ed.key(model.TAB)
            continue
        key = text_key(ch)
        if key.code is not None and not model.is_control(ch):
            ed.key(0, ch)
    if ed.mode == "field":
        ed.key(model.PASTE_END)


def free_figure(title, shift):
    """The title bar's free memory in KiB ("  4095K Free"), or None."""
    text = title[61 + shift:73 + shift]
    if not text.endswith("K Free") or not text[:6].strip().isdigit():
        return None
    return int(text[:6])


def first_difference(got, want):
    g, w = got.split(b"\n"), want.split(b"\n")
    for i, (a, b) in enumerate(zip(g, w)):
        if a != b:
            return "file line %d: %r, model %r" % (i + 1, a, b)
    return "file has %d lines, model %d" % (len(g) - 1, len(w) - 1)


def plausible(data, original):
    """What any file the program wrote satisfies: the text ends at the
    first Ctrl+Z, which no line can hold, and what follows it is kept."""
    z = original.find(b"\x1a")
    tail = b"" if z < 0 else original[z:]
    if not data.endswith(tail) or b"\x1a" in data[:len(data) - len(tail)]:
        return ["the text after the first Ctrl+Z is not kept as it was"]
    return []


# ----- documents and the whole run ---------------------------------------------

def wide_document():
    """Lines past 80 and past 200 columns, tabs at every place, mixed line
    ends (CR LF, LF, a lone CR inside a line, a last line without an end),
    trailing blanks, a NUL, and two sections past the window's edge."""
    rng = random.Random(80)
    words = ["Path", "=", "C:\\MAIL\\IN", ";", "каталог", "входящих", "\t", "пакетов",
             "Address", "2:5020/1", "\t\t", "Ёлка", "x" * 30]
    lines = [(b"; wide lines, tabs and mixed ends", b"\r\n"),
             (b"short", b"\n"),
             (b"Name\t=\tvalue\t; a comment after tabs", b"\r\n"),
             (b"=== First === past the edge " + b"-" * 90, b"\r\n")]
    for n in range(60):
        width = rng.choice([5, 40, 79, 80, 81, 120, 200, 210, 300, 700])
        parts = []
        while sum(len(p) for p in parts) < width:
            parts.append(rng.choice(words).encode("cp866"))
            parts.append(b" ")
        line = b"".join(parts)[:width]
        if n % 7 == 3:
            line = b"\t" * rng.randrange(1, 12) + line
        if n % 11 == 5:
            line += b"   "
        end = rng.choice([b"\r\n", b"\r\n", b"\n"])
        lines.append((line, end))
    lines.insert(30, (b"lone\rCR stays in the line, " + b"w" * 70, b"\r\n"))
    lines.insert(40, (b"\t" * 20 + b"=== Second ===", b"\n"))
    lines.insert(45, (b"nul\x00inside", b"\r\n"))
    lines.append((b"the last line has no end " + b"e" * 100, b""))
    return b"".join(a + b for a, b in lines)


def cr_document():
    """Lines ended by lone CRs only (no LF anywhere), long ones among them."""
    out = [b"; lone CR ends", b"[cr]", b"\tkey = value", b"c" * 150 + b"\tend",
           "Кириллица в строке".encode("cp866"), b"", b"last"]
    return b"\r".join(out) + b"\r"


def utf8_document():
    """UTF-8 with a byte-order mark: Cyrillic, characters code page 866
    lacks (dashes, quotes, the euro, a wide one, a combining one), a broken
    sequence, tabs and long lines."""
    text = ("# UTF-8 — «кавычки» и €\n"
            "[раздел]\n"
            "\tимя = значение\t# комментарий — длинный " + "ж" * 90 + "\n"
            "wide: 中文 and e\u0301 combined\n"
            "\n")
    data = b"\xef\xbb\xbf" + text.encode("utf-8") + b"broken \xe2\x82 byte\n"
    return data + ("ещё строка " * 30).encode("utf-8") + b"\n"


def koi8_document():
    text = ("; KOI8-R документ\n[Основное]\nИмя = Значение\t; комментарий\n"
            "=== Раздел ===\n" + "длинная строка " * 12 + "\n=== Ещё ===\nЁжик = 1\n")
    return text.encode("koi8_r")


def documents(work, corpus):
    """(path, the settings its sessions run with) of every document."""
    docs = []

    def put(name, data, env=None):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        docs.append((path, env or {}))

    big = os.path.join(work, "largest.cfg")
    docgen.write(big)
    docs.append((big, {}))
    put("small.cfg", "; короткий файл\r\nName = Test\r\n\r\n=== Only ===\r\nKey = 1\r\n"
        .encode("cp866"))
    put("edges.cfg", b"x" * 100 + b"\r\n\ttab\tline\r\n=== A ===\r\n=== B ===\r\n; === C ===\r\n"
        b"lf\nonly\n\rcr\r\x00nul\r\n=== End ===\r\n" + b"\x1aafter")
    put("unix.conf", b"# LF ends\n[global]\n\tkey = value   \n" + b"y" * 70 + b"\t\tz\n"
        + b"w" * 120 + b"\n\n; last line without an end")
    put("wide.cfg", wide_document())
    put("cr.cfg", cr_document())
    put("utf8.conf", utf8_document())
    put("koi8.cfg", koi8_document(), {"KVEDIT_ENCODING": "koi8-r"})
    put("empty.cfg", b"")
    # A line or two more make line numbers of five digits.
    put("many.cfg", b"".join(b"Key%d = %d\r\n" % (n, n * 7) for n in range(1, 9999)))
    if corpus and os.path.isdir(corpus):
        for p in sorted(glob.glob(os.path.join(corpus, "*"))):
            # SOURCES.md is text about the corpus, not a document of it.
            if os.path.basename(p) != "SOURCES.md" and os.path.isfile(p):
                docs.append((p, {}))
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
    ap.add_argument("--only", help="only the documents whose names hold this text")
    ap.add_argument("--trace", help="a file each failed session is written to, a JSON line "
                    "that --replay runs again")
    ap.add_argument("--replay", help="the sessions of a --trace file run again, as recorded")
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
    if opts.only:
        docs = [d for d in docs if opts.only in os.path.basename(d[0])]
    replays = []
    if opts.replay:
        with open(opts.replay) as f:
            replays = [json.loads(line) for line in f if line.strip()]
        opts.seconds = 0
    print("soak: seed %d, %d documents, %.0f s" % (seed, len(docs), opts.seconds), flush=True)
    sessions = failures = keys = untracked = 0
    acted = {}
    i = 0
    try:
        while (time.monotonic() < deadline or sessions == 0) if not opts.replay \
                else sessions < len(replays):
            events = None
            if opts.replay:
                recorded = replays[sessions]
                doc, env = [d for d in docs if os.path.basename(d[0]) == recorded["doc"]][0]
                size, term, events = tuple(recorded["size"]), recorded["term"], recorded["events"]
            else:
                doc, env = docs[i % len(docs)]
                i += 1
                size = (rng.choice([80, 80, 80, 81, 100, 132]),
                        rng.choice([24, 25, 25, 30, 43, 50]))
                term = rng.choice(["tmux-256color", "screen-256color"])
            copy = os.path.join(work, "edit", os.path.basename(doc))
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copyfile(doc, copy)
            tmux = Tmux(work, sessions + 1)
            s = Session(opts, tmux, copy, size, term, rng, rng.randrange(60, opts.keys),
                        max(deadline, time.monotonic() + 20), env)
            label = "%s %dx%d %s" % (os.path.basename(doc), size[0], size[1], term)
            try:
                s.run(events)
            except Failure as e:
                s.problems.append(str(e))
            except Exception:  # the model's own fault: told with its place
                s.problems.append("model error after %s:\n%s" % (
                    " ".join(s.history[-12:]), traceback.format_exc()))
            finally:
                tmux.kill()
            sessions += 1
            keys += s.keys
            for name, n in (s.ed.acted.items() if s.ed else []):
                acted[name] = acted.get(name, 0) + n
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
                if opts.trace:
                    with open(opts.trace, "a") as f:
                        f.write(json.dumps({
                            "doc": os.path.basename(doc), "size": size, "term": term,
                            "events": s.record, "problems": s.problems,
                            "screen": getattr(s, "diverged_screen", None)},
                            ensure_ascii=False) + "\n")
    finally:
        if not opts.work:
            shutil.rmtree(work, ignore_errors=True)
    passed = sessions - failures
    print("soak: %d sessions, %d keys in %.0f s (seed %d)" % (sessions, keys, time.monotonic() - start, seed))
    print("commands: " + ", ".join("%s %d" % (k, acted[k]) for k in sorted(acted) if k != "other"))
    print("%d passed, %d failed" % (passed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
