#!/usr/bin/env python3
"""Draws the lines and texts of a reply (a JWC_TEMP.TXT the tool wrote for
Jw_cad to read back) into a PNG, as Jw_cad would show them: y up, texts from
their baseline start in the size of the last "cn0" line, a full-width
character as wide as the text height and a half-width one half as wide.
Text sizes are millimetres on paper: in drawing units they are that times
the scale (--scale, the drawing's layer-group scale), unless the reply has
"bz" (its coordinates are paper ones too).

    render_reply.py REPLY OUT.png [--width PIXELS] [--scale S]

Needs ImageMagick's `convert` and the IPA Gothic font (fonts-ipafont-gothic).
Prints the number of lines and texts drawn.
"""

import argparse
import pathlib
import subprocess
import sys
import tempfile

FONTS = [
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
]
TEXT_KEYWORDS = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"}


def decode(data: bytes) -> str:
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8")
    return data.decode("cp932", errors="replace")


def half_width_units(text: str) -> int:
    return sum(1 if ord(c) < 0x80 or 0xFF61 <= ord(c) <= 0xFF9F else 2 for c in text)


def parse(text: str):
    lines, texts, height, paper = [], [], 2.0, False
    for raw in text.splitlines():
        quote = raw.find('"')
        head = raw if quote < 0 else raw[:quote]
        fields = head.split()
        if not fields:
            continue
        try:
            if fields[0] == "bz":
                paper = True
            elif fields[0] == "cn0" and len(fields) >= 3:
                height = float(fields[2])
            elif fields[0] in TEXT_KEYWORDS and quote >= 0 and len(fields) >= 5:
                x, y, dx, dy = map(float, fields[1:5])
                texts.append((x, y, height, raw[quote + 1:]))
            elif len(fields) == 4 and quote < 0:
                lines.append(tuple(map(float, fields)))
        except ValueError:
            continue
    return lines, texts, paper


def mvg_text(s: str) -> str:
    return "'" + s.replace("\\", "\\\\").replace("'", "\\'").replace("%", "%%") + "'"


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("reply")
    ap.add_argument("out")
    ap.add_argument("--width", type=int, default=1600)
    ap.add_argument("--scale", type=float, default=1.0)
    args = ap.parse_args()
    lines, texts, paper = parse(decode(pathlib.Path(args.reply).read_bytes()))
    if not paper:
        texts = [(x, y, h * args.scale, s) for x, y, h, s in texts]
    if not lines and not texts:
        sys.exit(f"render_reply: nothing to draw in {args.reply}")
    xs = [v for l in lines for v in (l[0], l[2])]
    ys = [v for l in lines for v in (l[1], l[3])]
    for x, y, h, s in texts:
        xs += [x, x + half_width_units(s) * h / 2]
        ys += [y, y + h]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    pad = 20
    scale = (args.width - 2 * pad) / max(x1 - x0, 1e-9)
    height = int((y1 - y0) * scale) + 2 * pad

    def px(x, y):
        return (pad + (x - x0) * scale, pad + (y1 - y) * scale)

    font = next((f for f in FONTS if pathlib.Path(f).exists()), None)
    mvg = [f"viewbox 0 0 {args.width} {height}", "fill white",
           f"rectangle 0,0 {args.width} {height}", "stroke black", "stroke-width 1", "fill none"]
    for x_a, y_a, x_b, y_b in lines:
        a, b = px(x_a, y_a), px(x_b, y_b)
        mvg.append(f"line {a[0]:.2f},{a[1]:.2f} {b[0]:.2f},{b[1]:.2f}")
    mvg += ["stroke none", "fill black"]
    if font:
        mvg.append(f"font '{font}'")
    for x, y, h, s in texts:
        # One em per full-width character, as wide as the text is high.
        mvg.append(f"font-size {h * scale:.2f}")
        p = px(x, y)
        mvg.append(f"text {p[0]:.2f},{p[1]:.2f} {mvg_text(s)}")
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", encoding="utf-8", delete=False) as f:
        f.write("\n".join(mvg) + "\n")
        name = f.name
    try:
        # An MVG file, not "-draw @file", which ImageMagick's default policy
        # refuses; its length then has no limit of a command line.
        subprocess.run(["convert", "mvg:" + name, args.out], check=True)
    finally:
        pathlib.Path(name).unlink()
    print(f"{len(lines)} lines, {len(texts)} texts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
