#include "app/cli/ReadFailure.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include "util/Platform.hpp"

#ifdef _WIN32
#include <windows.h>

#include "util/WinHandle.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace jw::app::cli {

namespace {

constexpr const char* kShorter = "the file became shorter while it was read";
// The read failed, yet the file now opens, reads to its end and is no
// shorter than before: it was cut short and grew again, or a read failed
// once.
constexpr const char* kChanged = "the file changed while it was read";

// The C library's text for a folder, the same on both builds.
std::string FolderText() {
    return std::strerror(EISDIR);
}

// The reason once the file is open and read through again: `got` bytes of
// its `size` arrived before the end.
std::string AfterReadingAgain(uint64_t got, uint64_t size, std::optional<uint64_t> sizeBefore) {
    if (got < size || (sizeBefore && size < *sizeBefore)) return kShorter;
    return kChanged;
}

}  // namespace

#ifdef _WIN32

namespace {

std::wstring Wide(const std::u16string& s) {
    return std::wstring(s.begin(), s.end());
}

// The system's text for a Win32 error code, in the user's language, without
// the line end and the full stop that close it.
std::string SystemText(DWORD code) {
    const std::u16string text = platform::SystemErrorText(code);
    if (text.empty()) return "system error " + std::to_string(code);
    return platform::Utf8Encode(text);
}

}  // namespace

std::optional<uint64_t> FileSizeNow(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::string ReadFailureReason(const std::u16string& path, std::optional<uint64_t> sizeBefore) {
    const std::wstring name = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return SystemText(::GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FolderText();
    // Opened as the reader opens it (_wfopen shares reading and writing).
    const UniqueFileHandle file(::CreateFileW(name.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return SystemText(::GetLastError());
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return SystemText(::GetLastError());
    std::vector<char> buffer(size_t{1} << 16);
    uint64_t got = 0;
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n,
                        nullptr)) {
            return SystemText(::GetLastError());
        }
        if (n == 0) break;
        got += n;
    }
    return AfterReadingAgain(got, static_cast<uint64_t>(size.QuadPart), sizeBefore);
}

#else  // POSIX

namespace {

// A file that is there but is none of the kinds a drawing can be.
const char* KindText(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    return "not a regular file";
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::optional<uint64_t> FileSizeNow(const std::u16string& path) {
    struct stat st {};
    if (::stat(platform::FileNameEncode(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

std::string ReadFailureReason(const std::u16string& path, std::optional<uint64_t> sizeBefore) {
    const std::string name = platform::FileNameEncode(path);
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return FolderText();
    // Not opened: opening a named pipe would wait for a writer.
    if (!S_ISREG(st.st_mode)) return KindText(st.st_mode);
    const Fd file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::strerror(errno);
    if (::fstat(file.get(), &st) != 0) return std::strerror(errno);
    std::vector<char> buffer(size_t{1} << 16);
    uint64_t got = 0;
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        if (n == 0) break;
        got += static_cast<uint64_t>(n);
    }
    return AfterReadingAgain(got, static_cast<uint64_t>(st.st_size), sizeBefore);
}

#endif

}  // namespace jw::app::cli
