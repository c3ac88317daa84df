#!/usr/bin/env python3
"""Differential test of the appenders and attribute setters against the model
in append_model.py (through writer_model.py, whose current attributes they
share).

    append_diff_test.py WRITER_DRIVER [--seeds N] [--first S] [--keep DIR]

For each seed: the store's fallback values (CurCol ... CurFont, the text
kinds) are set, then a random sequence runs of setters, appenders of both
overloads (geometry at and around the 1e-10 tolerance, every quadrilateral
rule, codes at and beyond their ranges, texts of spaces and controls) and a
few writer commands in between, with store digests along the way and the
output buffer at the end. Every third seed appends past a thousand entities
of one kind. The printed digests must be the same; on a mismatch the first
differing lines are shown and the status is 1.
"""

import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import writer_diff_test  # noqa: E402
import writer_model  # noqa: E402

INTS = [-2147483648, -2, -1, 0, 1, 2, 5, 9, 10, 11, 12, 15, 16, 18, 19, 20, 25, 100, 101,
        116, 255, 256, 300, 30000, 30001, 16777215, 16777216, 2147483647]
BASES = [0.0, 1.0, 5.0, -3.0, 0.5, 1e-5]
NUDGES = [0.0, 0.0, 0.0, 5e-11, -5e-11, 1e-10, -1e-10, 2e-10, 1e-12, 9.9e-11]
PIECES = ['A', ' ', '\u3000', '\t', '\r', '\n', '\x01', '日本', '"', '\\', 'x y', '\ud800', '']
FONTS = ['', '<>', '<ＭＳ 明朝>', 'Arial', ' ']


hex_text = writer_diff_test.hex_text


class Ops:
    def __init__(self, seed):
        self.r = random.Random(seed * 104729 + 7)
        self.ops = []

    def add(self, *fields):
        self.ops.append('\t'.join(str(f) for f in fields))

    def i(self, lo=-3, hi=20):
        r = self.r
        return r.choice(INTS) if r.random() < 0.3 else r.randint(lo, hi)

    def coord(self, near=None):
        """A coordinate, often equal or within a hair of `near`."""
        r = self.r
        if near is not None and r.random() < 0.5:
            return near + r.choice(NUDGES)
        if r.random() < 0.15:
            return r.uniform(-1000, 1000)
        return r.choice(BASES) + r.choice(NUDGES)

    def points(self, n):
        out = []
        for _ in range(n):
            if out and self.r.random() < 0.4:
                px, py = self.r.choice(out)
                out.append((self.coord(px), self.coord(py)))
            else:
                out.append((self.coord(), self.coord()))
        return [v for p in out for v in p]

    def small(self):
        return self.r.choice([0.0, 1e-10, -1e-10, 2e-10, 5e-11, 1.0, -0.5, 3.0, 0.25])

    def radius(self):
        return self.r.choice([0.0, 1e-10, 2e-10, -5.0, 1.0, 3.0, 2.5, 1e-4])

    def inner(self, r):
        return self.r.choice([r, r - 1e-10, r - 2e-10, r / 2, r / 3, 0.0, 1e-10, 2e-10, r + 1])

    def text(self):
        r = self.r
        return hex_text(''.join(r.choice(PIECES) for _ in range(r.randint(0, 3))))

    def attr(self):
        r = self.r
        return [r.randint(0, 99), self.i(-1, 17), self.i(-1, 17), self.i(0, 12), self.i(0, 12),
                self.i(0, 40), r.choice([0, 1, 5, 8, 16, 24, 31, 255, -1])]

    # -- one operation of each family
    def setter(self):
        r = self.r
        op = r.choice(['A_LGrp', 'A_Lay', 'A_Col', 'A_Ltp', 'A_Wid', 'A_Mjs', 'A_Mbs', 'A_Font',
                       'A_PCol', 'A_SCol', 'A_SColRGB', 'A_Attr'])
        mode = r.choice([0, 1, 1, 2])
        if op in ('A_Col', 'A_Ltp', 'A_PCol'):
            self.add(op, self.i(), mode)
        elif op == 'A_Mjs':
            self.add(op, self.i(-2, 12), self.small(), self.small(), self.small(), self.i(), mode)
        elif op == 'A_Font':
            self.add(op, hex_text(r.choice(FONTS)))
        elif op == 'A_SCol':
            self.add(op, r.choice([self.i(), r.randint(0, 0xFFFFFF)]))
        elif op == 'A_SColRGB':
            self.add(op, self.i(-2, 260), self.i(-2, 260), self.i(-2, 260))
        elif op == 'A_Wid':
            self.add(op, self.i(-2, 40))
        else:
            self.add(op, self.i(-2, 40))

    def appender(self, name=None):
        r = self.r
        name = name or r.choice(['A_Line', 'A_Ten', 'A_Mark', 'A_Circle', 'A_Arc', 'A_Text',
                                 'A_Dim', 'A_Solid2', 'A_Solid3', 'A_Solid4', 'A_SolidC',
                                 'A_SolidD', 'A_SolidO', 'A_SolidG'])
        given = r.random() < 0.4
        head = [name + '@'] + self.attr() if given else [name]
        if name in ('A_Line', 'A_Solid2'):
            args = self.points(2)
        elif name == 'A_Solid3':
            args = self.points(3)
        elif name == 'A_Solid4':
            args = self.points(4)
        elif name == 'A_Ten':
            args = self.points(1)
        elif name == 'A_Mark':
            args = self.points(1) + [self.small(), r.uniform(-360, 360), r.randint(-9, 13)]
        elif name == 'A_Circle':
            args = self.points(1) + [self.radius()]
        elif name == 'A_Arc':
            args = self.points(1) + [self.radius(), r.uniform(0, 360), r.uniform(0, 360),
                                     self.small(), r.uniform(-90, 90)]
        elif name == 'A_Text':
            args = [r.randint(-2, 11)] + self.points(1) + [self.small(), self.small(), self.text()]
        elif name == 'A_Dim':
            args = self.points(2) + self.points(1) + [self.small(), self.small(), self.text()]
        elif name in ('A_SolidC', 'A_SolidD'):
            args = self.points(1) + [self.radius(), self.small(), r.uniform(-90, 90),
                                     r.uniform(0, 360), r.uniform(0, 360),
                                     r.choice([-2, -1, 0, 3, 5, 100, 101])]
        else:
            rad = self.radius()
            args = self.points(1) + [rad, self.small(), r.uniform(-90, 90), r.uniform(0, 360),
                                     r.uniform(0, 360), self.inner(rad)]
        self.add(*(head + [repr(a) if isinstance(a, float) else a for a in args]))

    def writer(self):
        r = self.r
        op = r.choice(['init', 'S_Col', 'S_SCol', 'S_LGrp', 'S_Mjs', 'S_Font', 'S_PCol'])
        if op == 'init':
            self.add(op)
        elif op in ('S_Col', 'S_PCol'):
            self.add(op, self.i(), 0)
        elif op == 'S_Mjs':
            self.add(op, self.i(-1, 11), 2.0, 2.0, 0.0, self.i(), 0)
        elif op == 'S_Font':
            self.add(op, hex_text(r.choice(FONTS)))
        else:
            self.add(op, self.i())


