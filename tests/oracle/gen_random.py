#!/usr/bin/env python3
"""Random JWC_TEMP.TXT generator for the differential test.

    gen_random.py [--large BYTES] SEED OUTFILE

The same seed always gives the same bytes. The drawings are not meant to look
like real ones: they mix every keyword with wrong field counts, attribute
values at and beyond the borders of the count rows, polylines and dimensions
cut short by every kind of line, solids whose corners lie about 1e-12 apart,
quoting, tabs, control characters, mixed line ends and four encodings.

--large BYTES makes a drawing of at least BYTES bytes of the same kind,
dense with short entity lines (see Gen.build_large).
"""

import random
import re
import sys

# UTF-8 without its mark is read as code page 932: the reader must survive it.
ENCODINGS = ('utf-8-bom', 'utf-16le', 'utf-16be', 'cp932', 'utf-8-bom', 'utf-16le',
             'utf-16be', 'cp932', 'utf-8')

COLOURS = [0, 1, 2, 3, 9, 10, 11, 12, 99, 100, 101, 102, 200, 355, 356, 357, 358,
           -1, -2, 1000, 2147483647, -2147483648]
LTYPES = [0, 1, 2, 9, 18, 19, 20, 21, 29, 30, 31, 32, 61, 62, 63, 64, -1, 100]
WIDTHS = [0, 1, 2, 50, 100, 29999, 30000, 30001, 30002, -1, -30000, 65536, 1000000]
TEXT_KEYS = ['ch', 'cv', 'cs', 'cr', 'co', 'cp', 'ct', 'ck', 'cz', 'c2']
LAYER_CHARS = list('0123456789ABCDEFabcdef') + ['G', 'g', 'z', '-', '+', '１', 'Ａ', '$', '',
                                              '\u3000', '😀', '\ud800', '\udc00']

# Texts with characters that the four encodings treat differently.
JP_WORDS = ['通り芯', '壁', '寸法線', '建具', '１階平面図', 'ｶﾀｶﾅ', '①', '髙橋', '～',
            'ＭＳ\u3000明朝', '－計', '名前', '計', '合計', '𠮷野家', '😀', '\u2028',
            '\x85', 'ä', '\x7f']
# Stand-ins for raw bytes of a code page 932 file: a lead byte without its
# trail byte, and a byte that is no character on its own.
RAW_LEAD = '\ue0f1'
RAW_SINGLE = '\ue0f2'
# ... and of a UTF-8 file: an encoded surrogate, an overlong form, a
# sequence cut short, a value beyond U+10FFFF.
RAW_UTF8 = ['\ue0f3', '\ue0f4', '\ue0f5', '\ue0f6']
RAW_BYTES = {RAW_LEAD: b'\x81', RAW_SINGLE: b'\xa0'}
RAW_UTF8_BYTES = dict(zip(RAW_UTF8, [b'\xed\xa0\x80', b'\xe0\x80', b'\xe3\x81',
                                     b'\xf4\x90\x80\x80']))
_RAW_SPLIT = re.compile('([%s])' % ''.join(RAW_BYTES))
_RAW_UTF8_SPLIT = re.compile('([%s])' % ''.join(RAW_UTF8_BYTES))
KEYWORDS = ['file=', 'hk', 'hs', 'hzs', 'hcw', 'hch', 'hcd', 'hcc', 'bz', 'hn', 'hrgb',
            'lgn', 'lyn', 'lg', 'ly', 'lc', 'lt', 'lw', 'cn$', 'cn', 'cc', 'z1', 'z5', 'pn',
            'pl', 'msg', '#', 'hp', 'hhp', 'ci', 'pt', 'BL', 'sl', 'sc', 'se', 'so', 'sg', ''] \
    + TEXT_KEYS
