// What the counting pass counts and which pages show it: the summary labels,
// the tables of counts by kind (their rows, titles and totals) and the list
// of pages. A new table is one entry in kKindTables and one in kPages; the
// pass, the page layout, the window and the command-line tool take them
// from here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/Controls.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app {

inline constexpr int32_t kLabelCount = 13;
inline constexpr int32_t kKindCount = 13;                 // the kind columns 1 .. 13
inline constexpr int32_t kGridColCount = kKindCount + 1;  // title column + kind columns

// Design captions of Label1 .. Label13; each ends in a full-width colon and
// the pass appends the count to it.
inline constexpr std::array<std::u16string_view, kLabelCount> kSummaryCaptions = {
    u"線データ数：",
    u"円・円弧・楕円・楕円弧データ数：",
    u"文字データ数：",
    u"点データ数：",
    u"点マーカデータ数：",
    u"寸法図形データ数：",
    u"ブロックデータ数：",
    u"線形ソリッド図形データ数：",
    u"三角形ソリッド図形データ数：",
    u"四角形ソリッド図形データ数：",
    u"円ソリッド図形データ数：",
    u"円周ソリッド図形データ数：",
    u"円環ソリッド図形データ数：",
};

// Names written in the first sheet column of page 1, beside Label1 .. Label13.
inline constexpr std::array<std::u16string_view, kLabelCount> kSummaryNames = {
    u"線",
    u"円・円弧・楕円・楕円弧",
    u"文字",
    u"点",
    u"点マーカ",
    u"寸法図形",
    u"ブロック図形",
    u"線形ソリッド",
    u"三角形ソリッド",
    u"四角形ソリッド",
    u"円ソリッド",
    u"円周ソリッド",
    u"円環ソリッド",
};

// Titles of the kind columns 1 .. 13, shared by every table.
inline constexpr std::array<std::u16string_view, kKindCount> kKindHeaders = {
    u"線",    u"円弧",  u"文字",  u"点",    u"点マ",  u"寸法",  u"BLOCK",
    u"線SLD", u"３SLD", u"４SLD", u"円SLD", u"円周S", u"円環S",
};

// The entry count of label i (0 .. 12).
int32_t LabelCount(const TJGdata& JG, int32_t i);

// Column (1 .. 13) of a kind code, 0 for a code outside 1 .. 15.
int32_t KindColumn(int32_t yn);

// Rows [First, Last] of every kind column summed into row Into.
struct TRowSum {
    int32_t First = 0, Last = 0, Into = 0;
};

// A table of counts: a row for each value of an entity's attributes, a
// column for each kind, and rows of sums.
struct TKindTable {
    // The grid's RowCount, title row included.
    int32_t Rows = 0;
    // The row (1 .. Rows - 1) that counts an entity of these attributes; 0
    // when the table leaves it out.
    int32_t (*RowOf)(const TJwwEntAttr& a) = nullptr;
    // Writes the title column and the corner cell; the kind headers are
    // written for every table.
    void (*WriteTitles)(TStringGrid& g) = nullptr;
    // Made in this order once the entities are counted.
    std::span<const TRowSum> Sums;
    // A count of 0 shows as an empty cell, except in the rows of sums, and
    // in every row of a table that shows them all.
    bool EveryRowShown = false;
};

namespace tables {
// SG1: 16 blocks of 18 rows (16 layers, subtotal, separator), then the total.
inline constexpr int32_t kGroupBlock = 18;
inline constexpr int32_t kSg1TotalRow = 289;
inline constexpr int32_t kSg2TotalRow = 17;
inline constexpr int32_t kSg3OtherRow = 267;
inline constexpr int32_t kSg4OtherRow = 52;
inline constexpr int32_t kSg5OtherRow = 30002;
inline constexpr int32_t kMaxWidth = 30000;

}  // namespace tables

// Rows of the colour, line type and line width tables. (Inline, as are the
// row maps below: the count calls them for every entity.)
inline int32_t ColourRow(int32_t col) {
    if (col >= 1 && col <= 10) return col;
    if (col >= 101 && col <= 356) return col - 90;
    return tables::kSg3OtherRow;
}
inline int32_t LineTypeRow(int32_t ltp) {
    if (ltp >= 1 && ltp <= 19) return ltp;
    if (ltp >= 31 && ltp <= 62) return ltp - 11;
    return tables::kSg4OtherRow;
}
inline int32_t WidthRow(int32_t wid) {
    if (wid >= 0 && wid <= tables::kMaxWidth) return wid + 1;
    return tables::kSg5OtherRow;
}

