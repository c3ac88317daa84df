// The round trip a reply makes: a store is written back by S_EntAllp(-1 x 8),
// saved, and the saved file read into a fresh store. What the fresh store
// must hold is derived here from the first store, entity by entity, with
// every change the output format makes on purpose:
//   - block references are never written; degenerate geometry, blank texts
//     and unsupported solid codes are dropped; a quadrilateral with
//     coinciding corners becomes its triangle;
//   - numbers come back as their written text reads (FloatToText: 15
//     significant digits), marker codes and scales as normalised;
//   - polylines come after the other entities, by increasing curve number,
//     and are renumbered: lines compare as free lines in order, then the
//     polylines in order, each as its segments;
//   - only the attributes a kind writes are compared (points and markers:
//     point colour and width; texts: text colour, no width or line type;
//     solids: colour, RGB value when the colour is 10, width for line and
//     circumference solids); indicated-point numbers are not written;
//     "z4" with "z5" comes back as "z5"; a dimension's z bits come back on
//     its measure line; widths only when the drawing had width lines;
//   - text kinds 1 to 10 take their sizes and colour from the host's table
//     (the fresh store is given the first store's), other kinds outside 0
//     to 10 become the drawing's current kind (and read back with the sizes
//     of the free kind last sent), an empty font name the drawing's current
//     font;
//   - texts pass through the saved file's encoding: without MojiCode the
//     ANSI code page ("?" for what it lacks), with it UTF-8 (a lone
//     surrogate becomes U+FFFD).
// Used by the walks test and by walk-driver.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::roundtrip {

// One description per stored entity, per kind, in list order.
using Digest = std::map<int32_t, std::vector<std::string>>;

inline double Written(double v) {
    return TextToFloat(FloatToText(v));
}

inline std::string Num(double v) {
    return platform::Utf8Encode(FloatToText(v)) + (v == Written(v) ? "" : "~");
}

inline std::string Str(const std::u16string& s) {
    return platform::Utf8Encode(s);
}

inline int32_t Bits(int32_t attr) {
    const int32_t a = attr & 31;
    return (a & 16) != 0 ? (a & ~8) : a;
}

constexpr double kTol = 1e-10;

inline bool Coincide(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) < kTol && std::fabs(y1 - y2) < kTol;
}

inline bool Blank(const std::u16string& s) {
    return StripSpaces(s).empty();
}

// Describes the fields that survive a round trip; `expect` true applies the
// writer's changes to a record of the first store, false describes a record
// of the fresh store as it is.
class Describer {
  public:
    Describer(const TJGdata& d, bool expect) : d_(d), expect_(expect) {}

    std::string Nums(std::initializer_list<double> vs) const {
        std::string r;
        for (double v : vs) r += " " + Num(expect_ ? Written(v) : v);
        return r;
    }

    int32_t Wid(int32_t w) const {
        if (!expect_) return w;
        if (!d_.WidF) return 0;
        if (w == -1) w = d_.CurWid;
        return (w < 0 || w > 30000) ? 0 : w;
    }

    std::string Layer(const TJwwEntAttr& a, int32_t attr) const {
        return "lg" + std::to_string(a.LGrp) + " ly" + std::to_string(a.Lay) + " z" +
               std::to_string(expect_ ? Bits(attr) : attr);
    }

    std::string LineAttr(const TJwwEntAttr& a) const {
        return " c" + std::to_string(a.Col) + " t" + std::to_string(a.Ltp) + " w" +
               std::to_string(Wid(a.Wid));
    }

