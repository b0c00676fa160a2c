"""A model of kvedit editing one document: what the file holds after it is
loaded, edited key by key and saved, and what the text window, the title
bar's marks and the cursor show in the meantime.

Keys are the PC key codes the program works with: ("char", byte) for a
character key and ("key", code) for the rest (13 Enter, 80 Down, 1082
Shift+Ins, ...). Pop-ups whose effect the model does not follow itself (the
section list) are left to the caller, which reads the result off the screen
and hands it to `resync_position`.
"""

MAX_BYTES = 131072
MAX_LINES = 32767
WIDTH = 80
SEARCH_WIDTH = 64
SHIFT_INS = 1082
EMPTY = None  # a field element that holds nothing

# Keys that end the field and go to the editor (or to the prompt's loop).
ENDS_FIELD = {27, 13, 73, 81, 119, 117, 25, SHIFT_INS, 72, 80, 82, 21} | set(range(59, 69))


# ----- the document on disk ----------------------------------------------

def loaded_form(content):
    """The 80 columns the loader makes of a line's bytes (its end left off)."""
    line = content.replace(b"\x00", b"")[:WIDTH].ljust(WIDTH)
    if b"\t" in line:
        line = line.replace(b"\t", b" " * 8)[:WIDTH]
    return line


def hidden_rest(content):
    """(where the text past column 80 begins, how many window columns the
    byte there fills), or None when only blanks pass column 80."""
    col, i = 0, 0
    while i < len(content):
        b = content[i]
        w = 0 if b == 0 else 8 if b == 9 else 1
        if col + w > WIDTH:
            break
        col += w
        i += 1
    if content[i:].strip(b" \t\x00"):
        return i, WIDTH - col
    return None


def split_lines(data):
    """The lines as the loader reads them, each (bytes, end size), and where
    the bytes after the last line begin."""
    cut = data.find(b"\x1a")
    end = len(data) if cut < 0 else cut
    lf = b"\r" not in data[:end]
    out, pos, done = [], 0, 0
    while True:
        while pos < end and data[pos] == 0:
            pos += 1
        if pos >= end:
            break
        start, size = done, 0
        if lf:
            e = data.find(b"\n", pos, end)
            if e < 0:
                pos = end
            else:
                pos, size = e + 1, 1
        else:
            kept_lf = False  # the text so far ends in a LF (NULs aside)
            while True:
                e = data.find(b"\r", pos, end)
                stop = end if e < 0 else e
                part = data[pos:stop].replace(b"\x00", b"")
                if part:
                    kept_lf = part.endswith(b"\n")
                pos = stop
                if pos >= end:
                    break
                cr = pos
                pos += 1
                if kept_lf:
                    kept_lf = False
                    continue
                while pos < end and data[pos] == 0:
                    pos += 1
                if pos < end and data[pos] == 10:
                    pos += 1
                size = pos - cr
                break
        out.append((data[start:pos], size))
        done = pos
    return out, done


def load(data):
    """Lines (80-byte bytes objects, index 0 unused), each line's origin,
    the section count, the bytes after the last line and the line end new
    lines get; or None for a file the loader refuses."""
    if len(data) > MAX_BYTES:
        return None
    raw, done = split_lines(data)
    if len(raw) > MAX_LINES:
        return None
    lines = [b" " * WIDTH]
    origins = [None]
    sections = []
    ends = {"crlf": 0, "lf": 0, "cr": 0}
    for n, (r, size) in enumerate(raw, 1):
        content = r[:len(r) - size]
        line = loaded_form(content)
        lines.append(line)
        origins.append(("read", r, size))
        if size:
            ends["cr" if r[-1] != 10 else "lf" if size == 1 else "crlf"] += 1
        if n >= 4:
            p = line.find(b"=== ")
            if p >= 0:
                q = line.find(b" ===", p + 5)
                if q >= 0:
                    sections.append(line[p + 4:q][:40].ljust(40) + b"%5d" % n)
    if len(sections) >= 2 and find_text(1, sections[-1], b"End") > 0:
        sections.pop()
    if ends["crlf"] >= ends["lf"] and ends["crlf"] >= ends["cr"]:
        new_end = b"\r\n"
    else:
        new_end = b"\n" if ends["lf"] >= ends["cr"] else b"\r"
    return lines, origins, len(sections), data[done:], new_end


FILLER = ("filler", b"", 0)
OPENED = ("new", b"", 0)


