/*
 * Turns the cells of a page into a ruled table and saves it as the reply file. DrawPageTable
 * fetches the cells, LayoutTable works out every line and text position without touching the
 * store, and WriteTable sends the result through the store's command writer. Column widths and
 * right alignment both rest on HalfWidthUnits, so a change to its measure moves both together.
 */
#include "app/DrawTable.hpp"

#include <algorithm>
#include <cmath>

#include "app/PageCells.hpp"
#include "util/MyFunc.hpp"

namespace jw::app {

// Half a surrogate pair standing alone still counts as 2, as does any other full-width code unit.
int64_t HalfWidthUnits(std::u16string_view text) {
    int64_t units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) {
            units += 1;
            continue;
        }
        units += 2;
        // The low half of a pair belongs to the character just counted.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
    }
    return units;
}

// Decides alignment in LayoutTable. "-12.5" passes; an empty text, "-", "5.", ".5" and "1,000" do
// not, and neither does a number with spaces around it.
bool IsNumberText(std::u16string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == u'-') ++i;
    const auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
        return i > from;
    };
    if (!digits()) return false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

double TableTextHeight(const TJGdata& JG) {
    if (JG.Zusun) return kTableTextHeight;
    // The clamp keeps a group number outside 0 .. 15 from indexing past the scales.
    const double scale = JG.LGrpScale[static_cast<size_t>(std::clamp(JG.CurLGrp, 0, 15))];
    return kTableTextHeight * (std::isfinite(scale) && scale > 0 ? scale : 1.0);
}

// With h = 2.5 a half-width character is 1.25 wide and rows are 4 apart, so a column whose widest
// text has 4 units is 4 * 1.25 + 2 * 1.25 = 7.5 wide. Rows may differ in length; the longest sets
// the number of columns.
TTableDrawing LayoutTable(const TCellRows& cells, double x, double y, double h, bool header) {
    TTableDrawing t;
    t.H = h;
    const double unit = h / 2;   // one half-width character
    const double margin = unit;  // on each side of a column's texts
    const double pitch = kTableRowPitch * h;
    size_t cols = 0;
    for (const auto& row : cells) cols = std::max(cols, row.size());
    const auto has = [](const std::u16string& s) { return !StripSpaces(s).empty(); };

    // Cells of spaces alone do not widen a column; one with no other cells keeps just its two
    // margins.
    std::vector<int64_t> widest(cols, 0);
    for (const auto& row : cells)
        for (size_t c = 0; c < row.size(); ++c)
            if (has(row[c])) widest[c] = std::max(widest[c], HalfWidthUnits(row[c]));
    t.ColX.push_back(x);
    for (size_t c = 0; c < cols; ++c)
        t.ColX.push_back(t.ColX.back() + static_cast<double>(widest[c]) * unit + 2 * margin);
    for (size_t r = 0; r <= cells.size(); ++r) t.RowY.push_back(y - static_cast<double>(r) * pitch);
    // The edges are filled in by now, at least the starting corner, but an empty table gets no
    // lines or texts.
    if (cells.empty() || cols == 0) return t;

    const double left = t.ColX.front(), right = t.ColX.back();
    const double top = t.RowY.front(), bottom = t.RowY.back();
    t.Lines.push_back({left, top, right, top});
    t.Lines.push_back({right, top, right, bottom});
    t.Lines.push_back({right, bottom, left, bottom});
    t.Lines.push_back({left, bottom, left, top});
    // With a single row, RowY[1] is the bottom edge and the rule would repeat the frame.
    if (header && cells.size() > 1) t.Lines.push_back({left, t.RowY[1], right, t.RowY[1]});
    for (size_t c = 1; c < cols; ++c) t.Lines.push_back({t.ColX[c], top, t.ColX[c], bottom});

    for (size_t r = 0; r < cells.size(); ++r) {
        // RowY[r + 1] is the row's lower edge. At h = 2.5 the baseline lies (4 - 2.5) / 2 = 0.75
        // above it, leaving the same gap over the text.
        const double baseline = t.RowY[r + 1] + (pitch - h) / 2;
        for (size_t c = 0; c < cells[r].size(); ++c) {
            const std::u16string& s = cells[r][c];
            if (!has(s)) continue;
            const double tx = IsNumberText(s) ? t.ColX[c + 1] - margin -
                                                    static_cast<double>(HalfWidthUnits(s)) * unit
                                              : t.ColX[c] + margin;
            t.Texts.push_back({tx, baseline, s, static_cast<int32_t>(r), static_cast<int32_t>(c)});
        }
    }
    return t;
}

// Stopping and initialising come first so that the buffer holds this table alone, and "bz" goes
// ahead of the coordinates it applies to.
void WriteTable(TJGdata& JG, const TTableDrawing& table) {
    JG.StopJwwGaibu();
    JG.S_Init();
    if (JG.Zusun) JG.SendMem(u"bz");
    JG.S_Col(1, 0);
    JG.S_Ltp(1, 0);
    for (const TTableLine& l : table.Lines) JG.S_Line(l.X1, l.Y1, l.X2, l.Y2);
    if (table.Texts.empty()) return;
    // The host takes text sizes in millimetres on paper at every scale;
    // the layout is in drawing units, H being that size at the scale.
    JG.S_Mjs(0, kTableTextHeight, kTableTextHeight, 0, 1, 0);
    for (const TTableText& t : table.Texts) JG.S_Text(0, t.X, t.Y, 1, 0, t.Text);
}

// A page without cells returns before WriteTable, so the writer's buffer keeps what it held.
TDrawResult DrawPageTable(TJGdata& JG, int32_t page, const TCountView& view, double x, double y,
                          const std::u16string& file) {
    const TCellRows cells = PageCells(page, view, JG);
    if (cells.empty()) return TDrawResult::NoRows;
    WriteTable(JG, LayoutTable(cells, x, y, TableTextHeight(JG), page != 0));
    const bool saved = JG.SaveTempFile(file);
    // What was not saved is not kept for a later save either.
    if (!saved) JG.StopJwwGaibu();
    return saved ? TDrawResult::Drawn : TDrawResult::NotSaved;
}

}  // namespace jw::app
