"""A small xterm screen model: enough of ECMA-48 and the xterm extensions that
curses programs send to know what the screen shows, where the cursor is, and
how the bytes of a step split into text, cursor motion, attributes and so on.

It also counts the waste a step contains: cells written with what they
already held, and attribute changes that change nothing.
"""

import codecs

# DEC special graphics (ESC ( 0) as curses uses it for line drawing.
DEC_GRAPHICS = {
    "`": "\u25c6", "a": "\u2592", "f": "\u00b0", "g": "\u00b1", "j": "\u2518",
    "k": "\u2510", "l": "\u250c", "m": "\u2514", "n": "\u253c", "o": "\u23ba",
    "p": "\u23bb", "q": "\u2500", "r": "\u23bc", "s": "\u23bd", "t": "\u251c",
    "u": "\u2524", "v": "\u2534", "w": "\u252c", "x": "\u2502", "y": "\u2264",
    "z": "\u2265", "{": "\u03c0", "|": "\u2260", "}": "\u00a3", "~": "\u00b7",
}

# The default rendition: (foreground, background, flags).
PLAIN = (None, None, 0)
CATEGORIES = ("text", "move", "sgr", "erase", "scroll", "mode", "other")


class Screen:
    def __init__(self, rows, cols):
        self.rows, self.cols = rows, cols
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.responses = bytearray()
        self.bells = 0
        self.reset()
        self.reset_counts()

    # ----- state -------------------------------------------------------
    def reset(self):
        self.grid = self._blank_grid(PLAIN)
        self.main_grid = None
        self.alt = False
        self.r = self.c = 0
        self.wrap_pending = False
        self.top, self.bottom = 0, self.rows - 1
        self.sgr = PLAIN
        self.saved = (0, 0, PLAIN, False)
        self.decckm = False
        self.insert_mode = False
        self.autowrap = True
        self.origin = False
        self.cursor_visible = True
        self.charsets = ["B", "B"]
        self.shift_out = False
        self.last_char = " "
        self.state = "ground"
        self.seq = []  # characters of the sequence being parsed

    def reset_counts(self):
        self.counts = dict.fromkeys(CATEGORIES, 0)
        self.cells_written = 0
        self.cells_unchanged = 0
        self.sgr_sequences = 0
        self.sgr_redundant = 0
        self.scroll_ops = 0

    def _blank_grid(self, rend):
        return [[(" ", rend) for _ in range(self.cols)] for _ in range(self.rows)]

    def resize(self, rows, cols):
        def fit(grid):
            grid = [row[:cols] + [(" ", PLAIN)] * (cols - len(row)) for row in grid]
            return grid[:rows] + [[(" ", PLAIN)] * cols for _ in range(rows - len(grid))]

        self.grid = fit(self.grid)
        if self.main_grid is not None:
            self.main_grid = fit(self.main_grid)
        self.rows, self.cols = rows, cols
        self.top, self.bottom = 0, rows - 1
        self.r, self.c = min(self.r, rows - 1), min(self.c, cols - 1)
        self.wrap_pending = False

    # ----- reading the screen ------------------------------------------
    def row_text(self, r):
        return "".join(ch for ch, _ in self.grid[r])

    def text(self):
        return [self.row_text(r) for r in range(self.rows)]

    def rendition(self, r, c):
        return self.grid[r][c][1]

    def take_responses(self):
        out = bytes(self.responses)
        self.responses.clear()
        return out

    # ----- input -------------------------------------------------------
    def feed(self, data):
        for ch in self.decoder.decode(data):
            self._char(ch, len(ch.encode("utf-8", "replace")))

    def _count(self, category, nbytes):
        self.counts[category] += nbytes

    def _char(self, ch, nbytes):
        st = self.state
        o = ord(ch)
        if st == "ground":
            if o >= 0x20 and o != 0x7F:
                self._count("text", nbytes)
                self._print(ch)
            else:
                self._control(ch)
        elif st == "esc":
            self.seq.append(ch)
            self._esc(ch)
        elif st == "csi":
            self.seq.append(ch)
            if 0x40 <= o <= 0x7E:
                self._csi("".join(self.seq))
                self.state = "ground"
        elif st == "charset":
            self.seq.append(ch)
            self.charsets[self.seq[1] != "("] = ch
            self._count("mode", len(self.seq))
            self.state = "ground"
        elif st in ("osc", "string"):
            self.seq.append(ch)
            if ch == "\a" or (ch == "\\" and len(self.seq) > 1 and self.seq[-2] == "\x1b"):
                self._count("other", len(self.seq))
                self.state = "ground"
        elif st == "esc_intermediate":
            self.seq.append(ch)
            if 0x30 <= o <= 0x7E:
                self._count("other", len(self.seq))
                self.state = "ground"

    def _control(self, ch):
        if ch == "\x1b":
            self.state, self.seq = "esc", [ch]
            return
        cat = "move"
        if ch == "\r":
            self.c, self.wrap_pending = 0, False
        elif ch in "\n\x0b\x0c":
            self._linefeed()
        elif ch == "\b":
            if self.c > 0:
                self.c -= 1
            self.wrap_pending = False
        elif ch == "\t":
            self.c = min(self.cols - 1, (self.c // 8 + 1) * 8)
        elif ch == "\a":
            self.bells += 1
            cat = "other"
        elif ch == "\x0e":
            self.shift_out, cat = True, "mode"
        elif ch == "\x0f":
            self.shift_out, cat = False, "mode"
        else:
            cat = "other"
        self._count(cat, 1)

    def _esc(self, ch):
        n = len(self.seq)
        if ch == "[":
            self.state = "csi"
            return
        if ch == "]":
            self.state = "osc"
            return
        if ch in "P_^X":
            self.state = "string"
            return
        if ch in "()*+":
            self.state = "charset"
            return
        if ch in " #%":
            self.state = "esc_intermediate"
            return
        self.state = "ground"
        cat = "other"
        if ch == "7":
            self._save_cursor()
            cat = "move"
        elif ch == "8":
            self._restore_cursor()
            cat = "move"
        elif ch == "D":
            self._linefeed()
            cat = "scroll"
        elif ch == "E":
            self.c = 0
            self._linefeed()
            cat = "move"
        elif ch == "M":
            self._reverse_index()
            cat = "scroll"
        elif ch == "c":
            self.reset()
        elif ch in "=>":
            cat = "mode"
        self._count(cat, n)

    # ----- printing ----------------------------------------------------
    def _print(self, ch):
        cs = self.charsets[1 if self.shift_out else 0]
        if cs == "0":
            ch = DEC_GRAPHICS.get(ch, ch)
        if self.wrap_pending:
            if self.autowrap:
                self.c = 0
                self._linefeed()
            self.wrap_pending = False
        row = self.grid[self.r]
        if self.insert_mode:
            row.insert(self.c, (" ", self.sgr))
            row.pop()
        cell = (ch, self.sgr)
        self.cells_written += 1
        if row[self.c] == cell:
            self.cells_unchanged += 1
        row[self.c] = cell
        self.last_char = ch
        if self.c >= self.cols - 1:
            self.wrap_pending = True
        else:
            self.c += 1

    def _linefeed(self):
        self.wrap_pending = False
        if self.r == self.bottom:
            self._scroll_up(1)
        elif self.r < self.rows - 1:
            self.r += 1

    def _reverse_index(self):
        self.wrap_pending = False
        if self.r == self.top:
            self._scroll_down(1)
        elif self.r > 0:
            self.r -= 1

    def _blank_row(self):
        return [(" ", self._erase_rendition()) for _ in range(self.cols)]

    def _erase_rendition(self):
        # Erasing fills with the current background (back colour erase).
        return (None, self.sgr[1], 0)

    def _scroll_up(self, n, top=None):
        top = self.top if top is None else top
        self.scroll_ops += 1
        for _ in range(min(n, self.bottom - top + 1)):
            del self.grid[top]
            self.grid.insert(self.bottom, self._blank_row())

    def _scroll_down(self, n, top=None):
        top = self.top if top is None else top
        self.scroll_ops += 1
        for _ in range(min(n, self.bottom - top + 1)):
            del self.grid[self.bottom]
            self.grid.insert(top, self._blank_row())

    def _save_cursor(self):
        self.saved = (self.r, self.c, self.sgr, self.wrap_pending)

    def _restore_cursor(self):
        self.r, self.c, self.sgr, self.wrap_pending = self.saved
        self.r = min(self.r, self.rows - 1)
        self.c = min(self.c, self.cols - 1)

    # ----- CSI ---------------------------------------------------------
    def _csi(self, seq):
        body = seq[2:-1]
        final = seq[-1]
        private = ""
        if body and body[0] in "?>=<":
            private, body = body[0], body[1:]
        inter = ""
        while body and body[-1] in " !\"#$%&'()*+,-./":
            inter = body[-1] + inter
            body = body[:-1]
        params = []
        for p in body.replace(":", ";").split(";") if body else []:
            params.append(int(p) if p.isdigit() else None)
        n = len(seq)

        def arg(i, default=1):
            v = params[i] if i < len(params) else None
            return default if v is None or v == 0 else v

        cat = "move"
        if inter:
            cat = "other"  # DECSCUSR and friends
        elif private == "?" and final in "hl":
            self._dec_modes(params, final == "h")
            cat = "mode"
        elif private in (">", "=", "<"):
            if final == "c" and private == ">":
                pass  # no secondary attributes: a plain terminal
            cat = "other"
        elif final in "Hf":
            r, c = arg(0) - 1, arg(1) - 1
            if self.origin:
                r += self.top
            self.r, self.c = min(r, self.rows - 1), min(c, self.cols - 1)
            self.wrap_pending = False
        elif final == "A":
            self.r = max(self.top if self.r >= self.top else 0, self.r - arg(0))
            self.wrap_pending = False
        elif final in "Be":
            self.r = min(self.bottom if self.r <= self.bottom else self.rows - 1,
                         self.r + arg(0))
            self.wrap_pending = False
        elif final in "Ca":
            self.c = min(self.cols - 1, self.c + arg(0))
            self.wrap_pending = False
        elif final == "D":
            self.c = max(0, self.c - arg(0))
            self.wrap_pending = False
        elif final == "E":
            self.r, self.c = min(self.rows - 1, self.r + arg(0)), 0
        elif final == "F":
            self.r, self.c = max(0, self.r - arg(0)), 0
        elif final in "G`":
            self.c = min(self.cols - 1, arg(0) - 1)
            self.wrap_pending = False
        elif final == "d":
            self.r = min(self.rows - 1, arg(0) - 1)
            self.wrap_pending = False
        elif final == "I":
            for _ in range(arg(0)):
                self.c = min(self.cols - 1, (self.c // 8 + 1) * 8)
        elif final == "Z":
            for _ in range(arg(0)):
                self.c = max(0, (self.c - 1) // 8 * 8)
        elif final == "J":
            self._erase_display(arg(0, 0))
            cat = "erase"
        elif final == "K":
            self._erase_line(arg(0, 0))
            cat = "erase"
        elif final == "X":
            row = self.grid[self.r]
            for c in range(self.c, min(self.cols, self.c + arg(0))):
                row[c] = (" ", self._erase_rendition())
            self.wrap_pending = False
            cat = "erase"
        elif final == "@":
            row = self.grid[self.r]
            for _ in range(min(arg(0), self.cols - self.c)):
                row.insert(self.c, (" ", self._erase_rendition()))
                row.pop()
            cat = "erase"
        elif final == "P":
            row = self.grid[self.r]
            for _ in range(min(arg(0), self.cols - self.c)):
                del row[self.c]
                row.append((" ", self._erase_rendition()))
            cat = "erase"
        elif final == "L":
            if self.top <= self.r <= self.bottom:
                self._scroll_down(arg(0), self.r)
            self.c = 0
            cat = "scroll"
        elif final == "M":
            if self.top <= self.r <= self.bottom:
                self._scroll_up(arg(0), self.r)
            self.c = 0
            cat = "scroll"
        elif final == "S":
            self._scroll_up(arg(0))
            cat = "scroll"
        elif final == "T":
            self._scroll_down(arg(0))
            cat = "scroll"
        elif final == "b":
            for _ in range(arg(0)):
                self._print(self.last_char)
            cat = "text"
        elif final == "r":
            top, bottom = arg(0) - 1, arg(1, self.rows) - 1
            if top < bottom <= self.rows - 1:
                self.top, self.bottom = top, bottom
            else:
                self.top, self.bottom = 0, self.rows - 1
            self.r, self.c = (self.top if self.origin else 0), 0
            self.wrap_pending = False
            cat = "scroll"
        elif final == "m":
            self._sgr(params)
            cat = "sgr"
        elif final in "hl":
            if 4 in params:
                self.insert_mode = final == "h"
            cat = "mode"
        elif final == "n":
            if arg(0) == 6:
                self.responses += b"\x1b[%d;%dR" % (self.r + 1, self.c + 1)
            elif arg(0) == 5:
                self.responses += b"\x1b[0n"
            cat = "other"
        elif final == "c":
            if not private and arg(0, 0) == 0:
                self.responses += b"\x1b[?62;22c"
            cat = "other"
        elif final == "s":
            self._save_cursor()
        elif final == "u":
            self._restore_cursor()
        else:
            cat = "other"
        self._count(cat, n)

    def _dec_modes(self, params, on):
        for p in params:
            if p == 1:
                self.decckm = on
            elif p == 6:
                self.origin = on
                self.r, self.c = (self.top if on else 0), 0
            elif p == 7:
                self.autowrap = on
            elif p == 25:
                self.cursor_visible = on
            elif p in (47, 1047, 1049):
                if p == 1049 and on:
                    self._save_cursor()
                if on and not self.alt:
                    self.main_grid, self.grid = self.grid, self._blank_grid(PLAIN)
                    self.alt = True
                elif not on and self.alt:
                    self.grid, self.main_grid = self.main_grid, None
                    self.alt = False
                if p == 1049 and not on:
                    self._restore_cursor()
            elif p == 1048:
                (self._save_cursor if on else self._restore_cursor)()

    def _sgr(self, params):
        fg, bg, flags = self.sgr
        before = self.sgr
        if not params:
            params = [0]
        i = 0
        while i < len(params):
            p = params[i] or 0
            if p == 0:
                fg, bg, flags = None, None, 0
            elif 1 <= p <= 9:
                flags |= 1 << p
            elif p == 21:
                flags |= 1 << 4
            elif p == 22:
                flags &= ~((1 << 1) | (1 << 2))
            elif 23 <= p <= 29:
                flags &= ~(1 << (p - 20))
            elif 30 <= p <= 37:
                fg = p - 30
            elif 90 <= p <= 97:
                fg = p - 90 + 8
            elif 40 <= p <= 47:
                bg = p - 40
            elif 100 <= p <= 107:
                bg = p - 100 + 8
            elif p == 39:
                fg = None
            elif p == 49:
                bg = None
            elif p in (38, 48):
                mode = params[i + 1] if i + 1 < len(params) else None
                if mode == 5 and i + 2 < len(params):
                    colour = params[i + 2]
                    i += 2
                elif mode == 2 and i + 4 < len(params):
                    colour = tuple(params[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                    i += 1
                if p == 38:
                    fg = colour
                else:
                    bg = colour
            i += 1
        self.sgr = (fg, bg, flags)
        self.sgr_sequences += 1
        if self.sgr == before:
            self.sgr_redundant += 1

    def _erase_display(self, mode):
        blank = (" ", self._erase_rendition())
        rows = {0: range(self.r + 1, self.rows), 1: range(0, self.r),
                2: range(self.rows), 3: range(self.rows)}.get(mode, range(0))
        for r in rows:
            self.grid[r] = [blank] * self.cols
        if mode in (0, 1):
            self._erase_line(mode)
        self.wrap_pending = False

    def _erase_line(self, mode):
        blank = (" ", self._erase_rendition())
        row = self.grid[self.r]
        cols = {0: range(self.c, self.cols), 1: range(0, self.c + 1),
                2: range(self.cols)}.get(mode, range(0))
        for c in cols:
            row[c] = blank
        self.wrap_pending = False
