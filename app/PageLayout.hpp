// Where the cells of one page go on a worksheet: the range given the text
// format and the ordered list of cell writes, for an anchor cell. Pure: the
// Excel side executes the result, the command-line tool prints it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Count.hpp"

namespace jw::app {

inline constexpr int32_t kPageCount = 6;
inline constexpr int32_t kLastSheetColumn = 702;  // ZZ

// Names written in the first column of page 1, beside Label1 .. Label13.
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

// One cell write: sheet row and column (1-based) and the text put there.
struct TCellWrite {
    int32_t Row = 0;
    int32_t Col = 0;
    std::u16string Text;
};

struct TPageLayout {
    // False for a page index outside 0 .. 5: nothing is formatted or written.
    bool HasPage = false;
    // The rectangle that gets the text number format, as numbers and as the
    // two A1-style references passed to Range.
    int32_t FromCol = 0, FromRow = 0, ToCol = 0, ToRow = 0;
    std::u16string FromRef, ToRef;
    // In the order they must be executed; a cell may be written twice, the
    // later text wins.
    std::vector<TCellWrite> Writes;
};

// Sheet width of a page (0-based index): 2 on page 1, grid columns + 1 on
// pages 2 and 3, grid columns on pages 4 to 6; 0 outside 0 .. 5.
int32_t PageWidth(int32_t page, const TCountView& view);

// Lays out page `page` (0 = summary labels, 1 .. 5 = SG1 .. SG5) with its
// top-left corner at column c0, row r0 (1-based). Layer names (index
// group * 16 + layer) and layer-group names come from the store.
// Returns nullopt, before any write, when the anchor is not a cell (c0 or r0
// below 1), the page's last column would lie beyond column ZZ, or its last
// row number beyond the integer range.
std::optional<TPageLayout> LayoutPage(int32_t page, int32_t c0, int32_t r0, const TCountView& view,
                                      const std::vector<std::u16string>& LayName,
                                      const std::vector<std::u16string>& LGrpName);

}  // namespace jw::app
