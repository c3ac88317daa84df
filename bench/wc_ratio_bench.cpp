// The whole `jwcount-cli --page 2 FILE` run against a bare line count of the
// same file (`wc -l FILE`), side by side in one process; with --wine, the
// Windows build's tool under Wine beside them.
//
//   wc_ratio_bench [--cli JWCOUNT_CLI] [--runs N]
//                  [--wine WINE_RUN --win-cli JWCOUNT_CLI_EXE] FILE...
//
// For each FILE the programs run N times (default 7), alternately, as child
// processes with their output thrown away; it prints the medians of their
// wall times and of their CPU times (user + system, from the child's
// resource usage), the ratios of the tools' to wc's, and the tools' peak
// resident memory with its ratio to the file's size. WINE_RUN is a command
// that runs a Windows program under Wine (cmake/wine-run.sh); Wine's own
// start-up, `JWCOUNT_CLI_EXE --help` under the same WINE_RUN, is timed
// first and printed on a line of its own, so that it can be subtracted: it
// holds the start of the Windows process and of everything Wine loads into
// it. The wineserver is not a child: its time is in no figure. Linux only.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ChildRun.hpp"

namespace {

using jw::bench::Median;
using jw::bench::Run;
#ifndef _WIN32
using jw::bench::Spawn;
#endif

// The runs of one program on one file.
struct Series {
    std::vector<double> wall, cpu;
    long peakKb = 0;

    void Add(const Run& r) {
        wall.push_back(r.wallMs);
        cpu.push_back(r.cpuMs);
        peakKb = std::max(peakKb, r.maxRssKb);
    }
    double Wall() const { return Median(wall); }
    double Cpu() const { return Median(cpu); }
    double PeakMib() const { return static_cast<double>(peakKb) / 1024; }
};

double Ratio(double a, double b) {
    return b > 0 ? a / b : 0;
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
    const char* wine = nullptr;
    const char* winCli = nullptr;
    int runs = 7;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--cli") == 0 && value) {
            cli = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && value) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--wine") == 0 && value) {
            wine = argv[++i];
        } else if (std::strcmp(argv[i], "--win-cli") == 0 && value) {
            winCli = argv[++i];
        } else {
            files.push_back(argv[i]);
        }
    }
    const bool windows = wine != nullptr && winCli != nullptr;
    int status = 0;

    Series startup;
    if (windows) {
        Spawn({wine, winCli, "--help"});  // not counted: Wine's first start in a while
        for (int k = 0; k < runs && status == 0; ++k) {
            const Run r = Spawn({wine, winCli, "--help"});
            if (!r.ok) {
                std::printf("%s --help under %s: a run failed\n", winCli, wine);
                status = 1;
            }
            startup.Add(r);
        }
        if (status == 0) {
            std::printf("Wine's start-up (jwcount-cli.exe --help), median of %d runs:\n", runs);
            std::printf("  wall %8.1f ms  cpu %8.1f ms  peak memory %.1f MiB\n", startup.Wall(),
                        startup.Cpu(), startup.PeakMib());
        }
    }

    for (const char* file : files) {
        struct stat st {};
        if (stat(file, &st) != 0) {
            std::printf("%s: missing\n", file);
            status = 1;
            continue;
        }
        Series tool, win, wc;
        bool failed = false;
        for (int k = 0; k < runs && !failed; ++k) {
            const Run t = Spawn({cli, "--page", "2", file});
            const Run w = Spawn({"wc", "-l", file});
            const Run x = windows ? Spawn({wine, winCli, "--page", "2", file}) : Run{0, 0, 0, true};
            failed = !t.ok || !w.ok || !x.ok;
            if (failed) break;
            tool.Add(t);
            wc.Add(w);
            if (windows) win.Add(x);
        }
        if (failed) {
            std::printf("%s: a run failed\n", file);
            status = 1;
            continue;
        }
        const double fileMib = static_cast<double>(st.st_size) / (1 << 20);
        std::printf("%s (%.1f MiB), medians of %d alternate runs:\n", file, fileMib, runs);
        std::printf("  %-38s %9s %9s %8s %8s %9s\n", "", "wall ms", "cpu ms", "wall/wc", "cpu/wc",
                    "peak MiB");
        const auto line = [&](const char* name, double wall, double cpu, double peakMib) {
            std::printf("  %-38s %9.1f %9.1f %8.1f %8.1f", name, wall, cpu, Ratio(wall, wc.Wall()),
                        Ratio(cpu, wc.Cpu()));
            if (peakMib > 0) {
                std::printf(" %9.1f (%.2f times the file)", peakMib, Ratio(peakMib, fileMib));
            }
            std::printf("\n");
        };
        line("wc -l", wc.Wall(), wc.Cpu(), 0);
        line("jwcount-cli --page 2 (Linux)", tool.Wall(), tool.Cpu(), tool.PeakMib());
        if (windows) {
            line("jwcount-cli.exe --page 2 (Wine)", win.Wall(), win.Cpu(), win.PeakMib());
            line("  less Wine's start-up", win.Wall() - startup.Wall(), win.Cpu() - startup.Cpu(),
                 win.PeakMib() - startup.PeakMib());
        }
    }
    return status;
#endif
}
