"""Reference model of the store's appenders and attribute setters, written
from their rules independently of the C++ code.

It extends the writer model (writer_model.Writer): the setters change the
same current attributes that the writer's commands use (the writer's last
values sent), and the appended entities are kept here, in full, so that the
"digest" operation prints what tests/StoreDigest.hpp prints for the C++
store. Operations (fields separated by tabs, as for writer_driver):

    A_LGrp ... A_Attr           the setters, with the C++ argument order
    A_Line ... A_SolidG         the appenders; NAME@ takes IPNo LGrp Lay Col
                                Ltp Wid Attr first (the explicit attributes)
    set Mojisyu K MW MH MD MC   text kind K
    digest                      the store digest
"""

import math

EPS = 1e-10
ORDER_NAMES = ['A_LGrp', 'A_Lay', 'A_Col', 'A_Ltp', 'A_Wid', 'A_Mjs', 'A_Mbs', 'A_Font',
               'A_PCol', 'A_SCol', 'A_SColRGB', 'A_Attr']


def _wm():
    import writer_model  # the writer model's number forms and helpers
    return writer_model


def real(v):
    return '%.17g' % v


def text(s):
    if not s:
        return '\\e'
    out = []
    for ch in s:
        c = ord(ch)
        out.append(ch if 0x20 < c < 0x7F and ch != '\\' else '\\u%04X' % c)
    return ''.join(out)


def coincide(px, py, qx, qy):
    return abs(px - qx) < EPS and abs(py - qy) < EPS


def near0(v):
    return abs(v) <= EPS


class Entity:
    """One stored record: its kind name, attributes and the rest of its
    fields as digest items; a dimension also has line and text parts."""

    def __init__(self, name, att, items):
        self.name, self.att, self.items = name, att, items
        self.lin_att = self.lin_items = self.txt_att = self.txt_items = None
        self.txt_cn = None

    def digest(self):
        parts = [self.name] + [str(v) for v in self.att] + self.items
        if self.name == 'dim':
            parts += ['|'] + [str(v) for v in self.lin_att] + self.lin_items
            parts += ['|'] + [str(v) for v in self.txt_att] + self.txt_items
        return ' '.join(parts)


class Appended:
    def __init__(self):
        self.order = []                         # (kind, index)
        self.lists = {k: [] for k in range(1, 16)}
        self.aCol = 0
        self.aSCol = 0

    def add(self, kind, ent):
        self.order.append((kind, len(self.lists[kind])))
        self.lists[kind].append(ent)
        return ent


def state(w):
    if not hasattr(w, 'app'):
        w.app = Appended()
    return w.app


def current(w):
    return [w.st.w_IPNo, w.LGrp, w.Lay, w.Col, w.Ltp, w.Wid, w.st.w_Attr]


def text_items(w, no, x1, y1, x2, y2, s):
    """(colour, items) of a text with the current text settings."""
    if 1 <= w.Mjs <= 10:
        mw, mh, md, mc = w.st.Mojisyu[w.Mjs]
    else:
        mw, mh, md, mc = w.MjsW, w.MjsH, w.MjsD, w.MjsC
    items = [str(no), str(w.Mbs), str(w.Mjs)] + [real(v) for v in (mw, mh, md, x1, y1, x2, y2)]
    return mc, items + [text(w.Font), text(s)]


# ---------------------------------------------------------------------------
# Setters


def set_colour(w, col, mode):
    return w.color_items(col) if mode == 1 else col


def run_setter(w, op, I, D, S):
    app = state(w)
    wm = _wm()
    if op == 'A_LGrp':
        w.LGrp = I(0)
    elif op == 'A_Lay':
        w.Lay = I(0)
    elif op == 'A_Col':
        w.Col = set_colour(w, I(0), I(1))
        app.aCol = wm.Writer.color_disp(w.Col)
    elif op == 'A_Ltp':
        w.Ltp = w.ltype_items(I(0)) if I(1) == 1 else I(0)
    elif op == 'A_Wid':
        v = I(0)
        if v == -1:
            v = w.st.CurWid
        w.Wid = v if 0 <= v <= 30000 else 0
    elif op == 'A_Mjs':
        mjs, mw, mh, md = I(0), D(1), D(2), D(3)
        col = set_colour(w, I(4), I(5))
        if not 0 <= mjs <= 10:
            mjs = w.st.CurMjs
            if mjs == 0:
                mw, mh, md, col = w.st.CurMjsW, w.st.CurMjsH, w.st.CurMjsD, w.st.CurMjsC
        w.MjsW, w.MjsH, w.MjsD, w.MjsC = mw, mh, md, col
        w.Mjs = mjs
        app.aCol = wm.Writer.color_disp(col)
    elif op == 'A_Mbs':
        w.Mbs = I(0) if 0 <= I(0) <= 8 else 0
    elif op == 'A_Font':
        f = S(0)
        w.Font = w.st.CurFont if f in ('', '<>') else f
    elif op == 'A_PCol':
        w.PtCol = set_colour(w, I(0), I(1))
        app.aCol = wm.Writer.color_disp(w.PtCol)
    elif op == 'A_SCol':
        v = I(0) if 0 <= I(0) <= 0xFFFFFF else 0
        w.SlCol = v
        app.aSCol = v          # the packed value itself, as A_SColRGB
    elif op == 'A_SColRGB':
        r, g, b = (c if 0 <= c <= 255 else 0 for c in (I(0), I(1), I(2)))
        v = r + g * 256 + b * 65536
        w.SlCol = v
        app.aSCol = v
    elif op == 'A_Attr':
        att = I(0)
        v = 0
        if att & 1:
            v += 1
        if att & 2:
            v += 2
        if att & 4:
            v += 4
        if att & 8 and not att & 16:
            v += 8
        if att & 16:
            v += 16
        w.st.w_Attr = v


