// Scanners over bytes and UTF-16 code units: the first byte or unit of a
// set, the widening of ASCII bytes, and the digits of a plain number.
//
// Each scanner has a portable body (jw::scan::portable) and, on targets with
// SSE2, a vector body beside it (jw::scan::sse2) that takes 16 bytes or 8
// units at a time and leaves the tail to the portable body: on every input
// the two give the same result and write the same output. Both are compiled
// wherever SSE2 is, so tests compare them; the names in jw::scan, at the
// bottom of this file, pick the one to run. A vector body never reads outside
// s[0, n) (PlainNumber's says how far around the number it reads).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#define JW_SCAN_SSE2 1
#include <emmintrin.h>
#else
#define JW_SCAN_SSE2 0
#endif

namespace jw::scan {

inline constexpr size_t npos = static_cast<size_t>(-1);

// ---------------------------------------------------------------------------
// FindLineEnd: the first index from k on of a CR, LF or NUL byte in s[0, n);
// n when there is none.

namespace portable {
inline size_t FindLineEnd(const char* s, size_t k, size_t n) {
    while (k < n && s[k] != '\n' && s[k] != '\r' && s[k] != 0) ++k;
    return k;
}
}  // namespace portable

#if JW_SCAN_SSE2
namespace sse2 {
inline size_t FindLineEnd(const char* s, size_t k, size_t n) {
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    for (; k + 16 <= n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, zero));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return k + static_cast<size_t>(std::countr_zero(mask));
    }
    return portable::FindLineEnd(s, k, n);
}
}  // namespace sse2
#endif

// ---------------------------------------------------------------------------
// FindOddByte: the first index from k on of a byte that is not printable
// ASCII or that quotes or joins a field: a control byte (line ends
// included), DEL, a byte from 0x80 on, '"' or '='; n when there is none.

namespace portable {
inline size_t FindOddByte(const char* s, size_t k, size_t n) {
    for (; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '=') break;
    }
    return k;
}
}  // namespace portable

#if JW_SCAN_SSE2
namespace sse2 {
inline size_t FindOddByte(const char* s, size_t k, size_t n) {
    const __m128i space = _mm_set1_epi8(' '), del = _mm_set1_epi8(0x7F);
    const __m128i quote = _mm_set1_epi8('"'), equals = _mm_set1_epi8('=');
    for (; k + 16 <= n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        // Signed, bytes from 0x80 on are below the space too.
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, equals)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return k + static_cast<size_t>(std::countr_zero(mask));
    }
    return portable::FindOddByte(s, k, n);
}
}  // namespace sse2
#endif

// ---------------------------------------------------------------------------
// FindSpecialUnit: the first index from k on of a UTF-16 unit that ends or
// splits a field, quotes, joins or is a control character: a unit up to
// '"', or '='; n when there is none.

namespace portable {
inline size_t FindSpecialUnit(const char16_t* s, size_t k, size_t n) {
    while (k < n && s[k] > u'"' && s[k] != u'=') ++k;
    return k;
}
}  // namespace portable

#if JW_SCAN_SSE2
namespace sse2 {
inline size_t FindSpecialUnit(const char16_t* s, size_t k, size_t n) {
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i equals = _mm_set1_epi16(u'=');
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= n; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, quote), zero);  // v <= '"'
        const __m128i hit = _mm_or_si128(low, _mm_cmpeq_epi16(v, equals));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return k + static_cast<size_t>(std::countr_zero(mask)) / 2;
    }
    return portable::FindSpecialUnit(s, k, n);
}
}  // namespace sse2
#endif

// ---------------------------------------------------------------------------
// FindControlUnit: the first index from k on of a UTF-16 unit below U+0020;
// n when there is none.

namespace portable {
inline size_t FindControlUnit(const char16_t* s, size_t k, size_t n) {
    while (k < n && s[k] >= 0x20) ++k;
    return k;
}
}  // namespace portable

#if JW_SCAN_SSE2
namespace sse2 {
inline size_t FindControlUnit(const char16_t* s, size_t k, size_t n) {
    const __m128i last = _mm_set1_epi16(0x1F);
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= n; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i hit = _mm_cmpeq_epi16(_mm_subs_epu16(v, last), zero);  // v <= 0x1F
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return k + static_cast<size_t>(std::countr_zero(mask)) / 2;
    }
    return portable::FindControlUnit(s, k, n);
}
}  // namespace sse2
#endif

