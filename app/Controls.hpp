// Portable models of the window's controls. The counting pass, the export and
// the handlers read and write these; the Win32 layer only draws them and
// forwards events.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "util/GrowArray.hpp"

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

struct TCheckBox {
    std::u16string Caption;
    bool Checked = false;
    bool Enabled = true;
};

// A string grid: ColCount x RowCount texts, Cells(col, row), both 0-based;
// column 0 and row 0 are the fixed title column and row. Most cells of the
// large grids stay empty (SG5 has 420,056), so a cell takes text storage only
// once it is written to: until then it is an index of 0.
class TStringGrid {
  public:
    TStringGrid() = default;
    TStringGrid(int32_t cols, int32_t rows) { SetSize(cols, rows); }

    void SetSize(int32_t cols, int32_t rows) {
        ColCount_ = cols < 0 ? 0 : cols;
        RowCount_ = rows < 0 ? 0 : rows;
        const size_t cells = static_cast<size_t>(ColCount_) * static_cast<size_t>(RowCount_);
        slots_.clear();
        slots_.resize(cells);
        texts_.clear();
    }
    int32_t ColCount() const { return ColCount_; }
    int32_t RowCount() const { return RowCount_; }

    // Callers keep col and row inside the grid. A reference stays valid
    // until the next SetSize.
    std::u16string& Cells(int32_t col, int32_t row) {
        uint32_t& slot = slots_[Index(col, row)];
        if (slot == 0) {
            texts_.push_back(std::u16string());
            slot = static_cast<uint32_t>(texts_.size());
        }
        return texts_[slot - 1];
    }
    const std::u16string& Cells(int32_t col, int32_t row) const {
        static const std::u16string empty;
        const uint32_t slot = slots_[Index(col, row)];
        return slot == 0 ? empty : texts_[slot - 1];
    }

  private:
    size_t Index(int32_t col, int32_t row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(ColCount_) + static_cast<size_t>(col);
    }
    int32_t ColCount_ = 0;
    int32_t RowCount_ = 0;
    GrowArray<uint32_t> slots_;  // per cell: 0, or 1 + its index in texts_
    // Only the cells written: a deque never moves its elements as it grows,
    // so references stay valid, and it takes memory as texts come (a grid of
    // 200,000 rows of 18 columns with three cells a row written holds
    // 600,000 texts, not room for 3.6 million).
    std::deque<std::u16string> texts_;
};

// Outer rectangle of the window in screen pixels, frame included.
struct TWindowRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TWindowRect&, const TWindowRect&) = default;
};

struct TGroupBox {
    std::u16string Caption;
    bool Enabled = true;
};

struct TPanel {
    std::u16string Caption;
};

// TabSheet1, TabSheet2, ...: a caption for each page, in tab order.
struct TPageControl {
    int32_t ActivePageIndex = 0;
    std::vector<std::u16string> PageCaptions;
};

struct TTimer {
    bool Enabled = false;
    uint32_t Interval = 1000;
};

// The workbook picker: filter "description|patterns", the folder it opens in
// and the preset file name; after a successful Execute, FileName holds the
// chosen file's full path.
struct TOpenDialog {
    std::u16string Filter;
    std::u16string InitialDir;
    std::u16string FileName;
};

}  // namespace jw::app
