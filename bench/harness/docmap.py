"""Which document line each screen row shows.

A row is matched by its ASCII letters and digits alone, so the test works for
editors that decode code page 866 and for those that show the bytes raw, with
or without line numbers in a gutter. Only lines whose ASCII key is unique in
the document (most setting lines and the section headers) serve as anchors;
the rows in between follow from the anchors' common offset.
"""

import collections
import re

_NOT_KEY = re.compile(r"[^!-~]")  # everything but printable ASCII
MIN_KEY = 6


def key(text):
    return _NOT_KEY.sub("", text)


class DocMap:
    def __init__(self, lines):
        self.count = len(lines)
        keys = collections.Counter(key(l) for l in lines)
        self.anchors = {}
        for i, l in enumerate(lines, 1):
            k = key(l)
            if len(k) >= MIN_KEY and keys[k] == 1:
                self.anchors[k] = i

    def row_line(self, row_text):
        """The anchor line a row shows, or None. A gutter (line numbers) before
        the text or a mark after it is allowed for."""
        rk = key(row_text)
        n = len(rk)
        for cut in range(0, 16):  # fewest characters cut first
            for a in range(0, cut + 1):
                b = cut - a
                if b > 4 or n - cut < MIN_KEY:
                    continue
                line = self.anchors.get(rk[a:n - b])
                if line is not None:
                    return line
        return None

    def offset(self, screen_rows):
        """The offset d such that row r (0-based) shows line r + d, taken from
        the anchors on the screen, or None when none is visible."""
        votes = collections.Counter()
        for r, text in enumerate(screen_rows):
            line = self.row_line(text)
            if line is not None:
                votes[line - r] += 1
        if not votes:
            return None
        return votes.most_common(1)[0][0]

    def visible(self, screen_rows):
        return {self.row_line(t) for t in screen_rows} - {None}
