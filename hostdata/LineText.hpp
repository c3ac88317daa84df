// Building the writer's output lines without temporary strings: numbers are
// formatted into a stack buffer and appended to the line being built. The
// texts are exactly those of IntToText and FloatToText (a test holds them
// equal); these exist because the writer formats millions of numbers.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "util/MyFunc.hpp"

namespace jw::linetext {

inline void AppendAscii(std::u16string& out, const char* first, const char* last) {
    char16_t wide[16];
    size_t n = 0;
    for (; first != last && n < 16; ++first) wide[n++] = static_cast<char16_t>(*first);
    out.append(wide, n);
    for (; first != last; ++first) out.push_back(static_cast<char16_t>(*first));
}

// Decimal digits, "-" in front of a negative value (as IntToText).
inline void AppendInt(std::u16string& out, int32_t v) {
    char buf[16] = {};
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    AppendAscii(out, buf, r.ptr);
}

// Upper-case hexadecimal, at least one digit; a negative value gives the
// eight digits of its 32-bit pattern.
inline void AppendHex(std::u16string& out, int32_t v) {
    const auto bits = static_cast<uint32_t>(v);
    int shift = 28;
    while (shift > 0 && (bits >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) out.push_back(HexDigitChar(static_cast<int32_t>(bits >> shift)));
}

// The general form of FloatToText: at most 15 significant digits, rounded;
// no trailing zeros and no point without a fraction; fixed notation unless
// the decimal exponent is 15 or more or below -4, then mantissa, "E" and
// the exponent. Zero (also -0) is "0"; "." is always the separator.
//
// The digits come from the shortest text that reads back as `v` when it has
// at most 15 significant digits: `v` then lies within half a unit of its last
// digit (a double's relative spacing is below 2.3e-16, half a unit of the
// 15th digit at least 5e-16), so rounding to 15 digits gives the same digits.
// Otherwise (and for subnormal values, whose spacing is coarser) they come
// from rounding to 15 digits directly.
// A value on the 1/1000 grid (most coordinates) below 10^12 in magnitude:
// `v` is the double nearest to m / 1000, m below 10^15, which is a 15-digit
// decimal at v's magnitude; v lies within half its spacing (below 2.3e-16
// relative) of it, far inside half a unit of the 15th digit, so rounding v
// to 15 digits gives m / 1000 itself, in fixed notation. False for any other
// value (and for 0, NaN and infinities).
inline bool AppendGridReal(std::u16string& out, double v) {
    const double scaled = v * 1000.0;
    if (!(std::fabs(scaled) < 1e15)) return false;
    const long long m = std::llround(scaled);
    if (m == 0 || static_cast<double>(m) / 1000.0 != v) return false;
    unsigned long long a =
        m < 0 ? 0ull - static_cast<unsigned long long>(m) : static_cast<unsigned long long>(m);
    char16_t text[24];
    int n = sizeof text / sizeof text[0];
    unsigned frac = static_cast<unsigned>(a % 1000);
    a /= 1000;
    if (frac != 0) {
        int places = 3;
        while (frac % 10 == 0) {
            frac /= 10;
            --places;
        }
        for (int k = 0; k < places; ++k, frac /= 10)
            text[--n] = static_cast<char16_t>(u'0' + frac % 10);
        text[--n] = u'.';
    }
    do {
        text[--n] = static_cast<char16_t>(u'0' + a % 10);
        a /= 10;
    } while (a != 0);
    if (m < 0) text[--n] = u'-';
    out.append(text + n, static_cast<size_t>(sizeof text / sizeof text[0] - n));
    return true;
}

inline void AppendReal(std::u16string& out, double v) {
    if (AppendGridReal(out, v)) return;
    if (std::isnan(v)) {
        out += u"NAN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? u"-INF" : u"INF";
        return;
    }
    if (v == 0.0) {
        out.push_back(u'0');
        return;
    }
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // buf: ["-"] d ["." digits] "e" sign exponent digits
    const bool negative = buf[0] == '-';
    char digits[20];
    int nd = 0;
    const char* p = buf + (negative ? 1 : 0);
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits[nd++] = *p;
    }
    if (nd > 15 || std::fabs(v) < std::numeric_limits<double>::min()) {  // subnormals are coarser
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
        nd = 0;
        for (p = buf + (negative ? 1 : 0); *p != 'e'; ++p) {
            if (*p != '.') digits[nd++] = *p;
        }
    }
    ++p;  // 'e'
    int exponent = 0;
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, exponent);
    while (nd > 1 && digits[nd - 1] == '0') --nd;

    char16_t text[48];
    int n = 0;
    const auto put = [&](char c) { text[n++] = static_cast<char16_t>(c); };
    if (negative) put('-');
    if (exponent >= 15 || exponent < -4) {
        put(digits[0]);
        if (nd > 1) {
            put('.');
            for (int k = 1; k < nd; ++k) put(digits[k]);
        }
        put('E');
        char e[8];
        const auto er = std::to_chars(e, e + sizeof e, exponent);
        for (const char* q = e; q != er.ptr; ++q) put(*q);
    } else if (exponent < 0) {
        put('0');
        put('.');
        for (int k = 0; k < -exponent - 1; ++k) put('0');
        for (int k = 0; k < nd; ++k) put(digits[k]);
    } else {
        const int intDigits = exponent + 1;
        for (int k = 0; k < intDigits; ++k) put(k < nd ? digits[k] : '0');
        if (nd > intDigits) {
            put('.');
            for (int k = intDigits; k < nd; ++k) put(digits[k]);
        }
    }
    out.append(text, static_cast<size_t>(n));
}

// A line under construction: one buffer per thread, reused, so that a line
// costs one allocation of its exact length when it is copied out.
inline std::u16string& StartLine(std::u16string_view keyword) {
    thread_local std::u16string line = [] {
        std::u16string s;
        s.reserve(256);
        return s;
    }();
    line.assign(keyword);
    return line;
}

// Appends " " and the real: the separator and item of every output line.
inline void AppendItem(std::u16string& out, double v) {
    out.push_back(u' ');
    AppendReal(out, v);
}

}  // namespace jw::linetext
