"""A model of kvedit editing one document: what the file holds after it is
loaded, edited key by key and saved, and what the text window, the title
bar and the cursor show in the meantime.

The document is its lines, each the file's bytes in the document's encoding
with its own end; the window shows every row from one left display column.
Keys are what the program reads: a key code (13 Enter, 80 Down, 1082
Shift+Ins, ...) and, for a character key (code 0), the character typed.
Pop-ups whose effect the model does not follow itself (the section list)
are left to the caller, which reads the result off the screen.
"""

import unicodedata
from dataclasses import dataclass, field
from typing import NamedTuple

LEAST_COLUMNS, LEAST_ROWS = 80, 24  # the smallest screen; a terminal below it
# is not followed
SEARCH_WIDTH = 64
TAB_STOP = 8
LINE_SLOT = 16  # the pool's charge for a line past those read, and for each
STEP_SLOT = 64  # line an undo step keeps; and for the step itself

# Key codes, as the editor's key table has them.
BACKSPACE, TAB, ENTER, CTRL_U, CTRL_Y, ESC = 8, 9, 13, 21, 25, 27
ALT_BACKSPACE, ALT_E, ALT_L = 14, 18, 38
F1, F2, F3, F4, F5, F6, F7, F8, F9, F10 = range(59, 69)
F11, F12 = 133, 134
HOME, UP, PGUP, LEFT, RIGHT, END, DOWN, PGDN, INS, DEL = 71, 72, 73, 75, 77, 79, 80, 81, 82, 83
CTRL_END, CTRL_HOME, CTRL_PGDN, CTRL_PGUP = 117, 119, 118, 132
SHIFT_F1 = 84  # Shift+F2..F10 run on from it
SHIFT_F7 = SHIFT_F1 + 6
PASTE_BEGIN, PASTE_END = 240, 241
SHIFT_INS, SHIFT_UP, SHIFT_DOWN = 1082, 1072, 1080
UNDO, REDO = 1026, 1018
CONTROL = 2000  # a control key the editor gives a command: 2000 + its code
RESIZE = 3000  # the screen has taken the terminal's new size

ENDS_FIELD = ({ESC, ENTER, PGUP, PGDN, CTRL_HOME, CTRL_END, CTRL_Y, SHIFT_INS, UP, DOWN,
               SHIFT_UP, SHIFT_DOWN, INS, CTRL_U, UNDO, REDO, PASTE_BEGIN, PASTE_END,
               ALT_E, ALT_L, CTRL_PGUP, CTRL_PGDN} | set(range(F1, F10 + 1)))
# The editor's line ends on these too.
ENDS_EDITOR_FIELD = ENDS_FIELD | {F11, F12, RESIZE} | set(range(SHIFT_F1, SHIFT_F1 + 10))

# The commands counted in a run's summary.
COMMAND_NAMES = {ENTER: "Enter", DEL: "join", CTRL_Y: "Ctrl+Y", SHIFT_INS: "paste line",
                 CTRL_U: "paste line", INS: "Ins", UNDO: "undo", REDO: "redo",
                 F3: "mark", SHIFT_UP: "mark", SHIFT_DOWN: "mark", F5: "block", F6: "block",
                 F8: "block", F7: "search", ALT_E: "encoding", RESIZE: "resize",
                 CONTROL + 19: "save", CONTROL + 15: "save", PASTE_BEGIN: "paste",
                 F4: "replace", SHIFT_F7: "search", ALT_L: "go to", CTRL_PGUP: "section",
                 CTRL_PGDN: "section", F9: "menu"}

# F9's list of every command, as the key each one is.
MENU = [F3, F4, F5, F6, F7, SHIFT_F7, F8, ALT_L, CTRL_PGUP, CTRL_PGDN, F2, ALT_E, UNDO, REDO,
        CONTROL + 19, F1, F10]

ENCODINGS = ["CP866", "UTF-8", "KOI8-R", "CP1251"]  # as the Alt+E list has them
CODECS = {"CP866": "cp866", "UTF-8": "utf-8", "KOI8-R": "koi8_r", "CP1251": "cp1251"}
UTF8_MARK = b"\xef\xbb\xbf"
END_BYTES = {"none": b"", "lf": b"\n", "crlf": b"\r\n", "cr": b"\r"}


# ----- a document's characters ---------------------------------------------

def is_raw(c):
    """A byte that reads as no character in the encoding (a broken UTF-8
    sequence, CP1251's 0x98), kept as itself."""
    return 0xDC80 <= ord(c) <= 0xDCFF


def decode(enc, data):
    return data.decode(CODECS[enc], "surrogateescape")


def encode(enc, chars):
    """The bytes of chars in enc, or None when enc lacks one of them."""
    out = bytearray()
    for c in chars:
        if is_raw(c):
            b = ord(c) - 0xDC00
            # A raw byte stays itself only where the byte reads as none.
            if enc != "UTF-8" and has_char(enc, b):
                return None
            out.append(b)
            continue
        try:
            out += c.encode(CODECS[enc])
        except UnicodeEncodeError:
            return None
    return bytes(out)


def has_char(enc, b):
    try:
        bytes([b]).decode(CODECS[enc])
        return True
    except UnicodeDecodeError:
        return False


def has_form(enc, c):
    return encode(enc, c) is not None


def cp866_byte(c):
    """The code page 866 byte the screen shows c as, or None (it lacks it)."""
    if ord(c) < 0x80:
        return ord(c)
    try:
        b = c.encode("cp866")
    except UnicodeEncodeError:
        return None
    return b[0]


def is_wide(c):
    return ord(c) >= 0x1100 and not is_raw(c) and unicodedata.east_asian_width(c) in "WF" \
        and unicodedata.category(c) != "Cn"


def is_zero_width(c):
    if ord(c) < 0xAD or is_raw(c):
        return False
    return unicodedata.category(c) in ("Mn", "Me", "Cf") or unicodedata.combining(c) != 0


def columns_at(c, col):
    if c == "\t":
        return TAB_STOP - col % TAB_STOP
    return 2 if is_wide(c) else 1


def column_of_char(chars, i):
    col = 0
    for c in chars[:i]:
        col += columns_at(c, col)
    return col


def char_at_column(chars, col):
    """The character whose columns hold display column col (0-based): one
    inside a tab or a wide character goes to its start; past the end, the
    character count."""
    at = 0
    for k, c in enumerate(chars):
        nxt = at + columns_at(c, at)
        if col < nxt:
            return k
        at = nxt
    return len(chars)


