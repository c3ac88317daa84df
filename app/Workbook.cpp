#include "app/Workbook.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>

#include "app/CountTables.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

#ifdef _WIN32
#include <windows.h>
#undef ReplaceFile
#else
#include <unistd.h>
#endif

namespace jw::app {

namespace {

constexpr std::u16string_view kSummarySheet = u"要素数";
constexpr std::u16string_view kForbidden = u"[]:*?/\\";

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool Taken(std::u16string_view name, const std::vector<std::u16string>& taken) {
    return std::any_of(taken.begin(), taken.end(),
                       [&](const std::u16string& t) { return SameName(name, t); });
}

// At most `max` code units of `text`, a surrogate pair kept whole.
std::u16string CutAt(std::u16string_view text, size_t max) {
    if (text.size() <= max) return std::u16string(text);
    size_t n = max;
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return std::u16string(text.substr(0, n));
}

// How many columns of the default font a text takes: a character outside
// ASCII and the half-width forms counts as two.
double TextWidth(std::u16string_view text) {
    double w = 0;
    for (const char16_t c : text) {
        if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair
        w += c < 0x0370 || (c >= 0xFF61 && c <= 0xFF9F) ? 1.0 : 2.0;
    }
    return w;
}

#ifdef _WIN32
std::wstring Wide(const std::u16string& s) {
    return std::wstring(s.begin(), s.end());
}

std::u16string SystemText(DWORD code) {
    std::u16string text = platform::SystemErrorText(code);
    return text.empty() ? u"error " + IntToText(static_cast<int32_t>(code)) : text;
}

void ClearLastError() {
    SetLastError(0);
    errno = 0;
}

std::u16string LastErrorText() {
    const DWORD code = GetLastError();
    if (code != 0) return SystemText(code);
    if (errno != 0) return platform::Utf8Decode(std::strerror(errno));
    return {};
}

// The path in the ANSI code page, when every character has a place there.
bool AnsiPath(const std::u16string& path, std::string& out) {
    const std::wstring w = Wide(path);
    if (w.empty()) return false;
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(),
                                      static_cast<int>(w.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    out.assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(), static_cast<int>(w.size()),
                        out.data(), n, nullptr, &lossy);
    return !lossy;
}

// The library opens the workbook with the C runtime's narrow fopen, which
// takes the ANSI code page: the path as such, or with its folder in the
// short (8.3) form when a character of it has no place in that code page.
bool LibraryPath(const std::u16string& path, std::string& out) {
    if (AnsiPath(path, out)) return true;
    const std::u16string folder = FolderOf(path);
    std::wstring shortFolder(32768, L'\0');
    const DWORD n = GetShortPathNameW(Wide(folder).c_str(), shortFolder.data(),
                                      static_cast<DWORD>(shortFolder.size()));
    if (n == 0 || n >= shortFolder.size()) return false;
    shortFolder.resize(n);
    return AnsiPath(
        std::u16string(shortFolder.begin(), shortFolder.end()) + path.substr(folder.size()), out);
}

bool CreateEmpty(const std::u16string& path) {
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// The user's temporary folder, for the library's working files (the C
// runtime's tmpfile would use the root of the current drive, which a user
// may not write to).
std::string TempFolder() {
    wchar_t buf[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH + 1) return {};
    std::u16string dir(buf, buf + n);
    while (dir.size() > 3 && (dir.back() == u'\\' || dir.back() == u'/')) dir.pop_back();
    std::string out;
    return LibraryPath(dir + u"\\", out) ? out.substr(0, out.size() - 1) : std::string();
}

uint32_t ProcessId() {
    return static_cast<uint32_t>(GetCurrentProcessId());
}
#else
void ClearLastError() {
    errno = 0;
}

std::u16string LastErrorText() {
    return errno != 0 ? platform::Utf8Decode(std::strerror(errno)) : std::u16string();
}

bool LibraryPath(const std::u16string& path, std::string& out) {
    out = platform::FileNameEncode(path);
    return !out.empty();
}

bool CreateEmpty(const std::u16string& path) {
    std::FILE* f = std::fopen(platform::FileNameEncode(path).c_str(), "wb");
    if (f == nullptr) return false;
    return std::fclose(f) == 0;
}

std::string TempFolder() {
    return {};
}

uint32_t ProcessId() {
    return static_cast<uint32_t>(getpid());
}
#endif

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb != nullptr) workbook_close(wb);
    }
};

// A sheet ready for the library: each cell's text in UTF-8, ended by a NUL,
// in one buffer; the cells in row order, one per cell, none empty.
struct TPreparedCell {
    uint32_t Row;  // 0-based, as the library counts
    uint32_t Offset;
    uint16_t Col;
};
struct TPreparedSheet {
    std::string Texts;
    std::vector<TPreparedCell> Cells;
    std::vector<double> Widths;  // per column, 0 for one without text
    bool TooManyRows = false;    // beyond the rows a sheet has: nothing else made
};

