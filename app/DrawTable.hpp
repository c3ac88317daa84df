// The page on view drawn into the drawing: its cells (as 現在PageをEXCELへ
// writes them from A1) become a table of ruled lines and texts, written with
// the store's command writer as the reply Jw_cad reads back from
// JWC_TEMP.TXT.
//
// The table's top-left corner is a point of the drawing and it grows
// downward (the drawing's y axis points up). Rows are 1.6 text heights
// apart; each row's texts share one baseline, set 0.3 text heights above the
// row's lower line so that they sit in the middle of the row. A column is as
// wide as its widest text plus a margin of one half-width character on each
// side; numbers end at the column's right margin, every other text starts at
// its left margin. The lines: the outer frame, one under the header row
// (pages with a header, when rows follow it) and one between each two
// columns, the full height of the table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Count.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app {

// Text height on paper, mm, and the row pitch in text heights.
inline constexpr double kTableTextHeight = 2.5;
inline constexpr double kTableRowPitch = 1.6;

using TCellRows = std::vector<std::vector<std::u16string>>;

// Width of a text in half-width characters: one for each code unit below
// U+0080 (ASCII) and each half-width katakana U+FF61 .. U+FF9F, two for
// every other character ("full-width"), a surrogate pair counting as one
// character.
int64_t HalfWidthUnits(std::u16string_view text);

// A number as the pages write it: an optional "-", digits, and optionally
// "." and digits.
bool IsNumberText(std::u16string_view text);

// The text height in drawing units: kTableTextHeight times the scale of the
// current layer group, or kTableTextHeight itself when the drawing's
// coordinates are paper ones ("bz"). A scale that is not a positive number
// counts as 1.
double TableTextHeight(const TJGdata& JG);

struct TTableLine {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TTableText {
    double X = 0, Y = 0;  // start of the baseline
    std::u16string Text;
    int32_t Row = 0, Col = 0;
};

struct TTableDrawing {
    double H = 0;              // text height (and character width)
    std::vector<double> ColX;  // the columns' edges, left to right: columns + 1
    std::vector<double> RowY;  // the rows' edges, top to bottom: rows + 1
    std::vector<TTableLine> Lines;
    std::vector<TTableText> Texts;  // row by row, left to right
};

// The table of `cells` with its top-left corner at (x, y) and text height
// `h`. `header`: the first row is a header row, ruled off from the rest.
// Cells that hold nothing but spaces get no text.
TTableDrawing LayoutTable(const TCellRows& cells, double x, double y, double h, bool header);

// Replaces the writer's buffer by the table: "bz" when the drawing has it,
// line colour 1, line type 1, the lines, text kind 0 of width and height
// kTableTextHeight (text sizes are paper millimetres at any scale; H is
// that size in drawing units) in colour 1, the texts ("ch", direction (1, 0)). Nothing selects a
// layer group or layer: the host puts it all on its current layer.
void WriteTable(TJGdata& JG, const TTableDrawing& table);

enum class TDrawResult {
    Drawn,     // the reply was saved
    NoRows,    // the page has no cells to draw: nothing written
    NotSaved,  // the file could not be written: it is left as it was
};

// Draws page `page` (0-based, kPages) with its top-left corner at (x, y)
// and saves the reply as `file` with SaveTempFile. The page of the summary
// labels (0) has no header row; every other page's first row is one.
TDrawResult DrawPageTable(TJGdata& JG, int32_t page, const TCountView& view, double x, double y,
                          const std::u16string& file);

}  // namespace jw::app
