/*
 * Checks where LayoutPage puts a page's cells on a sheet once a one-based column and row are given
 * for its top-left cell. The tests fill a store, count it into a view, lay out one page, then
 * compare the reported corner references and the list of cell writes, including their order. That
 * order differs by page: the layer and group pages give titles and names first and then the grid
 * by columns, the colour and type pages go by columns throughout, and the width page goes by rows.
 * The last tests cover anchors that leave no room for the page, and page numbers out of range.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/Count.hpp"
#include "app/PageLayout.hpp"
#include "tests/count_store.hpp"
#include "util/Platform.hpp"

namespace jw::app {
namespace {

using jw::testing::Add;
using jw::testing::Attr;

std::string U8(std::u16string_view s) {
    return platform::Utf8Encode(s);
}

struct Write {
    int32_t row, col;
    std::u16string_view text;
};

// Compares a run of consecutive writes starting at index `from`; writes outside that run are not
// looked at. The ASSERT leaves only this helper, so the calling test goes on after a run that is
// too long.
void ExpectWrites(const std::vector<TCellWrite>& got, size_t from, const std::vector<Write>& want) {
    ASSERT_LE(from + want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TCellWrite& g = got[from + i];
        EXPECT_TRUE(g.Row == want[i].row && g.Col == want[i].col && g.Text == want[i].text)
            << "write " << from + i << ": got (" << g.Row << ", " << g.Col << ") \"" << U8(g.Text)
            << "\", want (" << want[i].row << ", " << want[i].col << ") \"" << U8(want[i].text)
            << "\"";
    }
}

struct Fixture {
    TJGdata JG;
    TCountView view;

    // Entities must be in the store before this call, and captions changed by hand must be set
    // after it, because the count fills the view anew.
    void Count() {
        SetDesignState(view);
        CountElements(JG, view);
    }
    std::optional<TPageLayout> Lay(int32_t page, int32_t c0, int32_t r0) const {
        return LayoutPage(page, c0, r0, view, JG.LayName, JG.LGrpName);
    }
};

TEST(LayoutPage, SummaryAtC7) {
    Fixture f;
    // The 125 lines give the first value; the circle and the arc share the second row, which
    // therefore shows 2.
    for (int i = 0; i < 125; ++i) Add(f.JG, kKindLine);
    Add(f.JG, kKindCircle);
    Add(f.JG, kKindArc);
    f.Count();
    f.view.Label[2].Caption = u"文字：3";       // no count mark: its cell is not written
    f.view.Label[3].Caption = u"点データ数：";  // nothing after the mark: the empty text

    const auto lay = f.Lay(0, 3, 7);
    ASSERT_TRUE(lay && lay->HasPage);
    EXPECT_EQ(lay->FromRef, u"C7");
    EXPECT_EQ(lay->ToRef, u"D19");
    EXPECT_EQ(lay->ToCol, 4);
    EXPECT_EQ(lay->ToRow, 19);
    // 13 names and 12 values: the caption without a mark loses its value write, so row 9 is
    // missing from column 4 below.
    ASSERT_EQ(lay->Writes.size(), 25u);
    for (int32_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        ExpectWrites(lay->Writes, static_cast<size_t>(i),
                     {{7 + i, 3, kSummaryNames[static_cast<size_t>(i)]}});
    }
    ExpectWrites(lay->Writes, 13,
                 {{7, 4, u"125"}, {8, 4, u"2"}, {10, 4, u""}, {11, 4, u"0"}, {12, 4, u"0"}});
    EXPECT_EQ(lay->Writes.back().Row, 19);
    EXPECT_EQ(lay->Writes.back().Text, u"0");
}

TEST(LayoutPage, LayerPageAddsNamesAfterTheTitles) {
    Fixture f;
    Add(f.JG, kKindLine, Attr(2, 10));
    // Names are indexed by group * 16 + layer: 2 * 16 + 10 = 42, the row titled 2-A.
    f.JG.LayName[42] = u"壁";
    f.JG.LayName[0] = u"基準線";
    f.Count();

    const int32_t c0 = 2, r0 = 3;
    const auto lay = f.Lay(1, c0, r0);
    ASSERT_TRUE(lay && lay->HasPage);
    EXPECT_EQ(lay->FromRef, u"B3");
    EXPECT_EQ(lay->ToRef, u"P292");

    const auto& w = lay->Writes;
    // Title, name and the first rows; the corner cell is never written.
    ExpectWrites(w, 0,
                 {{3, 3, u"名前"},
                  {4, 2, u"0-0"},
                  {4, 3, u""},
                  {4, 3, u"基準線"},
                  {5, 2, u"0-1"},
                  {5, 3, u""},
                  {5, 3, u""}});
    // Find a row's writes in the title part by its title.
    const auto titleAt = [&](std::u16string_view title) {
        for (size_t i = 0; i < w.size(); ++i) {
            if (w[i].Col == c0 && w[i].Text == title) return i;
        }
        // No match gives the size of the list, so ExpectWrites fails on its range check instead of
        // reading past the end.
        return w.size();
    };
    // Each group takes 18 rows: 16 layers, a subtotal and a blank one. Layer 2-A is thus at 1 + 2
    // * 18 + 10 = 47 below the title row, and its group's subtotal at 53.
    ExpectWrites(w, titleAt(u"2-A"),
                 {{r0 + 47, 2, u"2-A"}, {r0 + 47, 3, u""}, {r0 + 47, 3, u"壁"}});
    ExpectWrites(w, titleAt(u"2－計"),
                 {{r0 + 53, 2, u"2－計"}, {r0 + 53, 3, u""}, {r0 + 54, 2, u""}});
    ExpectWrites(w, titleAt(u"合計"), {{r0 + 289, 2, u"合計"}, {r0 + 289, 3, u""}});

    // Then the grid, column by column, from the title row down.
    const size_t names = 1 + 2 * 289 + 256;
    // The title part has one write for the name heading, two for each of the 289 rows below it,
    // and a third for each of the 256 layers: 835 in all. The grid adds 13 columns of 290 cells.
    ASSERT_EQ(w.size(), names + 13 * 290);
    for (size_t k = 0; k < 13 * 290; ++k) {
        // Grid column 0 holds the titles already written, so the data starts at 1; the name column
        // shifts it one further right on the sheet. For k = 47 this is grid cell (1, 47), at sheet
        // row 50, column 4.
        const int32_t col = static_cast<int32_t>(k / 290) + 1;
        const int32_t row = static_cast<int32_t>(k % 290);
        const TCellWrite& g = w[names + k];
        if (g.Row != r0 + row || g.Col != c0 + 1 + col || g.Text != f.view.SG[0].Cells(col, row)) {
            ADD_FAILURE() << "grid write " << k << " at (" << g.Row << ", " << g.Col << ")";
            // Stops at the first mismatch, since one shift would otherwise report thousands of
            // cells.
            break;
        }
    }
    ExpectWrites(w, names, {{3, 4, u"線"}, {4, 4, u""}});
    ExpectWrites(w, names + 47, {{r0 + 47, 4, u"1"}});
    ExpectWrites(w, names + 53, {{r0 + 53, 4, u"1"}});
}

TEST(LayoutPage, GroupPageNamesOnlyGroupRows) {
    Fixture f;
    f.JG.LGrpName[2] = u"平面図";
    f.Count();

    const auto lay = f.Lay(2, 1, 1);
    ASSERT_TRUE(lay && lay->HasPage);
    EXPECT_EQ(lay->ToRef, u"O18");
    ExpectWrites(lay->Writes, 0, {{1, 2, u"名前"}, {2, 1, u"[0]"}, {2, 2, u""}, {2, 2, u""}});
    // The heading and three writes each for [0] and [1] come first, so [2] starts at index 7.
    ExpectWrites(lay->Writes, 1 + 3 + 3, {{4, 1, u"[2]"}, {4, 2, u""}, {4, 2, u"平面図"}});
    // Total row: title and an empty name, nothing more; then column 1 begins.
    ExpectWrites(lay->Writes, 1 + 16 * 3,
                 {{18, 1, u"合計"}, {18, 2, u""}, {1, 3, u"線"}, {2, 3, u"0"}});
}

TEST(LayoutPage, ColourAndTypePagesCopyTheWholeGrid) {
    Fixture f;
    f.Count();
    for (const int32_t page : {3, 4}) {
        SCOPED_TRACE(page);
        // Page 0 is built from labels and has no grid, so page n reads SG[n - 1].
        const TStringGrid& g = f.view.SG[static_cast<size_t>(page - 1)];
        const auto lay = f.Lay(page, 5, 2);
        ASSERT_TRUE(lay && lay->HasPage);
        EXPECT_EQ(lay->FromRef, u"E2");
        EXPECT_EQ(lay->ToCol, 5 + 13);
        EXPECT_EQ(lay->ToRow, 2 + g.RowCount() - 1);
        ASSERT_EQ(lay->Writes.size(), static_cast<size_t>(14 * g.RowCount()));
        const int32_t nr = g.RowCount();
        ExpectWrites(lay->Writes, 0, {{2, 5, u""}, {3, 5, page == 3 ? u"線色1" : u"線種1"}});
        // One whole column of nr cells comes first, so index nr is the heading of the second.
        ExpectWrites(lay->Writes, static_cast<size_t>(nr), {{2, 6, u"線"}});
        ExpectWrites(lay->Writes, lay->Writes.size() - 1, {{1 + nr, 18, u"0"}});
    }
}

TEST(LayoutPage, WidthPageSendsOnlyRowsWithData) {
    const struct {
        const char* name;
        bool oneLine;
    } cases[] = {{"one line of width 0", true}, {"empty store", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        if (k.oneLine) Add(f.JG, kKindLine, Attr(0, 0, 1, 1, 0));
        f.Count();

        const auto lay = f.Lay(5, 2, 10);
        ASSERT_TRUE(lay && lay->HasPage);
        // The heading and total rows are sent even for an empty store; the width 0 row only when
        // something was counted in it.
        const int32_t rows = k.oneLine ? 3 : 2;
        EXPECT_EQ(lay->FromRef, u"B10");
        EXPECT_EQ(lay->ToRef, k.oneLine ? u"O12" : u"O11");
        ASSERT_EQ(lay->Writes.size(), static_cast<size_t>(14 * rows));
        ExpectWrites(lay->Writes, 0, {{10, 2, u"線幅"}, {10, 3, u"線"}});
        if (k.oneLine) ExpectWrites(lay->Writes, 14, {{11, 2, u"0"}, {11, 3, u"1"}, {11, 4, u""}});
        ExpectWrites(lay->Writes, 14 * static_cast<size_t>(rows - 1),
                     {{9 + rows, 2, u"合計"}, {9 + rows, 3, k.oneLine ? u"1" : u"0"}});
    }
}

TEST(LayoutPage, RefusesAnchorsWhoseLastColumnPassesZZ) {
    Fixture f;
    f.Count();
    // The limit depends on the page's width. ZZ is column 702: page 0 is two columns wide and fits
    // from 701, pages 1 and 2 have 15 and fit from 688, the others have 14 and fit from 689. A
    // zero column or row is refused too.
    const struct {
        int32_t page, c0, r0;
        bool accepted;
    } cases[] = {
        {0, 701, 1, true},  {0, 702, 1, false}, {1, 688, 1, true},  {1, 689, 1, false},
        {2, 689, 5, false}, {3, 689, 1, true},  {4, 690, 1, false}, {5, 689, 9, true},
        {5, 690, 9, false}, {0, 0, 1, false},   {0, 1, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("page " + std::to_string(k.page) + " at column " + std::to_string(k.c0));
        const auto lay = f.Lay(k.page, k.c0, k.r0);
        EXPECT_EQ(lay.has_value(), k.accepted);
        if (lay) {
            EXPECT_EQ(lay->ToCol, kLastSheetColumn);
            EXPECT_EQ(lay->ToRef.substr(0, 2), u"ZZ");
        }
    }

    // Rows: the last one must still be a number.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The layer page ends 289 rows below its anchor, so this is the lowest one that fits; one row
    // further down would overflow int32_t.
    const auto lowest = f.Lay(1, 1, kMax - 289);
    ASSERT_TRUE(lowest.has_value());
    EXPECT_EQ(lowest->ToRow, kMax);
    EXPECT_FALSE(f.Lay(1, 1, kMax - 288).has_value());
}

TEST(LayoutPage, PageOutsideThePagesWritesNothing) {
    Fixture f;
    f.Count();
    for (const int32_t page : {-1, kPageCount}) {
        const auto lay = f.Lay(page, 1, 1);
        // Unlike a refused anchor, an unknown page still returns a layout, with HasPage false and
        // no writes, so callers have to check both.
        ASSERT_TRUE(lay.has_value());
        EXPECT_FALSE(lay->HasPage);
        EXPECT_TRUE(lay->Writes.empty());
    }
}

}  // namespace
}  // namespace jw::app
