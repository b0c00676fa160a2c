"""Self-tests of the harness's screen model and line mapping: the checks of
every benchmark step rest on them.

    python3 -m unittest discover -s bench/harness
"""

import unittest

from docmap import DocMap
from vt import Screen


def screen_after(data, rows=5, cols=10):
    s = Screen(rows, cols)
    s.feed(data)
    return s


class ScreenModel(unittest.TestCase):
    def test_sequences(self):
        # (bytes fed, rows expected from the top, cursor (row, col) 0-based)
        cases = [
            (b"ab\r\ncd", ["ab", "cd"], (1, 2)),
            (b"\x1b[2;3Hx", ["", "  x"], (1, 3)),
            # the last column defers the wrap until the next character
            (b"0123456789", ["0123456789", ""], (0, 9)),
            (b"0123456789X", ["0123456789", "X"], (1, 1)),
            (b"a\x1b[4b", ["aaaaa"], (0, 5)),  # REP
            (b"abcdef\x1b[1;3H\x1b[K", ["ab"], (0, 2)),
            (b"abcdef\x1b[1;2H\x1b[2P", ["adef"], (0, 1)),
            (b"abcdef\x1b[1;2H\x1b[2@", ["a  bcdef"], (0, 1)),
            (b"abc\x1b[1;2H\x1b[1X", ["a c"], (0, 1)),
            (b"\x1b(0lqk\x1b(B", ["\u250c\u2500\u2510"], (0, 3)),
            (b"\xd0\x9f\xd1\x80\xd0\xb8", ["\u041f\u0440\u0438"], (0, 3)),
        ]
        for data, want, cursor in cases:
            with self.subTest(data=data):
                s = screen_after(data)
                self.assertEqual([s.row_text(r).rstrip() for r in range(len(want))], want)
                self.assertEqual((s.r, s.c), cursor)

    def test_scroll_region_moves_only_its_rows(self):
        s = screen_after(b"1\r\n2\r\n3\r\n4\r\n5")
        s.feed(b"\x1b[2;4r\x1b[4;1H\n\x1b[r")  # LF on the region's last row
        self.assertEqual([s.row_text(r).strip() for r in range(5)], ["1", "3", "4", "", "5"])
        s.feed(b"\x1b[2;4r\x1b[2;1H\x1bM\x1b[r")  # reverse index on its first row
        self.assertEqual([s.row_text(r).strip() for r in range(5)], ["1", "", "3", "4", "5"])
        s.feed(b"\x1b[2;1H\x1b[2M")  # delete lines: the rest of the screen moves up
        self.assertEqual([s.row_text(r).strip() for r in range(5)], ["1", "4", "5", "", ""])

    def test_alternate_screen_and_modes(self):
        s = screen_after(b"main\x1b[?1049h\x1b[?1h\x1b[?25lalt")
        self.assertTrue(s.alt and s.decckm and not s.cursor_visible)
        self.assertEqual(s.row_text(0).strip(), "alt")
        s.feed(b"\x1b[?1049l\x1b[?1l\x1b[?25h")
        self.assertFalse(s.alt or s.decckm)
        self.assertEqual(s.row_text(0).strip(), "main")

    def test_waste_is_counted(self):
        s = screen_after(b"\x1b[33;44mab")
        s.reset_counts()
        s.feed(b"\x1b[1;1H\x1b[33m\x1b[44mab\x1b[43mc")
        self.assertEqual(s.cells_unchanged, 2)  # "ab" again, same colours
        self.assertEqual(s.sgr_redundant, 2)  # neither colour changed
        self.assertEqual(s.counts["text"], 3)
        self.assertEqual(s.counts["sgr"], 15)

    def test_queries_are_answered(self):
        s = screen_after(b"\x1b[2;3H\x1b[6n\x1b[c")
        self.assertEqual(s.take_responses(), b"\x1b[2;3R\x1b[?62;22c")


class LineMapping(unittest.TestCase):
    LINES = ["Timeout = 0012", "; коммент", "", "Path = C:\\MAIL\\0013", "=== Paths ===",
             "; коммент", "Speed = 0014"]

    def test_offset_from_anchors_with_gutter_and_raw_bytes(self):
        m = DocMap(self.LINES)
        rows = ["title", "   4 Path = C:\\MAIL\\0013", "   5 === Paths ===",
                "   6 ; \ufffd\ufffd\ufffd", "   7 Speed = 0014", "~"]
        self.assertEqual(m.offset(rows), 3)  # row 1 shows line 4
        self.assertEqual(m.visible(rows), {4, 5, 7})

    def test_repeated_lines_are_no_anchors(self):
        m = DocMap(self.LINES)
        self.assertIsNone(m.offset(["; коммент", "", "; коммент"]))


if __name__ == "__main__":
    unittest.main()
