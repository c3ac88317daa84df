#!/usr/bin/env python3
"""Reference model of the element counter, written independently of the C++ code.

It reads a JWC_TEMP.TXT file into a small drawing store, counts the entities
into the five grids and the thirteen summary labels, and lays out each of the
ten pages as the cells that the export writes with the anchor at A1: the six
count pages, block names, texts, line lengths and solid areas.

    oracle.py [--page N] FILE

prints the same text as `jwcount-cli [--page N] FILE`.

Text is kept as UTF-16 code units: characters outside the BMP are held as two
surrogate code points, so that indexes and lengths count code units.
"""

import re
import math
import sys

MAX_FIELDS = 400
RGB_SLOTS = 356

# ---------------------------------------------------------------------------
# Numbers


_HEX = re.compile(r'[0-9A-Fa-f]{1,8}\Z', re.ASCII)
_DEC = re.compile(r'[0-9]+\Z', re.ASCII)
_REAL = re.compile(r' *[+-]?[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\Z', re.ASCII)


def _wrap32(v):
    v &= 0xFFFFFFFF
    return v - 0x100000000 if v >= 0x80000000 else v


def text_to_int(s):
    """Integer of a text; 0 for anything that is not entirely a valid integer."""
    if not s:
        return 0
    i = 0
    while i < len(s) and s[i] == ' ':
        i += 1
    s = s[i:]
    neg = False
    if s[:1] in ('+', '-'):
        neg = s[0] == '-'
        s = s[1:]
    digits = None
    for prefix in ('0x', '0X', '$', 'x', 'X'):
        if s.startswith(prefix):
            digits = s[len(prefix):]
            break
    if digits is not None:
        if not _HEX.match(digits):
            return 0
        v = _wrap32(int(digits, 16))
        return _wrap32(-v) if neg else v
    if not _DEC.match(s):
        return 0
    v = int(s)
    if neg:
        v = -v
    if v < -2**31 or v > 2**31 - 1:
        return 0
    return v


def text_to_float(s):
    """Real of a text; 0 for anything that is not entirely a valid real."""
    if not _REAL.match(s):
        return 0.0
    v = float(s)
    # a value beyond the range of a double is no valid real
    return 0.0 if v in (float('inf'), float('-inf')) else v


def hex_digit(ch):
    """Value of "$" followed by ch, 0 for a character that is no hex digit."""
    return text_to_int('$' + ch)


# ---------------------------------------------------------------------------
# Loading


def to_units(text):
    """Split characters outside the BMP into surrogate code points."""
    out = []
    for c in text:
        o = ord(c)
        if o >= 0x10000:
            o -= 0x10000
            out.append(chr(0xD800 + (o >> 10)))
            out.append(chr(0xDC00 + (o & 0x3FF)))
        else:
            out.append(c)
    return ''.join(out)


def from_units(s):
    """Join surrogate pairs again; a lone surrogate, which UTF-8 cannot carry,
    becomes U+FFFD."""
    return s.encode('utf-16-le', 'surrogatepass').decode('utf-16-le', 'replace')


# Code page 932 as the reader decodes it. Bytes 81-9F and E0-FC are lead
# bytes: a lead byte takes the byte after it as its trail byte, whatever that
# byte is, except a line end (CR, LF), NUL, or the end of the text; a lead byte
# and trail byte that make no character, and a lead byte without a trail
# byte, are U+30FB. Every other byte is a character on its own: 00-7F as
# ASCII, A1-DF the half-width katakana, 80 U+0080, A0 U+F8F0, FD-FF U+F8F1 to
# U+F8F3. Python's cp932 codec holds the same characters, so it serves for the
# single bytes and the pairs that are characters.
CP932_NO_CHAR = '\u30fb'
_CP932_PIECE = re.compile(rb'([^\x81-\x9f\xe0-\xfc]+)|([\x81-\x9f\xe0-\xfc])([^\x00\n\r]?)',
                          re.S)


def decode_cp932(data):
    out = []
    for m in _CP932_PIECE.finditer(data):
        if m.group(1) is not None:
            out.append(m.group(1).decode('cp932'))
            continue
        pair = m.group(2) + m.group(3)
        try:
            ch = pair.decode('cp932') if len(pair) == 2 else CP932_NO_CHAR
        except UnicodeDecodeError:
            ch = CP932_NO_CHAR
        out.append(ch)
    return ''.join(out)


