#!/usr/bin/env python3
"""Differential test of the re-emission walks against walks_model.py, and
the round trip of each drawing through S_EntAllp, SaveTempFile and the reader.

    walks_test.py WALK_DRIVER [--seeds N]

For each seed a random drawing (gen_random.py) is written back by S_EntAll
or S_EntAllp with random replacement arguments and, now and then, Escape held
from a chosen poll; the lines and the number of polls must equal the model's.
Every drawing, and drawings of tools/gen_temp.py in four encodings, must come
back from the saved file as walk-driver's round trip expects.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))

import gen_random   # noqa: E402
import oracle       # noqa: E402
import walks_model  # noqa: E402

ARG_VALUES = [-1, -1, -1, 0, 1, 2, 3, 5, 9, 10, 15, 16, 101, -2, 30000, 30001]


def random_args(rng):
    if rng.random() < 0.4:
        return [-1] * 8
    args = [rng.choice(ARG_VALUES) for _ in range(7)]
    args.append(rng.choice([-1, 0, 255, 16777215, 16777216]))
    return args


def compare_lines(driver, path, walk, args, hold, label):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'lines.txt')
        r = subprocess.run([driver, 'lines', path, out, walk] + [str(a) for a in args]
                           + [str(hold)], capture_output=True, check=False)
        if r.returncode != 0:
            return '%s: walk-driver failed: %s' % (label, r.stderr.decode(errors='replace'))
        polls = int(r.stdout.decode().strip())
        with open(out, 'rb') as f:
            got = f.read().split(b'\n')[:-1]
    lines, want_polls = walks_model.run(path, walk, args, hold)
    want = [oracle.from_units(l).encode('utf-8') for l in lines]
    if got != want:
        k = next((i for i in range(max(len(got), len(want)))
                  if i >= len(got) or i >= len(want) or got[i] != want[i]), 0)
        return '%s %s %s hold %d: line %d: model %r, walk %r' % (
            label, walk, args, hold, k, want[k] if k < len(want) else None,
            got[k] if k < len(got) else None)
    if polls != want_polls:
        return '%s %s hold %d: %d polls, the model %d' % (label, walk, hold, polls, want_polls)
    return None


def round_trip(driver, path, label):
    r = subprocess.run([driver, 'roundtrip', path], capture_output=True, check=False)
    if r.returncode != 0:
        return '%s: round trip: %s' % (label, r.stdout.decode(errors='replace').strip())
    return None


def gen_temp_drawings(tmp, entities):
    """tools/gen_temp.py's drawing in UTF-8 with mark, code page 932 and
    UTF-16 in both byte orders."""
    utf8 = os.path.join(tmp, 'gen-utf8.txt')
    subprocess.run([sys.executable, os.path.join(HERE, '..', '..', 'tools', 'gen_temp.py'),
                    '--entities', str(entities), '--encoding', 'utf8', '--out', utf8], check=True)
    with open(utf8, 'rb') as f:
        text = f.read()[3:].decode('utf-8')
    paths = [utf8]
    for name, data in (('cp932', text.encode('cp932')),
                       ('utf16le', b'\xff\xfe' + text.encode('utf-16-le')),
                       ('utf16be', b'\xfe\xff' + text.encode('utf-16-be'))):
        p = os.path.join(tmp, 'gen-%s.txt' % name)
        with open(p, 'wb') as f:
            f.write(data)
        paths.append(p)
    return paths


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('driver')
    ap.add_argument('--seeds', type=int, default=40)
    ap.add_argument('--first-seed', type=int, default=1)
    a = ap.parse_args(argv)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for seed in range(a.first_seed, a.first_seed + a.seeds):
            data, enc = gen_random.generate(seed)
            path = os.path.join(tmp, 'seed-%d.txt' % seed)
            with open(path, 'wb') as f:
                f.write(data)
            rng = random.Random(seed)
            label = 'seed %d (%s)' % (seed, enc)
            for walk in ('all', 'allp'):
                hold = rng.choice([-1, -1, -1, 0, 1, 2, rng.randrange(0, 40)])
                err = compare_lines(a.driver, path, walk, random_args(rng), hold, label)
                if err:
                    failures.append(err)
            err = round_trip(a.driver, path, label)
            if err:
                failures.append(err)
        for path in gen_temp_drawings(tmp, 3000):
            label = os.path.basename(path)
            for err in (compare_lines(a.driver, path, 'allp', [-1] * 8, -1, label),
                        round_trip(a.driver, path, label)):
                if err:
                    failures.append(err)
    for f in failures[:20]:
        print(f)
    print('walks_test: %d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
