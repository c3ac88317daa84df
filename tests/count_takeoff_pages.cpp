// The block-name and text pages (SG6, SG7) as the counting pass fills them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/Count.hpp"
#include "app/PageLayout.hpp"
#include "app/TakeOff.hpp"
#include "app/TakeOffPages.hpp"
#include "tests/count_store.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::app {
namespace {

using jw::testing::Attr;
using Rows = std::vector<std::vector<std::string>>;

// Zero-based index into the view's SG, so SG6 is at 5. The large-store test reads its four pages
// as kBlockGrid + 0 .. 3, so the block, text, length and area grids have to lie side by side.
constexpr int32_t kBlockGrid = 5;  // SG6
constexpr int32_t kTextGrid = 6;   // SG7

// Only the name and the group vary; layer, colour, type and width keep the defaults of Attr. An
// empty name or a group outside 0 .. 15 is stored as given.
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
    // Titles are included, so a comparison covers the header row and the size of the grid as well
    // as the counts.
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
    // The cells are the title, 個数 and 16 groups. {"D1", 3, {{1, 2}, {15, 1}}} puts "3" in cell 1,
    // "2" in cell 3 and "1" in cell 17.
    std::vector<std::string> row(18);
    row[0] = w.title;
    row[1] = std::to_string(w.all);
    // The zeros go in first so that the group counts can overwrite them; in the other order they
    // would wipe the counts out.
    if (total) {
        for (int k = 0; k < 16; ++k) row[2 + static_cast<size_t>(k)] = "0";
    }
    for (const auto& [grp, n] : w.groups) row[2 + static_cast<size_t>(grp)] = std::to_string(n);
    return row;
}
// `total` is stated by the caller and not summed from `rows`, so the 合計 row is checked on its own,
// also where the groups do not add up to 個数.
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
        // May lie outside 0 .. 15. The three 照明 blocks in groups 16, -1 and 2 give 個数 3 but only
        // one group cell.
        int32_t grp;
    };
    // The names sort by UTF-16 code unit: the empty one, D1 (0x44), d1 (0x64), 便器 (0x4FBF), 扉
    // (0x6249). An empty block name counts, so seven blocks total 7, whereas an empty text does
    // not, so six texts total 5. The text with a NUL needs its explicit length, since a string
    // made from the bare literal would end after "n".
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
                // A dimension carries its text in its own txt part. The expected text page has no
                // "1000" row, so only text entities may count there.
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
    // Poll 1 comes at entry 100, so entries 0 .. 99 are counted: 50 with even i as A and 50 as B.
    EscapeSeam::HoldFromPoll(1);
    const TCountView view = Count(JG);
    EscapeSeam::HoldFromPoll(-1);
    EXPECT_EQ(
        GridRows(view.SG[kTextGrid]),
        Page("文字", {{"A", 50, {{0, 50}}}, {"B", 50, {{0, 50}}}}, {"合計", 100, {{0, 100}}}));
    EXPECT_EQ(view.SG[2].Cells(3, 1), u"100");  // page 4: 線色1's texts
}

