#include "app/cli/CountCli.hpp"

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <string_view>

#include "app/PageLayout.hpp"
#include "app/Workbook.hpp"
#include "app/cli/ReadFailure.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::app::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: jwcount-cli [--page N] [--csv] FILE\n"
    "       jwcount-cli --xlsx OUT FILE\n"
    "Reads FILE as the element counter reads JWC_TEMP.TXT, counts its entities\n"
    "and prints the cells that sending a page to Excel writes, from cell A1.\n"
    "  --page N  only page N (1 to 10); without it all ten pages in order\n"
    "  --csv     CSV (RFC 4180, UTF-8 with BOM, CR LF) instead of tab-separated\n"
    "            lines (UTF-8, LF)\n"
    "  --xlsx OUT  write all ten pages as the workbook OUT (.xlsx, a sheet per\n"
    "            page, every cell text) instead of printing them\n"
    "  --help    show this help\n";

struct Options {
    int32_t page = 0;  // 1 .. kPageCount; 0 for all pages
    bool csv = false;
    bool xlsx = false;
    std::u16string xlsxFile;  // with xlsx
    std::u16string file;
};

// Parses the arguments; nullopt on any misuse.
std::optional<Options> ParseArgs(const std::vector<std::u16string>& args, bool& help) {
    Options o;
    bool haveFile = false;
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::u16string& a = args[i];
        if (!onlyFiles && a.size() > 1 && a[0] == u'-') {
            std::u16string pageText;
            if (a == u"--") {
                onlyFiles = true;
                continue;
            } else if (a == u"--help" || a == u"-h") {
                help = true;
                return o;
            } else if (a == u"--csv") {
                o.csv = true;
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
            // Digits only, no sign, no leading zero.
            if (pageText.empty() || pageText.size() > 2 || pageText[0] < u'1' ||
                pageText[0] > u'9') {
                return std::nullopt;
            }
            int32_t page = 0;
            for (const char16_t ch : pageText) {
                if (ch < u'0' || ch > u'9') return std::nullopt;
                page = page * 10 + (ch - u'0');
            }
            if (page > kPageCount) return std::nullopt;
            o.page = page;
            continue;
        }
        if (haveFile) return std::nullopt;
        o.file = a;
        haveFile = true;
    }
    if (!haveFile || o.file.empty()) return std::nullopt;
    // The workbook holds every page, as texts: neither option goes with it.
    if (o.xlsx && (o.page != 0 || o.csv)) return std::nullopt;
    return o;
}

// One field of a tab-separated line: tabs and line ends would break the
// line's shape, so they become spaces.
void AppendTsvField(std::string& out, std::u16string_view text) {
    std::string bytes = platform::Utf8Encode(text);
    std::replace_if(
        bytes.begin(), bytes.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; },
        ' ');
    out += bytes;
}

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

std::function<void()> g_afterBlock;  // ReadSeam

// Reads the file, counts it and writes the pages into `out`.
int CountAndWrite(const Options& options, std::string& out, std::string& err,
                  std::unique_ptr<TRunData>* keep) {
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
    CountElements(JG, view, &counted);

    if (options.xlsx) {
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
    if (options.csv) out += "\xEF\xBB\xBF";
    const int32_t first = options.page == 0 ? 1 : options.page;
    const int32_t last = options.page == 0 ? kPageCount : options.page;
    for (int32_t p = first; p <= last; ++p) {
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
