// The fields of one temp-file line and the numbers read from them. The
// tokenizer writes the fields of a line into one reused buffer; a field is a
// view into that buffer, and numbers are parsed from the views without
// allocating.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "util/MyFunc.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace jw::reader {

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

// A number in the plain form at s[k]: an optional sign, digits, and
// optionally "." and digits; at most 19 digits, at most 22 of them after the
// point, forming an integer m <= 2^53. Then m and 10^f are exact doubles and
// one division gives the correctly rounded value, the same double that
// TextToFloat's correctly rounded conversion gives. Returns the index past
// the number and its value in `v`, or npos (size_t(-1)) for any other form.
template <class Ch>
size_t PlainNumber(const Ch* s, size_t k, size_t n, double& v) {
    constexpr size_t npos = static_cast<size_t>(-1);
    bool negative = false;
    if (k < n && (s[k] == Ch('-') || s[k] == Ch('+'))) negative = s[k++] == Ch('-');
    uint64_t m = 0;
    // Takes the digits at s[k] into m (wrapping when there are too many,
    // which the check below rejects) and returns how many.
    auto take = [&] {
        int count = 0;
        for (int32_t four; n - k >= 4 && (four = FourDigits(s + k)) >= 0; k += 4, count += 4)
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
    const double x = static_cast<double>(m) / kPow10[frac];
    v = negative ? -x : x;
    return k;
}

#if defined(__SSE2__) || defined(_M_X64)
// PlainNumber on bytes, the same index and value, without a branch on the
// number's digits in the common case: the digits and the point are found
// with one compare over 32 bytes, and up to 16 digits are converted at once
// from the 16 bytes that end the number, those before the point moved up by
// one over it. Reads up to 33 bytes after s[k] and 17 before the number's
// end, so it leaves numbers near either end of s[0, n) to the loop.
inline size_t PlainNumber(const char* s, size_t k, size_t n, double& v) {
    constexpr size_t npos = static_cast<size_t>(-1);
    if (k < 17 || n - k < 34) return PlainNumber<char>(s, k, n, v);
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
    if (digits > 16) return PlainNumber<char>(s, k, n, v);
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
    const double x = static_cast<double>(m) / kPow10[frac];
    v = negative ? -x : x;
    return end;
}
#endif

}  // namespace detail

// Reads the line at s[i] when it is a plain line of four plain numbers
// (FastReal's plain form), separated by spaces, the last right before the
// line end (CR or LF): the commonest line of a drawing. Split, such a line
// has four fields and its first field starts with no keyword's letter, so
// the rules take it as a plain line, whose numbers are these. Returns the
// index of the line end, or npos (size_t(-1)) for any other line.
template <class Ch>
size_t ReadPlainLine(const Ch* s, size_t i, size_t n, double (&v)[4]) {
    constexpr size_t npos = static_cast<size_t>(-1);
    size_t k = i;
    for (int f = 0; f < 4; ++f) {
        while (k < n && s[k] == Ch(' ')) ++k;
        k = detail::PlainNumber(s, k, n, v[f]);
        if (k == npos || k == n) return npos;
        const Ch c = s[k];
        if (f < 3 ? c != Ch(' ') : (c != Ch('\n') && c != Ch('\r'))) return npos;
    }
    return k;
}

// Reads the line at s[i] when it is a keyword line of numbers: a first field
// of characters for which `printable(c)` holds (it must hold for none of
// space, tab, '"', '=' and the controls), then at most `most` plain numbers
// (PlainNumber's form), each after one or more spaces, the last right
// before the line end (CR or LF). Split, such a line has exactly those
// fields. Returns the index of the line end, with the length of the first
// field in `first` and the numbers in v[0, count); npos (size_t(-1)) for
// any other line. With `quoted`, the numbers may instead be followed by
// one or more spaces and a quote, which starts a last field of the rest of
// the line: the index of the quote is returned then.
template <class Ch, class Printable>
size_t ReadNumberLine(const Ch* s, size_t i, size_t n, Printable printable, size_t& first,
                      double* v, size_t most, size_t& count, bool quoted = false) {
    constexpr size_t npos = static_cast<size_t>(-1);
    size_t k = i;
    while (k < n && printable(s[k])) ++k;
    if (k == i) return npos;
    first = k - i;
    count = 0;
    for (;;) {
        if (k == n) return npos;
        if (s[k] == Ch('\n') || s[k] == Ch('\r')) return k;
        if (s[k] != Ch(' ')) return npos;
        while (k < n && s[k] == Ch(' ')) ++k;
        if (quoted && k < n && s[k] == Ch('"')) return k;
        if (count == most) return npos;
        k = detail::PlainNumber(s, k, n, v[count++]);
        if (k == npos) return npos;
    }
}

// TextToFloat, with a fast path for the forms Jw_cad writes: a whole field
// in PlainNumber's plain form. Anything else goes to TextToFloat itself.
inline double FastReal(std::u16string_view t) {
    double v = 0;
    if (!t.empty() && detail::PlainNumber(t.data(), 0, t.size(), v) == t.size()) return v;
    return TextToFloat(t);
}

class LineFields {
  public:
    // A line holds at most this many fields; further ones are dropped.
    static constexpr size_t kMaxFields = 400;

