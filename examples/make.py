#!/usr/bin/env python3
"""Writes the examples in code page 866 with CR LF line ends from the UTF-8
sources in src/ (src/NAME.txt gives NAME), and checks that every line fits
the editor's 80 columns once each tab is taken as eight blanks."""
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
bad = False
for source in sorted((here / "src").glob("*.txt")):
    target = here / source.stem
    lines = source.read_text(encoding="utf-8").splitlines()
    width = 55 if target.name == "kvedit.ctl" else 80  # the menu box's limit
    for number, line in enumerate(lines, 1):
        if len(line.replace("\t", " " * 8)) > width:
            print(f"{source.name}:{number}: longer than {width} columns")
            bad = True
    target.write_bytes("".join(l + "\r\n" for l in lines).encode("cp866"))
sys.exit(1 if bad else 0)
