#!/usr/bin/env python3
"""Draws the program icon (jwcount.ico): a small sheet with a title row and
column, grid lines and three count bars, on a green tile. 16, 32 and 48 px,
32-bit colour with alpha. Run: python3 make_icon.py jwcount.ico"""
import struct
import sys


def draw(n):
    s = n / 32.0
    px = [[(0, 0, 0, 0) for _ in range(n)] for _ in range(n)]

    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, int(y0 * s)), min(n, int(round(y1 * s)))):
            for x in range(max(0, int(x0 * s)), min(n, int(round(x1 * s)))):
                px[y][x] = c

    green = (64, 128, 72, 255)
    rect(1, 1, 31, 31, green)
    for (x, y) in ((1, 1), (30, 1), (1, 30), (30, 30)):  # soften the corners
        rect(x, y, x + 1, y + 1, (0, 0, 0, 0))
    rect(4, 4, 28, 28, (255, 255, 255, 255))          # the sheet
    rect(4, 4, 28, 9, (192, 220, 192, 255))           # title row
    rect(4, 4, 10, 28, (192, 220, 192, 255))          # title column
    line = (120, 120, 120, 255)
    for y in (9, 14, 19, 24):
        rect(4, y, 28, y + 1, line)
    for x in (10, 16, 22):
        rect(x, 4, x + 1, 28, line)
    bars = ((11, 21, (40, 90, 200, 255)), (17, 15, (220, 120, 30, 255)), (23, 11, (200, 40, 40, 255)))
    for x, top, c in bars:
        rect(x + 1, top, x + 5, 28, c)
    rect(4, 27, 28, 28, (40, 40, 40, 255))
    return px


def dib(n, px):
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b''.join(bytes(v for (r, g, b, a) in px[y] for v in (b, g, r, a))
                    for y in range(n - 1, -1, -1))
    mask_stride = ((n + 31) // 32) * 4
    mask = b''
    for y in range(n - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(n):
            if px[y][x][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + rows + mask


def main(out):
    sizes = (16, 32, 48)
    images = [dib(n, draw(n)) for n in sizes]
    data = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, img in zip(sizes, images):
        data += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b''.join(images)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'jwcount.ico')
