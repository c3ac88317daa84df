#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/CountCli.hpp"
#include "tests/alloc_fail.hpp"
#include "util/Platform.hpp"

#ifdef _WIN32
#include <windows.h>

#include "util/WinHandle.hpp"
#else
#include <sys/stat.h>
#endif

namespace jw::app::cli {
namespace {

// small.txt: lines, circle and arc on layer 1-2 (named 壁,x" under group
// 1 named 平面図) at width 0, then a text and a point at width 5.
std::u16string Fixture() {
    const char* dir = std::getenv("JW_TESTDATA");
    return platform::Utf8Decode(std::string(dir != nullptr ? dir : "tests/data") +
                                "/count/small.txt");
}

struct CliResult {
    int status;
    std::string out, err;
};

CliResult Cli(std::vector<std::u16string> args) {
    CliResult r;
    r.status = RunCountCli(args, r.out, r.err);
    return r;
}

std::vector<std::string> Split(const std::string& text, const std::string& sep) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + sep.size()) {
        parts.push_back(text.substr(from, at - from));
    }
    parts.push_back(text.substr(from));
    return parts;
}

TEST(CountCli, SummaryPage) {
    const CliResult r = Cli({u"--page", u"1", Fixture()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "線\t1\n円・円弧・楕円・楕円弧\t2\n文字\t1\n点\t1\n点マーカ\t0\n寸法図形\t0\n"
              "ブロック図形\t0\n線形ソリッド\t0\n三角形ソリッド\t0\n四角形ソリッド\t0\n"
              "円ソリッド\t0\n円周ソリッド\t0\n円環ソリッド\t0\n");
}

TEST(CountCli, WidthPageKeepsOnlyRowsWithData) {
    const CliResult r = Cli({u"--page=6", Fixture()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "線幅\t線\t円弧\t文字\t点\t点マ\t寸法\tBLOCK\t線SLD\t３SLD\t４SLD\t円SLD\t円周S\t円環S\n"
        "0\t1\t2\t\t\t\t\t\t\t\t\t\t\t\n"
        "5\t\t\t1\t1\t\t\t\t\t\t\t\t\t\n"
        "合計\t1\t2\t1\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\n");
}

// Every page: its section title, its number of lines and every line exactly
// as wide as the page, with the names in the second column of pages 2 and 3.
// (Pages 9 and 10: as many lines as up to the next page.)
TEST(CountCli, AllPagesInOrder) {
    const CliResult r = Cli({Fixture()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.back(), '\n');
    const std::vector<std::string> lines = Split(r.out.substr(0, r.out.size() - 1), "\n");

    const struct {
        size_t lines, fields;
    } pages[10] = {{13, 2}, {290, 15}, {18, 15}, {269, 14}, {54, 14},
                   {4, 14}, {2, 18},   {3, 18},  {0, 6},    {0, 5}};
    size_t at = 0;
    for (int p = 0; p < 10; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at++], "[Page " + std::to_string(p + 1) + "]");
        size_t n = pages[p].lines;
        if (n == 0) {
            while (at + n < lines.size() && lines[at + n].rfind("[Page ", 0) != 0) ++n;
            EXPECT_GE(n, 2u);  // the title row and 合計
        }
        for (size_t i = 0; i < n; ++i, ++at) {
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(Split(lines[at], "\t").size(), pages[p].fields) << lines[at];
        }
    }
    EXPECT_EQ(at, lines.size());

    const std::string page2 = r.out.substr(r.out.find("[Page 2]"));
    EXPECT_NE(page2.find("\n1-2\t壁,x\"\t1\t2\t1\t1\t\t"), std::string::npos);
    EXPECT_NE(page2.find("\n[1]\t平面図\t1\t2\t1\t1\t0\t"), std::string::npos);
    EXPECT_EQ(page2.rfind("[Page 2]\n\t名前\t線\t円弧\t", 0), 0u);
}

TEST(CountCli, CsvQuotesAndSeparatesPages) {
    const CliResult one = Cli({u"--csv", u"--page", u"2", Fixture()});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(one.out.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> rows = Split(one.out.substr(3), "\r\n");
    ASSERT_EQ(rows.size(), 291u);  // 290 rows and what follows the last line end
    EXPECT_EQ(rows.back(), "");
    EXPECT_EQ(rows[0], ",名前,線,円弧,文字,点,点マ,寸法,BLOCK,線SLD,３SLD,４SLD,円SLD,円周S,円環S");
    EXPECT_EQ(rows[21], "1-2,\"壁,x\"\"\",1,2,1,1,,,,,,,,,");
    EXPECT_EQ(one.out.find('\n') - 1, one.out.find("\r\n"));

    const CliResult all = Cli({u"--csv", Fixture()});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out.rfind("\xEF\xBB\xBF"), 0u);
    const std::vector<std::string> pages = Split(all.out.substr(3), "\r\n\r\n");
    ASSERT_EQ(pages.size(), 10u);
    EXPECT_EQ(pages[0].substr(0, pages[0].find("\r\n")), "線,1");
    EXPECT_EQ(pages[5].substr(0, 7), "線幅,");
    EXPECT_EQ(pages[1] + "\r\n", one.out.substr(3));
}

// takeoff.txt: block references 扉 (groups 0 and F), D1 (0 and 3), one with
// an empty name (3); texts AW-1 (3 and F), one with a comma and quotes
// (its tab dropped by the reader) and an empty one, left out.
TEST(CountCli, BlockAndTextPages) {
    const std::string dir =
        std::getenv("JW_TESTDATA") != nullptr ? std::getenv("JW_TESTDATA") : "tests/data";
    const std::u16string file = platform::Utf8Decode(dir + "/count/takeoff.txt");
    const std::string groups =
        "[0]\t[1]\t[2]\t[3]\t[4]\t[5]\t[6]\t[7]\t[8]\t[9]\t[A]\t[B]\t[C]\t[D]\t[E]\t[F]";
    const CliResult blocks = Cli({u"--page", u"7", file});
    ASSERT_EQ(blocks.status, 0) << blocks.err;
    EXPECT_EQ(blocks.out, "ブロック名\t個数\t" + groups +
                              "\n"
                              "\t1\t\t\t\t1\t\t\t\t\t\t\t\t\t\t\t\t\n"
                              "D1\t2\t1\t\t\t1\t\t\t\t\t\t\t\t\t\t\t\t\n"
                              "扉\t2\t1\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t1\n"
                              "合計\t5\t2\t0\t0\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\n");

    const CliResult texts = Cli({u"--page=8", u"--csv", file});
    ASSERT_EQ(texts.status, 0) << texts.err;
    std::string csvGroups = groups;
    std::replace(csvGroups.begin(), csvGroups.end(), '\t', ',');
    EXPECT_EQ(texts.out, "\xEF\xBB\xBF文字,個数," + csvGroups +
                             "\r\n"
                             "AW-1,2,,,,1,,,,,,,,,,,,1\r\n"
                             "\"ab,\"\"c\"\"\",1,,,,1,,,,,,,,,,,,\r\n"
                             "合計,3,0,0,0,2,0,0,0,0,0,0,0,0,0,0,0,1\r\n");
}

TEST(CountCli, MisusePrintsNothingOnStdout) {
    const std::u16string file = Fixture();
    const struct {
        const char* name;
        std::vector<std::u16string> args;
        const char* errHas;
        size_t failAbove = 0;  // allocations larger than this fail
    } cases[] = {
        {"no file", {}, "Usage:"},
        {"page without number", {file, u"--page"}, "Usage:"},
        {"page 0", {u"--page", u"0", file}, "Usage:"},
        {"page 11", {u"--page=11", file}, "Usage:"},
        {"page 07", {u"--page", u"07", file}, "Usage:"},
        {"page 1x", {u"--page", u"1x", file}, "Usage:"},
        {"page 100", {u"--page", u"100", file}, "Usage:"},
        {"page -1", {u"--page=-1", file}, "Usage:"},
        {"unknown option", {u"--tsv", file}, "Usage:"},
        {"two files", {file, file}, "Usage:"},
        {"out of memory", {file}, "jwcount-cli: not enough memory for ", 256 * 1024},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CliResult r;
        {
            testing::FailAllocationsAbove fail(k.failAbove);
            r.status = RunCountCli(k.args, r.out, r.err);
        }
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(k.errHas), std::string::npos) << r.err;
    }

    const CliResult help = Cli({u"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: jwcount-cli", 0), 0u);
}