def decode_file(data):
    """(text as code units, read as UTF-8) for the bytes of a temp file."""
    if data[:3] == b'\xef\xbb\xbf':
        # Python's 'replace' gives one U+FFFD per maximal ill-formed subpart,
        # the Unicode standard's recommended practice that the reader follows.
        return to_units(data[3:].decode('utf-8', 'replace')), True
    if data[:2] in (b'\xff\xfe', b'\xfe\xff'):
        body = data[2:]
        odd = len(body) % 2
        codec = 'utf-16-le' if data[0] == 0xFF else 'utf-16-be'
        text = to_units(body[:len(body) - odd].decode(codec, 'surrogatepass'))
        return text + ('\ufffd' if odd else ''), False
    return decode_cp932(data), False


def split_lines(text):
    nul = text.find('\0')
    if nul >= 0:
        text = text[:nul]
    lines = []
    start = 0
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '\r' or c == '\n':
            lines.append(text[start:i])
            if c == '\r' and i + 1 < n and text[i + 1] == '\n':
                i += 1
            start = i + 1
        i += 1
    if start < n:
        lines.append(text[start:])
    return lines


# ---------------------------------------------------------------------------
# Tokenizer


def _is_high(c):
    return '\ud800' <= c <= '\udbff'


def _is_low(c):
    return '\udc00' <= c <= '\udfff'


def tokenize(line):
    """The fields of one line and their count n."""
    fields = ['']
    split = True
    i = 0
    L = len(line)
    while i < L:
        c = line[i]
        if _is_high(c) and i + 1 < L and _is_low(line[i + 1]):
            c = line[i:i + 2]
            i += 2
        else:
            i += 1
        if split and c == '"':
            split = False
            continue
        if split and c == '=':
            fields[-1] += c
            split = False
            continue
        if split and c in (' ', '\t'):
            if fields[-1] != '':
                fields.append('')
            continue
        if len(c) == 1 and c < ' ':
            continue
        fields[-1] += c
    fields = fields[:MAX_FIELDS]
    return fields, len(fields)


# ---------------------------------------------------------------------------
# Store and reader

KIND_NAMES = {1: 'line', 2: 'circle', 3: 'arc', 4: 'text', 5: 'point', 6: 'mark',
              7: 'dim', 8: 'block', 9: 'sld2', 10: 'sld3', 11: 'sld4', 12: 'sldC',
              13: 'sldE', 14: 'sldO', 15: 'sldG'}
TEXT_CODES = {'ch': 0, 'cv': 1, 'cs': 2, 'cr': 3, 'co': 4, 'cp': 5, 'ct': 6,
              'ck': 7, 'cz': 8, 'c2': 9}


class Attr:
    __slots__ = ('IPNo', 'LGrp', 'Lay', 'Col', 'Ltp', 'Wid', 'Attr')

    def __init__(self, ipno=0, lgrp=0, lay=0, col=1, ltp=1, wid=0, attr=0):
        self.IPNo, self.LGrp, self.Lay = ipno, lgrp, lay
        self.Col, self.Ltp, self.Wid, self.Attr = col, ltp, wid, attr

    def copy(self):
        return Attr(self.IPNo, self.LGrp, self.Lay, self.Col, self.Ltp, self.Wid, self.Attr)


