// Sending a page in blocks (CheckBox1 ticked): the rectangles the writes
// are split into, and Button3Click both ways against the fake object model:
// the same cells, texts and text formats, no cell the cell-by-cell export
// leaves alone, and where a failure stops the export.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

#include "app/CellBlocks.hpp"
#include "app/PageLayout.hpp"
#include "tests/count_store.hpp"
#include "tests/excel_fake.hpp"
#include "util/MyFunc.hpp"

namespace jw::app::test {
namespace {

using CellMap = std::map<std::pair<int32_t, int32_t>, std::u16string>;  // (row, column)

// The cells of `writes` with their last texts.
CellMap Final(const std::vector<TCellWrite>& writes) {
    CellMap m;
    for (const TCellWrite& w : writes) m[{w.Row, w.Col}] = w.Text;
    return m;
}

// Checks that the blocks hold each written cell once, with its last text,
// and nothing else, and that each block's references and table agree.
void ExpectExactCover(const std::vector<TCellWrite>& writes,
                      const std::vector<TCellBlock>& blocks) {
    const CellMap want = Final(writes);
    CellMap got;
    for (const TCellBlock& b : blocks) {
        SCOPED_TRACE(Utf8(b.FromRef) + ":" + Utf8(b.ToRef));
        ASSERT_TRUE(b.Texts);
        EXPECT_EQ(b.FromRef, ColumnLetters(b.FromCol) + IntToText(b.FromRow));
        EXPECT_EQ(b.ToRef, ColumnLetters(b.ToCol) + IntToText(b.ToRow));
        ASSERT_EQ(b.Texts->Rows, b.ToRow - b.FromRow + 1);
        ASSERT_EQ(b.Texts->Cols, b.ToCol - b.FromCol + 1);
        ASSERT_EQ(b.Texts->Texts.size(), static_cast<size_t>(b.Texts->Rows * b.Texts->Cols));
        for (int32_t r = 0; r < b.Texts->Rows; ++r) {
            for (int32_t c = 0; c < b.Texts->Cols; ++c) {
                const bool fresh =
                    got.emplace(std::make_pair(b.FromRow + r, b.FromCol + c), b.Texts->At(r, c))
                        .second;
                EXPECT_TRUE(fresh)
                    << "row " << b.FromRow + r << " col " << b.FromCol + c << " in two blocks";
            }
        }
    }
    EXPECT_TRUE(got == want) << got.size() << " cells in blocks, " << want.size() << " written";
}

// Writes of the cells marked in `shape` ('#' a cell, anything else none),
// its first line at row `row0`, its first character at column `col0`,
// column by column as the grid pages are written. The text names the cell.
std::vector<TCellWrite> Shape(const std::vector<std::string>& shape, int32_t row0 = 1,
                              int32_t col0 = 1) {
    std::vector<TCellWrite> writes;
    size_t width = 0;
    for (const std::string& line : shape) width = std::max(width, line.size());
    for (size_t c = 0; c < width; ++c) {
        for (size_t r = 0; r < shape.size(); ++r) {
            if (c >= shape[r].size() || shape[r][c] != '#') continue;
            const int32_t row = row0 + static_cast<int32_t>(r);
            const int32_t col = col0 + static_cast<int32_t>(c);
            writes.push_back({row, col, IntToText(row) + u"," + IntToText(col)});
        }
    }
    return writes;
}

TEST(CellBlocks, FewestRectanglesForEachShape) {
    struct Case {
        const char* name;
        std::vector<TCellWrite> writes;
        std::vector<std::string> want;  // "A1:B2" per block, in order
    };
    std::vector<TCellWrite> twice = Shape({"##", "##"});
    twice.push_back({1, 1, u"again"});  // a later write to a cell wins
    twice.insert(twice.begin(), {2, 2, u"first"});
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one cell", Shape({"#"}, 7, 3), {"C7:C7"}},
        {"rectangle", Shape({"###", "###", "###"}, 2, 2), {"B2:D4"}},
        {"rectangle short of its top-left corner (pages 2, 3)",
         Shape({".###", "####", "####", "####"}),
         {"B1:D1", "A2:D4"}},
        {"two columns, counts missing in between (page 1)",
         Shape({"##", "##", "#.", "##", "##", "#.", "##"}, 7, 3),
         {"C7:C13", "D7:D8", "D10:D11", "D13:D13"}},
        {"two columns, the first count missing", Shape({"#.", "##", "##"}), {"A1:A1", "A2:B3"}},
        {"two columns, no count at all", Shape({"#.", "#.", "#."}), {"A1:A3"}},
        {"a row short at both ends", Shape({"####", ".##.", "####"}), {"A1:D1", "B2:C2", "A3:D3"}},
        {"two apart on one row", Shape({"##..##"}), {"A1:B1", "E1:F1"}},
        {"two apart on one column", Shape({"#", ".", "#"}), {"A1:A1", "A3:A3"}},
        {"staircase", Shape({"#", "##", "###"}), {"A1:A1", "A2:B2", "A3:C3"}},
        {"cells written twice", twice, {"A1:B2"}},
        {"the last row and column there are",
         Shape({"##", "##"}, 2147483646, 701),
         {"ZY2147483646:ZZ2147483647"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TCellBlock> blocks = CellBlocks(c.writes);
        std::vector<std::string> got;
        for (const TCellBlock& b : blocks) got.push_back(Utf8(b.FromRef) + ":" + Utf8(b.ToRef));
        EXPECT_EQ(got, c.want);
        ExpectExactCover(c.writes, blocks);
    }
    // The text of each cell is its last write's.
    const std::vector<TCellBlock> blocks = CellBlocks(twice);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Texts->At(0, 0), u"again");
    EXPECT_EQ(blocks[0].Texts->At(1, 1), u"2,2");
    EXPECT_EQ(blocks[0].Texts->At(0, 1), u"1,2");
}

// Random sets of cells, written in random order, some twice: the blocks
// always hold exactly the cells written.
TEST(CellBlocks, AnyCellsAreCoveredExactly) {
    std::mt19937 rng(28);
    for (int round = 0; round < 400; ++round) {
        const int32_t rows = 1 + static_cast<int32_t>(rng() % 9);
        const int32_t cols = 1 + static_cast<int32_t>(rng() % 7);
        const unsigned density = 1 + rng() % 4;  // out of 4
        std::vector<TCellWrite> writes;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < cols; ++c) {
                if (rng() % 4 >= density) continue;
                writes.push_back({5 + r, 2 + c, IntToText(static_cast<int32_t>(writes.size()))});
                if (rng() % 8 == 0) writes.push_back({5 + r, 2 + c, u"over"});
            }
        }
        std::shuffle(writes.begin(), writes.end(), rng);
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectExactCover(writes, CellBlocks(writes));
    }
}

