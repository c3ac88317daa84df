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

inline constexpr int32_t kLastSheetColumn = 702;  // ZZ

// One cell write: sheet row and column (1-based) and the text put there.
struct TCellWrite {
    int32_t Row = 0;
    int32_t Col = 0;
    std::u16string Text;
};

struct TPageLayout {
    // False for a page index outside the pages: nothing is formatted or written.
    bool HasPage = false;
    // The rectangle that gets the text number format, as numbers and as the
    // two A1-style references passed to Range.
    int32_t FromCol = 0, FromRow = 0, ToCol = 0, ToRow = 0;
    std::u16string FromRef, ToRef;
    // In the order they must be executed; a cell may be written twice, the
    // later text wins.
    std::vector<TCellWrite> Writes;
};

// Sheet width of a page (0-based index, kPages): 2 for the summary, grid
// columns + 1 with a column of names, grid columns otherwise; 0 outside the
// pages.
int32_t PageWidth(int32_t page, const TCountView& view);

// Lays out page `page` (kPages: 0 = summary labels, 1 .. 9 = SG1 .. SG9) with its
// top-left corner at column c0, row r0 (1-based). Layer names (index
// group * 16 + layer) and layer-group names come from the store.
// Returns nullopt, before any write, when the anchor is not a cell (c0 or r0
// below 1), the page's last column would lie beyond column ZZ, or its last
// row number beyond the integer range.
std::optional<TPageLayout> LayoutPage(int32_t page, int32_t c0, int32_t r0, const TCountView& view,
                                      const std::vector<std::u16string>& LayName,
                                      const std::vector<std::u16string>& LGrpName);

}  // namespace jw::app
