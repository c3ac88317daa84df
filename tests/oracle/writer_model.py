#!/usr/bin/env python3
"""Reference model of the command writer, written independently of the C++ code.

It runs the same operation files as tests/writer_driver.cpp (the format is
described there) and gives the same printed output and the bytes of every
file saved. The drawing that an "open" line reads comes from the reader model
in oracle.py.

    writer_model.py OPSFILE     prints what writer_driver prints

Text is kept as UTF-16 code units, as in oracle.py.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import oracle  # noqa: E402
import append_model  # noqa: E402

TOL = 1e-10
DEFAULT_FONT = '<\uff2d\uff33 \u30b4\u30b7\u30c3\u30af>'   # <ＭＳ ゴシック>
TEXT_KEYWORDS = ['ch', 'cv', 'cs', 'cr', 'co', 'cp', 'ct', 'ck', 'cz', 'c2']

DISPLAY = {1: (0, 192, 192), 2: (0, 0, 0), 3: (0, 192, 0), 4: (192, 192, 0), 5: (192, 0, 192),
           6: (0, 0, 255), 7: (0, 128, 128), 8: (255, 0, 128), 9: (255, 128, 255),
           101: (0, 0, 0), 102: (255, 0, 0), 103: (0, 255, 0), 104: (0, 0, 255),
           105: (255, 255, 0), 106: (255, 0, 255), 107: (0, 255, 255), 108: (0, 0, 0),
           109: (192, 0, 128), 110: (192, 128, 64), 111: (255, 128, 0), 112: (128, 192, 128),
           113: (0, 128, 255), 114: (128, 64, 255), 115: (192, 192, 192), 116: (128, 128, 128)}


def wrap32(v):
    v &= 0xFFFFFFFF
    return v - 0x100000000 if v >= 0x80000000 else v


# ---------------------------------------------------------------------------
# Number forms


def int_text(v):
    return str(v)


def float_text(v):
    """General form: at most 15 significant digits, no trailing zeros, fixed
    notation unless the exponent is 15 or more or below -4."""
    if math.isnan(v):
        return 'NAN'
    if math.isinf(v):
        return '-INF' if v < 0 else 'INF'
    if v == 0:
        return '0'
    sign = '-' if v < 0 else ''
    mant, exp = ('%.14e' % abs(v)).split('e')
    exp = int(exp)
    digits = mant.replace('.', '').rstrip('0') or '0'
    if exp >= 15 or exp < -4:
        body = digits[0] + ('.' + digits[1:] if len(digits) > 1 else '') + 'E' + str(exp)
    elif exp < 0:
        body = '0.' + '0' * (-exp - 1) + digits
    else:
        whole = digits[:exp + 1].ljust(exp + 1, '0')
        frac = digits[exp + 1:]
        body = whole + ('.' + frac if frac else '')
    return sign + body


def hex_text(v):
    return '%X' % (v & 0xFFFFFFFF)


def strip_spaces(s):
    return ''.join(c for c in s if c not in (' ', '\u3000') and c >= ' ')


# ---------------------------------------------------------------------------
# Saving


def encode_line(line, utf8):
    """Bytes of one buffered line (CR LF not included)."""
    text = oracle.from_units(line) if utf8 else line
    if utf8:
        return text.encode('utf-8')
    out = bytearray()
    i = 0
    while i < len(line):
        c = line[i]
        if '\ud800' <= c <= '\udbff' and i + 1 < len(line) and '\udc00' <= line[i + 1] <= '\udfff':
            c = oracle.from_units(line[i:i + 2])
            i += 2
        else:
            i += 1
        if '\ud800' <= c <= '\udfff':
            out += b'?'
            continue
        try:
            b = c.encode('cp932')
            ok = b.decode('cp932') == c
        except UnicodeError:
            ok = False
        out += IBM_EXTENSIONS.get(c, b) if ok else b'?'
    return bytes(out)


def _ibm_extensions():
    """Characters that code page 932 holds twice, as NEC-selected IBM
    extensions (lead bytes ED, EE) and as IBM extensions (FA to FC): Windows
    encodes them as the latter (Python's codec picks the former)."""
    table = {}
    for lead in (0xFA, 0xFB, 0xFC):
        for trail in range(0x40, 0xFD):
            b = bytes((lead, trail))
            try:
                c = b.decode('cp932')
            except UnicodeError:
                continue
            if c.encode('cp932')[0] in (0xED, 0xEE):
                table[c] = b
    return table


IBM_EXTENSIONS = _ibm_extensions()


# ---------------------------------------------------------------------------
# The writer


class Writer:
    def __init__(self):
        self.st = oracle.Store()
        self.mem = []          # t_Mem's lines in use
        self.length = 0        # t_Mem's length
        self.pline = []
        self.init()
        self.saved = {}        # path -> bytes, or None when the save failed
        self.out = []

    def init(self):
        self.flag = {k: True for k in ('LGrp', 'Lay', 'Col', 'Ltp', 'Wid', 'Mjs', 'Mbs', 'Font',
                                       'PCol', 'SCol')}
        self.LGrp = self.Lay = 0
        self.Col, self.Ltp, self.Wid = 1, 1, 0
        self.Mjs, self.MjsW, self.MjsH, self.MjsD, self.MjsC = 1, 2.0, 2.0, 0.0, 1
        self.Mbs = 0
        self.Font = DEFAULT_FONT
        self.PtCol = 1
        self.SlCol = 0

    # -- buffer
    def send(self, s):
        s = s.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ')
        self.mem.append(s)
        if len(self.mem) % 1000 == 1:
            self.length = len(self.mem) + 999

    def stop(self):
        self.mem = []
        self.length = 0
        for k in self.flag:
            self.flag[k] = True

    def save(self, path):
        st = self.st
        lines = self.mem if self.mem else ['hq']
        data = b'\xef\xbb\xbf' if st.MojiCode else b''
        data += b''.join(encode_line(l, st.MojiCode) + b'\r\n' for l in lines)
        ok = os.path.isdir(os.path.dirname(path)) and not os.path.isdir(path)
        self.saved[path] = data if ok else None
        self.out.append('save %d' % (1 if ok else 0))

    def dump(self):
        self.out.append('lines %d %d' % (len(self.mem), self.length))
        for l in self.mem:
            self.out.append(''.join('%04X' % ord(c) for c in l) or '-')

    # -- selection numbers
    def color_items(self, col):
        if col <= 0:
            return self.st.CurCol
        if col <= 9:
            return col
        return wrap32(col + 91)

    def ltype_items(self, ltp):
        if ltp <= 0:
            return self.st.CurLtp
        if ltp <= 9:
            return ltp
        if ltp <= 18:
            return ltp + 1
        return wrap32(ltp + 12)

    @staticmethod
    def color_disp(col):
        r, g, b = DISPLAY.get(col, (0, 0, 0))
        return r + 256 * g + 65536 * b

    # -- attribute commands
    def simple(self, flag, attr, value, line):
        if self.flag[flag] or value != getattr(self, attr):
            self.send(line)
            setattr(self, attr, value)
            self.flag[flag] = False
            return True
        return False

    def S_LGrp(self, v):
        if self.simple('LGrp', 'LGrp', v, 'lg' + hex_text(v)):
            self.flag['Lay'] = True

    def S_Lay(self, v):
        self.simple('Lay', 'Lay', v, 'ly' + hex_text(v))

    def S_Col(self, col, mode):
        if mode == 1:
            col = self.color_items(col)
        if self.simple('Col', 'Col', col, 'lc' + int_text(col)):
            self.flag['SCol'] = False

    def S_Ltp(self, ltp, mode):
        if mode == 1:
            ltp = self.ltype_items(ltp)
        self.simple('Ltp', 'Ltp', ltp, 'lt' + int_text(ltp))

    def S_Wid(self, wid):
        if not self.st.WidF:
            return
        if wid == -1:
            wid = self.st.CurWid
        if wid < 0 or wid > 30000:
            wid = 0
        self.simple('Wid', 'Wid', wid, 'lw' + int_text(wid))

    def S_Mbs(self, mbs):
        if mbs < 0 or mbs > 8:
            mbs = 0
        self.simple('Mbs', 'Mbs', mbs, 'cc' + int_text(mbs))

    def S_PCol(self, col, mode):
        if mode == 1:
            col = self.color_items(col)
        self.simple('PCol', 'PtCol', col, 'pn' + int_text(col))

    def S_Mjs(self, mjs, mw, mh, md, col, mode):
        st = self.st
        if mode == 1:
            col = self.color_items(col)
        if mjs < 0 or mjs > 10:
            mjs = st.CurMjs
            if st.CurMjs == 0:
                mw, mh, md, col = st.CurMjsW, st.CurMjsH, st.CurMjsD, st.CurMjsC
        due = (self.flag['Mjs'] or mjs != self.Mjs or
               (mjs == 0 and (mw != self.MjsW or mh != self.MjsH or md != self.MjsD
                              or col != self.MjsC)))
        if not due:
            return
        if mjs == 0:
            line = 'cn0 ' + ' '.join(float_text(x) for x in (mw, mh, md, float(col)))
        else:
            line = 'cn' + int_text(mjs)
        self.send(line)
        self.Mjs = mjs
        self.flag['Mjs'] = False
        if mjs == 0:
            self.MjsW, self.MjsH, self.MjsD, self.MjsC = mw, mh, md, col

    def S_Font(self, fnt):
        name = self.st.CurFont if fnt in ('', '<>') else fnt
        if self.flag['Font'] or name != self.Font:
            self.send('cn"$' + name)
            self.Font = name
            self.flag['Font'] = False

    def S_SCol(self, col):
        if col < 0 or col > 0xFFFFFF:
            col = 0
        if self.flag['Col'] or self.Col != 10 or self.flag['SCol'] or col != self.SlCol:
            self.send('lc10 ' + int_text(col))
            self.SlCol = col
            self.flag['SCol'] = False
            self.Col = 10
            self.flag['Col'] = False

    def S_SColRGB(self, r, g, b):
        r, g, b = (c if 0 <= c <= 255 else 0 for c in (r, g, b))
        self.S_SCol(r + 256 * g + 65536 * b)

    def S_Attr(self, att):
        self.S_AttrB(att & 1, att & 2, att & 4, att & 8, att & 16)

    def S_AttrB(self, a1, a2, a3, a4, a5):
        if a1:
            self.send('z1')
        if a2:
            self.send('z2')
        if a3:
            self.send('z3')
        if a4 and not a5:
            self.send('z4')
        if a5:
            self.send('z5')

    def S_Comment(self, s):
        self.send('h#' + s)

    def S_Area(self):
        st = self.st
        self.send('hn ' + ' '.join(float_text(x) for x in st.Area))

    # -- primitives
    @staticmethod
    def coincide(x1, y1, x2, y2):
        return abs(x1 - x2) < TOL and abs(y1 - y2) < TOL

    def items(self, kw, vals):
        self.send(kw + ' '.join(float_text(v) for v in vals))

    def S_Line(self, x1, y1, x2, y2):
        if not self.coincide(x1, y1, x2, y2):
            self.items('', (x1, y1, x2, y2))

    def S_PLineSet(self, *seg):
        self.pline.append(seg)

    def S_PLine(self):
        if not self.pline:
            return
        if len(self.pline) == 1:
            self.S_Line(*self.pline[0])
            return
        self.send('pl')
        for seg in self.pline:
            self.S_Line(*seg)
        self.send('#')

    def S_Ten(self, x, y):
        self.items('pt ', (x, y))

    def S_Mark(self, x, y, bai, ang, cod):
        if cod < -7 or cod > 11:
            cod = -3
        if abs(bai) <= TOL:
            bai = 1.0
        self.send('pt ' + ' '.join(float_text(v) for v in (x, y, bai, ang)) + ' ' + int_text(cod))

    def S_Circle(self, x, y, r):
        if r <= TOL:
            return
        self.items('ci ', (x, y, r))

    def S_Arc(self, x, y, r, sa, ea, h, ka):
        if r <= TOL or abs(h) <= TOL:
            return
        self.items('ci ', (x, y, r, sa, ea, h, ka))

    def text_line(self, kw, x1, y1, x2, y2, m):
        self.send(kw + ' ' + ' '.join(float_text(v) for v in (x1, y1, x2, y2)) + ' "' + m)

    def S_Text(self, no, x1, y1, x2, y2, m):
        if abs(x2) <= TOL and abs(y2) <= TOL:
            return
        if strip_spaces(m) == '':
            return
        kw = TEXT_KEYWORDS[no] if 0 <= no <= 9 else 'ch'
        self.text_line(kw, x1, y1, x2, y2, m)

    def S_Dim(self, lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m):
        if self.coincide(lx1, ly1, lx2, ly2):
            return
        if abs(tx2) <= TOL and abs(ty2) <= TOL:
            return
        if strip_spaces(m) == '':
            d = math.sqrt((lx2 - lx1) ** 2 + (ly2 - ly1) ** 2)
            q = d / TOL + 0.5
            # a length whose quotient overflows is written as it is
            m = float_text(math.trunc(q) * TOL if math.isfinite(q) else d)
        self.send('msg')
        self.items('', (lx1, ly1, lx2, ly2))
        self.text_line('cs', tx1, ty1, tx2, ty2, m)

    def S_Solid2(self, x1, y1, x2, y2):
        if not self.coincide(x1, y1, x2, y2):
            self.items('sl ', (x1, y1, x2, y2))

    def S_Solid3(self, x1, y1, x2, y2, x3, y3):
        c = self.coincide
        if c(x1, y1, x2, y2) or c(x1, y1, x3, y3) or c(x2, y2, x3, y3):
            return
        self.items('sl ', (x1, y1, x2, y2, x3, y3))

    def S_Solid4(self, x1, y1, x2, y2, x3, y3, x4, y4):
        c = self.coincide
        P1, P2, P3, P4 = (x1, y1), (x2, y2), (x3, y3), (x4, y4)
        if c(*P2, *P1):
            self.S_Solid3(*P1, *P3, *P4)
        elif c(*P3, *P1):
            pass
        elif c(*P4, *P1):
            self.S_Solid3(*P1, *P2, *P3)
        elif c(*P3, *P2):
            self.S_Solid3(*P1, *P2, *P4)
        elif c(*P4, *P2):
            pass
        elif c(*P4, *P3):
            self.S_Solid3(*P1, *P2, *P3)
        else:
            self.items('sl ', (x1, y1, x2, y2, x3, y3, x4, y4))

    def round_solid(self, kw, x, y, r, h, ka, sa, da, last):
        self.send(kw + ' '.join(float_text(v) for v in (x, y, r, h, ka, sa, da)) + ' ' + last)

    def S_SolidC(self, x, y, r, h, ka, sa, da, cod):
        if r <= TOL or abs(h) <= TOL or cod not in (100, 5, 0, -1):
            return
        self.round_solid('sc ', x, y, r, h, ka, sa, da, int_text(cod))

    def S_SolidD(self, x, y, r, h, ka, sa, da, cod):
        if r <= TOL or abs(h) <= TOL or cod not in (100, 0):
            return
        self.round_solid('se ', x, y, r, h, ka, sa, da, int_text(cod))

    def ring(self, kw, x, y, r, h, ka, sa, da, ri):
        if r <= TOL or ri <= TOL or ri >= r - TOL or abs(h) <= TOL:
            return
        self.round_solid(kw, x, y, r, h, ka, sa, da, float_text(ri))

    def S_SolidO(self, *a):
        self.ring('so ', *a)

    def S_SolidG(self, *a):
        self.ring('sg ', *a)

    # -- the operation file
    def texts(self):
        return [extra for kind, _, extra in self.st.ents if kind == 4]

    def text_arg(self, a):
        if a.startswith('h:'):
            return ''.join(chr(int(a[k:k + 4], 16)) for k in range(2, len(a) - 3, 4))
        i = int(a[2:])
        _, _, st, font = self.texts()[i][:4]
        return st if a[0] == 't' else font

    def run(self, f):
        op, a = f[0], f[1:]

        def I(k):
            return wrap32(int(a[k]))

        def D(k):
            return float.fromhex(a[k]) if 'x' in a[k] else float(a[k])

        def S(k):
            return self.text_arg(a[k])

        if append_model.handles(f):
            return append_model.run(self, f, I, D, S)
        st = self.st
        if op == 'open':
            st.read_file(a[0])
        elif op == 'init':
            self.init()
        elif op == 'set':
            field, v = a[0], a[1:]
            if field in ('CurCol', 'CurLtp', 'CurWid', 'CurMjs', 'CurMjsC'):
                setattr(st, field, wrap32(int(v[0])))
            elif field in ('CurMjsW', 'CurMjsH', 'CurMjsD'):
                setattr(st, field, D(1))
            elif field == 'CurFont':
                st.CurFont = S(1)
            elif field in ('WidF', 'MojiCode'):
                setattr(st, field, int(v[0]) != 0)
            elif field == 'Area':
                st.Area = (D(1), D(2), D(3), D(4))
            else:
                raise ValueError('unknown field ' + field)
        elif op == 'dump':
            self.dump()
        elif op == 'save':
            self.save(a[0])
        elif op == 'SendMem':
            self.send(S(0))
        elif op in ('S_Comment', 'S_Font'):
            getattr(self, op)(S(0))
        elif op in ('S_Area', 'S_PLineStart', 'S_PLineEnd', 'S_PLine', 'StopJwwGaibu',
                    'S_PLineReset'):
            {'S_Area': self.S_Area, 'S_PLineStart': lambda: self.send('pl'),
             'S_PLineEnd': lambda: self.send('#'), 'S_PLine': self.S_PLine,
             'StopJwwGaibu': self.stop, 'S_PLineReset': lambda: self.pline.clear()}[op]()
        elif op in ('S_LGrp', 'S_Lay', 'S_Wid', 'S_Mbs', 'S_SCol', 'S_Attr'):
            getattr(self, op)(I(0))
        elif op in ('S_Col', 'S_Ltp', 'S_PCol'):
            getattr(self, op)(I(0), I(1))
        elif op == 'S_Mjs':
            self.S_Mjs(I(0), D(1), D(2), D(3), I(4), I(5))
        elif op == 'S_SColRGB':
            self.S_SColRGB(I(0), I(1), I(2))
        elif op == 'S_AttrB':
            self.S_AttrB(*(I(k) != 0 for k in range(5)))
        elif op == 'S_AttrI':
            self.S_AttrB(*(I(k) != 0 for k in range(5)))
        elif op in ('S_Line', 'S_PLineSet', 'S_Solid2', 'S_Ten', 'S_Circle', 'S_Arc',
                    'S_Solid3', 'S_Solid4', 'S_SolidO', 'S_SolidG'):
            getattr(self, op)(*(D(k) for k in range(len(a))))
        elif op == 'S_Mark':
            self.S_Mark(D(0), D(1), D(2), D(3), I(4))
        elif op in ('S_SolidC', 'S_SolidD'):
            getattr(self, op)(*(D(k) for k in range(7)), I(7))
        elif op == 'S_Text':
            self.S_Text(I(0), D(1), D(2), D(3), D(4), S(5))
        elif op == 'S_Dim':
            self.S_Dim(*(D(k) for k in range(8)), S(8))
        else:
            raise ValueError('unknown operation ' + op)


def run_file(path):
    """(printed text, {saved path: bytes or None})."""
    w = Writer()
    with open(path, encoding='utf-8') as f:
        for line in f.read().split('\n'):
            if line and not line.startswith('#'):
                w.run(line.split('\t'))
    return ''.join(l + '\n' for l in w.out), w.saved


def main(argv):
    if len(argv) != 1:
        sys.stderr.write('usage: writer_model.py OPSFILE\n')
        return 2
    text, _ = run_file(argv[0])
    sys.stdout.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
