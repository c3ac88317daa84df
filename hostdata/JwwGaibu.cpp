// The drawing data store and the JWC_TEMP.TXT reader.
//
// The reader streams: the file is read in blocks, each block is cut after its
// last line feed (a line feed is never part of a multi-byte character in
// UTF-8, CP932 or UTF-16), decoded into one reused UTF-16 buffer, split into
// lines and tokenized into one reused field buffer; fields are views into
// that buffer and numbers are parsed from the views. Decoding gives exactly
// what util's Utf8Decode / AnsiDecode give for the same line: valid
// characters are decoded here (the ANSI ones through a cache filled from
// AnsiDecode itself), and a line holding anything else is handed whole to
// the util decoder.
#include "hostdata/JwwGaibu.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "hostdata/StoreGrowth.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace jw {

namespace {

constexpr char16_t kDefaultFont[] = u"<ＭＳ ゴシック>";

template <class T>
void Release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// The store

TJGdata::TJGdata() {
    DataInit();
}

TJGdata::~TJGdata() {
    DataFree();
}

void TJGdata::DataInit() {
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
    w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
    w_IPNo = 0;
    w_LGrp = 0;
    w_Lay = 0;
    w_Col = 1;
    w_Ltp = 1;
    w_Wid = 0;
    w_Mjs = 1;
    w_MjsW = 2.0;
    w_MjsH = 2.0;
    w_MjsD = 0.0;
    w_MjsC = 1;
    w_Mbs = 0;
    w_Font = kDefaultFont;
    w_Attr = 0;
    w_CrvNo = 0;
    w_CrvFl = false;
    w_DimFl = false;
    w_PtCol = 1;
    w_SlCol = 0;

    MojiCode = false;
    Jikukaku = 0.0;
    ZumenFile.clear();
    LGrpScale.fill(1.0);
    ZumenXsize = 1189.0;
    ZumenYsize = 841.0;
    for (auto& m : Mojisyu) m = TJwwMojisyu{3.0, 3.0, 0.0, 2};
    Zusun = false;
    AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;
    CurLGrp = 0;
    CurLay = 0;
    CurCol = 1;
    CurLtp = 1;
    CurWid = 0;
    CurMjs = 1;
    CurMjsW = 2.0;
    CurMjsH = 2.0;
    CurMjsD = 0.0;
    CurMjsC = 1;
    CurFont.clear();
    IPoints.assign(100, TJwwIndPoint{});
    IPointN = 0;
    WidF = false;
    LGrpStat.assign(16, 0);
    LGrpName.assign(16, std::u16string());
    LayStat.assign(256, 0);
    LayName.assign(256, std::u16string());

    EntN = 0;
    Release(EntNo);
    EntLineN = 0;
    Release(EntLine);
    EntSunLine = TJwwEntLine{};
    EntSunLine.att.Col = 1;
    EntSunLine.att.Ltp = 1;
    EntSunLine.x2 = 1.0;
    EntCircN = 0;
    Release(EntCirc);
    EntArcN = 0;
    Release(EntArc);
    EntTextN = 0;
    Release(EntText);
    EntPntN = 0;
    Release(EntPnt);
    EntMarkN = 0;
    Release(EntMark);
    EntDimN = 0;
    Release(EntDim);
    EntBlkN = 0;
    Release(EntBlk);
    EntSld2N = 0;
    Release(EntSld2);
    EntSld3N = 0;
    Release(EntSld3);
    EntSld4N = 0;
    Release(EntSld4);
    EntSldCN = 0;
    Release(EntSldC);
    EntSldEN = 0;
    Release(EntSldE);
    EntSldON = 0;
    Release(EntSldO);
    EntSldGN = 0;
    Release(EntSldG);
    t_MemN = 0;
    Release(t_Mem);
    t_PLineN = 0;
    Release(t_PLine);
    aCol = 0;
    aSCol = 0;
}

void TJGdata::DataFree() {
    Release(LGrpStat);
    Release(LGrpName);
    Release(LayStat);
    Release(LayName);
    Release(IPoints);
    Release(EntNo);
    Release(EntLine);
    Release(EntCirc);
    Release(EntArc);
    Release(EntText);
    Release(EntPnt);
    Release(EntMark);
    Release(EntDim);
    Release(EntBlk);
    Release(EntSld2);
    Release(EntSld3);
    Release(EntSld4);
    Release(EntSldC);
    Release(EntSldE);
    Release(EntSldO);
    Release(EntSldG);
    Release(t_Mem);
    Release(t_PLine);
}

void TJGdata::SetEntNo(int32_t a_yn, int32_t a_no) {
    TJwwEntNo& e = Grow(EntNo, EntN);
    e.yn = a_yn;
    e.no = a_no;
}

void TJGdata::SetEntAttr(TJwwEntAttr& at) const {
    at.IPNo = w_IPNo;
    at.LGrp = w_LGrp;
    at.Lay = w_Lay;
    at.Col = w_Col;
    at.Ltp = w_Ltp;
    at.Wid = w_Wid;
    at.Attr = w_Attr;
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) {
    a1 = a2;
}

void TJGdata::S_Init() {
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
    w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
    w_LGrp = 0;
    w_Lay = 0;
    w_Col = 1;
    w_Ltp = 1;
    w_Wid = 0;
    w_Mjs = 1;
    w_MjsW = 2.0;
    w_MjsH = 2.0;
    w_MjsD = 0.0;
    w_MjsC = 1;
    w_Mbs = 0;
    w_Font = kDefaultFont;
    w_PtCol = 1;
    w_SlCol = 0;
}

TJGdata::WState TJGdata::State() const {
    return WState{w_FlgLGrp, w_FlgLay,  w_FlgCol, w_FlgLtp, w_FlgWid, w_FlgMjs, w_FlgMbs, w_FlgFont,
                  w_FlgPCol, w_FlgSCol, w_IPNo,   w_LGrp,   w_Lay,    w_Col,    w_Ltp,    w_Wid,
                  w_Mjs,     w_MjsW,    w_MjsH,   w_MjsD,   w_MjsC,   w_Mbs,    w_Font,   w_Attr,
                  w_CrvNo,   w_CrvFl,   w_DimFl,  w_PtCol,  w_SlCol};
}

namespace {
template <class T>
const TJwwEntAttr* AttrAt(const std::vector<T>& v, int32_t count, int32_t no) {
    if (no < 0 || no >= count || static_cast<size_t>(no) >= v.size()) return nullptr;
    return &v[static_cast<size_t>(no)].att;
}
}  // namespace

const TJwwEntAttr* TJGdata::EntAttrOf(const TJwwEntNo& e) const {
    switch (e.yn) {
        case kKindLine:
            return AttrAt(EntLine, EntLineN, e.no);
        case kKindCircle:
            return AttrAt(EntCirc, EntCircN, e.no);
        case kKindArc:
            return AttrAt(EntArc, EntArcN, e.no);
        case kKindText:
            return AttrAt(EntText, EntTextN, e.no);
        case kKindPoint:
            return AttrAt(EntPnt, EntPntN, e.no);
        case kKindMark:
            return AttrAt(EntMark, EntMarkN, e.no);
        case kKindDim:
            return AttrAt(EntDim, EntDimN, e.no);
        case kKindBlock:
            return AttrAt(EntBlk, EntBlkN, e.no);
        case kKindSld2:
            return AttrAt(EntSld2, EntSld2N, e.no);
        case kKindSld3:
            return AttrAt(EntSld3, EntSld3N, e.no);
        case kKindSld4:
            return AttrAt(EntSld4, EntSld4N, e.no);
        case kKindSldC:
            return AttrAt(EntSldC, EntSldCN, e.no);
        case kKindSldE:
            return AttrAt(EntSldE, EntSldEN, e.no);
        case kKindSldO:
            return AttrAt(EntSldO, EntSldON, e.no);
        case kKindSldG:
            return AttrAt(EntSldG, EntSldGN, e.no);
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Parts 2.2 and 2.7: the reader

namespace {

enum class Encoding { Ansi, Utf8, Utf16LE, Utf16BE };

constexpr size_t kMaxFields = 400;

// Decoded ANSI characters, filled lazily from platform::AnsiDecode so that
// the fast path gives exactly what AnsiDecode gives. One per thread.
struct AnsiCache {
    enum : uint8_t { kUnknown, kSingle, kLead, kBad };
    uint8_t cls[256] = {};
    char16_t single[256] = {};
    bool asciiSame = false;  // 0x00..0x7F decode to U+0000..U+007F
    // Per (lead, trail): 0 unknown, 1 not one character, else 0x10000 | unit.
    std::unique_ptr<uint32_t[]> pairs;

    uint8_t Classify(unsigned b) {
        if (cls[b] != kUnknown) return cls[b];
        if (b == 0) {
            single[0] = 0;
            return cls[0] = kSingle;
        }
        if (b < 0x80 && b != 0x0A) {
            // All of 0x01..0x7F at once: identity in every ANSI code page
            // this program meets; checked anyway.
            std::string all;
            for (unsigned k = 1; k < 0x80; ++k) all.push_back(static_cast<char>(k));
            const std::u16string r = platform::AnsiDecode(all);
            if (r.size() == all.size()) {
                for (unsigned k = 1; k < 0x80; ++k) {
                    cls[k] = kSingle;
                    single[k] = r[k - 1];
                }
                asciiSame = true;
                for (unsigned k = 1; k < 0x80; ++k) asciiSame = asciiSame && single[k] == k;
                if (cls[b] == kSingle) return kSingle;
            }
        }
        const char one[1] = {static_cast<char>(b)};
        const char two[2] = {static_cast<char>(b), 'A'};
        const std::u16string r1 = platform::AnsiDecode(std::string_view(one, 1));
        const std::u16string r2 = platform::AnsiDecode(std::string_view(two, 2));
        if (r2.size() == 2 && r2[1] == u'A' && r1.size() == 1 && r1[0] == r2[0] &&
            r1[0] != u'\uFFFD') {
            single[b] = r1[0];
            cls[b] = kSingle;
        } else if (b >= 0x80 && r2.size() == 1 && r2[0] != u'\uFFFD') {
            cls[b] = kLead;
        } else {
            cls[b] = kBad;
        }
        if (b == 0x0A && cls[b] != kSingle) {  // a line feed must stay one
            single[b] = u'\n';
            cls[b] = kSingle;
        }
        return cls[b];
    }

    // The unit of the pair, or -1 when the pair is not exactly one character.
    int32_t Pair(unsigned lead, unsigned trail) {
        if (!pairs) pairs.reset(new uint32_t[65536]());
        uint32_t& e = pairs[lead * 256 + trail];
        if (e == 0) {
            const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string r = platform::AnsiDecode(std::string_view(two, 2));
            e = (r.size() == 1 && r[0] != u'\uFFFD' && trail != 0x0A) ? (0x10000u | r[0]) : 1u;
        }
        return e == 1 ? -1 : static_cast<int32_t>(e & 0xFFFF);
    }
};

AnsiCache& Cache() {
    thread_local AnsiCache cache;
    return cache;
}

// TextToFloat, with a fast path for the forms Jw_cad writes: an optional
// sign, digits, and optionally "." and digits, whose digits form an integer
// m <= 2^53 with f <= 22 decimals. Then m and 10^f are exact doubles and one
// division gives the correctly rounded value, the same double that
// TextToFloat's correctly rounded conversion gives. Anything else goes to
// TextToFloat itself.
// The value of the four UTF-16 digits at p, or -1 when they are not all
// digits (p + 4 must lie within the text).
inline int32_t FourDigits(const char16_t* p) {
    if constexpr (std::endian::native != std::endian::little) {
        int32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            if (static_cast<unsigned>(p[k] - u'0') >= 10u) return -1;
            v = v * 10 + (p[k] - u'0');
        }
        return v;
    } else {
        uint64_t w;
        std::memcpy(&w, p, 8);  // lane k (16 bits) holds p[k]
        constexpr uint64_t kHigh = 0xFFF0FFF0FFF0FFF0ull, kZeros = 0x0030003000300030ull;
        if ((w & kHigh) != kZeros || ((w + 0x0006000600060006ull) & kHigh) != kZeros) return -1;
        uint64_t d = w - kZeros;
        d = (d * 10 + (d >> 16)) & 0x0000FFFF0000FFFFull;  // 10 d0 + d1, 10 d2 + d3
        d = (d * 100 + (d >> 32)) & 0xFFFFFFFFull;
        return static_cast<int32_t>(d);
    }
}

double FastReal(std::u16string_view t) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char16_t* p = t.data();
    const char16_t* const e = p + t.size();
    bool negative = false;
    if (p < e && (*p == u'-' || *p == u'+')) negative = *p++ == u'-';
    uint64_t m = 0;
    int digits = 0;
    const char16_t* q = p;
    for (int32_t v; e - q >= 4 && digits <= 15 && (v = FourDigits(q)) >= 0; q += 4, digits += 4)
        m = m * 10000 + static_cast<uint64_t>(v);
    while (q < e && static_cast<unsigned>(*q - u'0') < 10u && digits < 19) {
        m = m * 10 + static_cast<unsigned>(*q - u'0');
        ++q;
        ++digits;
    }
    if (digits == 0) return TextToFloat(t);
    int frac = 0;
    if (q < e && *q == u'.') {
        ++q;
        for (int32_t v; e - q >= 4 && digits <= 15 && (v = FourDigits(q)) >= 0;
             q += 4, digits += 4, frac += 4)
            m = m * 10000 + static_cast<uint64_t>(v);
        while (q < e && static_cast<unsigned>(*q - u'0') < 10u && digits < 19) {
            m = m * 10 + static_cast<unsigned>(*q - u'0');
            ++q;
            ++digits;
            ++frac;
        }
        if (frac == 0) return TextToFloat(t);
    }
    if (q != e || m > (uint64_t{1} << 53) || frac > 22) return TextToFloat(t);
    const double v = static_cast<double>(m) / kPow10[frac];
    return negative ? -v : v;
}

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
    return start >= s.size() ? std::u16string_view() : s.substr(start);
}

int32_t Pos(std::u16string_view s, std::u16string_view part) {
    const size_t p = s.find(part);
    return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

}  // namespace

class TempFileReader {
  public:
    explicit TempFileReader(TJGdata& d) : d_(d), dec_(256), fields_(256) {}

