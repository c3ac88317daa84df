/*
 * Runs CountElements over empty, boundary and very large stores and compares what it leaves in the
 * view: count cells, titles, labels and status texts. Counted prepares a view, hooks its callbacks
 * and runs the pass in its constructor, so a test builds a store, constructs a Counted and reads
 * the results from it. ExpectCounts checks the count cells of five grids against a sparse map, and
 * ExpectSameCells checks one pass against another. The EscapeSeam and CountSeam settings outlast
 * the call that makes them, so a test sets them just before a pass and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/Count.hpp"
#include "tests/count_store.hpp"
#include "util/Platform.hpp"

namespace jw::app {
namespace {

using jw::testing::Add;
using jw::testing::Attr;

std::string U8(std::u16string_view s) {
    return platform::Utf8Encode(s);
}

// Runs the pass on a fresh design-state view and records the status texts.
struct Counted {
    TCountView view;
    std::vector<std::u16string> status;
    int firstPageShown = 0;

    // The pass runs inside the constructor, so both callbacks have to be in place before the
    // CountElements call. They capture `this`, which ties a Counted to the place where it was
    // built: the callbacks in a copied view would still write to the first object's status and
    // counter. With `counted` null the pass gets no counts made in advance.
    explicit Counted(const TJGdata& JG, const TStoreCount* counted = nullptr) {
        SetDesignState(view);
        view.ShowStatus = [this](std::u16string_view t) { status.emplace_back(t); };
        view.ShowFirstPage = [this] { ++firstPageShown; };
        CountElements(JG, view, counted);
    }
    // Grids are numbered from 1 here, as in SG1 .. SG5, while the SG array starts at 0. The column
    // comes before the row, the reverse of CellKey, so the parts of a key cannot be passed on in
    // their own order.
    std::u16string Cell(int grid, int col, int row) const {
        return view.SG[static_cast<size_t>(grid - 1)].Cells(col, row);
    }
};

// Rows whose count cells always hold a number after the pass.
bool IsTotalRow(int grid, int row) {
    // SG1 gives each group a block of 18 rows: 16 layers, a subtotal and a blank. Group 2 starts
    // at row 2 * 18 + 1 = 37, has its subtotal at 53 (53 % 18 == 17) and its blank at 54. The last
    // blank is row 288 and the grand total follows at 289, which leaves remainder 1 and so needs
    // its own test.
    switch (grid) {
        case 1:
            return row == 289 || row % 18 == 17;
        case 2:
            // SG2 has no row that may stay empty: its 16 group rows and its total all show a zero.
            return true;
        case 3:
            return row == 268;
        case 4:
            return row == 53;
        default:
            // Grid 5 ends up here. Widths 0 .. 30000 take rows 1 .. 30001, row 30002 takes the
            // other widths, and 30003 is the total.
            return row == 30003;
    }
}

using CellKey = std::tuple<int, int, int>;  // grid (1 .. 5), row, column

// Every count cell of every grid: the text in `want`, else "0" on total rows
// and empty elsewhere.
void ExpectCounts(const Counted& c, const std::map<CellKey, std::u16string>& want) {
    // Counts every differing cell but prints only the first ten, since SG5 alone has over 30000
    // rows. The check at the end fails with the full number.
    int misses = 0;
    for (int grid = 1; grid <= 5; ++grid) {
        const TStringGrid& g = c.view.SG[static_cast<size_t>(grid - 1)];
        // Row 0 and column 0 hold titles, which WritesTitles covers, so both loops start at 1.
        for (int row = 1; row < g.RowCount(); ++row) {
            for (int col = 1; col <= 13; ++col) {
                const auto it = want.find({grid, row, col});
                // An entry in `want` wins over the default, on total rows too. With an empty map
                // SG1 row 17 must read "0" and row 18 must be empty, so a stray zero is a miss
                // just as a wrong count is.
                const std::u16string expected = it != want.end()        ? it->second
                                                : IsTotalRow(grid, row) ? u"0"
                                                                        : u"";
                if (g.Cells(col, row) != expected && ++misses <= 10) {
                    ADD_FAILURE() << "SG" << grid << " row " << row << " col " << col << ": got \""
                                  << U8(g.Cells(col, row)) << "\", want \"" << U8(expected) << "\"";
                }
            }
        }
    }
    EXPECT_EQ(misses, 0);
}

// The same cells in every grid, and the same status texts.
void ExpectSameCells(const Counted& a, const Counted& b) {
    int misses = 0;
    for (int grid = 1; grid <= 5; ++grid) {
        // The row limit comes from `a` alone, so both sides need grids of the same size, which
        // they get from SetDesignState. Title cells are not compared.
        for (int row = 1; row < a.view.SG[static_cast<size_t>(grid - 1)].RowCount(); ++row) {
            for (int col = 1; col <= 13; ++col) {
                if (a.Cell(grid, col, row) != b.Cell(grid, col, row) && ++misses <= 10) {
                    ADD_FAILURE() << "SG" << grid << " row " << row << " col " << col << ": \""
                                  << U8(a.Cell(grid, col, row)) << "\" against \""
                                  << U8(b.Cell(grid, col, row)) << "\"";
                }
            }
        }
    }
    EXPECT_EQ(misses, 0);
    // A progress text carries its entry number, so equal lists also show that both passes reported
    // at the same entries and stopped at the same one.
    EXPECT_EQ(a.status, b.status);
}

// Entities [from, to) of one pattern: attributes that reach many rows,
// widths across several hundred SG5 rows and some out of every range.
std::unique_ptr<TJGdata> BuildPattern(int from, int to) {
    constexpr int kKinds3[] = {kKindLine, kKindPoint, kKindCircle};
    auto d = std::make_unique<TJGdata>();
    // Each entity depends on `i` alone and not on `from`, so [0, 100000) and [100000, 200000)
    // built apart hold the same entities as [0, 200000) built at once. LargeDrawingCountsAsOnePass
    // adds up counts on that ground.
    for (int i = from; i < to; ++i) {
        // Every 997th entity, i = 0 included, gets a width above 30000 and lands in SG5 row 30002.
        // The others spread over widths 0 .. 299, rows 1 .. 300.
        const int32_t wid = i % 997 == 0 ? 40000 : i % 300;
        // For i = 22 this is a point in group 3, layer 6, with colour 150 + 1 = 151 (SG3 row 61),
        // type 4 and width 22. The group reaches 16 for the first time at i = 112, and such
        // entities stay out of the layer grids.
        Add(*d, kKinds3[i % 3],
            Attr((i / 7) % 17, i % 16, i % 11 == 0 ? 150 + i % 7 : 1 + i % 10, 1 + i % 19, wid));
    }
    return d;
}

// Enough entries for the count to be made in two halves.
constexpr int kTwoHalves = 200000;

TEST(CountElements, EmptyStoreWritesZerosOnlyIntoTotals) {
    TJGdata JG;
    const Counted c(JG);

    EXPECT_EQ(c.firstPageShown, 1);
    // A store without entries brings no poll, so the start and end texts follow each other with no
    // progress text between them.
    EXPECT_EQ(c.status, (std::vector<std::u16string>{u"要素数をカウントします",
                                                     u"要素数をカウントしました"}));
    for (size_t i = 0; i < c.view.Label.size(); ++i) {
        EXPECT_EQ(c.view.Label[i].Caption, std::u16string(kSummaryCaptions[i]) + u"0");
    }
    ExpectCounts(c, {});
}

TEST(CountElements, WritesTitles) {
    TJGdata JG;
    const Counted c(JG);

    for (int grid = 1; grid <= 5; ++grid) {
        SCOPED_TRACE("SG" + std::to_string(grid));
        // One title column and thirteen count columns.
        EXPECT_EQ(c.view.SG[static_cast<size_t>(grid - 1)].ColCount(), 14);
        EXPECT_EQ(c.Cell(grid, 0, 0), grid == 5 ? u"線幅" : u"");
        for (int col = 1; col <= 13; ++col) {
            EXPECT_EQ(c.Cell(grid, col, 0), kKindHeaders[static_cast<size_t>(col - 1)]);
        }
    }
    EXPECT_EQ(c.Cell(1, 3, 0), u"文字");
    EXPECT_EQ(c.Cell(1, 9, 0), u"３SLD");

    // The rows sit at the edges of each class of titles. A layer row is group * 18 + layer + 1, so
    // "2-A" is 2 * 18 + 10 + 1 = 47. The subtotal titles have a full-width hyphen and the layer
    // titles an ASCII one, and the comparison tells them apart.
    const struct {
        int grid, row;
        std::u16string_view title;
    } cases[] = {
        {1, 1, u"0-0"},     {1, 2, u"0-1"},      {1, 16, u"0-F"},   {1, 17, u"0－計"},
        {1, 18, u""},       {1, 19, u"1-0"},     {1, 47, u"2-A"},   {1, 286, u"F-F"},
        {1, 287, u"F－計"}, {1, 288, u""},       {1, 289, u"合計"}, {2, 1, u"[0]"},
        {2, 16, u"[F]"},    {2, 17, u"合計"},    {3, 1, u"線色1"},  {3, 10, u"線色10"},
        {3, 11, u"SXF1"},   {3, 266, u"SXF256"}, {3, 267, u"？"},   {3, 268, u"合計"},
        {4, 1, u"線種1"},   {4, 19, u"線種19"},  {4, 20, u"SXF1"},  {4, 51, u"SXF32"},
        {4, 52, u"？"},     {4, 53, u"合計"},    {5, 1, u"0"},      {5, 30001, u"30000"},
        {5, 30002, u"？"},  {5, 30003, u"合計"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("SG" + std::to_string(k.grid) + " row " + std::to_string(k.row));
        EXPECT_EQ(c.Cell(k.grid, 0, k.row), k.title);
    }
}

TEST(CountElements, OneLineReachesItsRowsSubtotalsAndTotals) {
    TJGdata JG;
    // Group 2, layer 10 gives SG1 row 47, its subtotal row 2 * 18 + 17 = 53 and SG2 row 3. Colour
    // 3 gives SG3 row 3, type 1 SG4 row 1 and width 0 SG5 row 1. With the total of each grid, one
    // entity raises eleven cells.
    Add(JG, kKindLine, Attr(2, 10, 3, 1, 0));
    const Counted c(JG);

    EXPECT_EQ(c.view.Label[0].Caption, u"線データ数：1");
    ExpectCounts(c, {
                        {{1, 47, 1}, u"1"},
                        {{1, 53, 1}, u"1"},
                        {{1, 289, 1}, u"1"},
                        {{2, 3, 1}, u"1"},
                        {{2, 17, 1}, u"1"},
                        {{3, 3, 1}, u"1"},
                        {{3, 268, 1}, u"1"},
                        {{4, 1, 1}, u"1"},
                        {{4, 53, 1}, u"1"},
                        {{5, 1, 1}, u"1"},
                        {{5, 30003, 1}, u"1"},
                    });
}

// One entity of every kind on layer 1-1: shared columns add up, the labels
// show the list sizes, and a dimension is counted by its own attributes.
TEST(CountElements, KindsShareColumnsAsTitled) {
    TJGdata JG;
    // Fifteen kinds go into thirteen columns, which is why columns 2 and 13 expect two entities
    // below.
    for (int32_t yn = kKindLine; yn <= kKindSldG; ++yn) Add(JG, yn, Attr(1, 1, 5));
    // The dimension itself stays at group 1, layer 1, colour 5, and only its line and text parts
    // are moved. If a part were counted by its own attributes, a number would turn up at SG1 row 3
    // * 18 + 3 + 1 = 58 and SG3 row 7, where `want` has none.
    JG.EntDim[0].lin.att = Attr(3, 3, 7);
    JG.EntDim[0].txt.att = Attr(3, 3, 7);
    JG.SetEntNo(0, 0);  // codes without a column: counted nowhere
    JG.SetEntNo(16, 0);
    const Counted c(JG);

    const std::u16string perColumn[13] = {u"1", u"2", u"1", u"1", u"1", u"1", u"1",
                                          u"1", u"1", u"1", u"1", u"1", u"2"};
    std::map<CellKey, std::u16string> want;
    for (int col = 1; col <= 13; ++col) {
        const std::u16string& n = perColumn[col - 1];
        // Group 1, layer 1 gives SG1 row 1 * 18 + 1 + 1 = 20 and subtotal row 35. Each column
        // expects its number in the same eleven cells.
        for (const CellKey& k :
             {CellKey{1, 20, col}, CellKey{1, 35, col}, CellKey{1, 289, col}, CellKey{2, 2, col},
              CellKey{2, 17, col}, CellKey{3, 5, col}, CellKey{3, 268, col}, CellKey{4, 1, col},
              CellKey{4, 53, col}, CellKey{5, 1, col}, CellKey{5, 30003, col}}) {
            want[k] = n;
        }
    }
    ExpectCounts(c, want);

    const std::u16string_view labels[13] = {u"1", u"2", u"1", u"1", u"1", u"1", u"1",
                                            u"1", u"1", u"1", u"1", u"1", u"2"};
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(c.view.Label[i].Caption,
                  std::u16string(kSummaryCaptions[i]) + std::u16string(labels[i]));
    }
}

// Each attribute value against the row of its grid, at the edges of every
// row class.
TEST(CountElements, AttributeRowsAtTheirBoundaries) {
    enum Which { kColour, kType, kWidth };
    // Colours 1 .. 10 take the row of their value, 101 .. 356 take value - 90, and the others row
    // 267. Types 1 .. 19 take the row of their value, 31 .. 62 take value - 11, and the others row
    // 52. Widths 0 .. 30000 take value + 1, and the others row 30002. So type 62 belongs in row 51
    // and 63 in row 52.
    const struct {
        Which which;
        int32_t value;
        int row;
    } cases[] = {
        {kColour, 1, 1},        {kColour, 10, 10},   {kColour, 101, 11},  {kColour, 356, 266},
        {kColour, 0, 267},      {kColour, 11, 267},  {kColour, 100, 267}, {kColour, 357, 267},
        {kColour, -1, 267},     {kType, 1, 1},       {kType, 19, 19},     {kType, 31, 20},
        {kType, 62, 51},        {kType, 0, 52},      {kType, 20, 52},     {kType, 30, 52},
        {kType, 63, 52},        {kType, -5, 52},     {kWidth, 0, 1},      {kWidth, 30000, 30001},
        {kWidth, 30001, 30002}, {kWidth, -1, 30002},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.which == kColour ? "colour "
                                 : k.which == kType ? "type "
                                                    : "width ") +
                     std::to_string(k.value));
        TJwwEntAttr at = Attr();
        // The conditional assigned to below yields the member itself and not a copy, since the
        // three members have the same type, so the value is written into `at`. The other
        // attributes keep the defaults of Attr.
        const int grid = k.which == kColour ? 3 : k.which == kType ? 4 : 5;
        (k.which == kColour ? at.Col : k.which == kType ? at.Ltp : at.Wid) = k.value;
        TJGdata JG;
        Add(JG, kKindText, at);
        const Counted c(JG);

        const TStringGrid& g = c.view.SG[static_cast<size_t>(grid - 1)];
        // The last row is the total and holds the entity whatever its attribute, so the loop stops
        // before it and a separate check reads it. Column 3 is the text column.
        for (int row = 1; row < g.RowCount() - 1; ++row) {
            if (g.Cells(3, row) != (row == k.row ? u"1" : u"")) {
                ADD_FAILURE() << "row " << row << " holds \"" << U8(g.Cells(3, row)) << "\"";
            }
        }
        EXPECT_EQ(g.Cells(3, g.RowCount() - 1), u"1");
    }
}

TEST(CountElements, LayersOutsideTheTableAreLeftOutOfTheLayerGrids) {
    // One of group and layer is out by one step, the other is valid. A valid group is not enough
    // for SG2: the entities with layers -1 and 16 are in group 0, yet its row there stays at "0".
    // Colour, type and width do not depend on the layer, so all four entities reach SG3 .. SG5.
    TJGdata JG;
    Add(JG, kKindLine, Attr(-1, 0));
    Add(JG, kKindLine, Attr(0, -1));
    Add(JG, kKindLine, Attr(16, 0));
    Add(JG, kKindLine, Attr(0, 16));
    const Counted c(JG);

    ExpectCounts(c, {
                        {{3, 1, 1}, u"4"},
                        {{3, 268, 1}, u"4"},
                        {{4, 1, 1}, u"4"},
                        {{4, 53, 1}, u"4"},
                        {{5, 1, 1}, u"4"},
                        {{5, 30003, 1}, u"4"},
                    });
}

TEST(CountElements, ReportsProgressEveryHundredEntries) {
    TJGdata JG;
    // The polls fall on entries 0, 100 and 200, and the text shows the entry number plus one.
    // There is none for the end of the count at 250.
    for (int i = 0; i < 250; ++i) Add(JG, kKindPoint);
    const Counted c(JG);

    EXPECT_EQ(c.status, (std::vector<std::u16string>{
                            u"要素数をカウントします",
                            u"要素数カウント中(ESC:中断)：1／250",
                            u"要素数カウント中(ESC:中断)：101／250",
                            u"要素数カウント中(ESC:中断)：201／250",
                            u"要素数をカウントしました",
                        }));
    EXPECT_EQ(c.Cell(1, 4, 1), u"250");
}

TEST(CountElements, EscapeStopsAtAPollAndTotalsThePartialCount) {
    // Poll k comes before entry k * 100 is counted, and its progress text is shown even when it
    // sees the key. Held from poll 2, three texts appear and entries 0 .. 199 are counted. Held
    // from poll 0, one text appears and nothing is counted.
    const struct {
        const char* name;
        int32_t holdFrom;  // first poll that sees the key down
        const char16_t* counted;
        size_t progressShown;
    } cases[] = {
        {"held at start", 0, nullptr, 1},
        {"held from entry 200", 2, u"200", 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TJGdata JG;
        for (int i = 0; i < 250; ++i) Add(JG, kKindLine, Attr(0, 1, 2, 3, 4));
        EscapeSeam::HoldFromPoll(k.holdFrom);
        const Counted c(JG);
        // The key is released before the checks, because a failing ASSERT_EQ leaves the test and a
        // key still held would stop the passes of later tests.
        EscapeSeam::HoldFromPoll(-1);

        // The label shows the size of the line list, so it stays at 250 when the cells stop at 200
        // or at nothing.
        EXPECT_EQ(c.view.Label[0].Caption, u"線データ数：250");
        ASSERT_EQ(c.status.size(), k.progressShown + 2);
        EXPECT_EQ(c.status.back(), u"要素数をカウントしました");
        std::map<CellKey, std::u16string> want;
        if (k.counted != nullptr) {
            // Attr(0, 1, 2, 3, 4) gives SG1 row 2 with subtotal row 17, SG2 row 1, SG3 row 2, SG4
            // row 3 and SG5 row 5.
            for (const CellKey& key :
                 {CellKey{1, 2, 1}, CellKey{1, 17, 1}, CellKey{1, 289, 1}, CellKey{2, 1, 1},
                  CellKey{2, 17, 1}, CellKey{3, 2, 1}, CellKey{3, 268, 1}, CellKey{4, 3, 1},
                  CellKey{4, 53, 1}, CellKey{5, 5, 1}, CellKey{5, 30003, 1}}) {
                want[key] = k.counted;
            }
        }
        ExpectCounts(c, want);
    }
}

// A large drawing is counted in two halves at once; whatever the polls see,
// the cells are those of one pass over the entries before the stopping poll.
TEST(CountElements, LargeDrawingCountsAsOnePass) {
    const auto build = BuildPattern;
    // Rows without entities are empty, and std::stoi throws on an empty string, so an empty cell
    // is read as 0.
    auto number = [](const std::u16string& t) { return t.empty() ? 0 : std::stoi(U8(t)); };
    constexpr int kAll = kTwoHalves;
    const auto all = build(0, kAll);

    // Nothing pressed: the counts of the two halves, each counted alone.
    {
        const Counted whole(*all);
        const Counted front(*build(0, kAll / 2));
        const Counted back(*build(kAll / 2, kAll));
        // 200000 / 100 = 2000 progress texts and the start and end texts. The split into halves
        // must neither drop nor repeat one.
        EXPECT_EQ(whole.status.size(), size_t{kAll / 100 + 2});
        int misses = 0;
        for (int grid = 1; grid <= 5; ++grid) {
            for (int row = 1; row < whole.view.SG[static_cast<size_t>(grid - 1)].RowCount();
                 ++row) {
                for (int col = 1; col <= 13; ++col) {
                    // This compares numbers, so an empty cell and "0" pass as equal. The Escape
                    // part below compares the texts themselves.
                    const int want =
                        number(front.Cell(grid, col, row)) + number(back.Cell(grid, col, row));
                    if (number(whole.Cell(grid, col, row)) != want && ++misses <= 10) {
                        ADD_FAILURE() << "SG" << grid << " row " << row << " col " << col;
                    }
                }
            }
        }
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(whole.Cell(3, 1, 268), u"66667");  // every third entity a line
    }
    // Escape from a poll in the first half, at the half, in the second half:
    // the cells of the entries before it, counted alone.
    for (const int32_t holdFrom : {500, 1000, 1500}) {
        SCOPED_TRACE(holdFrom);
        EscapeSeam::HoldFromPoll(holdFrom);
        const Counted stopped(*all);
        EscapeSeam::HoldFromPoll(-1);
        const Counted before(*build(0, holdFrom * 100));
        // Polls 0 .. holdFrom show holdFrom + 1 progress texts, and the start and end texts make
        // it + 3.
        ASSERT_EQ(stopped.status.size(), static_cast<size_t>(holdFrom) + 3);
        int misses = 0;
        for (int grid = 1; grid <= 5; ++grid) {
            for (int row = 1; row < stopped.view.SG[static_cast<size_t>(grid - 1)].RowCount();
                 ++row) {
                for (int col = 1; col <= 13; ++col) {
                    if (stopped.Cell(grid, col, row) != before.Cell(grid, col, row) &&
                        ++misses <= 10) {
                        ADD_FAILURE() << "SG" << grid << " row " << row << " col " << col;
                    }
                }
            }
        }
        EXPECT_EQ(misses, 0);
    }
}

// Counts made block by block while a file is read are those of a pass over
// the store afterwards, with Escape too; counts of another store are not
// taken.
TEST(CountElements, CountsMadeWhileReadingAreThoseOfAPass) {
    // About 6 MB, so that the reader works in many blocks on two threads;
    // the attributes change across blocks.
    const auto path = std::filesystem::temp_directory_path() / "jw_count_follow.txt";
    {
        // The block around the stream closes it, so the whole file is written before it is read.
        // Binary mode keeps each line end a single "\n".
        std::ofstream f(path, std::ios::binary);
        for (int i = 0; i < 130000; ++i) {
            // The attribute lines change every 37 rounds. At i = 37 they read lg1, ly0, lc2, lt1
            // and lw1.
            if (i % 37 == 0) {
                f << "lg"
                  << "0123456789abcdef"[i / 37 % 16] << "\nly"
                  << "0123456789abcdef"[i / 111 % 16] << "\nlc" << 1 + i / 37 % 10 << "\nlt"
                  << 1 + i / 74 % 9 << "\nlw" << i / 37 % 300 << "\n";
            }
            // The drawing lines add up to 130000 + 43334 + 26000 + 11819 = 211153, which carries
            // the store past the 200000 entities asserted below.
            f << " " << i << " 1.5 " << i + 1 << " 2.5\n";
            if (i % 3 == 0) f << "ci " << i << " 5 " << 1 + i % 40 << "\n";
            if (i % 5 == 0) f << "pt " << i << " 7\n";
            if (i % 11 == 0) f << "ch " << i << " 9 1 0 \"t" << i << "\n";
        }
    }
    const std::u16string file = platform::Utf8Decode(path.string());
    TJGdata JG;
    TStoreCount counted;
    // Follow is handed the same store at several stages of its growth, and its counts must come
    // out as if the store had been counted once at the end.
    ASSERT_TRUE(JG.OpenTempFile(file, [&](const TJGdata& d) { counted.Follow(d); }));
    ASSERT_GT(JG.EntN, 200000);
    TJGdata other;
    // This store is read without a follower. Its entries begin with the same ones that `counted`
    // followed, so only its identity and its extra entity set it apart.
    ASSERT_TRUE(other.OpenTempFile(file));
    Add(other, kKindPoint);  // one entity more than the counts followed
    std::filesystem::remove(path);

    const auto sameCells = ExpectSameCells;
    for (const int32_t holdFrom : {-1, 700, 2500}) {
        SCOPED_TRACE(holdFrom);
        // The key is set anew before each of the four passes, so that each sees it go down at the
        // same poll. Poll 700 comes at entry 70000.
        EscapeSeam::HoldFromPoll(holdFrom);
        const Counted taken(JG, &counted);
        EscapeSeam::HoldFromPoll(holdFrom);
        const Counted passed(JG);
        EscapeSeam::HoldFromPoll(holdFrom);
        const Counted notTaken(other, &counted);
        EscapeSeam::HoldFromPoll(holdFrom);
        const Counted otherPassed(other);
        EscapeSeam::HoldFromPoll(-1);
        sameCells(taken, passed);
        sameCells(notTaken, otherPassed);
    }
}

// Counts that followed one store are taken for that store only, and only
// while it holds what they followed: another store, one made where the
// followed one lay, or the followed one after DataInit, with as many
// entries as were followed, is counted as it is.
TEST(CountElements, FollowedCountsStandOnlyForTheStoreTheyFollowed) {
    const auto path = std::filesystem::temp_directory_path() / "jw_count_follow_two.txt";
    {
        std::ofstream f(path, std::ios::binary);
        // Two lines make two entities. The cases that store two circles instead reach the same
        // entry count, so the count alone cannot tell the contents apart.
        f << "0 0 1 1\n2 2 3 3\n";
    }
    const std::u16string file = platform::Utf8Decode(path.string());
    auto twoCircles = [](TJGdata& d) {
        Add(d, kKindCircle, Attr(0, 1));
        Add(d, kKindCircle, Attr(0, 1));
    };
    // Each case follows the file into `slot`'s store, changes what it must
    // and returns the store to count.
    const struct {
        const char* name;
        // Each lambda spells out its reference return type. With a deduced one, `return *slot`
        // would hand back a copy, and the reference passed on by std::function would dangle.
        std::function<const TJGdata&(std::optional<TJGdata>& slot, TJGdata& other,
                                     TStoreCount& counted)>
            then;
        const char16_t* lines;  // SG1's total row, column 1 and 2
        const char16_t* circles;
    } cases[] = {
        {"the followed store, unchanged",
         [](std::optional<TJGdata>& slot, TJGdata&, TStoreCount&) -> const TJGdata& {
             return *slot;
         },
         u"2", u"0"},
        {"the followed store, followed again after an append",
         [](std::optional<TJGdata>& slot, TJGdata&, TStoreCount& counted) -> const TJGdata& {
             // The append comes after the last Follow. Following again must add the circle to the
             // two lines already counted, not count the lines twice.
             slot->A_Circle(0, 0, 1);
             counted.Follow(*slot);
             return *slot;
         },
         u"2", u"1"},
        {"another store of two circles",
         [&](std::optional<TJGdata>&, TJGdata& other, TStoreCount&) -> const TJGdata& {
             twoCircles(other);
             return other;
         },
         u"0", u"2"},
        {"the followed store after DataInit and two circles",
         [&](std::optional<TJGdata>& slot, TJGdata&, TStoreCount&) -> const TJGdata& {
             // The object and its address stay the same and the entry count is 2 again. Counts
             // kept from before would show two lines.
             slot->DataInit();
             twoCircles(*slot);
             return *slot;
         },
         u"0", u"2"},
        {"the same, followed again",
         [&](std::optional<TJGdata>& slot, TJGdata&, TStoreCount& counted) -> const TJGdata& {
             // Here Follow has to give up what it counted before DataInit. Adding to it would give
             // two lines and two circles.
             slot->DataInit();
             twoCircles(*slot);
             counted.Follow(*slot);
             return *slot;
         },
         u"0", u"2"},
        {"a store of two circles made where the followed one lay",
         [&](std::optional<TJGdata>& slot, TJGdata&, TStoreCount&) -> const TJGdata& {
             const TJGdata* before = &*slot;
             // std::optional keeps its value inside itself, so the new store is built at the old
             // address, as the check on `before` confirms. Address and entry count then both match
             // the followed store while the contents differ.
             slot.reset();
             slot.emplace();
             EXPECT_EQ(&*slot, before);
             twoCircles(*slot);
             return *slot;
         },
         u"0", u"2"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::optional<TJGdata> slot(std::in_place);
        TJGdata other;
        TStoreCount counted;
        ASSERT_TRUE(slot->OpenTempFile(file, [&](const TJGdata& d) { counted.Follow(d); }));
        ASSERT_EQ(slot->EntN, 2);
        const TJGdata& JG = k.then(slot, other, counted);

        const Counted c(JG, &counted);
        EXPECT_EQ(c.Cell(1, 1, 289), k.lines);
        EXPECT_EQ(c.Cell(1, 2, 289), k.circles);
        // The temporary is a plain pass with no followed counts, so every case also has to match
        // it cell by cell and in its status texts.
        ExpectSameCells(c, Counted(JG));
    }
    std::filesystem::remove(path);
}

// The two-halves count's second thread: when it cannot be started, or
// throws, this thread counts its half; the cells and the polls are those of
// the count on two threads, with Escape too.
TEST(CountElements, SecondThreadMissingOrFailingLeavesItsHalfToTheFirst) {
    const auto all = BuildPattern(0, kTwoHalves);
    // Poll 700 (entry 70000) stops in the first half, poll 1300 (entry 130000) in the second,
    // which is the one the seam affects. With -1 the pass runs to its end.
    for (const int32_t holdFrom : {-1, 700, 1300}) {
        SCOPED_TRACE(holdFrom);
        EscapeSeam::HoldFromPoll(holdFrom);
        const Counted two(*all);
        for (const auto how : {CountSeam::SecondHalf::NoThread, CountSeam::SecondHalf::Throws}) {
            SCOPED_TRACE(how == CountSeam::SecondHalf::NoThread ? "no thread" : "throws");
            CountSeam::SetSecondHalf(how);
            EscapeSeam::HoldFromPoll(holdFrom);
            const Counted one(*all);
            CountSeam::SetSecondHalf(CountSeam::SecondHalf::Works);
            ExpectSameCells(one, two);
        }
        EscapeSeam::HoldFromPoll(-1);
    }
}

}  // namespace
}  // namespace jw::app
