/*
 * Turns one page of the counts into a rectangle to format and an ordered list of cell writes.
 * LayoutPage checks the page, the anchor and the extent, then passes a Sheet wrapped around the
 * result to the routine that the page's Form selects. Each routine calls Format before its first
 * write, because Format also reserves the room for the writes. PageWidth feeds the column check,
 * so it has to agree with the width each routine lays out.
 */
#include "app/PageLayout.hpp"

#include <limits>

#include "util/MyFunc.hpp"

namespace jw::app {

namespace {

// The length below counts the five UTF-16 units of this mark, colon included; change both
// together.
constexpr std::u16string_view kCountMark = u"データ数：";
constexpr int32_t kCountMarkLength = 5;

std::u16string A1(int32_t col, int32_t row) {
    return ColumnLetters(col) + IntToText(row);
}

class Sheet {
  public:
    explicit Sheet(TPageLayout& out) : out_(out) {}

    void Format(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
        out_.FromCol = c1;
        out_.FromRow = r1;
        out_.ToCol = c2;
        out_.ToRow = r2;
        out_.FromRef = A1(c1, r1);
        out_.ToRef = A1(c2, r2);
        // Every cell of the rectangle is written once, a few twice.
        if (c2 >= c1 && r2 >= r1) {
            // One more write per row than there are columns, which covers the second write to a
            // name cell: 5 columns by 3 rows reserve 18.
            const size_t rows = static_cast<size_t>(r2) - static_cast<size_t>(r1) + 1;
            out_.Writes.reserve((static_cast<size_t>(c2) - static_cast<size_t>(c1) + 2) * rows);
        }
    }
    void Write(int32_t row, int32_t col, std::u16string text) {
        out_.Writes.push_back({row, col, std::move(text)});
    }

  private:
    // Borrowed: the layout must outlive the Sheet that fills it.
    TPageLayout& out_;
};

void LaySummary(Sheet& sheet, int32_t c0, int32_t r0, const TCountView& view) {
    sheet.Format(c0, r0, c0 + 1, r0 + (kLabelCount - 1));
    for (int32_t i = 0; i < kLabelCount; ++i) {
        sheet.Write(r0 + i, c0, std::u16string(kSummaryNames[static_cast<size_t>(i)]));
    }
    for (int32_t i = 0; i < kLabelCount; ++i) {
        const std::u16string& caption = view.Label[static_cast<size_t>(i)].Caption;
        // Only the text behind the mark is copied, from position 5 when the mark stands at 0. A
        // caption without the mark gets no write.
        const int32_t p = TextPos(kCountMark, caption);
        if (p >= 0) sheet.Write(r0 + i, c0 + 1, TextFrom(caption, p + kCountMarkLength));
    }
}

// Pages 2 and 3: the grid with a column of names after its title column.
void LayNamedGrid(Sheet& sheet, int32_t c0, int32_t r0, const TStringGrid& g, bool byLayer,
                  const std::vector<std::u16string>& LayName,
                  const std::vector<std::u16string>& LGrpName) {
    const int32_t nc = g.ColCount();
    const int32_t nr = g.RowCount();
    sheet.Format(c0, r0, c0 + nc, r0 + (nr - 1));
    sheet.Write(r0, c0 + 1, u"名前");
    for (int32_t r = 1; r < nr; ++r) {
        const std::u16string& t = g.Cells(0, r);
        sheet.Write(r0 + r, c0, t);
        // The blank goes first, so a row whose title yields no name still gets an empty text; a
        // name found below overrides it.
        sheet.Write(r0 + r, c0 + 1, std::u16string());
        if (TextPos(u"計", t) != -1 || TextLength(t) != 3) continue;
        if (byLayer) {
            // Characters 0 and 2 are the hex digits of group and layer: "1-A" gives 16 * 1 + 10 =
            // 26.
            const int32_t grp = HexDigitValue(t[0]);
            const int32_t lay = HexDigitValue(t[2]);
            const int32_t idx = grp < 0 || lay < 0 ? -1 : 16 * grp + lay;
            if (idx >= 0 && static_cast<size_t>(idx) < LayName.size()) {
                sheet.Write(r0 + r, c0 + 1, LayName[static_cast<size_t>(idx)]);
            }
        } else {
            // A group title carries its single hex digit in the middle, so B there gives index 11.
            const int32_t idx = HexDigitValue(t[1]);
            if (idx >= 0 && static_cast<size_t>(idx) < LGrpName.size()) {
                sheet.Write(r0 + r, c0 + 1, LGrpName[static_cast<size_t>(idx)]);
            }
        }
    }
    // Grid column c lands one column further right to make room for the names; row 0 is included.
    for (int32_t c = 1; c < nc; ++c) {
        for (int32_t r = 0; r < nr; ++r) sheet.Write(r0 + r, c0 + 1 + c, g.Cells(c, r));
    }
}

// Pages 4 and 5 and the take-off pages 7 to 10: the whole grid, column by
// column.
void LayWholeGrid(Sheet& sheet, int32_t c0, int32_t r0, const TStringGrid& g) {
    const int32_t nc = g.ColCount();
    const int32_t nr = g.RowCount();
    sheet.Format(c0, r0, c0 + nc - 1, r0 + (nr - 1));
    for (int32_t c = 0; c < nc; ++c) {
        for (int32_t r = 0; r < nr; ++r) sheet.Write(r0 + r, c0 + c, g.Cells(c, r));
    }
}

// Column 0 is ignored, since a title alone does not make a row count as data.
bool RowHasData(const TStringGrid& g, int32_t r) {
    for (int32_t c = 1; c < g.ColCount(); ++c) {
        if (!g.Cells(c, r).empty()) return true;
    }
    return false;
}

// Page 6: only the rows that hold data, packed one below the other.
void LayDataRows(Sheet& sheet, int32_t c0, int32_t r0, const TStringGrid& g) {
    const int32_t nc = g.ColCount();
    const int32_t nr = g.RowCount();
    // The rows are collected before anything is written because Format needs their number. If rows
    // 0, 3 and 7 hold data, they land on r0, r0 + 1 and r0 + 2.
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < nr; ++r) {
        if (RowHasData(g, r)) rows.push_back(r);
    }
    const int32_t n = static_cast<int32_t>(rows.size());
    sheet.Format(c0, r0, c0 + nc - 1, r0 + (n - 1));
    int32_t k = 0;
    for (const int32_t r : rows) {
        for (int32_t c = 0; c < nc; ++c) sheet.Write(r0 + k, c0 + c, g.Cells(c, r));
        ++k;
    }
}

}  // namespace