def save(lines, origins, tail, new_end):
    """What a save writes: lines as read while they still show what the
    loader made of their bytes, others without trailing blanks, each with
    its own end; fillers after the last written line left out."""
    last = len(lines) - 1
    while last >= 1 and origins[last][0] == "filler" and not lines[last].strip(b" "):
        last -= 1
    out = []
    for i in range(1, last + 1):
        kind, raw, size = origins[i]
        if kind == "read":
            content, end = raw[:len(raw) - size], raw[len(raw) - size:]
            out.append(content if loaded_form(content) == lines[i] else lines[i].rstrip(b" "))
        else:
            out.append(lines[i].rstrip(b" "))
            end = new_end
        out.append(end if end or i == last else new_end)
    return b"".join(out) + tail


def fold(b):
    if 65 <= b <= 90:
        return b + 32
    if 128 <= b <= 143:
        return b + 32
    if 144 <= b <= 159:
        return b + 80
    if b == 240:
        return 241
    return b


def find_text(start, text, pattern):
    if not text or not pattern or len(pattern) > len(text):
        return 0
    pat = bytes(fold(b) for b in pattern[:80])
    start = max(start, 1)
    if start - 1 + len(pat) > len(text):
        return 0
    low = bytes(fold(b) for b in text)
    return low.find(pat, start - 1) + 1


# ----- how bytes look on the screen --------------------------------------

PC_GLYPHS = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9"
             "\u2642\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6"
             "\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")


def shown(data):
    out = []
    for b in data:
        if b == 0 or b == 255:
            out.append(" ")
        elif b < 32:
            out.append(PC_GLYPHS[b - 1])
        elif b == 127:
            out.append("\u2302")
        else:
            out.append(bytes([b]).decode("cp866"))
    return "".join(out)


def typed_byte(ch):
    """The code page 866 byte a typed character becomes, or None when the
    program refuses it."""
    try:
        b = ch.encode("cp866")
    except UnicodeEncodeError:
        return None
    if len(b) != 1:
        return None
    return b[0]


# ----- the one-line field ------------------------------------------------

class Field:
    """The input field: the editor's line (editor-line mode) or the search
    prompt's text box; cursor is the shared CursorColumn."""

    def __init__(self, text, width, cursor, editor_line):
        self.width = width
        self.editor_line = editor_line
        self.original = text
        self.cells = [EMPTY] * (width + 2)
        self._fill(text, EMPTY)
        if cursor == 0:
            cursor = 1
        cursor = min(cursor, self.len + 1, width)
        self.cursor = cursor
        self.last_shown = text
        self.changed = False  # the modified mark was shown in this call
        self.paints = [self.joined()]  # what it painted, in order

    def _fill(self, text, pad):
        self.len = min(len(text), self.width)
        for i in range(1, self.width + 1):
            self.cells[i] = text[i - 1] if i <= self.len else pad

    def joined(self):
        return bytes(c for c in self.cells[1:self.width + 1] if c is not EMPTY)

    def result(self):
        return self.joined().rstrip(b" ")

    def _redisplay(self):
        text = self.joined()
        if self.editor_line and text != self.last_shown:
            self.changed = True
        self.paints.append(text)
        self.last_shown = text

    def _remove(self, pos):
        for i in range(pos, self.width):
            self.cells[i] = self.cells[i + 1]
        self.cells[self.width] = 32

    def key(self, code, ch):
        """One key; returns None while the field goes on, "end" when the key
        ends it, "del" when Del ended it. beeps counts refused characters."""
        if code in ENDS_FIELD:
            return "end"
        c = self.cursor
        if code == 0:
            if self.len >= self.width or ch in (0, 26):
                self.beeps = getattr(self, "beeps", 0) + 1
                return None
            if self.len == 0:
                self.cells[1] = ch
                self.len = 1
                self.cursor = min(2, self.width)
            elif self.len < c:
                self.cells[c] = ch
                self.len += 1
                self.cursor = min(c + 1, self.width)
            else:
                for i in range(self.len, c - 1, -1):
                    self.cells[i + 1] = self.cells[i]
                self.cells[c] = ch
                self.len += 1
                self.cursor = c + 1
            self._redisplay()
        elif code == 75:
            if c > 1:
                self.cursor = c - 1
        elif code == 77:
            if c <= self.len:
                self.cursor = c + 1
            self.cursor = min(self.cursor, self.width)
        elif code == 9:
            self.cursor = min(c + 8, self.len + 1, self.width)
        elif code == 71:
            self.cursor = 1
        elif code == 79:
            self.cursor = self.len if self.len + 1 > self.width else self.len + 1
        elif code == 8:
            if c > 1:
                self._remove(c - 1)
                if self.len >= 1:
                    self.len -= 1
                self.cursor = c - 1
                self._redisplay()
        elif code == 83:
            self._remove(c)
            self.len -= 1
            if self.len < 1 or self.len < c:
                self.paints.append(b" " * self.width)
                return "del"
            self._redisplay()
        elif code == 14:
            if self.len > 0:
                self._fill(self.original, 32)
                self.cursor = 1
            if self.editor_line and self.len > 0:
                # The editor puts the line back as a change of its own: the
                # row shows it again, and that alone marks nothing.
                self.last_shown = self.joined()
                self.paints.append(self.last_shown)
            else:
                self._redisplay()
        return None


