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

WIDTH = 80  # the text window's columns, whatever the terminal's width
SEARCH_WIDTH = 64
TAB_STOP = 8
LINE_SLOT = 16  # the pool's charge for a line past those read, and for each
STEP_SLOT = 64  # line an undo step keeps; and for the step itself

# Key codes, as the editor's key table has them.
BACKSPACE, TAB, ENTER, CTRL_U, CTRL_Y, ESC = 8, 9, 13, 21, 25, 27
ALT_BACKSPACE, ALT_E, ALT_L = 14, 18, 38
F1, F2, F7, F10 = 59, 60, 65, 68
HOME, UP, PGUP, LEFT, RIGHT, END, DOWN, PGDN, INS, DEL = 71, 72, 73, 75, 77, 79, 80, 81, 82, 83
CTRL_END, CTRL_HOME = 117, 119
PASTE_BEGIN, PASTE_END = 240, 241
SHIFT_INS, SHIFT_UP, SHIFT_DOWN = 1082, 1072, 1080
UNDO, REDO = 1026, 1018
CONTROL = 2000  # a control key the editor gives a command: 2000 + its code

ENDS_FIELD = ({ESC, ENTER, PGUP, PGDN, CTRL_HOME, CTRL_END, CTRL_Y, SHIFT_INS, UP, DOWN,
               SHIFT_UP, SHIFT_DOWN, INS, CTRL_U, UNDO, REDO, PASTE_BEGIN, PASTE_END,
               ALT_E, ALT_L} | set(range(F1, F10 + 1)))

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


def view_showing(left, col, width=WIDTH):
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