int32_t PageWidth(int32_t page, const TCountView& view) {
    if (page < 0 || page >= kPageCount) return 0;
    const TPage& p = kPages[static_cast<size_t>(page)];
    switch (p.Form) {
        // Answered without touching SG, because a page may have a negative Grid.
        case TSheetForm::Summary:
            return 2;
        case TSheetForm::NamedByLayer:
        case TSheetForm::NamedByGroup:
            return view.SG[static_cast<size_t>(p.Grid)].ColCount() + 1;
        case TSheetForm::WholeGrid:
        case TSheetForm::DataRows:
            break;
    }
    return view.SG[static_cast<size_t>(p.Grid)].ColCount();
}

std::optional<TPageLayout> LayoutPage(int32_t page, int32_t c0, int32_t r0, const TCountView& view,
                                      const std::vector<std::u16string>& LayName,
                                      const std::vector<std::u16string>& LGrpName) {
    TPageLayout out;
    // An unknown page is an empty layout, not a failure, and this holds even for a bad anchor
    // because the page is tested first.
    if (page < 0 || page >= kPageCount) return out;
    if (c0 < 1 || r0 < 1) return std::nullopt;
    // Widths are small; the sum cannot overflow for any anchor that passes.
    if (c0 > kLastSheetColumn || PageWidth(page, view) - 1 > kLastSheetColumn - c0) {
        return std::nullopt;
    }
    // No row number of the page may pass the largest integer.
    const TPage& p = kPages[static_cast<size_t>(page)];
    // For a page of data rows this is the full grid height, an upper limit on the rows really
    // written.
    const int32_t rows = p.Grid < 0 ? kLabelCount : view.SG[static_cast<size_t>(p.Grid)].RowCount();
    if (r0 - 1 > std::numeric_limits<int32_t>::max() - rows) return std::nullopt;

    out.HasPage = true;
    Sheet sheet(out);
    switch (p.Form) {
        case TSheetForm::Summary:
            LaySummary(sheet, c0, r0, view);
            break;
        case TSheetForm::NamedByLayer:
        case TSheetForm::NamedByGroup:
            LayNamedGrid(sheet, c0, r0, view.SG[static_cast<size_t>(p.Grid)],
                         p.Form == TSheetForm::NamedByLayer, LayName, LGrpName);
            break;
        case TSheetForm::WholeGrid:
            LayWholeGrid(sheet, c0, r0, view.SG[static_cast<size_t>(p.Grid)]);
            break;
        case TSheetForm::DataRows:
            LayDataRows(sheet, c0, r0, view.SG[static_cast<size_t>(p.Grid)]);
            break;
    }
    return out;
}

}  // namespace jw::app
