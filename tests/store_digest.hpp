// One text that holds everything a store can hold: every field, every list
// (its count, its length and every stored element, field by field), the
// entity order list, the layer tables, the indicated points and the private
// reader/writer state. Two stores are equal exactly when their digests are;
// a mismatch shows as the first differing line.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"

namespace jw::testing {

// Turns a whole store into one string while the constructor runs; later changes to the store do
// not show. Line opens a labelled line, the Put overloads append one value each behind a blank,
// the Rec overloads spell out one record through Put, and List writes a counted list through Rec.
// All of them append to the same string, so the order of the calls is the format. Digest is the
// short way in for callers.
class StoreDigest {
  public:
    explicit StoreDigest(const TJGdata& d) {
        Line("MojiCode");
        Put(d.MojiCode);
        Line("Jikukaku");
        Put(d.Jikukaku);
        Line("ZumenFile");
        Put(d.ZumenFile);
        Line("LGrpScale");
        for (double x : d.LGrpScale) Put(x);
        Line("Zumen");
        Put(d.ZumenXsize);
        Put(d.ZumenYsize);
        Line("Mojisyu");
        // The values of all entries run on in one line, four to an entry, with no length in front,
        // unlike the lists further down.
        for (const TJwwMojisyu& m : d.Mojisyu) {
            Put(m.mw);
            Put(m.mh);
            Put(m.md);
            Put(m.mc);
        }
        Line("RGB");
        for (int32_t x : d.RGB) Put(x);
        Line("Zusun");
        Put(d.Zusun);
        Line("Area");
        Put(d.AreaX1);
        Put(d.AreaY1);
        Put(d.AreaX2);
        Put(d.AreaY2);
        Line("Cur");
        Put(d.CurLGrp);
        Put(d.CurLay);
        Put(d.CurCol);
        Put(d.CurLtp);
        Put(d.CurWid);
        Put(d.CurMjs);
        Put(d.CurMjsW);
        Put(d.CurMjsH);
        Put(d.CurMjsD);
        Put(d.CurMjsC);
        Put(d.CurFont);
        Line("IPoints");
        Put(d.IPointN);
        Put(d.IPoints.size());
        // This loop goes by the length of the list, not by IPointN, so points beyond the count are
        // printed too.
        for (const TJwwIndPoint& p : d.IPoints) {
            Put(p.flg);
            Put(p.x);
            Put(p.y);
            Put(p.sta);
        }
        Line("WidF");
        Put(d.WidF);
        Line("LGrpStat");
        Ints(d.LGrpStat);
        Line("LGrpName");
        Texts(d.LGrpName);
        Line("LayStat");
        Ints(d.LayStat);
        Line("LayName");
        Texts(d.LayName);
        Line("EntNo");
        Put(d.EntN);
        Put(d.EntNo.size());
        // Stops at the smaller of count and length. With EntN 5 and a length of 3 the line starts
        // with 5 3 and three pairs follow, so the mismatch shows without a read past the end.
        // Entries beyond the count are left out, and a negative count prints none.
        for (int32_t i = 0; i < d.EntN && static_cast<size_t>(i) < d.EntNo.size(); ++i) {
            Put(d.EntNo[static_cast<size_t>(i)].yn);
            Put(d.EntNo[static_cast<size_t>(i)].no);
        }
        List("EntLine", d.EntLine, d.EntLineN);
        // A single record, not a list: it has no count and stays on the line of its label.
        Line("EntSunLine");
        Rec(d.EntSunLine);
        List("EntCirc", d.EntCirc, d.EntCircN);
        List("EntArc", d.EntArc, d.EntArcN);
        List("EntText", d.EntText, d.EntTextN);
        List("EntPnt", d.EntPnt, d.EntPntN);
        List("EntMark", d.EntMark, d.EntMarkN);
        List("EntDim", d.EntDim, d.EntDimN);
        List("EntBlk", d.EntBlk, d.EntBlkN);
        List("EntSld2", d.EntSld2, d.EntSld2N);
        List("EntSld3", d.EntSld3, d.EntSld3N);
        List("EntSld4", d.EntSld4, d.EntSld4N);
        List("EntSldC", d.EntSldC, d.EntSldCN);
        List("EntSldE", d.EntSldE, d.EntSldEN);
        List("EntSldO", d.EntSldO, d.EntSldON);
        List("EntSldG", d.EntSldG, d.EntSldGN);
        Line("t_Mem");
        Put(d.t_MemN);
        Put(d.t_Mem.size());
        for (int32_t i = 0; i < d.t_MemN && static_cast<size_t>(i) < d.t_Mem.size(); ++i)
            Put(std::u16string(d.t_Mem[static_cast<size_t>(i)]));
        Line("t_PLine");
        Put(d.t_PLineN);
        Put(d.t_PLine.size());
        for (int32_t i = 0; i < d.t_PLineN && static_cast<size_t>(i) < d.t_PLine.size(); ++i) {
            const TJwwPLine& p = d.t_PLine[static_cast<size_t>(i)];
            Put(p.x1);
            Put(p.y1);
            Put(p.x2);
            Put(p.y2);
        }
        Line("aCol");
        Put(d.aCol);
        Put(d.aSCol);
        // Has to come last, because State also writes the newline that ends the text.
        State(d.State());
    }

