#include "util/Platform.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "util/Cp932.hpp"
#include "util/Handle.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "util/WinHandle.hpp"
// windows.h maps ReplaceFile to ReplaceFileW, which would rename ours.
#undef ReplaceFile
#else
#include <errno.h>
#include <iconv.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cwctype>
#endif

namespace jw::platform {

// One U+FFFD per maximal ill-formed subpart, as the Unicode standard
// recommends: a lead byte and the continuation bytes that could still
// complete it make one replacement, and the byte that breaks the sequence
// starts anew. The ranges of the second byte exclude overlong forms,
// surrogates and values beyond U+10FFFF, so "ED A0 80" is three
// replacements and "E0 80 41" two and "A".
std::u16string Utf8Decode(std::string_view bytes) {
    std::u16string out;
    // Enough for any input: no sequence yields more code units than it has bytes, the longest
    // being four bytes for two units.
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            // 80 to C1 and F5 to FF can't begin a sequence, so each such byte is replaced by
            // itself.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 1F, 0F or 07 for one, two or three
        // continuation bytes. E3 leaves 3.
        uint32_t cp = c & (0x3Fu >> extra);
        size_t k = 1;
        // k counts the bytes accepted so far, the lead included, and the byte that stops the loop
        // is not among them. For "E3 81 41" k ends at 2, which gives one replacement, and 41 is
        // then decoded as "A".
        for (; k <= extra && i + k < n; ++k) {
            const unsigned b = p[i + k];
            if (b < lo || b > hi) break;
            cp = (cp << 6) | (b & 0x3F);
            // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
            lo = 0x80;
            hi = 0xBF;
        }
        i += k;
        if (k <= extra) {
            out.push_back(u'\uFFFD');
        } else if (cp >= 0x10000) {
            // U+1F600 leaves F600 here, whose upper ten bits 3D make D83D and lower ten bits 200
            // make DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf8Encode(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at p[0 .. n), 0 when there is none.
size_t WellFormedLength(const unsigned char* p, size_t n) {
    const unsigned c = p[0];
    if (c < 0x80) return 1;
    // The second byte's range depends on the lead byte: no overlong forms, no
    // surrogates, nothing past U+10FFFF.
    unsigned lo = 0x80, hi = 0xBF;
    size_t len = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len || p[1] < lo || p[1] > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return len;
}

constexpr char16_t kByteEscape = 0xDC00;  // + the byte, 0x80 .. 0xFF

}  // namespace

std::u16string FileNameDecode(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        const size_t len = WellFormedLength(p + i, bytes.size() - i);
        if (len == 0) {
            out.push_back(static_cast<char16_t>(kByteEscape + p[i]));
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? p[i] : p[i] & (0x7Fu >> len);
        for (size_t k = 1; k < len; ++k) cp = cp << 6 | (p[i + k] & 0x3Fu);
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string FileNameEncode(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    size_t run = 0;  // start of the text not yet encoded
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            ++i;  // a pair: ordinary text
            continue;
        }
        if (c < kByteEscape + 0x80 || c > kByteEscape + 0xFF) continue;
        out += Utf8Encode(name.substr(run, i - run));
        out.push_back(static_cast<char>(c - kByteEscape));
        run = i + 1;
    }
    out += Utf8Encode(name.substr(run));
    return out;
}

#ifdef _WIN32

namespace {
// wchar_t is 16 bits on Windows, so the code units are copied as they are, surrogates included.
std::wstring Wide(const std::u16string& s) {
    return std::wstring(s.begin(), s.end());
}
}  // namespace

std::u16string UpperCase(std::u16string_view text) {
    std::wstring w(text.begin(), text.end());
    if (!w.empty()) CharUpperBuffW(w.data(), static_cast<DWORD>(w.size()));
    return std::u16string(w.begin(), w.end());
}

std::u16string AnsiDecode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // Code page 932 through our own table, so that both builds read the same.
    if (GetACP() == 932) return Cp932Decode(bytes);
    // The first call only measures: with no output buffer it returns the number of units needed,
    // which sizes the string for the second.
    const int n =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return std::u16string(w.begin(), w.end());
}

std::string AnsiEncode(std::u16string_view text) {
    // The conversion call rejects a length of 0, so empty text is answered before it.
    if (text.empty()) return {};
    const std::wstring w(text.begin(), text.end());
    const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

bool FileExists(const std::u16string& path) {
    const DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DeleteFileAt(const std::u16string& path) {
    return DeleteFileW(Wide(path).c_str()) != 0;
}

bool FileSize(std::FILE* file, uint64_t& size) {
    const int fd = _fileno(file);
    if (fd < 0) return false;
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER bytes{};
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &bytes))
        return false;
    size = static_cast<uint64_t>(bytes.QuadPart);
    return true;
}

// `out` is emptied first and again on failure, so a false result never comes with partial
// contents.
bool ReadWholeFile(const std::u16string& path, std::string& out) {
    out.clear();
    // Sharing for writing lets a file be read that another program holds open for writing, so its
    // length may change during the read.
    const UniqueFileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const HANDLE h = file.get();
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) != 0;
    if (ok) {
        out.resize(static_cast<size_t>(size.QuadPart));
        size_t done = 0;
        while (ok && done < out.size()) {
            DWORD got = 0;
            // ReadFile takes a 32-bit count, so large files are read in pieces of at most 1 GiB.
            const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 30));
            ok = ReadFile(h, out.data() + done, want, &got, nullptr) != 0;
            // The file ended before the size asked for earlier; this counts as success, and the
            // resize below cuts `out` to what was read.
            if (ok && got == 0) break;
            done += got;
        }
        out.resize(done);
    }
    if (!ok) out.clear();
    return ok;
}

