// Text files: byte-order marks, decoding and encoding, and saving a file so
// that a failure never leaves a half-written one in its place.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/Handle.hpp"

namespace jw {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The encoding that the byte-order mark at the start of `bytes` selects
// (EF BB BF UTF-8, FF FE UTF-16 LE, FE FF UTF-16 BE) and the mark's length;
// Ansi and 0 when there is no mark.
struct ByteOrderMark {
    TextEncoding encoding = TextEncoding::Ansi;
    size_t length = 0;
};
ByteOrderMark DetectBom(std::string_view bytes) noexcept;

// Decodes `bytes` (no mark) in `encoding`. Undecodable bytes become U+FFFD
// (Ansi: as the platform's ANSI decoder gives them); an odd last byte of
// UTF-16 is dropped.
std::u16string DecodeAs(TextEncoding encoding, std::string_view bytes);
// Decodes a whole file's bytes: the mark selects the encoding and is skipped.
std::u16string DecodeText(std::string_view bytes);

// The mark of `encoding` (empty for Ansi).
std::string_view BomBytes(TextEncoding encoding) noexcept;
// Appends `text` encoded in `encoding`, without a mark, to `out`.
void AppendEncoded(std::string& out, std::u16string_view text, TextEncoding encoding);
// The mark followed by every line and a CR LF after each, the last included.
std::string EncodeLines(std::span<const std::u16string> lines, TextEncoding encoding);

// Lines end at CR LF, CR or LF; a final line end starts no further line.
std::vector<std::u16string> SplitLines(std::u16string_view text);

// Opens a file for binary reading; an empty owner when it cannot.
UniqueFile OpenFileRead(const std::u16string& path);
// Reads and decodes a whole text file; false (and `text` empty) when it
// cannot be read.
bool ReadTextFile(const std::u16string& path, std::u16string& text);

// The temporary file that SaveFileReplacing writes beside `path`.
std::u16string TempFileBeside(const std::u16string& path);
// Writes `bytes` to a temporary file beside `path` and then puts that file
// in path's place. True once `path` holds exactly `bytes`. On any failure
// the file at `path` (if any) stays as it was, the temporary file is
// removed, and the result is false.
bool SaveFileReplacing(const std::u16string& path, std::string_view bytes);
// The same for a file written in pieces, so that its whole text need not be
// held at once: `next(piece)` fills the empty `piece` with the next bytes
// and returns false with the last ones.
bool SaveFileReplacing(const std::u16string& path, const std::function<bool(std::string&)>& next);
// EncodeLines, then SaveFileReplacing.
bool SaveTextLines(const std::u16string& path, std::span<const std::u16string> lines,
                   TextEncoding encoding);

}  // namespace jw
