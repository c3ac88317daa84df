#!/usr/bin/env python3
"""Writes the release zip: one folder jwcount-VERSION/ holding the exe, the three
batch files that Jw_cad lists as external transformations, the Japanese guide
and the licence.

    make_dist.py --exe jwcount.exe --version 1.0.0 --package DIR \
                 --license LICENSE --out jwcount-1.0.0.zip [--time EPOCH]

The texts come from UTF-8 sources with LF line ends in DIR; they are written in
code page 932 with CR LF line ends, as Jw_cad and Notepad on Japanese Windows
read them. "@VERSION@" in a text becomes the version. A character that code page
932 cannot hold stops the script with an error rather than writing "?".

The zip is the same byte for byte for the same inputs: fixed entry order, fixed
attributes, and every entry stamped with one time: --time (seconds since 1970,
UTC), else $SOURCE_DATE_EPOCH, else 1980-01-01 00:00. Names outside ASCII are
stored as UTF-8 with the UTF-8 flag (general-purpose bit 11), which zipfile
sets for such names, so that Explorer on Japanese Windows shows them correctly.
"""

import argparse
import datetime
import os
import pathlib
import sys
import zipfile

# Names in the zip folder; the texts with their sources in the package folder.
RANGE_BAT = "要素数カウント（範囲選択）.bat"
WHOLE_BAT = "要素数カウント（図面全体）.bat"
DRAW_BAT = "要素数カウント（図面に作図）.bat"
GUIDE = "使い方.txt"
LICENSE = "LICENSE.txt"
TEXTS = [(RANGE_BAT, "range.bat.in"), (WHOLE_BAT, "whole.bat.in"),
         (DRAW_BAT, "draw.bat.in"), (GUIDE, "guide.txt.in")]

# 1980-01-01 00:00, the earliest time a zip entry can carry.
EARLIEST = 315532800
DOS_DIRECTORY = 0x10
DOS_ARCHIVE = 0x20


def windows_text(text: str, version: str, name: str) -> bytes:
    lines = text.replace("@VERSION@", version).replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = bytearray()
    for number, line in enumerate(lines, 1):
        # Per character, for the message, and both ways: the codec also maps a
        # few look-alikes (U+2212 minus, U+301C wave dash) one way only.
        for c in line:
            try:
                ok = c.encode("cp932").decode("cp932") == c
            except UnicodeEncodeError:
                ok = False
            if not ok:
                sys.exit(f"make_dist: {name} line {number}: {c!r} (U+{ord(c):04X})"
                         " has no code page 932 form")
        out += line.encode("cp932") + b"\r\n"
    return bytes(out)


def stamp(epoch: int) -> tuple:
    """Zip time of epoch seconds: UTC, at least 1980, in steps of 2 seconds."""
    t = datetime.datetime.fromtimestamp(max(epoch, EARLIEST), datetime.timezone.utc)
    return (t.year, t.month, t.day, t.hour, t.minute, t.second - t.second % 2)


def entry(name: str, when: tuple, directory: bool = False) -> zipfile.ZipInfo:
    info = zipfile.ZipInfo(name, when)
    info.create_system = 0  # MS-DOS attributes: what Windows unzippers read
    info.external_attr = DOS_DIRECTORY if directory else DOS_ARCHIVE
    info.compress_type = zipfile.ZIP_STORED if directory else zipfile.ZIP_DEFLATED
    return info


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--exe", required=True, type=pathlib.Path)
    ap.add_argument("--version", required=True)
    ap.add_argument("--package", required=True, type=pathlib.Path)
    ap.add_argument("--license", required=True, type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    ap.add_argument("--time", type=int, default=int(os.environ.get("SOURCE_DATE_EPOCH") or 0))
    a = ap.parse_args()
    when = stamp(a.time)

    folder = f"jwcount-{a.version}/"
    files = [("jwcount.exe", a.exe.read_bytes())]
    for name, source in TEXTS:
        files.append((name, windows_text((a.package / source).read_text("utf-8"), a.version, name)))
    files.append((LICENSE, windows_text(a.license.read_text("utf-8"), a.version, LICENSE)))

    a.out.parent.mkdir(parents=True, exist_ok=True)
    partial = a.out.with_name(a.out.name + ".part")
    with zipfile.ZipFile(partial, "w") as z:
        z.writestr(entry(folder, when, directory=True), b"")
        for name, data in files:
            z.writestr(entry(folder + name, when), data, compresslevel=9)
    partial.replace(a.out)


if __name__ == "__main__":
    main()
