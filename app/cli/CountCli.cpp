/*
 * Turns a command line into printed page cells, a table drawn into a reply file, or a workbook.
 * RunCountCli parses the arguments before any file is touched; CountAndWrite then reads and counts
 * the drawing and branches to the output asked for. Results and messages go into the caller's out
 * and err strings, and the return value is the exit code: 0 for success or help, 1 when the page
 * has no rows to draw or the output cannot be written, 2 for misuse, unreadable input or lack of
 * memory. The read observer is shared state that lasts from one run to the next.
 */
#include "app/cli/CountCli.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <string_view>

#include "app/DrawTable.hpp"
#include "app/PageLayout.hpp"
#include "app/Workbook.hpp"
#include "app/cli/ReadFailure.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::app::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: jwcount-cli [--page N] [--csv] FILE\n"
    "       jwcount-cli --draw N X Y FILE OUT\n"
    "       jwcount-cli --xlsx OUT FILE\n"
    "Reads FILE as the element counter reads JWC_TEMP.TXT, counts its entities\n"
    "and prints the cells that sending a page to Excel writes, from cell A1.\n"
    "  --page N  only page N (1 to 10); without it all ten pages in order\n"
    "  --csv     CSV (RFC 4180, UTF-8 with BOM, CR LF) instead of tab-separated\n"
    "            lines (UTF-8, LF)\n"
    "  --draw N X Y FILE OUT\n"
    "            write page N of FILE as a table of lines and texts whose\n"
    "            top-left corner is the point (X, Y) into OUT, as the reply\n"
    "            Jw_cad reads back from JWC_TEMP.TXT\n"
    "  --xlsx OUT  write all ten pages as the workbook OUT (.xlsx, a sheet per\n"
    "            page, every cell text) instead of printing them\n"
    "  --help    show this help\n";

// Consistent only as ParseArgs returns it: with draw the page is 1 to kPageCount, with xlsx it
// stays 0. CountAndWrite relies on this when it indexes kPages by page - 1.
struct Options {
    int32_t page = 0;  // 1 .. kPageCount; 0 for all pages
    bool csv = false;
    bool xlsx = false;
    std::u16string xlsxFile;  // with xlsx
    std::u16string file;
    // --draw: the table's corner and the file the reply goes to.
    bool draw = false;
    // Needed because --draw fills page too, so page != 0 cannot tell that --page was also given,
    // as in "--page 3 --draw 2 0 0 IN OUT".
    bool pageGiven = false;  // --page was given
    double x = 0, y = 0;
    std::u16string out;
};

// A page number: digits only, no sign, no leading zero, 1 .. kPageCount.
std::optional<int32_t> ParsePage(std::u16string_view text) {
    // Two characters at most, so the sum below cannot overflow; the first-digit test refuses "0"
    // and "05". "10" gives 1, then 1 * 10 + 0 = 10.
    if (text.empty() || text.size() > 2 || text[0] < u'1' || text[0] > u'9') return std::nullopt;
    int32_t page = 0;
    for (const char16_t ch : text) {
        if (ch < u'0' || ch > u'9') return std::nullopt;
        page = page * 10 + (ch - u'0');
    }
    if (page > kPageCount) return std::nullopt;
    return page;
}

