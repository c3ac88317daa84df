// Entry point of jwcount-cli: hands the arguments over as UTF-16 and writes
// the result bytes unchanged.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/CountCli.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include "util/Platform.hpp"
#endif

namespace {

int Run(const std::vector<std::u16string>& args) {
    std::string out;
    std::string err;
    const int status = jw::app::cli::RunCountCli(args, out, err);
    if (!out.empty()) std::fwrite(out.data(), 1, out.size(), stdout);
    if (!err.empty()) std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stdout);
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
    for (int i = 1; i < argc; ++i) args.push_back(jw::platform::Utf8Decode(argv[i]));
    return Run(args);
}
#endif
