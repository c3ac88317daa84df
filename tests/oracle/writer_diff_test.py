#!/usr/bin/env python3
"""Differential test of the command writer against the model in writer_model.py.

    writer_diff_test.py WRITER_DRIVER [--seeds N] [--first S] [--keep DIR]

For each seed: a drawing from gen_random.py (four encodings) is read, then a
random sequence of output operations runs (every command, values at and
beyond the borders of each range, texts taken from the drawing or made up
with line breaks, quotes, surrogates and characters code page 932 lacks,
MojiCode both ways), with saves along the way. The buffer's lines and the
bytes of every saved file must be the same. On a mismatch it prints the first
differences and ends with status 1; --keep DIR keeps the files of every seed.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gen_random    # noqa: E402
import writer_model  # noqa: E402

INT_EDGES = [-2147483648, -16, -2, -1, 0, 1, 2, 9, 10, 11, 15, 16, 18, 19, 20, 25, 26, 100,
             101, 116, 255, 256, 30000, 30001, 16777215, 16777216, 2147483647]
REAL_EDGES = [0.0, -0.0, 1e-10, -1e-10, 5e-11, 2e-10, 1.0, -1.0, 0.5, 3.0, 1e-4, 9.99999e-5,
              1e-5, 1e15, 999999999999999.5, 123456789012345.6, 0.1 + 0.2, 1.0 / 3, -2.5e-300,
              1e300, float('inf'), float('-inf'), float('nan')]
TEXT_PIECES = ['A', ' ', '\u3000', '\t', '"', '日本語', 'ｶﾅ', '\u301c', '\uff5e', 'é', '€',
               '\U0001F600', '\ud800', '\udc00', '\r', '\n', '\r\n', '\0', '\x80', '\uf8f0',
               '\u2015', '\u2014', '\u00a5', '纊', '①', '#', 'lc5', '=']
FONTS = ['', '<>', writer_model.DEFAULT_FONT, 'ＭＳ 明朝', 'Arial', 'a\nb']


def hex_text(s):
    """The driver's form of a text: its UTF-16 code units."""
    return 'h:' + ''.join('%04X' % ord(c) for c in writer_model.oracle.to_units(s))