namespace tables {
inline int32_t LayerRow(const TJwwEntAttr& a) {
    if (static_cast<uint32_t>(a.LGrp) >= 16 || static_cast<uint32_t>(a.Lay) >= 16) return 0;
    return a.LGrp * kGroupBlock + a.Lay + 1;
}
// The subtotals of the layer table: only what it counts.
inline int32_t GroupRow(const TJwwEntAttr& a) {
    if (static_cast<uint32_t>(a.LGrp) >= 16 || static_cast<uint32_t>(a.Lay) >= 16) return 0;
    return a.LGrp + 1;
}
inline int32_t ColourOf(const TJwwEntAttr& a) {
    return ColourRow(a.Col);
}
inline int32_t LineTypeOf(const TJwwEntAttr& a) {
    return LineTypeRow(a.Ltp);
}
inline int32_t WidthOf(const TJwwEntAttr& a) {
    return WidthRow(a.Wid);
}
void LayerTitles(TStringGrid& g);
void GroupTitles(TStringGrid& g);
void ColourTitles(TStringGrid& g);
void LineTypeTitles(TStringGrid& g);
void WidthTitles(TStringGrid& g);

// The grand total first, while only the layer rows hold counts.
inline constexpr auto kLayerSums = [] {
    std::array<TRowSum, 17> s{};
    s[0] = {1, kSg1TotalRow - 1, kSg1TotalRow};
    for (int32_t g = 0; g < 16; ++g)
        s[static_cast<size_t>(g) + 1] = {g * kGroupBlock + 1, g * kGroupBlock + 16,
                                         g * kGroupBlock + 17};
    return s;
}();
inline constexpr std::array<TRowSum, 1> kGroupSums = {{{1, kSg2TotalRow - 1, kSg2TotalRow}}};
inline constexpr std::array<TRowSum, 1> kColourSums = {{{1, kSg3OtherRow, kSg3OtherRow + 1}}};
inline constexpr std::array<TRowSum, 1> kLineTypeSums = {{{1, kSg4OtherRow, kSg4OtherRow + 1}}};
inline constexpr std::array<TRowSum, 1> kWidthSums = {{{1, kSg5OtherRow, kSg5OtherRow + 1}}};
}  // namespace tables

// SG1 .. SG5.
inline constexpr std::array<TKindTable, 5> kKindTables = {{
    // By layer group and layer: a layer group or layer outside 0 .. 15 has
    // no row.
    {tables::kSg1TotalRow + 1, tables::LayerRow, tables::LayerTitles, tables::kLayerSums},
    // By layer group: the subtotals of the first table.
    {tables::kSg2TotalRow + 1, tables::GroupRow, tables::GroupTitles, tables::kGroupSums, true},
    // By line colour: colours 1 .. 10, SXF colours 101 .. 356, others.
    {tables::kSg3OtherRow + 2, tables::ColourOf, tables::ColourTitles, tables::kColourSums},
    // By line type: types 1 .. 19, SXF types 31 .. 62, others.
    {tables::kSg4OtherRow + 2, tables::LineTypeOf, tables::LineTypeTitles, tables::kLineTypeSums},
    // By line width: widths 0 .. 30000, others.
    {tables::kSg5OtherRow + 2, tables::WidthOf, tables::WidthTitles, tables::kWidthSums},
}};
inline constexpr int32_t kGridCount = static_cast<int32_t>(kKindTables.size());

// The take-off grids after SG1 .. SG5 (SG6 .. SG9): block references by name,
// texts, line lengths and solid areas. Their rows depend on the drawing; the
// pass sizes them (app/TakeOffPages.hpp).
inline constexpr int32_t kTakeOffGridCount = 4;
inline constexpr int32_t kFirstTakeOffGrid = kGridCount;
// Every grid of the window: the kind tables, then the take-off grids.
inline constexpr int32_t kViewGridCount = kGridCount + kTakeOffGridCount;

// How a page is laid out on a worksheet (PageLayout).
enum class TSheetForm {
    Summary,       // the thirteen labels: name and count
    NamedByLayer,  // the grid with a column of layer names after its titles
    NamedByGroup,  // the same with layer-group names
    WholeGrid,     // the whole grid, column by column
    DataRows,      // only the rows that hold data, packed
};

// A page of the window, in tab order. Grids 0 .. 4 are the kind tables,
// 5 .. 8 the take-off grids.
struct TPage {
    int32_t Grid = -1;          // its grid (SG1 is 0); -1: the summary labels
    std::u16string_view Title;  // the caption of the panel above the grid
    TSheetForm Form = TSheetForm::Summary;
};

inline constexpr std::array<TPage, 10> kPages = {{
    {-1, u"", TSheetForm::Summary},
    {0, u"レイヤグループ・レイヤ別 要素数", TSheetForm::NamedByLayer},
    {1, u"レイヤグループ別 要素数", TSheetForm::NamedByGroup},
    {2, u"線色別 要素数", TSheetForm::WholeGrid},
    {3, u"線種別 要素数", TSheetForm::WholeGrid},
    {4, u"線幅別 要素数", TSheetForm::DataRows},
    {5, u"ブロック名別 個数", TSheetForm::WholeGrid},
    {6, u"文字別 個数", TSheetForm::WholeGrid},
    {7, u"レイヤ・線色・線種別 線長", TSheetForm::WholeGrid},
    {8, u"レイヤ・色別 ソリッド面積", TSheetForm::WholeGrid},
}};
inline constexpr int32_t kPageCount = static_cast<int32_t>(kPages.size());

}  // namespace jw::app
