// The block-name and text pages (SG6, SG7) as the counting pass fills them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Count.hpp"
#include "app/PageLayout.hpp"
#include "app/TakeOffPages.hpp"
#include "tests/count_store.hpp"
#include "util/Platform.hpp"

namespace jw::app {
namespace {

using jw::testing::Attr;
using Rows = std::vector<std::vector<std::string>>;

constexpr int32_t kBlockGrid = 5;  // SG6
constexpr int32_t kTextGrid = 6;   // SG7

void AddBlock(TJGdata& JG, std::u16string name, int32_t grp) {
    auto& b = kinds::StoreEntity<kKindBlock>(JG);
    b.att = Attr(grp);
    b.nam = std::move(name);
}
void AddText(TJGdata& JG, std::u16string text, int32_t grp) {
    auto& t = kinds::StoreEntity<kKindText>(JG);
    t.att = Attr(grp);
    t.st = std::move(text);
}

// The grid as UTF-8 rows, every cell.
Rows GridRows(const TStringGrid& g) {
    Rows rows;
    for (int32_t r = 0; r < g.RowCount(); ++r) {
        std::vector<std::string> row;
        for (int32_t c = 0; c < g.ColCount(); ++c)
            row.push_back(platform::Utf8Encode(g.Cells(c, r)));
        rows.push_back(std::move(row));
    }
    return rows;
}

TCountView Count(const TJGdata& JG) {
    TCountView view;
    SetDesignState(view);
    CountElements(JG, view);
    return view;
}

// A row: its title, 個数, then {group, count} pairs; other group cells empty
// (the 合計 row: every group written).
struct Want {
    std::string title;
    int all;
    std::vector<std::pair<int, int>> groups;
};
std::vector<std::string> RowOf(const Want& w, bool total) {
    std::vector<std::string> row(18);
    row[0] = w.title;
    row[1] = std::to_string(w.all);
    if (total) {
        for (int k = 0; k < 16; ++k) row[2 + static_cast<size_t>(k)] = "0";
    }
    for (const auto& [grp, n] : w.groups) row[2 + static_cast<size_t>(grp)] = std::to_string(n);
    return row;
}
Rows Page(const char* nameTitle, const std::vector<Want>& rows, const Want& total) {
    Rows out{{nameTitle, "個数", "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]",
              "[9]", "[A]", "[B]", "[C]", "[D]", "[E]", "[F]"}};
    for (const Want& w : rows) out.push_back(RowOf(w, false));
    out.push_back(RowOf(total, true));
    return out;
}

TEST(TakeOffPages, BlockNamesAndTexts) {
    struct Entity {
        int32_t kind;  // kKindBlock, kKindText or kKindDim
        std::u16string name;
        int32_t grp;
    };
    const struct {
        const char* name;
        std::vector<Entity> entities;
        Rows blocks, texts;
    } cases[] = {
        {"nothing", {}, Page("ブロック名", {}, {"合計", 0, {}}), Page("文字", {}, {"合計", 0, {}})},
        {"names in code-unit order, the empty name first, groups in their columns",
         {{kKindBlock, u"扉", 0},
          {kKindBlock, u"D1", 1},
          {kKindBlock, u"", 0},
          {kKindBlock, u"d1", 15},
          {kKindBlock, u"D1", 1},
          {kKindBlock, u"便器", 3},
          {kKindBlock, u"D1", 15}},
         Page("ブロック名",
              {{"", 1, {{0, 1}}},
               {"D1", 3, {{1, 2}, {15, 1}}},
               {"d1", 1, {{15, 1}}},
               {"便器", 1, {{3, 1}}},
               {"扉", 1, {{0, 1}}}},
              {"合計", 7, {{0, 2}, {1, 2}, {3, 1}, {15, 2}}}),
         Page("文字", {}, {"合計", 0, {}})},
        {"a group outside 0 .. 15 counts in 個数 only",
         {{kKindBlock, u"照明", 16},
          {kKindBlock, u"照明", -1},
          {kKindBlock, u"照明", 2},
          {kKindText, u"AW-1", 99}},
         Page("ブロック名", {{"照明", 3, {{2, 1}}}}, {"合計", 3, {{2, 1}}}),
         Page("文字", {{"AW-1", 1, {}}}, {"合計", 1, {}})},
        {"texts as stored: empty left out, spaces, tabs, line breaks and NULs kept",
         {{kKindText, u"", 0},
          {kKindText, u" ", 0},
          {kKindText, u"a\tb", 1},
          {kKindText, u"x\r\ny", 1},
          {kKindText, std::u16string(u"n\0m", 3), 2},
          {kKindText, u" ", 4},
          {kKindDim, u"1000", 0}},
         Page("ブロック名", {}, {"合計", 0, {}}),
         Page("文字",
              {{" ", 2, {{0, 1}, {4, 1}}},
               {"a\tb", 1, {{1, 1}}},
               {std::string("n\0m", 3), 1, {{2, 1}}},
               {"x\r\ny", 1, {{1, 1}}}},
              {"合計", 5, {{0, 1}, {1, 2}, {2, 1}, {4, 1}}})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TJGdata JG;
        for (const Entity& e : k.entities) {
            if (e.kind == kKindBlock) AddBlock(JG, e.name, e.grp);
            if (e.kind == kKindText) AddText(JG, e.name, e.grp);
            if (e.kind == kKindDim) {
                auto& d = kinds::StoreEntity<kKindDim>(JG);
                d.att = Attr(e.grp);
                d.txt.st = e.name;
            }
        }
        const TCountView view = Count(JG);
        EXPECT_EQ(GridRows(view.SG[kBlockGrid]), k.blocks);
        EXPECT_EQ(GridRows(view.SG[kTextGrid]), k.texts);
    }
}

// Escape stops the take-off pages at the same poll as the kind tables.
TEST(TakeOffPages, EscapeStopsAtTheSamePoll) {
    TJGdata JG;
    for (int i = 0; i < 250; ++i) AddText(JG, i % 2 == 0 ? u"A" : u"B", 0);
    EscapeSeam::HoldFromPoll(1);
    const TCountView view = Count(JG);
    EscapeSeam::HoldFromPoll(-1);
    EXPECT_EQ(
        GridRows(view.SG[kTextGrid]),
        Page("文字", {{"A", 50, {{0, 50}}}, {"B", 50, {{0, 50}}}}, {"合計", 100, {{0, 100}}}));
    EXPECT_EQ(view.SG[2].Cells(3, 1), u"100");  // page 4: 線色1's texts
}

// Pages 7 and 8 on a sheet: the whole grid, column by column, from the anchor.
TEST(TakeOffPages, SheetCellsAreTheWholeGrid) {
    TJGdata JG;
    AddBlock(JG, u"扉", 1);
    AddText(JG, u"D1", 0);
    const TCountView view = Count(JG);
    for (const int32_t page : {6, 7}) {
        SCOPED_TRACE(page);
        const TStringGrid& g = view.SG[static_cast<size_t>(kPages[static_cast<size_t>(page)].Grid)];
        const auto lay = LayoutPage(page, 3, 5, view, JG.LayName, JG.LGrpName);
        ASSERT_TRUE(lay.has_value());
        EXPECT_EQ(PageWidth(page, view), 18);
        EXPECT_EQ(lay->FromRef, u"C5");
        EXPECT_EQ(lay->ToRef, u"T7");
        ASSERT_EQ(lay->Writes.size(), 18u * 3u);
        size_t i = 0;
        for (int32_t c = 0; c < 18; ++c) {
            for (int32_t r = 0; r < 3; ++r, ++i) {
                EXPECT_EQ(lay->Writes[i].Col, 3 + c);
                EXPECT_EQ(lay->Writes[i].Row, 5 + r);
                EXPECT_EQ(lay->Writes[i].Text, g.Cells(c, r));
            }
        }
    }
}

// The title panels: the page's title, then each note on a line of its own.
TEST(TakeOffPages, TitlesAndNotes) {
    const auto lines = [](const std::u16string& t) {
        return 1 + std::count(t.begin(), t.end(), u'\n');
    };
    TJGdata JG;
    EXPECT_EQ(PageTitleFor(6, JG), u"ブロック名別 個数");
    EXPECT_EQ(PageTitleFor(7, JG), u"文字別 個数");
    EXPECT_EQ(PageTitleFor(8, JG), kPages[8].Title);
    const std::u16string areas = PageTitleFor(9, JG);
    EXPECT_EQ(lines(areas), 2);
    EXPECT_EQ(areas.rfind(kPages[9].Title, 0), 0u);
    EXPECT_NE(areas.find(u"空欄"), std::u16string::npos);
    JG.Zusun = true;
    const std::u16string scaled = PageTitleFor(8, JG);
    EXPECT_EQ(lines(scaled), 2);
    EXPECT_NE(scaled.find(u"縮尺"), std::u16string::npos);
    EXPECT_EQ(lines(PageTitleFor(9, JG)), 3);
    EXPECT_NE(PageTitleFor(9, JG).find(u"縮尺"), std::u16string::npos);
    EXPECT_EQ(PageTitleFor(6, JG), u"ブロック名別 個数");
}

}  // namespace
}  // namespace jw::app