// A coordinate: optional sign, digits with an optional "." and fraction (or
// a fraction alone), optional exponent; finite.
std::optional<double> ParseCoordinate(std::u16string_view text) {
    size_t i = 0;
    // Moves the shared position i past a run of digits and returns the run's length, so 0 means
    // that no digit stood there.
    const auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == u'.') {
        ++i;
        // Digits on both sides of the point are summed, so "5." and ".5" pass while "." and "-"
        // have none and are refused.
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    // Refuses leftovers such as the "mm" of "1.5mm". Past this point the text holds at least one
    // digit, so text[0] exists.
    if (i != text.size()) return std::nullopt;
    // ASCII only from here; from_chars takes no "+" and reads no locale.
    std::string ascii(text.begin() + (text[0] == u'+' ? 1 : 0), text.end());
    double v = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // The shape alone does not bound the value: "1e999" is well formed, but from_chars reports it
    // as out of range.
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Parses the arguments; nullopt on any misuse.
std::optional<Options> ParseArgs(const std::vector<std::u16string>& args, bool& help) {
    Options o;
    bool haveFile = false;
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::u16string& a = args[i];
        // A lone "-" is too short to be an option and counts as a file name; after "--" a name may
        // begin with a dash.
        if (!onlyFiles && a.size() > 1 && a[0] == u'-') {
            std::u16string pageText;
            if (a == u"--") {
                onlyFiles = true;
                continue;
            } else if (a == u"--help" || a == u"-h") {
                // Ends the parsing at once, with file possibly still empty, so the caller has to
                // test help before using the options. A misuse further left has already returned
                // nullopt.
                help = true;
                return o;
            } else if (a == u"--csv") {
                o.csv = true;
                continue;
            } else if (a == u"--draw") {
                // The option itself and five operands make six. They are taken by position, so in
                // "--draw 2 0 -5 IN OUT" the -5 is read as a coordinate and not as an option. A
                // file name given earlier would clash with the FILE operand.
                if (o.draw || haveFile || args.size() - i < 6) return std::nullopt;
                const auto page = ParsePage(args[i + 1]);
                const auto x = ParseCoordinate(args[i + 2]);
                const auto y = ParseCoordinate(args[i + 3]);
                if (!page || !x || !y || args[i + 5].empty()) return std::nullopt;
                o.draw = true;
                o.page = *page;
                o.x = *x;
                o.y = *y;
                o.file = args[i + 4];
                o.out = args[i + 5];
                haveFile = true;
                // Skips the five operands; the loop's own increment then steps past the option.
                i += 5;
                continue;
            } else if (a == u"--xlsx" || a.starts_with(u"--xlsx=")) {
                if (o.xlsx) return std::nullopt;
                if (a == u"--xlsx") {
                    if (i + 1 >= args.size()) return std::nullopt;
                    o.xlsxFile = args[++i];
                } else {
                    o.xlsxFile = a.substr(7);
                }
                if (o.xlsxFile.empty()) return std::nullopt;
                o.xlsx = true;
                continue;
            } else if (a == u"--page") {
                if (i + 1 >= args.size()) return std::nullopt;
                pageText = args[++i];
            } else if (a.starts_with(u"--page=")) {
                pageText = a.substr(7);
            } else {
                return std::nullopt;
            }
            const auto page = ParsePage(pageText);
            // Catches --page after --draw; the opposite order is caught by pageGiven once all
            // arguments are read.
            if (!page || o.draw) return std::nullopt;
            o.page = *page;
            o.pageGiven = true;
            continue;
        }
        if (haveFile) return std::nullopt;
        o.file = a;
        haveFile = true;
    }
    if (!haveFile || o.file.empty()) return std::nullopt;
    // --draw writes its one page as a drawing: no other page, no CSV.
    if (o.draw && (o.csv || o.pageGiven)) return std::nullopt;
    // The workbook holds every page, as texts: neither option goes with it.
    if (o.xlsx && (o.page != 0 || o.csv)) return std::nullopt;
    if (o.draw && o.xlsx) return std::nullopt;
    return o;
}

// One field of a tab-separated line: tabs and line ends would break the
// line's shape, so they become spaces.
void AppendTsvField(std::string& out, std::u16string_view text) {
    std::string bytes = platform::Utf8Encode(text);
    // Works on the encoded bytes because UTF-8 uses values below 0x80 for ASCII characters alone,
    // so no part of a longer character can match. Each byte becomes one space: a CR LF pair leaves
    // two.
    std::replace_if(
        bytes.begin(), bytes.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; },
        ' ');
    out += bytes;
}

// Quotes a field only when it holds a comma, a quote or a line end, and doubles the quotes inside:
// 5" becomes "5""".
void AppendCsvField(std::string& out, std::u16string_view text) {
    const std::string bytes = platform::Utf8Encode(text);
    if (bytes.find_first_of(",\"\r\n") == std::string::npos) {
        out += bytes;
        return;
    }
    out += '"';
    for (const char ch : bytes) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

// Every row gets a line end, the last one included, and a row without cells gives a blank line.
void AppendBlock(std::string& out, const std::vector<std::vector<std::u16string>>& rows, bool csv) {
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += csv ? ',' : '\t';
            if (csv) {
                AppendCsvField(out, row[c]);
            } else {
                AppendTsvField(out, row[c]);
            }
        }
        out += csv ? "\r\n" : "\n";
    }
}

// Runs after each block has been counted, when set. It stays in force for later runs until
// AfterBlock replaces it; an empty function turns it off.
std::function<void()> g_afterBlock;  // ReadSeam

