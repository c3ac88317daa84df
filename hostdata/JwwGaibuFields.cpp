// The tokenizer of temp-file lines and the number parser behind real k.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "hostdata/LineFields.hpp"

namespace jw::reader {

namespace {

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

}  // namespace

// The fast path for the forms Jw_cad writes: an optional
// sign, digits, and optionally "." and digits, whose digits form an integer
// m <= 2^53 with f <= 22 decimals. Then m and 10^f are exact doubles and one
// division gives the correctly rounded value, the same double that
// TextToFloat's correctly rounded conversion gives. Anything else goes to
// TextToFloat itself.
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

void LineFields::Grow(size_t units) {
    if (units <= cap_) return;
    const size_t cap = std::max({units, cap_ + cap_ / 4, size_t{256}});
    void* p = std::realloc(buf_.get(), cap * sizeof(char16_t));
    if (p == nullptr) throw std::bad_alloc();
    (void)buf_.release();
    buf_.reset(static_cast<char16_t*>(p));
    cap_ = cap;
}

size_t LineFields::Feed(const char16_t* s, size_t i, size_t n) {
    // Each unit read adds at most one unit to the fields: fed in pieces that
    // fit the room left, the buffer grows with the line, not with the block.
    for (;;) {
        if (cap_ == o_) Grow(cap_ + 1);
        const size_t lim = i + std::min(n - i, cap_ - o_);
        i = FeedRoom(s, i, lim);
        if (i < lim || lim == n) return i;
    }
}

size_t LineFields::FeedRoom(const char16_t* s, size_t i, size_t n) {
    char16_t* fb = buf_.get();
    size_t o = o_;
    if (mode_ == Mode::Split) {
        for (; i < n; ++i) {
            const char16_t c = s[i];
            if (c > u'"' && c != u'=') {  // the common case: part of a field
                fb[o++] = c;
                continue;
            }
            if (c == u' ' || c == u'\t') {
                if (o > begin_[cur_]) {
                    if (cur_ + 1 == kMaxFields) {  // fields beyond the 400th are dropped
                        mode_ = Mode::Dropped;
                        break;
                    }
                    end_[cur_] = o;
                    begin_[++cur_] = o;
                }
                continue;
            }
            if (c == u'"') {
                ++i;
                mode_ = Mode::Joined;
                break;
            }
            if (c == u'=') {
                fb[o++] = c;
                ++i;
                mode_ = Mode::Joined;
                break;
            }
            if (c >= 0x20) {
                fb[o++] = c;
            } else if (LineEnd(c)) {
                o_ = o;
                return i;
            }
        }
    }
    if (mode_ == Mode::Joined) {  // the rest of the line joins the current field
        for (; i < n; ++i) {
            const char16_t c = s[i];
            if (c >= 0x20) {
                fb[o++] = c;
            } else if (LineEnd(c)) {
                break;
            }
        }
    } else if (mode_ == Mode::Dropped) {
        while (i < n && !LineEnd(s[i])) ++i;
    }
    o_ = o;
    return i;
}

void LineFields::TokenizeOne(std::u16string_view line) {
    // Line ends inside the text count as control characters here.
    std::u16string clean(line);
    for (auto& c : clean)
        if (LineEnd(c)) c = 1;
    Tokenize(clean.data(), 0, clean.size());
}

}  // namespace jw::reader
