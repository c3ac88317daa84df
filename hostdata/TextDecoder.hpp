// Decoding of the temp file's bytes into UTF-16, block by block, into one
// reused buffer. The result is exactly what util's DecodeAs (Utf8Decode /
// AnsiDecode) gives for the same lines: valid characters are decoded here (the ANSI ones
// through a cache filled from AnsiDecode itself), and a line that holds
// anything else is handed whole to the util decoder.
//
// Lines end where the bytes say: a CR, LF or NUL byte is always a line end
// (or the end of the text), never the trail byte of a double-byte
// character. A lead byte right before one decodes as it does at the end of
// the text (U+30FB in code page 932), so a stray lead byte never joins two
// lines, and each line decodes the same wherever the blocks are cut.
#pragma once

#include <cstddef>

#include "util/GrowArray.hpp"
#include "util/TextFile.hpp"

namespace jw::reader {

class TextDecoder {
  public:
    TextDecoder() { out_.resize(256); }

    void SetEncoding(TextEncoding e) { enc_ = e; }

    // The length of the part of p[0, len) up to and with its last line end
    // (CR, LF or NUL), 0 when there is none. A line end is never part of a
    // multi-byte character, so a block cut there decodes as it would within
    // the whole text.
    size_t CutPoint(const char* p, size_t len) const;

    // For a block p[0, len) that starts at a character boundary and holds no
    // line end: the length of its longest part that decodes the same
    // whatever bytes follow it. It is at least len - 4 (UTF-8), len - 1
    // (ANSI) or len - 1 (UTF-16), so a long line is decoded piece by piece.
    size_t MidLineCut(const char* p, size_t len) const;

    // Decodes p[0, len) into Text() and returns the number of UTF-16 units.
    // For UTF-16 an odd last byte is dropped.
    size_t Decode(const unsigned char* p, size_t len);

    const char16_t* Text() const { return out_.data(); }
    size_t CapacityBytes() const { return out_.capacity() * sizeof(char16_t); }

    // The offset of the first NUL character in p[0, len), len when none.
    size_t FindNul(const char* p, size_t len) const;

  private:
    void Reserve(size_t units);
    void Fallback(const unsigned char* p, size_t len, size_t& i, size_t& o, size_t& fbIn,
                  size_t& fbOut);
    size_t DecodeUtf8(const unsigned char* p, size_t len);
    size_t DecodeAnsi(const unsigned char* p, size_t len);

    TextEncoding enc_ = TextEncoding::Ansi;
    GrowArray<char16_t> out_;
};

}  // namespace jw::reader
