// Portable models of the window's controls. The counting pass, the export and
// the handlers read and write these; the Win32 layer only draws them and
// forwards events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jw::app {

struct TLabel {
    std::u16string Caption;
    bool Enabled = true;
};

struct TButton {
    std::u16string Caption;
    bool Enabled = true;
    bool Visible = true;
};

struct TRadioButton {
    std::u16string Caption;
    bool Checked = false;
    bool Enabled = true;
};

// A string grid: ColCount x RowCount texts, Cells(col, row), both 0-based;
// column 0 and row 0 are the fixed title column and row.
class TStringGrid {
public:
    TStringGrid() = default;
    TStringGrid(int32_t cols, int32_t rows) { SetSize(cols, rows); }

    void SetSize(int32_t cols, int32_t rows) {
        ColCount_ = cols < 0 ? 0 : cols;
        RowCount_ = rows < 0 ? 0 : rows;
        cells_.assign(static_cast<size_t>(ColCount_) * static_cast<size_t>(RowCount_), {});
    }
    int32_t ColCount() const { return ColCount_; }
    int32_t RowCount() const { return RowCount_; }

    // Callers keep col and row inside the grid.
    std::u16string& Cells(int32_t col, int32_t row) { return cells_[Index(col, row)]; }
    const std::u16string& Cells(int32_t col, int32_t row) const { return cells_[Index(col, row)]; }

private:
    size_t Index(int32_t col, int32_t row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(ColCount_) + static_cast<size_t>(col);
    }
    int32_t ColCount_ = 0;
    int32_t RowCount_ = 0;
    std::vector<std::u16string> cells_;
};

}  // namespace jw::app
