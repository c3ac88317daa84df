// jwcount-cli: reads a temp file as the window does, counts it and prints the
// cells that sending a page to Excel writes, with the selected cell at A1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Count.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app::cli {

// The cells of page `page` (0-based) laid out from A1: one row per sheet row
// from row 1 to the last row written, each exactly as wide as the page; a
// cell that is not written is empty. Empty for a page outside 0 .. 5.
std::vector<std::vector<std::u16string>> PageCells(int32_t page, const TCountView& view,
                                                   const TJGdata& JG);

// Runs the tool on `args` (the program name not included). Whatever it prints
// goes to `out` (bytes for stdout) and `err` (bytes for stderr); the result is
// the exit status: 0 on success, 2 on a usage error or an unreadable file,
// in which case `out` stays empty.
int RunCountCli(const std::vector<std::u16string>& args, std::string& out, std::string& err);

}  // namespace jw::app::cli