# ---------------------------------------------------------------------------
# Appenders: each returns the appended Entity, or None when skipped.


def solid_items(w, coords):
    return [str(w.SlCol)] + [real(v) for v in coords]


def ap_line(w, x1, y1, x2, y2):
    if coincide(x1, y1, x2, y2):
        return None
    return state(w).add(1, Entity('line', current(w), ['0'] + [real(v) for v in (x1, y1, x2, y2)]))


def ap_circle(w, x, y, r):
    if r <= EPS:
        return None
    return state(w).add(2, Entity('circle', current(w), [real(v) for v in (x, y, r)]))


def ap_arc(w, x, y, r, sa, ea, h, ka):
    if r <= EPS:
        return None
    if near0(h):
        h = 1.0
    return state(w).add(3, Entity('arc', current(w), [real(v) for v in (x, y, r, sa, ea, h, ka)]))


def ap_text(w, no, x1, y1, x2, y2, m):
    if near0(x2) and near0(y2):
        return None
    if _wm().strip_spaces(m) == '':
        return None
    if not 0 <= no <= 9:
        no = 0
    col, items = text_items(w, no, x1, y1, x2, y2, m)
    att = current(w)
    att[3] = col
    return state(w).add(4, Entity('text', att, items))


def ap_ten(w, x, y):
    att = current(w)
    att[3] = w.PtCol
    return state(w).add(5, Entity('point', att, [real(x), real(y)]))


def ap_mark(w, x, y, bai, ang, cod):
    if not -7 <= cod <= 11:
        cod = -3
    if near0(bai):
        bai = 1.0
    att = current(w)
    att[3] = w.PtCol
    return state(w).add(6, Entity('mark', att, [real(v) for v in (x, y, bai, ang)] + [str(cod)]))


def ap_dim(w, lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m):
    if coincide(lx1, ly1, lx2, ly2):
        return None
    if near0(tx2) and near0(ty2):
        return None
    t = m
    if _wm().strip_spaces(m) == '':
        # The measured length, rounded half up to a multiple of 1e-10.
        dx, dy = lx2 - lx1, ly2 - ly1
        d = math.sqrt(dx * dx + dy * dy)
        t = _wm().float_text(float(math.trunc(d / EPS + 0.5)) * EPS)
    e = Entity('dim', current(w), [])
    e.lin_att = current(w)
    e.lin_items = ['0'] + [real(v) for v in (lx1, ly1, lx2, ly2)]
    col, e.txt_items = text_items(w, 2, tx1, ty1, tx2, ty2, t)
    e.txt_att = current(w)
    e.txt_att[3] = col
    e.txt_cn = w.Mjs
    return state(w).add(7, e)


def ap_solid2(w, x1, y1, x2, y2):
    if coincide(x1, y1, x2, y2):
        return None
    return state(w).add(9, Entity('sld2', current(w), solid_items(w, (x1, y1, x2, y2))))


def ap_solid3(w, x1, y1, x2, y2, x3, y3):
    if coincide(x1, y1, x2, y2) or coincide(x2, y2, x3, y3) or coincide(x3, y3, x1, y1):
        return None
    return state(w).add(10, Entity('sld3', current(w), solid_items(w, (x1, y1, x2, y2, x3, y3))))


def ap_solid4(w, x1, y1, x2, y2, x3, y3, x4, y4):
    p1, p2, p3, p4 = (x1, y1), (x2, y2), (x3, y3), (x4, y4)
    if coincide(*p1, *p2):
        return ap_solid3(w, *p1, *p3, *p4)
    if coincide(*p3, *p1):
        return None
    if coincide(*p4, *p1):
        return ap_solid3(w, *p1, *p2, *p3)
    if coincide(*p3, *p2):
        return ap_solid3(w, *p1, *p2, *p4)
    if coincide(*p4, *p2):
        return None
    if coincide(*p4, *p3):
        return ap_solid3(w, *p1, *p2, *p3)
    return state(w).add(11, Entity('sld4', current(w),
                                   solid_items(w, (x1, y1, x2, y2, x3, y3, x4, y4))))


