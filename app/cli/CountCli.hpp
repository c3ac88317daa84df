// jwcount-cli: reads a temp file as the window does, counts it and prints the
// cells that sending a page to Excel writes, with the selected cell at A1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Count.hpp"
#include "app/PageCells.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app::cli {

// The cells of a page from A1 (app/PageCells.hpp).
using jw::app::PageCells;

// The store and the counts of one run.
struct TRunData {
    TJGdata JG;
    TCountView view;
};

// Runs the tool on `args` (the program name not included). Whatever it prints
// goes to `out` (bytes for stdout) and `err` (bytes for stderr); the result is
// the exit status: 0 on success, 2 on a usage error or an unreadable file,
// in which case `out` stays empty; an unreadable file is named with the
// reason ("jwcount-cli: cannot read FILE: REASON", see ReadFailureReason);
// 1 when the workbook of --xlsx OUT cannot be written ("jwcount-cli: cannot
// write OUT: REASON"), a file already at OUT left as it was. With --draw
// nothing is printed on success; 1 when the page has no rows to draw or OUT
// cannot be written, which is then left as it was.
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