class Store:
    """The parts of the drawing store that the reader fills."""

    def __init__(self):
        self.flg = dict(LGrp=True, Lay=True, Col=True, Ltp=True, Wid=True, Mjs=True)
        self.w_IPNo = 0
        self.w_LGrp = self.w_Lay = 0
        self.w_Col, self.w_Ltp, self.w_Wid = 1, 1, 0
        self.w_Mjs = 1
        self.w_MjsW, self.w_MjsH, self.w_MjsD, self.w_MjsC = 2.0, 2.0, 0.0, 1
        self.w_Mbs = 0
        self.w_Font = '<ＭＳ ゴシック>'
        self.w_Attr = 0
        self.w_CrvNo = 0
        self.w_CrvFl = False
        self.w_DimFl = False
        self.w_PtCol = 1
        self.w_SlCol = 0
        self.MojiCode = False
        self.Jikukaku = 0.0
        self.ZumenFile = ''
        self.LGrpScale = [1.0] * 16
        self.ZumenXsize, self.ZumenYsize = 1189.0, 841.0
        self.Mojisyu = {k: [3.0, 3.0, 0.0, 2] for k in range(1, 11)}  # mw mh md mc
        self.RGB = [0] * RGB_SLOTS
        self.Zusun = False
        self.Area = (0.0, 0.0, 0.0, 0.0)
        self.CurLGrp = self.CurLay = 0
        self.CurCol, self.CurLtp, self.CurWid = 1, 1, 0
        self.CurMjs = 1
        self.CurMjsW, self.CurMjsH, self.CurMjsD, self.CurMjsC = 2.0, 2.0, 0.0, 1
        self.CurFont = ''
        self.IPoints = {}
        self.IPointN = 0
        self.WidF = False
        self.LGrpStat = [0] * 16
        self.LGrpName = [''] * 16
        self.LayStat = [0] * 256
        self.LayName = [''] * 256
        self.EntSunLine = (Attr(), 0.0, 0.0, 1.0, 0.0)
        # entity order list: (kind, record); a record is (att, extra)
        self.ents = []
        self.counts = {k: 0 for k in range(1, 16)}

    # -- helpers
    def cur_attr(self):
        return Attr(self.w_IPNo, self.w_LGrp, self.w_Lay, self.w_Col, self.w_Ltp,
                    self.w_Wid, self.w_Attr)

    def store(self, kind, att, extra=None):
        self.ents.append((kind, att, extra))
        self.counts[kind] += 1
        self.w_Attr = 0
        self.w_IPNo = 0
        if kind != 1:
            self.w_CrvFl = False
            self.w_DimFl = False

    def text_colour_and_sizes(self):
        cn = self.w_Mjs
        if 1 <= cn <= 10:
            mw, mh, md, mc = self.Mojisyu[cn]
            return mc, (mw, mh, md)
        return self.w_MjsC, (self.w_MjsW, self.w_MjsH, self.w_MjsD)

    # -- reader
    def read_file(self, path):
        try:
            with open(path, 'rb') as f:
                data = f.read()
        except OSError:
            return False
        text, utf8 = decode_file(data)
        self.MojiCode = utf8
        for line in split_lines(text):
            self.read_line(line)
        return False

    def read_line(self, line):
        F, n = tokenize(line)
        if n == 1 and F[0] == '':
            return
        f0 = F[0]

        def real(k):
            return text_to_float(F[k])

        def integer(k):
            return text_to_int(F[k])

        if 'file=' in f0:
            self.ZumenFile = f0[5:]
        elif f0 == 'hk' and n >= 2:
            self.Jikukaku = real(1)
        elif f0 == 'hs' and n >= 17:
            self.LGrpScale = [real(k) for k in range(1, 17)]
        elif f0 == 'hzs' and n >= 3:
            self.ZumenXsize, self.ZumenYsize = real(1), real(2)
        elif f0 in ('hcw', 'hch', 'hcd', 'hcc') and n >= 11:
            slot = ('hcw', 'hch', 'hcd', 'hcc').index(f0)
            for k in range(1, 11):
                self.Mojisyu[k][slot] = integer(k) if slot == 3 else real(k)
        elif f0 == 'bz':
            self.Zusun = True
        elif f0 == 'hn' and n >= 5:
            self.Area = (real(1), real(2), real(3), real(4))
        elif f0 == 'hrgb' and n >= 9:
            for k in range(1, min(n, RGB_SLOTS + 1)):
                self.RGB[k - 1] = integer(k)
        elif f0.startswith('lgn'):
            self.LGrpName[self.w_LGrp] = self._name(F, n)
        elif f0.startswith('lyn'):
            self.LayName[self.w_LGrp * 16 + self.w_Lay] = self._name(F, n)
        elif f0.startswith('lg'):
            g = self._digit(f0)
            if self.flg['LGrp']:
                self.CurLGrp = g
                self.flg['LGrp'] = False
            self.w_LGrp = g
            if n >= 2:
                self.LGrpStat[g] = integer(1)
            self.w_CrvFl = False
        elif f0.startswith('ly'):
            l = self._digit(f0)
            if self.flg['Lay']:
                self.CurLay = l
                self.flg['Lay'] = False
            self.w_Lay = l
            if n >= 2:
                self.LayStat[self.w_LGrp * 16 + self.w_Lay] = integer(1)
            self.w_CrvFl = False
        elif f0.startswith('lc'):
            v = text_to_int(f0[2:])
            if self.flg['Col']:
                self.CurCol = v
                self.flg['Col'] = False
            self.w_Col = v
            self.w_CrvFl = False
            if self.w_Col == 10 and n >= 2:
                self.w_SlCol = integer(1)
        elif f0.startswith('lt'):
            v = text_to_int(f0[2:])
            if self.flg['Ltp']:
                self.CurLtp = v
                self.flg['Ltp'] = False
            self.w_Ltp = v
            self.w_CrvFl = False
        elif f0.startswith('lw'):
            v = text_to_int(f0[2:])
            if self.flg['Wid']:
                self.CurWid = v
                self.flg['Wid'] = False
            self.w_Wid = v
            self.w_CrvFl = False
            self.WidF = True
        elif f0.startswith('cn$'):
            s = f0[3:]
            if self.CurFont == '':
                self.CurFont = s
            self.w_Font = s
            self.w_CrvFl = False
        elif f0.startswith('cn'):
            k = text_to_int(f0[2:])
            if self.flg['Mjs']:
                self.CurMjs = k
                if k == 0 and n >= 5:
                    self.CurMjsW, self.CurMjsH, self.CurMjsD = real(1), real(2), real(3)
                    self.CurMjsC = integer(4)
                self.flg['Mjs'] = False
            self.w_Mjs = k
            if k == 0 and n >= 5:
                self.w_MjsW, self.w_MjsH, self.w_MjsD = real(1), real(2), real(3)
                self.w_MjsC = integer(4)
            self.w_CrvFl = False
        elif f0.startswith('cc'):
            v = text_to_int(f0[2:3])
            self.w_Mbs = v if 0 <= v <= 8 else 0
            self.w_CrvFl = False
        elif f0 in ('z1', 'z2', 'z3', 'z4', 'z5'):
            self.w_Attr |= 1 << (int(f0[1]) - 1)
        elif f0.startswith('pn'):
            self.w_PtCol = text_to_int(f0[2:])
            self.w_CrvFl = False
        elif f0 == 'pl':
            self.w_CrvNo += 1
            self.w_CrvFl = True
            self.w_DimFl = False
        elif f0 == 'msg':
            self.w_DimFl = True
            self.w_CrvFl = False
        elif f0 == '#':
            self.w_CrvFl = False
            self.w_DimFl = False
        elif f0.startswith('hp') and n >= 3:
            self._ind_point(f0, real(1), real(2))
        elif f0.startswith('hhp'):
            ln = len(f0)
            for suf in ('ln', 'ci', 'ch'):
                p = f0.find(suf)
                if p >= 3:
                    ln = p - 3
            self.w_IPNo = text_to_int(f0[3:3 + ln])
        elif f0 == 'ci' and n == 4:
            self.store(2, self.cur_attr(), (real(1), real(2), real(3)))
        elif f0 == 'ci' and n >= 8:
            self.store(3, self.cur_attr(), tuple(real(k) for k in range(1, 8)))
        elif f0 in TEXT_CODES and n >= 6:
            if self.w_DimFl and f0 == 'cs':
                att = self.cur_attr()
                txt_att = att.copy()
                txt_att.Col, sizes = self.text_colour_and_sizes()
                self.store(7, att, (self.EntSunLine, txt_att, sizes, F[5], self.w_Font,
                                    self.w_Mbs, self.w_Mjs))
            else:
                att = self.cur_attr()
                att.Col, sizes = self.text_colour_and_sizes()
                self.store(4, att, (TEXT_CODES[f0], sizes, F[5], self.w_Font,
                                    self.w_Mbs, self.w_Mjs))
        elif f0 == 'pt' and n == 3:
            att = self.cur_attr()
            att.Col = self.w_PtCol
            self.store(5, att, (real(1), real(2)))
        elif f0 == 'pt' and n >= 6:
            att = self.cur_attr()
            att.Col = self.w_PtCol
            self.store(6, att, (real(1), real(2), real(3), real(4), integer(5)))
        elif f0 == 'BL' and n >= 4:
            self.store(8, self.cur_attr(), (real(1), real(2), F[3]))
        elif f0 == 'sl' and n == 5:
            self.store(9, self.cur_attr(), (self.w_SlCol, real(1), real(2), real(3), real(4)))
        elif f0 == 'sl' and (n == 7 or n >= 9):
            self._polygon_solid(F, n)
        elif f0 in ('sc', 'se', 'so', 'sg') and n >= 9:
            kind = {'sc': 12, 'se': 13, 'so': 14, 'sg': 15}[f0]
            vals = tuple(real(k) for k in range(1, 8))
            last = integer(8) if kind in (12, 13) else real(8)
            self.store(kind, self.cur_attr(), (self.w_SlCol,) + vals + (last,))
        elif n == 4:
            coords = tuple(real(k) for k in range(4))
            if self.w_DimFl:
                self.EntSunLine = (self.cur_attr(),) + coords
                self.w_Attr = 0
                self.w_IPNo = 0
            else:
                crv = self.w_CrvNo if self.w_CrvFl else 0
                self.store(1, self.cur_attr(), (crv,) + coords)

    @staticmethod
    def _name(F, n):
        return F[0][3:] + ''.join(' ' + F[k] for k in range(1, n))

    @staticmethod
    def _digit(f0):
        v = hex_digit(f0[2:3]) if len(f0) > 2 else 0
        return v if 0 <= v <= 15 else 0

    def _ind_point(self, f0, x, y):
        s = f0[2:]
        sta = 0
        for code, suf in ((1, '-'), (2, 'ln'), (3, 'ci'), (4, 'ch')):
            p = f0.find(suf)
            if p >= 0:
                s = f0[2:2 + max(p - 2, 0)]
                sta = code
        i = text_to_int(s)
        if 1 <= i <= 99:
            self.IPoints[i] = (True, x, y, sta)
            self.IPointN += 1

    def _polygon_solid(self, F, n):
        def pt(k):
            return (text_to_float(F[2 * k - 1]), text_to_float(F[2 * k]))

        def co(a, b):
            return abs(a[0] - b[0]) <= 1e-12 and abs(a[1] - b[1]) <= 1e-12

        col = self.w_SlCol
        p1, p2, p3 = pt(1), pt(2), pt(3)
        if n == 7:
            if co(p1, p2):
                kind, pts = 9, (p1, p3)
            elif co(p2, p3):
                kind, pts = 9, (p1, p2)
            else:
                kind, pts = 10, (p1, p2, p3)
        else:
            p4 = pt(4)
            if co(p1, p2) and co(p1, p3):
                kind, pts = 9, (p1, p4)
            elif co(p2, p3) and co(p2, p4):
                kind, pts = 9, (p1, p2)
            elif co(p1, p2) and co(p3, p4):
                kind, pts = 9, (p1, p3)
            elif co(p4, p1) or co(p4, p2) or co(p4, p3):
                kind, pts = 10, (p1, p2, p3)
            elif co(p3, p1) or co(p3, p2):
                kind, pts = 10, (p1, p2, p4)
            elif co(p2, p1):
                kind, pts = 10, (p1, p3, p4)
            else:
                kind, pts = 11, (p1, p2, p3, p4)
        self.store(kind, self.cur_attr(), (col,) + pts)


