// A digest of a store in entity order, for the appender tests and the
// driver whose output oracle/append_model.py reproduces: one line per entity
// order entry with every field of its entity, then the counts, the list
// lengths, the current attributes and the display colours (the complete
// field-by-field digest is store_digest.hpp). Reals are written with 17
// significant digits (exact), texts with every code unit outside the
// printable ASCII range (and the backslash) as \uXXXX: two stores agree in
// all of this exactly when their digests are equal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hostdata/EntityKinds.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::testing {

inline void DigestReal(std::string& out, double v) {
    char buf[40];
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

template <class T>
void DigestRound(std::string& out, const T& e) {
    DigestAttr(out, e.att);
    DigestInt(out, e.Color);
    for (double v : {e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da}) DigestReal(out, v);
}

inline void DigestItems(std::string& out, const TJwwEntLine& e) {
    DigestLine(out, e);
}
inline void DigestItems(std::string& out, const TJwwEntCircle& e) {
    DigestAttr(out, e.att);
    for (double v : {e.cx, e.cy, e.cr}) DigestReal(out, v);
}
inline void DigestItems(std::string& out, const TJwwEntArc& e) {
    DigestAttr(out, e.att);
    for (double v : {e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka}) DigestReal(out, v);
}
inline void DigestItems(std::string& out, const TJwwEntText& e) {
    DigestTextRecord(out, e);
}
inline void DigestItems(std::string& out, const TJwwEntPnt& e) {
    DigestAttr(out, e.att);
    for (double v : {e.px, e.py}) DigestReal(out, v);
}
inline void DigestItems(std::string& out, const TJwwEntMark& e) {
    DigestAttr(out, e.att);
    for (double v : {e.px, e.py, e.bai, e.ang}) DigestReal(out, v);
    DigestInt(out, e.cod);
}
inline void DigestItems(std::string& out, const TJwwEntDim& e) {
    DigestAttr(out, e.att);
    out += " |";
    DigestLine(out, e.lin);
    out += " |";
    DigestTextRecord(out, e.txt);
}
inline void DigestItems(std::string& out, const TJwwEntBlk& e) {
    DigestAttr(out, e.att);
    for (double v : {e.px, e.py}) DigestReal(out, v);
    DigestText(out, e.nam);
}
inline void DigestItems(std::string& out, const TJwwEntSld2& e) {
    DigestAttr(out, e.att);
    DigestInt(out, e.Color);
    for (double v : {e.x1, e.y1, e.x2, e.y2}) DigestReal(out, v);
}
inline void DigestItems(std::string& out, const TJwwEntSld3& e) {
    DigestAttr(out, e.att);
    DigestInt(out, e.Color);
    for (double v : {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3}) DigestReal(out, v);
}
inline void DigestItems(std::string& out, const TJwwEntSld4& e) {
    DigestAttr(out, e.att);
    DigestInt(out, e.Color);
    for (double v : {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4}) DigestReal(out, v);
}
inline void DigestItems(std::string& out, const TJwwEntSldC& e) {
    DigestRound(out, e);
    DigestInt(out, e.fl);
}
inline void DigestItems(std::string& out, const TJwwEntSldD& e) {
    DigestRound(out, e);
    DigestReal(out, e.ri);
}

// Short names of the kinds 1 to 15.
inline constexpr const char* kKindNames[] = {"line", "circle", "arc",   "text", "point",
                                             "mark", "dim",    "block", "sld2", "sld3",
                                             "sld4", "sldc",   "slde",  "sldo", "sldg"};

// The entity of one order entry, e.g. "circle 0 0 0 1 1 0 0 10 20 5".
inline std::string EntityDigest(const TJGdata& d, const TJwwEntNo& n) {
    return kinds::VisitKind(n.yn, "kind " + std::to_string(n.yn), [&](auto k) {
        std::string out = kKindNames[k() - 1];
        DigestItems(out, kinds::List<k()>(d)[static_cast<size_t>(n.no)]);
        return out;
    });
}

// The entities in order-list order, each line led by its order entry.
inline std::string OrderDigest(const TJGdata& d) {
    std::string out;
    for (int32_t p = 0; p < d.EntN; ++p) {
        const TJwwEntNo& n = d.EntNo[static_cast<size_t>(p)];
        out += std::to_string(n.yn) + ' ' + std::to_string(n.no) + ' ' + EntityDigest(d, n) + '\n';
    }
    return out;
}

// Everything the appenders and setters touch.
inline std::string AppendDigest(const TJGdata& d) {
    std::string out = OrderDigest(d);
    std::string lengths = "\nlengths";
    out += "counts";
    DigestInt(out, d.EntN);
    DigestInt(lengths, static_cast<int64_t>(d.EntNo.size()));
    kinds::ForEachKind([&](auto k) {
        DigestInt(out, kinds::Count<k()>(d));
        DigestInt(lengths, static_cast<int64_t>(kinds::List<k()>(d).size()));
    });
    out += lengths;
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
