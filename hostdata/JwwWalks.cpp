// Re-emission: stored entities written back as output commands, one entity
// at a time or the whole store in order-list order, with chosen attributes
// replaced.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "hostdata/EntityKinds.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "util/MyFunc.hpp"

namespace jw {

namespace {

// A layer group or layer argument in 0 to 15 replaces; anything else keeps.
int32_t LayerArg(int32_t a, int32_t own) {
    return (a >= 0 && a <= 15) ? a : own;
}

// Every other argument replaces unless it is -1.
int32_t Arg(int32_t a, int32_t own) {
    return a == -1 ? own : a;
}

// Element `i` of kind K's list, or nullptr when `i` names no stored element.
template <int32_t K>
const kinds::Record<K>* Element(const TJGdata& d, int32_t i) {
    const auto& list = kinds::List<K>(d);
    if (i < 0 || i >= kinds::Count<K>(d) || static_cast<size_t>(i) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(i)];
}

void Layers(TJGdata& d, const TJwwEntAttr& att, int32_t a1, int32_t a2) {
    d.S_LGrp(LayerArg(a1, att.LGrp));
    d.S_Lay(LayerArg(a2, att.Lay));
}

// The z lines of an entity, then its primitive. The z lines apply to the
// next entity the host reads, so when the primitive writes nothing they are
// taken back; the attribute lines before them stay (they are state, not
// part of one entity).
template <class Primitive>
void WithAttr(TJGdata& d, int32_t attr, Primitive&& primitive) {
    const int32_t mark = d.t_MemN;
    d.S_Attr(attr);
    const int32_t before = d.t_MemN;
    primitive();
    if (d.t_MemN != before || mark == before) return;
    d.t_Mem.ClearLines(static_cast<size_t>(mark), static_cast<size_t>(before));
    d.t_MemN = mark;
}

// Text kind of a text or a dimension text: its own kind, or the free kind 0
// with its own sizes when a new text colour is given.
void TextKind(TJGdata& d, const TJwwEntText& t, int32_t colour) {
    if (colour == -1) {
        d.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
    } else {
        d.S_Mjs(0, t.mw, t.mh, t.md, colour, 0);
    }
}

void SolidColour(TJGdata& d, const TJwwEntAttr& att, int32_t own, int32_t a3, int32_t rgb) {
    if (a3 == -1) {
        if (att.Col == 10) {
            d.S_SCol(own);
        } else {
            d.S_Col(att.Col, 0);
        }
    } else if (a3 == 10) {
        d.S_SCol(rgb);
    } else {
        d.S_Col(a3, 0);
    }
}

// The walks' arguments, a1 to a8.
struct WalkArgs {
    int32_t lgrp, lay, col, ltp, wid, textCol, textSet, rgb;
};

// The re-emission command of each kind, reached through the kind table.
// Lines are the caller's (the two walks treat them differently); block
// references are never written, and a code that is no kind writes nothing.
void EmitOther(TJGdata& d, const TJwwEntNo& e, const WalkArgs& a) {
    const int32_t i = e.no;
    kinds::VisitKind(e.yn, false, [&](auto kind) {
        constexpr int32_t k = kind();
        if constexpr (k == kKindCircle) {
            d.S_EntCircle(i, a.lgrp, a.lay, a.col, a.ltp, a.wid);
        } else if constexpr (k == kKindArc) {
            d.S_EntArc(i, a.lgrp, a.lay, a.col, a.ltp, a.wid);
        } else if constexpr (k == kKindText) {
            d.S_EntText(i, a.lgrp, a.lay, a.textCol, a.textSet);
        } else if constexpr (k == kKindPoint) {
            d.S_EntTen(i, a.lgrp, a.lay, a.col, a.wid);
        } else if constexpr (k == kKindMark) {
            d.S_EntMark(i, a.lgrp, a.lay, a.col, a.wid);
        } else if constexpr (k == kKindDim) {
            d.S_EntDim(i, a.lgrp, a.lay, a.col, a.ltp, a.wid, a.textCol, a.textSet);
        } else if constexpr (k == kKindSld2) {
            d.S_EntSolid2(i, a.lgrp, a.lay, a.col, a.rgb, a.wid);
        } else if constexpr (k == kKindSld3) {
            d.S_EntSolid3(i, a.lgrp, a.lay, a.col, a.rgb);
        } else if constexpr (k == kKindSld4) {
            d.S_EntSolid4(i, a.lgrp, a.lay, a.col, a.rgb);
        } else if constexpr (k == kKindSldC) {
            d.S_EntSolidC(i, a.lgrp, a.lay, a.col, a.rgb);
        } else if constexpr (k == kKindSldE) {
            d.S_EntSolidD(i, a.lgrp, a.lay, a.col, a.rgb, a.wid);
        } else if constexpr (k == kKindSldO) {
            d.S_EntSolidO(i, a.lgrp, a.lay, a.col, a.rgb);
        } else if constexpr (k == kKindSldG) {
            d.S_EntSolidG(i, a.lgrp, a.lay, a.col, a.rgb);
        }
        return true;
    });
}

// Entries the walks visit: EntN, within what EntNo holds.
int32_t Entries(const TJGdata& d) {
    return static_cast<int32_t>(
        std::min<int64_t>(std::max(d.EntN, 0), static_cast<int64_t>(d.EntNo.size())));
}

}  // namespace

void TJGdata::S_EntLine(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    const TJwwEntLine* e = Element<kKindLine>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    S_Col(Arg(a3, e->att.Col), 0);
    S_Ltp(Arg(a4, e->att.Ltp), 0);
    S_Wid(Arg(a5, e->att.Wid));
    WithAttr(*this, e->att.Attr, [&] { S_Line(e->x1, e->y1, e->x2, e->y2); });
}

void TJGdata::S_EntLine(int32_t i, int32_t j, int32_t& cn, int32_t a1, int32_t a2, int32_t a3,
                        int32_t a4, int32_t a5) {
    const TJwwEntLine* e = Element<kKindLine>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    S_Col(Arg(a3, e->att.Col), 0);
    S_Ltp(Arg(a4, e->att.Ltp), 0);
    S_Wid(Arg(a5, e->att.Wid));
    // Attribute lines end a polyline on reading and z lines do not: "pl"
    // goes after the first segment's attribute lines, before its z lines.
    if (e->CrvNo > 0 && e->CrvNo != cn) {
        S_PLineStart();
        cn = e->CrvNo;
    }
    WithAttr(*this, e->att.Attr, [&] { S_Line(e->x1, e->y1, e->x2, e->y2); });

    // Only positions that exist are read: a j below -1 is past the start.
    const int64_t next = static_cast<int64_t>(j) + 1;
    if (cn > 0 && next >= 0 && next < Entries(*this)) {
        const TJwwEntNo& n = EntNo[static_cast<size_t>(next)];
        if (n.yn == kKindLine) {
            const TJwwEntLine* following = Element<kKindLine>(*this, n.no);
            if (following != nullptr && following->CrvNo == cn) return;
        }
    }
    if (cn > 0) S_PLineEnd();
    cn = 0;
}

void TJGdata::S_EntCircle(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    const TJwwEntCircle* e = Element<kKindCircle>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    S_Col(Arg(a3, e->att.Col), 0);
    S_Ltp(Arg(a4, e->att.Ltp), 0);
    S_Wid(Arg(a5, e->att.Wid));
    WithAttr(*this, e->att.Attr, [&] { S_Circle(e->cx, e->cy, e->cr); });
}

void TJGdata::S_EntArc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    const TJwwEntArc* e = Element<kKindArc>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    S_Col(Arg(a3, e->att.Col), 0);
    S_Ltp(Arg(a4, e->att.Ltp), 0);
    S_Wid(Arg(a5, e->att.Wid));
    WithAttr(*this, e->att.Attr, [&] { S_Arc(e->cx, e->cy, e->cr, e->sa, e->ea, e->he, e->ka); });
}