def read(path):
    st = Store()
    st.read_file(path)
    return st


# ---------------------------------------------------------------------------
# Counting pass

HEADERS = ['線', '円弧', '文字', '点', '点マ', '寸法', 'BLOCK', '線SLD', '３SLD',
           '４SLD', '円SLD', '円周S', '円環S']
KIND_COLUMN = {1: 1, 2: 2, 3: 2, 4: 3, 5: 4, 6: 5, 7: 6, 8: 7, 9: 8, 10: 9, 11: 10,
               12: 11, 13: 12, 14: 13, 15: 13}
HEX_UP = '0123456789ABCDEF'
LABELS = [('線データ数：', (1,)), ('円・円弧・楕円・楕円弧データ数：', (2, 3)),
          ('文字データ数：', (4,)), ('点データ数：', (5,)), ('点マーカデータ数：', (6,)),
          ('寸法図形データ数：', (7,)), ('ブロックデータ数：', (8,)),
          ('線形ソリッド図形データ数：', (9,)), ('三角形ソリッド図形データ数：', (10,)),
          ('四角形ソリッド図形データ数：', (11,)), ('円ソリッド図形データ数：', (12,)),
          ('円周ソリッド図形データ数：', (13,)), ('円環ソリッド図形データ数：', (14, 15))]
