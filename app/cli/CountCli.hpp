// jwcount-cli: reads a temp file as the window does, counts it and prints the
// cells that sending a page to Excel writes, with the selected cell at A1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// The store and the counts of one run.
struct TRunData {
    TJGdata JG;
    TCountView view;
};

// Runs the tool on `args` (the program name not included). Whatever it prints
// goes to `out` (bytes for stdout) and `err` (bytes for stderr); the result is
// the exit status: 0 on success, 2 on a usage error or an unreadable file,
// in which case `out` stays empty; an unreadable file is named with the
// reason ("jwcount-cli: cannot read FILE: REASON", see ReadFailureReason).
// When `keep` is given, the run's store and counts are handed to it instead
// of being freed: a process that ends right after the run leaves them to the
// system, which takes the pages back in one sweep, faster than freeing the
// store list by list.
int RunCountCli(const std::vector<std::u16string>& args, std::string& out, std::string& err,
                std::unique_ptr<TRunData>* keep = nullptr);

namespace ReadSeam {
// Tests: `observer` runs each time a block of the file has been read into
// the store (empty: none), so that a test can change the file mid-read.
void AfterBlock(std::function<void()> observer);
}  // namespace ReadSeam

}  // namespace jw::app::cli
