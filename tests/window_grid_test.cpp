// Keyboard selection and copying in the count grids.
#include <gtest/gtest.h>

#include <memory>

#include "app/GridSelection.hpp"

namespace jw::app {
namespace {

TEST(GridSelection, KeysMoveFocusInsideDataArea) {
    struct Case {
        const char* name;
        TGridCoord from;
        GridKey key;
        bool ctrl;
        TGridCoord to;
    };
    // A grid of 14 columns and 54 rows: data cells 1..13 x 1..53.
    const Case cases[] = {
        {"left stops at first data column", {1, 5}, GridKey::Left, false, {1, 5}},
        {"up stops at first data row", {4, 1}, GridKey::Up, false, {4, 1}},
        {"right stops at last column", {13, 5}, GridKey::Right, false, {13, 5}},
        {"down", {4, 52}, GridKey::Down, false, {4, 53}},
        {"down stops at total row", {4, 53}, GridKey::Down, false, {4, 53}},
        {"page down", {4, 2}, GridKey::PageDown, false, {4, 22}},
        {"page down clamps", {4, 40}, GridKey::PageDown, false, {4, 53}},
        {"page up clamps", {4, 10}, GridKey::PageUp, false, {4, 1}},
        {"home keeps row", {9, 7}, GridKey::Home, false, {1, 7}},
        {"end keeps row", {2, 7}, GridKey::End, false, {13, 7}},
        {"ctrl home", {9, 7}, GridKey::Home, true, {1, 1}},
        {"ctrl end", {2, 7}, GridKey::End, true, {13, 53}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool shift : {false, true}) {
            TGridSelection sel{{3, 3}, c.from};
            MoveSelection(sel, 14, 54, c.key, shift, c.ctrl, 20);
            EXPECT_EQ(c.to, sel.Focus);
            // Shift keeps the anchor and spans the range; otherwise it collapses.
            EXPECT_EQ((shift ? TGridCoord{3, 3} : c.to), sel.Anchor);
        }
    }
}

TEST(GridSelection, CopiesRangeAsTabSeparatedRows) {
    TStringGrid g(4, 4);
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 4; ++r)
            g.Cells(c, r) = {static_cast<char16_t>(u'a' + c), static_cast<char16_t>(u'0' + r)};
    g.Cells(2, 2).clear();  // an empty cell keeps its place between the tabs

    // Selected from bottom-right to top-left: the text still reads in grid order.
    EXPECT_EQ(u"b1\tc1\td1\r\nb2\t\td2", SelectionText(g, {{3, 2}, {1, 1}}));
    EXPECT_EQ(u"c3", SelectionText(g, {{2, 3}, {2, 3}}));
}

TEST(StringGrid, CellsStartEmptyAndKeepWhatIsWritten) {
    TStringGrid g(14, 30004);  // SG5's size
    const TStringGrid& view = g;
    EXPECT_TRUE(view.Cells(13, 30003).empty());
    std::u16string& first = g.Cells(0, 1);
    first = u"0";
    for (int32_t r = 2; r < 30004; ++r) g.Cells(0, r) = u"w";  // many cells after it
    g.Cells(5, 7) += u"x";
    EXPECT_EQ(u"0", first);  // a reference stays valid while others are written
    EXPECT_EQ(u"x", view.Cells(5, 7));
    EXPECT_TRUE(view.Cells(6, 7).empty());

    TStringGrid copy = g;
    g.SetSize(14, 10);
    EXPECT_TRUE(view.Cells(0, 1).empty());
    EXPECT_EQ(u"0", copy.Cells(0, 1));
}

// A grid that shows a source reads its cells from it; the first write turns
// every text into a written one and the source goes.
TEST(StringGrid, ShowsASourceUntilWrittenTo) {
    struct Numbers final : TStringGrid::Source {
        int32_t Rows() const override { return 3; }
        std::u16string Text(int32_t col, int32_t row) const override {
            ++reads;
            return col == 1 ? std::u16string()
                            : std::u16string(1, static_cast<char16_t>(u'a' + row));
        }
        mutable int reads = 0;
    };
    const auto source = std::make_shared<Numbers>();
    TStringGrid g(5, 5);
    g.Cells(4, 4) = u"old";
    g.SetSource(2, source);
    const TStringGrid& view = g;
    EXPECT_EQ(2, g.ColCount());
    EXPECT_EQ(3, g.RowCount());
    EXPECT_EQ(u"c", view.Cells(0, 2));
    EXPECT_EQ(u"", view.Cells(1, 2));
    EXPECT_EQ(2, source->reads);

    TStringGrid copy = g;  // shares the source
    g.Cells(1, 0) = u"x";
    EXPECT_EQ(u"x", view.Cells(1, 0));
    EXPECT_EQ(u"b", view.Cells(0, 1));
    const int reads = source->reads;
    EXPECT_EQ(u"a", view.Cells(0, 0));
    EXPECT_EQ(reads, source->reads);  // read from the written texts now
    EXPECT_EQ(u"", copy.Cells(1, 0));

    g.SetSize(2, 2);
    EXPECT_TRUE(view.Cells(0, 1).empty());
}

}  // namespace
}  // namespace jw::app
