#!/usr/bin/env python3
"""Reference model of the re-emission walks, written from their rules.

A drawing read by oracle.Store is written back by the model of S_EntAll or
S_EntAllp: the attribute commands with their "write only when changed"
state, the primitives with their degenerate-geometry rules, the walks with
their Escape polls. The result is the list of output lines and the number of
Escape polls.

    walks_model.py FILE all|allp A1..A8 HOLD

prints the lines (UTF-8, LF) and then "polls N".
"""

import sys

import oracle

TOL = 1e-10
DEFAULT_FONT = '<ＭＳ ゴシック>'


# ---------------------------------------------------------------------------
# Number forms


def float_text(v):
    """At most 15 significant digits; fixed notation unless the decimal
    exponent is 15 or more or below -4; no trailing zeros; "." always."""
    if v != v:
        return 'NAN'
    if v in (float('inf'), float('-inf')):
        return '-INF' if v < 0 else 'INF'
    if v == 0:
        return '0'
    sign = '-' if v < 0 else ''
    mant, exp = ('%.14e' % abs(v)).split('e')
    exp = int(exp)
    digits = mant.replace('.', '').rstrip('0') or '0'
    if exp >= 15 or exp < -4:
        body = digits[0] + ('.' + digits[1:] if len(digits) > 1 else '')
        return sign + body + 'E' + str(exp)
    if exp < 0:
        return sign + '0.' + '0' * (-exp - 1) + digits
    whole = exp + 1
    if len(digits) <= whole:
        return sign + digits + '0' * (whole - len(digits))
    return sign + digits[:whole] + '.' + digits[whole:]


def hex_text(v):
    return format(v & 0xFFFFFFFF, 'X')


def strip_spaces(s):
    return ''.join(c for c in s if c not in (' ', '\u3000') and ord(c) >= 0x20)


def coincide(x1, y1, x2, y2):
    return abs(x1 - x2) < TOL and abs(y1 - y2) < TOL


def wrap32(v):
    v &= 0xFFFFFFFF
    return v - 0x100000000 if v >= 0x80000000 else v


# ---------------------------------------------------------------------------
# The command writer, as far as the walks use it