PAGE1_NAMES = ['線', '円・円弧・楕円・楕円弧', '文字', '点', '点マーカ', '寸法図形',
               'ブロック図形', '線形ソリッド', '三角形ソリッド', '四角形ソリッド',
               '円ソリッド', '円周ソリッド', '円環ソリッド']
NCOL = 14


def _grid(rows):
    return [[''] * NCOL for _ in range(rows)]


class SparseGrid:
    """A grid of 14 columns whose untouched rows are empty but for their title."""

    def __init__(self, nrows, title):
        self.nrows = nrows
        self.rows = {}
        self.title = title

    def __len__(self):
        return self.nrows

    def __getitem__(self, r):
        row = self.rows.get(r)
        if row is None:
            row = self.rows[r] = [self.title(r)] + [''] * (NCOL - 1)
        return row

    def peek(self, r):
        return self.rows.get(r) or [self.title(r)] + [''] * (NCOL - 1)


def colour_row(c):
    if 1 <= c <= 10:
        return c
    if 101 <= c <= 356:
        return c - 90
    return 267


def ltype_row(t):
    if 1 <= t <= 19:
        return t
    if 31 <= t <= 62:
        return t - 11
    return 52


def width_row(w):
    return w + 1 if 0 <= w <= 30000 else 30002


