#!/usr/bin/env python3
"""Writes the release zip: one folder jwcount-VERSION/ holding the exe, the two
batch files that Jw_cad lists as external transformations, the Japanese guide
and the licence.

    make_dist.py --exe jwcount.exe --version 1.0.0 --package DIR \
                 --license LICENSE --out jwcount-1.0.0.zip

The texts come from UTF-8 sources with LF line ends in DIR; they are written in
code page 932 with CR LF line ends, as Jw_cad and Notepad on Japanese Windows
read them. "@VERSION@" in a text becomes the version. A character that code page
932 cannot hold stops the script with an error rather than writing "?".

The zip is the same byte for byte for the same inputs: fixed entry order, fixed
time stamps and attributes. Names outside ASCII are stored as UTF-8 with the
UTF-8 flag (general-purpose bit 11), which zipfile sets for such names, so that
Explorer on Japanese Windows shows them correctly.
"""

import argparse
import pathlib
import sys
import zipfile

# Names in the zip folder; the texts with their sources in the package folder.
RANGE_BAT = "要素数カウント（範囲選択）.bat"
WHOLE_BAT = "要素数カウント（図面全体）.bat"
GUIDE = "使い方.txt"
LICENSE = "LICENSE.txt"
TEXTS = [(RANGE_BAT, "range.bat.in"), (WHOLE_BAT, "whole.bat.in"), (GUIDE, "guide.txt.in")]

# 1980-01-01 00:00, the earliest time a zip entry can carry.
STAMP = (1980, 1, 1, 0, 0, 0)
DOS_DIRECTORY = 0x10
DOS_ARCHIVE = 0x20


def windows_text(text: str, version: str, name: str) -> bytes:
    text = text.replace("@VERSION@", version)
    lines = text.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    try:
        return "".join(line + "\r\n" for line in lines).encode("cp932")
    except UnicodeEncodeError as e:
        bad = text[e.start : e.end]
        sys.exit(f"make_dist: {name}: {bad!r} (U+{ord(bad[0]):04X}) has no code page 932 form")


def entry(name: str, directory: bool = False) -> zipfile.ZipInfo:
    info = zipfile.ZipInfo(name, STAMP)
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
    a = ap.parse_args()

    folder = f"jwcount-{a.version}/"
    files = [("jwcount.exe", a.exe.read_bytes())]
    for name, source in TEXTS:
        files.append((name, windows_text((a.package / source).read_text("utf-8"), a.version, name)))
    files.append((LICENSE, windows_text(a.license.read_text("utf-8"), a.version, LICENSE)))

    a.out.parent.mkdir(parents=True, exist_ok=True)
    partial = a.out.with_name(a.out.name + ".part")
    with zipfile.ZipFile(partial, "w") as z:
        z.writestr(entry(folder, directory=True), b"")
        for name, data in files:
            z.writestr(entry(folder + name), data, compresslevel=9)
    partial.replace(a.out)


if __name__ == "__main__":
    main()
