// Writes each temp file given on the command line back the way a reply is
// made (S_Init, S_EntAllp(-1 x 8), SaveTempFile) and prints the time of the
// walk and of the save against the time of reading the file, and the peak
// memory they add against the saved file's size; then the same for a store
// of 100,000 polylines.
//
//   walks_bench FILE...   (./build.sh bench passes the UTF-8 and CP932 files)
#include <algorithm>
#include <chrono>
#include <cstdio>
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

namespace fs = std::filesystem;
// Processor time of this process: the machine the benchmarks run on may be
// shared, and wall time then measures the neighbours too.
struct Clock {
    using time_point = double;
    static double now() {
#if defined(__linux__)
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
#endif
    }
};

double Seconds(double a, double b) {
    return b - a;
}

using jw::bench::PeakBytes;

struct Figures {
    double read = 0, walk = 0, save = 0;
    long long peakAfterRead = 0, peakAfterSave = 0, saved = 0;
    int32_t entities = 0, lines = 0;
};

// One read, walk and save, in a child process so that the peaks are this
// run's own (the walk's and save's cost is the peak after saving minus the
// peak after reading).
Figures OneRun(const std::u16string& path, const fs::path& out, bool polylines) {
    Figures f;
    auto d = std::make_unique<jw::TJGdata>();
    auto t0 = Clock::now();
    if (polylines) {
        // 100,000 polylines of three segments, each on its own curve number.
        const int32_t n = 300000;
        d->EntLine.resize(static_cast<size_t>((n + 999) / 1000 * 1000));
        for (int32_t k = 0; k < n; ++k) {
            d->SetEntNo(jw::kKindLine, k);
            jw::TJwwEntLine& e = d->EntLine[static_cast<size_t>(k)];
            e.att = jw::TJwwEntAttr{0, 0, 0, 1, 1, 0, 0};
            e.CrvNo = k / 3 + 1;
            e.x1 = k, e.y1 = 0, e.x2 = k + 1, e.y2 = 0.5;
        }
        d->EntLineN = n;
    } else {
        d->OpenTempFile(path);
    }
    auto t1 = Clock::now();
    f.read = Seconds(t0, t1);
    f.peakAfterRead = PeakBytes();
    d->S_Init();
    t0 = Clock::now();
    d->S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    t1 = Clock::now();
    d->SaveTempFile(out.u16string());
    const auto t2 = Clock::now();
    f.walk = Seconds(t0, t1);
    f.save = Seconds(t1, t2);
    f.peakAfterSave = PeakBytes();
    f.entities = d->EntN;
    f.lines = d->t_MemN;
    std::error_code ec;
    f.saved = static_cast<long long>(fs::file_size(out, ec));
    return f;
}

bool Measure(const std::u16string& path, const fs::path& out, bool polylines, Figures& f) {
#if defined(__linux__)
    int fd[2];
    if (pipe(fd) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const Figures r = OneRun(path, out, polylines);
        const ssize_t w = write(fd[1], &r, sizeof r);
        _exit(w == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(fd[1]);
    const bool ok = read(fd[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok;
#else
    f = OneRun(path, out, polylines);
    return true;
#endif
}

void Report(const char* name, const Figures& best, const Figures& mem, int runs) {
    const double mb = static_cast<double>(mem.saved) / 1e6;
    const double added = static_cast<double>(mem.peakAfterSave - mem.peakAfterRead) / 1e6;
    std::printf("walks_bench %s\n", name);
    std::printf("  %d entities, %d lines written, saved file %.1f MB\n", best.entities, best.lines,
                mb);
    std::printf(
        "  processor time, best of %d runs: read %.3f s, S_EntAllp %.3f s, SaveTempFile %.3f s; "
        "walk + save %.3f s = %.2f x read\n",
        runs, best.read, best.walk, best.save, best.walk + best.save,
        (best.walk + best.save) / best.read);
    std::printf(
        "  peak memory: %.1f MB after reading, %.1f MB after saving; walk + save added "
        "%.1f MB (%.2f x saved file)\n",
        static_cast<double>(mem.peakAfterRead) / 1e6, static_cast<double>(mem.peakAfterSave) / 1e6,
        added, added / mb);
}

void Bench(const char* name, const std::u16string& path, bool polylines) {
    const fs::path out = fs::temp_directory_path() / "walks_bench_reply.txt";
    const int runs = 3;
    Figures best, mem;
    best.read = best.walk = best.save = 1e30;
    for (int r = 0; r < runs; ++r) {
        Figures f;
        if (!Measure(path, out, polylines, f)) {
            std::fprintf(stderr, "%s: run failed\n", name);
            return;
        }
        if (r == 0) mem = f;
        if (f.walk + f.save < best.walk + best.save) best = f;
    }
    Report(name, best, mem, runs);
    fs::remove(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TEMPFILE...\n", argv[0]);
        return 2;
    }
    for (int a = 1; a < argc; ++a) {
        const fs::path p(argv[a]);
        Bench(p.filename().string().c_str(), p.u16string(), false);
    }
    Bench("100,000 polylines of 3 segments (built in memory; 'read' is building it)", u"", true);
    return 0;
}