#ifdef _WIN32
// What Windows says for `code`, in the user's language, without the line end
// and the full stop.
std::string SystemText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text(reinterpret_cast<const char16_t*>(buffer), n);
    LocalFree(buffer);
    while (!text.empty() &&
           std::u16string_view(u"\r\n .。").find(text.back()) != std::u16string::npos)
        text.pop_back();
    return platform::Utf8Encode(text);
}
#endif

// A file that cannot be read exits with 2, prints nothing on stdout, and
// names the file and why: in the system's words when the system refuses it,
// in the tool's when it is no file or changes under the reader.
TEST(CountCli, UnreadableFileNamesTheReason) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "jw-cli-unreadable";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto name = [&](const fs::path& p) { return p.u16string(); };

    // Larger than one block of the reader, so that it is cut short between
    // two reads.
    const fs::path big = dir / "big.txt";
    {
        std::ifstream in(fs::path(Fixture()), std::ios::binary);
        std::ofstream out(big, std::ios::binary);
        out << in.rdbuf();
        for (int i = 0; i < 250000; ++i) out << "0 0 100 0\r\n";
    }
    const auto cutShort = [&] { fs::resize_file(big, 0); };

    const struct {
        const char* what;
        fs::path file;
        std::string reason;
        std::function<void()> midRead;
    } cases[] = {
#ifdef _WIN32
        {"missing file", dir / "none.txt", SystemText(ERROR_FILE_NOT_FOUND), {}},
        {"missing folder", dir / "none" / "a.txt", SystemText(ERROR_PATH_NOT_FOUND), {}},
#else
        {"missing file", dir / "none.txt", "No such file or directory", {}},
        {"missing folder", dir / "none" / "a.txt", "No such file or directory", {}},
        {"file as a folder", big / "a.txt", "Not a directory", {}},
        {"named pipe", dir / "pipe", "a named pipe, not a file", {}},
#endif
        {"folder", dir, "Is a directory", {}},
        {"cut short while read", big, "the file became shorter while it was read", cutShort},
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
#endif

    const auto check = [&](const char* what, const fs::path& file, const std::string& reason) {
        SCOPED_TRACE(what);
        const CliResult r = Cli({u"--page", u"1", name(file)});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "jwcount-cli: cannot read " + platform::FileNameEncode(name(file)) + ": " +
                             reason + "\n");
    };
    for (const auto& k : cases) {
        ReadSeam::AfterBlock(k.midRead);
        check(k.what, k.file, k.reason);
        ReadSeam::AfterBlock({});
    }
#ifdef _WIN32
    {
        // Open with no sharing, as by another program that holds it.
        const fs::path held = dir / "held.txt";
        fs::copy_file(fs::path(Fixture()), held);
        const UniqueFileHandle holder(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
        check("held by another program", held, SystemText(ERROR_SHARING_VIOLATION));
    }
#endif
    fs::remove_all(dir);
}

}  // namespace
}  // namespace jw::app::cli
