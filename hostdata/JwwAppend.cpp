// The appenders: attribute setters that change the current attributes
// without writing a command, and entity appenders that add one element to
// their kind's list and its entry to the entity order list, as the reader
// does for a line of the temp file. A store built by them counts, re-emits
// and saves like one read from a file.
//
// Every appender validates and normalises first, so a skipped call leaves
// every list and the order list untouched.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "hostdata/EntityKinds.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "util/MyFunc.hpp"

namespace jw {

namespace {

constexpr double kEps = 1e-10;

bool Coincide(double px, double py, double qx, double qy) {
    return std::fabs(px - qx) < kEps && std::fabs(py - qy) < kEps;
}

bool Near0(double v) {
    return std::fabs(v) <= kEps;
}

using kinds::StoreEntity;

// The second overloads: run the first overload; when it stored an entity of
// kind K, that entity's attributes become `at`. Returns the entity, or
// nullptr when nothing of kind K was stored.
template <int32_t K, class Append>
kinds::Record<K>* AppendWithAttr(TJGdata& d, const TJwwEntAttr& at, Append&& append) {
    const TJwwEntAttr keep = at;
    const int32_t before = kinds::Count<K>(d);
    append();
    const int32_t count = kinds::Count<K>(d);
    if (count == before) return nullptr;
    kinds::Record<K>& e = kinds::List<K>(d)[static_cast<size_t>(count - 1)];
    e.att = keep;
    return &e;
}

// Bits 1, 2, 4 and 16 as given; bit 8 only without bit 16 (the host's
// attribute switches 4 and 5 exclude each other).
int32_t AttrBits(int32_t att) {
    int32_t v = att & (1 | 2 | 4 | 16);
    if ((att & 8) != 0 && (att & 16) == 0) v |= 8;
    return v;
}

bool RoundSolidSkipped(double ar, double ah) {
    return ar <= kEps || Near0(ah);
}

bool RingSkipped(double ar, double ah, double ari) {
    return ar <= kEps || ari <= kEps || ari >= ar - kEps || Near0(ah);
}

template <class T>
void FillRound(T& e, int32_t color, double ax, double ay, double ar, double ah, double aka,
               double asa, double ada) {
    e.Color = color;
    e.cx = ax;
    e.cy = ay;
    e.cr = ar;
    e.he = ah;
    e.ka = aka;
    e.sa = asa;
    e.da = ada;
}

}  // namespace

// ---------------------------------------------------------------------------
// Attribute setters

void TJGdata::A_LGrp(int32_t lgrp) {
    w_LGrp = lgrp;
}

void TJGdata::A_Lay(int32_t lay) {
    w_Lay = lay;
}

void TJGdata::A_Col(int32_t col, int32_t mode) {
    if (mode == 1) col = GetColorItems(col);
    w_Col = col;
    aCol = GetColorDisp(col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode) {
    if (mode == 1) ltp = GetLtypeItems(ltp);
    w_Ltp = ltp;
}

void TJGdata::A_Wid(int32_t wid) {
    if (wid == -1) wid = CurWid;
    if (wid < 0 || wid > 30000) wid = 0;
    w_Wid = wid;
}

void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
    if (mode == 1) col = GetColorItems(col);
    if (mjs < 0 || mjs > 10) {
        mjs = CurMjs;
        if (mjs == 0) {
            mw = CurMjsW;
            mh = CurMjsH;
            md = CurMjsD;
            col = CurMjsC;
        }
    }
    // The free kind's sizes and colour follow every call, whatever the kind.
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
    w_Mjs = mjs;
    aCol = GetColorDisp(col);
}

void TJGdata::A_Mbs(int32_t mbs) {
    if (mbs < 0 || mbs > 8) mbs = 0;
    w_Mbs = mbs;
}

void TJGdata::A_Font(std::u16string_view fnt) {
    if (fnt.empty() || fnt == u"<>") {
        w_Font = CurFont;
    } else {
        w_Font.assign(fnt);
    }
}

void TJGdata::A_PCol(int32_t col, int32_t mode) {
    if (mode == 1) col = GetColorItems(col);
    w_PtCol = col;
    aCol = GetColorDisp(col);
}

void TJGdata::A_SCol(int32_t col) {
    if (col < 0 || col > 0xFFFFFF) col = 0;
    w_SlCol = col;
    // `col` already is the colour value: GetColorDisp takes a host colour
    // number and would turn most RGB values into 0.
    aSCol = col;
}

void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
    const auto component = [](int32_t c) { return c < 0 || c > 255 ? 0 : c; };
    const int32_t v = component(r) + component(g) * 256 + component(b) * 65536;
    w_SlCol = v;
    aSCol = v;
}

