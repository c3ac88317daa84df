// Sending a page in blocks: the rectangles the writes are split into.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>

#include "app/CellBlocks.hpp"
#include "app/PageLayout.hpp"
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

}  // namespace
}  // namespace jw::app::test