def picture(chars, left, width=WIDTH):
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
    names = []
    for n in range(4, len(lines)):
        name = header_name(lines[n].content)
        if name is not None:
            names.append(name)
    if len(names) >= 2:
        # A last section named like "End" marks the end of the file.
        last = decode(enc, names[-1])[:40]
        if "END" in "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in last):
            names.pop()
    count = {"crlf": 0, "lf": 0, "cr": 0, "none": 0}
    for r in lines[1:]:
        count[r.end] += 1
    if count["crlf"] >= count["lf"] and count["crlf"] >= count["cr"]:
        end = "crlf"
    else:
        end = "lf" if count["lf"] >= count["cr"] else "cr"
    return Loaded(lines, lead, tail_at, end, len(names))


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

    def __init__(self, data, screen_rows, enc, path):
        self.h = screen_rows - 2
        self.path = path
        self.original = self.disk = data  # the file as read, and as it is now
        self.saved = None  # what the last save wrote
        self.beeps = 0
        self.line_buffer = (b"", "none", "CP866")  # bytes, end, their encoding
        self.search = ""
        self.top, self.row, self.left, self.column = 1, 1, 0, 1
        self.modified = False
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
        self.line_width = max(5, 1 + len(str(lines)))
        self.col_label = max(53, 46 + self.line_width + 1)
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
        self.star = self.modified

    def mark_modified(self):
        if not self.modified:
            self.star = True
            self.modified = True

    # ----- the window --------------------------------------------------
    def show_cursor_column(self):
        chars = self.chars(self.current)
        at = char_at_column(chars, max(self.column, 1) - 1)
        self.left = view_showing(self.left, column_of_char(chars, at))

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
        self.mode = "field"
        line = self.current
        self.text = self.before = self.chars(line)
        self.arrived = self.lines[line]
        self.modified_on_arrival = self.modified
        self.literal = False
        self.at_char = char_at_column(self.text, max(self.column, 1) - 1)
        self._follow()

    def field_column(self):
        return column_of_char(self.text, self.at_char)

    def _follow(self):
        self.left = view_showing(self.left, self.field_column())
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
        if code in ENDS_FIELD or code >= CONTROL:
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
            return self.start_field()
        self.mode = "acting"
        self._act(code)
        if self.mode == "acting":
            self.start_field()

    # ----- the commands ------------------------------------------------
    def _act(self, code):
        h = self.h
        if code in (UP, SHIFT_UP):
            if self.row > 1:
                self.row -= 1
            elif self.top > 1:
                self.top -= 1
        elif code in (DOWN, SHIFT_DOWN):
            self.cursor_down()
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
            self._open_or_split()
        elif code == DEL:
            self._join()
        elif code == CTRL_Y:
            self._cut()
        elif code in (SHIFT_INS, CTRL_U):
            self._paste_line()
        elif code == INS:
            self._toggle_comment()
        elif code == PASTE_BEGIN:
            self.groups += 1
            self.group = self.groups
        elif code == PASTE_END:
            self.group = 0
        elif code == UNDO:
            self.undo()
        elif code == REDO:
            self.redo()
        elif code == F1:
            self.mode = "help"
        elif code == F2:
            if self.has_sections:
                self.mode = "list"
        elif code in (F7, CONTROL + 6, CONTROL + 23):
            self._search_begin()
        elif code == ALT_E:
            self.mode = "encodings"
            self.pick = ENCODINGS.index(self.enc) + 1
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

    def _cut(self):
        line = self.current
        r = self.lines[line]
        self.line_buffer = (r.content, "none" if r.kind == "filler" else r.end, self.enc)
        self.begin_change(line, 1)
        self.replace_lines(line, 1, [])
        self.follow_removal()
        self.end_change(0)
        self.mark_modified()

    def _paste_line(self):
        data, end, enc = self.line_buffer
        if enc != self.enc:
            data = encode(self.enc, decode(enc, data))
            if data is None:
                self.beeps += 1
                self.mode = "notice"  # none of its characters is lost
                return
        cr_ends = self.doc_end == "cr"
        if cr_ends and b"\r" in data:
            self.beeps += 1
            return
        if end == "none" or (end == "cr") != cr_ends:
            end = self.doc_end
        line = self.current
        self.begin_change(line, 0)
        self.store(data)
        self.replace_lines(line, 0, [Line(data, end, "new")])
        self.column = 1
        self.end_change(1)
        self.mark_modified()
        self.show_cursor_column()

    def _toggle_comment(self):
        line = self.current
        content = self.lines[line].content
        toggled = content[1:] if content[:1] == b";" else b";" + content
        self.begin_change(line, 1)
        self.set_content(line, toggled)
        self.end_change(1)
        self.mark_modified()

    def _save(self):
        self.saved = self.disk = self.document_bytes()
        self.clean = [self.at]
        self.modified = False

    # ----- the search --------------------------------------------------
    def _search_begin(self):
        self.kept_column = self.column
        self.column = 1
        self.offered = bool(self.search)
        self._prompt_enter()
        self.mode = "prompt"

    def _prompt_enter(self):
        self.ptext = self.search[:SEARCH_WIDTH]
        self.poriginal = self.ptext
        self.pat = min(max(self.column, 1) - 1, len(self.ptext))
        self._keep_in_cells()

    def _keep_in_cells(self):
        self.pat = min(self.pat, SEARCH_WIDTH - 1)

    def _key_prompt(self, code, typed):
        if self.offered and code == 0 and typed:
            self.ptext, self.pat = "", 0
        self.offered = False
        t, at = self.ptext, self.pat
        ended = code in ENDS_FIELD
        if ended:
            pass
        elif code == 0:
            if len(t) >= SEARCH_WIDTH or typed in ("\x00", "\x1a"):
                self.beeps += 1
            else:
                self.ptext = t[:at] + typed + t[at:]
                self.pat = at + 1
        elif code == LEFT:
            self.pat = max(at - 1, 0)
        elif code == RIGHT:
            self.pat = min(at + 1, len(t))
        elif code == TAB:
            self.pat = min(at + 8, len(t))
        elif code == HOME:
            self.pat = 0
        elif code == END:
            self.pat = len(t)
        elif code == BACKSPACE:
            if at > 0:
                self.ptext, self.pat = t[:at - 1] + t[at:], at - 1
        elif code == DEL:
            if at < len(t):
                self.ptext = t = t[:at] + t[at + 1:]
            ended = not t or len(t) < at + 1
        elif code == ALT_BACKSPACE:
            if t:
                self.ptext, self.pat = self.poriginal, 0
        self._keep_in_cells()
        if not ended:
            return
        self.search = self.ptext.rstrip(" ")
        self.column = self.pat + 1
        if code not in (F10, ENTER, ESC):  # the prompt goes on
            self._prompt_enter()
            return
        self.column = self.kept_column
        if code != ENTER or not self.search:
            return self.start_field()
        here = self.current
        found, at = self._find(here + 1, self.count)
        if not found:
            found, at = self._find(1, here)
        if not found:
            self.mode = "notice"
            return
        self.column = column_of_char(self.chars(found), at - 1) + 1
        self.place_on_line(found)
        self.start_field()

    def _find(self, first, last):
        pattern = encode(self.enc, self.search)
        if not pattern:
            return 0, 0
        pattern = fold(self.enc, pattern)
        for i in range(max(first, 1), min(last, self.count) + 1):
            content = self.lines[i].content
            hit = fold(self.enc, content).find(pattern)
            if hit >= 0:
                return i, len(decode(self.enc, content[:hit])) + 1
        return 0, 0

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
        getattr(self, "_key_" + self.mode)(code, typed)

    # ----- what the screen shows ---------------------------------------
    def window(self):
        """Each text row's cells."""
        rows = []
        for r in range(1, self.h + 1):
            i = self.top + r - 1
            chars = self.text if i == self.current and self.mode == "field" else self.chars(i)
            rows.append(picture(chars, self.left))
        return rows

    def cursor(self):
        """(row, column) of the cursor on the screen, 1-based."""
        return self.row + 1, self.field_column() - self.left + 1

    def title_name(self):
        """The name field: the path shortened from the left with "...", so
        that the file's own name stays whole where it fits."""
        title = "Edit: " + self.path
        if len(title) <= 38:
            return title
        return title[:6] + "..." + title[len(title) - 29:]