void TJGdata::A_Attr(int32_t att) {
    w_Attr = AttrBits(att);
}

// ---------------------------------------------------------------------------
// Entity appenders

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
    if (Coincide(ax1, ay1, ax2, ay2)) return;
    TJwwEntLine& e = StoreEntity<kKindLine>(*this);
    e.x1 = ax1;
    e.y1 = ay1;
    e.x2 = ax2;
    e.y2 = ay2;
}

void TJGdata::A_Line(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2) {
    AppendWithAttr<kKindLine>(*this, at, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(double ax, double ay) {
    TJwwEntPnt& e = StoreEntity<kKindPoint>(*this);
    e.px = ax;
    e.py = ay;
    e.att.Col = w_PtCol;
}

void TJGdata::A_Ten(TJwwEntAttr at, double ax, double ay) {
    AppendWithAttr<kKindPoint>(*this, at, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
    if (acod < -7 || acod > 11) acod = -3;
    if (Near0(abai)) abai = 1;
    TJwwEntMark& e = StoreEntity<kKindMark>(*this);
    e.px = ax;
    e.py = ay;
    e.bai = abai;
    e.ang = aang;
    e.cod = acod;
    e.att.Col = w_PtCol;
}

void TJGdata::A_Mark(TJwwEntAttr at, double ax, double ay, double abai, double aang, int32_t acod) {
    AppendWithAttr<kKindMark>(*this, at, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
    if (ar <= kEps) return;
    TJwwEntCircle& e = StoreEntity<kKindCircle>(*this);
    e.cx = ax;
    e.cy = ay;
    e.cr = ar;
}

void TJGdata::A_Circle(TJwwEntAttr at, double ax, double ay, double ar) {
    AppendWithAttr<kKindCircle>(*this, at, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
    if (ar <= kEps) return;
    if (Near0(ah)) ah = 1;
    TJwwEntArc& e = StoreEntity<kKindArc>(*this);
    e.cx = ax;
    e.cy = ay;
    e.cr = ar;
    e.sa = asa;
    e.ea = aea;
    e.he = ah;
    e.ka = aka;
}

void TJGdata::A_Arc(TJwwEntAttr at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
    AppendWithAttr<kKindArc>(*this, at, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

// A text's colour is its text kind's colour (the free kind's for a kind
// outside 1 to 10), as the reader stores it, not the line colour.
void TJGdata::FillAppendedText(TJwwEntText& t, int32_t no, double x1, double y1, double x2,
                               double y2, std::u16string_view st) const {
    t.no = no;
    t.cc = w_Mbs;
    t.cn = w_Mjs;
    if (w_Mjs >= 1 && w_Mjs <= 10) {
        const TJwwMojisyu& k = Mojisyu[static_cast<size_t>(w_Mjs)];
        t.mw = k.mw;
        t.mh = k.mh;
        t.md = k.md;
        t.att.Col = k.mc;
    } else {
        t.mw = w_MjsW;
        t.mh = w_MjsH;
        t.md = w_MjsD;
        t.att.Col = w_MjsC;
    }
    t.x1 = x1;
    t.y1 = y1;
    t.x2 = x2;
    t.y2 = y2;
    t.fo = w_Font;
    t.st.assign(st);
}

void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     std::u16string_view am) {
    if (Near0(ax2) && Near0(ay2)) return;
    if (StripSpaces(am).empty()) return;
    if (ano < 0 || ano > 9) ano = 0;
    TJwwEntText& e = StoreEntity<kKindText>(*this);
    FillAppendedText(e, ano, ax1, ay1, ax2, ay2, am);
}

void TJGdata::A_Text(TJwwEntAttr at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     std::u16string_view am) {
    AppendWithAttr<kKindText>(*this, at, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, std::u16string_view m) {
    if (Coincide(lx1, ly1, lx2, ly2)) return;
    if (Near0(tx2) && Near0(ty2)) return;
    std::u16string t;
    if (StripSpaces(m).empty()) {
        // The measured length, rounded half up to a multiple of 1e-10.
        const double d = PointDistance(lx1, ly1, lx2, ly2);
        t = FloatToText(std::trunc(d / kEps + 0.5) * kEps);
    } else {
        t.assign(m);
    }
    TJwwEntDim& e = StoreEntity<kKindDim>(*this);
    SetEntAttr(e.lin.att);
    e.lin.CrvNo = 0;
    e.lin.x1 = lx1;
    e.lin.y1 = ly1;
    e.lin.x2 = lx2;
    e.lin.y2 = ly2;
    SetEntAttr(e.txt.att);
    FillAppendedText(e.txt, 2, tx1, ty1, tx2, ty2, t);
}

void TJGdata::A_Dim(TJwwEntAttr at, double lx1, double ly1, double lx2, double ly2, double tx1,
                    double ty1, double tx2, double ty2, std::u16string_view m) {
    TJwwEntDim* e = AppendWithAttr<kKindDim>(
        *this, at, [&] { A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m); });
    if (e == nullptr) return;
    e->lin.att = at;
    e->txt.att = at;
    // The dimension's text keeps the colour of its text kind.
    if (e->txt.cn >= 1 && e->txt.cn <= 10) {
        e->txt.att.Col = Mojisyu[static_cast<size_t>(e->txt.cn)].mc;
    }
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
    if (Coincide(ax1, ay1, ax2, ay2)) return;
    TJwwEntSld2& e = StoreEntity<kKindSld2>(*this);
    e.Color = w_SlCol;
    e.x1 = ax1;
    e.y1 = ay1;
    e.x2 = ax2;
    e.y2 = ay2;
}

void TJGdata::A_Solid2(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2) {
    AppendWithAttr<kKindSld2>(*this, at, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
    if (Coincide(ax1, ay1, ax2, ay2) || Coincide(ax2, ay2, ax3, ay3) ||
        Coincide(ax3, ay3, ax1, ay1)) {
        return;
    }
    TJwwEntSld3& e = StoreEntity<kKindSld3>(*this);
    e.Color = w_SlCol;
    e.x1 = ax1;
    e.y1 = ay1;
    e.x2 = ax2;
    e.y2 = ay2;
    e.x3 = ax3;
    e.y3 = ay3;
}

void TJGdata::A_Solid3(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                       double ay3) {
    AppendWithAttr<kKindSld3>(*this, at, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

// The first rule that applies decides: a corner that coincides with another
// either leaves the triangle of the remaining three or, where the corners
// fold onto a diagonal (P3 on P1, P4 on P2), nothing.
void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
    if (Coincide(ax1, ay1, ax2, ay2)) return A_Solid3(ax1, ay1, ax3, ay3, ax4, ay4);
    if (Coincide(ax3, ay3, ax1, ay1)) return;
    if (Coincide(ax4, ay4, ax1, ay1)) return A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
    if (Coincide(ax3, ay3, ax2, ay2)) return A_Solid3(ax1, ay1, ax2, ay2, ax4, ay4);
    if (Coincide(ax4, ay4, ax2, ay2)) return;
    if (Coincide(ax4, ay4, ax3, ay3)) return A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
    TJwwEntSld4& e = StoreEntity<kKindSld4>(*this);
    e.Color = w_SlCol;
    e.x1 = ax1;
    e.y1 = ay1;
    e.x2 = ax2;
    e.y2 = ay2;
    e.x3 = ax3;
    e.y3 = ay3;
    e.x4 = ax4;
    e.y4 = ay4;
}

// Whatever shape the corners leave, the solid that is appended carries `at`:
// a triangle made of a degenerate quadrilateral as well.
void TJGdata::A_Solid4(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                       double ay3, double ax4, double ay4) {
    // One call stores a quadrilateral, a triangle or nothing; each wrapper
    // stamps the entity of its own kind.
    AppendWithAttr<kKindSld3>(*this, at, [&] {
        AppendWithAttr<kKindSld4>(*this, at,
                                  [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
    });
}

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
    if (RoundSolidSkipped(ar, ah)) return;
    if (acod != 0 && acod != 5 && acod != 100 && acod != -1) return;
    TJwwEntSldC& e = StoreEntity<kKindSldC>(*this);
    FillRound(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    e.fl = acod;
}

void TJGdata::A_SolidC(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, int32_t acod) {
    AppendWithAttr<kKindSldC>(*this, at, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
    if (RoundSolidSkipped(ar, ah)) return;
    if (acod != 0 && acod != 100) return;
    TJwwEntSldC& e = StoreEntity<kKindSldE>(*this);
    FillRound(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    e.fl = acod;
}

void TJGdata::A_SolidD(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, int32_t acod) {
    AppendWithAttr<kKindSldE>(*this, at, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
    if (RingSkipped(ar, ah, ari)) return;
    TJwwEntSldD& e = StoreEntity<kKindSldO>(*this);
    FillRound(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    e.ri = ari;
}

void TJGdata::A_SolidO(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, double ari) {
    AppendWithAttr<kKindSldO>(*this, at, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
    if (RingSkipped(ar, ah, ari)) return;
    TJwwEntSldD& e = StoreEntity<kKindSldG>(*this);
    FillRound(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    e.ri = ari;
}

void TJGdata::A_SolidG(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, double ari) {
    AppendWithAttr<kKindSldG>(*this, at, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}

}  // namespace jw
