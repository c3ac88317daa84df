// Selection in a string grid's data area (everything but the fixed title row
// and column): a rectangle spanned by the anchor cell and the focus cell,
// moved by the keys a user expects, and copied out as tab-separated text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/Controls.hpp"

namespace jw::app {

struct TGridCoord {
    int32_t Col = 1;
    int32_t Row = 1;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridSelection {
    TGridCoord Anchor;
    TGridCoord Focus;

    int32_t Left() const { return std::min(Anchor.Col, Focus.Col); }
    int32_t Right() const { return std::max(Anchor.Col, Focus.Col); }
    int32_t Top() const { return std::min(Anchor.Row, Focus.Row); }
    int32_t Bottom() const { return std::max(Anchor.Row, Focus.Row); }
    bool Contains(int32_t col, int32_t row) const {
        return col >= Left() && col <= Right() && row >= Top() && row <= Bottom();
    }
};

enum class GridKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// Moves the focus cell by `key`, clamped to the data area of a grid of
// `cols` x `rows`. Home and End go to the first and last column of the row,
// with ctrl to the first and last cell of the grid; the page keys move by
// `pageRows`. With shift the anchor stays and the selection grows or shrinks;
// without it the selection collapses onto the new focus cell.
void MoveSelection(TGridSelection& sel, int32_t cols, int32_t rows, GridKey key, bool shift,
                   bool ctrl, int32_t pageRows);

// The selected cells as text: cells separated by tabs, rows by CR LF, with no
// line end after the last row.
std::u16string SelectionText(const TStringGrid& grid, const TGridSelection& sel);

}  // namespace jw::app