// CREATE_ALWAYS empties an existing file on opening, so its old contents are gone even when a
// later write fails.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes) {
    UniqueFileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const HANDLE h = file.get();
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        // A call that succeeds but writes nothing counts as failure; otherwise the loop would
        // never end.
        ok = WriteFile(h, bytes.data() + done, want, &put, nullptr) != 0 && put > 0;
        done += put;
    }
    // Closing can still fail to write: its result counts.
    ok = CloseHandle(file.release()) != 0 && ok;
    return ok;
}

// Copying is not among the flags, so a move to another volume fails. Write-through delays the
// return until the move is on disk.
bool ReplaceFile(const std::u16string& from, const std::u16string& to) {
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::u16string ExecutablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A result equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, 1040) until the path fits with its terminator.
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    return std::u16string(buf.begin(), buf.end());
}

std::u16string SystemErrorText(uint32_t code) {
    UniqueLocal<wchar_t*> buffer;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    std::u16string text;
    if (n > 0 && buffer) text.assign(reinterpret_cast<const char16_t*>(buffer.get()), n);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ' ||
                             text.back() == u'.' || text.back() == u'。')) {
        text.pop_back();
    }
    return text;
}

bool EscapeKeyDown() {
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

unsigned UsableCpus() noexcept {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0)
        return 1;
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
}

#else  // portable implementation

namespace {

std::string Native(const std::u16string& path) {
    return FileNameEncode(path);
}

// Maps one code unit to one, so UpperCase keeps the length and indexes stay valid. ASCII and
// full-width letters (FF41 becomes FF21) don't depend on the locale; the rest goes to towupper,
// which does. Surrogate halves are left alone, since neither half is a character by itself.
char16_t UpperUnit(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);  // full-width
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    if (c >= 0x80) {
        const auto u = std::towupper(static_cast<wint_t>(c));
        if (u <= 0xFFFF) return static_cast<char16_t>(u);
    }
    return c;
}

}  // namespace

std::u16string UpperCase(std::u16string_view text) {
    std::u16string r(text);
    for (auto& c : r) c = UpperUnit(c);
    return r;
}

