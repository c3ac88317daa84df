// Code page 932 decoding of our own, the same on every platform: the table
// is what Windows (MultiByteToWideChar) gives, recorded once under Wine by
// tools/gen_cp932_table.py.
#pragma once

#include <string>
#include <string_view>

namespace jw {

// Decodes code page 932 exactly as MultiByteToWideChar(932, 0, ...) does.
// Never fails. A lead byte (81-9F, E0-FC) takes the next byte as its trail
// byte whatever it is, unless that byte is 00 or missing; a pair without a
// character, and a lead byte without a trail byte, give U+30FB. The bytes
// 80, A0 and FD-FF alone are U+0080 and U+F8F0-U+F8F3.
std::u16string Cp932Decode(std::string_view bytes);

}  // namespace jw
