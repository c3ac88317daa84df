// Reads each temp file given on the command line with OpenTempFile and prints
// the best time of a few runs, the peak memory of one read and its ratio to
// the file size.
//
//   reader_bench FILE...   (./build.sh bench passes the UTF-8 and CP932 files)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// The peak memory of one read, measured in a child process so that earlier
// runs do not count: the child's peak minus its peak before reading is the
// read's own cost; the child's whole peak is reported too.
bool MeasureOneRead(const std::u16string& path, long long& whole, long long& added,
                    int32_t& entities) {
#if defined(__linux__)
    int fd[2];
    if (pipe(fd) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        long long r[3] = {PeakBytes(), 0, 0};
        {
            auto d = std::make_unique<jw::TJGdata>();
            d->OpenTempFile(path);
            r[2] = d->EntN;
            r[1] = PeakBytes();
        }
        const ssize_t w = write(fd[1], r, sizeof r);
        _exit(w == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(fd[1]);
    long long r[3] = {};
    const bool ok = read(fd[0], r, sizeof r) == static_cast<ssize_t>(sizeof r);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    whole = r[1];
    added = r[1] - r[0];
    entities = static_cast<int32_t>(r[2]);
    return ok;
#else
    (void)path, (void)whole, (void)added, (void)entities;
    return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TEMPFILE...\n", argv[0]);
        return 2;
    }
    const int runs = 5;
    // Memory first, in child processes forked from a still small parent.
    long long wholes[64] = {}, addeds[64] = {};
    bool mems[64] = {};
    for (int a = 1; a < argc && a < 64; ++a) {
        int32_t n = 0;
        mems[a] =
            MeasureOneRead(std::filesystem::path(argv[a]).u16string(), wholes[a], addeds[a], n);
    }
    for (int a = 1; a < argc && a < 64; ++a) {
        const std::filesystem::path p(argv[a]);
        std::error_code ec;
        const auto size = static_cast<long long>(std::filesystem::file_size(p, ec));
        if (ec) {
            std::fprintf(stderr, "%s: cannot read\n", argv[a]);
            return 1;
        }
        const std::u16string path = p.u16string();
        const double whole = static_cast<double>(wholes[a]), added = static_cast<double>(addeds[a]);
        const bool mem = mems[a];
        int32_t entities = 0;
        const double mb = static_cast<double>(size) / 1e6;

        double best = 1e30;
        for (int r = 0; r < runs; ++r) {
            auto d = std::make_unique<jw::TJGdata>();
            const auto t0 = std::chrono::steady_clock::now();
            d->OpenTempFile(path);
            const auto t1 = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
            entities = d->EntN;
        }
        std::printf("reader_bench %s\n", p.filename().string().c_str());
        std::printf("  file %.1f MB, %d entities\n", mb, entities);
        std::printf("  OpenTempFile: best of %d runs %.3f s (%.0f MB/s)\n", runs, best, mb / best);
        if (mem) {
            std::printf(
                "  peak memory of one read: %.1f MB process (%.2f x file), %.1f MB added "
                "by the read (%.2f x file)\n",
                whole / 1e6, whole / 1e6 / mb, added / 1e6, added / 1e6 / mb);
        }
    }
    return 0;
}