std::u16string AnsiDecode(std::string_view bytes) {
    return Cp932Decode(bytes);
}

std::string AnsiEncode(std::u16string_view text) {
    std::string out;
    if (text.empty()) return out;
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    // Without a converter the result is UTF-8 instead of code page 932.
    if (cd == reinterpret_cast<iconv_t>(-1)) return Utf8Encode(text);
    std::string in16;
    in16.reserve(text.size() * 2);
    for (char16_t c : text) {
        // Low byte first to match "UTF-16LE", whatever the byte order of the machine.
        in16.push_back(static_cast<char>(c & 0xFF));
        in16.push_back(static_cast<char>(c >> 8));
    }
    char* in = in16.data();
    size_t inLeft = in16.size();
    std::string buf(text.size() * 2 + 16, '\0');
    while (inLeft > 0) {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        // iconv advances `in` and `inLeft` past what it converted, even when it then fails, so the
        // good part is appended before the error is handled. E2BIG only means a full buffer, and
        // the next turn goes on from there.
        const size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
        out.append(buf.data(), static_cast<size_t>(outp - buf.data()));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // A character without a code: "?" in its place (a surrogate pair as one).
            out.push_back('?');
            const auto c = static_cast<char16_t>(static_cast<unsigned char>(in[0]) |
                                                 (static_cast<unsigned char>(in[1]) << 8));
            size_t skip = 2;
            if (c >= 0xD800 && c <= 0xDBFF && inLeft >= 4) skip = 4;
            if (inLeft < skip) skip = inLeft;
            in += skip;
            inLeft -= skip;
            // Puts the converter back in its initial state before it resumes after the skipped
            // character.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

bool FileExists(const std::u16string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts; directories and devices
    // don't.
    return stat(Native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFileAt(const std::u16string& path) {
    const std::string p = Native(path);
    struct stat st {};
    // lstat looks at the link itself, so a symbolic link is removed even when it points to a
    // directory or to nothing, and its target stays.
    if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(p.c_str()) == 0;
}

bool FileSize(std::FILE* file, uint64_t& size) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool ReadWholeFile(const std::u16string& path, std::string& out) {
    out.clear();
    const UniqueFile file(std::fopen(Native(path).c_str(), "rb"));
    if (!file) return false;
    FILE* const f = file.get();
    struct stat st {};
    // The size only saves reallocations; the loop reads to the end of the file whatever it says.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode))
        out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(buf, 1, sizeof buf, f);
        out.append(buf, got);
        // A short count means either the end or an error, and ferror tells which. A file of
        // exactly 65536 bytes takes a second read, which returns 0.
        if (got < sizeof buf) {
            ok = std::ferror(f) == 0;
            break;
        }
    }
    if (!ok) out.clear();
    return ok;
}

bool WriteWholeFile(const std::u16string& path, std::string_view bytes) {
    UniqueFile file(std::fopen(Native(path).c_str(), "wb"));
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // The call stands left of && so that it runs even after a failed write; the same order below
    // makes sure the file is closed.
    ok = std::fflush(file.get()) == 0 && ok;
    // Closing can still fail to write: its result counts.
    ok = std::fclose(file.release()) == 0 && ok;
    return ok;
}

// rename replaces an existing target in one step, but fails when the two paths are on different
// file systems.
bool ReplaceFile(const std::u16string& from, const std::u16string& to) {
    return std::rename(Native(from).c_str(), Native(to).c_str()) == 0;
}

std::u16string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return FileNameDecode(std::string_view(buf, static_cast<size_t>(n)));
}

std::u16string SystemErrorText(uint32_t) {
    return {};
}

bool EscapeKeyDown() {
    return false;
}

unsigned UsableCpus() noexcept {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        return n > 0 ? static_cast<unsigned>(n) : 1u;
    }
#endif
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

#endif

}  // namespace jw::platform
