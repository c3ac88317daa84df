// Writing the writer's lines as the file Jw_cad reads back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hostdata/TLineBuffer.hpp"

namespace jw::reply {

// The bytes of lines, each followed by CR LF. utf8: UTF-8, a lone surrogate
// as U+FFFD (the byte-order mark is the caller's). Otherwise the ANSI code
// page, where a character that does not come back unchanged from it (one it
// lacks, or one it would only approximate) is written as "?", a surrogate
// pair as one "?". In both, a CR, LF or NUL inside a line is written as a
// space, so that a line stays one line.
class Encoder {
  public:
    explicit Encoder(bool utf8);

    // Appends the bytes of one line and its CR LF to `out`.
    void Line(std::u16string_view line, std::string& out);

  private:
    // Up to two bytes and their count, for each code unit; 0 = not looked up.
    using Table = std::array<uint32_t, 0x10000>;
    uint32_t AnsiOf(char16_t c);
    bool PairsEncode();
    void NonAscii(std::u16string_view line, size_t from, std::string& out);

    bool utf8_;
    std::unique_ptr<Table> ansi_;
    std::array<char16_t, 256> singleByte_{};  // what each byte alone decodes to
    bool singleBytesKnown_ = false;
    int pairsEncode_ = -1;  // characters beyond U+FFFF encode: 1 yes, 0 no, -1 not asked yet
};

// Writes the lines (each with CR LF, after the UTF-8 byte-order mark when
// utf8) through SaveFileReplacing: false on any failure, `path` then as it
// was.
// `count` is at most lines.size().
bool WriteLines(const std::u16string& path, const TLineBuffer& lines, size_t count, bool utf8);

}  // namespace jw::reply
