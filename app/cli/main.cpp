// Entry point of jwcount-cli: hands the arguments over as UTF-16 and writes
// the result bytes unchanged, exiting with 1 when they cannot all be written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/CountCli.hpp"
#include "util/PageBlock.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include "util/Platform.hpp"
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// Writes all of `bytes` and flushes them; false when the stream took less.
bool WriteAll(std::FILE* stream, const std::string& bytes) {
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    return std::fflush(stream) == 0 && whole && !std::ferror(stream);
}

int Run(const std::vector<std::u16string>& args) {
    // The process runs once over one drawing: its heap is set up for that.
    jw::pages::ReserveHeap();
    std::string out;
    std::string err;
    // The run's store and counts, never freed: the process ends right after
    // the run and the system takes their pages back at once. Held by a
    // holder that is never destroyed either, they stay reachable rather
    // than leaked. (A leak checker does not look into the store's own
    // pages, so under one the store is freed as usual.)
    static auto* const kept =
        kLeakChecked ? nullptr : new std::unique_ptr<jw::app::cli::TRunData>();
    const int status = jw::app::cli::RunCountCli(args, out, err, kept);
    // Output that did not all arrive (a full disk, a closed pipe) is a
    // failure of its own, never a silent success.
    errno = 0;
    if (!WriteAll(stdout, out)) {
        const int cause = errno;
        err += "jwcount-cli: cannot write the output";
        if (cause != 0) err += std::string(": ") + std::strerror(cause);
        err += "\n";
        WriteAll(stderr, err);
        return 1;
    }
    WriteAll(stderr, err);
    return status;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // Bytes as they are: no CR inserted before LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) {
        const wchar_t* a = argv[i];
        std::u16string s;
        for (; *a != 0; ++a) s.push_back(static_cast<char16_t>(*a));
        args.push_back(std::move(s));
    }
    return Run(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::u16string> args;
    // A file name's bytes reach the reader unchanged, UTF-8 or not.
    for (int i = 1; i < argc; ++i) args.push_back(jw::platform::FileNameDecode(argv[i]));
    return Run(args);
}
#endif