    // The reference points into this object and is good only as long as the object lives.
    const std::string& Text() const { return out_; }

  private:
    // The newline goes in front of the name, which leaves the line open for the values that
    // follow. The digest therefore begins with an empty line.
    void Line(const char* name) {
        out_ += '\n';
        out_ += name;
        out_ += ':';
    }
    // A string literal passed to Put would land here, since a pointer converts to bool, and print
    // T. Labels must go through Line or straight into the string.
    void Put(bool v) { out_ += v ? " T" : " F"; }
    void Put(int32_t v) { out_ += ' ' + std::to_string(v); }
    // Needed for the lengths: without it a size_t would convert equally well to bool, int32_t or
    // double and the call would be ambiguous.
    void Put(size_t v) { out_ += ' ' + std::to_string(v); }
    // Exact: the bits decide, so -0 and 0 differ and every NaN is itself.
    void Put(double v) {
        char b[40];
        // Hexadecimal floating point loses no bits to rounding: 0.5 commonly prints as 0x1p-1. The
        // C library may choose the leading digit and trailing zeros, so digests from different
        // libraries can be spelled differently.
        std::snprintf(b, sizeof b, " %a", v);
        out_ += b;
    }
    void Put(const std::u16string& t) {
        out_ += " \"";
        for (char16_t c : t) {
            if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
                out_ += static_cast<char>(c);
            } else {
                char b[12];
                std::snprintf(b, sizeof b, "\\u%04X", static_cast<unsigned>(c));
                out_ += b;
            }
        }
        out_ += '"';
    }
    // The length leads, so an empty list prints 0 and a list holding just 7 prints 1 7.
    void Ints(const std::vector<int32_t>& v) {
        Put(v.size());
        for (int32_t x : v) Put(x);
    }
    void Texts(const std::vector<std::u16string>& v) {
        Put(v.size());
        for (const auto& x : v) Put(x);
    }

