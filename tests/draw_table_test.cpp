// The page drawn into the drawing: the reply is read back with the store's
// own reader and every text and ruled line is checked against where the
// table's layout puts it, from the lines found in the reply itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/DrawTable.hpp"
#include "app/cli/CountCli.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::app {
namespace {

namespace fs = std::filesystem;

std::u16string Data(const char* name) {
    const char* dir = std::getenv("JW_TESTDATA");
    return platform::Utf8Decode(std::string(dir != nullptr ? dir : "tests/data") + "/draw/" + name);
}

std::u16string U16(const fs::path& p) {
    const std::u8string s = p.u8string();
    return platform::Utf8Decode(
        std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / (std::string("jw-draw-") + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(DrawTableText, WidthsCountFullWidthCharactersTwice) {
    struct Case {
        std::u16string text;
        int64_t units;
    } const cases[] = {
        {u"", 0},
        {u"ABC 12.5", 8},
        {u"線幅", 4},
        {u"ｶｸﾞ", 3},           // half-width katakana, voiced mark included
        {u"\uFF60\uFFA0", 4},  // just outside that block: full-width
        {u"𠮷野家", 6},        // a surrogate pair is one character
        {u"a\xD842", 3},       // a lone high surrogate still counts
        {u"ＲＧＢ(192,192,192)", 19},
    };
    for (const Case& c : cases) EXPECT_EQ(c.units, HalfWidthUnits(c.text)) << c.units;

    struct Num {
        std::u16string text;
        bool number;
    } const nums[] = {
        {u"0", true},    {u"15", true},    {u"-3", true},    {u"36.760", true}, {u"0-1", false},
        {u"[0]", false}, {u"1.", false},   {u".5", false},   {u"", false},      {u"-", false},
        {u"1e3", false}, {u"１２", false}, {u"線幅", false}, {u" 1", false},
    };
    for (const Num& n : nums)
        EXPECT_EQ(n.number, IsNumberText(n.text)) << platform::Utf8Encode(n.text);
}

// What the reader gives back for a reply, with the lines sorted into
// horizontal and vertical ones.
struct ReadBack {
    TJGdata JG;
    std::vector<double> xs;  // x of each vertical line, sorted
    std::vector<double> ys;  // y of each horizontal line, sorted from the top
};

void Read(const fs::path& file, ReadBack& r) {
    ASSERT_TRUE(r.JG.OpenTempFile(U16(file)));
    for (int32_t i = 0; i < r.JG.EntLineN; ++i) {
        const TJwwEntLine& l = r.JG.EntLine[i];
        if (l.x1 == l.x2) {
            r.xs.push_back(l.x1);
        } else {
            ASSERT_EQ(l.y1, l.y2) << "a line neither horizontal nor vertical";
            r.ys.push_back(l.y1);
        }
    }
    std::sort(r.xs.begin(), r.xs.end());
    std::sort(r.ys.rbegin(), r.ys.rend());
}

TEST_F(DrawTest, EveryTextInItsCellAndEveryLineWhereTheLayoutPutsIt) {
    struct Case {
        const char* file;
        int32_t page;  // 1-based
        const char16_t *x, *y;
        double cornerX, cornerY;
        double h;  // text height in drawing units
        bool bz;
        size_t rows, cols;  // of the table
    } const cases[] = {
        // Layer group 1 is current, at 1/50 (group 0 is 1/100).
        {"plan.txt", 1, u"-1500.5", u"-800", -1500.5, -800, 125, false, 13, 2},
        {"plan.txt", 2, u"0", u"0", 0, 0, 125, false, 290, 15},
        // Line widths: only the one width in use between header and total.
        {"plan.txt", 6, u"-1500.5", u"-800", -1500.5, -800, 125, false, 3, 14},
        {"plan.txt", 7, u"1e3", u"-2.5E2", 1000, -250, 125, false, 4, 18},
        {"plan.txt", 8, u"-1500.5", u"-800", -1500.5, -800, 125, false, 5, 18},
        {"plan.txt", 9, u"-1500.5", u"-800", -1500.5, -800, 125, false, 4, 6},
        {"plan.txt", 10, u"-1500.5", u"-800", -1500.5, -800, 125, false, 3, 5},
        // Paper coordinates: 2.5 whatever the scale, and "bz" in the reply.
        {"paper.txt", 3, u"10", u"250", 10, 250, 2.5, true, 18, 15},
        {"paper.txt", 1, u"-.5", u"+3", -0.5, 3, 2.5, true, 13, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
        const fs::path out = dir / "reply.txt";
        std::string so, se;
        std::unique_ptr<cli::TRunData> run;
        ASSERT_EQ(0,
                  cli::RunCountCli({u"--draw", IntToText(c.page), c.x, c.y, Data(c.file), U16(out)},
                                   so, se, &run))
            << se;
        EXPECT_EQ("", so);
        const auto cells = PageCells(c.page - 1, run->view, run->JG);
        ASSERT_FALSE(cells.empty());
        const size_t rows = cells.size(), cols = cells[0].size();
        EXPECT_EQ(c.rows, rows);
        EXPECT_EQ(c.cols, cols);

        ReadBack r;
        Read(out, r);
        const double h = c.h, pitch = 1.6 * h, tol = 1e-9 * std::max(1.0, std::abs(c.cornerX));

        // No layer group or layer of its own; "bz" back only when it came.
        const std::string raw = ReadBytes(out);
        EXPECT_EQ(std::string::npos, raw.find("\r\nlg"));
        EXPECT_EQ(std::string::npos, raw.find("\r\nly"));
        EXPECT_EQ(c.bz, r.JG.Zusun);

        // The frame, the line under the header (not on page 1), one line
        // between each two columns.
        const bool header = c.page != 1 && rows > 1;
        ASSERT_EQ(cols + 1, r.xs.size());
        ASSERT_EQ(header ? 3u : 2u, r.ys.size());
        EXPECT_EQ(c.cornerX, r.xs.front());
        EXPECT_EQ(c.cornerY, r.ys.front());
        EXPECT_NEAR(c.cornerY - static_cast<double>(rows) * pitch, r.ys.back(), tol);
        if (header) {
            EXPECT_NEAR(c.cornerY - pitch, r.ys[1], tol);
        }
        for (int32_t i = 0; i < r.JG.EntLineN; ++i) {
            const TJwwEntLine& l = r.JG.EntLine[i];
            EXPECT_EQ(1, l.att.Col);
            EXPECT_EQ(1, l.att.Ltp);
            // Vertical lines run the table's full height, horizontal ones
            // its full width.
            if (l.x1 == l.x2) {
                EXPECT_EQ(r.ys.front(), std::max(l.y1, l.y2));
                EXPECT_EQ(r.ys.back(), std::min(l.y1, l.y2));
            } else {
                EXPECT_EQ(r.xs.front(), std::min(l.x1, l.x2));
                EXPECT_EQ(r.xs.back(), std::max(l.x1, l.x2));
            }
        }

        // Each column as wide as its widest text plus a half-width
        // character on each side.
        for (size_t col = 0; col < cols; ++col) {
            int64_t widest = 0;
            for (const auto& row : cells) widest = std::max(widest, HalfWidthUnits(row[col]));
            EXPECT_NEAR(static_cast<double>(widest + 2) * h / 2, r.xs[col + 1] - r.xs[col], tol)
                << "column " << col;
        }

        // One text per non-empty cell, row by row, in kind 0 of the paper
        // size 2.5 (H in drawing units) and colour 1, on the row's
        // baseline, inside its column.
        size_t t = 0;
        for (size_t row = 0; row < rows; ++row) {
            for (size_t col = 0; col < cols; ++col) {
                const std::u16string& s = cells[row][col];
                if (s.empty()) continue;
                ASSERT_LT(static_cast<int32_t>(t), r.JG.EntTextN);
                const TJwwEntText& e = r.JG.EntText[static_cast<int32_t>(t++)];
                SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
                EXPECT_EQ(platform::Utf8Encode(s), platform::Utf8Encode(e.st));
                EXPECT_EQ(0, e.cn);
                EXPECT_EQ(kTableTextHeight, e.mw);
                EXPECT_EQ(kTableTextHeight, e.mh);
                EXPECT_EQ(0, e.md);
                EXPECT_EQ(1, e.att.Col);
                EXPECT_EQ(1, e.x2);
                EXPECT_EQ(0, e.y2);
                const double bottom = c.cornerY - static_cast<double>(row + 1) * pitch;
                EXPECT_NEAR(bottom + 0.3 * h, e.y1, tol);
                const double width = static_cast<double>(HalfWidthUnits(s)) * h / 2;
                if (IsNumberText(s))
                    EXPECT_NEAR(r.xs[col + 1] - h / 2, e.x1 + width, tol);
                else
                    EXPECT_NEAR(r.xs[col] + h / 2, e.x1, tol);
            }
        }
        EXPECT_EQ(static_cast<int32_t>(t), r.JG.EntTextN);
        EXPECT_EQ(0, r.JG.EntCircN + r.JG.EntArcN + r.JG.EntPntN + r.JG.EntBlkN);
    }
}

// The numbers of a column end at one x, its other texts start at one x, and
// half-width katakana take half the room of other Japanese text.
TEST_F(DrawTest, LineLengthPageColumnsLineUp) {
    const fs::path out = dir / "reply.txt";
    std::string so, se;
    ASSERT_EQ(0,
              cli::RunCountCli({u"--draw", u"9", u"0", u"0", Data("plan.txt"), U16(out)}, so, se))
        << se;
    ReadBack r;
    Read(out, r);
    // レイヤ / 1-2 / 1-5 / 合計 start at one x, 本数 3 / 1 / 4 end at one x.
    std::vector<double> starts, ends;
    for (int32_t i = 0; i < r.JG.EntTextN; ++i) {
        const TJwwEntText& e = r.JG.EntText[i];
        if (e.x1 < r.xs[1]) starts.push_back(e.x1);
        if (e.x1 > r.xs[4] && e.x1 < r.xs[5] && IsNumberText(e.st))
            ends.push_back(e.x1 + static_cast<double>(HalfWidthUnits(e.st)) * 125 / 2);
    }
    ASSERT_EQ(4u, starts.size());
    for (double s : starts) EXPECT_EQ(starts[0], s);
    ASSERT_EQ(3u, ends.size());
    for (double e : ends) EXPECT_EQ(ends[0], e);
    // レイヤ名: 家具ｶｸﾞﾃｰﾌﾞﾙ is 12 half-width characters, the widest.
    EXPECT_EQ((12 + 2) * 125.0 / 2, r.xs[2] - r.xs[1]);
}

TEST_F(DrawTest, FailuresLeaveTheFileAsItWasAndSaySo) {
    // OUT is a folder (with something in it): the reply cannot replace it.
    const fs::path folder = dir / "JWC_TEMP.TXT";
    fs::create_directories(folder / "inside");
    std::string so, se;
    EXPECT_EQ(
        1, cli::RunCountCli({u"--draw", u"1", u"0", u"0", Data("plan.txt"), U16(folder)}, so, se));
    EXPECT_EQ("", so);
    EXPECT_EQ("jwcount-cli: cannot write " + platform::FileNameEncode(U16(folder)) + "\n", se);
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_EQ((std::vector<fs::path>{folder}),
              std::vector<fs::path>(fs::directory_iterator(dir), fs::directory_iterator()));

    // A page without cells writes nothing at all.
    TJGdata JG;
    TCountView view;
    SetDesignState(view);
    const fs::path file = dir / "kept.txt";
    std::ofstream(file, std::ios::binary) << "hq\r\n";
    EXPECT_EQ(TDrawResult::NoRows, DrawPageTable(JG, kPageCount, view, 0, 0, U16(file)));
    EXPECT_EQ("hq\r\n", ReadBytes(file));
    EXPECT_EQ(0, JG.t_MemN);
}

TEST(DrawCli, MisuseIsAUsageError) {
    const std::u16string f = Data("plan.txt");
    // Never written: a file in a folder that does not exist.
    const std::u16string o = U16(fs::temp_directory_path() / "jw-draw-no-folder" / "o");
    const std::vector<std::vector<std::u16string>> cases = {
        {u"--draw"},
        {u"--draw", u"1", u"0", u"0", f},      // no OUT
        {u"--draw", u"0", u"0", u"0", f, o},   // page 0
        {u"--draw", u"11", u"0", u"0", f, o},  // page 11
        {u"--draw", u"1", u"x", u"0", f, o},   // not a number
        {u"--draw", u"1", u"0", u"1e", f, o},
        {u"--draw", u"1", u"0", u"1e999", f, o},  // not finite
        {u"--draw", u"1", u"-", u"0", f, o},
        {u"--draw", u"1", u"0", u"0", f, u""},  // empty OUT
        {u"--draw", u"1", u"0", u"0", f, o, u"extra"},
        {u"--csv", u"--draw", u"1", u"0", u"0", f, o},  // one page, no CSV
        {u"--draw", u"1", u"0", u"0", f, o, u"--page", u"2"},
        {f, u"--draw", u"1", u"0", u"0", f, o},
    };
    for (const auto& args : cases) {
        std::string out, err;
        EXPECT_EQ(2, cli::RunCountCli(args, out, err)) << args.size();
        EXPECT_EQ("", out);
        EXPECT_NE(std::string::npos, err.find("--draw N X Y FILE OUT"));
    }
    // An unreadable FILE is named as for the other uses.
    std::string out, err;
    EXPECT_EQ(2, cli::RunCountCli({u"--draw", u"1", u"0", u"0", Data("none.txt"), o}, out, err));
    EXPECT_NE(std::string::npos, err.find("jwcount-cli: cannot read "));
}

}  // namespace
}  // namespace jw::app
