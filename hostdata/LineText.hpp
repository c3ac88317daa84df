// Building the writer's output lines without temporary strings: numbers are
// formatted into a stack buffer and appended to the line being built. The
// texts are exactly those of IntToText and FloatToText; these exist because
// the writer formats millions of numbers.
#pragma once

#include <charconv>
#include <cstdint>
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

// FloatToText's text (util's FormatReal).
inline void AppendReal(std::u16string& out, double v) {
    char16_t text[kRealTextMax];
    out.append(text, FormatReal(v, text));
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
