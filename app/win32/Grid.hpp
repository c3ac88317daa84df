// A read-only string grid control that draws a TStringGrid: one fixed title
// row and column that stay while the rest scrolls, grid lines, a cell range
// selected with the mouse or the keyboard, column widths dragged at the title
// row's borders, and Ctrl+C to copy the selection as tab-separated text.
// Only the visible cells are drawn, so the size of the grid does not matter.
#pragma once

#include <windows.h>

#include <vector>

#include "app/Controls.hpp"
#include "app/GridSelection.hpp"

namespace jw::app::win32 {

class GridView {
  public:
    static void Register(HINSTANCE instance);
    // The control owns itself and goes with its window.
    static GridView* Create(HWND parent, int id, TStringGrid& model, HFONT font);

    HWND Handle() const { return hwnd_; }
    // Redraws after the model's cells changed.
    void Refresh();
    // The width of a column, as if the user had dragged its border.
    void SetColWidth(int col, int width);

  private:
    GridView(TStringGrid& model, HFONT font) : model_(model), font_(font) {}
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);

    int ColWidth(int col) const;
    int RowStep() const { return rowHeight_ + 1; }
    int VisibleRows() const;  // data rows that fit fully
    int MaxTopRow() const;
    int MaxLeftCol() const;
    int ColX(int col) const;  // left edge of a visible column, -1 when hidden
    bool CellAt(int x, int y, TGridCoord& cell) const;
    int SizingBorderAt(int x, int y) const;  // column whose right border is at x, or -1

    void ScrollTo(int top, int left);
    void UpdateScrollBars();
    void EnsureVisible(TGridCoord cell);
    void OnScroll(int bar, WORD code);
    void OnKey(WPARAM key);
    void OnPaint();
    void CopySelection();

    HWND hwnd_ = nullptr;
    TStringGrid& model_;
    HFONT font_;
    std::vector<int> widths_;
    int rowHeight_ = 24;
    int topRow_ = 1;
    int leftCol_ = 1;
    TGridSelection sel_;
    bool selecting_ = false;
    int sizingCol_ = -1;
    int sizingStartX_ = 0;
    int sizingStartWidth_ = 0;
    int wheelRest_ = 0;
};

}  // namespace jw::app::win32