    void SetEncoding(Encoding e) { enc_ = e; }
    // The input's size in bytes, when known: lets the lists anticipate.
    void SetTotal(size_t bytes) { total_ = bytes; }
    bool Stopped() const { return stopped_; }

    // Decodes and reads the lines of p[0, len). When `last` is false only
    // the part up to the last line feed is read and its length returned (0
    // when there is no line feed); the caller passes the rest again with
    // more bytes. When `last` is true everything is read.
    size_t Run(const char* p, size_t len, bool last) {
        if (stopped_) return len;
        size_t cut = len;
        if (!last) {
            cut = CutPoint(p, len);
            if (cut == 0) return 0;
        }
        const size_t units = Decode(reinterpret_cast<const unsigned char*>(p), cut);
        Lines(dec_.data(), units);
        done_ += cut;
        return cut;
    }

    void Line(std::u16string_view line) {
        TokenizeOne(line);
        Apply();
    }

  private:
    // ---- decoding ----------------------------------------------------------

    size_t CutPoint(const char* p, size_t len) const {
        if (enc_ == Encoding::Utf16LE || enc_ == Encoding::Utf16BE) {
            const size_t lo = enc_ == Encoding::Utf16LE ? 0 : 1;
            for (size_t k = len & ~size_t{1}; k >= 2; k -= 2) {
                if (p[k - 2 + lo] == '\n' && p[k - 1 - lo] == 0) return k;
            }
            return 0;
        }
        for (size_t k = len; k > 0; --k) {
            if (p[k - 1] == '\n') return k;
        }
        return 0;
    }