    // A text as it reads back from the saved file's encoding: in the ANSI
    // code page, a character (or surrogate pair) the code page lacks is "?".
    std::u16string Text(const std::u16string& s) const {
        if (!expect_) return s;
        if (d_.MojiCode) return platform::Utf8Decode(platform::Utf8Encode(s));
        const auto kept = [](std::u16string_view u) {
            if (platform::AnsiDecode(platform::AnsiEncode(u)) == u) return true;
            for (int b = 0x80; b <= 0xFF && u.size() == 1 && u[0] != u'\uFFFD'; ++b) {
                const char byte = static_cast<char>(b);
                if (platform::AnsiDecode(std::string_view(&byte, 1)) == u) return true;
            }
            return false;
        };
        std::u16string r;
        for (size_t i = 0; i < s.size(); ++i) {
            const char16_t c = s[i];
            const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() &&
                              s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
            const std::u16string_view u(s.data() + i, pair ? 2 : 1);
            const bool lone = !pair && c >= 0xD800 && c <= 0xDFFF;
            r += (c < 0x80 || (!lone && kept(u))) ? std::u16string(u) : std::u16string(u"?");
            i += pair ? 1 : 0;
        }
        return r;
    }

    std::string TextPart(const TJwwEntText& t, const std::u16string& st) const {
        int32_t cn = t.cn;
        double mw = t.mw, mh = t.mh, md = t.md;
        int32_t col = t.att.Col;
        std::u16string fo = t.fo;
        if (expect_) {
            if (cn < 0 || cn > 10) {
                cn = d_.CurMjs;
                if (cn == 0) mw = d_.CurMjsW, mh = d_.CurMjsH, md = d_.CurMjsD, col = d_.CurMjsC;
            }
            if (cn >= 1 && cn <= 10) {
                const TJwwMojisyu& k = d_.Mojisyu[static_cast<size_t>(cn)];
                mw = k.mw, mh = k.mh, md = k.md, col = k.mc;
            } else {
                col = TextToInt(FloatToText(static_cast<double>(col)));
            }
            if (fo.empty() || fo == u"<>") fo = d_.CurFont;
            fo = Text(fo);
        }
        // A kind outside 0 to 10 reads back with the sizes of the free kind
        // last sent: not compared.
        const std::string sizes = (cn < 0 || cn > 10)
                                      ? std::string(" (sizes of the last free kind)")
                                      : Nums({mw, mh, md}) + " col" + std::to_string(col);
        return " kind" + std::to_string(cn) + sizes + " cc" + std::to_string(t.cc) + " no" +
               std::to_string(t.no) + Nums({t.x1, t.y1, t.x2, t.y2}) + " font[" + Str(fo) + "] [" +
               Str(expect_ ? Text(st) : st) + "]";
    }

