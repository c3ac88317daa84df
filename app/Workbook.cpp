#include "app/Workbook.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "app/CountTables.hpp"
#include "app/PageCells.hpp"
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

// The folder part of a path, its trailing separator included.
std::u16string FolderOf(std::u16string_view path) {
    size_t n = path.size();
    while (n > 0 && path[n - 1] != u'\\' && path[n - 1] != u'/' && path[n - 1] != u':') --n;
    return std::u16string(path.substr(0, n));
}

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
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::u16string text;
    if (n > 0 && buf != nullptr) text.assign(buf, buf + n);
    if (buf != nullptr) LocalFree(buf);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ' ||
                             text.back() == u'.' || text.back() == u'。'))
        text.pop_back();
    if (text.empty()) text = u"error " + IntToText(static_cast<int32_t>(code));
    return text;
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
    book.SheetCells = [&view, &JG](size_t sheet) {
        return PageCells(static_cast<int32_t>(sheet), view, JG);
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
    options.constant_memory = LXW_FALSE;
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

    for (size_t s = 0; s < book.SheetNames.size(); ++s) {
        const std::string name = platform::Utf8Encode(book.SheetNames[s]);
        lxw_worksheet* ws = workbook_add_worksheet(wb.get(), name.c_str());
        if (ws == nullptr) return u"シート名を使えません：" + book.SheetNames[s];
        const TSheetCells cells = book.SheetCells ? book.SheetCells(s) : TSheetCells();
        std::vector<double> widths;
        for (size_t r = 0; r < cells.size(); ++r) {
            const auto& row = cells[r];
            if (widths.size() < row.size()) widths.resize(row.size(), 0);
            for (size_t c = 0; c < row.size(); ++c) {
                if (row[c].empty()) continue;
                const std::string v = platform::Utf8Encode(row[c]);
                const lxw_error e = worksheet_write_string(
                    ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), v.c_str(), text);
                if (e != LXW_NO_ERROR) return platform::Utf8Decode(lxw_strerror(e));
                widths[c] = std::max(widths[c], TextWidth(row[c]));
            }
        }
        for (size_t c = 0; c < widths.size(); ++c) {
            if (widths[c] == 0) continue;
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::min(widths[c] + 2.0, 80.0), nullptr);
        }
        if (!cells.empty()) worksheet_freeze_panes(ws, 1, 0);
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