class Counts:
    def __init__(self, st):
        self.labels = [cap + str(sum(st.counts[k] for k in kinds)) for cap, kinds in LABELS]
        sg1, sg2, sg3, sg4 = _grid(290), _grid(18), _grid(269), _grid(54)
        # the width grid has 30004 rows: only the rows that hold something are kept
        sg5 = SparseGrid(30004, lambda r: {0: '', 30002: '？', 30003: '合計'}.get(r, str(r - 1)))
        for g in (sg1, sg2, sg3, sg4, sg5):
            g[0][1:] = HEADERS
        sg5[0][0] = '線幅'
        for g in range(16):
            for l in range(16):
                sg1[g * 18 + l + 1][0] = HEX_UP[g] + '-' + HEX_UP[l]
            sg1[g * 18 + 17][0] = HEX_UP[g] + '－計'
            sg2[g + 1][0] = '[' + HEX_UP[g] + ']'
        sg1[289][0] = sg2[17][0] = '合計'
        for r in range(1, 11):
            sg3[r][0] = '線色%d' % r
        for r in range(11, 267):
            sg3[r][0] = 'SXF%d' % (r - 10)
        sg3[267][0], sg3[268][0] = '？', '合計'
        for r in range(1, 20):
            sg4[r][0] = '線種%d' % r
        for r in range(20, 52):
            sg4[r][0] = 'SXF%d' % (r - 19)
        sg4[52][0], sg4[53][0] = '？', '合計'

        def bump(grid, r, c):
            grid[r][c] = str(text_to_int(grid[r][c]) + 1)

        for kind, att, _ in st.ents:
            c = KIND_COLUMN[kind]
            if 0 <= att.LGrp <= 15 and 0 <= att.Lay <= 15:
                bump(sg1, att.LGrp * 18 + att.Lay + 1, c)
            bump(sg3, colour_row(att.Col), c)
            bump(sg4, ltype_row(att.Ltp), c)
            bump(sg5, width_row(att.Wid), c)

        def total(grid, first, last):
            return str(sum(text_to_int(grid[r][c]) for r in range(first, last + 1)))

        for c in range(1, NCOL):
            sg1[289][c] = total(sg1, 1, 288)
            for g in range(16):
                sg1[g * 18 + 17][c] = total(sg1, g * 18 + 1, g * 18 + 16)
            sg3[268][c] = total(sg3, 1, 267)
            sg4[53][c] = total(sg4, 1, 52)
            sg5[30003][c] = str(sum(text_to_int(sg5[r][c]) for r in sg5.rows if 1 <= r <= 30002))
            for g in range(16):
                sg2[g + 1][c] = sg1[g * 18 + 17][c]
            sg2[17][c] = sg1[289][c]
        self.grids = [sg1, sg2, sg3, sg4, sg5]


# ---------------------------------------------------------------------------
# Page layout at A1


# Pages 7 and 8: block references by name, texts (kind 4) by their text.
HEX_HEADERS = ['[%s]' % HEX_UP[g] for g in range(16)]


def name_page(st, title, kind, keep):
    """Rows of a page of names: one per distinct name in code-unit order, then
    合計. Group columns: the count, or empty; 合計 writes every count."""
    by_name = {}
    total = [0] * 17
    for k, att, extra in st.ents:
        if k != kind:
            continue
        name = extra[2]  # the text of a text, the name of a block
        if not keep(name):
            continue
        row = by_name.setdefault(name, [0] * 17)
        for r in (row, total):
            r[0] += 1
            if 0 <= att.LGrp <= 15:
                r[1 + att.LGrp] += 1
    rows = [[title, '個数'] + HEX_HEADERS]
    for name in sorted(by_name):  # code units: the model's strings hold them
        n = by_name[name]
        rows.append([name, str(n[0])] + [str(v) if v else '' for v in n[1:]])
    rows.append(['合計', str(total[0])] + [str(v) for v in total[1:]])
    return rows


# Pages 9 and 10: lengths of lines, circles and arcs by layer, colour row and
# line type row; areas of polygon solids by layer and colour (row, and the
# RGB value for colour 10), round solids in a row of their own. Each entity's
# value is computed here its own way (an arc by quadrature), summed in entity
# order, and rounded half away from zero on the millimetre value.

def _finite(*vs):
    return all(math.isfinite(v) for v in vs)


def _or_zero(v):
    return v if math.isfinite(v) else 0.0