    // The description, or "" when the writer drops the entity; `kind` may
    // change (a quadrilateral written as a triangle).
    std::string Entity(int32_t& kind, int32_t no) const {
        const auto i = static_cast<size_t>(no);
        switch (kind) {
            case kKindCircle: {
                const auto& e = d_.EntCirc[i];
                if (expect_ && e.cr <= kTol) return "";
                return Layer(e.att, e.att.Attr) + LineAttr(e.att) + Nums({e.cx, e.cy, e.cr});
            }
            case kKindArc: {
                const auto& e = d_.EntArc[i];
                if (expect_ && (e.cr <= kTol || std::fabs(e.he) <= kTol)) return "";
                return Layer(e.att, e.att.Attr) + LineAttr(e.att) +
                       Nums({e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka});
            }
            case kKindText: {
                const auto& e = d_.EntText[i];
                if (expect_ &&
                    ((std::fabs(e.x2) <= kTol && std::fabs(e.y2) <= kTol) || Blank(e.st)))
                    return "";
                return Layer(e.att, e.att.Attr) + TextPart(e, e.st);
            }
            case kKindPoint: {
                const auto& e = d_.EntPnt[i];
                return Layer(e.att, e.att.Attr) + " p" + std::to_string(e.att.Col) + " w" +
                       std::to_string(Wid(e.att.Wid)) + Nums({e.px, e.py});
            }
            case kKindMark: {
                const auto& e = d_.EntMark[i];
                int32_t cod = e.cod;
                double bai = e.bai;
                if (expect_) {
                    if (cod < -7 || cod > 11) cod = -3;
                    if (std::fabs(bai) <= kTol) bai = 1.0;
                }
                return Layer(e.att, e.att.Attr) + " p" + std::to_string(e.att.Col) + " w" +
                       std::to_string(Wid(e.att.Wid)) + Nums({e.px, e.py, bai, e.ang}) + " cod" +
                       std::to_string(cod);
            }
            case kKindDim: {
                const auto& e = d_.EntDim[i];
                const TJwwEntLine& l = e.lin;
                const TJwwEntText& t = e.txt;
                std::u16string st = t.st;
                if (expect_) {
                    if (Coincide(l.x1, l.y1, l.x2, l.y2)) return "";
                    if (std::fabs(t.x2) <= kTol && std::fabs(t.y2) <= kTol) return "";
                    if (Blank(st)) {
                        const double steps =
                            std::trunc(PointDistance(l.x1, l.y1, l.x2, l.y2) / kTol + 0.5);
                        st = FloatToText(steps * kTol);
                    }
                }
                return Layer(e.att, e.att.Attr | l.att.Attr) + LineAttr(l.att) +
                       Nums({l.x1, l.y1, l.x2, l.y2}) + TextPart(t, st);
            }
            case kKindSld2:
            case kKindSld3:
            case kKindSld4:
                return Polygon(kind, no);
            case kKindSldC:
            case kKindSldE: {
                const auto& e = kind == kKindSldC ? d_.EntSldC[i] : d_.EntSldE[i];
                if (expect_) {
                    if (e.cr <= kTol || std::fabs(e.he) <= kTol) return "";
                    const bool ok = kind == kKindSldC
                                        ? (e.fl == 100 || e.fl == 5 || e.fl == 0 || e.fl == -1)
                                        : (e.fl == 100 || e.fl == 0);
                    if (!ok) return "";
                }
                return SolidAttr(e.att, e.Color, kind == kKindSldE) +
                       Nums({e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da}) + " fl" +
                       std::to_string(e.fl);
            }
            case kKindSldO:
            case kKindSldG: {
                const auto& e = kind == kKindSldO ? d_.EntSldO[i] : d_.EntSldG[i];
                if (expect_ && (e.cr <= kTol || e.ri <= kTol || e.ri >= e.cr - kTol ||
                                std::fabs(e.he) <= kTol))
                    return "";
                return SolidAttr(e.att, e.Color, false) +
                       Nums({e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri});
            }
            default:
                return "";  // block references are not written
        }
    }

    std::string SolidAttr(const TJwwEntAttr& a, int32_t color, bool width) const {
        std::string r = Layer(a, a.Attr) + " c" + std::to_string(a.Col);
        if (a.Col == 10) {
            const int32_t c = expect_ && (color < 0 || color > 0xFFFFFF) ? 0 : color;
            r += " rgb" + std::to_string(c);
        }
        if (width) r += " w" + std::to_string(Wid(a.Wid));
        return r;
    }