class Ops:
    def __init__(self, seed, folder, ntexts):
        self.r = random.Random(seed * 7919 + 1)
        self.folder = folder
        self.ntexts = ntexts
        self.ops = []
        self.saves = 0

    def add(self, *fields):
        self.ops.append('\t'.join(str(f) for f in fields))

    def i(self, edges=INT_EDGES):
        r = self.r
        return r.choice(edges) if r.random() < 0.8 else r.randint(-50, 300)

    def d(self):
        r = self.r
        x = r.random()
        if x < 0.35:
            v = r.choice(REAL_EDGES)
        elif x < 0.7:
            v = r.randint(-20, 20) / r.choice([1, 2, 4, 1000])
        else:
            v = r.uniform(-10, 10) * 10.0 ** r.randint(-12, 16)
        return v.hex() if v == v and v not in (float('inf'), float('-inf')) else repr(v)

    def near(self, v):
        """A coordinate equal or close to v (as text)."""
        x = float.fromhex(v) if 'x' in v else float(v)
        return (x + self.r.choice([0.0, 0.0, 5e-11, -5e-11, 1e-10, 2e-10, 1.0])).hex() \
            if x == x and abs(x) != float('inf') else v

    def s(self):
        r = self.r
        if self.ntexts and r.random() < 0.35:
            return '%s:%d' % (r.choice('tf'), r.randrange(self.ntexts))
        return hex_text(''.join(r.choice(TEXT_PIECES) for _ in range(r.randint(0, 6))))

    def corners(self, n):
        pts = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0), (5e-11, 0.0), (1.0, 1.0 + 1e-10)]
        out = []
        for _ in range(n):
            p = self.r.choice(pts)
            out += [p[0].hex(), p[1].hex()]
        return out

    def op(self):
        r = self.r
        kind = r.randrange(36)
        if kind == 0:
            self.add('S_LGrp', self.i())
        elif kind == 1:
            self.add('S_Lay', self.i())
        elif kind == 2:
            self.add('S_Col', self.i(), r.choice([0, 1, 1, 2]))
        elif kind == 3:
            self.add('S_Ltp', self.i(), r.choice([0, 1, 1, -1]))
        elif kind == 4:
            self.add('S_Wid', self.i())
        elif kind == 5:
            self.add('S_Mjs', r.choice([-1, 0, 0, 1, 5, 10, 11]), self.d(),
                     r.choice([self.d(), '0x1p+1']), r.choice([self.d(), '0x0p+0']), self.i(),
                     r.choice([0, 1]))
        elif kind == 6:
            self.add('S_Mbs', r.choice([-1, 0, 3, 8, 9]))
        elif kind == 7:
            self.add('S_Font', r.choice([hex_text(r.choice(FONTS)), self.s()]))
        elif kind == 8:
            self.add('S_PCol', self.i(), r.choice([0, 1]))
        elif kind == 9:
            self.add('S_SCol', self.i())
        elif kind == 10:
            self.add('S_SColRGB', self.i(), self.i(), self.i())
        elif kind == 11:
            self.add('S_Attr', r.randint(-1, 40))
        elif kind == 12:
            self.add('S_AttrB', *(r.randint(0, 1) for _ in range(5)))
        elif kind == 13:
            self.add('S_AttrI', *(r.choice([0, 0, 1, -1, 7]) for _ in range(5)))
        elif kind == 14:
            self.add('S_Comment', self.s())
        elif kind == 15:
            self.add('S_Area')
        elif kind == 16:
            x, y = self.d(), self.d()
            self.add('S_Line', x, y, self.near(x), self.near(y))
        elif kind == 17:
            x, y = self.d(), self.d()
            self.add('S_PLineSet', x, y, self.near(x), self.near(y))
        elif kind == 18:
            self.add(r.choice(['S_PLine', 'S_PLine', 'S_PLineReset', 'S_PLineStart',
                               'S_PLineEnd']))
        elif kind == 19:
            self.add('S_Ten', self.d(), self.d())
        elif kind == 20:
            self.add('S_Mark', self.d(), self.d(), r.choice([self.d(), '0x0p+0', '1e-10']),
                     self.d(), r.choice([-8, -7, -3, 0, 11, 12, 20]))
        elif kind == 21:
            self.add('S_Circle', self.d(), self.d(), self.d())
        elif kind == 22:
            self.add('S_Arc', *(self.d() for _ in range(7)))
        elif kind in (23, 24):
            dx = r.choice([self.d(), '0x0p+0', '1e-10', '2e-10'])
            self.add('S_Text', r.choice([-1, 0, 1, 2, 5, 9, 10, 12]), self.d(), self.d(), dx,
                     r.choice([self.d(), '0x0p+0']), self.s())
        elif kind == 25:
            x, y = self.d(), self.d()
            text = self.s() if r.random() < 0.6 else hex_text(r.choice(['', ' \u3000', '\t']))
            self.add('S_Dim', x, y, self.near(x), self.near(y), self.d(), self.d(),
                     r.choice([self.d(), '0x0p+0']), r.choice([self.d(), '0x0p+0']), text)
        elif kind == 26:
            self.add('S_Solid2', *self.corners(2))
        elif kind == 27:
            self.add('S_Solid3', *self.corners(3))
        elif kind in (28, 29):
            self.add('S_Solid4', *self.corners(4))
        elif kind == 30:
            self.add(r.choice(['S_SolidC', 'S_SolidD']), *(self.d() for _ in range(7)),
                     r.choice([100, 5, 0, -1, 1, 4]))
        elif kind == 31:
            rr = r.choice([1.0, 2.0, 1e-10, 0.0])
            ri = r.choice([rr, rr - 1e-10, rr - 2e-10, rr / 2, 0.0, 1e-10, -1.0, 5.0])
            self.add(r.choice(['S_SolidO', 'S_SolidG']), self.d(), self.d(), rr.hex(),
                     r.choice([self.d(), '0x0p+0']), self.d(), self.d(), self.d(), ri.hex())
        elif kind == 32:
            self.add('SendMem', self.s())
        elif kind == 33:
            self.add(r.choice(['StopJwwGaibu', 'init', 'dump']))
        elif kind == 34:
            self.add('set', r.choice(['WidF', 'MojiCode']), r.randint(0, 1))
        else:
            self.add('set', r.choice(['CurCol', 'CurLtp', 'CurWid', 'CurMjs', 'CurMjsC']),
                     r.choice([-1, 0, 1, 4, 11, 30001]))

    def save(self, missing=False):
        self.saves += 1
        name = 'out%d.txt' % self.saves
        path = os.path.join(self.folder, 'missing', name) if missing else \
            os.path.join(self.folder, name)
        self.add('save', path)


