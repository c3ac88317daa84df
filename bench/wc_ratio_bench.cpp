// The whole `jwcount-cli --page 2 FILE` run against a bare line count of the
// same file (`wc -l FILE`), side by side in one process.
//
//   wc_ratio_bench [--cli JWCOUNT_CLI] [--runs N] FILE...
//
// For each FILE both programs run N times (default 7), alternately, as child
// processes with their output thrown away; it prints the medians of their
// wall times and of their CPU times (user + system, from the child's
// resource usage), the ratios of the tool's to wc's, and the tool's peak
// resident memory with its ratio to the file's size. Linux only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

struct Run {
    double wallMs = 0, cpuMs = 0;
    long maxRssKb = 0;
    bool ok = false;
};

#ifndef _WIN32
double Ms(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Runs argv[0] (looked up in PATH) with stdout on /dev/null.
Run Spawn(std::vector<const char*> argv) {
    Run r;
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int e = posix_spawnp(&pid, argv[0], &actions, nullptr,
                               const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) return r;
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) return r;
    r.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.cpuMs = Ms(use.ru_utime) + Ms(use.ru_stime);
    r.maxRssKb = use.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}
#endif

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    (void)argc, (void)argv;
    std::puts("wc_ratio_bench: Linux only");
    return 0;
#else
#ifdef JW_COUNT_CLI
    const char* cli = JW_COUNT_CLI;
#else
    const char* cli = "jwcount-cli";
#endif
    int runs = 7;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cli") == 0 && i + 1 < argc) {
            cli = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            files.push_back(argv[i]);
        }
    }
    int status = 0;
    for (const char* file : files) {
        struct stat st {};
        if (stat(file, &st) != 0) {
            std::printf("%s: missing\n", file);
            status = 1;
            continue;
        }
        std::vector<double> toolWall, toolCpu, wcWall, wcCpu;
        long peakKb = 0;
        for (int k = 0; k < runs; ++k) {
            const Run t = Spawn({cli, "--page", "2", file});
            const Run w = Spawn({"wc", "-l", file});
            if (!t.ok || !w.ok) {
                std::printf("%s: a run failed\n", file);
                status = 1;
                break;
            }
            toolWall.push_back(t.wallMs);
            toolCpu.push_back(t.cpuMs);
            wcWall.push_back(w.wallMs);
            wcCpu.push_back(w.cpuMs);
            peakKb = std::max(peakKb, t.maxRssKb);
        }
        if (toolWall.empty()) continue;
        const double tw = Median(toolWall), ww = Median(wcWall);
        const double tc = Median(toolCpu), wcc = Median(wcCpu);
        const double mib = static_cast<double>(st.st_size) / (1 << 20);
        std::printf("%s (%.1f MiB), medians of %zu alternate runs:\n", file, mib, toolWall.size());
        std::printf("  jwcount-cli --page 2: wall %8.1f ms  cpu %8.1f ms\n", tw, tc);
        std::printf("  wc -l:                wall %8.1f ms  cpu %8.1f ms\n", ww, wcc);
        std::printf("  ratio to wc -l:       wall %8.1f     cpu %8.1f\n", ww > 0 ? tw / ww : 0,
                    wcc > 0 ? tc / wcc : 0);
        std::printf("  peak memory %.1f MiB, %.2f times the file\n",
                    static_cast<double>(peakKb) / 1024,
                    static_cast<double>(peakKb) * 1024 / static_cast<double>(st.st_size));
    }
    return status;
#endif
}