// ---------------------------------------------------------------------------
// WidenAscii: copies the bytes of p[0, n) before the first one from 0x80 on
// to out as UTF-16 units and returns how many; out must have room for n.
// Nothing past those units is written.

namespace portable {
inline size_t WidenAscii(const unsigned char* p, size_t n, char16_t* out) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {  // eight at a time while none is from 0x80 on
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
        for (size_t k = 0; k < 8; ++k) out[i + k] = p[i + k];
    }
    for (; i < n && p[i] < 0x80; ++i) out[i] = p[i];
    return i;
}
}  // namespace portable

#if JW_SCAN_SSE2
namespace sse2 {
inline size_t WidenAscii(const unsigned char* p, size_t n, char16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (high != 0) {
            // The bytes before the first one from 0x80 on.
            const size_t k = static_cast<size_t>(std::countr_zero(high));
            for (size_t j = 0; j < k; ++j) out[i + j] = p[i + j];
            return i + k;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    return i + portable::WidenAscii(p + i, n - i, out + i);
}
}  // namespace sse2
#endif

// ---------------------------------------------------------------------------
// PlainNumber: a number in the plain form at s[k], bytes or UTF-16 units: an
// optional sign, digits, and optionally "." and digits; at most 19 digits,
// at most 22 of them after the point, forming an integer m <= 2^53. Then m
// and 10^f are exact doubles and one division gives the correctly rounded
// value: the double that the decimal text denotes. Returns the index past
// the number and its value in `v`, or npos, leaving `v` as it was, for any
// other form. What follows the number is not looked at.

namespace detail {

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

// The value of the four digits at p, or -1 when they are not all digits
// (p + 4 must lie within the text).
inline int32_t FourDigits(const char* p) {
    if constexpr (std::endian::native != std::endian::little) {
        int32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            if (static_cast<unsigned>(p[k] - '0') >= 10u) return -1;
            v = v * 10 + (p[k] - '0');
        }
        return v;
    }
    uint32_t w;
    std::memcpy(&w, p, 4);
    // Byte k holds p[k]: each must be 0x30 to 0x39.
    if ((w & 0xF0F0F0F0u) != 0x30303030u || ((w + 0x06060606u) & 0xF0F0F0F0u) != 0x30303030u)
        return -1;
    uint32_t d = w - 0x30303030u;
    d = (d * 10 + (d >> 8)) & 0x00FF00FFu;  // 10 d0 + d1, 10 d2 + d3
    d = (d * 100 + (d >> 16)) & 0xFFFFu;
    return static_cast<int32_t>(d);
}

// The powers of ten that are exact doubles.
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace detail

namespace portable {
template <class Ch>
size_t PlainNumber(const Ch* s, size_t k, size_t n, double& v) {
    bool negative = false;
    if (k < n && (s[k] == Ch('-') || s[k] == Ch('+'))) negative = s[k++] == Ch('-');
    uint64_t m = 0;
    // Takes the digits at s[k] into m (wrapping when there are too many,
    // which the check below rejects) and returns how many.
    auto take = [&] {
        int count = 0;
        for (int32_t four; n - k >= 4 && (four = detail::FourDigits(s + k)) >= 0;
             k += 4, count += 4)
            m = m * 10000 + static_cast<uint64_t>(four);
        for (; k < n && static_cast<unsigned>(s[k] - Ch('0')) < 10u; ++k, ++count)
            m = m * 10 + static_cast<unsigned>(s[k] - Ch('0'));
        return count;
    };
    const int digits = take();
    if (digits == 0) return npos;
    int frac = 0;
    if (k < n && s[k] == Ch('.')) {
        ++k;
        frac = take();
        if (frac == 0) return npos;
    }
    if (digits + frac > 19 || frac > 22 || m > (uint64_t{1} << 53)) return npos;
    const double x = static_cast<double>(m) / detail::kPow10[frac];
    v = negative ? -x : x;
    return k;
}
}  // namespace portable

#if JW_SCAN_SSE2
namespace sse2 {
// On bytes, without a branch on the number's digits in the common case: the
// digits and the point are found with one compare over 32 bytes, and up to
// 16 digits are converted at once from the 16 bytes that end the number,
// those before the point moved up by one over it. Reads up to 33 bytes after
// s[k] and 17 before the number's end, so it leaves numbers near either end
// of s[0, n) to the portable body.
inline size_t PlainNumber(const char* s, size_t k, size_t n, double& v) {
    if (k < 17 || n - k < 34) return portable::PlainNumber(s, k, n, v);
    const char c0 = s[k];
    const bool negative = c0 == '-';
    const size_t j = k + static_cast<size_t>(negative || c0 == '+');
    // Digit bytes are those that '0' .. '9' become -128 .. -119.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(128 - '0'));
    const __m128i below = _mm_set1_epi8(-128 + 10);
    auto digitBits = [&](const char* p) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<uint64_t>(
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(x, bias), below))));
    };
    const uint64_t isDigit = digitBits(s + j) | digitBits(s + j + 16) << 16;
    const unsigned whole = static_cast<unsigned>(std::countr_one(isDigit));  // at most 32
    const bool point = s[j + whole] == '.';
    const unsigned frac =
        point ? static_cast<unsigned>(std::countr_one(isDigit >> (whole + 1))) : 0;
    const unsigned digits = whole + frac;
    if (whole == 0 || (point && frac == 0)) return npos;
    if (digits > 16) return portable::PlainNumber(s, k, n, v);
    const size_t end = j + whole + (point ? 1 + frac : 0);
    // Byte t of `r` is the digit of weight 10^(15 - t), the bytes before
    // the number's first digit being made 0.
    const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + end - 16));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + end - 17));
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const int pointAt = point ? 15 - static_cast<int>(frac) : -1;
    const __m128i after = _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(pointAt)));
    const __m128i used =
        _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(15 - static_cast<int>(digits))));
    const __m128i r = _mm_or_si128(_mm_and_si128(after, at), _mm_andnot_si128(after, before));
    const __m128i d = _mm_and_si128(_mm_sub_epi8(r, _mm_set1_epi8('0')), used);
    // Pairs, fours and eights of digits: two 8-digit halves.
    const __m128i zero = _mm_setzero_si128();
    const __m128i by10 = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
    const __m128i twos = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(d, zero), by10),
                                         _mm_madd_epi16(_mm_unpackhi_epi8(d, zero), by10));
    const __m128i fours = _mm_madd_epi16(twos, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours),
                                          _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const auto high = static_cast<uint32_t>(_mm_cvtsi128_si32(eights));
    const auto low = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    const uint64_t m = uint64_t{high} * 100000000u + low;
    if (m > (uint64_t{1} << 53)) return npos;
    const double x = static_cast<double>(m) / detail::kPow10[frac];
    v = negative ? -x : x;
    return end;
}
}  // namespace sse2
#endif

// ---------------------------------------------------------------------------
// The bodies that run.

#if JW_SCAN_SSE2
namespace fast = sse2;
#else
namespace fast = portable;
#endif

inline size_t FindLineEnd(const char* s, size_t k, size_t n) {
    return fast::FindLineEnd(s, k, n);
}
inline size_t FindOddByte(const char* s, size_t k, size_t n) {
    return fast::FindOddByte(s, k, n);
}
inline size_t FindSpecialUnit(const char16_t* s, size_t k, size_t n) {
    return fast::FindSpecialUnit(s, k, n);
}
inline size_t FindControlUnit(const char16_t* s, size_t k, size_t n) {
    return fast::FindControlUnit(s, k, n);
}
inline size_t WidenAscii(const unsigned char* p, size_t n, char16_t* out) {
    return fast::WidenAscii(p, n, out);
}
inline size_t PlainNumber(const char* s, size_t k, size_t n, double& v) {
    return fast::PlainNumber(s, k, n, v);
}
inline size_t PlainNumber(const char16_t* s, size_t k, size_t n, double& v) {
    return portable::PlainNumber(s, k, n, v);
}

}  // namespace jw::scan
