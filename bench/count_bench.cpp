// Figures for the counting pass and the command-line tool on temp files.
//
//   count_bench [--cli JWCOUNT_CLI] FILE...
//
// For each FILE: one whole `jwcount-cli --page 2 FILE` run as a child
// process, with its wall time and peak resident memory (not on Windows); the
// time to read FILE here; the time to build the five tables' texts alone (the
// pass over an empty store: every title, SG5's 30,004 rows included, and the
// totals); the whole pass over FILE's entities, and the difference of the two
// as the time of the count itself. Then the pass of the six count pages
// alone (the take-off pages left in their design state) against the pass of
// all ten, and their ratio. The tool is the one built beside the
// benchmark unless --cli names another.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/Count.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "util/Platform.hpp"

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

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Best {
    double wallMs = 1e300;
    double cpuMs = 1e300;  // processor time, less disturbed by other programs
};

// Best of `rounds` passes, each on a fresh view in its design state.
Best BestPass(const jw::TJGdata& JG, int rounds, bool takeOffPages = true) {
    Best best;
    for (int i = 0; i < rounds; ++i) {
        jw::app::TCountView view;
        jw::app::SetDesignState(view);
        view.TakeOffPages = takeOffPages;
        const std::clock_t c0 = std::clock();
        const auto t0 = Clock::now();
        jw::app::CountElements(JG, view);
        best.wallMs = std::min(best.wallMs, MsSince(t0));
        best.cpuMs = std::min(best.cpuMs, 1000.0 * static_cast<double>(std::clock() - c0) /
                                              static_cast<double>(CLOCKS_PER_SEC));
    }
    return best;
}

#ifndef _WIN32
void RunCli(const char* cli, const char* file) {
    struct stat st {};
    const double fileMb = stat(file, &st) == 0 ? static_cast<double>(st.st_size) / 1048576.0 : 0.0;
    // posix_spawn, not fork: a forked child would start with this process's
    // resident pages counted in its peak.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char page[] = "--page";
    char two[] = "2";
    char* const argv[] = {const_cast<char*>(cli), page, two, const_cast<char*>(file), nullptr};
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, cli, &actions, nullptr, argv, environ) != 0) {
        std::printf("jwcount-cli: cannot start %s\n", cli);
        posix_spawn_file_actions_destroy(&actions);
        return;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    const double ms = MsSince(t0);
    const double peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    std::printf("jwcount-cli --page 2: %.1f ms, peak %.1f MB (%.2fx the file's %.1f MB), exit %d\n",
                ms, peakMb, fileMb > 0 ? peakMb / fileMb : 0.0, fileMb,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef JW_COUNT_CLI
    [[maybe_unused]] const char* cli = JW_COUNT_CLI;
#else
    [[maybe_unused]] const char* cli = nullptr;
#endif
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--cli") {
        cli = argv[2];
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: count_bench [--cli JWCOUNT_CLI] FILE...\n");
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        std::printf("== %s\n", argv[i]);
#ifndef _WIN32
        // First, while this process is still small.
        if (cli != nullptr) RunCli(cli, argv[i]);
#endif
        jw::TJGdata JG;
        const auto t0 = Clock::now();
        if (!JG.OpenTempFile(jw::platform::Utf8Decode(argv[i]))) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        JG.S_Init();
        std::printf("read: %.1f ms, %d entities\n", MsSince(t0), JG.EntN);

        const jw::TJGdata empty;
        const Best tables = BestPass(empty, 10);
        const Best whole = BestPass(JG, 10);
        std::printf("tables' texts (empty store): %.2f ms (cpu %.2f ms)\n", tables.wallMs,
                    tables.cpuMs);
        std::printf("whole pass: %.2f ms (cpu %.2f ms); count alone: %.2f ms (cpu %.2f ms)\n",
                    whole.wallMs, whole.cpuMs, whole.wallMs - tables.wallMs,
                    whole.cpuMs - tables.cpuMs);

        const Best six = BestPass(JG, 10, false);
        const Best ten = BestPass(JG, 10);
        std::printf(
            "six pages: %.2f ms (cpu %.2f ms); all ten: %.2f ms (cpu %.2f ms); "
            "ratio %.3f (cpu %.3f)\n",
            six.wallMs, six.cpuMs, ten.wallMs, ten.cpuMs, ten.wallMs / six.wallMs,
            ten.cpuMs / six.cpuMs);
    }
    return 0;
}