// A connected window over a counted drawing; the log starts after the
// connection. `rich` draws entities on many layers, colours, line types and
// widths; otherwise the store is empty.
struct Window : Harness {
    Window(bool rich, int32_t col, int32_t row, int32_t page, bool bulk) {
        form.JG = std::make_unique<TJGdata>();
        if (rich) {
            std::mt19937 rng(281);
            for (int i = 0; i < 600; ++i) {
                const int32_t kind = 1 + static_cast<int32_t>(rng() % 15);
                const int32_t colour = static_cast<int32_t>(rng() % 12);
                const int32_t type = 1 + static_cast<int32_t>(rng() % 9);
                const int32_t width = static_cast<int32_t>(rng() % 40) * 25;
                jw::testing::Add(
                    *form.JG, kind,
                    jw::testing::Attr(static_cast<int32_t>(rng() % 16),
                                      static_cast<int32_t>(rng() % 16), colour, type, width));
            }
            form.JG->LayName[42] = u"通り芯";
            form.JG->LayName[255] = u"最後";
            form.JG->LGrpName[2] = u"設備";
            form.JG->LGrpName[15] = u"";
        }
        SetDesignState(form.View);
        CountElements(*form.JG, form.View);
        Choose(1);
        form.ButtonExeClick();
        xl.Log.clear();
        xl.SelectionColumn = col;
        xl.SelectionRow = row;
        form.PageControl1.ActivePageIndex = page;
        form.CheckBox1.Checked = bulk;
    }
    const FakeSheet& Sheet() const { return xl.FirstSheet(0); }
    size_t Calls() const {
        size_t n = 0;
        for (const std::string& l : xl.Log) n += l.rfind("Repaint(", 0) != 0;
        return n;
    }
};

// Every page, on an empty and a full drawing, at several anchors, with some
// summary counts unlabelled: the blocks leave the sheet as the cells do,
// in the fewest calls the page's shape allows.
TEST(BulkExport, SameSheetAsCellByCellOnEveryPage) {
    struct Case {
        int32_t page, col, row;
        size_t blocks;
        bool rich = true;
        std::vector<int32_t> unlabelled = {};  // summary labels without "データ数："
    } cases[] = {
        {0, 1, 1, 1},
        {0, 3, 7, 4, true, {2, 5}},
        {0, 3, 7, 2, true, {0}},
        {0, 701, 2, 1, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {1, 1, 1, 2},
        {1, 2, 5, 2, false},
        {2, 3, 7, 2},
        {2, 688, 1, 2, false},
        {3, 1, 1, 1},
        {4, 5, 3, 1},
        {5, 3, 7, 1},
        {5, 1, 1, 1, false},
        {5, 689, 65000, 1},
        // The take-off pages: the whole grid, one rectangle.
        {6, 1, 1, 1},
        {7, 3, 7, 1},
        {7, 1, 1, 1, false},
        {8, 2, 2, 1},
        {9, 685, 4, 1},
        {9, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page + 1) + " at column " + std::to_string(c.col) +
                     ", row " + std::to_string(c.row) + (c.rich ? "" : ", empty drawing"));
        Window cells(c.rich, c.col, c.row, c.page, false);
        Window bulk(c.rich, c.col, c.row, c.page, true);
        for (Window* w : {&cells, &bulk}) {
            for (int32_t i : c.unlabelled)
                w->form.View.Label[static_cast<size_t>(i)].Caption = u"-";
            w->form.Button3Click();
            EXPECT_EQ(w->form.LabelM.Caption, u"");
        }
        EXPECT_EQ(bulk.Sheet().TextRanges, cells.Sheet().TextRanges);
        EXPECT_TRUE(bulk.Sheet().Cells == cells.Sheet().Cells)
            << bulk.Sheet().Cells.size() << " cells in blocks, " << cells.Sheet().Cells.size()
            << " one by one";
        // The anchor (5 calls), the text format (2) and two calls per block.
        EXPECT_EQ(bulk.Calls(), 7 + 2 * c.blocks);
        size_t values = 0;
        for (const std::string& l : bulk.xl.Log) {
            EXPECT_EQ(l.rfind("Sheet.Cells get(", 0), std::string::npos) << l;
            values += l.find(".Value put(ARRAY ") != std::string::npos;
        }
        EXPECT_EQ(values, c.blocks);
    }
}

