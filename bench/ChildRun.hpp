// One run of another program as a child process, timed from outside, for
// the benchmarks that compare whole programs (POSIX only), and the median
// of a series of figures.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace jw::bench {

struct Run {
    double wallMs = 0, cpuMs = 0;
    long maxRssKb = 0;
    bool ok = false;
};

#ifndef _WIN32
inline double Ms(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Runs argv[0] (looked up in PATH) with stdout on /dev/null: wall and
// processor time, peak resident memory, and whether it ended with status 0.
inline Run Spawn(std::vector<const char*> argv) {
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

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

}  // namespace jw::bench
