// Why a file could not be read, in the words the system has for it: the
// reader only says that it failed, so the tool looks at the file again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jw::app::cli {

// The size of the file at `path` now; nullopt when there is no file there
// whose size can be had.
std::optional<uint64_t> FileSizeNow(const std::u16string& path);

// Why reading the file at `path` failed (UTF-8, no line end), found by trying
// again what the reading does: the system's text for what stops it being
// found, opened or read (strerror on POSIX systems, FormatMessage on
// Windows), "Is a directory" for a folder, or the kind of a POSIX file that
// is not a regular one. A file that opens and reads to its end now but is
// shorter than `sizeBefore`, its size before the failed read, "became
// shorter while it was read".
std::string ReadFailureReason(const std::u16string& path, std::optional<uint64_t> sizeBefore);

}  // namespace jw::app::cli