TPreparedSheet PrepareSheet(const TSheetWrites& writes) {
    // The library writes each row out once the next begins, so the cells go
    // to it in row order; the pages are laid out column by column. A
    // counting sort by row keeps the order of the writes within a row.
    TPreparedSheet sheet;
    int32_t rows = 0;
    for (const TCellWrite& w : writes) rows = std::max(rows, w.Row);
    if (rows > static_cast<int32_t>(LXW_ROW_MAX)) {
        sheet.TooManyRows = true;
        return sheet;
    }
    std::vector<uint32_t> start(static_cast<size_t>(rows) + 2, 0);
    size_t bytes = 0;
    for (const TCellWrite& w : writes) {
        if (w.Row < 1 || w.Col < 1 || w.Col > static_cast<int32_t>(LXW_COL_MAX)) continue;
        ++start[static_cast<size_t>(w.Row) + 1];
        bytes += w.Text.size() * 3 + 1;
    }
    for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    std::vector<uint32_t> order(start.back());
    {
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (size_t i = 0; i < writes.size(); ++i) {
            const TCellWrite& w = writes[i];
            if (w.Row < 1 || w.Col < 1 || w.Col > static_cast<int32_t>(LXW_COL_MAX)) continue;
            order[at[static_cast<size_t>(w.Row)]++] = static_cast<uint32_t>(i);
        }
    }
    auto col = [&](uint32_t i) { return writes[i].Col; };

    sheet.Texts.reserve(bytes);
    sheet.Cells.reserve(order.size());
    for (size_t r = 1; r <= static_cast<size_t>(rows); ++r) {
        // Within the row by column, still stable: a row holds a few dozen cells.
        const auto first = order.begin() + start[r], last = order.begin() + start[r + 1];
        for (auto i = first + (first != last); i < last; ++i) {
            const uint32_t v = *i;
            auto j = i;
            for (; j > first && col(*(j - 1)) > col(v); --j) *j = *(j - 1);
            *j = v;
        }
        for (auto i = first; i < last; ++i) {
            if (i + 1 < last && col(*(i + 1)) == col(*i)) continue;  // written again later
            const TCellWrite& w = writes[*i];
            if (w.Text.empty()) continue;
            const size_t c = static_cast<size_t>(w.Col - 1);
            sheet.Cells.push_back({static_cast<uint32_t>(r - 1),
                                   static_cast<uint32_t>(sheet.Texts.size()),
                                   static_cast<uint16_t>(c)});
            sheet.Texts += platform::Utf8Encode(w.Text);
            sheet.Texts.push_back('\0');
            if (sheet.Widths.size() <= c) sheet.Widths.resize(c + 1, 0);
            sheet.Widths[c] = std::max(sheet.Widths[c], TextWidth(w.Text));
        }
    }
    return sheet;
}

std::u16string LibraryFailure(lxw_error error) {
    std::u16string reason = LastErrorText();
    if (reason.empty()) reason = platform::Utf8Decode(lxw_strerror(error));
    return reason;
}

}  // namespace

std::u16string SheetNameFor(std::u16string_view title, const std::vector<std::u16string>& taken) {
    std::u16string name;
    for (const char16_t c : title) {
        const bool bad = kForbidden.find(c) != std::u16string_view::npos || c < 0x20;
        name.push_back(bad ? u'_' : c);
    }
    while (!name.empty() && name.front() == u'\'') name.erase(name.begin());
    while (!name.empty() && name.back() == u'\'') name.pop_back();
    if (name.empty() || SameName(name, u"History")) name = u"Sheet";
    std::u16string base = CutAt(name, kSheetNameMax);
    if (!Taken(base, taken)) return base;
    for (int32_t n = 2;; ++n) {
        const std::u16string suffix = u" (" + IntToText(n) + u")";
        std::u16string candidate = CutAt(name, kSheetNameMax - suffix.size()) + suffix;
        if (!Taken(candidate, taken)) return candidate;
    }
}

TWorkbook CountWorkbook(const TCountView& view, const TJGdata& JG, int64_t created) {
    TWorkbook book;
    for (size_t p = 0; p < kPages.size(); ++p) {
        const std::u16string_view title = p == 0 ? kSummarySheet : kPages[p].Title;
        book.SheetNames.push_back(SheetNameFor(title, book.SheetNames));
    }
    book.SheetWrites = [&view, &JG](size_t sheet) {
        std::optional<TPageLayout> layout =
            LayoutPage(static_cast<int32_t>(sheet), 1, 1, view, JG.LayName, JG.LGrpName);
        return layout && layout->HasPage ? std::move(layout->Writes) : TSheetWrites();
    };
    book.Title = JG.ZumenFile;
    book.Created = created;
    return book;
}