void TJGdata::S_EntTen(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
    const TJwwEntPnt* e = Element<kKindPoint>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    S_PCol(Arg(a3, e->att.Col), 0);
    S_Wid(Arg(a5, e->att.Wid));
    WithAttr(*this, e->att.Attr, [&] { S_Ten(e->px, e->py); });
}

void TJGdata::S_EntMark(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
    const TJwwEntMark* e = Element<kKindMark>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    S_PCol(Arg(a3, e->att.Col), 0);
    S_Wid(Arg(a5, e->att.Wid));
    WithAttr(*this, e->att.Attr, [&] { S_Mark(e->px, e->py, e->bai, e->ang, e->cod); });
}

void TJGdata::S_EntText(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    const TJwwEntText* e = Element<kKindText>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    TextKind(*this, *e, a3);
    S_Mbs(Arg(a4, e->cc));
    S_Font(e->fo);
    WithAttr(*this, e->att.Attr, [&] { S_Text(e->no, e->x1, e->y1, e->x2, e->y2, e->st); });
}

void TJGdata::S_EntDim(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                       int32_t a6, int32_t a7) {
    const TJwwEntDim* e = Element<kKindDim>(*this, i);
    if (e == nullptr) return;
    const TJwwEntLine& lin = e->lin;
    const TJwwEntText& txt = e->txt;
    Layers(*this, e->att, a1, a2);
    S_Col(Arg(a3, lin.att.Col), 0);
    S_Ltp(Arg(a4, lin.att.Ltp), 0);
    S_Wid(Arg(a5, lin.att.Wid));
    TextKind(*this, txt, a6);
    S_Mbs(Arg(a7, txt.cc));
    S_Font(txt.fo);
    WithAttr(*this, e->att.Attr | lin.att.Attr, [&] {
        S_Dim(lin.x1, lin.y1, lin.x2, lin.y2, txt.x1, txt.y1, txt.x2, txt.y2, txt.st);
    });
}

void TJGdata::S_EntSolid2(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    const TJwwEntSld2* e = Element<kKindSld2>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    SolidColour(*this, e->att, e->Color, a3, a4);
    S_Wid(Arg(a5, e->att.Wid));
    WithAttr(*this, e->att.Attr, [&] { S_Solid2(e->x1, e->y1, e->x2, e->y2); });
}

