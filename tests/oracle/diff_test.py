#!/usr/bin/env python3
"""Differential test of jwcount-cli against the reference model in oracle.py.

    diff_test.py JWCOUNT_CLI [--seeds N] [--first S] [--keep DIR] [--no-cases]
                 [--large SEED ...] [--driver COUNT_DRIVER]

Runs the tool on every fixture under cases/ and on N generated drawings
(seeds S to S + N - 1), all six pages at once, and compares every cell with
the model. On a mismatch it prints the first differing cells (page, row,
column, expected, got) and ends with status 1. --keep DIR leaves the generated
files in DIR so that a failing seed can be looked at.

--large SEED adds a large drawing of that seed (gen_random.py --large):
over four blocks of the reader (4 MiB), so that its first stage runs on a
thread of its own, and over 200,000 entities, so that a count after the read
is made in two halves; the test fails when the drawing falls short of
either. --driver gives count_driver, which prints the same pages after a
read on two threads and a count over the whole store; it is held against
the model on the large drawings too.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gen_random  # noqa: E402
import oracle      # noqa: E402

MAX_SHOWN = 12

# What a large drawing must exceed: the reader's threshold for a thread of
# its own (four blocks of 1 MiB), and the count's for two halves.
LARGE_BYTES = 4 << 20
LARGE_MIN_ENTITIES = 200000
LARGE_MAKE_BYTES = 5 << 20


def column_name(c):
    """Spreadsheet letters of a 1-based column."""
    s = ''
    while c > 0:
        c, m = divmod(c - 1, 26)
        s = chr(65 + m) + s
    return s


def split_pages(text):
    """{page: [rows of fields]} of the tool's output for all its pages."""
    pages = {}
    current = None
    for line in text.split('\n')[:-1] if text.endswith('\n') else text.split('\n'):
        if line.startswith('[Page ') and line.endswith(']') and '\t' not in line:
            current = int(line[6:-1])
            pages[current] = []
        elif current is None:
            pages.setdefault(0, []).append(line.split('\t'))
        else:
            pages[current].append(line.split('\t'))
    return pages


def entity_count(pages):
    """The entities of a drawing: the sum of page 1's counts."""
    return sum(int(row[1]) for row in pages.get(1, []) if len(row) > 1 and row[1].isdigit())


def run_cli(cli, path, page=None):
    """(pages, None) of the tool's output, or (None, message) when it failed."""
    cmd = [cli] + (['--page', str(page)] if page else []) + [path]
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        return None, ('%s ended with status %d: %s'
                      % (' '.join(cmd[:-1]), proc.returncode,
                         proc.stderr.decode('utf-8', 'replace').strip()))
    text = proc.stdout.decode('utf-8', 'surrogateescape')
    if page:
        text = '[Page %d]\n' % page + text
    return split_pages(text), None