    // The other records start with this one, directly or through Round; the parentheses set the
    // attributes apart from the fields that follow.
    void Rec(const TJwwEntAttr& a) {
        out_ += " (";
        Put(a.IPNo);
        Put(a.LGrp);
        Put(a.Lay);
        Put(a.Col);
        Put(a.Ltp);
        Put(a.Wid);
        Put(a.Attr);
        out_ += " )";
    }
    void Rec(const TJwwEntLine& e) {
        Rec(e.att);
        Put(e.CrvNo);
        Put(e.x1);
        Put(e.y1);
        Put(e.x2);
        Put(e.y2);
    }
    void Rec(const TJwwEntCircle& e) {
        Rec(e.att);
        Put(e.cx);
        Put(e.cy);
        Put(e.cr);
    }
    void Rec(const TJwwEntArc& e) {
        Rec(e.att);
        Put(e.cx);
        Put(e.cy);
        Put(e.cr);
        Put(e.sa);
        Put(e.ea);
        Put(e.he);
        Put(e.ka);
    }
    void Rec(const TJwwEntText& e) {
        Rec(e.att);
        Put(e.no);
        Put(e.cc);
        Put(e.cn);
        Put(e.mw);
        Put(e.mh);
        Put(e.md);
        Put(e.x1);
        Put(e.y1);
        Put(e.x2);
        Put(e.y2);
        Put(e.fo);
        Put(e.st);
    }
    void Rec(const TJwwEntPnt& e) {
        Rec(e.att);
        Put(e.px);
        Put(e.py);
    }
    void Rec(const TJwwEntMark& e) {
        Rec(e.att);
        Put(e.px);
        Put(e.py);
        Put(e.bai);
        Put(e.ang);
        Put(e.cod);
    }
    // The nested line and text are full records with attributes of their own, so three
    // parenthesised groups appear; the two words tell which part differs.
    void Rec(const TJwwEntDim& e) {
        Rec(e.att);
        out_ += " lin";
        Rec(e.lin);
        out_ += " txt";
        Rec(e.txt);
    }
    void Rec(const TJwwEntBlk& e) {
        Rec(e.att);
        Put(e.px);
        Put(e.py);
        Put(e.nam);
    }
    void Rec(const TJwwEntSld2& e) {
        Rec(e.att);
        Put(e.Color);
        Put(e.x1);
        Put(e.y1);
        Put(e.x2);
        Put(e.y2);
    }
    void Rec(const TJwwEntSld3& e) {
        Rec(e.att);
        Put(e.Color);
        Put(e.x1);
        Put(e.y1);
        Put(e.x2);
        Put(e.y2);
        Put(e.x3);
        Put(e.y3);
    }
    void Rec(const TJwwEntSld4& e) {
        Rec(e.att);
        Put(e.Color);
        Put(e.x1);
        Put(e.y1);
        Put(e.x2);
        Put(e.y2);
        Put(e.x3);
        Put(e.y3);
        Put(e.x4);
        Put(e.y4);
    }
    template <class T>
    void Round(const T& e) {
        Rec(e.att);
        Put(e.Color);
        Put(e.cx);
        Put(e.cy);
        Put(e.cr);
        Put(e.he);
        Put(e.ka);
        Put(e.sa);
        Put(e.da);
    }
    void Rec(const TJwwEntSldC& e) {
        Round(e);
        Put(e.fl);
    }
    void Rec(const TJwwEntSldD& e) {
        Round(e);
        Put(e.ri);
    }

    // The count, the length, then one line per stored element.
    template <class T>
    void List(const char* name, const GrowArray<T>& v, int32_t count) {
        Line(name);
        Put(count);
        Put(v.size());
        for (int32_t i = 0; i < count && static_cast<size_t>(i) < v.size(); ++i) {
            // A record line starts with two blanks, one from here and one from Rec, while a label
            // line starts with none. The first record below the label is element 0.
            out_ += "\n ";
            Rec(v[static_cast<size_t>(i)]);
        }
    }

    void State(const TJGdata::WState& w) {
        Line("w_Flg");
        for (bool f : {w.FlgLGrp, w.FlgLay, w.FlgCol, w.FlgLtp, w.FlgWid, w.FlgMjs, w.FlgMbs,
                       w.FlgFont, w.FlgPCol, w.FlgSCol})
            Put(f);
        Line("w_");
        // A braced list in a loop needs one common type, so the reals and the text are put singly
        // to keep their place in the order.
        for (int32_t v : {w.IPNo, w.LGrp, w.Lay, w.Col, w.Ltp, w.Wid, w.Mjs}) Put(v);
        Put(w.MjsW);
        Put(w.MjsH);
        Put(w.MjsD);
        Put(w.MjsC);
        Put(w.Mbs);
        Put(w.Font);
        Put(w.Attr);
        Put(w.CrvNo);
        Put(w.CrvFl);
        Put(w.DimFl);
        Put(w.PtCol);
        Put(w.SlCol);
        out_ += '\n';
    }

    std::string out_;
};

// The digest of a store as one text.
inline std::string Digest(const TJGdata& d) {
    // Returns a copy of the text, made before the temporary is destroyed; returning a reference
    // here would leave it dangling.
    return StoreDigest(d).Text();
}

}  // namespace jw::testing