std::u16string WriteWorkbook(const std::u16string& path, const TWorkbook& book) {
    std::string file;
    if (!LibraryPath(path, file))
        return u"この場所の名前はシステムの文字コードで表せない文字を含みます";
    // Made here first, so that a folder without rights or a file in use is
    // told in the system's words before any work.
    ClearLastError();
    if (!CreateEmpty(path)) {
        std::u16string reason = LastErrorText();
        return reason.empty() ? u"ファイルを作れません" : reason;
    }
    std::string tmpdir = TempFolder();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.empty() ? nullptr : tmpdir.data();
    options.use_zip64 = LXW_FALSE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(file.c_str(), &options));
    if (!wb) return u"メモリが足りません";

    lxw_format* text = workbook_add_format(wb.get());
    format_set_num_format(text, "@");

    std::string title = platform::Utf8Encode(book.Title);
    lxw_doc_properties props{};
    props.title = title.data();
    props.created = static_cast<time_t>(book.Created);
    workbook_set_properties(wb.get(), &props);

    // Every sheet's cells are made at once, each on a thread of its own, and
    // the library takes a sheet as soon as its cells are ready (the sheets
    // keep their order in the workbook, and each has its own rows): the small
    // pages are written while a large one is still being laid out.
    const size_t sheets = book.SheetNames.size();
    std::vector<lxw_worksheet*> ws(sheets, nullptr);
    for (size_t s = 0; s < sheets; ++s) {
        ws[s] = workbook_add_worksheet(wb.get(), platform::Utf8Encode(book.SheetNames[s]).c_str());
        if (ws[s] == nullptr) return u"シート名を使えません：" + book.SheetNames[s];
    }
    auto prepare = [&book](size_t s) {
        return PrepareSheet(book.SheetWrites ? book.SheetWrites(s) : TSheetWrites());
    };
    std::vector<std::future<TPreparedSheet>> pending;
    for (size_t s = 0; s < sheets; ++s)
        pending.push_back(std::async(std::launch::async, prepare, s));
    std::vector<bool> written(sheets, false);
    for (size_t left = sheets; left > 0; --left) {
        // The first sheet that is ready, else the first not written yet.
        size_t pick = sheets;
        for (size_t s = 0; s < sheets && pick == sheets; ++s) {
            if (!written[s] &&
                pending[s].wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                pick = s;
        }
        for (size_t s = 0; s < sheets && pick == sheets; ++s) {
            if (!written[s]) pick = s;
        }
        written[pick] = true;
        const TPreparedSheet sheet = pending[pick].get();
        if (sheet.TooManyRows)
            return u"シート「" + book.SheetNames[pick] +
                   u"」の行がExcelの上限の1,048,576行を超えます";
        for (size_t c = 0; c < sheet.Widths.size(); ++c) {
            if (sheet.Widths[c] == 0) continue;
            worksheet_set_column(ws[pick], static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::min(sheet.Widths[c] + 2.0, 80.0), nullptr);
        }
        if (!sheet.Cells.empty()) worksheet_freeze_panes(ws[pick], 1, 0);
        for (const TPreparedCell& cell : sheet.Cells) {
            const lxw_error e = worksheet_write_string(ws[pick], cell.Row, cell.Col,
                                                       sheet.Texts.c_str() + cell.Offset, text);
            if (e != LXW_NO_ERROR) return platform::Utf8Decode(lxw_strerror(e));
        }
    }
    ClearLastError();
    const lxw_error closed = workbook_close(wb.release());
    if (closed != LXW_NO_ERROR) return LibraryFailure(closed);
    return {};
}

std::u16string WorkbookTempFile(const std::u16string& path) {
    // ASCII, so that only the folder's name must suit the library.
    static std::atomic<uint32_t> serial{0};
    return FolderOf(path) + u"~jwcount-" +
           IntToText(static_cast<int32_t>(ProcessId() & 0x7FFFFFFF)) + u"-" +
           IntToText(static_cast<int32_t>(serial++)) + u".tmp";
}

std::u16string ReplaceWorkbookFile(const std::u16string& from, const std::u16string& to) {
    ClearLastError();
#ifdef _WIN32
    // Windows refuses to replace a read-only file; said here in its words
    // whatever the file system does (Wine run by root replaces it).
    const DWORD attributes = GetFileAttributesW(Wide(to).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return SystemText(ERROR_ACCESS_DENIED);
#endif
    if (platform::ReplaceFile(from, to)) return {};
    std::u16string reason = LastErrorText();
    return reason.empty() ? u"ファイルを置き換えられません" : reason;
}

std::u16string SaveWorkbookReplacing(const std::u16string& path, const TWorkbook& book) {
    const std::u16string temp = WorkbookTempFile(path);
    std::u16string reason = WriteWorkbook(temp, book);
    if (reason.empty()) reason = ReplaceWorkbookFile(temp, path);
    if (!reason.empty()) platform::DeleteFileAt(temp);
    return reason;
}

int64_t WorkbookNow() {
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace jw::app