# Gauss-Legendre nodes and weights on [-1, 1], ten points.
_GL = [(-0.9739065285171717, 0.0666713443086881), (-0.8650633666889845, 0.1494513491505806),
       (-0.6794095682990244, 0.2190863625159820), (-0.4333953941292472, 0.2692667193099963),
       (-0.1488743389816312, 0.2955242247147529), (0.1488743389816312, 0.2955242247147529),
       (0.4333953941292472, 0.2692667193099963), (0.6794095682990244, 0.2190863625159820),
       (0.8650633666889845, 0.1494513491505806), (0.9739065285171717, 0.0666713443086881)]


def _speed_integral(a, b, he):
    """The integral of sqrt(sin^2 t + he^2 cos^2 t) over [a, b], b - a at most
    a quarter turn with no multiple of pi/2 inside: panels that shrink
    geometrically towards both ends, where a flat ellipse bends sharply."""
    f = lambda t: math.sqrt(math.sin(t) ** 2 + (he * math.cos(t)) ** 2)
    edges = [a, b]
    h = b - a
    for k in range(1, 48):
        d = h * 0.5 ** k
        edges += [a + d, b - d]
    for k in range(1, 32):
        edges.append(a + h * k / 32)
    edges = sorted(set(e for e in edges if a <= e <= b))
    total = 0.0
    for lo, hi in zip(edges, edges[1:]):
        m, r = (lo + hi) / 2, (hi - lo) / 2
        total += r * sum(w * f(m + r * x) for x, w in _GL)
    return total


def arc_length(cr, sa, ea, he):
    if not _finite(cr, sa, ea, he) or cr <= 0 or he <= 0:
        return 0.0
    sweep = math.fmod(ea - sa, 360.0)
    if sweep <= 0:
        sweep += 360.0
    t0 = math.radians(sa)
    t1 = t0 + math.radians(sweep)
    cuts = [t0]
    q = math.floor(t0 / (math.pi / 2)) + 1
    while q * (math.pi / 2) < t1:
        cuts.append(q * (math.pi / 2))
        q += 1
    cuts.append(t1)
    return _or_zero(cr * sum(_speed_integral(x, y, he) for x, y in zip(cuts, cuts[1:]) if y > x))


def line_length(x1, y1, x2, y2):
    if not _finite(x1, y1, x2, y2):
        return 0.0
    dx, dy = x2 - x1, y2 - y1
    d = math.sqrt(dx * dx + dy * dy)
    if 1e-150 < d < 1e150:
        return d
    return _or_zero(math.hypot(dx, dy))


def polygon_area(pts):
    if not all(_finite(x, y) for x, y in pts):
        return 0.0
    s = 0.0
    for i in range(len(pts)):
        j = (i + 1) % len(pts)
        s += pts[i][0] * pts[j][1] - pts[j][0] * pts[i][1]
    return _or_zero(abs(s) / 2)


def _round_away(v):
    r = math.floor(abs(v))
    if abs(v) - r >= 0.5:
        r += 1
    return -r if v < 0 else r


def _fixed(n, decimals):
    digits = str(abs(int(n))).rjust(decimals + 1, '0')
    return ('-' if n < 0 else '') + digits[:-decimals] + '.' + digits[-decimals:]


def metres_text(mm):
    return _fixed(_round_away(mm), 3)


def square_metres_text(mm2):
    return _fixed(_round_away(mm2 / 10000), 2)


def _factor(st, grp):
    return st.LGrpScale[grp] if st.Zusun else 1.0


def _on_layer(att):
    return 0 <= att.LGrp <= 15 and 0 <= att.Lay <= 15


def _layer_cells(st, att):
    return [HEX_UP[att.LGrp] + '-' + HEX_UP[att.Lay], st.LayName[att.LGrp * 16 + att.Lay]]


def length_page(st, counts):
    rows, n_all, s_all = {}, 0, 0.0
    for kind, att, extra in st.ents:
        if kind == 1:
            length = line_length(*extra[1:5])
        elif kind == 2:
            cx, cy, cr = extra
            length = _or_zero(2 * math.pi * cr) if _finite(cx, cy, cr) and cr > 0 else 0.0
        elif kind == 3:
            cx, cy, cr, sa, ea, he, ka = extra
            length = arc_length(cr, sa, ea, he) if _finite(cx, cy, ka) else 0.0
        else:
            continue
        if not _on_layer(att):
            continue
        v = _or_zero(length * _factor(st, att.LGrp))
        key = (att.LGrp * 16 + att.Lay, colour_row(att.Col), ltype_row(att.Ltp))
        row = rows.setdefault(key, [att, 0, 0.0])
        row[1] += 1
        row[2] += v
        n_all += 1
        s_all += v
    sg3, sg4 = counts.grids[2], counts.grids[3]
    out = [['レイヤ', 'レイヤ名', '線色', '線種', '本数', '長さ(m)']]
    for key in sorted(rows):
        att, n, total = rows[key]
        out.append(_layer_cells(st, att) + [sg3[key[1]][0], sg4[key[2]][0], str(n),
                                            metres_text(total)])
    out.append(['合計', '', '', '', str(n_all), metres_text(s_all)])
    return out


