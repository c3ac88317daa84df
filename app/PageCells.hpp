// The cells of a page as 現在PageをEXCELへ writes them with the selected cell
// at A1: the page as a table of texts, for the command-line tool and for the
// workbook the window saves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Count.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app {

// The cells of page `page` (0-based, kPages) laid out from A1: one row per
// sheet row from row 1 to the last row written, each exactly as wide as the
// page; a cell that is not written is empty. Empty for a page outside
// kPages.
std::vector<std::vector<std::u16string>> PageCells(int32_t page, const TCountView& view,
                                                   const TJGdata& JG);

}  // namespace jw::app
