// What saving the workbook costs on top of the count: for each FILE,
// `jwcount-cli --xlsx OUT FILE` against `jwcount-cli --page 7 FILE` (the
// same read and the same count of all ten pages, with a page of a few lines
// printed), both as child processes, run alternately; with --wine, the
// Windows build's tool the same way under Wine.
//
//   workbook_bench [--cli JWCOUNT_CLI] [--runs N] [--out DIR]
//                  [--wine WINE_RUN --win-cli JWCOUNT_CLI_EXE] FILE...
//
// It prints the medians of N runs (default 5) of each command's wall time,
// their difference (the workbook's cost, against the 1 s it may take), the
// peak memory of each, and the workbook's size. OUT is
// written into DIR (default the folder of FILE) as `bench-workbook.xlsx` and
// removed at the end. Linux only.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ChildRun.hpp"

namespace {

using jw::bench::Median;
using jw::bench::Run;
using jw::bench::Spawn;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// One tool (the Linux one, or the Windows one through `wrapper`) on one file.
bool Measure(const char* label, const std::vector<const char*>& tool, const std::string& file,
             const std::string& out, int runs) {
    std::vector<double> count, save;
    long countRss = 0, saveRss = 0;
    for (int i = 0; i < runs; ++i) {
        std::vector<const char*> c = tool;
        c.insert(c.end(), {"--page", "7", file.c_str()});
        std::vector<const char*> s = tool;
        s.insert(s.end(), {"--xlsx", out.c_str(), file.c_str()});
        const Run rc = Spawn(c);
        const Run rs = Spawn(s);
        if (!rc.ok || !rs.ok) {
            std::fprintf(stderr, "workbook_bench: %s failed on %s\n", label, file.c_str());
            return false;
        }
        count.push_back(rc.wallMs);
        save.push_back(rs.wallMs);
        countRss = std::max(countRss, rc.maxRssKb);
        saveRss = std::max(saveRss, rs.maxRssKb);
    }
    struct stat st {};
    const double outMiB =
        stat(out.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1048576 : 0;
    const double c = Median(count), s = Median(save);
    std::printf(
        "  %-7s count (--page 7) %8.0f ms   count + workbook (--xlsx) %8.0f ms   "
        "workbook %+6.0f ms (goal <= +1000)\n",
        label, c, s, s - c);
    std::printf("  %-7s peak memory %6.0f MiB / %6.0f MiB; workbook %.2f MiB\n", label,
                static_cast<double>(countRss) / 1024, static_cast<double>(saveRss) / 1024, outMiB);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cli = JW_COUNT_CLI, wine, winCli, outDir;
    int runs = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--cli") {
            cli = next();
        } else if (a == "--runs") {
            runs = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--out") {
            outDir = next();
        } else if (a == "--wine") {
            wine = next();
        } else if (a == "--win-cli") {
            winCli = next();
        } else {
            files.push_back(a);
        }
    }
    if (files.empty() || wine.empty() != winCli.empty()) {
        std::fprintf(stderr,
                     "usage: workbook_bench [--cli CLI] [--runs N] [--out DIR] "
                     "[--wine WINE_RUN --win-cli CLI_EXE] FILE...\n");
        return 2;
    }
    std::printf("workbook_bench: median of %d runs each, alternately\n", runs);
    bool ok = true;
    for (const std::string& file : files) {
        const std::string out = (outDir.empty() ? FolderOf(file) : outDir) + "/bench-workbook.xlsx";
        struct stat st {};
        stat(file.c_str(), &st);
        std::printf("%s (%.1f MiB)\n", file.c_str(), static_cast<double>(st.st_size) / 1048576);
        ok = Measure("linux", {cli.c_str()}, file, out, runs) && ok;
        if (!wine.empty())
            ok = Measure("wine", {wine.c_str(), winCli.c_str()}, file, out, runs) && ok;
        std::remove(out.c_str());
    }
    return ok ? 0 : 1;
}