// A store large enough for the take-off to be counted on threads of its
// own (and the texts shared among them by their first code unit): block
// names and texts of many first code units, alike over more than the
// sort's steps and its whole-compare depth, lines and solids of many
// combinations, in an order that mixes them.
struct LargeStore {
    // Each branch of the switch gets 240000 / 8 = 30000 entities, which makes 150000 texts and
    // 30000 each of blocks, lines and solids.
    static constexpr int32_t kEntities = 240000;
    TJGdata JG;
    LargeStore() {
        // Names built on this prefix first differ at their 301st code unit, so a sort has to look
        // past a long common beginning.
        const std::u16string deep(300, u'x');
        for (int32_t i = 0; i < kEntities; ++i) {
            const int32_t grp = i % 17;  // 16: outside the groups
            // 7919 and 9000 share no factor, so the numbers run through 0 .. 8999 in mixed order
            // before they repeat. For i = 8 this is 63352 % 9000 = 352, stored as D352.
            const std::u16string n = IntToText(static_cast<int32_t>((i * 7919u) % 9000u));
            switch (i % 8) {
                case 0:
                    AddText(JG, u"D" + n, grp);
                    break;
                case 1:
                    AddText(JG, u"扉" + n, grp);
                    break;
                case 2:
                    AddText(JG, deep + n, grp);
                    break;
                case 3:
                    // At most two digits are kept, so many entities share few names.
                    AddText(JG, u"AW-000000" + n.substr(0, 2), grp);
                    break;
                case 4:
                    // The name starts with a surrogate pair. Its first code unit is only half a
                    // character, so sharing by first unit must still leave the name whole.
                    AddText(JG, std::u16string(u"\xD83D\xDE00\t") + n, grp);
                    break;
                case 5:
                    // i % 40 == 5 picks one block in five, so 6000 of the 30000 blocks have the
                    // empty name.
                    AddBlock(JG, i % 40 == 5 ? u"" : u"照明" + n.substr(0, 3), grp);
                    break;
                case 6: {
                    auto& l = kinds::StoreEntity<kKindLine>(JG);
                    // grp % 16 folds 16 back to 0, so lines and solids stay inside the groups,
                    // unlike the texts and blocks.
                    l.att = Attr(grp % 16, i % 16, 1 + i % 9, 1 + i % 7);
                    l.x2 = i % 1000, l.y2 = 3;
                    break;
                }
                default: {
                    auto& t = kinds::StoreEntity<kKindSld3>(JG);
                    t.att = Attr(grp % 16, i % 5, i % 3 == 0 ? 10 : 1 + i % 9);
                    t.Color = i % 4;
                    t.x2 = i % 500, t.y3 = 40;
                }
            }
        }
    }
};

// The name pages as a map counts them, over order entries [0, end).
Rows NamesModel(const TJGdata& JG, int32_t kind, int32_t end) {
    // std::map orders these keys by code unit, so walking it gives the rows in the order the pages
    // must have. A name seen for the first time starts with all its counts at zero.
    std::map<std::u16string, std::pair<int, std::array<int, 16>>> names;
    std::pair<int, std::array<int, 16>> total{};
    for (int32_t e = 0; e < end; ++e) {
        // `yn` is the kind and `no` the index in that kind's own list. Going through the order
        // entries lets `end` cut the model off at the entry where Escape stops the pass.
        const TJwwEntNo& no = JG.EntNo[static_cast<size_t>(e)];
        if (no.yn != kind) continue;
        const TJwwEntAttr* at = nullptr;
        std::u16string name;
        if (kind == kKindBlock) {
            const auto& b = kinds::List<kKindBlock>(JG)[static_cast<size_t>(no.no)];
            name = b.nam, at = &b.att;
        } else {
            const auto& t = kinds::List<kKindText>(JG)[static_cast<size_t>(no.no)];
            name = t.st, at = &t.att;
            // An empty text is left out of the total as well, while an empty block name is counted
            // like any other.
            if (name.empty()) continue;
        }
        auto& n = names[name];
        ++n.first, ++total.first;
        // 個数 has already been raised here, so an entity outside the groups adds to it and to no
        // group cell.
        if (at->LGrp >= 0 && at->LGrp < 16) {
            ++n.second[static_cast<size_t>(at->LGrp)];
            ++total.second[static_cast<size_t>(at->LGrp)];
        }
    }
    const auto row = [](const std::u16string& title, const std::pair<int, std::array<int, 16>>& n,
                        bool all) {
        std::vector<std::string> r{platform::Utf8Encode(title), std::to_string(n.first)};
        // A zero group cell is empty on a name row and "0" on the 合計 row.
        for (const int v : n.second) r.push_back(v != 0 || all ? std::to_string(v) : "");
        return r;
    };
    Rows out{{kind == kKindBlock ? "ブロック名" : "文字", "個数", "[0]", "[1]", "[2]", "[3]", "[4]",
              "[5]", "[6]", "[7]", "[8]", "[9]", "[A]", "[B]", "[C]", "[D]", "[E]", "[F]"}};
    for (const auto& [name, n] : names) out.push_back(row(name, n, false));
    out.push_back(row(u"合計", total, true));
    return out;
}