# ----- the editor --------------------------------------------------------

class Editor:
    """One editing run. mode is "field" (editing a line), "prompt" (the
    search prompt), "notice" (a notice that waits), "help", "list" (the
    section list, followed by the caller), "question" (leave with changes)
    or "ended"."""

    def __init__(self, data, screen_rows):
        loaded = load(data)
        self.refused = loaded is None
        self.rows = screen_rows
        self.h = screen_rows - 2
        self.original = data
        if self.refused:
            self.mode = "ended"
            return
        self.lines, self.origins, nsections, self.tail, self.new_end = loaded
        self.has_sections = nsections > 1
        if len(self.lines) - 1 < self.h:
            fill = self.h - (len(self.lines) - 1)
            self.lines += [b" " * WIDTH] * fill
            self.origins += [FILLER] * fill
        self.top, self.row = 1, 1
        self.column = 1  # CursorColumn
        self.modified = False
        self.star = False  # the "*" of the title bar
        self.search_text = b""
        self.line_buffer = (b" " * WIDTH, b"", 0)  # text, bytes read, end size
        self.saved = None  # what the file holds after a save
        self.beeps = 0
        self.window = [b""] * self.h
        self._redraw()
        self.field = None
        self.mode = "list" if self.has_sections else "field"
        if self.mode == "field":
            self._start_field()

    # ----- state ---------------------------------------------------
    @property
    def count(self):
        return len(self.lines) - 1

    @property
    def bottom(self):
        return self.top + self.h - 1

    @property
    def current(self):
        return self.top + self.row - 1

    def _paint(self, row, text, mark=False):
        old = self.window[row - 1]
        text = text + old[len(text):]
        if mark:
            text = text[:WIDTH - 1] + b"\x1a" + text[WIDTH:]
        self.window[row - 1] = text

    def _paint_line(self, row, i):
        self._paint(row, self.lines[i], self.is_long(i))

    def _redraw(self):
        for r in range(1, self.h + 1):
            self.window[r - 1] = b""
            self._paint_line(r, self.top + r - 1)

    # ----- what each line was read from ----------------------------
    def _content(self, i):
        kind, raw, size = self.origins[i]
        return raw[:len(raw) - size]

    def is_long(self, i):
        kind, raw, size = self.origins[i]
        if kind != "read":
            return False
        content = raw[:len(raw) - size]
        return hidden_rest(content) is not None and loaded_form(content) == self.lines[i]

    def _replace_visible(self, i, visible):
        """The edited window part of long line i before its hidden rest."""
        kind, raw, size = self.origins[i]
        content = raw[:len(raw) - size]
        at, cols = hidden_rest(content)
        rebuilt = visible
        if cols > 0:  # a tab across column 80 stands as its blanks
            rebuilt += b" " * (8 - cols)
            at += 1
        rebuilt += content[at:]
        self.origins[i] = ("read", rebuilt + raw[len(raw) - size:], size)
        self.lines[i] = loaded_form(rebuilt)

    def _start_field(self):
        line = self.current
        self.field_long = self.is_long(line)
        text = self.lines[line] if self.field_long else self.lines[line].rstrip(b" ")
        self.field = Field(text, WIDTH, self.column, True)
        self.column = self.field.cursor
        self._paint(self.row, self.field.paints[-1], self.field_long)
        self.field.paints.clear()

    def _mark(self):
        self.modified = True
        self.star = True

    # ----- keys ----------------------------------------------------
    def key(self, code, ch=0):
        """One key as the program reads it."""
        handler = getattr(self, "_key_" + self.mode)
        handler(code, ch)

    def _key_field(self, code, ch):
        f = self.field
        before_beeps = getattr(f, "beeps", 0)
        outcome = f.key(code, ch)
        self.beeps += getattr(f, "beeps", 0) - before_beeps
        self.column = f.cursor
        for n, text in enumerate(f.paints):
            # The Del that ends the field blanks it, mark and all.
            blanked = outcome == "del" and n == len(f.paints) - 1
            self._paint(self.row, text, self.field_long and not blanked)
        f.paints.clear()
        if f.changed:
            self.star = True
        if outcome is None:
            return
        text = f.result()
        line = self.current
        before = self.lines[line].rstrip(b" ")
        changed = text != before
        if self.field_long:
            visible = text.ljust(max(len(text), f.len))
            changed = visible != self.lines[line]
            if changed:
                self._replace_visible(line, visible)
        else:
            self.lines[line] = text[:WIDTH].ljust(WIDTH)
        if changed:
            self._mark()
        self.field = None
        self._act(83 if outcome == "del" else code)
        if self.mode == "field":
            self._start_field()

    def _act(self, code):
        h = self.h
        if code == 72:
            if self.row > 1:
                self.row -= 1
            elif self.top > 1:
                self.top -= 1
                self.window = [b" " * WIDTH] + self.window[:-1]
                self._paint_line(1, self.top)
        elif code == 80:
            if self.row < h:
                self.row += 1
            elif self.count > self.bottom:
                self.top += 1
                self.window = self.window[1:] + [b" " * WIDTH]
                self._paint_line(h, self.bottom)
        elif code == 73:
            if self.top > 1:
                self.row = 1
                self.top = max(1, self.top - (h - 1))
                self._redraw()
        elif code == 81:
            if self.count > self.bottom:
                self.row = h
                self.top += h - 1
                if self.count < self.bottom:
                    self.top = self.count - h + 1
                self._redraw()
        elif code == 119:
            if self.top > 1:
                self.row, self.top = 1, 1
                self._redraw()
        elif code == 117:
            if self.count > self.bottom:
                self.row, self.top = h, self.count - h + 1
                self._redraw()
        elif code == 13:
            self._enter()
        elif code == 83:
            self._join()
        elif code == 25:
            kind, raw, size = self.origins[self.current]
            self.line_buffer = (self.lines[self.current], raw if kind == "read" else b"", size)
            self._remove_line(self.current)
            self._mark()
            self._redraw()
        elif code in (SHIFT_INS, 21):
            if self._grow():
                self.column = 1
                text, raw, size = self.line_buffer
                self.lines.insert(self.current, text)
                self.origins.insert(self.current, ("read", raw, size) if raw else OPENED)
                self.lines.pop()
                self.origins.pop()
                self._mark()
                self._redraw()
        elif code == 82:
            i = self.current
            l = self.lines[i]
            if self.is_long(i):
                self._replace_visible(i, l[1:] if l[:1] == b";" else b";" + l)
            else:
                self.lines[i] = l[1:] + b" " if l[:1] == b";" else b";" + l[:79]
            self._paint_line(self.row, i)
            self._mark()
        elif code == 59:
            self.mode = "help"
        elif code == 60:
            if self.has_sections:
                self.mode = "list"
        elif code == 65:
            self.kept_column = self.column
            self.column = 1
            self.prompt = Field(self.search_text, SEARCH_WIDTH, 1, False)
            self.column = self.prompt.cursor
            self.mode = "prompt"
        elif code in (27, 68):
            if not self.modified:
                self.mode = "ended"
            else:
                self.mode = "question"
                self.selected = 1

    def _grow(self):
        if self.count >= MAX_LINES:
            self.mode = "notice"  # too large; the editor goes on
            return False
        self.lines.append(b" " * WIDTH)
        self.origins.append(FILLER)
        return True

    def _cursor_down(self):
        if self.row < self.h:
            self.row += 1
        elif self.count > self.bottom:
            self.top += 1

    def _enter(self):
        c = self.column
        line = self.current
        length = len(self.lines[line].rstrip(b" "))
        if not self._grow():
            return
        self.lines.pop()
        self.origins.pop()
        blank = b" " * WIDTH
        if c == 1:
            self.lines.insert(line, blank)
            self.origins.insert(line, OPENED)
        elif c == length + 1 or c == WIDTH:
            self.lines.insert(line + 1, blank)
            self.origins.insert(line + 1, OPENED)
        else:
            # Both halves keep the line's end; the second takes a hidden rest.
            whole = self.lines[line]
            long = self.is_long(line)
            self.lines.insert(line + 1, whole)
            self.origins.insert(line + 1, self.origins[line])
            if long:
                self._replace_visible(line + 1, whole[c - 1:])
                kind, raw, size = self.origins[line]
                head = whole[:c - 1].rstrip(b" ")
                self.origins[line] = ("read", head + raw[len(raw) - size:], size)
            else:
                self.lines[line + 1] = whole[c - 1:].ljust(WIDTH)
            self.lines[line] = whole[:c - 1].ljust(WIDTH)
        self.column = 1
        self._cursor_down()
        self._mark()
        self._redraw()

    def _remove_line(self, at):
        del self.lines[at]
        del self.origins[at]
        self.lines.append(b" " * WIDTH)
        self.origins.append(FILLER)
        if self.count > self.h:
            self.lines.pop()
            self.origins.pop()
        if self.count < self.bottom:
            self.top -= 1
            if self.row < self.h:
                self.row += 1

    def _join(self):
        line = self.current
        if line >= self.count:
            return
        c = self.column
        # A join that would drop text of a long line is refused.
        if (self.is_long(line) or len(self.lines[line].rstrip(b" ")) > c - 1
                or (c > 1 and self.is_long(line + 1))):
            self.beeps += 1
            return
        if c == 1 and self.origins[line + 1][0] == "read":
            self._remove_line(line)  # the next line stays as read
            self._mark()
            self._redraw()
            return
        head = self.lines[line][:self.column - 1]
        nxt = self.lines[line + 1].rstrip(b" ")
        if len(head) + len(nxt) > WIDTH:
            self.beeps += 1
            return
        self.lines[line] = (head + nxt).ljust(WIDTH)
        self._remove_line(line + 1)
        self._mark()
        self._redraw()

    # ----- pop-ups -------------------------------------------------
    def _key_help(self, code, ch):
        if code in (13, 27, 68):
            self.mode = "field"
            self._start_field()

    def _key_notice(self, code, ch):
        if code in (13, 27, 68):
            self.mode = "field"
            self._start_field()

    def _key_list(self, code, ch):
        raise RuntimeError("the section list is followed by the caller")

    def list_closed(self, chose, top=None, row=None):
        """The section list closed; when an entry was chosen, the caller
        read the new window off the screen."""
        if chose:
            self.top, self.row = top, row
            self._redraw()
        self.mode = "field"
        self._start_field()

    def _key_prompt(self, code, ch):
        p = self.prompt
        before_beeps = getattr(p, "beeps", 0)
        outcome = p.key(code, ch)
        self.beeps += getattr(p, "beeps", 0) - before_beeps
        self.column = p.cursor
        if outcome is None:
            return
        self.search_text = p.result()
        if code not in (13, 27, 68):  # any other ending key re-enters
            self.prompt = Field(self.search_text, SEARCH_WIDTH, self.column, False)
            self.column = self.prompt.cursor
            return
        self.column = self.kept_column
        self.prompt = None
        if code != 13 or not self.search_text:
            self.mode = "field"
            self._start_field()
            return
        order = list(range(self.current + 1, self.count + 1)) + list(range(1, self.current + 1))
        for i in order:
            p = find_text(1, self.lines[i], self.search_text)
            if p > 0:
                self.column = p
                self._place(i)
                self.mode = "field"
                self._start_field()
                return
        self.mode = "notice"

    def _place(self, line):
        h = self.h
        self.top, self.row = line, 1
        if self.count < self.bottom:
            self.row = min(self.bottom - self.count + 1, h)
            self.top = self.count - h + 1
        self._redraw()

    def _key_question(self, code, ch):
        if code == 77:
            self.selected = self.selected % 3 + 1
        elif code == 75:
            self.selected = (self.selected + 1) % 3 + 1
        elif code in (27, 68):
            self.mode = "field"
            self._start_field()
        elif code == 13:
            if self.selected == 1:
                self.saved = save(self.lines, self.origins, self.tail, self.new_end)
                self.mode = "ended"
            elif self.selected == 2:
                self.mode = "ended"
            else:
                self.mode = "field"
                self._start_field()

    def _key_ended(self, code, ch):
        pass

    # ----- what the screen shows -----------------------------------
    def expected_file(self):
        return self.original if self.saved is None else self.saved

    def window_text(self):
        return [shown(r) for r in self.window]

    def cursor(self):
        """(row, column) of the cursor, 1-based, while a line is edited."""
        return self.row + 1, self.column
