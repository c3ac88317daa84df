// Runs the re-emission walks on a temp file for the Python model's
// differential test.
//
//   walk-driver lines FILE OUT WALK A1..A8 HOLD
//       reads FILE, S_Init, runs WALK ("all" or "allp") with A1..A8, Escape
//       held from poll HOLD on (-1: never), and writes the buffered lines to
//       OUT as UTF-8, each followed by LF; prints the number of polls.
//   walk-driver roundtrip FILE
//       S_EntAllp(-1 x 8), SaveTempFile, reads the saved file back and
//       prints the first difference from what must come back (nothing when
//       there is none); exit status 1 on a difference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hostdata/JwwGaibu.hpp"
#include "tests/RoundTrip.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace {

namespace fs = std::filesystem;

int Usage() {
    std::fprintf(stderr,
                 "usage: walk-driver lines FILE OUT all|allp A1..A8 HOLD\n"
                 "       walk-driver roundtrip FILE\n");
    return 2;
}

int Lines(char** argv) {
    jw::TJGdata d;
    d.OpenTempFile(fs::path(argv[2]).u16string());
    d.S_Init();
    int32_t a[8];
    for (int k = 0; k < 8; ++k) a[k] = static_cast<int32_t>(std::strtol(argv[5 + k], nullptr, 10));
    int32_t polls = 0;
    // The seam counts polls only while it is on: "never" is a poll never reached.
    const auto hold = static_cast<int32_t>(std::strtol(argv[13], nullptr, 10));
    jw::EscapeSeam::HoldFromPoll(hold < 0 ? INT32_MAX : hold);
    jw::EscapeSeam::ObservePolls([](void* n) { ++*static_cast<int32_t*>(n); }, &polls);
    if (std::string(argv[4]) == "allp") {
        d.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    } else {
        d.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    }
    jw::EscapeSeam::ObservePolls(nullptr, nullptr);
    jw::EscapeSeam::HoldFromPoll(-1);
    std::ofstream out(fs::path(argv[3]), std::ios::binary);
    for (int32_t k = 0; k < d.t_MemN; ++k) {
        out << jw::platform::Utf8Encode(d.t_Mem[static_cast<size_t>(k)]) << '\n';
    }
    std::printf("%d\n", polls);
    return out ? 0 : 1;
}

int RoundTrip(char** argv) {
    jw::TJGdata first;
    first.OpenTempFile(fs::path(argv[2]).u16string());
    first.S_Init();
    first.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    const fs::path saved = fs::path(argv[2]).string() + ".reply";
    if (!first.SaveTempFile(saved.u16string())) {
        std::printf("not saved\n");
        return 1;
    }
    jw::TJGdata back;
    back.Mojisyu = first.Mojisyu;  // the host knows its own text kinds
    back.OpenTempFile(saved.u16string());
    fs::remove(saved);
    const std::string diff = jw::roundtrip::FirstDifference(jw::roundtrip::Describe(first, true),
                                                            jw::roundtrip::Describe(back, false));
    if (diff.empty()) return 0;
    std::printf("%s\n", diff.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 14 && std::string(argv[1]) == "lines") return Lines(argv);
    if (argc == 3 && std::string(argv[1]) == "roundtrip") return RoundTrip(argv);
    return Usage();
}
