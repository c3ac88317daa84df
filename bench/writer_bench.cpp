// Writes one million entities of mixed kinds through the primitive commands
// (with the attribute lines a re-emission would send between them) and saves
// them with SaveTempFile, in UTF-8 and in the ANSI code page. Prints the best
// time of a few runs, the peak memory of one run and its ratio to the saved
// file's size.
//
//   writer_bench [ENTITIES]   (./build.sh bench passes its temp files, which
//                              this benchmark does not read)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/PeakMemory.hpp"
#include "hostdata/JwwGaibu.hpp"

#if defined(__linux__)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using jw::bench::PeakBytes;

// Coordinates as a drawing has them: most on a 0.001 grid, some computed
// (intersections, arcs) with all their digits. A small xorshift generator,
// so that making the numbers costs little beside writing them.
struct Coords {
    uint64_t x = 20261216;
    uint64_t Next() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
    double operator()() {
        const uint64_t r = Next();
        const double v = static_cast<double>(r >> 11) * 0x1.0p-53 * 10000.0 - 5000.0;
        return (r & 3) == 0 ? v : std::round(v * 1000.0) / 1000.0;
    }
};

const std::u16string kTexts[] = {u"通り芯 X1",  u"壁 W-1", u"寸法 1820", u"建具 SD1",
                                 u"１階平面図", u"Grid A", u"ｶﾀｶﾅ 12",   u"D=150"};

// One run: n entities in ten kinds, attributes changing every few entities.
void Emit(jw::TJGdata& d, int32_t n) {
    Coords c;
    d.S_Init();
    d.WidF = true;
    for (int32_t i = 0; i < n; ++i) {
        if (i % 7 == 0) {
            d.S_LGrp(i / 7 % 16);
            d.S_Lay(i / 11 % 16);
            d.S_Col(1 + i / 5 % 9, 0);
            d.S_Ltp(1 + i / 13 % 9, 0);
            d.S_Wid(i / 17 % 4);
        }
        const double x = c(), y = c();
        switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                d.S_Line(x, y, c(), c());
                break;
            case 4:
                d.S_Circle(x, y, std::fabs(c()) + 1);
                break;
            case 5:
                d.S_Arc(x, y, std::fabs(c()) + 1, 0, 90.5, 1, 0);
                break;
            case 6:
                d.S_Mjs(1 + i % 10, 0, 0, 0, 0, 0);
                d.S_Text(0, x, y, 1, 0, kTexts[static_cast<size_t>(i) % 8]);
                break;
            case 7:
                d.S_Ten(x, y);
                break;
            case 8:
                d.S_Solid4(x, y, x + 10, y, x + 10, y + 10, x, y + 10);
                break;
            default:
                d.S_Dim(x, y, x + 1820, y, x, y + 5, 1, 0, u"");
                break;
        }
    }
}

struct Run {
    double emit = 0, save = 0;
    long long bytes = 0;
    int32_t lines = 0;
};

Run OneRun(int32_t n, bool utf8, const std::u16string& path) {
    auto d = std::make_unique<jw::TJGdata>();
    d->MojiCode = utf8;
    Run r;
    const auto t0 = std::chrono::steady_clock::now();
    Emit(*d, n);
    const auto t1 = std::chrono::steady_clock::now();
    if (!d->SaveTempFile(path)) std::fprintf(stderr, "SaveTempFile failed\n");
    const auto t2 = std::chrono::steady_clock::now();
    r.emit = std::chrono::duration<double>(t1 - t0).count();
    r.save = std::chrono::duration<double>(t2 - t1).count();
    r.lines = d->t_MemN;
    std::error_code ec;
    r.bytes = static_cast<long long>(std::filesystem::file_size(std::filesystem::path(path), ec));
    return r;
}

// The peak memory of one run, in a child process so that earlier runs do
// not count: the child's peak minus its peak before the run.
long long MeasureOneRun(int32_t n, bool utf8, const std::u16string& path) {
#if defined(__linux__)
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const long long before = PeakBytes();
        OneRun(n, utf8, path);
        const long long added = PeakBytes() - before;
        const ssize_t w = write(fd[1], &added, sizeof added);
        _exit(w == static_cast<ssize_t>(sizeof added) ? 0 : 1);
    }
    close(fd[1]);
    long long added = -1;
    if (read(fd[0], &added, sizeof added) != static_cast<ssize_t>(sizeof added)) added = -1;
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return added;
#else
    (void)n, (void)utf8, (void)path;
    return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    int32_t n = 1000000;
    if (argc == 2 && std::atoi(argv[1]) > 0) n = std::atoi(argv[1]);
    const auto dir = std::filesystem::temp_directory_path() / "jw-writer-bench";
    std::filesystem::create_directories(dir);
    const std::u16string path = (dir / "JWC_TEMP.TXT").u16string();
    const int runs = 3;
    // Memory first, in child processes forked from a still small parent.
    const long long peaks[2] = {MeasureOneRun(n, true, path), MeasureOneRun(n, false, path)};
    for (bool utf8 : {true, false}) {
        const long long peak = peaks[utf8 ? 0 : 1];
        Run best;
        double bestTotal = 1e30, bestCpu = 1e30;
        for (int k = 0; k < runs; ++k) {
            const std::clock_t c0 = std::clock();
            const Run r = OneRun(n, utf8, path);
            bestCpu = std::min(bestCpu, static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC);
            if (r.emit + r.save < bestTotal) bestTotal = r.emit + r.save, best = r;
        }
        const double mb = static_cast<double>(best.bytes) / 1e6;
        std::printf("writer_bench %s: %d entities, %d lines, file %.1f MB\n",
                    utf8 ? "UTF-8" : "ANSI code page", n, best.lines, mb);
        std::printf(
            "  best of %d runs: %.3f s (commands %.3f s, SaveTempFile %.3f s); "
            "CPU time %.3f s\n",
            runs, bestTotal, best.emit, best.save, bestCpu);
        if (peak >= 0) {
            std::printf("  peak memory of one run: %.1f MB (%.2f x the saved file)\n",
                        static_cast<double>(peak) / 1e6, static_cast<double>(peak) / 1e6 / mb);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
