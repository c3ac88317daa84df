// A text digest of a store for tests and the appender driver: one line per
// entity order entry with every field of its entity, the list lengths, the
// current attributes and the display colours. Reals are written with 17
// significant digits (exact), texts with every code unit outside the
// printable ASCII range (and the backslash) as \uXXXX, so two stores are
// equal exactly when their digests are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"

namespace jw::testing {

// Turns a store into plain text so that two stores can be compared, or a difference found, by
// comparing strings. The small helpers each append fields to one shared output string, every field
// led by a space. EntityDigest picks the record an order entry points at and feeds its fields to
// them; EntitiesDigest does so along the order list, and StoreDigest adds labelled lines for
// counters, list sizes and current state. Nothing in the store is changed. Field order is part of
// the format, so digests compare only when built by the same code.
inline void DigestReal(std::string& out, double v) {
    char buf[40];
    // The longest result, such as " -1.2345678901234567e-308", takes 25 characters and the
    // terminator, so 40 bytes are enough. Negative zero prints as "-0" and so differs from "0".
    std::snprintf(buf, sizeof buf, " %.17g", v);
    out += buf;
}

inline void DigestInt(std::string& out, int64_t v) {
    out += ' ';
    out += std::to_string(v);
}

inline void DigestText(std::string& out, const std::u16string& s) {
    out += ' ';
    if (s.empty()) out += "\\e";
    for (char16_t c : s) {
        if (c > 0x20 && c < 0x7F && c != u'\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            // A code unit has at most four hex digits, so the six characters and the terminator
            // fit in 8 bytes. A surrogate pair gives two escapes, one per unit.
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
}

inline void DigestAttr(std::string& out, const TJwwEntAttr& a) {
    for (int32_t v : {a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr}) DigestInt(out, v);
}

inline void DigestLine(std::string& out, const TJwwEntLine& e) {
    DigestAttr(out, e.att);
    DigestInt(out, e.CrvNo);
    for (double v : {e.x1, e.y1, e.x2, e.y2}) DigestReal(out, v);
}

inline void DigestTextRecord(std::string& out, const TJwwEntText& e) {
    DigestAttr(out, e.att);
    for (int32_t v : {e.no, e.cc, e.cn}) DigestInt(out, v);
    for (double v : {e.mw, e.mh, e.md, e.x1, e.y1, e.x2, e.y2}) DigestReal(out, v);
    DigestText(out, e.fo);
    DigestText(out, e.st);
}

// A template because the two solid record types that share these fields are separate structs. The
// caller appends the one field that differs: fl for one type, ri for the other.
template <class T>
void DigestRound(std::string& out, const T& e) {
    DigestAttr(out, e.att);
    DigestInt(out, e.Color);
    for (double v : {e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da}) DigestReal(out, v);
}

// The entity of one order entry, e.g. "circle 0 0 0 1 1 0 0 10 20 5".
inline std::string EntityDigest(const TJGdata& d, const TJwwEntNo& n) {
    // The entry's yn selects the list and its no is a zero-based index into that list, so it must
    // be valid there.
    std::string out;
    const auto i = static_cast<size_t>(n.no);
    switch (n.yn) {
        case kKindLine:
            out = "line";
            DigestLine(out, d.EntLine[i]);
            break;
        case kKindCircle: {
            const TJwwEntCircle& e = d.EntCirc[i];
            out = "circle";
            DigestAttr(out, e.att);
            for (double v : {e.cx, e.cy, e.cr}) DigestReal(out, v);
            break;
        }
        case kKindArc: {
            const TJwwEntArc& e = d.EntArc[i];
            out = "arc";
            DigestAttr(out, e.att);
            for (double v : {e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka}) DigestReal(out, v);
            break;
        }
        case kKindText:
            out = "text";
            DigestTextRecord(out, d.EntText[i]);
            break;
        case kKindPoint: {
            const TJwwEntPnt& e = d.EntPnt[i];
            out = "point";
            DigestAttr(out, e.att);
            for (double v : {e.px, e.py}) DigestReal(out, v);
            break;
        }
        case kKindMark: {
            const TJwwEntMark& e = d.EntMark[i];
            out = "mark";
            DigestAttr(out, e.att);
            for (double v : {e.px, e.py, e.bai, e.ang}) DigestReal(out, v);
            DigestInt(out, e.cod);
            break;
        }
        case kKindDim: {
            const TJwwEntDim& e = d.EntDim[i];
            out = "dim";
            DigestAttr(out, e.att);
            // The bars part the dimension's own attributes from those of its line and its text,
            // which each carry a full attribute set.
            out += " |";
            DigestLine(out, e.lin);
            out += " |";
            DigestTextRecord(out, e.txt);
            break;
        }
        case kKindBlock: {
            const TJwwEntBlk& e = d.EntBlk[i];
            out = "block";
            DigestAttr(out, e.att);
            for (double v : {e.px, e.py}) DigestReal(out, v);
            DigestText(out, e.nam);
            break;
        }
        case kKindSld2: {
            const TJwwEntSld2& e = d.EntSld2[i];
            out = "sld2";
            DigestAttr(out, e.att);
            DigestInt(out, e.Color);
            for (double v : {e.x1, e.y1, e.x2, e.y2}) DigestReal(out, v);
            break;
        }
        case kKindSld3: {
            const TJwwEntSld3& e = d.EntSld3[i];
            out = "sld3";
            DigestAttr(out, e.att);
            DigestInt(out, e.Color);
            for (double v : {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3}) DigestReal(out, v);
            break;
        }
        case kKindSld4: {
            const TJwwEntSld4& e = d.EntSld4[i];
            out = "sld4";
            DigestAttr(out, e.att);
            DigestInt(out, e.Color);
            for (double v : {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4}) DigestReal(out, v);
            break;
        }
        case kKindSldC:
        case kKindSldE: {
            const TJwwEntSldC& e = n.yn == kKindSldC ? d.EntSldC[i] : d.EntSldE[i];
            out = n.yn == kKindSldC ? "sldc" : "slde";
            DigestRound(out, e);
            DigestInt(out, e.fl);
            break;
        }
        case kKindSldO:
        case kKindSldG: {
            const TJwwEntSldD& e = n.yn == kKindSldO ? d.EntSldO[i] : d.EntSldG[i];
            out = n.yn == kKindSldO ? "sldo" : "sldg";
            DigestRound(out, e);
            DigestReal(out, e.ri);
            break;
        }
        default:
            // An unknown kind reads no list, so its no is not used as an index here.
            out = "kind " + std::to_string(n.yn);
            break;
    }
    return out;
}

// The entities in order-list order, each line led by its order entry.
inline std::string EntitiesDigest(const TJGdata& d) {
    std::string out;
    // The loop runs to the counter, not to the list's size, so EntNo must hold at least EntN
    // entries. Entries past the counter show up only in the sizes that StoreDigest writes.
    for (int32_t p = 0; p < d.EntN; ++p) {
        const TJwwEntNo& n = d.EntNo[static_cast<size_t>(p)];
        out += std::to_string(n.yn) + ' ' + std::to_string(n.no) + ' ' + EntityDigest(d, n) + '\n';
    }
    return out;
}

// Everything the appenders and setters touch.
inline std::string StoreDigest(const TJGdata& d) {
    std::string out = EntitiesDigest(d);
    out += "counts";
    // Counters and real list sizes go on separate lines, in the same kind order, so a counter that
    // drifts from its list shows as a difference.
    for (int32_t c : {d.EntN, d.EntLineN, d.EntCircN, d.EntArcN, d.EntTextN, d.EntPntN, d.EntMarkN,
                      d.EntDimN, d.EntBlkN, d.EntSld2N, d.EntSld3N, d.EntSld4N, d.EntSldCN,
                      d.EntSldEN, d.EntSldON, d.EntSldGN}) {
        DigestInt(out, c);
    }
    out += "\nlengths";
    for (size_t s : {d.EntNo.size(), d.EntLine.size(), d.EntCirc.size(), d.EntArc.size(),
                     d.EntText.size(), d.EntPnt.size(), d.EntMark.size(), d.EntDim.size(),
                     d.EntBlk.size(), d.EntSld2.size(), d.EntSld3.size(), d.EntSld4.size(),
                     d.EntSldC.size(), d.EntSldE.size(), d.EntSldO.size(), d.EntSldG.size()}) {
        DigestInt(out, static_cast<int64_t>(s));
    }
    // Flags and current values come from this one State() result; aCol, aSCol and t_MemN are read
    // from the store itself.
    const TJGdata::WState w = d.State();
    out += "\nflags";
    for (bool f : {w.FlgLGrp, w.FlgLay, w.FlgCol, w.FlgLtp, w.FlgWid, w.FlgMjs, w.FlgMbs, w.FlgFont,
                   w.FlgPCol, w.FlgSCol}) {
        DigestInt(out, f ? 1 : 0);
    }
    out += "\ncurrent";
    for (int32_t v : {w.IPNo, w.LGrp, w.Lay, w.Col, w.Ltp, w.Wid, w.Mjs}) DigestInt(out, v);
    for (double v : {w.MjsW, w.MjsH, w.MjsD}) DigestReal(out, v);
    for (int32_t v : {w.MjsC, w.Mbs, w.Attr, w.PtCol, w.SlCol, d.aCol, d.aSCol}) DigestInt(out, v);
    DigestText(out, w.Font);
    out += "\nbuffer";
    DigestInt(out, d.t_MemN);
    out += '\n';
    return out;
}

}  // namespace jw::testing
