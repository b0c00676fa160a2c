#!/usr/bin/env python3
"""Compares a tmux pane with a scenario's expected picture.

    tmux capture-pane -p -e -N | screen_check.py MODE SCREEN ATTRS [ROWS COLS]

MODE is the colour mapping the terminal should show: 16, 8 or mono. SCREEN
and ATTRS are a scenario's expected files (rows ending in "|", one letter a
cell with an @legend line). Every cell's character and look must match; the
foreground of a blank cannot be seen and is not compared. With ROWS and
COLS only that top-left part is compared (a terminal smaller than the
screen).
"""
import re
import sys

LOW = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour -> terminal colour, bits 0-2


def terminal_colour(pc):
    return LOW[pc & 7] | (pc & 8)


def expected_look(attr, mode):
    fg, bg = attr & 15, (attr >> 4) & 7
    if mode == "16":
        return dict(fg=terminal_colour(fg), bg=terminal_colour(bg),
                    bold=False, dim=False, reverse=False)
    if mode == "8":
        return dict(fg=terminal_colour(fg & 7), bg=terminal_colour(bg),
                    bold=bool(fg & 8), dim=False, reverse=False)
    dim = (attr & 0x7F) == 8
    comment = fg == 11  # normal beside the bold text
    return dict(fg=None, bg=None, bold=bool(fg & 8) and not dim and not comment,
                dim=dim, reverse=bg != 0)


def parse_capture(text):
    """Rows of (char, look) from capture-pane -e output."""
    state = dict(fg=None, bg=None, bold=False, dim=False, reverse=False)
    rows = []
    for line in text.split("\n"):
        cells = []
        for token in re.split(r"(\x1b\[[0-9;]*m)", line):
            if token.startswith("\x1b["):
                apply_sgr(state, token[2:-1])
            else:
                cells.extend((ch, dict(state)) for ch in token)
        rows.append(cells)
    return rows


def apply_sgr(state, params):
    codes = [int(p) if p else 0 for p in params.split(";")]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=None, bg=None, bold=False, dim=False,
                         reverse=False)
        elif c == 1:
            state["bold"] = True
        elif c == 2:
            state["dim"] = True
        elif c == 22:
            state["bold"] = state["dim"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37:
            state["fg"] = c - 30
        elif 90 <= c <= 97:
            state["fg"] = c - 90 + 8
        elif c == 39:
            state["fg"] = None
        elif 40 <= c <= 47:
            state["bg"] = c - 40
        elif 100 <= c <= 107:
            state["bg"] = c - 100 + 8
        elif c == 49:
            state["bg"] = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = codes[i + 2]
            i += 2
        i += 1


def read_expected(screen_path, attrs_path):
    with open(screen_path, encoding="utf-8") as f:
        screen = [l.rstrip("\n")[:-1] for l in f if l.rstrip("\n").endswith("|")]
    with open(attrs_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    legend = {}
    for word in lines[0].split()[1:]:
        letter, value = word.split("=")
        legend[letter] = int(value)
    return screen, [[legend[ch] for ch in row] for row in lines[1:] if row]


def main():
    mode, screen_path, attrs_path = sys.argv[1:4]
    screen, attrs = read_expected(screen_path, attrs_path)
    if len(sys.argv) > 5:
        rows, cols = int(sys.argv[4]), int(sys.argv[5])
        screen = [line[:cols] for line in screen[:rows]]
        attrs = [line[:cols] for line in attrs[:rows]]
    rows = parse_capture(sys.stdin.read())
    faults = []
    for r, (text, row_attrs) in enumerate(zip(screen, attrs), start=1):
        cells = rows[r - 1] if r <= len(rows) else []
        for c, (want_ch, attr) in enumerate(zip(text, row_attrs), start=1):
            got_ch, look = cells[c - 1] if c <= len(cells) else (" ", {})
            want = expected_look(attr, mode)
            keys = ["bg", "reverse"] if want_ch == " " else list(want)
            got = {k: look.get(k) for k in keys}
            if got_ch != want_ch or got != {k: want[k] for k in keys}:
                faults.append(f"row {r} col {c}: expected {want_ch!r} attr "
                              f"{attr} {want}, shown {got_ch!r} {look}")
    if faults:
        print(f"{len(faults)} cells differ:")
        print("\n".join(faults[:20]))
        sys.exit(1)
    print(f"{len(screen)} rows match ({mode})")


if __name__ == "__main__":
    main()
