// The cells of a page as rectangles of texts, so that one Range.Value call
// writes a whole rectangle instead of two calls writing each cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Automation.hpp"
#include "app/PageLayout.hpp"

namespace jw::app {

// One rectangle of sheet cells (1-based rows and columns, corners
// included) and the texts it receives, row by row.
struct TCellBlock {
    int32_t FromRow = 0, FromCol = 0, ToRow = 0, ToCol = 0;
    // The corners as A1-style references, the two arguments of Range.
    std::u16string FromRef, ToRef;
    std::shared_ptr<const TTextTable> Texts;
};

// The cells that `writes` reach, as rectangles: every cell written lies in
// exactly one block and gets the text of its last write; a cell that no
// write reaches lies in no block. The blocks are the fewer of two tilings:
// the runs of adjacent cells of each row, each joined with the same run of
// the rows below it; or the same by columns (rows win a tie). For the shapes
// of the pages (a rectangle, a rectangle short of one corner, a full column
// beside one with gaps) that is the fewest blocks there can be. The blocks
// come in the order of their top-left cells, by row (by column when the
// columns' tiling was taken).
std::vector<TCellBlock> CellBlocks(std::vector<TCellWrite> writes);

}  // namespace jw::app
