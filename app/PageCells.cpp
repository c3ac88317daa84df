/*
 * Replays the ordered writes of LayoutPage, anchored at A1, into a table of texts held in memory.
 */
#include "app/PageCells.hpp"

#include <algorithm>

#include "app/PageLayout.hpp"

namespace jw::app {

std::vector<std::vector<std::u16string>> PageCells(int32_t page, const TCountView& view,
                                                   const TJGdata& JG) {
    std::vector<std::vector<std::u16string>> rows;
    const auto layout = LayoutPage(page, 1, 1, view, JG.LayName, JG.LGrpName);
    if (!layout || !layout->HasPage) return rows;
    const size_t width = static_cast<size_t>(PageWidth(page, view));
    // The height comes from the writes, so a page without writes gives no rows.
    int32_t last = 0;
    for (const TCellWrite& w : layout->Writes) last = std::max(last, w.Row);
    rows.assign(static_cast<size_t>(last), std::vector<std::u16string>(width));
    // Keep the order of the writes: a name must replace the blank written before it.
    for (const TCellWrite& w : layout->Writes) {
        rows[static_cast<size_t>(w.Row - 1)][static_cast<size_t>(w.Col - 1)] = w.Text;
    }
    return rows;
}

}  // namespace jw::app