def build(seed, folder):
    """Writes the drawing and the operation file of one seed; its path."""
    data, enc = gen_random.generate(seed)
    drawing = os.path.join(folder, 'drawing.txt')
    with open(drawing, 'wb') as f:
        f.write(data)
    st = writer_model.oracle.read(drawing)
    ntexts = sum(1 for kind, _, _ in st.ents if kind == 4)
    o = Ops(seed, folder, ntexts)
    r = o.r
    o.add('open', drawing)
    o.add('init')
    if r.random() < 0.3:
        o.add('set', 'CurFont', o.s())
    if r.random() < 0.3:
        o.add('set', 'Area', o.d(), o.d(), o.d(), o.d())
    steps = r.randint(40, 400)
    for k in range(steps):
        o.op()
        if r.random() < 0.02:
            o.save(missing=r.random() < 0.2)
    if seed % 7 == 0:   # past a block of 1000 lines
        for k in range(r.randint(990, 1100)):
            o.add('S_Ten', k, 0)
    o.add('dump')
    o.save()
    path = os.path.join(folder, 'ops.txt')
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(o.ops) + '\n')
    return path, enc


def compare(driver, seed, folder):
    ops, enc = build(seed, folder)
    want, saved = writer_model.run_file(ops)
    proc = subprocess.run([driver, ops], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    label = 'seed %d (%s)' % (seed, enc)
    if proc.returncode != 0:
        return ['%s: driver ended with status %d: %s'
                % (label, proc.returncode, proc.stderr.decode('utf-8', 'replace').strip())]
    got = proc.stdout.decode('ascii')
    msgs = []
    if got != want:
        g, w = got.split('\n'), want.split('\n')
        for k in range(max(len(g), len(w))):
            gl = g[k] if k < len(g) else None
            wl = w[k] if k < len(w) else None
            if gl != wl:
                msgs.append('%s: output line %d: expected %s, got %s'
                            % (label, k + 1, show(wl), show(gl)))
                if len(msgs) >= 6:
                    break
    for path, data in sorted(saved.items()):
        there = os.path.isfile(path)
        if data is None:
            if there:
                msgs.append('%s: %s: the failed save left a file' % (label, path))
            continue
        if not there:
            msgs.append('%s: %s: not written' % (label, path))
            continue
        with open(path, 'rb') as f:
            bytes_ = f.read()
        if bytes_ != data:
            k = next((i for i in range(min(len(data), len(bytes_))) if data[i] != bytes_[i]),
                     min(len(data), len(bytes_)))
            msgs.append('%s: %s: bytes differ at %d: expected %r, got %r'
                        % (label, path, k, data[max(0, k - 20):k + 20],
                           bytes_[max(0, k - 20):k + 20]))
    leftovers = [n for n in os.listdir(folder) if '.tmp' in n]
    if leftovers:
        msgs.append('%s: temporary files left: %s' % (label, leftovers))
    return msgs


def show(line):
    """A dumped line of hexadecimal code units as readable text."""
    if line is None:
        return 'nothing'
    if line and all(c in '0123456789ABCDEF' for c in line) and len(line) % 4 == 0:
        return repr(''.join(chr(int(line[k:k + 4], 16)) for k in range(0, len(line), 4)))
    return repr(line)


def run_seeds(argv, compare, prefix, seeds=30):
    """Runs compare(driver, seed, folder) over the seeds the arguments name and
    prints how many differ; the exit status is 1 when any does."""
    ap = argparse.ArgumentParser()
    ap.add_argument('driver', help='path of the built writer_driver')
    ap.add_argument('--seeds', type=int, default=seeds)
    ap.add_argument('--first', type=int, default=1)
    ap.add_argument('--keep', help='folder that keeps the files of every seed')
    args = ap.parse_args(argv)
    failures = 0
    with tempfile.TemporaryDirectory(prefix=prefix) as tmp:
        for seed in range(args.first, args.first + args.seeds):
            folder = os.path.join(args.keep or tmp, 'seed%d' % seed)
            os.makedirs(folder, exist_ok=True)
            msgs = compare(args.driver, seed, folder)
            if msgs:
                failures += 1
                print('\n'.join(msgs))
    print('%d of %d operation sequences differ' % (failures, args.seeds))
    return 1 if failures else 0


def main(argv):
    return run_seeds(argv, compare, 'jw-writer-oracle-')


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
