#!/usr/bin/env python3
"""Compares what the stand-in received for one page with jwcount-cli's cells.

Usage: compare_cells.py LOG N CLI_OUTPUT ROW0 COL0

LOG is the stand-in's log; N picks the N-th page sent (1-based: the cell
lines after the N-th "format" line, up to the next one, whether the cells came
one by one or in blocks). CLI_OUTPUT is
jwcount-cli's tab-separated output for that page (cells from A1). The cells
written must be exactly the CLI's non-empty cells moved to ROW0, COL0, plus
any cells the CLI shows empty; prints the differences, exit 1 if any.
"""
import sys


def main():
    log, n, cli, row0, col0 = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
    got = {}
    page = 0
    with open(log, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("format "):
                page += 1
            elif line.startswith("cell ") and page == n:
                _, _book, r, c, *text = line.split(" ", 4)
                got[(int(r), int(c))] = text[0] if text else ""
    want = {}
    with open(cli, encoding="utf-8") as f:
        for i, line in enumerate(f.read().replace("\r", "").split("\n")):
            if line == "":
                continue
            for j, text in enumerate(line.split("\t")):
                want[(row0 + i, col0 + j)] = text
    bad = 0
    for key in sorted(set(got) | set(want)):
        g, w = got.get(key), want.get(key)
        # A cell the CLI shows empty may be unwritten (the corner of pages 2, 3).
        if g == w or (g is None and w == ""):
            continue
        bad += 1
        if bad <= 10:
            print(f"cell row {key[0]} col {key[1]}: sent {g!r}, jwcount-cli {w!r}")
    print(f"export {n}: {len(got)} cells sent, {bad} differences")
    return 1 if bad or not got else 0


if __name__ == "__main__":
    sys.exit(main())
