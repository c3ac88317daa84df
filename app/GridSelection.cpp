/*
 * Moves the focus of a grid selection by one key and turns the selected rectangle into text. The
 * functions share only the selection: the first keeps the focus off the title row and column, the
 * second cuts the right and bottom edges to the grid's present size.
 */
#include "app/GridSelection.hpp"

namespace jw::app {

void MoveSelection(TGridSelection& sel, int32_t cols, int32_t rows, GridKey key, bool shift,
                   bool ctrl, int32_t pageRows) {
    // Without a data cell the clamps below would get an upper bound under their lower one, which
    // std::clamp does not allow.
    if (cols < 2 || rows < 2) return;
    TGridCoord f = sel.Focus;
    const int32_t page = std::max(1, pageRows);
    switch (key) {
        case GridKey::Left:
            --f.Col;
            break;
        case GridKey::Right:
            ++f.Col;
            break;
        case GridKey::Up:
            --f.Row;
            break;
        case GridKey::Down:
            ++f.Row;
            break;
        case GridKey::PageUp:
            f.Row -= page;
            break;
        case GridKey::PageDown:
            f.Row += page;
            break;
        case GridKey::Home:
            f.Col = 1;
            if (ctrl) f.Row = 1;
            break;
        case GridKey::End:
            f.Col = cols - 1;
            if (ctrl) f.Row = rows - 1;
            break;
    }
    // With 10 rows, focus row 8 and a page of 5, row 13 comes back as 9.
    f.Col = std::clamp(f.Col, 1, cols - 1);
    f.Row = std::clamp(f.Row, 1, rows - 1);
    sel.Focus = f;
    if (!shift) sel.Anchor = f;
}

std::u16string SelectionText(const TStringGrid& grid, const TGridSelection& sel) {
    std::u16string text;
    const int32_t right = std::min(sel.Right(), grid.ColCount() - 1);
    const int32_t bottom = std::min(sel.Bottom(), grid.RowCount() - 1);
    for (int32_t r = sel.Top(); r <= bottom; ++r) {
        if (r > sel.Top()) text += u"\r\n";
        for (int32_t c = sel.Left(); c <= right; ++c) {
            if (c > sel.Left()) text += u'\t';
            text += grid.Cells(c, r);
        }
    }
    return text;
}

}  // namespace jw::app
