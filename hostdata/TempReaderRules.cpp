// The keyword rules of the temp-file reader: what each line does to the
// store, from the header and layer lines to the entity records.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "hostdata/TempReader.hpp"
#include "util/MyFunc.hpp"

namespace jw {

namespace {

// Compares each axis on its own with an absolute tolerance, limit included, so 0 and 1e-12
// coincide while 0 and 2e-12 do not. The tolerance does not scale with the coordinates: from 8192
// upward neighbouring doubles lie further apart than 1e-12, so only equal values pass there. A NaN
// fails both comparisons and so never coincides with anything.
bool Coincide(double ax, double ay, double bx, double by) {
    const double dx = ax - bx;
    const double dy = ay - by;
    return (dx >= 0 ? dx : -dx) <= 1e-12 && (dy >= 0 ? dy : -dy) <= 1e-12;
}

bool StartsWith(std::u16string_view s, std::u16string_view k) {
    return s.size() >= k.size() && s.compare(0, k.size(), k) == 0;
}

// TextFrom / TextMid on views, without allocating.
std::u16string_view From(std::u16string_view s, size_t start) {
    // A start at or past the end gives an empty view; substr alone would throw for a start past
    // the end.
    return start >= s.size() ? std::u16string_view() : s.substr(start);
}

// Gives the index of the first occurrence in UTF-16 code units, or -1 when there is none.
int32_t Pos(std::u16string_view s, std::u16string_view part) {
    const size_t p = s.find(part);
    return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

// The character at index 2 as a hexadecimal digit, 0 to 15; 0 for any
// other character and when there is none.
int32_t HexDigitAt2(std::u16string_view f0) {
    // The result stays within 0 to 15 because the layer rules use it directly as an array index:
    // "lgA" gives 10, and "lg" alone gives 0.
    const int32_t v = f0.size() > 2 ? HexDigitValue(f0[2]) : -1;
    return v < 0 ? 0 : v;
}

}  // namespace

// Steps 1 to 3 of storing an entity (order entry, growth, attributes).
template <int32_t K>
kinds::Record<K>& TempFileReader::Store() {
    return kinds::StoreEntity<K>(d_);
}

// The fields that circle, circumference and ring solids share.
template <class T>
void TempFileReader::RoundSolid(T& e) const {
    // Field 8 is left to the caller, since it is an integer flag for two of the kinds and a real
    // number for the other two. The colour comes from the current solid colour, not from the line.
    e.Color = d_.w_SlCol;
    e.cx = Real(1);
    e.cy = Real(2);
    e.cr = Real(3);
    e.he = Real(4);
    e.ka = Real(5);
    e.sa = Real(6);
    e.da = Real(7);
}

// The 42 rules are tested in a fixed order and the first that matches
// wins; "rule N" below is the rule's place in that order (1 "file=",
// 2 "hk", ... 28 "hhp", 29 to 41 the entity keywords, 42 the plain line
// of four fields). The dispatch on field 0 keeps that order.

void TempFileReader::Apply() {
    // The count includes the keyword itself, so a test such as n >= 5 asks for four values after
    // it.
    const size_t n = fields_.Count();
    const std::u16string_view f0 = F(0);
    if (n == 1 && f0.empty()) return;
    TJGdata& d = d_;

    // rule 1
    if (f0.find(u'=') != std::u16string_view::npos && f0.find(u"file=") != f0.npos) {
        // Skips the five characters of "file=", so "file=a.jww" stores "a.jww" and a bare "file="
        // stores an empty name. This rule comes before the dispatch because it looks for its
        // keyword anywhere in the field, whatever letter the field starts with.
        d.ZumenFile = std::u16string(From(f0, 5));
        return;
    }
    if (!f0.empty()) {
        // A branch that matches nothing breaks out instead of returning, and the helpers return
        // false both for an unknown keyword and for a wrong number of fields. Either way the line
        // goes on to rule 42, which takes it if it has exactly four fields.
        switch (f0[0]) {
            case u'h':
                if (HeaderOrIndicatedPointLine(f0, n)) return;
                break;
            case u'b':
                if (f0 == u"bz") {  // rule 9
                    d.Zusun = true;
                    return;
                }
                break;
            case u'l':
                if (LayerOrAttributeLine(f0, n)) return;
                break;
            case u'c':
                if (TextOrCircleLine(f0, n)) return;
                break;
            case u'z':  // rule 22
                if (f0.size() == 2 && f0[1] >= u'1' && f0[1] <= u'5') {
                    // "z1" to "z5" set bits 0 to 4, so "z3" adds 4. Several such lines add up
                    // until the next entity, or the next plain line, clears w_Attr.
                    d.w_Attr |= 1 << (f0[1] - u'1');
                    return;
                }
                break;
            case u'p':
                if (PointOrPolylineLine(f0, n)) return;
                break;
            case u'm':
                if (f0 == u"msg") {  // rule 25
                    // Starts dimension mode: the next plain line is set aside in EntSunLine, and a
                    // "cs" text line then stores that line and its text as one record. It is
                    // exclusive with polyline mode, so that flag is dropped.
                    d.w_DimFl = true;
                    d.w_CrvFl = false;
                    return;
                }
                break;
            case u'#':
                if (f0.size() == 1) {  // rule 26
                    d.w_CrvFl = false;
                    d.w_DimFl = false;
                    return;
                }
                break;
            case u'B':
                if (f0 == u"BL" && n >= 4) {  // rule 34
                    TJwwEntBlk& e = Store<kKindBlock>();
                    e.px = Real(1);
                    e.py = Real(2);
                    e.nam = std::u16string(F(3));
                    EndEntity();
                    return;
                }
                break;
            case u's':
                if (SolidLine(f0, n)) return;
                break;
            default:
                break;
        }
    }
    if (n == 4) PlainLine();  // rule 42
}

bool TempFileReader::HeaderOrIndicatedPointLine(std::u16string_view f0, size_t n) {
    TJGdata& d = d_;
    if (f0 == u"hk" && n >= 2) {  // rule 2
        // Each header rule asks for a minimum number of fields and ignores extra ones.
        d.Jikukaku = Real(1);
        return true;
    }
    if (f0 == u"hs" && n >= 17) {  // rule 3
        for (size_t k = 1; k <= 16; ++k) d.LGrpScale[k - 1] = Real(k);
        return true;
    }
    if (f0 == u"hzs" && n >= 3) {  // rule 4
        d.ZumenXsize = Real(1);
        d.ZumenYsize = Real(2);
        return true;
    }
    // The dispatch has already established the leading 'h', so this matches "hcw", "hch", "hcd"
    // and "hcc". Fields 1 to 10 go to Mojisyu entries of the same number, the numbering FillText
    // uses when it looks up a text's size.
    if (f0.size() == 3 && f0[1] == u'c' && n >= 11) {  // rules 5 to 8
        const char16_t w = f0[2];
        if (w == u'w' || w == u'h' || w == u'd') {
            for (size_t k = 1; k <= 10; ++k) {
                const double v = Real(k);
                (w == u'w' ? d.Mojisyu[k].mw : w == u'h' ? d.Mojisyu[k].mh : d.Mojisyu[k].md) = v;
            }
            return true;
        }
        if (w == u'c') {
            for (size_t k = 1; k <= 10; ++k) d.Mojisyu[k].mc = Int(k);
            return true;
        }
    }
    if (f0 == u"hn" && n >= 5) {  // rule 10
        d.AreaX1 = Real(1);
        d.AreaY1 = Real(2);
        d.AreaX2 = Real(3);
        d.AreaY2 = Real(4);
        return true;
    }
    if (f0 == u"hrgb" && n >= 9) {  // rule 11; values beyond the 356th are ignored
        // Stops at whichever ends first, the fields or the array; entries the line does not reach
        // keep their values.
        for (size_t k = 1; k < n && k <= d.RGB.size(); ++k) d.RGB[k - 1] = Int(k);
        return true;
    }
    if (StartsWith(f0, u"hp")) {  // rule 27
        // With fewer than three fields there are no coordinates to read. The line is then ignored,
        // since it cannot have the four fields of rule 42 either.
        if (n < 3) return false;
        IndicatedPoint(f0);
        return true;
    }
    if (StartsWith(f0, u"hhp")) {  // rule 28
        // Cuts the number out from between "hhp" and a suffix: in "hhp12ln" the suffix is at 5, so
        // the length is 2 and "12" is read. Without a suffix the length is the whole field's, more
        // than remains after index 3, and substr clamps it.
        int32_t len = static_cast<int32_t>(f0.size());
        for (const char16_t* k : {u"ln", u"ci", u"ch"}) {
            const int32_t p = Pos(f0, k);
            if (p >= 3) len = p - 3;
        }
        d.w_IPNo = TextToInt(f0.substr(3, static_cast<size_t>(len)));
        return true;
    }
    return false;
}

void TempFileReader::IndicatedPoint(std::u16string_view f0) {
    TJGdata& d = d_;
    std::u16string_view s = From(f0, 2);
    int32_t sta = 0;
    int k = 0;
    // The position in this list becomes the point's sta: "hp12ci" has "ci" at index 4, so s is
    // "12" and sta is 3, while "hp12" keeps sta 0. Every suffix is tried and the number is cut
    // afresh from f0, so if several occur the last in list order wins. Reordering the list would
    // change the stored values.
    for (const char16_t* suffix : {u"-", u"ln", u"ci", u"ch"}) {
        ++k;
        const int32_t p = Pos(f0, suffix);
        if (p >= 0) {
            s = p - 2 > 0 ? f0.substr(2, static_cast<size_t>(p - 2)) : std::u16string_view();
            sta = k;
        }
    }
    const int32_t i = TextToInt(s);
    // The range check keeps the number a valid index into IPoints; other numbers are dropped,
    // though the line still counts as handled. IPointN counts accepted lines, so a repeated number
    // overwrites its point and is counted again.
    if (i >= 1 && i <= 99) {
        TJwwIndPoint& ip = d.IPoints[static_cast<size_t>(i)];
        ip.flg = true;
        ip.x = Real(1);
        ip.y = Real(2);
        ip.sta = sta;
        ++d.IPointN;
    }
}

bool TempFileReader::LayerOrAttributeLine(std::u16string_view f0, size_t n) {
    TJGdata& d = d_;
    if (f0.size() < 2) return false;
    const char16_t c1 = f0[1];
    // The name rules must come before rules 14 and 15: there the 'n' would be taken for a digit,
    // read as 0, and would select group or layer 0.
    if ((c1 == u'g' || c1 == u'y') && f0.size() >= 3 && f0[2] == u'n') {  // rules 12, 13
        // A name containing spaces was split into fields, so it is put together again with one
        // space between them: "lgnFirst floor" gives "First floor".
        std::u16string name(From(f0, 3));
        for (size_t k = 1; k < n; ++k) {
            name.push_back(u' ');
            name.append(F(k));
        }
        if (c1 == u'g') {
            d.LGrpName[static_cast<size_t>(d.w_LGrp)] = std::move(name);
        } else {
            // Names and states of layers lie in one array, 16 to a group: layer 5 of group 2 is
            // entry 37. The name goes to the group and layer last selected, so the selecting lines
            // must come first.
            d.LayName[static_cast<size_t>(d.w_LGrp * 16 + d.w_Lay)] = std::move(name);
        }
        return true;
    }
    if (c1 == u'g') {  // rule 14
        const int32_t g = HexDigitAt2(f0);
        // While the flag is set, the next group line also fixes the current group of the drawing;
        // later ones only move the working value w_LGrp. Layer, colour, line type, width and text
        // size follow the same pattern with flags of their own.
        if (d.w_FlgLGrp) {
            d.CurLGrp = g;
            d.w_FlgLGrp = false;
        }
        d.w_LGrp = g;
        if (n >= 2) d.LGrpStat[static_cast<size_t>(g)] = Int(1);
        // A change of group, layer or pen ends a polyline, so plain lines after it get curve
        // number 0 until the next "pl".
        d.w_CrvFl = false;
        return true;
    }
    if (c1 == u'y') {  // rule 15
        const int32_t y = HexDigitAt2(f0);
        if (d.w_FlgLay) {
            d.CurLay = y;
            d.w_FlgLay = false;
        }
        d.w_Lay = y;
        if (n >= 2) d.LayStat[static_cast<size_t>(d.w_LGrp * 16 + d.w_Lay)] = Int(1);
        d.w_CrvFl = false;
        return true;
    }
    if (c1 == u'c' || c1 == u't' || c1 == u'w') {  // rules 16 to 18
        const int32_t v = TextToInt(From(f0, 2));
        if (c1 == u'c') {
            if (d.w_FlgCol) {
                d.CurCol = v;
                d.w_FlgCol = false;
            }
            d.w_Col = v;
            // Colour number 10 can bring a solid colour in its second field: "lc10 255" sets
            // w_SlCol to 255. The value stays for later solids, even after other colour lines.
            if (d.w_Col == 10 && n >= 2) d.w_SlCol = Int(1);
        } else if (c1 == u't') {
            if (d.w_FlgLtp) {
                d.CurLtp = v;
                d.w_FlgLtp = false;
            }
            d.w_Ltp = v;
        } else {
            if (d.w_FlgWid) {
                d.CurWid = v;
                d.w_FlgWid = false;
            }
            d.w_Wid = v;
            d.WidF = true;
        }
        d.w_CrvFl = false;
        return true;
    }
    return false;
}

bool TempFileReader::TextOrCircleLine(std::u16string_view f0, size_t n) {
    TJGdata& d = d_;
    if (f0.size() < 2) return false;
    const char16_t c1 = f0[1];
    if (c1 == u'n') {
        if (f0.size() >= 3 && f0[2] == u'$') {  // rule 19
            const std::u16string_view s = From(f0, 3);
            // An empty CurFont serves as the flag here: the first font name that is not empty is
            // kept, while w_Font follows every such line.
            if (d.CurFont.empty()) d.CurFont = std::u16string(s);
            d.w_Font.assign(s.data(), s.size());
            d.w_CrvFl = false;
            return true;
        }
        const int32_t k = TextToInt(From(f0, 2));  // rule 20
        if (d.w_FlgMjs) {
            d.CurMjs = k;
            // Text size 0 carries its own width, height, spacing and colour on the line. Other
            // numbers refer to the Mojisyu table, which FillText consults later.
            if (k == 0 && n >= 5) {
                d.CurMjsW = Real(1);
                d.CurMjsH = Real(2);
                d.CurMjsD = Real(3);
                d.CurMjsC = Int(4);
            }
            d.w_FlgMjs = false;
        }
        d.w_Mjs = k;
        if (k == 0 && n >= 5) {
            d.w_MjsW = Real(1);
            d.w_MjsH = Real(2);
            d.w_MjsD = Real(3);
            d.w_MjsC = Int(4);
        }
        d.w_CrvFl = false;
        return true;
    }
    if (c1 == u'c') {  // rule 21
        // Reads a single character, so "cc7" gives 7 and "cc12" gives 1; a value outside 0 to 8
        // becomes 0.
        int32_t v = TextToInt(f0.size() > 2 ? f0.substr(2, 1) : std::u16string_view());
        if (v < 0 || v > 8) v = 0;
        d.w_Mbs = v;
        d.w_CrvFl = false;
        return true;
    }
    if (f0.size() != 2) return false;
    if (c1 == u'i') {
        // The field count tells a full circle from an arc: four fields or at least eight. With
        // five to seven the line is stored as nothing.
        if (n == 4) {  // rule 29
            TJwwEntCircle& e = Store<kKindCircle>();
            e.cx = Real(1);
            e.cy = Real(2);
            e.cr = Real(3);
            EndEntity();
            return true;
        }
        if (n >= 8) {  // rule 30
            TJwwEntArc& e = Store<kKindArc>();
            e.cx = Real(1);
            e.cy = Real(2);
            e.cr = Real(3);
            e.sa = Real(4);
            e.ea = Real(5);
            e.he = Real(6);
            e.ka = Real(7);
            EndEntity();
            return true;
        }
        return false;
    }
    int32_t no = -1;  // rule 31
    switch (c1) {
        case u'h':
            no = 0;
            break;
        case u'v':
            no = 1;
            break;
        case u's':
            no = 2;
            break;
        case u'r':
            no = 3;
            break;
        case u'o':
            no = 4;
            break;
        case u'p':
            no = 5;
            break;
        case u't':
            no = 6;
            break;
        case u'k':
            no = 7;
            break;
        case u'z':
            no = 8;
            break;
        case u'2':
            no = 9;
            break;
        default:
            break;
    }
    // Field 5 holds the text itself, after the four coordinates, hence at least six fields.
    if (no < 0 || n < 6) return false;
    // Only "cs" completes a dimension. The line part takes the attributes saved with EntSunLine,
    // because PlainLine cleared w_Attr after reading it; the text part gets its attributes from
    // the state as it is now. Any other text in dimension mode is stored as plain text, and
    // EndEntity then ends the mode.
    if (d.w_DimFl && no == 2) {
        TJwwEntDim& e = Store<kKindDim>();
        e.lin.att = d.EntSunLine.att;
        e.lin.CrvNo = 0;
        e.lin.x1 = d.EntSunLine.x1;
        e.lin.y1 = d.EntSunLine.y1;
        e.lin.x2 = d.EntSunLine.x2;
        e.lin.y2 = d.EntSunLine.y2;
        d.SetEntAttr(e.txt.att);
        FillText(e.txt, 2);
    } else {
        TJwwEntText& e = Store<kKindText>();
        FillText(e, no);
    }
    EndEntity();
    return true;
}

void TempFileReader::FillText(TJwwEntText& t, int32_t no) {
    TJGdata& d = d_;
    t.no = no;
    t.cc = d.w_Mbs;
    t.cn = d.w_Mjs;
    // Sizes are copied from the table at this moment, so a later "hcw" line does not alter texts
    // already stored. Any number outside 1 to 10 uses the sizes last given with "cn0". Both
    // branches overwrite att.Col, so the attributes must be set before this method runs.
    if (t.cn >= 1 && t.cn <= 10) {
        const TJwwMojisyu& m = d.Mojisyu[static_cast<size_t>(t.cn)];
        t.mw = m.mw;
        t.mh = m.mh;
        t.md = m.md;
        t.att.Col = m.mc;
    } else {
        t.mw = d.w_MjsW;
        t.mh = d.w_MjsH;
        t.md = d.w_MjsD;
        t.att.Col = d.w_MjsC;
    }
    t.x1 = Real(1);
    t.y1 = Real(2);
    t.x2 = Real(3);
    t.y2 = Real(4);
    t.fo = d.w_Font;
    const std::u16string_view st = F(5);
    // The characters are copied because the field is only a view into buffers that are reused for
    // later lines.
    t.st.assign(st.data(), st.size());
}

bool TempFileReader::PointOrPolylineLine(std::u16string_view f0, size_t n) {
    TJGdata& d = d_;
    if (f0.size() < 2) return false;
    if (f0[1] == u'n') {  // rule 23
        // Points and marks have their own colour, which replaces the line colour in their
        // attributes when they are stored.
        d.w_PtCol = TextToInt(From(f0, 2));
        d.w_CrvFl = false;
        return true;
    }
    if (f0 == u"pl") {  // rule 24
        // Each "pl" opens a new curve number, which the plain lines after it share until another
        // rule clears w_CrvFl. Starting from 0, "pl" and three plain lines give three line records
        // with CrvNo 1.
        ++d.w_CrvNo;
        d.w_CrvFl = true;
        d.w_DimFl = false;
        return true;
    }
    if (f0 == u"pt") {
        if (n == 3) {  // rule 32
            TJwwEntPnt& e = Store<kKindPoint>();
            e.px = Real(1);
            e.py = Real(2);
            e.att.Col = d.w_PtCol;
            EndEntity();
            return true;
        }
        if (n >= 6) {  // rule 33
            TJwwEntMark& e = Store<kKindMark>();
            e.px = Real(1);
            e.py = Real(2);
            e.att.Col = d.w_PtCol;
            e.bai = Real(3);
            e.ang = Real(4);
            e.cod = Int(5);
            EndEntity();
            return true;
        }
    }
    return false;
}

bool TempFileReader::SolidLine(std::u16string_view f0, size_t n) {
    if (f0.size() != 2) return false;
    switch (f0[1]) {
        case u'l':
            if (n == 5) {  // rule 35
                Sld2(Real(1), Real(2), Real(3), Real(4));
                return true;
            }
            if (n == 7) {  // rule 36
                const double x1 = Real(1), y1 = Real(2), x2 = Real(3), y2 = Real(4), x3 = Real(5),
                             y3 = Real(6);
                // A triangle with a repeated corner is stored as a two-point solid: (0,0) (0,0)
                // (4,0) becomes (0,0) to (4,0).
                if (Coincide(x1, y1, x2, y2)) {
                    Sld2(x1, y1, x3, y3);
                } else if (Coincide(x2, y2, x3, y3)) {
                    Sld2(x1, y1, x2, y2);
                } else {
                    Sld3(x1, y1, x2, y2, x3, y3);
                }
                return true;
            }
            if (n >= 9) {  // rule 37
                SolidFour();
                return true;
            }
            return false;
        case u'c':
        case u'e':
            if (n >= 9) {  // rules 38, 39
                const bool c = f0[1] == u'c';
                // The two kinds share one record type, so one reference serves both; the
                // conditional evaluates only the chosen Store call, and a single entity is added.
                TJwwEntSldC& e = c ? Store<kKindSldC>() : Store<kKindSldE>();
                RoundSolid(e);
                e.fl = Int(8);
                EndEntity();
                return true;
            }
            return false;
        case u'o':
        case u'g':
            if (n >= 9) {  // rules 40, 41
                const bool o = f0[1] == u'o';
                TJwwEntSldD& e = o ? Store<kKindSldO>() : Store<kKindSldG>();
                RoundSolid(e);
                e.ri = Real(8);
                EndEntity();
                return true;
            }
            return false;
        default:
            return false;
    }
}

void TempFileReader::SolidFour() {
    const double x1 = Real(1), y1 = Real(2), x2 = Real(3), y2 = Real(4), x3 = Real(5), y3 = Real(6),
                 x4 = Real(7), y4 = Real(8);
    const bool c12 = Coincide(x1, y1, x2, y2), c13 = Coincide(x1, y1, x3, y3),
               c14 = Coincide(x1, y1, x4, y4), c23 = Coincide(x2, y2, x3, y3),
               c24 = Coincide(x2, y2, x4, y4), c34 = Coincide(x3, y3, x4, y4);
    // Three equal corners and two equal pairs are tested before single pairs, as they satisfy
    // those tests too. With corners (0,0) (0,0) (0,0) (5,0) this branch stores the segment (0,0)
    // to (5,0); testing c12 alone first would give a triangle with a doubled corner.
    if (c12 && c13) {
        Sld2(x1, y1, x4, y4);
    } else if (c23 && c24) {
        Sld2(x1, y1, x2, y2);
    } else if (c12 && c34) {
        Sld2(x1, y1, x3, y3);
    } else if (c14 || c24 || c34) {
        // From here one corner repeats another and is left out: the fourth in this branch, the
        // third or the second in the next two. The remaining corners keep their order.
        Sld3(x1, y1, x2, y2, x3, y3);
    } else if (c13 || c23) {
        Sld3(x1, y1, x2, y2, x4, y4);
    } else if (c12) {
        Sld3(x1, y1, x3, y3, x4, y4);
    } else {
        TJGdata& d = d_;
        TJwwEntSld4& e = Store<kKindSld4>();
        e.Color = d.w_SlCol;
        e.x1 = x1;
        e.y1 = y1;
        e.x2 = x2;
        e.y2 = y2;
        e.x3 = x3;
        e.y3 = y3;
        e.x4 = x4;
        e.y4 = y4;
        EndEntity();
    }
}

// Stores the complete record and ends the entity, as Sld3 does, so callers must not call EndEntity
// again.
void TempFileReader::Sld2(double x1, double y1, double x2, double y2) {
    TJGdata& d = d_;
    TJwwEntSld2& e = Store<kKindSld2>();
    e.Color = d.w_SlCol;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    EndEntity();
}

void TempFileReader::Sld3(double x1, double y1, double x2, double y2, double x3, double y3) {
    TJGdata& d = d_;
    TJwwEntSld3& e = Store<kKindSld3>();
    e.Color = d.w_SlCol;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    e.x3 = x3;
    e.y3 = y3;
    EndEntity();
}

void TempFileReader::PlainLine() {
    // No keyword precedes the numbers here, so the coordinates start at field 0.
    PlainLine(Real(0), Real(1), Real(2), Real(3));
}

void TempFileReader::PlainLine(double x1, double y1, double x2, double y2) {
    TJGdata& d = d_;
    // In dimension mode nothing is added to the store: the line waits in EntSunLine for its text,
    // and another plain line before that replaces it. Its attributes are taken now, before w_Attr
    // is cleared below.
    if (d.w_DimFl) {
        d.SetEntAttr(d.EntSunLine.att);
        d.EntSunLine.CrvNo = 0;
        d.EntSunLine.x1 = x1;
        d.EntSunLine.y1 = y1;
        d.EntSunLine.x2 = x2;
        d.EntSunLine.y2 = y2;
    } else {
        TJwwEntLine& e = Store<kKindLine>();
        e.CrvNo = d.w_CrvFl ? d.w_CrvNo : 0;
        e.x1 = x1;
        e.y1 = y1;
        e.x2 = x2;
        e.y2 = y2;
    }
    // EndEntity is not used here because it would also clear the two mode flags: a polyline would
    // lose its number after its first line, and a dimension would end before its text arrived.
    d.w_Attr = 0;
    d.w_IPNo = 0;
}

// The last step of storing an entity: clear the per-entity state.
void TempFileReader::EndEntity() {
    d_.w_Attr = 0;
    d_.w_IPNo = 0;
    // Any entity other than a plain line also ends a polyline or dimension in progress; plain
    // lines after it are ordinary lines until the next "pl" or "msg".
    d_.w_CrvFl = false;
    d_.w_DimFl = false;
}
}  // namespace jw