class Writer:
    def __init__(self, st):
        self.st = st
        self.out = []
        self.flg = dict.fromkeys(('LGrp', 'Lay', 'Col', 'Ltp', 'Wid', 'Mjs', 'Mbs', 'Font',
                                  'PCol', 'SCol'), True)
        self.LGrp = self.Lay = 0
        self.Col, self.Ltp, self.Wid = 1, 1, 0
        self.Mjs, self.MjsW, self.MjsH, self.MjsD, self.MjsC = 1, 2.0, 2.0, 0.0, 1
        self.Mbs = 0
        self.Font = DEFAULT_FONT
        self.PtCol = 1
        self.SlCol = 0

    def send(self, s):
        self.out.append(s.replace('\r', ' ').replace('\n', ' ').replace('\0', ' '))

    def stop(self):
        self.out = []
        for k in self.flg:
            self.flg[k] = True

    def lgrp(self, v):
        if self.flg['LGrp'] or v != self.LGrp:
            self.send('lg' + hex_text(v))
            self.LGrp, self.flg['LGrp'], self.flg['Lay'] = v, False, True

    def lay(self, v):
        if self.flg['Lay'] or v != self.Lay:
            self.send('ly' + hex_text(v))
            self.Lay, self.flg['Lay'] = v, False

    def col(self, v):
        if self.flg['Col'] or v != self.Col:
            self.send('lc' + str(v))
            self.Col, self.flg['Col'], self.flg['SCol'] = v, False, False

    def ltp(self, v):
        if self.flg['Ltp'] or v != self.Ltp:
            self.send('lt' + str(v))
            self.Ltp, self.flg['Ltp'] = v, False

    def wid(self, v):
        if not self.st.WidF:
            return
        if v == -1:
            v = self.st.CurWid
        if v < 0 or v > 30000:
            v = 0
        if self.flg['Wid'] or v != self.Wid:
            self.send('lw' + str(v))
            self.Wid, self.flg['Wid'] = v, False

    def mjs(self, k, mw, mh, md, c):
        st = self.st
        if k < 0 or k > 10:
            k = st.CurMjs
            if k == 0:
                mw, mh, md, c = st.CurMjsW, st.CurMjsH, st.CurMjsD, st.CurMjsC
        if not (self.flg['Mjs'] or k != self.Mjs or
                (k == 0 and (mw, mh, md, c) != (self.MjsW, self.MjsH, self.MjsD, self.MjsC))):
            return
        if k == 0:
            self.send('cn0 ' + ' '.join(float_text(x) for x in (mw, mh, md, float(c))))
            self.MjsW, self.MjsH, self.MjsD, self.MjsC = mw, mh, md, c
        else:
            self.send('cn' + str(k))
        self.Mjs, self.flg['Mjs'] = k, False

    def mbs(self, v):
        if v < 0 or v > 8:
            v = 0
        if self.flg['Mbs'] or v != self.Mbs:
            self.send('cc' + str(v))
            self.Mbs, self.flg['Mbs'] = v, False

    def font(self, name):
        if name in ('', '<>'):
            name = self.st.CurFont
        if self.flg['Font'] or name != self.Font:
            self.send('cn"$' + name)
            self.Font, self.flg['Font'] = name, False

    def pcol(self, v):
        if self.flg['PCol'] or v != self.PtCol:
            self.send('pn' + str(v))
            self.PtCol, self.flg['PCol'] = v, False

    def scol(self, v):
        if v < 0 or v > 0xFFFFFF:
            v = 0
        if self.flg['Col'] or self.Col != 10 or self.flg['SCol'] or v != self.SlCol:
            self.send('lc10 ' + str(v))
            self.SlCol, self.flg['SCol'] = v, False
            self.Col, self.flg['Col'] = 10, False

    def attr(self, a):
        for bit, line in ((1, 'z1'), (2, 'z2'), (4, 'z3')):
            if a & bit:
                self.send(line)
        if a & 8 and not a & 16:
            self.send('z4')
        if a & 16:
            self.send('z5')

    # -- primitives; each returns nothing and may write nothing

    def items(self, kw, *vals):
        self.send(kw + ' '.join(float_text(v) for v in vals))

    def line(self, x1, y1, x2, y2):
        if not coincide(x1, y1, x2, y2):
            self.items('', x1, y1, x2, y2)

    def text_line(self, kw, x1, y1, x2, y2, m):
        self.send(kw + ' ' + ' '.join(float_text(v) for v in (x1, y1, x2, y2)) + ' "' + m)

    def text(self, no, x1, y1, x2, y2, m):
        if abs(x2) <= TOL and abs(y2) <= TOL:
            return
        if strip_spaces(m) == '':
            return
        keys = ['ch', 'cv', 'cs', 'cr', 'co', 'cp', 'ct', 'ck', 'cz', 'c2']
        self.text_line(keys[no] if 0 <= no <= 9 else 'ch', x1, y1, x2, y2, m)

    def dim(self, lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m):
        if coincide(lx1, ly1, lx2, ly2):
            return
        if abs(tx2) <= TOL and abs(ty2) <= TOL:
            return
        if strip_spaces(m) == '':
            d = ((lx2 - lx1) ** 2 + (ly2 - ly1) ** 2) ** 0.5
            m = float_text(int(d / TOL + 0.5) * TOL)
        self.send('msg')
        self.items('', lx1, ly1, lx2, ly2)
        self.text_line('cs', tx1, ty1, tx2, ty2, m)

    def mark(self, x, y, bai, ang, cod):
        if cod < -7 or cod > 11:
            cod = -3
        if abs(bai) <= TOL:
            bai = 1.0
        self.send('pt ' + ' '.join(float_text(v) for v in (x, y, bai, ang)) + ' ' + str(cod))

    def solid3(self, p1, p2, p3):
        if coincide(*p1, *p2) or coincide(*p1, *p3) or coincide(*p2, *p3):
            return
        self.items('sl ', *p1, *p2, *p3)

    def solid4(self, p1, p2, p3, p4):
        if coincide(*p2, *p1):
            return self.solid3(p1, p3, p4)
        if coincide(*p3, *p1):
            return None
        if coincide(*p4, *p1):
            return self.solid3(p1, p2, p3)
        if coincide(*p3, *p2):
            return self.solid3(p1, p2, p4)
        if coincide(*p4, *p2):
            return None
        if coincide(*p4, *p3):
            return self.solid3(p1, p2, p3)
        return self.items('sl ', *p1, *p2, *p3, *p4)

    def round_solid(self, kind, vals, last):
        x, y, r, h, ka, sa, da = vals
        if r <= TOL or abs(h) <= TOL:
            return
        if kind == 12 and last not in (100, 5, 0, -1):
            return
        if kind == 13 and last not in (100, 0):
            return
        if kind in (14, 15) and (last <= TOL or last >= r - TOL):
            return
        kw = {12: 'sc ', 13: 'se ', 14: 'so ', 15: 'sg '}[kind]
        tail = ' ' + (str(last) if kind in (12, 13) else float_text(last))
        self.send(kw + ' '.join(float_text(v) for v in vals) + tail)