// Reads the file, counts it and writes the pages into `out`.
int CountAndWrite(const Options& options, std::string& out, std::string& err,
                  std::unique_ptr<TRunData>* keep) {
    // On the heap so that it can be handed to the caller through keep: moving the pointer leaves
    // JG and view where they are. A failure frees it and leaves *keep untouched.
    auto data = std::make_unique<TRunData>();
    TJGdata& JG = data->JG;
    TStoreCount counted;  // each block's entities, counted as they are read
    // Its size before the read tells a file cut short while it was read.
    const std::optional<uint64_t> sizeBefore = FileSizeNow(options.file);
    const auto afterBlock = [&](const TJGdata& d) {
        counted.Follow(d);
        if (g_afterBlock) g_afterBlock();
    };
    if (!JG.OpenTempFile(options.file, afterBlock)) {
        // The name as it was given, bytes that are not UTF-8 included.
        err = "jwcount-cli: cannot read " + platform::FileNameEncode(options.file) + ": " +
              ReadFailureReason(options.file, sizeBefore) + "\n";
        return 2;
    }
    JG.S_Init();

    TCountView& view = data->view;
    SetDesignState(view);
    // Pages 1 to 6 alone need none of the take-off pages.
    view.TakeOffPages = options.page == 0 ||
                        kPages[static_cast<size_t>(options.page - 1)].Grid >= kFirstTakeOffGrid;
    // TakeOffPages has to be set by now. A workbook run has page 0 and so asks for the take-off
    // pages as well.
    CountElements(JG, view, &counted);

    if (options.draw) {
        switch (DrawPageTable(JG, options.page - 1, view, options.x, options.y, options.out)) {
            case TDrawResult::Drawn:
                break;
            case TDrawResult::NoRows:
                err =
                    "jwcount-cli: page " + std::to_string(options.page) + " has no rows to draw\n";
                return 1;
            case TDrawResult::NotSaved:
                err = "jwcount-cli: cannot write " + platform::FileNameEncode(options.out) + "\n";
                return 1;
        }
        if (keep != nullptr) *keep = std::move(data);
        return 0;
    }
    if (options.xlsx) {
        // The workbook holds references to view and JG, read on the writer's threads while it is
        // saved; data outlives the call, so they stay valid. Running out of memory on such a
        // thread is rethrown here when its sheet is collected.
        const std::u16string reason =
            SaveWorkbookReplacing(options.xlsxFile, CountWorkbook(view, JG, WorkbookNow()));
        if (!reason.empty()) {
            err = "jwcount-cli: cannot write " + platform::FileNameEncode(options.xlsxFile) + ": " +
                  platform::Utf8Encode(reason) + "\n";
            return 1;
        }
        if (keep != nullptr) *keep = std::move(data);
        return 0;
    }

    // Once for the whole output, ahead of the first page, since a BOM between pages would become
    // part of a cell.
    if (options.csv) out += "\xEF\xBB\xBF";
    const int32_t first = options.page == 0 ? 1 : options.page;
    const int32_t last = options.page == 0 ? kPageCount : options.page;
    for (int32_t p = first; p <= last; ++p) {
        // Only a run over all pages marks where one begins: CSV by an empty line between pages,
        // tab-separated text by a heading before each. A single page is its bare cells.
        if (options.page == 0) {
            if (options.csv) {
                if (p > first) out += "\r\n";
            } else {
                out += "[Page " + std::to_string(p) + "]\n";
            }
        }
        AppendBlock(out, PageCells(p - 1, view, JG), options.csv);
    }
    if (keep != nullptr) *keep = std::move(data);
    return 0;
}

}  // namespace

int RunCountCli(const std::vector<std::u16string>& args, std::string& out, std::string& err,
                std::unique_ptr<TRunData>* keep) {
    out.clear();
    err.clear();
    bool help = false;
    const auto options = ParseArgs(args, help);
    if (help) {
        out = kUsage;
        return 0;
    }
    if (!options) {
        err = kUsage;
        return 2;
    }

    try {
        return CountAndWrite(*options, out, err, keep);
    } catch (const std::bad_alloc&) {
        // Swapping with an empty string drops the partial pages and gives their buffer back, which
        // clear() need not do, before the message is built. Other exceptions pass on to the
        // caller.
        std::string().swap(out);
        err =
            "jwcount-cli: not enough memory for " + platform::FileNameEncode(options->file) + "\n";
        return 2;
    }
}

void ReadSeam::AfterBlock(std::function<void()> observer) {
    g_afterBlock = std::move(observer);
}

}  // namespace jw::app::cli