    void Reserve(size_t units) {
        if (dec_.size() < units) dec_.resize(std::max(units, dec_.size() * 2));
    }

    size_t Decode(const unsigned char* p, size_t len) {
        switch (enc_) {
            case Encoding::Utf16LE:
            case Encoding::Utf16BE: {
                const size_t units = len / 2;  // an odd last byte is dropped
                Reserve(units);
                char16_t* o = dec_.data();
                const size_t hi = enc_ == Encoding::Utf16LE ? 1 : 0;
                for (size_t k = 0; k < units; ++k) {
                    o[k] = static_cast<char16_t>(p[2 * k + 1 - hi] | (p[2 * k + hi] << 8));
                }
                return units;
            }
            case Encoding::Utf8:
                return DecodeUtf8(p, len);
            case Encoding::Ansi:
                return DecodeAnsi(p, len);
        }
        return 0;
    }

    // Replaces the output from the start of the current line by the util
    // decoder's result for the whole line (up to and with its line feed).
    // The line starts after the last line feed before i (and, in the output,
    // after the last "\n" before o), but not before the end of the last
    // fallback, in case that decoder took a line feed into a character.
    template <class F>
    void Fallback(const unsigned char* p, size_t len, size_t& i, size_t& o, size_t& fbIn,
                  size_t& fbOut, F decode) {
        size_t lineIn = i;
        while (lineIn > fbIn && p[lineIn - 1] != '\n') --lineIn;
        size_t lineOut = o;
        while (lineOut > fbOut && dec_[lineOut - 1] != u'\n') --lineOut;
        const void* lf = std::memchr(p + i, '\n', len - i);
        const size_t end =
            lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - p) + 1 : len;
        const std::u16string r =
            decode(std::string_view(reinterpret_cast<const char*>(p + lineIn), end - lineIn));
        Reserve(lineOut + r.size() + (len - end) + 1);
        std::copy(r.begin(), r.end(), dec_.begin() + static_cast<std::ptrdiff_t>(lineOut));
        o = lineOut + r.size();
        i = end;
        fbIn = i;
        fbOut = o;
    }