def view_showing(left, col, width):
    """The view's left column that shows display column col: moved by half
    the window at a time, only as far as needed."""
    step = max(width // 2, 1)
    if col < left:
        return col // step * step
    if col >= left + width:
        return (col - width) // step * step + step
    return left


# ----- how the screen shows it -------------------------------------------

PC_GLYPHS = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9"
             "\u2642\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6"
             "\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")
SQUARE = "\u25a0"
LONG_MARK = PC_GLYPHS[26]  # the arrow of code 26 in the last column
LEFT_MARK = PC_GLYPHS[27]  # and of code 27 in the first


def glyph(b):
    """What the terminal shows for a code page 866 byte."""
    if b < 32:
        return PC_GLYPHS[b]
    if b == 127:
        return "\u2302"
    if b == 255:
        return " "
    return bytes([b]).decode("cp866")


def cell_of(c):
    """What a cell shows of character c: one string, or a tuple of the
    forms either screen may show (a character code page 866 lacks is the
    black square, or itself on a screen whose cells hold any character)."""
    if c in ("\t", "\x00"):
        return " "
    if is_raw(c) or is_wide(c) or is_zero_width(c):
        return SQUARE
    b = cp866_byte(c)
    if b is None:
        return (SQUARE, c)
    return glyph(b)


def picture(chars, left, width):
    """A line's cells from display column left: tabs to their stops, the
    long-line mark in the last cell when the line goes on past it, the left
    mark in the first when the view starts past column 1."""
    cells = [" "] * width
    at, past = 0, False
    for c in chars:
        n = columns_at(c, at)
        for k in range(n):
            cell = at + k - left
            if cell >= width:
                past = True
                break
            if cell >= 0:
                cells[cell] = cell_of(c)
        at += n
        if past:
            break
    if past:
        cells[width - 1] = LONG_MARK
    if left > 0 and chars:
        cells[0] = LEFT_MARK
    return cells


def cells_match(text, cells):
    """The screen's row text against the model's cells."""
    text = text.replace("\u00a0", " ")
    text = text + " " * max(0, len(cells) - len(text))
    for got, want in zip(text, cells):
        if got != want and not (isinstance(want, tuple) and got in want):
            return False
    return True


def cells_text(cells):
    return "".join(c if isinstance(c, str) else c[0] for c in cells).rstrip()


# ----- the document on disk ----------------------------------------------

class Line(NamedTuple):
    content: bytes
    end: str  # "none", "lf", "crlf" or "cr"
    kind: str  # "filler" (only fills the window), "new" or "read"


FILLER = Line(b"", "none", "filler")


def told_encoding(data):
    """The encoding recognised from the bytes where the model can tell it:
    plain ASCII is code page 866, valid UTF-8 is UTF-8; None where the
    program asks its detector."""
    z = data.find(b"\x1a")
    text = data if z < 0 else data[:z]
    if all(b < 0x80 for b in text):
        return "CP866"
    try:
        text.decode("utf-8")
        return "UTF-8"
    except UnicodeDecodeError:
        return None


def header_name(content):
    p = content.find(b"=== ")
    if p < 0:
        return None
    q = content.find(b" ===", p + 5)
    if q < 0:
        return None
    return content[p + 4:q]


def count_sections(lines, enc):
    """The entries of the section index: the header lines from line 4 on,
    less a last one named like "End" (when there are two or more)."""
    names = [n for n in (header_name(r.content) for r in lines[4:]) if n is not None]
    if len(names) >= 2:
        last = decode(enc, names[-1])[:40]
        if "END" in "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in last):
            names.pop()
    return len(names)


@dataclass
class Loaded:
    lines: list  # of Line, index 0 unused
    lead: int  # bytes of the byte-order mark before line 1
    tail_at: int  # where the Ctrl+Z and what follows begins
    end: str  # the end lines the user adds get
    sections: int


def load(data, enc):
    """The lines every LF ends (a CR right before it belongs to the end), or
    every CR when the text holds no LF; a lone CR stays in its line."""
    lead = len(UTF8_MARK) if enc == "UTF-8" and data.startswith(UTF8_MARK) else 0
    z = data.find(b"\x1a", lead)
    tail_at = len(data) if z < 0 else z
    body = data[lead:tail_at]
    cr_ends = b"\n" not in body and b"\r" in body
    stop = b"\r" if cr_ends else b"\n"
    lines, at = [None], lead
    while at < tail_at:
        hit = data.find(stop, at, tail_at)
        if hit < 0:
            lines.append(Line(data[at:tail_at], "none", "read"))
            break
        end, kind = hit, "cr" if cr_ends else "lf"
        if not cr_ends and end > at and data[end - 1] == 13:
            end, kind = end - 1, "crlf"
        lines.append(Line(data[at:end], kind, "read"))
        at = hit + 1
    sections = count_sections(lines, enc)
    count = {"crlf": 0, "lf": 0, "cr": 0, "none": 0}
    for r in lines[1:]:
        count[r.end] += 1
    if count["crlf"] >= count["lf"] and count["crlf"] >= count["cr"]:
        end = "crlf"
    else:
        end = "lf" if count["lf"] >= count["cr"] else "cr"
    return Loaded(lines, lead, tail_at, end, sections)


# ----- the search's case folding ---------------------------------------------

def _fold_table(enc):
    t = list(range(256))
    for b in range(65, 91):
        t[b] = b + 32
    if enc == "CP866":
        for b in range(0x80, 0x90):
            t[b] = b + 0x20
        for b in range(0x90, 0xA0):
            t[b] = b + 0x50
        t[0xF0] = 0xF1
    elif enc == "KOI8-R":
        for b in range(0xE0, 0x100):
            t[b] = b - 0x20
        t[0xB3] = 0xA3
    elif enc == "CP1251":
        for b in range(0xC0, 0xE0):
            t[b] = b + 0x20
        t[0xA8] = 0xB8
    return bytes(t)


FOLD = {e: _fold_table(e) for e in ENCODINGS}


