// Decoding of the temp file: byte-order mark, UTF-8, UTF-16 and the ANSI
// code page, with the util decoders as the reference for anything unusual.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "hostdata/TextDecoder.hpp"
#include "util/Platform.hpp"
#include "util/Scan.hpp"
#include "util/TextFile.hpp"

namespace jw::reader {

namespace {

// A byte that ends the line in every encoding read byte by byte.
constexpr bool LineEndByte(unsigned b) {
    return b == '\n' || b == '\r' || b == 0;
}

// Decoded ANSI characters, filled lazily from platform::AnsiDecode so that
// the fast path gives exactly what AnsiDecode gives. One per thread.
struct AnsiCache {
    enum : uint8_t { kUnknown, kSingle, kLead, kBad };
    uint8_t cls[256] = {};
    char16_t single[256] = {};  // a lead byte's unit when no trail byte follows
    bool loneKnown[256] = {};   // single[] holds that unit for this lead byte
    bool asciiSame = false;     // 0x00..0x7F decode to U+0000..U+007F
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
            if (r1.size() == 1) {
                single[b] = r1[0];
                loneKnown[b] = true;
            }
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
            e = (r.size() == 1 && r[0] != u'\uFFFD' && !LineEndByte(trail)) ? (0x10000u | r[0])
                                                                            : 1u;
        }
        return e == 1 ? -1 : static_cast<int32_t>(e & 0xFFFF);
    }
};

AnsiCache& Cache() {
    thread_local AnsiCache cache;
    return cache;
}

// Copies the bytes below 0x80 from p[i] on as they are.
void CopyAscii(const unsigned char* p, size_t len, size_t& i, char16_t* out, size_t& o) {
    const size_t k = scan::WidenAscii(p + i, len - i, out + o);
    i += k;
    o += k;
}

}  // namespace

size_t TextDecoder::CutPoint(const char* p, size_t len) const {
    if (enc_ == TextEncoding::Utf16LE || enc_ == TextEncoding::Utf16BE) {
        const size_t lo = enc_ == TextEncoding::Utf16LE ? 0 : 1;
        for (size_t k = len & ~size_t{1}; k >= 2; k -= 2) {
            if (p[k - 1 - lo] == 0 && LineEndByte(static_cast<unsigned char>(p[k - 2 + lo])))
                return k;
        }
        return 0;
    }
    for (size_t k = len; k > 0; --k) {
        if (LineEndByte(static_cast<unsigned char>(p[k - 1]))) return k;
    }
    return 0;
}

size_t TextDecoder::FindNul(const char* p, size_t len) const {
    if (enc_ == TextEncoding::Utf16LE || enc_ == TextEncoding::Utf16BE) {
        for (size_t k = 0; k + 2 <= len; k += 2)
            if (p[k] == 0 && p[k + 1] == 0) return k;
        return len;
    }
    const void* z = std::memchr(p, 0, len);
    return z == nullptr ? len : static_cast<size_t>(static_cast<const char*>(z) - p);
}

size_t TextDecoder::MidLineCut(const char* p, size_t len) const {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    switch (enc_) {
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
            return len & ~size_t{1};  // decoded unit by unit
        case TextEncoding::Utf8:
            // Before a byte that cannot continue a sequence, what comes before
            // decodes the same whatever follows. When the last four bytes all
            // could, the sequence around the last of them began earlier and
            // is complete (or ill-formed) without the next byte.
            for (size_t k = len; k > 0 && k + 4 > len; --k) {
                if ((u[k - 1] & 0xC0) != 0x80) return k - 1;
            }
            return len;
        case TextEncoding::Ansi: {
            // The block starts at a character boundary; a lead byte takes the
            // next byte (no line end lies within), so count pairs from there.
            AnsiCache& c = Cache();
            size_t i = 0;
            while (i < len) {
                if (c.Classify(u[i]) == AnsiCache::kLead) {
                    if (i + 1 == len) break;
                    i += 2;
                } else {
                    ++i;
                }
            }
            return i;
        }
    }
    return 0;
}

// Grows by a quarter: the blocks' text varies in length as more or less of
// them is read ahead, and doubling would take a huge page more than needed.
void TextDecoder::Reserve(size_t units) {
    if (out_.size() < units) out_.resize(std::max(units, out_.size() + out_.size() / 4));
}

size_t TextDecoder::Decode(const unsigned char* p, size_t len) {
    switch (enc_) {
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            const std::u16string t =
                DecodeAs(enc_, std::string_view(reinterpret_cast<const char*>(p), len));
            Reserve(t.size());
            std::copy(t.begin(), t.end(), out_.begin());
            return t.size();
        }
        case TextEncoding::Utf8:
            return DecodeUtf8(p, len);
        case TextEncoding::Ansi:
            return DecodeAnsi(p, len);
    }
    return 0;
}

// Replaces the output from the start of the current line by the util
// decoder's result for the whole line (util's DecodeAs), without its line end. The line
// starts after the last CR, LF or NUL before i (and, in the output, after the
// last of those units before o), but not before the end of the last
// fallback.
void TextDecoder::Fallback(const unsigned char* p, size_t len, size_t& i, size_t& o, size_t& fbIn,
                           size_t& fbOut) {
    size_t lineIn = i;
    while (lineIn > fbIn && !LineEndByte(p[lineIn - 1])) --lineIn;
    size_t lineOut = o;
    while (lineOut > fbOut && !LineEndByte(out_[lineOut - 1])) --lineOut;
    size_t end = i;
    while (end < len && !LineEndByte(p[end])) ++end;
    const std::u16string r =
        DecodeAs(enc_, std::string_view(reinterpret_cast<const char*>(p + lineIn), end - lineIn));
    Reserve(lineOut + r.size() + (len - end) + 1);
    std::copy(r.begin(), r.end(), out_.begin() + static_cast<std::ptrdiff_t>(lineOut));
    o = lineOut + r.size();
    i = end;
    fbIn = i;
    fbOut = o;
}

size_t TextDecoder::DecodeUtf8(const unsigned char* p, size_t len) {
    Reserve(len + 1);
    size_t i = 0, o = 0, fbIn = 0, fbOut = 0;
    while (i < len) {
        char16_t* out = out_.data();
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
            const unsigned cp = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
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
        Fallback(p, len, i, o, fbIn, fbOut);
    }
    return o;
}

size_t TextDecoder::DecodeAnsi(const unsigned char* p, size_t len) {
    AnsiCache& c = Cache();
    Reserve(len + 1);
    size_t i = 0, o = 0, fbIn = 0, fbOut = 0;
    while (i < len) {
        char16_t* out = out_.data();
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
        if (k == AnsiCache::kLead) {
            if (i + 1 == len || LineEndByte(p[i + 1])) {
                if (c.loneKnown[b]) {  // no trail byte before the line end
                    out[o++] = c.single[b];
                    ++i;
                    continue;
                }
            } else {
                const int32_t v = c.Pair(b, p[i + 1]);
                if (v >= 0) {
                    out[o++] = static_cast<char16_t>(v);
                    i += 2;
                    continue;
                }
            }
        }
        Fallback(p, len, i, o, fbIn, fbOut);
    }
    return o;
}

}  // namespace jw::reader