TEST(BulkExport, PageTwoAtA1) {
    Window h(true, 1, 1, 1, true);
    h.form.Button3Click();
    EXPECT_EQ(h.xl.LogFrom(6), (std::vector<std::string>{
                                   "Sheet.Range get(BSTR \"A1\", BSTR \"O290\")",
                                   "Range(A1:O290).NumberFormatLocal put(BSTR \"@\")",
                                   "Sheet.Range get(BSTR \"B1\", BSTR \"O1\")",
                                   "Range(B1:O1).Value put(ARRAY 1x14)",
                                   "Sheet.Range get(BSTR \"A2\", BSTR \"O290\")",
                                   "Range(A2:O290).Value put(ARRAY 289x15)",
                                   "Repaint(\"\")",
                               }));
    const auto& cells = h.Sheet().Cells;
    EXPECT_EQ(cells.count({1, 1}), 0u);  // the corner stays as it was
    EXPECT_EQ(cells.at({1, 2}), u"名前");
    EXPECT_EQ(cells.at({48, 1}), u"2-A");
    EXPECT_EQ(cells.at({48, 2}), u"通り芯");
    EXPECT_EQ(cells.at({2, 3}), h.form.SG1.Cells(1, 1));
}

// The check box may change at any time; each click follows it as it is.
TEST(BulkExport, EachClickFollowsTheCheckBox) {
    Window h(false, 3, 7, 0, false);
    h.form.CheckBox1.Checked = true;
    h.form.Button3Click();
    const size_t first = h.xl.Log.size();
    h.form.CheckBox1.Checked = false;
    h.form.Button3Click();
    auto has = [](const std::vector<std::string>& log, const std::string& part) {
        for (const std::string& l : log) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    };
    const std::vector<std::string> one(h.xl.Log.begin(), h.xl.Log.begin() + first);
    EXPECT_TRUE(has(one, "Range(C7:D19).Value put(ARRAY 13x2)"));
    EXPECT_FALSE(has(one, "Sheet.Cells get("));
    EXPECT_TRUE(has(h.xl.LogFrom(first), "Cell(19,4).Value put("));
    EXPECT_FALSE(has(h.xl.LogFrom(first), "ARRAY"));
    EXPECT_TRUE(h.form.CheckBox1.Enabled);  // connecting leaves it as it was
}

// A failing call ends the export there: the blocks written before it stay,
// the status line keeps its text, and the next click starts over.
TEST(BulkExport, FailureStopsAtTheFailingBlock) {
    struct Case {
        const char* name;
        std::u16string member;
        int32_t nth;
        size_t cellsWritten;
    } cases[] = {
        {"text format refused", u"NumberFormatLocal", 1, 0},
        {"first block's range refused", u"Range", 2, 0},
        {"first block refused", u"Value", 1, 0},
        {"second block's range refused", u"Range", 3, 14},
        {"second block refused", u"Value", 2, 14},
    };
    Window whole(true, 1, 1, 1, false);
    whole.form.Button3Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window h(true, 1, 1, 1, true);
        h.xl.FailOn(c.member, c.nth, u"セルを編集中です");
        try {
            h.form.Button3Click();
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.Text(), u"セルを編集中です");
        }
        EXPECT_EQ(h.Sheet().Cells.size(), c.cellsWritten);
        EXPECT_EQ(h.form.LabelM.Caption, u"EXCELへデータ送信中です");
        EXPECT_NE(h.xl.Log.back(), "Repaint(\"\")");

        h.form.Button3Click();
        EXPECT_EQ(h.form.LabelM.Caption, u"");
        EXPECT_TRUE(h.Sheet().Cells == whole.Sheet().Cells);
    }
}

}  // namespace
}  // namespace jw::app::test