    // Copies bytes below 0x80 as they are, eight at a time while it can.
    static void CopyAscii(const unsigned char* p, size_t len, size_t& i, char16_t* out, size_t& o) {
        while (i + 8 <= len) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ull) break;
            for (size_t k = 0; k < 8; ++k) out[o + k] = p[i + k];
            i += 8;
            o += 8;
        }
        while (i < len && p[i] < 0x80) out[o++] = p[i++];
    }

    size_t DecodeUtf8(const unsigned char* p, size_t len) {
        Reserve(len + 1);
        size_t i = 0, o = 0, fbIn = 0, fbOut = 0;
        while (i < len) {
            char16_t* out = dec_.data();
            CopyAscii(p, len, i, out, o);
            if (i >= len) break;
            const unsigned b = p[i];
            auto cont = [&](size_t k) { return i + k < len && (p[i + k] & 0xC0) == 0x80; };
            if (b >= 0xC2 && b <= 0xDF && cont(1)) {
                out[o++] = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
                i += 2;
                continue;
            }
            if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
                const unsigned cp =
                    ((b & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
                if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
                    out[o++] = static_cast<char16_t>(cp);
                    i += 3;
                    continue;
                }
            } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
                unsigned cp = ((b & 0x07) << 18) | ((p[i + 1] & 0x3Fu) << 12) |
                              ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
                if (cp >= 0x10000 && cp <= 0x10FFFF) {
                    cp -= 0x10000;
                    out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
                    out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                    i += 4;
                    continue;
                }
            }
            Fallback(p, len, i, o, fbIn, fbOut, platform::Utf8Decode);
        }
        return o;
    }

    size_t DecodeAnsi(const unsigned char* p, size_t len) {
        AnsiCache& c = Cache();
        Reserve(len + 1);
        size_t i = 0, o = 0, fbIn = 0, fbOut = 0;
        while (i < len) {
            char16_t* out = dec_.data();
            if (c.asciiSame) CopyAscii(p, len, i, out, o);
            if (i >= len) break;
            const unsigned b = p[i];
            const uint8_t k = c.cls[b];
            if (k == AnsiCache::kSingle) {
                out[o++] = c.single[b];
                ++i;
                continue;
            }
            if (k == AnsiCache::kUnknown) {
                c.Classify(b);
                continue;
            }
            if (k == AnsiCache::kLead && i + 1 < len) {
                const int32_t v = c.Pair(b, p[i + 1]);
                if (v >= 0) {
                    out[o++] = static_cast<char16_t>(v);
                    i += 2;
                    continue;
                }
            }
            Fallback(p, len, i, o, fbIn, fbOut, platform::AnsiDecode);
        }
        return o;
    }

    // ---- lines and fields -------------------------------------------------

    // Splits at CR LF, lone LF and lone CR, tokenizing each line on the way;
    // a NUL ends the text.
    void Lines(const char16_t* s, size_t n) {
        // A line's fields never hold more units than the line.
        if (fields_.size() < n) fields_.resize(std::max(n, fields_.size() * 2));
        size_t i = 0;
        while (i < n) {
            const size_t start = i;
            i = Tokenize(s, i, n);
            const size_t end = i;
            if (i < n) {
                if (s[i] == 0) {
                    stopped_ = true;
                } else if (s[i] == u'\r') {
                    ++i;
                    if (i < n && s[i] == u'\n') ++i;
                } else {
                    ++i;
                }
            }
            if (end > start || i > end) Apply();  // a line, or an empty line before its end
            if (stopped_) return;
        }
    }

    static bool LineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0; }

    // The tokenizer on the line from s[i]; returns the index of
    // its line end (CR, LF or NUL), or n.
    size_t Tokenize(const char16_t* s, size_t i, size_t n) {
        char16_t* fb = fields_.data();
        size_t o = 0;
        size_t cur = 0;
        begin_[0] = 0;
        bool off = false;
        // Splitting on.
        for (; i < n; ++i) {
            const char16_t c = s[i];
            if (c > u'"' && c != u'=') {  // the common case: part of a field
                fb[o++] = c;
                continue;
            }
            if (c == u' ' || c == u'\t') {
                if (o > begin_[cur]) {
                    if (cur + 1 == kMaxFields) {  // fields beyond the 400th are dropped
                        while (i < n && !LineEnd(s[i])) ++i;
                        break;
                    }
                    end_[cur] = o;
                    begin_[++cur] = o;
                }
                continue;
            }
            if (c == u'"') {
                ++i;
                off = true;
                break;
            }
            if (c == u'=') {
                fb[o++] = c;
                ++i;
                off = true;
                break;
            }
            if (c >= 0x20) {
                fb[o++] = c;
            } else if (LineEnd(c)) {
                break;
            }
        }
        // Splitting off: the rest of the line joins the current field.
        if (off) {
            for (; i < n; ++i) {
                const char16_t c = s[i];
                if (c >= 0x20) {
                    fb[o++] = c;
                } else if (LineEnd(c)) {
                    break;
                }
            }
        }
        end_[cur] = o;
        n_ = cur + 1;
        return i;
    }

    // For ReadTempLine: one line without its line end.
    void TokenizeOne(std::u16string_view line) {
        if (fields_.size() < line.size()) fields_.resize(line.size());
        // Line ends inside the text count as control characters here.
        std::u16string clean(line);
        for (auto& c : clean)
            if (LineEnd(c)) c = 1;
        Tokenize(clean.data(), 0, clean.size());
    }

    std::u16string_view F(size_t k) const {
        return std::u16string_view(fields_.data() + begin_[k], end_[k] - begin_[k]);
    }
    double Real(size_t k) const { return FastReal(F(k)); }
    int32_t Int(size_t k) const { return TextToInt(F(k)); }

    // ---- keyword rules ------------------------------------------------------
    // The 42 rules are tested in a fixed order and the first that matches
    // wins; "rule N" below is the rule's place in that order (1 "file=",
    // 2 "hk", ... 28 "hhp", 29 to 41 the entity keywords, 42 the plain line
    // of four fields). The dispatch on field 0 keeps that order.

    void Apply() {
        const size_t n = n_;
        const std::u16string_view f0 = F(0);
        if (n == 1 && f0.empty()) return;
        TJGdata& d = d_;

        // Row 1.
        if (f0.find(u'=') != std::u16string_view::npos && f0.find(u"file=") != f0.npos) {
            d.ZumenFile = std::u16string(From(f0, 5));
            return;
        }
        if (!f0.empty()) {
            switch (f0[0]) {
                case u'h':
                    if (RowsH(f0, n)) return;
                    break;
                case u'b':
                    if (f0 == u"bz") {  // rule 9
                        d.Zusun = true;
                        return;
                    }
                    break;
                case u'l':
                    if (RowsL(f0, n)) return;
                    break;
                case u'c':
                    if (RowsC(f0, n)) return;
                    break;
                case u'z':  // rule 22
                    if (f0.size() == 2 && f0[1] >= u'1' && f0[1] <= u'5') {
                        d.w_Attr |= 1 << (f0[1] - u'1');
                        return;
                    }
                    break;
                case u'p':
                    if (RowsP(f0, n)) return;
                    break;
                case u'm':
                    if (f0 == u"msg") {  // rule 25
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
                        TJwwEntBlk& e = Store(d.EntBlk, d.EntBlkN, kKindBlock);
                        e.px = Real(1);
                        e.py = Real(2);
                        e.nam = std::u16string(F(3));
                        EndEntity();
                        return;
                    }
                    break;
                case u's':
                    if (RowsS(f0, n)) return;
                    break;
                default:
                    break;
            }
        }
        if (n == 4) PlainLine();  // rule 42
    }

    bool RowsH(std::u16string_view f0, size_t n) {
        TJGdata& d = d_;
        if (f0 == u"hk" && n >= 2) {  // rule 2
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
        if (f0.size() == 3 && f0[1] == u'c' && n >= 11) {  // rules 5 to 8
            const char16_t w = f0[2];
            if (w == u'w' || w == u'h' || w == u'd') {
                for (size_t k = 1; k <= 10; ++k) {
                    const double v = Real(k);
                    (w == u'w'   ? d.Mojisyu[k].mw
                     : w == u'h' ? d.Mojisyu[k].mh
                                 : d.Mojisyu[k].md) = v;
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
            for (size_t k = 1; k < n && k <= d.RGB.size(); ++k) d.RGB[k - 1] = Int(k);
            return true;
        }
        if (StartsWith(f0, u"hp")) {  // rule 27
            if (n < 3) return false;
            IndicatedPoint(f0);
            return true;
        }
        if (StartsWith(f0, u"hhp")) {  // rule 28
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

    void IndicatedPoint(std::u16string_view f0) {
        TJGdata& d = d_;
        std::u16string_view s = From(f0, 2);
        int32_t sta = 0;
        int k = 0;
        for (const char16_t* suffix : {u"-", u"ln", u"ci", u"ch"}) {
            ++k;
            const int32_t p = Pos(f0, suffix);
            if (p >= 0) {
                s = p - 2 > 0 ? f0.substr(2, static_cast<size_t>(p - 2)) : std::u16string_view();
                sta = k;
            }
        }
        const int32_t i = TextToInt(s);
        if (i >= 1 && i <= 99) {
            TJwwIndPoint& ip = d.IPoints[static_cast<size_t>(i)];
            ip.flg = true;
            ip.x = Real(1);
            ip.y = Real(2);
            ip.sta = sta;
            ++d.IPointN;
        }
    }

    // "$" and the character at index 2: a hexadecimal digit gives 0 to 15.
    static int32_t HexDigitAt2(std::u16string_view f0) {
        char16_t t[2] = {u'$', 0};
        size_t len = 1;
        if (f0.size() > 2) t[len++] = f0[2];
        const int32_t v = TextToInt(std::u16string_view(t, len));
        return v < 0 || v > 15 ? 0 : v;
    }

    bool RowsL(std::u16string_view f0, size_t n) {
        TJGdata& d = d_;
        if (f0.size() < 2) return false;
        const char16_t c1 = f0[1];
        if ((c1 == u'g' || c1 == u'y') && f0.size() >= 3 && f0[2] == u'n') {  // rules 12, 13
            std::u16string name(From(f0, 3));
            for (size_t k = 1; k < n; ++k) {
                name.push_back(u' ');
                name.append(F(k));
            }
            if (c1 == u'g') {
                d.LGrpName[static_cast<size_t>(d.w_LGrp)] = std::move(name);
            } else {
                d.LayName[static_cast<size_t>(d.w_LGrp * 16 + d.w_Lay)] = std::move(name);
            }
            return true;
        }
        if (c1 == u'g') {  // rule 14
            const int32_t g = HexDigitAt2(f0);
            if (d.w_FlgLGrp) {
                d.CurLGrp = g;
                d.w_FlgLGrp = false;
            }
            d.w_LGrp = g;
            if (n >= 2) d.LGrpStat[static_cast<size_t>(g)] = Int(1);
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

    bool RowsC(std::u16string_view f0, size_t n) {
        TJGdata& d = d_;
        if (f0.size() < 2) return false;
        const char16_t c1 = f0[1];
        if (c1 == u'n') {
            if (f0.size() >= 3 && f0[2] == u'$') {  // rule 19
                const std::u16string_view s = From(f0, 3);
                if (d.CurFont.empty()) d.CurFont = std::u16string(s);
                d.w_Font.assign(s.data(), s.size());
                d.w_CrvFl = false;
                return true;
            }
            const int32_t k = TextToInt(From(f0, 2));  // rule 20
            if (d.w_FlgMjs) {
                d.CurMjs = k;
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
            int32_t v = TextToInt(f0.size() > 2 ? f0.substr(2, 1) : std::u16string_view());
            if (v < 0 || v > 8) v = 0;
            d.w_Mbs = v;
            d.w_CrvFl = false;
            return true;
        }
        if (f0.size() != 2) return false;
        if (c1 == u'i') {
            if (n == 4) {  // rule 29
                TJwwEntCircle& e = Store(d.EntCirc, d.EntCircN, kKindCircle);
                e.cx = Real(1);
                e.cy = Real(2);
                e.cr = Real(3);
                EndEntity();
                return true;
            }
            if (n >= 8) {  // rule 30
                TJwwEntArc& e = Store(d.EntArc, d.EntArcN, kKindArc);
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
        if (no < 0 || n < 6) return false;
        if (d.w_DimFl && no == 2) {
            TJwwEntDim& e = Store(d.EntDim, d.EntDimN, kKindDim);
            e.lin.att = d.EntSunLine.att;
            e.lin.CrvNo = 0;
            e.lin.x1 = d.EntSunLine.x1;
            e.lin.y1 = d.EntSunLine.y1;
            e.lin.x2 = d.EntSunLine.x2;
            e.lin.y2 = d.EntSunLine.y2;
            d.SetEntAttr(e.txt.att);
            FillText(e.txt, 2);
        } else {
            TJwwEntText& e = Store(d.EntText, d.EntTextN, kKindText);
            FillText(e, no);
        }
        EndEntity();
        return true;
    }

    void FillText(TJwwEntText& t, int32_t no) {
        TJGdata& d = d_;
        t.no = no;
        t.cc = d.w_Mbs;
        t.cn = d.w_Mjs;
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
        t.st.assign(st.data(), st.size());
    }

    bool RowsP(std::u16string_view f0, size_t n) {
        TJGdata& d = d_;
        if (f0.size() < 2) return false;
        if (f0[1] == u'n') {  // rule 23
            d.w_PtCol = TextToInt(From(f0, 2));
            d.w_CrvFl = false;
            return true;
        }
        if (f0 == u"pl") {  // rule 24
            ++d.w_CrvNo;
            d.w_CrvFl = true;
            d.w_DimFl = false;
            return true;
        }
        if (f0 == u"pt") {
            if (n == 3) {  // rule 32
                TJwwEntPnt& e = Store(d.EntPnt, d.EntPntN, kKindPoint);
                e.px = Real(1);
                e.py = Real(2);
                e.att.Col = d.w_PtCol;
                EndEntity();
                return true;
            }
            if (n >= 6) {  // rule 33
                TJwwEntMark& e = Store(d.EntMark, d.EntMarkN, kKindMark);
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

    bool RowsS(std::u16string_view f0, size_t n) {
        TJGdata& d = d_;
        if (f0.size() != 2) return false;
        switch (f0[1]) {
            case u'l':
                if (n == 5) {  // rule 35
                    Sld2(Real(1), Real(2), Real(3), Real(4));
                    return true;
                }
                if (n == 7) {  // rule 36
                    const double x1 = Real(1), y1 = Real(2), x2 = Real(3), y2 = Real(4),
                                 x3 = Real(5), y3 = Real(6);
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
                    TJwwEntSldC& e = c ? Store(d.EntSldC, d.EntSldCN, kKindSldC)
                                       : Store(d.EntSldE, d.EntSldEN, kKindSldE);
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
                    TJwwEntSldD& e = o ? Store(d.EntSldO, d.EntSldON, kKindSldO)
                                       : Store(d.EntSldG, d.EntSldGN, kKindSldG);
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

    void SolidFour() {
        const double x1 = Real(1), y1 = Real(2), x2 = Real(3), y2 = Real(4), x3 = Real(5),
                     y3 = Real(6), x4 = Real(7), y4 = Real(8);
        const bool c12 = Coincide(x1, y1, x2, y2), c13 = Coincide(x1, y1, x3, y3),
                   c14 = Coincide(x1, y1, x4, y4), c23 = Coincide(x2, y2, x3, y3),
                   c24 = Coincide(x2, y2, x4, y4), c34 = Coincide(x3, y3, x4, y4);
        if (c12 && c13) {
            Sld2(x1, y1, x4, y4);
        } else if (c23 && c24) {
            Sld2(x1, y1, x2, y2);
        } else if (c12 && c34) {
            Sld2(x1, y1, x3, y3);
        } else if (c14 || c24 || c34) {
            Sld3(x1, y1, x2, y2, x3, y3);
        } else if (c13 || c23) {
            Sld3(x1, y1, x2, y2, x4, y4);
        } else if (c12) {
            Sld3(x1, y1, x3, y3, x4, y4);
        } else {
            TJGdata& d = d_;
            TJwwEntSld4& e = Store(d.EntSld4, d.EntSld4N, kKindSld4);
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

    void Sld2(double x1, double y1, double x2, double y2) {
        TJGdata& d = d_;
        TJwwEntSld2& e = Store(d.EntSld2, d.EntSld2N, kKindSld2);
        e.Color = d.w_SlCol;
        e.x1 = x1;
        e.y1 = y1;
        e.x2 = x2;
        e.y2 = y2;
        EndEntity();
    }

    void Sld3(double x1, double y1, double x2, double y2, double x3, double y3) {
        TJGdata& d = d_;
        TJwwEntSld3& e = Store(d.EntSld3, d.EntSld3N, kKindSld3);
        e.Color = d.w_SlCol;
        e.x1 = x1;
        e.y1 = y1;
        e.x2 = x2;
        e.y2 = y2;
        e.x3 = x3;
        e.y3 = y3;
        EndEntity();
    }

    void PlainLine() {
        TJGdata& d = d_;
        const double x1 = Real(0), y1 = Real(1), x2 = Real(2), y2 = Real(3);
        if (d.w_DimFl) {
            d.SetEntAttr(d.EntSunLine.att);
            d.EntSunLine.CrvNo = 0;
            d.EntSunLine.x1 = x1;
            d.EntSunLine.y1 = y1;
            d.EntSunLine.x2 = x2;
            d.EntSunLine.y2 = y2;
        } else {
            TJwwEntLine& e = Store(d.EntLine, d.EntLineN, kKindLine);
            e.CrvNo = d.w_CrvFl ? d.w_CrvNo : 0;
            e.x1 = x1;
            e.y1 = y1;
            e.x2 = x2;
            e.y2 = y2;
        }
        d.w_Attr = 0;
        d.w_IPNo = 0;
    }

    // Before a list grows past its capacity: reserve room for the count
    // that the part of the input read so far projects (the lengths still
    // follow the growth rule; only the capacity behind them is chosen), so
    // that a large file does not copy its lists again and again.
    template <class T>
    void Anticipate(std::vector<T>& v, int32_t count) {
        const size_t need = static_cast<size_t>(count) + 1000;
        if (count % 1000 != 0 || v.capacity() >= need) return;
        size_t want = std::max(need, 2 * v.capacity());
        if (total_ > 0 && done_ > total_ / 64) {
            const double projected =
                (count + 1.0) * static_cast<double>(total_) / static_cast<double>(done_) * 1.05;
            if (projected > static_cast<double>(want) && projected < 4e9)
                want = static_cast<size_t>(projected) / 1000 * 1000 + 1000;
        }
        v.reserve(want);
        AdviseHugePages(v.data(), v.capacity() * sizeof(T));
    }

    // Large lists are touched once, front to back: on Linux, huge pages
    // take one page fault per 2 MiB instead of per 4 KiB.
    static void AdviseHugePages(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        constexpr uintptr_t kHuge = uintptr_t{1} << 21;
        if (bytes < 2 * kHuge) return;
        const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
        const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
        if (e > b) madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
#else
        (void)p, (void)bytes;
#endif
    }

    // Steps 1 to 3 of storing an entity: order entry, growth, attributes.
    template <class T>
    T& Store(std::vector<T>& list, int32_t& count, int32_t kind) {
        Anticipate(d_.EntNo, d_.EntN);
        Anticipate(list, count);
        d_.SetEntNo(kind, count);
        T& e = Grow(list, count);
        d_.SetEntAttr(e.att);
        return e;
    }

    // The fields that circle, circumference and ring solids share.
    template <class T>
    void RoundSolid(T& e) const {
        e.Color = d_.w_SlCol;
        e.cx = Real(1);
        e.cy = Real(2);
        e.cr = Real(3);
        e.he = Real(4);
        e.ka = Real(5);
        e.sa = Real(6);
        e.da = Real(7);
    }

    // The last step of storing an entity: clear the per-entity state.
    void EndEntity() {
        d_.w_Attr = 0;
        d_.w_IPNo = 0;
        d_.w_CrvFl = false;
        d_.w_DimFl = false;
    }

    TJGdata& d_;
    Encoding enc_ = Encoding::Ansi;
    bool stopped_ = false;
    size_t total_ = 0;  // input bytes, 0 when unknown
    size_t done_ = 0;   // input bytes read so far
    std::vector<char16_t> dec_;
    std::vector<char16_t> fields_;
    size_t begin_[kMaxFields] = {};
    size_t end_[kMaxFields] = {};
    size_t n_ = 0;
};

namespace {

// Decides the encoding by the byte-order mark; returns the mark's length.
size_t DetectBom(const char* p, size_t len, Encoding& enc) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (len >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        enc = Encoding::Utf8;
        return 3;
    }
    if (len >= 2 && u[0] == 0xFF && u[1] == 0xFE) {
        enc = Encoding::Utf16LE;
        return 2;
    }
    if (len >= 2 && u[0] == 0xFE && u[1] == 0xFF) {
        enc = Encoding::Utf16BE;
        return 2;
    }
    enc = Encoding::Ansi;
    return 0;
}

constexpr size_t kBlock = size_t{1} << 20;

std::FILE* OpenRead(const std::u16string& fn) {
#ifdef _WIN32
    const std::wstring w(fn.begin(), fn.end());
    return _wfopen(w.c_str(), L"rb");
#else
    return std::fopen(platform::Utf8Encode(fn).c_str(), "rb");
#endif
}

}  // namespace

void TJGdata::ReadTempLine(std::u16string_view line) {
    TempFileReader r(*this);
    r.Line(line);
}

bool TJGdata::ReadTempText(std::string_view bytes, size_t blockBytes) {
    const size_t block = blockBytes == 0 ? kBlock : blockBytes;
    MojiCode = false;
    Encoding enc;
    const size_t bom = DetectBom(bytes.data(), bytes.size(), enc);
    MojiCode = enc == Encoding::Utf8;
    bytes.remove_prefix(bom);
    TempFileReader r(*this);
    r.SetEncoding(enc);
    r.SetTotal(bytes.size());
    size_t window = block;
    while (!bytes.empty() && !r.Stopped()) {
        const bool last = bytes.size() <= window;
        const size_t used = r.Run(bytes.data(), last ? bytes.size() : window, last);
        if (used == 0) {
            window *= 2;
            continue;
        }
        bytes.remove_prefix(used);
        window = block;
    }
    return true;
}

bool TJGdata::OpenTempFile(const std::u16string& fn) {
    MojiCode = false;
    if (!FileThere(fn)) return false;
    std::FILE* f = OpenRead(fn);
    if (f == nullptr) return false;

    std::vector<char> buf(kBlock);
    size_t have = 0;
    bool eof = false;
    bool error = false;
    auto fill = [&] {
        while (!eof && have < buf.size()) {
            const size_t got = std::fread(buf.data() + have, 1, buf.size() - have, f);
            have += got;
            if (got == 0) {
                eof = true;
                error = std::ferror(f) != 0;
            }
        }
    };
    fill();
    if (error) {  // nothing read: the store stays as it was
        std::fclose(f);
        return false;
    }
    Encoding enc;
    size_t start = DetectBom(buf.data(), have, enc);
    MojiCode = enc == Encoding::Utf8;
    TempFileReader r(*this);
    r.SetEncoding(enc);
    {
        std::error_code ec;
        const auto size = std::filesystem::file_size(std::filesystem::path(fn), ec);
        if (!ec) r.SetTotal(static_cast<size_t>(size) - start);
    }
    for (;;) {
        const size_t used = r.Run(buf.data() + start, have - start, eof);
        if (eof || r.Stopped()) break;
        if (used == 0 && start == 0) {
            buf.resize(buf.size() * 2);  // a line longer than the buffer
        } else {
            const size_t keep = have - start - used;
            std::memmove(buf.data(), buf.data() + start + used, keep);
            have = keep;
            start = 0;
        }
        fill();
        if (error) break;
    }
    std::fclose(f);
    return !error;
}

}  // namespace jw