    std::string Polygon(int32_t& kind, int32_t no) const {
        const auto i = static_cast<size_t>(no);
        TJwwEntAttr att;
        int32_t color = 0;
        std::vector<double> p;
        if (kind == kKindSld2) {
            const auto& e = d_.EntSld2[i];
            att = e.att, color = e.Color, p = {e.x1, e.y1, e.x2, e.y2};
        } else if (kind == kKindSld3) {
            const auto& e = d_.EntSld3[i];
            att = e.att, color = e.Color, p = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3};
        } else {
            const auto& e = d_.EntSld4[i];
            att = e.att, color = e.Color, p = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4};
        }
        if (expect_) {
            const auto co = [&](int a, int b) {
                return Coincide(p[2 * a], p[2 * a + 1], p[2 * b], p[2 * b + 1]);
            };
            const auto pick = [&](std::initializer_list<int> idx) {
                std::vector<double> q;
                for (int k : idx) q.push_back(p[2 * k]), q.push_back(p[2 * k + 1]);
                p = q;
            };
            if (kind == kKindSld4) {
                if (co(1, 0)) {
                    pick({0, 2, 3}), kind = kKindSld3;
                } else if (co(2, 0) || co(3, 1)) {
                    return "";
                } else if (co(3, 0)) {
                    pick({0, 1, 2}), kind = kKindSld3;
                } else if (co(2, 1)) {
                    pick({0, 1, 3}), kind = kKindSld3;
                } else if (co(3, 2)) {
                    pick({0, 1, 2}), kind = kKindSld3;
                }
            }
            if (kind == kKindSld2 && co(0, 1)) return "";
            if (kind == kKindSld3 && (co(0, 1) || co(0, 2) || co(1, 2))) return "";
        }
        std::string r = SolidAttr(att, color, kind == kKindSld2);
        for (double v : p) r += " " + Num(expect_ ? Written(v) : v);
        return r;
    }

  private:
    const TJGdata& d_;
    bool expect_;
};

// What the fresh store must hold (expect = true, from the first store), or
// what it holds (expect = false).
inline Digest Describe(const TJGdata& d, bool expect) {
    const Describer s(d, expect);
    Digest out;
    const int32_t n = std::min<int32_t>(d.EntN, static_cast<int32_t>(d.EntNo.size()));
    // Lines: the free ones in order, then each polyline in curve-number
    // order (expected) or in order of appearance (read back).
    std::vector<std::string> freeLines;
    std::map<int64_t, std::vector<std::string>> polylines;
    std::map<int32_t, int64_t> appearance;
    for (int32_t p = 0; p < n; ++p) {
        int32_t kind = d.EntNo[static_cast<size_t>(p)].yn;
        const int32_t no = d.EntNo[static_cast<size_t>(p)].no;
        if (kind != kKindLine) {
            std::string text = s.Entity(kind, no);
            if (!text.empty()) out[kind].push_back(text);
            continue;
        }
        const TJwwEntLine& e = d.EntLine[static_cast<size_t>(no)];
        if (expect && Coincide(e.x1, e.y1, e.x2, e.y2)) continue;
        const std::string text =
            s.Layer(e.att, e.att.Attr) + s.LineAttr(e.att) + s.Nums({e.x1, e.y1, e.x2, e.y2});
        if (e.CrvNo <= 0) {
            freeLines.push_back(text);
        } else {
            const int64_t key =
                expect ? e.CrvNo
                       : appearance.emplace(e.CrvNo, static_cast<int64_t>(appearance.size()))
                             .first->second;
            polylines[key].push_back(text);
        }
    }
    std::vector<std::string>& lines = out[kKindLine];
    for (const auto& l : freeLines) lines.push_back("free " + l);
    int32_t ordinal = 0;
    for (const auto& [key, segments] : polylines) {
        for (const auto& l : segments) lines.push_back("pl" + std::to_string(ordinal) + " " + l);
        ++ordinal;
    }
    for (auto it = out.begin(); it != out.end();) {
        it = it->second.empty() ? out.erase(it) : std::next(it);
    }
    return out;
}

// The first difference between two digests, "" when they are equal.
inline std::string FirstDifference(const Digest& want, const Digest& got) {
    for (int32_t kind = 1; kind <= 15; ++kind) {
        static const std::vector<std::string> kNone;
        const auto w = want.find(kind);
        const auto g = got.find(kind);
        const auto& a = w == want.end() ? kNone : w->second;
        const auto& b = g == got.end() ? kNone : g->second;
        for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
            const std::string x = k < a.size() ? a[k] : "(none)";
            const std::string y = k < b.size() ? b[k] : "(none)";
            if (x != y) {
                return "kind " + std::to_string(kind) + " entity " + std::to_string(k) + ": want " +
                       x + " got " + y;
            }
        }
    }
    return "";
}

}  // namespace jw::roundtrip