# ---------------------------------------------------------------------------
# The walks


class Walks:
    def __init__(self, st, hold):
        self.st = st
        self.w = Writer(st)
        self.hold = hold
        self.polls = 0

    def escape(self):
        held = 0 <= self.hold <= self.polls
        self.polls += 1
        return held

    def with_z(self, bits, primitive):
        # The z lines of an entity whose primitive writes nothing are taken
        # back: they would land on the next entity.
        mark = len(self.w.out)
        self.w.attr(bits)
        before = len(self.w.out)
        primitive()
        if len(self.w.out) == before:
            del self.w.out[mark:]

    def layers(self, att, a):
        self.w.lgrp(a[0] if 0 <= a[0] <= 15 else att.LGrp)
        self.w.lay(a[1] if 0 <= a[1] <= 15 else att.Lay)

    @staticmethod
    def keep(v, own):
        return own if v == -1 else v

    def line_attrs(self, att, a):
        self.layers(att, a)
        self.w.col(self.keep(a[2], att.Col))
        self.w.ltp(self.keep(a[3], att.Ltp))
        self.w.wid(self.keep(a[4], att.Wid))

    def text_kind(self, cn, sizes, colour, new_colour):
        if new_colour == -1:
            self.w.mjs(cn, *sizes, colour)
        else:
            self.w.mjs(0, *sizes, new_colour)

    def solid_colour(self, att, own, a):
        if a[2] == -1:
            if att.Col == 10:
                self.w.scol(own)
            else:
                self.w.col(att.Col)
        elif a[2] == 10:
            self.w.scol(a[7])
        else:
            self.w.col(a[2])

    def segment(self, p, j, cn, a):
        """S_EntLine's grouping form for the line at position p; returns cn."""
        _, att, (crv, x1, y1, x2, y2) = self.st.ents[p]
        self.line_attrs(att, a)
        if crv > 0 and crv != cn:
            self.w.send('pl')
            cn = crv
        self.with_z(att.Attr, lambda: self.w.line(x1, y1, x2, y2))
        n = len(self.st.ents)
        q = j + 1
        if 0 <= q <= n - 1 and cn > 0:
            kind, _, extra = self.st.ents[q]
            if kind == 1 and extra[0] == cn:
                return cn
        if cn > 0:
            self.w.send('#')
        return 0

    def entity(self, p, a):
        kind, att, e = self.st.ents[p]
        w = self.w
        if kind == 1:
            _, x1, y1, x2, y2 = e
            self.line_attrs(att, a)
            self.with_z(att.Attr, lambda: w.line(x1, y1, x2, y2))
        elif kind == 2:
            self.line_attrs(att, a)
            self.with_z(att.Attr, lambda: e[2] > TOL and w.items('ci ', *e))
        elif kind == 3:
            self.line_attrs(att, a)
            self.with_z(att.Attr,
                        lambda: e[2] > TOL and abs(e[5]) > TOL and w.items('ci ', *e))
        elif kind == 4:
            no, sizes, s, cc, cn, fo = e
            self.layers(att, a)
            self.text_kind(cn, sizes, att.Col, a[5])
            w.mbs(self.keep(a[6], cc))
            w.font(fo)
            x1, y1, x2, y2 = self.st.text_coords[p]
            self.with_z(att.Attr, lambda: w.text(no, x1, y1, x2, y2, s))
        elif kind in (5, 6):
            self.layers(att, a)
            w.pcol(self.keep(a[2], att.Col))
            w.wid(self.keep(a[4], att.Wid))
            if kind == 5:
                self.with_z(att.Attr, lambda: w.items('pt ', *e))
            else:
                self.with_z(att.Attr, lambda: w.mark(*e))
        elif kind == 7:
            sun, txt_att, sizes, s, cc, cn, fo = e
            lin_att = sun[0]
            self.layers(att, a)
            w.col(self.keep(a[2], lin_att.Col))
            w.ltp(self.keep(a[3], lin_att.Ltp))
            w.wid(self.keep(a[4], lin_att.Wid))
            self.text_kind(cn, sizes, txt_att.Col, a[5])
            w.mbs(self.keep(a[6], cc))
            w.font(fo)
            t = self.st.text_coords[p]
            self.with_z(att.Attr | lin_att.Attr, lambda: w.dim(*sun[1:], *t, s))
        elif kind in (9, 10, 11):
            colour, pts = e[0], e[1:]
            if not isinstance(pts[0], tuple):  # an "sl" line of two points
                pts = ((pts[0], pts[1]), (pts[2], pts[3]))
            self.layers(att, a)
            self.solid_colour(att, colour, a)
            if kind == 9:
                w.wid(self.keep(a[4], att.Wid))
                self.with_z(att.Attr, lambda: (not coincide(*pts[0], *pts[1])
                                               and w.items('sl ', *pts[0], *pts[1])))
            elif kind == 10:
                self.with_z(att.Attr, lambda: w.solid3(*pts))
            else:
                self.with_z(att.Attr, lambda: w.solid4(*pts))
        elif kind in (12, 13, 14, 15):
            colour, vals, last = e[0], e[1:8], e[8]
            self.layers(att, a)
            self.solid_colour(att, colour, a)
            if kind == 13:
                w.wid(self.keep(a[4], att.Wid))
            self.with_z(att.Attr, lambda: w.round_solid(kind, vals, last))
        # kind 8, block references: never written

    def closing(self):
        self.w.lgrp(self.st.CurLGrp)
        self.w.lay(self.st.CurLay)

    def all(self, a):
        if self.st.Zusun:
            self.w.send('bz')
        for p in range(len(self.st.ents)):
            if p % 100 == 0 and self.escape():
                self.w.stop()
                break
            self.entity(p, a)
        self.closing()

    def allp(self, a):
        st = self.st
        if st.Zusun:
            self.w.send('bz')
        cn, m, stop = 0, 0, False
        n = len(st.ents)
        for p in range(n):
            if p % 100 == 0 and self.escape():
                stop = True
                break
            kind, _, e = st.ents[p]
            if kind == 1 and e[0] > 0:
                m = max(m, e[0])
            elif kind == 1:
                cn = self.segment(p, p, cn, a)
            else:
                self.entity(p, a)
        if not stop and m > 0:
            by_curve = {}
            for p in range(n):
                kind, _, e = st.ents[p]
                if kind == 1 and e[0] > 0:
                    by_curve.setdefault(e[0], []).append(p)
            for c in range(1, m + 1):
                if self.escape():
                    stop = True
                    break
                cn = 0
                ps = by_curve.get(c, [])
                for k, p in enumerate(ps):
                    j = ps[k + 1] - 1 if k + 1 < len(ps) else n + 1
                    cn = self.segment(p, j, cn, a)
        if stop:
            self.w.stop()
        self.closing()


class TextStore(oracle.Store):
    """oracle.Store that also keeps the coordinates of texts and dimension
    texts (the counting model has no use for them)."""

    def __init__(self):
        super().__init__()
        self.text_coords = {}

    def store(self, kind, att, extra=None):
        if kind in (4, 7):
            self.text_coords[len(self.ents)] = self._coords
        super().store(kind, att, extra)

    def read_line(self, line):
        F, n = oracle.tokenize(line)
        if n >= 5:
            self._coords = tuple(oracle.text_to_float(F[k]) for k in range(1, 5))
        super().read_line(line)


def run(path, walk, args, hold):
    st = TextStore()
    st.read_file(path)
    wk = Walks(st, hold)
    (wk.allp if walk == 'allp' else wk.all)(args)
    return wk.w.out, wk.polls


def main(argv):
    if len(argv) != 11:
        sys.stderr.write(__doc__)
        return 2
    lines, polls = run(argv[0], argv[1], [int(v) for v in argv[2:10]], int(argv[10]))
    out = sys.stdout.buffer
    for l in lines:
        out.write(oracle.from_units(l).encode('utf-8') + b'\n')
    out.write(b'polls %d\n' % polls)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