def round_items(w, x, y, r, h, ka, sa, da):
    return [str(w.SlCol)] + [real(v) for v in (x, y, r, h, ka, sa, da)]


def ap_solidc(w, x, y, r, h, ka, sa, da, cod):
    if r <= EPS or near0(h) or cod not in (0, 5, 100, -1):
        return None
    return state(w).add(12, Entity('sldc', current(w),
                                   round_items(w, x, y, r, h, ka, sa, da) + [str(cod)]))


def ap_solidd(w, x, y, r, h, ka, sa, da, cod):
    if r <= EPS or near0(h) or cod not in (0, 100):
        return None
    return state(w).add(13, Entity('slde', current(w),
                                   round_items(w, x, y, r, h, ka, sa, da) + [str(cod)]))


def ring(w, kind, name, x, y, r, h, ka, sa, da, ri):
    if r <= EPS or ri <= EPS or ri >= r - EPS or near0(h):
        return None
    return state(w).add(kind, Entity(name, current(w),
                                     round_items(w, x, y, r, h, ka, sa, da) + [real(ri)]))


APPENDERS = {
    # name: (function, argument types: r real, i integer, s text)
    'A_Line': (ap_line, 'rrrr'),
    'A_Ten': (ap_ten, 'rr'),
    'A_Mark': (ap_mark, 'rrrri'),
    'A_Circle': (ap_circle, 'rrr'),
    'A_Arc': (ap_arc, 'rrrrrrr'),
    'A_Text': (ap_text, 'irrrrs'),
    'A_Dim': (ap_dim, 'rrrrrrrrs'),
    'A_Solid2': (ap_solid2, 'rrrr'),
    'A_Solid3': (ap_solid3, 'rrrrrr'),
    'A_Solid4': (ap_solid4, 'rrrrrrrr'),
    'A_SolidC': (ap_solidc, 'rrrrrrri'),
    'A_SolidD': (ap_solidd, 'rrrrrrri'),
    'A_SolidO': (lambda w, *a: ring(w, 14, 'sldo', *a), 'rrrrrrrr'),
    'A_SolidG': (lambda w, *a: ring(w, 15, 'sldg', *a), 'rrrrrrrr'),
}


def run_appender(w, name, given, I, D, S):
    fn, types = APPENDERS[name]
    k0 = 7 if given else 0
    args = []
    for k, t in enumerate(types):
        args.append({'r': D, 'i': I, 's': S}[t](k0 + k))
    e = fn(w, *args)
    if not given or e is None:
        return
    at = [I(k) for k in range(7)]
    # The explicit attributes replace all seven fields of the appended
    # record, whatever it is (a quadrilateral stored as a triangle too).
    e.att = list(at)
    if e.name == 'dim':
        e.lin_att = list(at)
        e.txt_att = list(at)
        if 1 <= e.txt_cn <= 10:
            e.txt_att[3] = w.st.Mojisyu[e.txt_cn][3]


# ---------------------------------------------------------------------------
# The digest


def digest(w):
    app = state(w)
    out = []
    for kind, no in app.order:
        out.append('%d %d %s' % (kind, no, app.lists[kind][no].digest()))
    counts = [len(app.order)] + [len(app.lists[k]) for k in range(1, 16)]

    def length(n):
        return (n + 999) // 1000 * 1000

    out.append('counts ' + ' '.join(str(c) for c in counts))
    out.append('lengths ' + ' '.join(str(length(c)) for c in counts))
    flags = ('LGrp', 'Lay', 'Col', 'Ltp', 'Wid', 'Mjs', 'Mbs', 'Font', 'PCol', 'SCol')
    out.append('flags ' + ' '.join('1' if w.flag[f] else '0' for f in flags))
    cur = [w.st.w_IPNo, w.LGrp, w.Lay, w.Col, w.Ltp, w.Wid, w.Mjs]
    items = [str(v) for v in cur] + [real(v) for v in (w.MjsW, w.MjsH, w.MjsD)]
    items += [str(v) for v in (w.MjsC, w.Mbs, w.st.w_Attr, w.PtCol, w.SlCol, app.aCol, app.aSCol)]
    out.append('current ' + ' '.join(items) + ' ' + text(w.Font))
    out.append('buffer %d' % len(w.mem))
    return out


def handles(f):
    return f[0].startswith('A_') or f[0] == 'digest' or (f[0] == 'set' and f[1:2] == ['Mojisyu'])


def run(w, f, I, D, S):
    """Runs one operation line `f` on the writer model `w`; I, D and S read
    argument k (0-based, after the name) as integer, real and text."""
    op = f[0]
    if op == 'digest':
        w.out.extend(digest(w))
    elif op == 'set':
        k = I(1)
        w.st.Mojisyu[k] = [D(2), D(3), D(4), I(5)]
    elif op in ORDER_NAMES:
        run_setter(w, op, I, D, S)
    else:
        given = op.endswith('@')
        name = op[:-1] if given else op
        if name not in APPENDERS:
            raise ValueError('unknown operation ' + op)
        run_appender(w, name, given, I, D, S)