def area_page(st, counts):
    rows, n_all, s_all = {}, 0, 0.0
    for kind, att, extra in st.ents:
        if kind not in (10, 11, 12, 13, 14, 15) or not _on_layer(att):
            continue
        round_ = kind >= 12
        f = _factor(st, att.LGrp)
        v = 0.0 if round_ else _or_zero(polygon_area(extra[1:]) * (f * f))
        crow = colour_row(att.Col)
        rgb = (extra[0] if 0 <= extra[0] <= 0xFFFFFF else 0) if crow == 10 else 0
        key = (att.LGrp * 16 + att.Lay, crow, rgb, round_)
        row = rows.setdefault(key, [att, 0, 0.0])
        row[1] += 1
        row[2] += v
        n_all += 1
        s_all += v
    sg3 = counts.grids[2]
    out = [['レイヤ', 'レイヤ名', '色', '個数', '面積(\u33a1)']]
    for key in sorted(rows):
        att, n, total = rows[key]
        _, crow, rgb, round_ = key
        colour = ('RGB(%d,%d,%d)' % (rgb % 256, rgb // 256 % 256, rgb // 65536) if crow == 10
                  else sg3[crow][0])
        out.append(_layer_cells(st, att) + [colour, str(n),
                                            '' if round_ else square_metres_text(total)])
    out.append(['合計', '', '', str(n_all), square_metres_text(s_all)])
    return out


MODELLED_PAGES = 10


def page_cells(st, counts, page):
    """Rows of cell texts (None for a cell not written) of page 1 to 10."""
    if page == 9:
        return length_page(st, counts)
    if page == 10:
        return area_page(st, counts)
    if page == 7:
        return name_page(st, 'ブロック名', 8, lambda name: True)
    if page == 8:
        return name_page(st, '文字', 4, lambda text: text != '')
    if page == 1:
        rows = []
        for i in range(13):
            cap = counts.labels[i]
            p = cap.find('データ数：')
            rows.append([PAGE1_NAMES[i], cap[p + 5:] if p >= 0 else None])
        return rows
    G = counts.grids[page - 2]
    NR = len(G)
    if page in (2, 3):
        rows = [[None] * (NCOL + 1) for _ in range(NR)]
        rows[0][1] = '名前'
        for r in range(1, NR):
            t = G[r][0]
            rows[r][0] = t
            rows[r][1] = ''
            if '計' not in t and len(t) == 3:
                if page == 2:
                    g = 16 * hex_digit(t[0]) + hex_digit(t[2])
                    if 0 <= g <= 255:
                        rows[r][1] = st.LayName[g]
                else:
                    g = hex_digit(t[1])
                    if 0 <= g <= 15:
                        rows[r][1] = st.LGrpName[g]
        for c in range(1, NCOL):
            for r in range(NR):
                rows[r][1 + c] = G[r][c]
        return rows
    if page in (4, 5):
        return [list(G[r]) for r in range(NR)]
    return [list(G.peek(r)) for r in sorted(G.rows)
            if any(G.peek(r)[c] != '' for c in range(1, NCOL))]


def render_page(st, counts, page):
    lines = []
    for row in page_cells(st, counts, page):
        # The tool writes tabs and line breaks inside a cell as spaces.
        lines.append('\t'.join(from_units(c).replace('\t', ' ').replace('\r', ' ')
                               .replace('\n', ' ') if c is not None else '' for c in row)
                     + '\n')
    return ''.join(lines)


def render(path, page=None):
    st = read(path)
    counts = Counts(st)
    if page is not None:
        return render_page(st, counts, page)
    return ''.join('[Page %d]\n' % p + render_page(st, counts, p)
                   for p in range(1, MODELLED_PAGES + 1))


def main(argv):
    page = None
    args = list(argv)
    if len(args) >= 2 and args[0] == '--page':
        page = int(args[1])
        args = args[2:]
    if len(args) != 1 or (page is not None and not 1 <= page <= MODELLED_PAGES):
        sys.stderr.write('usage: oracle.py [--page N] FILE\n')
        return 2
    out = render(args[0], page)
    sys.stdout.buffer.write(out.encode('utf-8', 'surrogatepass'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