Rows CellRows(const takeoff::TCells& cells) {
    Rows rows;
    for (const auto& r : cells) {
        std::vector<std::string> row;
        for (const auto& c : r) row.push_back(platform::Utf8Encode(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The four pages of the large store, counted up to `end`, against the map's
// names and the single-pass tables, whether the threads run, cannot start,
// or fail; with Escape seen at a poll, up to that poll.
TEST(TakeOffPages, LargeStoreOnThreadsAsOnePass) {
    const LargeStore store;
    const TJGdata& JG = store.JG;
    for (const int32_t holdFrom : {-1, 1234}) {
        SCOPED_TRACE(holdFrom);
        // Poll 1234 comes at entry 123400, so the expected pages then cover entries 0 .. 123399.
        const int32_t end = holdFrom < 0 ? LargeStore::kEntities : holdFrom * 100;
        takeoff::LengthTable lengths;
        takeoff::AreaTable areas;
        // Each table takes the whole range in a single Add on this thread, which gives the
        // reference for the threaded count.
        lengths.Add(JG, 0, end);
        areas.Add(JG, 0, end);
        // The order is that of the grids from kBlockGrid on, since the loop below pairs want[k]
        // with SG[kBlockGrid + k].
        const Rows want[] = {NamesModel(JG, kKindBlock, end), NamesModel(JG, kKindText, end),
                             CellRows(lengths.Cells(JG)), CellRows(areas.Cells(JG))};
        // The expected pages are the same for all three settings: a thread that cannot start or
        // that throws must not cost a single entity.
        for (const auto how : {CountSeam::SecondHalf::Works, CountSeam::SecondHalf::NoThread,
                               CountSeam::SecondHalf::Throws}) {
            SCOPED_TRACE(static_cast<int>(how));
            CountSeam::SetSecondHalf(how);
            EscapeSeam::HoldFromPoll(holdFrom);
            const TCountView view = Count(JG);
            EscapeSeam::HoldFromPoll(-1);
            CountSeam::SetSecondHalf(CountSeam::SecondHalf::Works);
            for (size_t k = 0; k < 4; ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(GridRows(view.SG[kBlockGrid + k]), want[k]);
            }
        }
    }
}

// Pages 7 and 8 on a sheet: the whole grid, column by column, from the anchor.
TEST(TakeOffPages, SheetCellsAreTheWholeGrid) {
    TJGdata JG;
    AddBlock(JG, u"扉", 1);
    AddText(JG, u"D1", 0);
    const TCountView view = Count(JG);
    // The index is zero-based, so 6 and 7 are pages 7 and 8, and kPages maps each to its grid.
    for (const int32_t page : {6, 7}) {
        SCOPED_TRACE(page);
        const TStringGrid& g = view.SG[static_cast<size_t>(kPages[static_cast<size_t>(page)].Grid)];
        const auto lay = LayoutPage(page, 3, 5, view, JG.LayName, JG.LGrpName);
        ASSERT_TRUE(lay.has_value());
        EXPECT_EQ(PageWidth(page, view), 18);
        // Column 3, row 5 is C5. Eighteen columns end at column 20, which is T, and the three rows
        // (titles, one name, 合計) end at row 7.
        EXPECT_EQ(lay->FromRef, u"C5");
        EXPECT_EQ(lay->ToRef, u"T7");
        ASSERT_EQ(lay->Writes.size(), 18u * 3u);
        // `i` runs down a column before it moves to the next, so it equals c * 3 + r. The size is
        // asserted first because it bounds this index.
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
    // With position 0, rfind can match only at the start, so this checks that the text begins with
    // the page's title.
    EXPECT_EQ(areas.rfind(kPages[9].Title, 0), 0u);
    EXPECT_NE(areas.find(u"空欄"), std::u16string::npos);
    // Setting Zusun adds one line with 縮尺 to the titles at indices 8 and 9, from 1 line to 2 and
    // from 2 to 3, and leaves index 6 unchanged. The titles without it have to be read before this
    // point.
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