void TJGdata::S_EntSolid3(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    const TJwwEntSld3* e = Element<kKindSld3>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    SolidColour(*this, e->att, e->Color, a3, a4);
    WithAttr(*this, e->att.Attr, [&] { S_Solid3(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3); });
}

void TJGdata::S_EntSolid4(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    const TJwwEntSld4* e = Element<kKindSld4>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    SolidColour(*this, e->att, e->Color, a3, a4);
    WithAttr(*this, e->att.Attr,
             [&] { S_Solid4(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3, e->x4, e->y4); });
}

void TJGdata::S_EntSolidC(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    const TJwwEntSldC* e = Element<kKindSldC>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    SolidColour(*this, e->att, e->Color, a3, a4);
    WithAttr(*this, e->att.Attr,
             [&] { S_SolidC(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->fl); });
}

void TJGdata::S_EntSolidD(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    const TJwwEntSldC* e = Element<kKindSldE>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    SolidColour(*this, e->att, e->Color, a3, a4);
    S_Wid(Arg(a5, e->att.Wid));
    WithAttr(*this, e->att.Attr,
             [&] { S_SolidD(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->fl); });
}

void TJGdata::S_EntSolidO(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    const TJwwEntSldD* e = Element<kKindSldO>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    SolidColour(*this, e->att, e->Color, a3, a4);
    WithAttr(*this, e->att.Attr,
             [&] { S_SolidO(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri); });
}

void TJGdata::S_EntSolidG(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    const TJwwEntSldD* e = Element<kKindSldG>(*this, i);
    if (e == nullptr) return;
    Layers(*this, e->att, a1, a2);
    SolidColour(*this, e->att, e->Color, a3, a4);
    WithAttr(*this, e->att.Attr,
             [&] { S_SolidG(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri); });
}

void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
    const WalkArgs args{a1, a2, a3, a4, a5, a6, a7, a8};
    if (Zusun) SendMem(u"bz");
    const int32_t n = Entries(*this);
    for (int32_t p = 0; p < n; ++p) {
        if (p % 100 == 0 && EscapePressed()) {
            StopJwwGaibu();
            break;
        }
        const TJwwEntNo e = EntNo[static_cast<size_t>(p)];
        if (e.yn == kKindLine) {
            S_EntLine(e.no, a1, a2, a3, a4, a5);  // every segment on its own
        } else {
            EmitOther(*this, e, args);
        }
    }
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

// The output is that of two plain passes: the first writes every entity that
// is not a polyline segment, the second visits every curve number from 1 to
// the highest and writes its segments in order-list order, each told where
// the next one stands. Instead of rescanning the order list per curve number,
// the first pass collects the segments' positions and sorts them by curve
// number once; Escape is polled at the same points as in the plain passes.
void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8) {
    const WalkArgs args{a1, a2, a3, a4, a5, a6, a7, a8};
    if (Zusun) SendMem(u"bz");
    int32_t cn = 0;
    int32_t highest = 0;
    bool stop = false;
    // A segment as curve number (high half) and order-list position (low
    // half): sorting the keys orders by curve number, then position.
    std::vector<uint64_t> segments;
    const int32_t n = Entries(*this);
    for (int32_t p = 0; p < n; ++p) {
        if (p % 100 == 0 && EscapePressed()) {
            stop = true;
            break;
        }
        const TJwwEntNo e = EntNo[static_cast<size_t>(p)];
        if (e.yn != kKindLine) {
            EmitOther(*this, e, args);
            continue;
        }
        const TJwwEntLine* line = Element<kKindLine>(*this, e.no);
        if (line != nullptr && line->CrvNo > 0) {
            highest = std::max(highest, line->CrvNo);
            segments.push_back(static_cast<uint64_t>(line->CrvNo) << 32 | static_cast<uint32_t>(p));
            continue;
        }
        S_EntLine(e.no, p, cn, a1, a2, a3, a4, a5);  // a free line
    }

    if (!stop && highest > 0) {
        std::sort(segments.begin(), segments.end());
        const auto curveOf = [&](size_t k) { return static_cast<int64_t>(segments[k] >> 32); };
        const auto positionOf = [&](size_t k) {
            return static_cast<int32_t>(segments[k] & 0xFFFFFFFFu);
        };
        // The last segment of a polyline is told of a position past the end.
        const int32_t pastEnd = n < std::numeric_limits<int32_t>::max() - 1
                                    ? n + 1
                                    : std::numeric_limits<int32_t>::max();
        size_t k = 0;
        for (int64_t c = 1; c <= highest; ++c) {
            if (EscapePressed()) {
                stop = true;
                break;
            }
            cn = 0;
            for (; k < segments.size() && curveOf(k) == c; ++k) {
                const int32_t p = positionOf(k);
                const bool more = k + 1 < segments.size() && curveOf(k + 1) == c;
                const int32_t j = more ? positionOf(k + 1) - 1 : pastEnd;
                S_EntLine(EntNo[static_cast<size_t>(p)].no, j, cn, a1, a2, a3, a4, a5);
            }
        }
    }
    if (stop) StopJwwGaibu();
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

}  // namespace jw
