// The few things the helpers need from the platform, behind one small
// interface: Win32 on Windows, a portable implementation elsewhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// windows.h, when included before this header, maps ReplaceFile to
// ReplaceFileW; ours keeps its own name.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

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

// File names as bytes (the C library's form on POSIX systems) <-> UTF-16,
// without loss: a name that is not valid UTF-8 keeps its bytes through a round
// trip, each byte that begins no valid sequence standing as one of the lone
// surrogates U+DC80 .. U+DCFF. Valid UTF-8 decodes as by Utf8Decode.
std::u16string FileNameDecode(std::string_view bytes);
std::string FileNameEncode(std::u16string_view name);

bool FileExists(const std::u16string& path);  // a file, not a folder; links followed
bool DeleteFileAt(const std::u16string& path);
// The size of the file open as `file`, when it is a regular file; false
// otherwise (a pipe, a device) or when the size cannot be told.
bool FileSize(std::FILE* file, uint64_t& size);
// Reads a whole file; false (and `out` empty) when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string& out);
// Writes a whole file, creating or replacing it; false on any failure.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes);
// Replaces `to` by `from` (same folder); false on failure, `to` unchanged.
bool ReplaceFile(const std::u16string& from, const std::u16string& to);
// Full path of the running executable.
std::u16string ExecutablePath();
// The system's text for an error code (Win32 or HRESULT) in the user's
// language, without the line end and full stop that close it; empty where
// the system has none (and always off Windows).
std::u16string SystemErrorText(uint32_t code);

bool EscapeKeyDown();

// How many processors this process may run on: its affinity mask, which a
// user or a job object may have narrowed, not the machine's count. At least 1.
unsigned UsableCpus() noexcept;

}  // namespace jw::platform

namespace jw::EscapeSeam {
// Tests: make EscapePressed() read as held from the n-th poll on (0-based,
// counted from this call); -1 turns the seam off again.
void HoldFromPoll(int32_t n);
// Tests: while the seam is on, `observer(context)` runs at every poll, before
// the answer is given (nullptr: none).
void ObservePolls(void (*observer)(void*), void* context);
}  // namespace jw::EscapeSeam