    // Starts a new line: no fields, splitting on.
    void Begin() {
        pre_ = nullptr;
        rest_ = npos;
        text_ = npos;
        o_ = 0;
        cur_ = 0;
        begin_[0] = 0;
        mode_ = Mode::Split;
    }
    // Continues the current line with s[i, n) and returns the index of its
    // line end (CR, LF or NUL), or n when the line goes on past s[n - 1].
    // A line may thus be fed in pieces of any size; its fields are the same.
    size_t Feed(const char16_t* s, size_t i, size_t n);
    // Ends the current line: Count() and F() give its fields.
    void Finish() {
        end_[cur_] = o_;
        n_ = cur_ + 1;
        base_ = buf_.get();
    }

    // Splits the line that starts at s[i] and returns the index of its line
    // end, or n.
    size_t Tokenize(const char16_t* s, size_t i, size_t n) {
        Begin();
        i = Feed(s, i, n);
        Finish();
        return i;
    }

    // Splits one line given without its line end; line ends inside it count
    // as control characters.
    void TokenizeOne(std::u16string_view line);

    static constexpr size_t npos = static_cast<size_t>(-1);

    // Splits the line that starts at s[i] as Tokenize does, but without
    // copying it: the fields are views into s, valid while s is. Returns the
    // index of the line end (CR, LF or NUL). Returns npos, having set
    // nothing, when the line does not end within s[i, n) or holds what only
    // the copying split can give (a control character that is dropped, a
    // quote inside a field).
    size_t SplitInPlace(const char16_t* s, size_t i, size_t n);

    static bool LineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0; }

    // Takes the line s[i, e), ended by the CR or LF at s[e], as it was read
    // ahead (ReadNumberLine): `count` fields, field 0 is s[i, i + first) and
    // the plain numbers of fields 1 on are v[0, count - 1). The text of
    // those fields is split only when asked for; the fields are those that
    // SplitInPlace gives.
    void Prepared(const char16_t* s, size_t i, size_t e, size_t first, size_t count,
                  const double* v) {
        base_ = s;
        begin_[0] = i;
        end_[0] = i + first;
        n_ = count;
        pre_ = v;
        rest_ = count > 1 ? e : npos;
        text_ = npos;
    }
    // Takes the line at s[i] read ahead with a quote (ReadNumberLine's
    // `quoted`) at s[quote]: as Prepared, the plain numbers being fields 1
    // to count - 2 and the rest of the line after the quote field count - 1.
    // Returns the index of the line end, or npos, having set nothing, when
    // the rest holds a control character other than a CR or LF ending it
    // within s[0, n): such a line is for SplitInPlace.
    size_t PreparedQuoted(const char16_t* s, size_t i, size_t quote, size_t n, size_t first,
                          size_t count, const double* v);

    // The number of fields n: the index of the last field plus one.
    size_t Count() const { return n_; }
    std::u16string_view F(size_t k) const {
        if (k >= n_) return std::u16string_view();
        if (k > 0 && k != text_ && rest_ != npos) SplitRest();
        return std::u16string_view(base_ + begin_[k], end_[k] - begin_[k]);
    }
    // Real k and integer k: 0 when the field is not entirely a valid number.
    double Real(size_t k) const {
        if (pre_ != nullptr && k > 0 && k < n_ && k != text_) return pre_[k - 1];
        return FastReal(F(k));
    }
    int32_t Int(size_t k) const { return TextToInt(F(k)); }

    // The bytes held for the fields' text.
    size_t CapacityBytes() const { return cap_ * sizeof(char16_t); }

  private:
    // Split: separators open fields; Joined: after a quote or "=" the rest of
    // the line joins the current field; Dropped: past the last field.
    enum class Mode : uint8_t { Split, Joined, Dropped };

    struct Free {
        void operator()(char16_t* p) const { std::free(p); }
    };
    // Room for `units` code units, keeping the text so far. Grows by a
    // quarter at least, so a very long line costs little more than its text;
    // realloc can move large blocks without copying.
    void Grow(size_t units);
    // Feed for a piece s[i, n) that fits the room left.
    size_t FeedRoom(const char16_t* s, size_t i, size_t n);

    // Splits the rest of a line taken by Prepared.
    void SplitRest() const {
        auto* self = const_cast<LineFields*>(this);  // never a const object
        const double* pre = pre_;
        const size_t text = text_;
        self->SplitInPlace(base_, begin_[0], rest_ + 1);
        self->pre_ = pre;
        self->text_ = text;
    }

    std::unique_ptr<char16_t[], Free> buf_;
    size_t cap_ = 0;
    const char16_t* base_ = nullptr;  // what begin_ and end_ index: buf_ or the line
    size_t o_ = 0;                    // units written for the current line
    size_t cur_ = 0;                  // index of the current field
    Mode mode_ = Mode::Split;
    size_t begin_[kMaxFields] = {};
    size_t end_[kMaxFields] = {};
    size_t n_ = 0;
    const double* pre_ = nullptr;  // the numbers of a line taken by Prepared
    size_t rest_ = npos;           // its line end while its fields 1 on are not split
    size_t text_ = npos;           // its field after a quote, which is not a number
};

}  // namespace jw::reader
