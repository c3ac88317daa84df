// Portable models of the window's controls. The counting pass, the export and
// the handlers read and write these; the Win32 layer only draws them and
// forwards events.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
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
    // What a grid can show instead of written texts: a table whose cells
    // are made when they are read (a page of 200,000 rows keeps its rows,
    // not millions of texts).
    class Source {
      public:
        virtual ~Source() = default;
        virtual int32_t Rows() const = 0;
        // Called with col and row inside the grid.
        virtual std::u16string Text(int32_t col, int32_t row) const = 0;
    };

    TStringGrid() = default;
    TStringGrid(int32_t cols, int32_t rows) { SetSize(cols, rows); }

    void SetSize(int32_t cols, int32_t rows) {
        ColCount_ = cols < 0 ? 0 : cols;
        RowCount_ = rows < 0 ? 0 : rows;
        const size_t cells = static_cast<size_t>(ColCount_) * static_cast<size_t>(RowCount_);
        source_.reset();
        slots_.clear();
        slots_.resize(cells);
        texts_.clear();
    }
    // The grid `cols` wide and as high as `source`, its texts those of
    // `source`.
    void SetSource(int32_t cols, std::shared_ptr<const Source> source) {
        SetSize(0, 0);
        ColCount_ = cols < 0 ? 0 : cols;
        RowCount_ = source->Rows();
        source_ = std::move(source);
    }
    int32_t ColCount() const { return ColCount_; }
    int32_t RowCount() const { return RowCount_; }

    // Callers keep col and row inside the grid. A reference stays valid
    // until the next SetSize. Writing into a grid that shows a source
    // first turns its texts into written ones.
    std::u16string& Cells(int32_t col, int32_t row) {
        if (source_) Materialize();
        uint32_t& slot = slots_[Index(col, row)];
        if (slot == 0) {
            texts_.push_back(std::u16string());
            slot = static_cast<uint32_t>(texts_.size());
        }
        return texts_[slot - 1];
    }
    std::u16string Cells(int32_t col, int32_t row) const {
        if (source_) return source_->Text(col, row);
        const uint32_t slot = slots_[Index(col, row)];
        return slot == 0 ? std::u16string() : texts_[slot - 1];
    }

  private:
    size_t Index(int32_t col, int32_t row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(ColCount_) + static_cast<size_t>(col);
    }
    void Materialize() {
        const std::shared_ptr<const Source> source = std::move(source_);
        const int32_t cols = ColCount_, rows = RowCount_;
        SetSize(cols, rows);
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < cols; ++c) {
                std::u16string t = source->Text(c, r);
                if (!t.empty()) Cells(c, r) = std::move(t);
            }
        }
    }
    int32_t ColCount_ = 0;
    int32_t RowCount_ = 0;
    std::shared_ptr<const Source> source_;
    GrowArray<uint32_t> slots_;  // per cell: 0, or 1 + its index in texts_
    // Only the cells written: a deque never moves its elements as it grows,
    // so references stay valid, and it takes memory as texts come.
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
