// The few things the helpers need from the platform, behind one small
// interface: Win32 on Windows, a portable implementation elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jw::platform {

// Upper-cases by the rules of the user's locale (CharUpperBuffW on Windows).
std::u16string UpperCase(std::u16string_view text);

// The system's ANSI code page: the active code page on Windows, code page 932
// elsewhere. Code page 932 decodes with Cp932Decode on every platform, so
// invalid bytes read the same everywhere. Invalid input never fails:
// unencodable characters become "?".
std::u16string AnsiDecode(std::string_view bytes);
std::string AnsiEncode(std::u16string_view text);

// UTF-8 <-> UTF-16, invalid sequences replaced by U+FFFD.
std::u16string Utf8Decode(std::string_view bytes);
std::string Utf8Encode(std::u16string_view text);

bool FileExists(const std::u16string& path);  // a file, not a folder; links followed
bool DeleteFileAt(const std::u16string& path);
// Reads a whole file; false (and `out` empty) when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string& out);
// Writes a whole file, creating or replacing it; false on any failure.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes);
// Replaces `to` by `from` (same folder); false on failure, `to` unchanged.
bool ReplaceFile(const std::u16string& from, const std::u16string& to);
// Full path of the running executable.
std::u16string ExecutablePath();

bool EscapeKeyDown();

}  // namespace jw::platform

namespace jw::EscapeSeam {
// Tests: make EscapePressed() read as held from the n-th poll on (0-based,
// counted from this call); -1 turns the seam off again.
void HoldFromPoll(int32_t n);
}  // namespace jw::EscapeSeam
