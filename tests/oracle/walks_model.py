#!/usr/bin/env python3
"""Reference model of the re-emission walks, written from their rules.

A drawing read by oracle.Store is written back by the model of S_EntAll or
S_EntAllp through the writer model's attribute commands and primitives
(writer_model.py); the walks add their replacement rules, the polyline
grouping and their Escape polls. The result is the list of output lines and the number of
Escape polls.

    walks_model.py FILE all|allp A1..A8 HOLD

prints the lines (UTF-8, LF) and then "polls N".
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import oracle        # noqa: E402
from writer_model import Writer  # noqa: E402


# ---------------------------------------------------------------------------
# The walks


class Walks:
    def __init__(self, st, hold):
        self.st = st
        self.w = Writer()
        self.w.st = st
        self.hold = hold
        self.polls = 0

    def escape(self):
        held = 0 <= self.hold <= self.polls
        self.polls += 1
        return held

    def with_z(self, bits, primitive):
        # The z lines of an entity whose primitive writes nothing are taken
        # back: they would land on the next entity.
        mark = len(self.w.mem)
        self.w.S_Attr(bits)
        before = len(self.w.mem)
        primitive()
        if len(self.w.mem) == before:
            del self.w.mem[mark:]

    def layers(self, att, a):
        self.w.S_LGrp(a[0] if 0 <= a[0] <= 15 else att.LGrp)
        self.w.S_Lay(a[1] if 0 <= a[1] <= 15 else att.Lay)

    @staticmethod
    def keep(v, own):
        return own if v == -1 else v

    def line_attrs(self, att, a):
        self.layers(att, a)
        self.w.S_Col(self.keep(a[2], att.Col), 0)
        self.w.S_Ltp(self.keep(a[3], att.Ltp), 0)
        self.w.S_Wid(self.keep(a[4], att.Wid))

    def text_kind(self, cn, sizes, colour, new_colour):
        if new_colour == -1:
            self.w.S_Mjs(cn, *sizes, colour, 0)
        else:
            self.w.S_Mjs(0, *sizes, new_colour, 0)

    def solid_colour(self, att, own, a):
        if a[2] == -1:
            if att.Col == 10:
                self.w.S_SCol(own)
            else:
                self.w.S_Col(att.Col, 0)
        elif a[2] == 10:
            self.w.S_SCol(a[7])
        else:
            self.w.S_Col(a[2], 0)

    def segment(self, p, j, cn, a):
        """S_EntLine's grouping form for the line at position p; returns cn."""
        _, att, (crv, x1, y1, x2, y2) = self.st.ents[p]
        self.line_attrs(att, a)
        if crv > 0 and crv != cn:
            self.w.send('pl')
            cn = crv
        self.with_z(att.Attr, lambda: self.w.S_Line(x1, y1, x2, y2))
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
            self.with_z(att.Attr, lambda: w.S_Line(x1, y1, x2, y2))
        elif kind == 2:
            self.line_attrs(att, a)
            self.with_z(att.Attr, lambda: w.S_Circle(*e))
        elif kind == 3:
            self.line_attrs(att, a)
            self.with_z(att.Attr, lambda: w.S_Arc(*e))
        elif kind == 4:
            no, sizes, s, fo, cc, cn = e
            self.layers(att, a)
            self.text_kind(cn, sizes, att.Col, a[5])
            w.S_Mbs(self.keep(a[6], cc))
            w.S_Font(fo)
            x1, y1, x2, y2 = self.st.text_coords[p]
            self.with_z(att.Attr, lambda: w.S_Text(no, x1, y1, x2, y2, s))
        elif kind in (5, 6):
            self.layers(att, a)
            w.S_PCol(self.keep(a[2], att.Col), 0)
            w.S_Wid(self.keep(a[4], att.Wid))
            if kind == 5:
                self.with_z(att.Attr, lambda: w.S_Ten(*e))
            else:
                self.with_z(att.Attr, lambda: w.S_Mark(*e))
        elif kind == 7:
            sun, txt_att, sizes, s, fo, cc, cn = e
            lin_att = sun[0]
            self.layers(att, a)
            w.S_Col(self.keep(a[2], lin_att.Col), 0)
            w.S_Ltp(self.keep(a[3], lin_att.Ltp), 0)
            w.S_Wid(self.keep(a[4], lin_att.Wid))
            self.text_kind(cn, sizes, txt_att.Col, a[5])
            w.S_Mbs(self.keep(a[6], cc))
            w.S_Font(fo)
            t = self.st.text_coords[p]
            self.with_z(att.Attr | lin_att.Attr, lambda: w.S_Dim(*sun[1:], *t, s))
        elif kind in (9, 10, 11):
            colour, pts = e[0], e[1:]
            if not isinstance(pts[0], tuple):  # an "sl" line of two points
                pts = ((pts[0], pts[1]), (pts[2], pts[3]))
            self.layers(att, a)
            self.solid_colour(att, colour, a)
            if kind == 9:
                w.S_Wid(self.keep(a[4], att.Wid))
                self.with_z(att.Attr, lambda: w.S_Solid2(*pts[0], *pts[1]))
            elif kind == 10:
                self.with_z(att.Attr, lambda: w.S_Solid3(*pts[0], *pts[1], *pts[2]))
            else:
                self.with_z(att.Attr, lambda: w.S_Solid4(*pts[0], *pts[1], *pts[2], *pts[3]))
        elif kind in (12, 13, 14, 15):
            colour, vals, last = e[0], e[1:8], e[8]
            self.layers(att, a)
            self.solid_colour(att, colour, a)
            if kind == 13:
                w.S_Wid(self.keep(a[4], att.Wid))
            prim = {12: w.S_SolidC, 13: w.S_SolidD, 14: w.S_SolidO, 15: w.S_SolidG}[kind]
            self.with_z(att.Attr, lambda: prim(*vals, last))
        # kind 8, block references: never written

    def closing(self):
        self.w.S_LGrp(self.st.CurLGrp)
        self.w.S_Lay(self.st.CurLay)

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
    return wk.w.mem, wk.polls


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