def compare(path, cli, label, single_pages=False, expected=None):
    """Messages describing the differences for one file (empty when equal).
    With single_pages, each page is also asked for on its own with --page.
    `expected`: the model's pages, when already at hand."""
    if expected is None:
        expected = split_pages(oracle.render(path))
    got, failure = run_cli(cli, path)
    if failure:
        return ['%s: %s' % (label, failure)]
    if single_pages:
        for page in range(1, oracle.MODELLED_PAGES + 1):
            alone, failure = run_cli(cli, path, page)
            if failure:
                return ['%s: %s' % (label, failure)]
            if alone.get(page) != got.get(page):
                return ['%s: page %d differs between --page %d and the run of all pages'
                        % (label, page, page)]
    msgs = []
    for page in range(1, oracle.MODELLED_PAGES + 1):
        e_rows = expected.get(page)
        g_rows = got.get(page)
        if g_rows is None:
            msgs.append('%s: page %d missing from the output' % (label, page))
            continue
        width = len(e_rows[0])
        for r in range(max(len(e_rows), len(g_rows))):
            e = e_rows[r] if r < len(e_rows) else None
            g = g_rows[r] if r < len(g_rows) else None
            if e == g:
                continue
            if e is None or g is None:
                msgs.append('%s: page %d row %d: expected %s, got %s'
                            % (label, page, r + 1,
                               'no row' if e is None else 'row %r' % '\t'.join(e),
                               'no row' if g is None else 'row %r' % '\t'.join(g)))
                break
            if len(g) != width:
                msgs.append('%s: page %d row %d: %d fields, expected %d: %r'
                            % (label, page, r + 1, len(g), width, '\t'.join(g)))
            for c in range(min(len(e), len(g))):
                if e[c] != g[c]:
                    msgs.append('%s: page %d cell %s%d (row %d, column %d; row title %r): '
                                'expected %r, got %r'
                                % (label, page, column_name(c + 1), r + 1, r + 1, c + 1,
                                   e[0], e[c], g[c]))
            if len(msgs) >= MAX_SHOWN:
                return msgs
    return msgs


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('cli', help='path of the built jwcount-cli')
    ap.add_argument('--seeds', type=int, default=40)
    ap.add_argument('--first', type=int, default=1)
    ap.add_argument('--keep', help='folder that keeps the generated files')
    ap.add_argument('--no-cases', action='store_true', help='skip the fixtures in cases/')
    ap.add_argument('--large', type=int, nargs='*', default=[], metavar='SEED',
                    help='seeds of large drawings')
    ap.add_argument('--driver', help='path of the built count_driver')
    args = ap.parse_args(argv)

    failures = 0
    checked = 0
    cases = os.path.join(HERE, 'cases')
    if not args.no_cases and os.path.isdir(cases):
        for name in sorted(os.listdir(cases)):
            path = os.path.join(cases, name)
            if not os.path.isfile(path) or name.endswith('.md'):
                continue
            checked += 1
            msgs = compare(path, args.cli, 'cases/' + name, single_pages=True)
            if msgs:
                failures += 1
                print('\n'.join(msgs))

    with tempfile.TemporaryDirectory(prefix='jwcount-oracle-') as tmp:
        folder = args.keep or tmp
        os.makedirs(folder, exist_ok=True)
        for seed in range(args.first, args.first + args.seeds):
            data, enc = gen_random.generate(seed)
            path = os.path.join(folder, 'seed%d.txt' % seed)
            with open(path, 'wb') as f:
                f.write(data)
            checked += 1
            msgs = compare(path, args.cli, 'seed %d (%s)' % (seed, enc))
            if msgs:
                failures += 1
                print('\n'.join(msgs))
                print('  regenerate with: %s %d FILE'
                      % (os.path.join(HERE, 'gen_random.py'), seed))

        for seed in args.large:
            data, enc = gen_random.generate_large(seed, LARGE_MAKE_BYTES)
            path = os.path.join(folder, 'large%d.txt' % seed)
            with open(path, 'wb') as f:
                f.write(data)
            label = 'large seed %d (%s)' % (seed, enc)
            expected = split_pages(oracle.render(path))
            entities = entity_count(expected)
            print('%s: %d bytes, %d entities' % (label, len(data), entities))
            checked += 1
            msgs = []
            if len(data) < LARGE_BYTES or entities < LARGE_MIN_ENTITIES:
                msgs.append('%s: smaller than %d bytes and %d entities'
                            % (label, LARGE_BYTES, LARGE_MIN_ENTITIES))
            for program in [args.cli] + ([args.driver] if args.driver else []):
                name = os.path.basename(program)
                msgs += compare(path, program, '%s, %s' % (label, name), expected=expected)
            if msgs:
                failures += 1
                print('\n'.join(msgs))
                print('  regenerate with: %s --large %d %d FILE'
                      % (os.path.join(HERE, 'gen_random.py'), LARGE_MAKE_BYTES, seed))

    print('%d of %d drawings differ' % (failures, checked))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
