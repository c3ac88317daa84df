#include "app/CellBlocks.hpp"

#include <algorithm>
#include <utility>

#include "util/MyFunc.hpp"

namespace jw::app {

namespace {

// A cell written, by its two coordinates in the order of the tiling (row
// then column, or column then row) and the write that gives its text.
struct Cell {
    int32_t major = 0, minor = 0;
    size_t write = 0;
};

// A rectangle in the same terms, ends included.
struct Span {
    int32_t major0 = 0, major1 = 0, minor0 = 0, minor1 = 0;
};

bool Before(const Cell& a, const Cell& b) {
    return a.major != b.major ? a.major < b.major : a.minor < b.minor;
}

// The cells of `writes` sorted in the tiling's order, each once, with its
// last write.
std::vector<Cell> LastWrites(const std::vector<TCellWrite>& writes, bool byRows) {
    std::vector<Cell> cells;
    cells.reserve(writes.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        const TCellWrite& w = writes[i];
        cells.push_back(byRows ? Cell{w.Row, w.Col, i} : Cell{w.Col, w.Row, i});
    }
    std::stable_sort(cells.begin(), cells.end(), Before);
    // Of the writes to one cell the last in the list is the last of its run.
    size_t kept = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i + 1 < cells.size() && !Before(cells[i], cells[i + 1])) continue;
        cells[kept++] = cells[i];
    }
    cells.resize(kept);
    return cells;
}

// Each line's runs of adjacent cells; a run that repeats the one of a span
// ending on the line before extends that span.
std::vector<Span> Tile(const std::vector<Cell>& cells) {
    std::vector<Span> spans;
    std::vector<size_t> open, next;  // spans ending on the line before, and on this one
    int64_t lastMajor = 0;
    size_t i = 0;
    while (i < cells.size()) {
        const int32_t major = cells[i].major;
        if (major != lastMajor + 1) open.clear();
        next.clear();
        size_t k = 0;  // open spans are in the order of their runs
        while (i < cells.size() && cells[i].major == major) {
            size_t j = i;
            while (j + 1 < cells.size() && cells[j + 1].major == major &&
                   int64_t{cells[j + 1].minor} == int64_t{cells[j].minor} + 1) {
                ++j;
            }
            const int32_t minor0 = cells[i].minor, minor1 = cells[j].minor;
            while (k < open.size() && spans[open[k]].minor0 < minor0) ++k;
            if (k < open.size() && spans[open[k]].minor0 == minor0 &&
                spans[open[k]].minor1 == minor1) {
                spans[open[k]].major1 = major;
                next.push_back(open[k++]);
            } else {
                spans.push_back({major, major, minor0, minor1});
                next.push_back(spans.size() - 1);
            }
            i = j + 1;
        }
        std::swap(open, next);
        lastMajor = major;
    }
    return spans;
}

std::u16string A1(int32_t col, int32_t row) {
    return ColumnLetters(col) + IntToText(row);
}

}  // namespace

std::vector<TCellBlock> CellBlocks(std::vector<TCellWrite> writes) {
    std::vector<Cell> rows = LastWrites(writes, true);
    std::vector<Cell> cols = LastWrites(writes, false);
    std::vector<Span> byRows = Tile(rows);
    std::vector<Span> byCols = Tile(cols);
    const bool useRows = byRows.size() <= byCols.size();
    const std::vector<Cell>& cells = useRows ? rows : cols;
    const std::vector<Span>& spans = useRows ? byRows : byCols;

    std::vector<TCellBlock> blocks;
    blocks.reserve(spans.size());
    for (const Span& s : spans) {
        TCellBlock b;
        b.FromRow = useRows ? s.major0 : s.minor0;
        b.ToRow = useRows ? s.major1 : s.minor1;
        b.FromCol = useRows ? s.minor0 : s.major0;
        b.ToCol = useRows ? s.minor1 : s.major1;
        b.FromRef = A1(b.FromCol, b.FromRow);
        b.ToRef = A1(b.ToCol, b.ToRow);
        auto table = std::make_shared<TTextTable>();
        table->Rows = b.ToRow - b.FromRow + 1;
        table->Cols = b.ToCol - b.FromCol + 1;
        table->Texts.resize(static_cast<size_t>(table->Rows) * static_cast<size_t>(table->Cols));
        // Every cell of the span is there: each line of it is a stretch of
        // adjacent entries from its first cell on.
        // (64-bit counters: a span may end on the last row there is.)
        for (int64_t m = s.major0; m <= s.major1; ++m) {
            auto at = std::lower_bound(cells.begin(), cells.end(),
                                       Cell{static_cast<int32_t>(m), s.minor0, 0}, Before);
            for (int64_t n = s.minor0; n <= s.minor1; ++n, ++at) {
                const int64_t r = (useRows ? m : n) - b.FromRow;
                const int64_t c = (useRows ? n : m) - b.FromCol;
                table->Texts[static_cast<size_t>(r) * static_cast<size_t>(table->Cols) +
                             static_cast<size_t>(c)] = std::move(writes[at->write].Text);
            }
        }
        b.Texts = std::move(table);
        blocks.push_back(std::move(b));
    }
    return blocks;
}

}  // namespace jw::app