def fold(enc, data):
    out = bytearray(data.translate(FOLD[enc]))
    if enc == "UTF-8":
        i = 0
        while i + 1 < len(data):
            if data[i] == 0xD0:
                c = data[i + 1]
                if 0x90 <= c <= 0x9F:
                    out[i + 1] = c + 0x20
                elif 0xA0 <= c <= 0xAF:
                    out[i], out[i + 1] = 0xD1, c - 0x20
                elif c == 0x81:
                    out[i], out[i + 1] = 0xD1, 0x91
                else:
                    i += 1
                    continue
                i += 1
            i += 1
    return bytes(out)


# ----- the editor ------------------------------------------------------------

@dataclass
class Step:
    first: int
    before: list
    count_before: int
    line: int
    column: int
    enc_before: str
    lead_before: int
    after: list = field(default_factory=list)
    count_after: int = 0
    enc_after: str = ""
    lead_after: int = 0
    group: int = 0
    charge: int = 0


def parse_place(text):
    """(line, column) of "N" or "N:C" (column 0 when not given), or None."""
    line = column = 0
    in_column = digits = False
    for c in text:
        if c == ":" and not in_column and digits:
            in_column, digits = True, False
            continue
        if not "0" <= c <= "9":
            return None
        n = column if in_column else line
        if n > 100000000:
            return None
        n = n * 10 + ord(c) - 48
        if in_column:
            column = n
        else:
            line = n
        digits = True
    if digits and line >= 1 and (not in_column or column >= 1):
        return line, column
    return None


class PlainField:
    """A prompt's text box: at most SEARCH_WIDTH characters, the cursor a
    place in its cells; an offered text gives way to the first character
    typed, any other first key keeps it."""

    def __init__(self, text, column, offered):
        self.text = text[:SEARCH_WIDTH]
        self.original = self.text
        self.at = min(max(column, 1) - 1, len(self.text))
        self.offered = offered
        self._keep()

    def _keep(self):
        self.at = min(self.at, SEARCH_WIDTH - 1)

    def result(self):
        return self.text.rstrip(" ")

    def column(self):
        return self.at + 1

    def key(self, code, typed):
        """One key; the key that ended the field, or None."""
        if self.offered and code == 0 and typed:
            self.text, self.at = "", 0
        self.offered = False
        t, at = self.text, self.at
        if code in ENDS_FIELD:
            return code
        if code == 0:
            if len(t) >= SEARCH_WIDTH or typed in ("\x00", "\x1a"):
                pass  # a beep
            else:
                self.text, self.at = t[:at] + typed + t[at:], at + 1
        elif code == LEFT:
            self.at = max(at - 1, 0)
        elif code == RIGHT:
            self.at = min(at + 1, len(t))
        elif code == TAB:
            self.at = min(at + 8, len(t))
        elif code == HOME:
            self.at = 0
        elif code == END:
            self.at = len(t)
        elif code == BACKSPACE:
            if at > 0:
                self.text, self.at = t[:at - 1] + t[at:], at - 1
        elif code == DEL:
            if at < len(t):
                self.text = t = t[:at] + t[at + 1:]
            if not t or len(t) < at + 1:
                self._keep()
                return DEL
        elif code == ALT_BACKSPACE:
            if t:
                self.text, self.at = self.original, 0
        self._keep()
        return None


class ListModel:
    """A list box's window over n entries: rows of them shown, the bar on
    row p of the window from entry t."""

    def __init__(self, n, rows, index):
        self.n, self.rows = n, min(rows, n)
        index = min(index, n)
        if index < 1:
            self.t, self.b, self.p = 1, self.rows, 1
        else:
            self.t, self.b, self.p = index, index + self.rows - 1, 1
            if self.b > n:
                self.p = self.b - n + 1
                self.b, self.t = n, n - self.rows + 1

    def index(self):
        return self.t + self.p - 1

    def key(self, code):
        """One key; True when it closed the list."""
        if code == UP:
            if self.p > 1:
                self.p -= 1
            elif self.t > 1:
                self.t, self.b = self.t - 1, self.b - 1
        elif code == DOWN:
            if self.p < self.rows:
                self.p += 1
            elif self.b < self.n:
                self.t, self.b = self.t + 1, self.b + 1
        elif code == PGUP:
            if self.t > 1:
                self.p = 1
                self.t, self.b = self.t - (self.rows - 1), self.b - (self.rows - 1)
                if self.t < 1:
                    self.t, self.b = 1, self.rows
        elif code == PGDN:
            if self.b < self.n:
                self.p = self.rows
                self.t, self.b = self.t + self.rows - 1, self.b + self.rows - 1
                if self.b > self.n:
                    self.t, self.b = self.n - self.rows + 1, self.n
        elif code in (HOME, CTRL_HOME):
            if self.t > 1:
                self.p, self.t, self.b = 1, 1, self.rows
        elif code in (END, CTRL_END):
            if self.b < self.n:
                self.p, self.t, self.b = self.rows, self.n - self.rows + 1, self.n
        return code in (ENTER, ESC, F10)


def literal_of(code, typed):
    """The character a key stands for after Ctrl+V, or None."""
    if code == 0:
        return typed
    if code in (TAB, ESC, BACKSPACE, CTRL_U, CTRL_Y, ENTER):
        return chr(code)
    return None


def is_control(c):
    return c is not None and (ord(c) < 0x20 or ord(c) == 0x7F)