def build(seed):
    o = Ops(seed)
    r = o.r
    for field in ('CurCol', 'CurLtp', 'CurWid', 'CurMjs', 'CurMjsC'):
        o.add('set', field, o.i(-1, 12) if field != 'CurWid' else o.i(-2, 40))
    for field in ('CurMjsW', 'CurMjsH', 'CurMjsD'):
        o.add('set', field, repr(o.small()))
    o.add('set', 'CurFont', hex_text(r.choice(FONTS[2:])))
    for k in r.sample(range(1, 11), 4):
        o.add('set', 'Mojisyu', k, repr(r.uniform(0.5, 10)), repr(r.uniform(0.5, 10)),
              repr(o.small()), o.i(0, 12))
    if seed % 3 == 0:
        kind = r.choice(['A_Ten', 'A_Mark'])  # never skipped
        for _ in range(1001 + r.randint(0, 20)):
            o.appender(kind)
        o.add('digest')
    for _ in range(r.randint(100, 300)):
        x = r.random()
        if x < 0.3:
            o.setter()
        elif x < 0.88:
            o.appender()
        elif x < 0.96:
            o.writer()
        else:
            o.add('digest')
    o.add('digest')
    o.add('dump')
    return o.ops


def compare(driver, seed, folder):
    ops = build(seed)
    path = os.path.join(folder, 'ops.txt')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(ops) + '\n')
    got = subprocess.run([driver, path], capture_output=True)
    if got.returncode != 0:
        return ['seed %d: driver failed (%d): %s' % (seed, got.returncode,
                                                     got.stderr.decode(errors='replace'))]
    want, _ = writer_model.run_file(path)
    g = got.stdout.decode('utf-8', errors='replace').split('\n')
    w = want.split('\n')
    msgs = []
    for k in range(max(len(g), len(w))):
        a = g[k] if k < len(g) else '<none>'
        b = w[k] if k < len(w) else '<none>'
        if a != b:
            msgs.append('seed %d, line %d:\n  model:  %s\n  driver: %s' % (seed, k + 1, b, a))
            if len(msgs) >= 5:
                break
    return msgs


def main(argv):
    return writer_diff_test.run_seeds(argv, compare, 'jw-append-oracle-')


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
