"""How each editor is started and which of its own keys do each step.

Every editor runs with an empty home directory (no user settings), so the
figures are those of the installed program as a new user gets it. Where an
editor can decode code page 866 it is told to; the others show the bytes raw.
"""

import os
import re
import shutil

ESC = b"\x1b"


def cursor_key(letter):
    # Cursor keys follow the application-cursor mode the program asked for.
    return lambda s: (b"\x1bO" if s.decckm else b"\x1b[") + letter


def fixed(data):
    return lambda s: data


DOWN = cursor_key(b"B")
PGDN = fixed(b"\x1b[6~")
CTRL_END = fixed(b"\x1b[1;5F")
CTRL_HOME = fixed(b"\x1b[1;5H")
F7 = fixed(b"\x1b[18~")
F10 = fixed(b"\x1b[21~")
ENTER = fixed(b"\r")


class Editor:
    """One editor: command, set-up, keys and what its screen shows."""

    name = ""
    decoding = "raw"  # or "cp866"
    text_top = 0  # first screen row (0-based) that shows document text
    keys = {}
    prompt_re = None  # what the screen shows once the search prompt is open
    position_re = None  # the line number the editor displays, group 1
    # keys: down, pgdn, end, home, search, enter, quit, and "dismiss" for a
    # key that closes what the program shows at start
    note = ""

    def available(self):
        return shutil.which(self.program) is not None

    def version(self):
        return ""

    def setup(self, home):
        pass

    def argv(self, doc):
        raise NotImplementedError


class Kvedit(Editor):
    name = "kvedit"
    decoding = "cp866"
    text_top = 1
    keys = {"down": DOWN, "pgdn": PGDN, "end": CTRL_END, "home": CTRL_HOME,
            "search": F7, "enter": ENTER, "quit": F10, "dismiss": fixed(ESC)}
    prompt_re = re.compile(r"Search for the string")
    position_re = re.compile(r"^.{41}Line\s+(\d+)")
    note = "Esc closes the Sections list offered at start"

    def __init__(self, path):
        self.program = path

    def available(self):
        return os.access(self.program, os.X_OK)

    def argv(self, doc):
        return [self.program, doc]


class Nano(Editor):
    name = "nano"
    program = "nano"
    text_top = 1
    keys = {"down": DOWN, "pgdn": PGDN, "end": fixed(b"\x1b/"),
            "home": fixed(b"\x1b\\"), "search": fixed(b"\x17"),
            "enter": ENTER, "quit": fixed(b"\x18")}
    prompt_re = re.compile(r"Search:")
    position_re = re.compile(r"line\s+(\d+)/\d+")
    note = "--constantshow, so that it too shows the line number; raw bytes"

    def argv(self, doc):
        return ["nano", "--constantshow", doc]


class Vim(Editor):
    name = "vim"
    program = "vim"
    decoding = "cp866"
    text_top = 0
    keys = {"down": fixed(b"j"), "pgdn": fixed(b"\x06"), "end": fixed(b"G"),
            "home": fixed(b"gg"), "search": fixed(b"/"), "enter": ENTER,
            "quit": fixed(b":q\r")}
    prompt_re = re.compile(r"^/", re.M)
    position_re = re.compile(r"(\d+),\d+(?:-\d+)?\s+(?:Top|Bot|All|\d+%)")
    note = "fileencodings=cp866; its defaults.vim (ruler, incsearch, scrolloff=5)"

    def argv(self, doc):
        return ["vim", "--cmd", "set fileencodings=cp866", doc]


class Mcedit(Editor):
    name = "mcedit"
    program = "mcedit"
    decoding = "cp866"
    text_top = 1
    keys = {"down": DOWN, "pgdn": PGDN, "end": CTRL_END, "home": CTRL_HOME,
            "search": F7, "enter": ENTER, "quit": F10}
    prompt_re = re.compile(r"Search")
    position_re = re.compile(r"L:\[\s*\d+\+\s*\d+\s+(\d+)/\s*\d+\]")
    note = "source_codepage=IBM866"

    def setup(self, home):
        d = os.path.join(home, ".config", "mc")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "ini"), "w") as f:
            f.write("[Midnight-Commander]\n[Misc]\ndisplay_codepage=UTF-8\n"
                    "source_codepage=IBM866\n")

    def argv(self, doc):
        return ["mcedit", doc]


class Micro(Editor):
    name = "micro"
    program = "micro"
    decoding = "cp866"
    text_top = 0
    keys = {"down": DOWN, "pgdn": PGDN, "end": CTRL_END, "home": CTRL_HOME,
            "search": fixed(b"\x06"), "enter": ENTER, "quit": fixed(b"\x11")}
    prompt_re = re.compile(r"Find")
    position_re = re.compile(r"\((\d+),(\d+)\)")
    note = "-encoding ibm866"

    def argv(self, doc):
        return ["micro", "-encoding", "ibm866", doc]


def all_editors(kvedit_path):
    return [Kvedit(kvedit_path), Nano(), Vim(), Mcedit(), Micro()]
