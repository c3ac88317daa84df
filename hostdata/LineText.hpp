// Building the writer's output lines without temporary strings: numbers are
// formatted into a stack buffer and appended to the line being built. The
// texts are exactly those of IntToText and FloatToText (a test holds them
// equal); these exist because the writer formats millions of numbers.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace jw::linetext {

inline void AppendAscii(std::u16string& out, const char* first, const char* last) {
    for (; first != last; ++first) out.push_back(static_cast<char16_t>(*first));
}

// Decimal digits, "-" in front of a negative value (as IntToText).
inline void AppendInt(std::u16string& out, int32_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    AppendAscii(out, buf, r.ptr);
}

// Upper-case hexadecimal, at least one digit; a negative value gives the
// eight digits of its 32-bit pattern.
inline void AppendHex(std::u16string& out, int32_t v) {
    char buf[12];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(v), 16);
    for (char* p = buf; p != r.ptr; ++p) {
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    }
    AppendAscii(out, buf, r.ptr);
}

// The general form of FloatToText: at most 15 significant digits, rounded;
// no trailing zeros and no point without a fraction; fixed notation unless
// the decimal exponent is 15 or more or below -4, then mantissa, "E" and
// the exponent. Zero (also -0) is "0"; "." is always the separator.
inline void AppendReal(std::u16string& out, double v) {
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
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    // buf: ["-"] d "." 14 digits "e" sign exponent digits
    const char* p = buf;
    if (*p == '-') {
        out.push_back(u'-');
        ++p;
    }
    char digits[15];
    int nd = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits[nd++] = *p;
    }
    ++p;  // 'e'
    int exponent = 0;
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, exponent);
    while (nd > 1 && digits[nd - 1] == '0') --nd;

    if (exponent >= 15 || exponent < -4) {
        out.push_back(static_cast<char16_t>(digits[0]));
        if (nd > 1) {
            out.push_back(u'.');
            AppendAscii(out, digits + 1, digits + nd);
        }
        out.push_back(u'E');
        AppendInt(out, exponent);
    } else if (exponent < 0) {
        out += u"0.";
        out.append(static_cast<size_t>(-exponent - 1), u'0');
        AppendAscii(out, digits, digits + nd);
    } else {
        const int intDigits = exponent + 1;
        if (nd <= intDigits) {
            AppendAscii(out, digits, digits + nd);
            out.append(static_cast<size_t>(intDigits - nd), u'0');
        } else {
            AppendAscii(out, digits, digits + intDigits);
            out.push_back(u'.');
            AppendAscii(out, digits + intDigits, digits + nd);
        }
    }
}

// A line under construction: one buffer per thread, reused, so that a line
// costs one allocation of its exact length when it is copied out.
inline std::u16string& StartLine(std::u16string_view keyword) {
    thread_local std::u16string line;
    line.assign(keyword);
    return line;
}

// Appends " " and the real: the separator and item of every output line.
inline void AppendItem(std::u16string& out, double v) {
    out.push_back(u' ');
    AppendReal(out, v);
}

}  // namespace jw::linetext