ASCII_WORDS = ['Wall', 'A', 'door', 'x=1', 'file=f', 'C:\\A B\\x.jww', 'Grid 1', '#', 'lc5', ',',
               '"', '=', '$F']


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.enc = ENCODINGS[seed % len(ENCODINGS)] if seed >= 0 else 'cp932'
        self.lines = []
        self.words = [w for w in JP_WORDS + ASCII_WORDS if self.encodable(w)]

    def encodable(self, s):
        if self.enc in ('utf-16le', 'utf-16be'):
            return True
        if any('\ud800' <= c <= '\udfff' for c in s):
            return False
        try:
            if self.enc == 'cp932':
                s.encode('cp932')
            else:
                s.encode('utf-8')
            return True
        except UnicodeEncodeError:
            return False

    # -- small pieces
    def pick(self, seq):
        return self.r.choice(seq)

    def chance(self, p):
        return self.r.random() < p

    def sep(self):
        return self.r.choice([' ', ' ', ' ', ' ', '  ', '\t', ' \t '])

    def join(self, fields):
        out = fields[0]
        for f in fields[1:]:
            out += self.sep() + f
        if self.chance(0.05):
            out = self.r.choice([' ', '\t', '  ']) + out
        return out

    def int_text(self, v):
        """An integer written in one of the accepted (or a rejected) forms."""
        k = self.r.random()
        if k < 0.55:
            return str(v)
        if k < 0.62 and v >= 0:
            return '+' + str(v)
        if k < 0.68 and v >= 0:
            return '00' + str(v)
        if k < 0.85 and 0 <= v < 2**32:
            h = '%X' % v
            if self.chance(0.4):
                h = h.lower()
            return self.pick(['$', 'x', 'X', '0x', '0X']) + h
        if k < 0.88 and 0 < v < 2**31:
            return '-$' + '%x' % v
        # forms that read as 0
        return self.pick([str(v) + 'a', str(v) + '.0', '$', '0x', 'x', '$123456789',
                          '2147483648', '-2147483649', '+', '-', '1 2'[:1] + 'e1',
                          '$G', '０', str(v) + ',0'])

    def real_text(self, v=None):
        if v is None:
            v = self.pick([0, 1, -1, 5, 10.5, 100, -250.25, 1e-12, 1e3, 12345.678])
        k = self.r.random()
        if k < 0.7:
            return repr(float(v)) if self.chance(0.5) else ('%.17g' % v)
        if k < 0.8 and float(v).is_integer():
            return str(int(v))
        return self.pick(['1e3', '1E+2', '-0.5', '+2', '-0', '1,5', '.5', '5.', '1.2.3',
                          '0x10', 'inf', 'nan', '1e', '1e-12', '0.000000000001', '-1e-12',
                          '1.0e-13', '00012'])

    def word(self):
        return self.pick(self.words)

    def name(self):
        parts = [self.word() for _ in range(self.r.randint(0, 3))]
        if self.chance(0.3):
            parts.append(self.pick(['\t', '  ', ' "', '\x01', '\u3000', ' =', '\x0b', '\x0c',
                                    '\x1c', '\x1d', '\x1e', '\x1f', '\x7f']))
        if self.enc == 'cp932' and self.chance(0.1):
            # bytes that are no complete character in code page 932
            parts.insert(self.r.randint(0, len(parts)),
                         self.pick([RAW_LEAD, RAW_LEAD + ' ', RAW_LEAD + '"', RAW_LEAD + '\x7f',
                                    RAW_LEAD + '\t', RAW_LEAD + '=', RAW_SINGLE]))
        elif self.enc == 'utf-8-bom' and self.chance(0.1):
            # bytes that are no well-formed UTF-8
            parts.insert(self.r.randint(0, len(parts)), self.pick(RAW_UTF8) + self.pick(['', 'A']))
        return ''.join(parts) if self.chance(0.5) else ' '.join(parts)

    def add(self, line):
        self.lines.append(line)

    # -- attribute and state lines
    def layer_line(self):
        key = self.pick(['lg', 'ly'])
        ch = self.pick(LAYER_CHARS)
        f0 = key + ch
        if self.chance(0.1):
            f0 += self.pick(['1', 'x', 'F'])
        fields = [f0]
        if self.chance(0.6):
            fields.append(self.int_text(self.pick([0, 1, 2, 3, 4])))
        if self.chance(0.1):
            fields.append('9')
        line = self.join(fields)
        if self.chance(0.05):
            line = '"' + key + ' ' + ch
        self.add(line)

    def name_line(self):
        key = self.pick(['lgn', 'lyn'])
        k = self.r.random()
        if k < 0.5:
            line = key + self.join([self.name()] + [self.word() for _ in range(self.r.randint(0, 2))])
        elif k < 0.7:
            line = key + '"' + self.name() + '  ' + self.word()
        elif k < 0.8:
            line = key + self.word() + self.sep()
        elif k < 0.85:
            line = key
        elif k < 0.9:
            # a name of about 400 fields: those past the 400th are not part of it
            line = self.join([key + 'N'] + ['w%d' % i for i in range(1, self.r.randint(396, 404))])
        else:
            line = '"' + key + '  ' + self.name()
        self.add(line)

    def attr_line(self):
        key, pool = self.pick([('lc', COLOURS), ('lt', LTYPES), ('lw', WIDTHS),
                               ('pn', COLOURS)])
        v = self.pick(pool)
        k = self.r.random()
        if k < 0.85:
            fields = [key + self.int_text(v)]
            if key == 'lc' and self.chance(0.5):
                fields.append(self.int_text(self.r.randint(0, 0xFFFFFF)))
            if self.chance(0.05):
                fields += ['1', '2', '3']
            self.add(self.join(fields))
        elif k < 0.9:
            self.add('"' + key + ' ' + str(v))         # leading space before the number
        elif k < 0.95:
            self.add(key + '"' + str(v) + ' ')         # trailing space: not a number
        else:
            self.add(key + '=' + str(v))

    def text_kind_line(self):
        k = self.pick([0, 0, 0, 1, 2, 5, 10, 11, -1, 100])
        fields = ['cn' + self.int_text(k)]
        m = self.pick([0, 3, 4, 5])
        vals = [self.real_text(), self.real_text(), self.real_text(),
                self.int_text(self.pick(COLOURS)), '7']
        fields += vals[:m]
        self.add(self.join(fields))

    def header_line(self):
        key = self.pick(['hk', 'hs', 'hzs', 'hcw', 'hch', 'hcd', 'hcc', 'hcc', 'hcc', 'hn',
                         'hrgb', 'bz', 'file=', 'cc', 'cn$', 'z', 'hp', 'hhp', 'unknown'])
        if key == 'file=':
            self.add(self.pick(['', 'x', 'hk']) + 'file=' + self.name() + ' ' + self.word())
            return
        if key == 'cc':
            self.add(self.join(['cc' + self.pick(['0', '5', '8', '9', '-1', '', '12'])]
                               + ['1'] * self.r.randint(0, 3)))
            return
        if key == 'cn$':
            self.add(self.pick(['cn$', '"cn$', 'cn$"']) + self.name())
            return
        if key == 'z':
            z = self.pick(['z1', 'z2', 'z3', 'z4', 'z5', 'z6', 'z0', 'Z1'])
            self.add(self.join([z] + ['1'] * self.pick([0, 0, 3])))
            return
        if key == 'hp':
            f0 = 'hp' + self.pick(['1', '5', '99', '0', '100', '7-', '3ln', '4ci', '8ch',
                                   '2-ln', ''])
            self.add(self.join([f0] + [self.real_text() for _ in range(self.pick([0, 1, 2, 3]))]))
            return
        if key == 'hhp':
            f0 = 'hhp' + self.pick(['1', '12ln', '7', '4ci', '9ch', 'x', ''])
            self.add(self.join([f0] + [self.real_text() for _ in range(self.pick([0, 3]))]))
            return
        if key == 'unknown':
            f0 = self.pick(['xx', 'HK', 'l', 'c', 'p', 's', 'PL', '##', 'ci1', 'pt1', 'sl1'])
            self.add(self.join([f0] + [self.real_text() for _ in range(self.pick([0, 1, 2, 3, 4, 5]))]))
            return
        if key == 'hcc':
            n = self.pick([4, 10, 11, 11, 11, 12])
            self.add(self.join([key] + [self.int_text(self.pick(COLOURS)) for _ in range(n - 1)]))
            return
        if key == 'hrgb':
            n = self.pick([4, 8, 9, 20, 357, 358, 400, 420])
            self.add(self.join([key] + [str(self.r.randint(0, 0xFFFFFF)) for _ in range(n - 1)]))
            return
        n = self.pick([1, 2, 3, 4, 5, 10, 11, 16, 17, 18])
        self.add(self.join([key] + [self.real_text() for _ in range(n - 1)]))

    # -- entities
    def circle(self):
        n = self.pick([3, 4, 4, 4, 5, 6, 7, 8, 8, 9])
        line = self.join(['ci'] + [self.real_text() for _ in range(n - 1)])
        if self.chance(0.1):
            line += ' '
        self.add(line)

    def text(self, key=None):
        key = key or self.pick(TEXT_KEYS)
        k = self.r.random()
        nums = [self.real_text() for _ in range(4)]
        if self.chance(0.1):
            nums[self.r.randrange(4)] += self.pick(['\ud800', '\udc00', '\ud83d\ude00', '\u3000'])
        if k < 0.6:
            self.add(self.join([key] + nums) + self.sep() + '"' + self.name() + ' ' + self.word()
                     + self.pick(['', '', '\ud800', '\udbff"', '\udc00 x']))
        elif k < 0.7:
            self.add(self.join([key] + nums + [self.word()]))
        elif k < 0.75:
            self.add(self.join([key] + nums) + ' ')           # empty text, n = 6
        elif k < 0.82:
            self.add(self.join([key] + nums))                 # n = 5: ignored
        elif k < 0.9:
            self.add(self.join([key] + nums[:3]))             # n = 4: a plain line
        elif k < 0.95:
            self.add(self.join([key] + nums[:2]) + ' "' + nums[2] + ' x')   # n = 4
        else:
            self.add(self.join([key, nums[0], nums[1]]) + ' ' + nums[2] + '=' + nums[3] + ' y')

    def point(self):
        n = self.pick([2, 3, 3, 4, 5, 6, 6, 7])
        self.add(self.join(['pt'] + [self.real_text() for _ in range(n - 2)]
                           + [self.int_text(self.pick([1, 2, 3, 4]))]))

    def block(self):
        n = self.pick([2, 3, 4, 4, 5])
        fields = ['BL'] + [self.real_text() for _ in range(min(n - 1, 2))]
        if n >= 4:
            fields.append(self.word().replace(' ', '_') or 'b')
        if n >= 5:
            fields.append('extra')
        self.add(self.join(fields))

    def coincident_points(self, count):
        """Points that coincide, nearly coincide or lie apart."""
        base = [(0.0, 0.0), (5.0, 0.0), (5.0, 5.0), (0.0, 5.0), (1e-12, 0.0),
                (-3.25, 1e6), (1e-300, -1e-300)]
        deltas = [0.0, 0.0, 0.0, 1e-13, -1e-13, 1e-12, -1e-12, 9.99e-13, 1.01e-12, 2e-12,
                  1e-11, 5e-324, 1.0000000000000002e-12]
        anchors = self.r.sample(base, 3)
        pts = []
        for _ in range(count):
            ax, ay = self.pick(anchors)
            pts.append((ax + self.pick(deltas), ay + self.pick(deltas)))
        return pts

    def coord(self, v):
        k = self.r.random()
        if k < 0.5:
            return repr(v)
        if k < 0.8:
            return '%.17g' % v
        if k < 0.9:
            return '%.16e' % v
        return '%.12g' % v

    def solid(self):
        key = self.pick(['sl', 'sl', 'sl', 'sl', 'sc', 'se', 'so', 'sg'])
        if key == 'sl':
            n = self.pick([4, 5, 6, 7, 7, 7, 8, 9, 9, 9, 9, 10])
            pts = self.coincident_points(4)
            vals = [self.coord(c) for p in pts for c in p]
            fields = ['sl'] + vals[:min(n - 1, 8)]
            fields += ['0'] * (n - len(fields))
            if self.chance(0.05):
                fields[self.r.randint(1, len(fields) - 1)] = self.pick(['.5', '5.', '1,0', 'x'])
            self.add(self.join(fields))
        else:
            n = self.pick([4, 8, 9, 9, 10])
            self.add(self.join([key] + [self.real_text() for _ in range(n - 1)]))

    def plain_line(self):
        k = self.r.random()
        if k < 0.8:
            self.add(self.join([self.real_text() for _ in range(4)]))
        elif k < 0.9:
            # keywords whose rule takes any field count, and some that need more
            self.add(self.join([self.pick(['a', 'pt', 'hs', 'hcw', 'hn', 'hrgb', 'sc', 'so',
                                           'z6', 'BL1', 'ci', '#1', 'msg1', 'lcx', 'lt', 'lw',
                                           'ly', 'lg', 'lgn', 'cn', 'cn$', 'cc', 'pn', 'pnt',
                                           'z1', 'pl', 'msg', '#', 'bz', 'hhp', 'hp', 'hpx',
                                           'hk', 'hzs', 'BL', 'sl', 'cs', 'xfile=', 'ch'])]
                               + [self.real_text() for _ in range(3)]))
        elif k < 0.95:
            self.add(self.join([self.real_text() for _ in range(4)]) + self.sep())  # five fields
        else:
            self.add(self.join([self.real_text() for _ in range(3)]) + self.sep())  # empty fourth

    def entity(self):
        self.pick([self.circle, self.text, self.point, self.block, self.solid,
                   self.plain_line, self.plain_line])()

    # -- structures
    def polyline(self):
        self.add(self.pick(['pl', 'pl', 'pl 1 2 3']))
        for _ in range(self.r.randint(0, 4)):
            if self.chance(0.2):
                self.attr_line()
            self.plain_line()
        self.end_structure()

    def dimension(self):
        self.add(self.pick(['msg', 'msg', 'msg 1', 'msg 1 2 3']))
        for _ in range(self.pick([0, 1, 1, 1, 2])):
            if self.chance(0.3):
                self.pick([self.attr_line, self.layer_line, self.header_line])()
            self.plain_line()
        if self.chance(0.3):
            self.attr_line()
        if self.chance(0.7):
            self.text('cs')
        else:
            self.end_structure()

    def end_structure(self):
        self.pick([lambda: self.add('#'), lambda: self.add('# 1 2 3'), self.attr_line,
                   self.layer_line, self.text_kind_line, lambda: self.add('msg'),
                   lambda: self.add('pl'), self.entity, lambda: None])()

    def noise(self):
        self.add(self.pick(['', ' ', '\t', '   \t ', '\x01', '\x1e', '\x0c', '"', '=',
                            ' "', '#', ' # ', 'pl', '\x00'[:0]]))

    def long_line(self):
        key = self.pick(['sl', 'xx', 'hs', 'ci', 'pt'])
        n = self.pick([399, 400, 401, 405])
        self.add(self.join([key] + ['1'] * (n - 1)) + self.pick(['', ' ']))

    def chaos(self):
        """A keyword followed by a jumble of numbers, words, quotes, '=' and controls."""
        key = self.pick(KEYWORDS) + self.pick(['', '', '', '1', 'A', '"', '=', ' ', '\t'])
        line = key
        for _ in range(self.r.randint(0, 10)):
            line += self.pick([' ', ' ', '\t', '  ', '', '"', '=', '\x01', '\u3000'])
            line += self.pick([self.real_text(), self.int_text(self.pick(COLOURS)), self.word()])
        self.add(line)

    def burst(self):
        """Over a thousand entities in a row, past the lists' growth step."""
        line = self.pick(['0 0 1 1', 'ci 0 0 1', 'pt 1 2', 'sl 0 0 1 1', 'ch 0 0 1 0 "t'])
        for _ in range(self.r.randint(990, 1110)):
            self.add(line)

    def dense_run(self):
        """Several hundred short entity lines of many forms, mostly plain
        lines, with now and then an attribute or layer line or a structure
        among them: a large drawing of many entities in few bytes whose
        attributes still change from entity to entity."""
        forms = [
            lambda: '%d %d %d %d' % tuple(self.r.randint(-99, 999) for _ in range(4)),
            lambda: '%d %d %d %d' % tuple(self.r.randint(-99, 999) for _ in range(4)),
            lambda: '%d.5 %d %d %d.25' % tuple(self.r.randint(-9, 99) for _ in range(4)),
            lambda: '%d %d %d %d' % (0, 0, 0, 0),
            lambda: 'ci %d %d %d' % tuple(self.r.randint(1, 99) for _ in range(3)),
            lambda: 'ci %d %d %d 0 90 1 0' % tuple(self.r.randint(1, 99) for _ in range(3)),
            lambda: 'pt %d %d' % tuple(self.r.randint(0, 99) for _ in range(2)),
            lambda: 'sl %d %d %d %d 1 1' % tuple(self.r.randint(0, 9) for _ in range(4)),
            lambda: 'ch %d %d 1 0 "t%d' % tuple(self.r.randint(0, 99) for _ in range(3)),
        ]
        weights = [30, 30, 6, 1, 8, 3, 8, 3, 3]
        for _ in range(self.r.randint(300, 900)):
            k = self.r.random()
            if k < 0.02:
                self.pick([self.attr_line, self.layer_line, self.attr_line])()
            elif k < 0.022:
                self.pick([self.polyline, self.dimension, self.text_kind_line, self.chaos])()
            else:
                self.add(self.r.choices(forms, weights)[0]())

    # -- whole file
    def build_large(self, min_bytes):
        """A drawing of at least `min_bytes` bytes: the steps of build, among
        which dense runs make up most of the lines."""
        makers = [(self.layer_line, 12), (self.name_line, 2), (self.attr_line, 14),
                  (self.text_kind_line, 4), (self.header_line, 6), (self.entity, 40),
                  (self.polyline, 5), (self.dimension, 6), (self.noise, 3),
                  (self.long_line, 0.2), (self.burst, 0.1), (self.chaos, 4),
                  (self.dense_run, 3)]
        funcs = [m for m, _ in makers]
        weights = [w for _, w in makers]
        # Every encoding takes at least a byte per character.
        chars = 0
        while chars < min_bytes:
            before = len(self.lines)
            self.r.choices(funcs, weights)[0]()
            chars += sum(len(line) + 1 for line in self.lines[before:])
        return self.encode()

    def build(self):
        r = self.r
        self.add(self.pick(['file=C:\\jww\\' + self.name() + '.jww', 'hk 0', 'hzs 594 420',
                            'lg0 2', 'bz']))
        steps = r.randint(150, 450)
        makers = [(self.layer_line, 12), (self.name_line, 6), (self.attr_line, 14),
                  (self.text_kind_line, 4), (self.header_line, 8), (self.entity, 40),
                  (self.polyline, 5), (self.dimension, 6), (self.noise, 3),
                  (self.long_line, 0.5), (self.burst, 0.1), (self.chaos, 8)]
        funcs = [m for m, _ in makers]
        weights = [w for _, w in makers]
        for _ in range(steps):
            r.choices(funcs, weights)[0]()
        return self.encode()

    def encode(self):
        r = self.r
        parts = []
        for line in self.lines:
            if not self.encodable(line):
                line = line.encode('ascii', 'ignore').decode('ascii')
            parts.append(line)
            parts.append(r.choice(['\r\n', '\r\n', '\n', '\n', '\r', '\r\r\n', '\n\n']))
        if r.random() < 0.3:
            parts.pop()          # no line end after the last line
        if r.random() < 0.1:
            parts.insert(r.randint(len(parts) * 3 // 4, len(parts)), '\0')
        text = ''.join(parts)
        # The stand-ins for raw bytes split the text; the pieces between them
        # are encoded whole.
        if self.enc == 'cp932':
            data = b''.join(RAW_BYTES.get(p) or p.encode('cp932')
                            for p in _RAW_SPLIT.split(text))
        elif self.enc == 'utf-8-bom':
            data = b'\xef\xbb\xbf' + b''.join(RAW_UTF8_BYTES.get(p) or p.encode('utf-8')
                                               for p in _RAW_UTF8_SPLIT.split(text))
        elif self.enc == 'utf-8':
            data = text.encode('utf-8')
        elif self.enc == 'utf-16le':
            data = b'\xff\xfe' + text.encode('utf-16-le', 'surrogatepass')
        else:
            data = b'\xfe\xff' + text.encode('utf-16-be', 'surrogatepass')
        return data


def generate(seed):
    """(bytes, encoding name) of the drawing of one seed."""
    g = Gen(seed)
    return g.build(), g.enc


def generate_large(seed, min_bytes):
    """(bytes, encoding name) of a large drawing of at least min_bytes bytes."""
    g = Gen(seed)
    return g.build_large(min_bytes), g.enc


def main(argv):
    large = None
    if len(argv) == 4 and argv[0] == '--large':
        large = int(argv[1])
        argv = argv[2:]
    if len(argv) != 2:
        sys.stderr.write('usage: gen_random.py [--large BYTES] SEED OUTFILE\n')
        return 2
    if large is not None:
        data, _ = generate_large(int(argv[0]), large)
    else:
        data, _ = generate(int(argv[0]))
    with open(argv[1], 'wb') as f:
        f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
