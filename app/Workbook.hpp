// The counts as an .xlsx workbook written without Excel: one sheet per page,
// each holding the cells 現在PageをEXCELへ writes for it at A1, every cell a
// text cell with the text number format ("@").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Count.hpp"
#include "app/PageLayout.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app {

// A sheet's cells as the writes that make them, from A1 (row and column
// 1-based), in any order; of two writes to one cell the later wins, and a
// cell whose last text is empty is not written.
using TSheetWrites = std::vector<TCellWrite>;

struct TWorkbook {
    // The sheets in order, by name; SheetWrites(i) gives sheet i's cells when
    // it is about to be written, so that only a page or two are held at a
    // time. It is called on a thread of the writer's own, one sheet ahead of
    // the one being written, and must only read what it shares.
    std::vector<std::u16string> SheetNames;
    std::function<TSheetWrites(size_t)> SheetWrites;
    // The document properties: the drawing's file (the file= line) as the
    // title, and the time it was made (seconds since 1970, UTC).
    std::u16string Title;
    int64_t Created = 0;
};

// Excel's limit on a sheet name, in UTF-16 code units.
inline constexpr size_t kSheetNameMax = 31;

// A sheet name Excel takes for `title`: the characters it forbids
// ([ ] : * ? / \) and line breaks become "_", a quote at either end is
// dropped, the name is cut at 31 code units (never inside a surrogate pair)
// and made unique among `taken` without regard to case by a suffix " (2)",
// " (3)", ...; an empty result is "Sheet" with that suffix rule.
std::u16string SheetNameFor(std::u16string_view title, const std::vector<std::u16string>& taken);

// The workbook of the counted drawing: the ten pages of kPages, named after
// their titles (page 1 要素数), their cells the writes of the page laid out at A1
// (LayoutPage), so the cells PageCells gives.
TWorkbook CountWorkbook(const TCountView& view, const TJGdata& JG, int64_t created);

// Writes the workbook to `path`, creating or truncating it. Empty on success,
// else why it failed (the system's words where it gave any). A failed write
// may leave a partial file at `path`.
std::u16string WriteWorkbook(const std::u16string& path, const TWorkbook& book);

// The temporary file a save writes beside `path` before it takes its place.
std::u16string WorkbookTempFile(const std::u16string& path);
// Puts the complete file `from` in the place of `to`, replacing a file there.
// Empty on success, else the system's reason.
std::u16string ReplaceWorkbookFile(const std::u16string& from, const std::u16string& to);
// Writes the workbook beside `path` and then puts it in path's place, so that
// a failure leaves a file already at `path` as it was and removes the
// partial one. Empty on success, else the reason.
std::u16string SaveWorkbookReplacing(const std::u16string& path, const TWorkbook& book);

// The seconds since 1970 now.
int64_t WorkbookNow();

}  // namespace jw::app