class Editor:
    """One editing run. mode is "field" (editing a line), "prompt" (the
    search prompt), "notice" (a notice that waits), "help", "list" (the
    section list, followed by the caller), "encodings" (the Alt+E list),
    "question" (leave with changes) or "ended"."""

    def __init__(self, data, rows, cols, enc, path):
        self.rows, self.cols = rows, cols  # the screen's size
        self.terminal = None  # a size of the terminal not yet followed
        self.path = path
        self.original = self.disk = data  # the file as read, and as it is now
        self.saved = None  # what the last save wrote
        self.beeps = 0
        self.line_buffer = ([], "CP866")  # (bytes, end) of each line, their encoding
        self.search = self.replace_text = ""
        self.command_pick = 0  # the F9 list's bar, kept for the run
        self.top, self.row, self.left, self.column = 1, 1, 0, 1
        self.modified = False
        self.acted = {}  # how often each command ran, by name
        self.marking, self.mark_by_shift, self.mark_from, self.mark_to = None, False, 0, 0
        self._read(data, enc)
        self.title_charge = 0  # painted before the fillers were charged
        self.title_layout(max(self.read_lines, self.h))
        self._fill()
        self.reset_history()
        self.star = False  # the title bar's "*"
        self.mode = "list" if self.has_sections else "field"
        if self.mode == "field":
            self.start_field()

    # ----- the document ------------------------------------------------
    def _read(self, data, enc):
        d = load(data, enc)
        self.enc = enc
        self.file = data
        self.lines = d.lines
        self.file_lead = self.lead = d.lead
        self.tail = data[d.tail_at:]
        self.doc_end = d.end
        self.sections = d.sections
        self.has_sections = d.sections > 1
        self.read_lines = len(d.lines) - 1
        self.added = bytearray()  # the bytes editing added, as the pool counts them

    def _fill(self):
        self.count = max(len(self.lines) - 1, self.h)
        self._resize(self.count)

    def _resize(self, count):
        del self.lines[count + 1:]
        self.lines += [FILLER] * (count + 1 - len(self.lines))

    @property
    def h(self):
        return self.rows - 2

    @property
    def bottom(self):
        return self.top + self.h - 1

    @property
    def current(self):
        return self.top + self.row - 1

    def chars(self, i):
        return decode(self.enc, self.lines[i].content)

    def document_bytes(self):
        last = self.count
        while last >= 1 and self.lines[last].kind == "filler" and not self.lines[last].content:
            last -= 1
        out = [self.file[:self.lead]]
        for i in range(1, last + 1):
            r = self.lines[i]
            out.append(r.content)
            if r.kind == "filler" or (r.end == "none" and i < last):
                out.append(END_BYTES[self.doc_end])
            else:
                out.append(END_BYTES[r.end])
        return b"".join(out) + self.tail

    def expected_file(self):
        return self.disk

    def store(self, content):
        """Keeps content in the added bytes (the pool's charge): the same
        bytes as stored last are not kept twice."""
        n = len(content)
        if n and not (len(self.added) >= n and self.added[len(self.added) - n:] == content):
            self.added += content

    def charge(self):
        """What the pool is charged for editing."""
        return (LINE_SLOT * max(0, self.count - self.read_lines) + len(self.added)
                + sum(s.charge for s in self.steps))

    def set_content(self, i, content):
        r = self.lines[i]
        filler = r.kind == "filler"
        self.store(content)
        self.lines[i] = Line(content, self.doc_end if filler else r.end,
                             "new" if filler else r.kind)

    def replace_lines(self, first, n, refs):
        count = max(self.count - n + len(refs), self.h)
        self.lines[first:first + n] = refs
        self._resize(count)
        self.count = count

    def opened(self):
        return Line(b"", self.doc_end, "new")

    # ----- the title bar -----------------------------------------------
    def title_layout(self, lines):
        self.shift = max(self.cols - 80, 0)
        self.line_width = max(5, 1 + len(str(lines)))
        self.col_label = self.shift + max(53, 46 + self.line_width + 1)
        self.title_enc = self.enc

    def paint_title_bar(self):
        self.title_layout(max(self.count, self.h))
        self.title_charge = self.charge()
        self.star = False

    # ----- undo and redo -----------------------------------------------
    def reset_history(self):
        self.steps, self.done, self.at = [], 0, 0
        self.clean = [] if self.modified else [0]
        self.groups = self.group = 0
        self.pending = None

    def is_clean(self):
        return self.at in self.clean

    def begin_change(self, first, n):
        self.pending = Step(first, list(self.lines[first:min(first + n, self.count + 1)]),
                            self.count, self.current, abs(self.column), self.enc, self.lead)

    def end_change(self, m):
        s, self.pending = self.pending, None
        s.after = list(self.lines[s.first:min(s.first + m, self.count + 1)])
        s.count_after, s.enc_after, s.lead_after = self.count, self.enc, self.lead
        s.charge = STEP_SLOT + LINE_SLOT * (len(s.before) + len(s.after))
        del self.steps[self.done:]
        self.clean = [n for n in self.clean if n <= self.at]
        self.at += 1
        s.group = self.group
        self.steps.append(s)
        self.done += 1

    def _apply(self, s, out, put, count, enc, lead):
        count = max(count, self.h)  # a window made taller since keeps its fillers
        self.lines[s.first:s.first + len(out)] = put
        self._resize(count)
        self.count = count
        self.enc = enc
        self.lead = min(lead, self.file_lead)

    def undo(self):
        if self.done == 0:
            self.beeps += 1
            return
        while True:
            s = self.steps[self.done - 1]
            self._apply(s, s.after, s.before, s.count_before, s.enc_before, s.lead_before)
            self.done -= 1
            self.at -= 1
            g = s.group
            if not (g and self.done > 0 and self.steps[self.done - 1].group == g):
                break
        self.show_step(self.steps[self.done])

    def redo(self):
        if self.done == len(self.steps):
            self.beeps += 1
            return
        while True:
            s = self.steps[self.done]
            self._apply(s, s.before, s.after, s.count_after, s.enc_after, s.lead_after)
            self.done += 1
            self.at += 1
            g = s.group
            if not (g and self.done < len(self.steps) and self.steps[self.done].group == g):
                break
        self.show_step(self.steps[self.done - 1])

    def show_step(self, s):
        line = min(max(s.line, 1), self.count)
        self.column = max(s.column, 1)
        if self.top <= line <= self.bottom and self.bottom <= self.count:
            self.row = line - self.top + 1
            self.show_cursor_column()
        else:
            self.place_on_line(line)
        self.modified = not self.is_clean()
        if s.enc_before != s.enc_after:
            self.paint_title_bar()  # the title bar names the encoding
        self.star = self.modified

    def mark_modified(self):
        if not self.modified:
            self.star = True
            self.modified = True

    # ----- the window --------------------------------------------------
    def show_cursor_column(self):
        chars = self.chars(self.current)
        at = char_at_column(chars, max(self.column, 1) - 1)
        self.left = view_showing(self.left, column_of_char(chars, at), self.cols)

    def place_on_line(self, line):
        h = self.h
        line = max(line, 1)
        self.top, self.row = line, 1
        if self.count < self.bottom:
            self.row = min(self.bottom - self.count + 1, h)
            self.top = self.count - h + 1
        self.show_cursor_column()

    def cursor_down(self):
        if self.row < self.h:
            self.row += 1
        elif self.count > self.bottom:
            self.top += 1

    def follow_removal(self):
        if self.count < self.bottom:
            self.top -= 1
            if self.row < self.h:
                self.row += 1

    # ----- the field: the current line --------------------------------
    def start_field(self):
        """A pass of the editor's loop: the mark follows the cursor, the
        title bar shows the line number, the field waits on the line."""
        self.mode = "field"
        if self.marking == "marking":
            self.mark_to = self.current
        if 1 + len(str(max(self.count, self.h))) > self.line_width:
            self.paint_title_bar()  # a wider line field: every digit shown
            self.star = self.modified
        line = self.current
        self.text = self.before = self.chars(line)
        self.arrived = self.lines[line]
        self.modified_on_arrival = self.modified
        self.literal = False
        self.at_char = char_at_column(self.text, max(self.column, 1) - 1)
        self._follow()
        if self.terminal:
            self._take_resize()

    def field_column(self):
        return column_of_char(self.text, self.at_char)

    def _follow(self):
        self.left = view_showing(self.left, self.field_column(), self.cols)
        self.column = self.field_column() + 1

    def _insert(self, c):
        if c in ("\x00", "\x1a") or not has_form(self.enc, c):
            self.beeps += 1
            return
        self.text = self.text[:self.at_char] + c + self.text[self.at_char:]
        self.at_char += 1
        self.star = True
        self._follow()

    def _key_field(self, code, typed):
        if self.literal:
            self.literal = False
            c = literal_of(code, typed)
            if c in ("\r", "\n"):
                self.beeps += 1  # a line end would split the line
                return
            if c is not None:
                self._insert(c)
                return
        if code == 0 and is_control(typed):
            if typed == "\x16":
                self.literal = True
                return
            code = UNDO if typed == "\x1a" else REDO if typed == "\x12" else CONTROL + ord(typed)
        if code in ENDS_EDITOR_FIELD or code >= CONTROL:
            return self._end_field(code)
        t, at = self.text, self.at_char
        if code == 0:
            self._insert(typed)
        elif code == LEFT:
            self.at_char = max(at - 1, 0)
        elif code == RIGHT:
            self.at_char = min(at + 1, len(t))
        elif code == TAB:
            self._insert("\t")
        elif code == HOME:
            self.at_char = 0
        elif code == END:
            self.at_char = len(t)
        elif code == BACKSPACE:
            if at > 0:
                self.text = t[:at - 1] + t[at:]
                self.at_char = at - 1
                self.star = True
        elif code == DEL:
            if at >= len(t):
                return self._end_field(DEL)  # past the text: the join
            self.text = t[:at] + t[at + 1:]
            self.star = True
        elif code == ALT_BACKSPACE:
            if t:
                return self._end_field(ALT_BACKSPACE)
        self._follow()

    def _end_field(self, code):
        self._follow()
        line = self.current
        changed = self.text != self.before
        if changed:
            self.begin_change(line, 1)
            self.set_content(line, encode(self.enc, self.text))
            self.end_change(1)
            self.mark_modified()
        if code == ALT_BACKSPACE:  # the line as it was on arrival
            if changed:
                self.begin_change(line, 1)
                self.lines[line] = self.arrived
                self.end_change(1)
                if not self.modified_on_arrival and not self.is_clean():
                    self.clean.append(self.at)
                self.modified = self.modified_on_arrival
            self.column = 1
            self.show_cursor_column()
            return self.start_field()
        if code not in (SHIFT_UP, SHIFT_DOWN) and self.marking == "marking" \
                and self.mark_by_shift:
            self.marking = "marked"
        self.mode = "acting"
        self._act(code)
        if self.mode == "acting":
            self.show_cursor_column()
            self.start_field()

    # ----- the commands ------------------------------------------------
    def _act(self, code):
        self.acted[COMMAND_NAMES.get(code, "other")] = self.acted.get(
            COMMAND_NAMES.get(code, "other"), 0) + 1
        h = self.h
        if code == UP:
            self._move_up()
        elif code == DOWN:
            self.cursor_down()
        elif code in (SHIFT_UP, SHIFT_DOWN):
            if self.marking != "marking":
                self.marking, self.mark_by_shift = "marking", True
                self.mark_from = self.mark_to = self.current
            if code == SHIFT_DOWN:
                self.cursor_down()
            else:
                self._move_up()
            self.mark_to = self.current
        elif code == F3:
            if self.marking == "marking":
                self.marking = "marked"
            else:
                self.marking, self.mark_by_shift = "marking", False
                self.mark_from = self.mark_to = self.current
        elif code in (F5, F6, F8):
            self._block_command(code)
        elif code == RESIZE:
            self.lay_out()
        elif code == PGUP:
            if self.top > 1:
                self.row = 1
                self.top = max(1, self.top - (h - 1))
        elif code == PGDN:
            if self.count > self.bottom:
                self.row = h
                self.top += h - 1
                if self.count < self.bottom:
                    self.top = self.count - h + 1
        elif code == CTRL_HOME:
            if self.top > 1:
                self.row, self.top = 1, 1
        elif code == CTRL_END:
            if self.count > self.bottom:
                self.row, self.top = h, self.count - h + 1
        elif code == ENTER:
            self.marking = None
            self._open_or_split()
        elif code == DEL:
            self.marking = None
            self._join()
        elif code == CTRL_Y:
            if not self._block_command(code):
                self._cut_lines(self.current, 1)
        elif code in (SHIFT_INS, CTRL_U):
            self.marking = None
            self._paste_line()
        elif code == INS:
            if not self._block_command(code):
                self._toggle_comments(self.current, self.current)
        elif code == PASTE_BEGIN:
            self.groups += 1
            self.group = self.groups
        elif code == PASTE_END:
            self.group = 0
        elif code == UNDO:
            self.marking = None
            self.undo()
        elif code == REDO:
            self.marking = None
            self.redo()
        elif code == F1:
            self.mode = "help"
        elif code == F2:
            if self.has_sections:
                self.mode = "list"
        elif code in (F7, CONTROL + 6, CONTROL + 23):
            self._search_begin()
        elif code == F4:
            self.marking = None
            self._replace_begin()
        elif code == SHIFT_F7:
            self._search_again()
        elif code == ALT_L:
            self._goto_begin()
        elif code in (CTRL_PGUP, CTRL_PGDN):
            self._next_section(code == CTRL_PGDN)
        elif code == F9:
            self._menu_begin()
        elif code == ALT_E:
            self.mode = "encodings"
            self.pick = ENCODINGS.index(self.enc) + 1
        elif code == ESC and self.marking:
            self.marking = None  # Esc drops a mark before anything else
        elif code in (ESC, F10, CONTROL + 24, CONTROL + 17):
            if not self.modified:
                self.mode = "ended"
            else:
                self.mode = "question"
                self.selected = 1
        elif code in (CONTROL + 19, CONTROL + 15):
            self._save()
            self.star = False
        elif code == CONTROL + 12:  # the screen painted afresh
            self.paint_title_bar()
            self.star = self.modified
        elif code >= CONTROL:
            self.beeps += 1

    def _open_or_split(self):
        line = self.current
        chars = self.chars(line)
        at = char_at_column(chars, max(self.column, 1) - 1)
        byte = len(encode(self.enc, chars[:at]))
        whole = self.lines[line]
        self.begin_change(line, 1)
        if at == 0:
            refs = [self.opened(), whole]
        elif at >= len(chars):
            refs = [whole, self.opened()]
        else:  # both halves keep the line's end
            head = Line(whole.content[:byte], whole.end, "new" if whole.kind == "filler" else whole.kind)
            refs = [head, Line(whole.content[byte:], whole.end, "new")]
        self.replace_lines(line, 1, refs)
        self.column = 1
        self.cursor_down()
        self.end_change(2)
        self.mark_modified()
        self.show_cursor_column()

    def _join(self):
        line = self.current
        if line >= self.count:
            return
        head, nxt = self.lines[line], self.lines[line + 1]
        self.begin_change(line, 2)
        if not head.content or (nxt.kind == "filler" and not nxt.content):
            self.replace_lines(line if not head.content else line + 1, 1, [])
        else:  # the joined line ends as the second did
            joined = head.content + nxt.content
            self.store(joined)
            self.replace_lines(line, 2, [Line(joined,
                                              self.doc_end if nxt.kind == "filler" else nxt.end,
                                              "new" if head.kind == "filler" else head.kind)])
        self.follow_removal()
        self.end_change(1)
        self.mark_modified()

    def _next_section(self, down):
        step = 1 if down else -1
        i = max(self.current + step, 4 if down else 0)
        while 4 <= i <= self.count:
            if header_name(self.lines[i].content) is not None:
                return self.place_on_line(i)
            i += step
        self.beeps += 1

    def _move_up(self):
        if self.row > 1:
            self.row -= 1
        elif self.top > 1:
            self.top -= 1

    def _cut_lines(self, first, n):
        self.line_buffer = ([(r.content, "none" if r.kind == "filler" else r.end)
                             for r in self.lines[first:first + n]], self.enc)
        self.begin_change(first, n)
        self.replace_lines(first, n, [])
        for _ in range(n):  # the cursor keeps its line number
            self.follow_removal()
        self.end_change(0)
        self.mark_modified()

    def _paste_line(self):
        """The line buffer's lines before the cursor's line."""
        lines, enc = self.line_buffer
        cr_ends = self.doc_end == "cr"
        put = []
        for data, end in lines or [(b"", "none")]:
            if enc != self.enc:
                data = encode(self.enc, decode(enc, data))
                if data is None:
                    self.beeps += 1
                    self.mode = "notice"  # none of their characters is lost
                    return
            if cr_ends and b"\r" in data:
                self.beeps += 1
                return
            if end == "none" or (end == "cr") != cr_ends:
                end = self.doc_end
            put.append(Line(data, end, "new"))
        line = self.current
        self.begin_change(line, 0)
        for r in put:
            self.store(r.content)
        self.replace_lines(line, 0, put)
        self.column = 1
        self.end_change(len(put))
        self.mark_modified()
        self.show_cursor_column()

    def _toggle_comments(self, first, last):
        self.begin_change(first, last - first + 1)
        for i in range(first, last + 1):
            content = self.lines[i].content
            self.set_content(i, content[1:] if content[:1] == b";" else b";" + content)
        self.end_change(last - first + 1)
        self.mark_modified()

    # ----- blocks of lines ---------------------------------------------
    def marked_range(self):
        if not self.marking:
            return None
        first = min(self.mark_from, self.mark_to)
        last = min(max(self.mark_from, self.mark_to), self.count)
        return (first, last) if first <= last else None

    def _block_command(self, code):
        """F5, F6, F8, and Ctrl+Y and Ins on a block; False when the key is
        no block command now (the line command then runs)."""
        marked = self.marked_range()
        if not marked:
            if code in (F5, F6, F8):
                self.beeps += 1
                return True
            return False
        first, last = marked
        n = last - first + 1
        here = self.current
        if code in (F5, F6):
            move = code == F6
            if not self._put_block(first, last, here, move):
                return True
            at = here - n if move and here > last else here
            self.mark_from, self.mark_to, self.marking = at, at + n - 1, "marked"
        elif code in (F8, CTRL_Y):
            self.marking = None
            self._cut_lines(first, n)
            if here > first:  # the cursor on the line after the block, or the last
                after = min(first, self.count)
                if after >= self.top:
                    self.row = after - self.top + 1
                else:
                    self.place_on_line(after)
        elif code == INS:
            self._toggle_comments(first, last)
            return True
        self.mark_modified()
        # The sections follow the lines (an index without headers stays).
        if any(header_name(r.content) is not None for r in self.lines[4:]):
            self.sections = count_sections(self.lines, self.enc)
            self.has_sections = self.sections > 1
        return True

    def _put_block(self, first, last, to, move):
        n = last - first + 1
        if move and first <= to <= last + 1:
            self.beeps += 1  # nowhere new to go
            return False
        if not move:
            self.begin_change(to, 0)
            copies = [Line(r.content, self.doc_end, "new") if r.kind == "filler" else r
                      for r in self.lines[first:last + 1]]
            count = self.count + n
            self.lines[to:to] = copies
            self._resize(count)
            self.count = count
            self.end_change(n)
            return True
        lo, hi = min(first, to), max(last, to - 1)
        self.begin_change(lo, hi - lo + 1)
        span = self.lines[lo:hi + 1]
        block = span[first - lo:last - lo + 1]
        if to < first:
            order = block + span[:first - lo]
        else:
            order = span[last - lo + 1:] + block
        self.lines[lo:hi + 1] = order
        self.end_change(hi - lo + 1)
        return True

    # ----- the screen's size -------------------------------------------
    def resize(self, cols, rows):
        """The terminal took a new size: followed at once by the field and
        the lists, by the others once they have closed."""
        self.terminal = (cols, rows)
        if self.mode in ("field", "encodings", "list", "menu"):
            self._take_resize()

    def _take_resize(self):
        cols, rows = self.terminal
        self.terminal = None
        if cols < LEAST_COLUMNS or rows < LEAST_ROWS or (cols, rows) == (self.cols, self.rows):
            return
        self.cols, self.rows = cols, rows
        if self.mode == "field":
            self._key_field(RESIZE, None)
        elif self.mode == "encodings":
            self.lay_out()  # and the list again over the new screen
            self.pick = ENCODINGS.index(self.enc) + 1
        elif self.mode == "list":
            self.lay_out()  # the caller follows the list
        elif self.mode == "menu":
            self.lay_out()  # and the list again, its bar where it was
            self.command_pick = self.menu.index()
            self._menu_begin()

    def lay_out(self):
        """The window laid out again for the screen's size: the cursor keeps
        its line, fillers make up a taller window."""
        h, line = self.h, self.current
        if self.count < h:
            self._resize(h)
            self.count = h
        if self.row > h:
            self.row, self.top = h, line - h + 1
        if self.bottom > self.count:
            self.top = self.count - h + 1
            self.row = line - self.top + 1
        self.show_cursor_column()
        self.paint_title_bar()
        self.star = self.modified

    def _save(self):
        self.saved = self.disk = self.document_bytes()
        self.clean = [self.at]
        self.modified = False

    # ----- the prompts: search, go to line, replace ----------------------
    def _search_begin(self):
        self.kept_column = self.column
        self.column = 1
        self.prompt = PlainField(self.search, self.column, bool(self.search))
        self.mode = "prompt"

    def _key_prompt(self, code, typed):
        end = self.prompt.key(code, typed)
        if end is None:
            return
        self.search = self.prompt.result()
        self.column = self.prompt.column()
        if end not in (F10, ENTER, ESC):  # the prompt goes on
            self.prompt = PlainField(self.search, self.column, False)
            return
        self.column = self.kept_column
        if end != ENTER or not self.search:
            return self.start_field()
        here = self.current
        found, at = self._find(here + 1, self.count)
        if not found:
            found, at = self._find(1, here)
        self._go_to_match(found, at)

    def _go_to_match(self, found, at):
        if not found:
            self.mode = "notice"
            return
        self.column = column_of_char(self.chars(found), at - 1) + 1
        self.place_on_line(found)
        self.show_cursor_column()
        self.start_field()

    def _search_again(self):
        if not self.search:
            return self._search_begin()
        here = self.current
        chars = self.chars(here)
        at = char_at_column(chars, max(self.column, 1) - 1)
        # The rest of the cursor's line first, from the character after it.
        found, hit = self._find(here, here, at + 2)
        if not found:
            found, hit = self._find(here + 1, self.count)
        if not found:
            found, hit = self._find(1, here)
        if not found:
            self.mode = "notice"
            return
        self.column = column_of_char(self.chars(found), hit - 1) + 1
        self.place_on_line(found)

    def _find(self, first, last, start=1):
        """The first of lines first..last holding the search text (folded to
        one case), from character `start` of line first: (line, 1-based
        character), or (0, 0)."""
        pattern = encode(self.enc, self.search)
        if not pattern:
            return 0, 0
        pattern = fold(self.enc, pattern)
        for i in range(max(first, 1), min(last, self.count) + 1):
            content = self.lines[i].content
            skip = 0
            if i == first and start > 1:
                skip = len(encode(self.enc, decode(self.enc, content)[:start - 1]))
                if skip >= len(content):
                    continue
            hit = fold(self.enc, content).find(pattern, skip)
            if hit >= 0:
                return i, len(decode(self.enc, content[:hit])) + 1
        return 0, 0

    def _goto_begin(self):
        self.kept_column = self.column
        self.column = 1
        self.prompt = PlainField("", self.column, False)
        self.mode = "goto"

    def _key_goto(self, code, typed):
        end = self.prompt.key(code, typed)
        if end is None:
            return
        text = self.prompt.result()
        self.column = self.prompt.column()
        if end not in (F10, ENTER, ESC):
            self.prompt = PlainField(text, self.column, False)
            return
        self.column = self.kept_column
        if end == ENTER and text:
            place = parse_place(text)
            if place is None:
                self.beeps += 1  # and the key bar says why
            else:
                line, column = place
                if column >= 1:
                    self.column = min(column, 1 << 30)
                self.place_on_line(min(max(line, 1), self.count))
        self.show_cursor_column()
        self.start_field()

    def _replace_begin(self):
        self.kept_column = self.column
        self.rtexts = [self.search, self.replace_text]
        self.roffered = [bool(self.search), bool(self.replace_text)]
        self.rfield = 0
        self._replace_enter()
        self.mode = "replace"

    def _replace_enter(self):
        t = self.rtexts[self.rfield]
        self.column = min(len(t), 63) + 1
        self.prompt = PlainField(t, self.column, self.roffered[self.rfield])
        self.roffered[self.rfield] = False

    def _key_replace(self, code, typed):
        end = self.prompt.key(code, typed)
        if end is None:
            return
        self.rtexts[self.rfield] = self.prompt.result()
        self.column = self.prompt.column()
        self.search, self.replace_text = self.rtexts
        if not (end in (ESC, F10) or (end == ENTER and self.rfield == 1)):
            if end in (ENTER, UP, DOWN):
                self.rfield = 1 - self.rfield
            return self._replace_enter()
        self.column = self.kept_column
        if end != ENTER or not self.search:
            return self.start_field()
        self.replacement = encode(self.enc, self.replace_text)
        if self.replacement is None:
            self.beeps += 1
            self.mode = "notice"  # refused before anything changes
            return
        chars = self.chars(self.current)
        self.r = {"start": self.current, "stop": char_at_column(chars, max(self.column, 1) - 1),
                  "line": self.current, "wrapped": False, "all": False, "any": False,
                  "count": 0}
        self.r["from"] = self.r["stop"]
        self.groups += 1
        self.group = self.groups
        self._replace_next()

    def _replace_next(self):
        """The search goes on to the next match: asked about, replaced, or
        the end of the replacing."""
        r, n = self.r, len(self.search)
        while True:
            last = r["start"] if r["wrapped"] else self.count
            found, hit = self._find(r["line"], last, r["from"] + 1)
            # Back at the cursor after the wrap: every match has been seen.
            if found and r["wrapped"] and found == r["start"] and hit - 1 >= r["stop"]:
                found = 0
            if not found:
                if r["wrapped"]:
                    return self._replace_end()
                r["wrapped"], r["line"], r["from"] = True, 1, 0
                continue
            r["any"] = True
            at = hit - 1
            r["match"] = (found, at)
            if not r["all"]:
                chars = self.chars(found)
                self.column = column_of_char(chars, at) + 1
                if self.top <= found <= self.bottom:
                    self.row = found - self.top + 1
                    self.show_cursor_column()
                else:
                    self.place_on_line(found)
                self.selected = 0
                self.mode = "replace question"
                return
            self._replace_answer(1)
            if self.mode != "replacing":
                return

    def _key_replace_question(self, code, typed):
        if code == RIGHT:
            self.selected = (self.selected + 1) % 4
        elif code == LEFT:
            self.selected = (self.selected + 3) % 4
        elif code in (ENTER, ESC, F10):
            answer = self.selected + 1 if code == ENTER else 4
            if answer == 2:
                self.r["all"] = True
            self.mode = "replacing"
            self._replace_answer(answer)
            if self.mode == "replacing":
                self._replace_next()

    def _replace_answer(self, answer):
        r, n = self.r, len(self.search)
        found, at = r["match"]
        self.mode = "replacing"
        if answer == 4:
            return self._replace_end()
        r["line"] = found
        if answer == 3:
            r["from"] = at + n
            return
        content = self.lines[found].content
        chars = decode(self.enc, content)
        b1 = len(encode(self.enc, chars[:at]))
        b2 = len(encode(self.enc, chars[:at + n]))
        self.begin_change(found, 1)
        self.set_content(found, content[:b1] + self.replacement + content[b2:])
        self.end_change(1)
        r["count"] += 1
        # The place the wrap stops at moves with what changed before it.
        if found == r["start"] and at < r["stop"]:
            r["stop"] = r["stop"] + len(self.replace_text) - min(n, r["stop"] - at)
        r["from"] = at + len(self.replace_text)

    def _replace_end(self):
        self.group = 0
        if self.r["count"] > 0:
            self.mark_modified()
        self.show_cursor_column()
        if not self.r["any"]:
            self.mode = "notice"
            return
        self.start_field()

    # ----- the command menu (F9) ---------------------------------------
    def _menu_begin(self):
        self.menu = ListModel(len(MENU), min(len(MENU), self.rows - 10), self.command_pick)
        self.mode = "menu"

    def _key_menu(self, code, typed):
        if not self.menu.key(code):
            return
        self.command_pick = self.menu.index()
        if code != ENTER or self.command_pick < 1:
            return self.start_field()
        self.mode = "acting"
        self._act(MENU[self.command_pick - 1])
        if self.mode == "acting":
            self.show_cursor_column()
            self.start_field()

    # ----- pop-ups -----------------------------------------------------
    def _key_help(self, code, typed):
        if code in (ENTER, ESC, F10):
            self.start_field()

    _key_notice = _key_help

    def _key_list(self, code, typed):
        raise RuntimeError("the section list is followed by the caller")

    def list_closed(self, line=None):
        """The section list closed; line is the one chosen, which the caller
        read off the screen."""
        if line is not None:
            self.place_on_line(line)
        self.start_field()

    def _key_encodings(self, code, typed):
        if code == UP:
            self.pick = max(self.pick - 1, 1)
        elif code == DOWN:
            self.pick = min(self.pick + 1, len(ENCODINGS))
        elif code in (ESC, F10):
            self.start_field()
        elif code == ENTER:
            e = ENCODINGS[self.pick - 1]
            if e != self.enc:
                if not self.modified:
                    self._read_again(e)
                else:
                    self._put_in_encoding(e)
            if self.mode == "encodings":
                self.start_field()

    def _read_again(self, e):
        """The file's bytes read again in e; the cursor stays on its line."""
        line = self.current
        self._read(self.disk, e)
        self._fill()
        self.reset_history()
        self.paint_title_bar()
        self.place_on_line(line)

    def _put_in_encoding(self, e):
        recoded = []
        for i in range(1, self.count + 1):
            b = encode(e, self.chars(i))
            if b is None:
                self.beeps += 1
                self.mode = "notice"
                return
            recoded.append(b)
        self.begin_change(1, self.count)
        for i, b in enumerate(recoded, 1):
            r = self.lines[i]
            if r.content or b:
                self.store(b)
                self.lines[i] = Line(b, r.end, r.kind)
        self.enc = e
        self.lead = min(self.lead if e == "UTF-8" else 0, self.file_lead)
        self.end_change(self.count)
        self.mark_modified()
        self.paint_title_bar()
        self.star = self.modified

    def _key_question(self, code, typed):
        if code == RIGHT:
            self.selected = self.selected % 3 + 1
        elif code == LEFT:
            self.selected = (self.selected + 1) % 3 + 1
        elif code in (ESC, F10):
            self.start_field()
        elif code == ENTER:
            if self.selected == 1:
                self._save()
                self.mode = "ended"
            elif self.selected == 2:
                self.mode = "ended"
            else:
                self.start_field()

    def _key_ended(self, code, typed):
        pass

    # ----- keys --------------------------------------------------------
    def key(self, code, typed=None):
        """One key as the program reads it: a key code, or 0 and the
        character typed."""
        getattr(self, "_key_" + self.mode.replace(" ", "_"))(code, typed)

    # ----- what the screen shows ---------------------------------------
    def window(self):
        """Each text row's cells."""
        rows = []
        for r in range(1, self.h + 1):
            i = self.top + r - 1
            chars = self.text if i == self.current and self.mode == "field" else self.chars(i)
            rows.append(picture(chars, self.left, self.cols))
        return rows

    def cursor(self):
        """(row, column) of the cursor on the screen, 1-based."""
        return self.row + 1, self.field_column() - self.left + 1

    def title_name(self):
        """The name field: the path shortened from the left with "...", so
        that the file's own name stays whole where it fits."""
        title = "Edit: " + self.path
        width = 38 + self.shift
        if len(title) <= width:
            return title
        return title[:6] + "..." + title[len(title) - (width - 9):]
