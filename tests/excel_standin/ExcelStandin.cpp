// A stand-in for Excel's automation server, for the tests under Wine.
//
// It answers the members the element counter uses over an in-memory workbook
// model and writes everything it receives to a log file, one UTF-8 line each:
//   start embedding|manual <pid>
//   lookup <name as received>
//   invoke <object> <Member> flags=<n> named=<count>[:<dispid>] args=<vt>:<value>,...
//   add|open|close|activate <book>
//   format <book> <from>:<to> <format>
//   cell <book> <row> <col> <text>
//   values <book> <from>:<to> <rows>x<cols>   (a table put into a range; its
//                                cells follow as cell lines, row by row)
//   visible <0|1>
//   window <left> <top> <width> <height> <shown 0|1>
//   fail <Member> <description>
//   released                     (every object given out is gone)
//   stop
//
// Usage:
//   excel-standin -RegServer     registers "Excel.Application" under
//                                HKLM\Software\Classes with this exe as the
//                                local server
//   excel-standin -Embedding     started by COM: one application per process
//   excel-standin                started by hand: registers its application
//                                as the running instance and shows a window
//                                of class "XLMAIN"; ends when it is closed
//
// Settings, read at start from HKCU\Software\JwTest\ExcelStandin:
//   Log (text)         the log file (appended to)
//   FailMember (text)  a member whose FailNth-th call fails with a server
//   FailNth (number)   description (default 1)
//   NoWorkbook (1)     started by hand: no workbook open
//   SelectionRow, SelectionColumn (numbers): the selection's first cell
#include <windows.h>
// After windows.h, which it needs.
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// {6E3C9A52-7B1D-4F0A-9C2E-5A1B8D4F7E31}
const CLSID kClsid = {0x6e3c9a52, 0x7b1d, 0x4f0a, {0x9c, 0x2e, 0x5a, 0x1b, 0x8d, 0x4f, 0x7e, 0x31}};
// The text form of kClsid, written to the registry by RegisterServer. The two have to stay equal:
// COM starts the process by this text and then waits for a class object registered under kClsid.
const wchar_t kClsidText[] = L"{6E3C9A52-7B1D-4F0A-9C2E-5A1B8D4F7E31}";
const wchar_t kSettingsKey[] = L"Software\\JwTest\\ExcelStandin";

// Converts in two passes, the first only measuring the bytes needed. The length is passed
// explicitly, so no terminator is counted in n. The empty string returns early because
// WideCharToMultiByte treats a length of 0 as an error.
std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

// ---- settings and log ------------------------------------------------------

struct Settings {
    std::wstring Log;
    std::wstring FailMember;
    DWORD FailNth = 1;
    DWORD NoWorkbook = 0;
    DWORD SelectionRow = 1;
    DWORD SelectionColumn = 1;
} g_set;

// A value that is missing, not a REG_SZ or too long for the buffer reads as empty, which the
// callers take as "not set". RegGetValueW guarantees the terminating null that the conversion to
// wstring relies on.
std::wstring ReadText(HKEY key, const wchar_t* name) {
    wchar_t buf[1024];
    DWORD size = sizeof buf;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return {};
    return buf;
}

DWORD ReadNumber(HKEY key, const wchar_t* name, DWORD fallback) {
    DWORD v = 0, size = sizeof v;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &v, &size) != ERROR_SUCCESS)
        return fallback;
    return v;
}

// Without the settings key, g_set keeps its initial values: no log, no forced failure, a workbook
// at manual start and the selection at row 1, column 1. The fallbacks passed below repeat those
// values and have to be changed together with them.
void ReadSettings() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    g_set.Log = ReadText(key, L"Log");
    g_set.FailMember = ReadText(key, L"FailMember");
    g_set.FailNth = ReadNumber(key, L"FailNth", 1);
    g_set.NoWorkbook = ReadNumber(key, L"NoWorkbook", 0);
    g_set.SelectionRow = ReadNumber(key, L"SelectionRow", 1);
    g_set.SelectionColumn = ReadNumber(key, L"SelectionColumn", 1);
    RegCloseKey(key);
}

FILE* g_log = nullptr;

// Does nothing until wWinMain has opened a log file. Each line is flushed at once, so a test can
// read the log while the process runs and nothing written is lost if it is killed.
void Log(const std::string& line) {
    if (g_log == nullptr) return;
    std::fputs(line.c_str(), g_log);
    std::fputc('\n', g_log);
    std::fflush(g_log);
}

// ---- the workbook model ------------------------------------------------------

struct Book {
    std::wstring Name;
    // A closed book is only marked. Entries are never erased from g_books, because objects refer
    // to their book by index and erasing one would shift the others.
    bool Closed = false;
};

std::vector<Book> g_books;
// Index into g_books of the book added last, or -1 before the first. Closing a book does not
// change it, so users have to look at Closed as well.
int g_activeBook = -1;
bool g_visible = false;
bool g_byHand = false;
HWND g_window = nullptr;
// The number of living Obj instances, not of references to them: the constructor and destructor
// keep it.
LONG g_objects = 0;
LONG g_locks = 0;
// Set by the first Obj and never reset. It keeps MaybeQuit from ending a server that has been
// locked and unlocked but has not yet created any object.
bool g_gaveOut = false;
// Calls made so far to the member named by FailMember, under its spelling in kMembers. Other
// members are not counted.
std::map<std::wstring, DWORD> g_calls;

std::wstring Caption() {
    std::wstring c = L"Microsoft Excel";
    if (g_activeBook >= 0) c += L" - " + g_books[static_cast<size_t>(g_activeBook)].Name;
    return c;
}

// Makes the new book the active one and returns its index. The title is updated only if the window
// exists; a book added earlier gets into the title when MakeWindow asks for Caption().
int AddBook(const std::wstring& name) {
    g_books.push_back({name, false});
    g_activeBook = static_cast<int>(g_books.size()) - 1;
    if (g_window != nullptr) SetWindowTextW(g_window, Caption().c_str());
    return g_activeBook;
}

// Runs after every event that can bring a count to zero: the end of an Obj and a LockServer call.
// An embedded server then leaves its message loop. One started by hand holds its own App object
// until after the loop, so its "released" line can only come during shutdown.
void MaybeQuit() {
    if (g_objects == 0 && g_locks == 0 && g_gaveOut) {
        Log("released");
        if (!g_byHand) PostQuitMessage(0);
    }
}

// ---- automation objects ------------------------------------------------------

enum class Kind { App, Workbooks, Book, Sheet, Selection, Cell, Range };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::App:
            return "App";
        case Kind::Workbooks:
            return "Workbooks";
        case Kind::Book:
            return "Book";
        case Kind::Sheet:
            return "Sheet";
        case Kind::Selection:
            return "Selection";
        case Kind::Cell:
            return "Cell";
        case Kind::Range:
            return "Range";
    }
    return "?";
}

// A member name together with the kind of object that has it. The same name may stand for two
// kinds and then has two DISPIDs: Value is 16 on a Cell and 18 on a Range. Since DISPIDs come from
// positions, inserting an entry renumbers those after it.
struct Member {
    const wchar_t* Name;
    Kind On;
};

// DISPID = index + 1.
const Member kMembers[] = {
    {L"Workbooks", Kind::App},
    {L"ActiveWorkbook", Kind::App},
    {L"Visible", Kind::App},
    {L"Caption", Kind::App},
    {L"Selection", Kind::App},
    {L"Add", Kind::Workbooks},
    {L"Open", Kind::Workbooks},
    {L"WorkSheets", Kind::Book},
    {L"Close", Kind::Book},
    {L"Activate", Kind::Sheet},
    {L"Cells", Kind::Sheet},
    {L"Range", Kind::Sheet},
    {L"Cells", Kind::Selection},
    {L"Column", Kind::Cell},
    {L"Row", Kind::Cell},
    {L"Value", Kind::Cell},
    {L"NumberFormatLocal", Kind::Range},
    {L"Value", Kind::Range},
};

// Gives an argument as type and value for the invoke line. The type is shown exactly as it
// arrived, before any conversion, so a test can tell an I2 from an I4. VARIANT_TRUE appears as
// "BOOL:-1".
std::string ArgText(const VARIANT& v) {
    char buf[64];
    switch (v.vt) {
        case VT_I4:
            std::snprintf(buf, sizeof buf, "I4:%ld", static_cast<long>(v.lVal));
            return buf;
        case VT_I2:
            std::snprintf(buf, sizeof buf, "I2:%d", v.iVal);
            return buf;
        case VT_R8:
            std::snprintf(buf, sizeof buf, "R8:%g", v.dblVal);
            return buf;
        case VT_BOOL:
            std::snprintf(buf, sizeof buf, "BOOL:%d", v.boolVal);
            return buf;
        case VT_BSTR:
            // A null BSTR is a valid empty string in automation, so it must not reach the wstring
            // constructor as a null pointer.
            return "BSTR:" + Utf8(v.bstrVal ? v.bstrVal : L"");
        case VT_ARRAY | VT_VARIANT: {
            // ARRAY:<rows>x<cols> for two dimensions; the elements are in
            // the values and cell lines.
            std::string text = "ARRAY:";
            // SAFEARRAY dimensions are numbered from 1. An array with bounds 1 to 13 and 1 to 2
            // gives "ARRAY:13x2"; a null array gives "ARRAY:" with no sizes.
            const UINT dims = v.parray != nullptr ? SafeArrayGetDim(v.parray) : 0;
            for (UINT d = 1; d <= dims; ++d) {
                LONG lo = 0, hi = -1;
                SafeArrayGetLBound(v.parray, d, &lo);
                SafeArrayGetUBound(v.parray, d, &hi);
                if (d > 1) text.push_back('x');
                text.append(std::to_string(hi - lo + 1));
            }
            return text;
        }
        default:
            // Other types show their bare number, including by-reference ones: VT_BYREF | VT_I4 is
            // logged as "VT16387".
            std::snprintf(buf, sizeof buf, "VT%d", v.vt);
            return buf;
    }
}

// Row and column of an A1-style reference ("C7"); false when it is none.
bool CellOf(const std::wstring& ref, long& row, long& col) {
    size_t i = 0;
    row = col = 0;
    // The bound in this loop and in the next stops the sum soon after it passes the sheet's limit,
    // so a long run of letters or digits cannot overflow a long. The final test then rejects the
    // reference.
    while (i < ref.size() && ref[i] >= L'A' && ref[i] <= L'Z' && col <= 16384)
        col = col * 26 + (ref[i++] - L'A' + 1);
    const size_t letters = i;
    while (i < ref.size() && ref[i] >= L'0' && ref[i] <= L'9' && row <= 1048576)
        row = row * 10 + (ref[i++] - L'0');
    // Needs at least one letter, at least one digit and nothing after them. "C", "7", "C7x" and
    // "C0" all fail, while "XFD1048576", the last cell, passes.
    return letters > 0 && i > letters && i == ref.size() && col <= 16384 && row >= 1 &&
           row <= 1048576;
}

// Reports an error the way an automation server does: DISP_E_EXCEPTION tells the caller to read
// the details from EXCEPINFO, whose strings then belong to the caller. A caller that passes no
// EXCEPINFO gets only the result code, but the log line is written either way.
HRESULT Fail(EXCEPINFO* ei, const std::wstring& text) {
    Log("fail " + Utf8(text));
    if (ei != nullptr) {
        *ei = EXCEPINFO{};
        ei->bstrSource = SysAllocString(L"Microsoft Excel");
        ei->bstrDescription = SysAllocString(text.c_str());
        ei->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

// One class serves every object of the model; kind_ decides which members it answers and which
// fields matter. An Obj holds an index into g_books rather than a book of its own, so several
// objects can refer to one book. A book of -1 means none, as for App, Workbooks and Selection.
// Instances live on the heap and delete themselves on the last Release.
class Obj : public IDispatch {
  public:
    Obj(Kind kind, int book = -1, long row = 0, long col = 0)
        : kind_(kind), book_(book), row_(row), col_(col) {
        InterlockedIncrement(&g_objects);
        g_gaveOut = true;
    }
    virtual ~Obj() {
        InterlockedDecrement(&g_objects);
        MaybeQuit();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // A plain increment is enough: objects are created on the main thread, and COM delivers calls
    // to that thread's single-threaded apartment through its message loop.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local variable because refs_ no longer exists after delete
        // this.
        const long n = --refs_;
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    // Zero tells clients that there is no type information, so they have to look members up by
    // name through GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    // Matches names without regard to case, but only among the members of this object's kind, so
    // "worksheets" on a Book gives 8 and on a Sheet is unknown. One unknown name makes the whole
    // call return DISP_E_UNKNOWNNAME; the ids of the known ones are still filled in.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            // Logged before the search and in the caller's own spelling, so failed lookups show up
            // too.
            if (i == 0) Log("lookup " + Utf8(names[0]));
            for (size_t m = 0; m < std::size(kMembers); ++m) {
                if (kMembers[m].On == kind_ && _wcsicmp(kMembers[m].Name, names[i]) == 0) {
                    ids[i] = static_cast<DISPID>(m + 1);
                }
            }
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    // The steps run in a fixed order: check the DISPID, log the call, apply the forced failure,
    // check the call's form, then let Answer do the work. A call that is refused or made to fail
    // therefore still has its invoke line, except when the DISPID does not belong to this kind of
    // object.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p,
                                     VARIANT* result, EXCEPINFO* ei, UINT*) override {
        if (id < 1 || id > static_cast<DISPID>(std::size(kMembers)) ||
            kMembers[id - 1].On != kind_) {
            return DISP_E_MEMBERNOTFOUND;
        }
        const std::wstring name = kMembers[id - 1].Name;
        // Arguments in the order the caller listed them.
        std::vector<VARIANT*> args;
        // DISPPARAMS stores arguments last first. For Cells(7, 3), rgvarg holds 3 and then 7, and
        // this loop yields 7, 3.
        for (UINT i = p->cArgs; i > 0; --i) args.push_back(&p->rgvarg[i - 1]);
        std::string line = std::string("invoke ") + KindName(kind_) + " " + Utf8(name) +
                           " flags=" + std::to_string(flags) +
                           " named=" + std::to_string(p->cNamedArgs);
        // Only the first named argument is shown. A regular property put has exactly one,
        // DISPID_PROPERTYPUT, and is logged as "named=1:-3".
        if (p->cNamedArgs > 0) {
            line.push_back(':');
            line.append(std::to_string(p->rgdispidNamedArgs[0]));
        }
        line.append(" args=");
        for (size_t i = 0; i < args.size(); ++i) {
            if (i > 0) line.push_back(',');
            line.append(ArgText(*args[i]));
        }
        Log(line);

        // The counter comes last in the condition so that it advances only for the chosen member.
        // It runs over all objects: with FailMember "Value" and FailNth 3, two puts to cells and
        // one to a range make the range's put fail. Only that one call fails, and it leaves the
        // model unchanged because Answer is not reached.
        if (!g_set.FailMember.empty() && _wcsicmp(g_set.FailMember.c_str(), name.c_str()) == 0 &&
            ++g_calls[name] == g_set.FailNth) {
            return Fail(ei, L"スタンドインのエラー: " + name);
        }

        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        // A put must carry the new value as its single argument, marked with DISPID_PROPERTYPUT.
        // Answer relies on this when it uses args[0] without checking the count.
        if (put && (p->cNamedArgs != 1 || p->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT ||
                    args.size() != 1)) {
            return DISP_E_PARAMNOTOPTIONAL;
        }
        // Get and method calls are treated alike, since clients often send both flags together
        // (flags=3). A call with neither flag, such as a lone put by reference, is refused.
        if (!put && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) {
            return DISP_E_MEMBERNOTFOUND;
        }
        VARIANT none;
        VariantInit(&none);
        // A caller that ignores the return value may pass null. The local variant then takes it,
        // so Answer can write without checking, and the VariantClear below releases any object
        // returned. Otherwise a Workbooks.Add called as a statement would leave an Obj alive and
        // keep the server from quitting.
        if (result == nullptr) result = &none;
        HRESULT hr = Answer(name, put, args, result, ei);
        VariantClear(&none);
        return hr;
    }

  private:
    // Converts as automation does, so an I2 or the text "1" also counts as 1. A missing or
    // unconvertible argument becomes 0, which WorkSheets then rejects as an index and Visible
    // takes as false.
    static long IntArg(const std::vector<VARIANT*>& args, size_t i) {
        VARIANT v;
        VariantInit(&v);
        if (i >= args.size() || FAILED(VariantChangeType(&v, args[i], 0, VT_I4))) return 0;
        return v.lVal;
    }
    // The conversion makes a new BSTR in v, which has to be freed here. Missing and unconvertible
    // arguments give the empty text.
    static std::wstring TextArg(const std::vector<VARIANT*>& args, size_t i) {
        VARIANT v;
        VariantInit(&v);
        if (i >= args.size() || FAILED(VariantChangeType(&v, args[i], 0, VT_BSTR))) return {};
        std::wstring s(v.bstrVal, SysStringLen(v.bstrVal));
        VariantClear(&v);
        return s;
    }
    // Hands over the caller's reference without AddRef: a new Obj starts with a count of 1, and
    // that one now belongs to the result. A null pointer is a valid answer and means "no object".
    static HRESULT Give(VARIANT* result, IDispatch* d) {
        result->vt = VT_DISPATCH;
        result->pdispVal = d;
        return S_OK;
    }
    std::string BookName() const {
        return book_ >= 0 ? Utf8(g_books[static_cast<size_t>(book_)].Name) : "?";
    }

    // Names can be compared exactly because m is the spelling from kMembers, not the client's.
    // Whatever no branch handles, such as reading a cell's Value, ends in DISP_E_MEMBERNOTFOUND at
    // the bottom.
    HRESULT Answer(const std::wstring& m, bool put, const std::vector<VARIANT*>& args,
                   VARIANT* result, EXCEPINFO* ei) {
        switch (kind_) {
            case Kind::App:
                if (m == L"Workbooks") return Give(result, new Obj(Kind::Workbooks));
                if (m == L"ActiveWorkbook") {
                    // Once the book added last is closed there is no active workbook, even if
                    // earlier ones are still open. The client sees success with a null object, not
                    // an error.
                    if (g_activeBook < 0 || g_books[static_cast<size_t>(g_activeBook)].Closed)
                        return Give(result, nullptr);
                    return Give(result, new Obj(Kind::Book, g_activeBook));
                }
                if (m == L"Visible") {
                    if (!put) {
                        result->vt = VT_BOOL;
                        result->boolVal = g_visible ? VARIANT_TRUE : VARIANT_FALSE;
                        return S_OK;
                    }
                    g_visible = IntArg(args, 0) != 0;
                    // Logged before ShowWindow, which can itself cause a window line through
                    // WindowProc while it runs.
                    Log(std::string("visible ") + (g_visible ? "1" : "0"));
                    if (g_window != nullptr) ShowWindow(g_window, g_visible ? SW_SHOW : SW_HIDE);
                    return S_OK;
                }
                if (m == L"Caption") {
                    result->vt = VT_BSTR;
                    result->bstrVal = SysAllocString(Caption().c_str());
                    return S_OK;
                }
                if (m == L"Selection") return Give(result, new Obj(Kind::Selection));
                break;
            case Kind::Workbooks:
                if (m == L"Add") {
                    // The number counts all books so far, closed and opened ones included, so it
                    // never goes back: after Book1 and one opened file, the next is Book3.
                    const int b = AddBook(L"Book" + std::to_wstring(g_books.size() + 1));
                    Log("add " + Utf8(g_books[static_cast<size_t>(b)].Name));
                    return Give(result, new Obj(Kind::Book, b));
                }
                if (m == L"Open") {
                    const std::wstring path = TextArg(args, 0);
                    // Only the existence of the path is checked; the file's content is never read.
                    // The check comes before AddBook, so a failed Open leaves the list and the
                    // active book as they were.
                    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
                        return Fail(ei, L"'" + path + L"' が見つかりません。");
                    }
                    const int b = AddBook(path);
                    Log("open " + Utf8(path));
                    return Give(result, new Obj(Kind::Book, b));
                }
                break;
            case Kind::Book:
                if (m == L"WorkSheets") {
                    // Every book has exactly one sheet, at index 1. The Sheet object carries the
                    // book's index on, and so do the cells and ranges made from it.
                    if (IntArg(args, 0) != 1) return DISP_E_BADINDEX;
                    return Give(result, new Obj(Kind::Sheet, book_));
                }
                if (m == L"Close") {
                    g_books[static_cast<size_t>(book_)].Closed = true;
                    Log("close " + BookName());
                    return S_OK;
                }
                break;
            case Kind::Sheet:
                if (m == L"Activate") {
                    Log("activate " + BookName());
                    return S_OK;
                }
                if (m == L"Cells") {
                    return Give(result,
                                new Obj(Kind::Cell, book_, IntArg(args, 0), IntArg(args, 1)));
                }
                if (m == L"Range") {
                    const std::wstring from = TextArg(args, 0), to = TextArg(args, 1);
                    // As Excel, whichever corners are given.
                    long r1 = 0, c1 = 0, r2 = 0, c2 = 0;
                    // Both corners are parsed before the object is created, so a bad reference
                    // leaves nothing to release.
                    if (!CellOf(from, r1, c1) || !CellOf(to, r2, c2))
                        return Fail(ei, L"範囲の参照が正しくありません: " + from + L":" + to);
                    auto* r = new Obj(Kind::Range, book_);
                    r->ref_ = from + L":" + to;
                    // The corners are put in order for the size check and the cell numbers, while
                    // ref_ keeps the client's order for the log. Range("D19", "C7") covers rows 7
                    // to 19 and columns 3 to 4 but is logged as "D19:C7".
                    r->row_ = std::min(r1, r2);
                    r->col_ = std::min(c1, c2);
                    r->row2_ = std::max(r1, r2);
                    r->col2_ = std::max(c1, c2);
                    return Give(result, r);
                }
                break;
            case Kind::Selection:
                if (m == L"Cells") {
                    // The cell belongs to no book, so a Value put through it is logged with "?" as
                    // the book name.
                    return Give(result,
                                new Obj(Kind::Cell, -1, static_cast<long>(g_set.SelectionRow),
                                        static_cast<long>(g_set.SelectionColumn)));
                }
                break;
            case Kind::Cell:
                if (m == L"Column" || m == L"Row") {
                    result->vt = VT_I4;
                    result->lVal = m == L"Row" ? row_ : col_;
                    return S_OK;
                }
                if (m == L"Value" && put) {
                    // The value is logged in its text form and not stored; the log is the only
                    // record of cell contents.
                    Log("cell " + BookName() + " " + std::to_string(row_) + " " +
                        std::to_string(col_) + " " + Utf8(TextArg(args, 0)));
                    return S_OK;
                }
                break;
            case Kind::Range:
                if (m == L"NumberFormatLocal" && put) {
                    Log("format " + BookName() + " " + Utf8(ref_) + " " + Utf8(TextArg(args, 0)));
                    return S_OK;
                }
                if (m == L"Value" && put) return PutTable(*args[0], ei);
                break;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // Range.Value := a table of texts the size of the range: a
    // two-dimensional array of variants (rows first) each holding a text.
    // Anything else is refused before any cell is written, so that a client
    // that sends it is seen to fail.
    HRESULT PutTable(const VARIANT& v, EXCEPINFO* ei) {
        // The type has to match exactly, so an array of BSTR and an array passed by reference are
        // refused as well.
        if (v.vt != (VT_ARRAY | VT_VARIANT) || v.parray == nullptr)
            return Fail(ei, L"Range.Value: 配列 (VT_ARRAY | VT_VARIANT) ではありません: VT" +
                                std::to_wstring(v.vt));
        SAFEARRAY* a = v.parray;
        LONG lo1 = 0, hi1 = -1, lo2 = 0, hi2 = -1;
        if (SafeArrayGetDim(a) != 2 || FAILED(SafeArrayGetLBound(a, 1, &lo1)) ||
            FAILED(SafeArrayGetUBound(a, 1, &hi1)) || FAILED(SafeArrayGetLBound(a, 2, &lo2)) ||
            FAILED(SafeArrayGetUBound(a, 2, &hi2))) {
            return Fail(ei, L"Range.Value: 二次元の配列ではありません");
        }
        const long rows = hi1 - lo1 + 1, cols = hi2 - lo2 + 1;
        // Both ends of the range count: C7:D19 has 19 - 7 + 1 = 13 rows and 4 - 3 + 1 = 2 columns,
        // so only a 13x2 array fits.
        if (rows != row2_ - row_ + 1 || cols != col2_ - col_ + 1) {
            return Fail(ei, L"Range.Value: 配列 " + std::to_wstring(rows) + L"x" +
                                std::to_wstring(cols) + L" が範囲 " + ref_ + L" と違います");
        }
        // All texts are collected before the first line is logged. A wrong element in the very
        // last position therefore still leaves no values or cell line behind.
        std::vector<std::wstring> texts;
        texts.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        for (long r = 0; r < rows; ++r) {
            for (long c = 0; c < cols; ++c) {
                // Adding the lower bounds lets arrays that start at 0 and at 1 work alike.
                LONG at[2] = {lo1 + r, lo2 + c};
                VARIANT e;
                VariantInit(&e);
                if (FAILED(SafeArrayGetElement(a, at, &e)) || e.vt != VT_BSTR) {
                    // Saved first because VariantClear resets the type that the message reports.
                    const VARTYPE vt = e.vt;
                    VariantClear(&e);
                    return Fail(ei, L"Range.Value: 要素 (" + std::to_wstring(r + 1) + L", " +
                                        std::to_wstring(c + 1) + L") が文字列ではありません: VT" +
                                        std::to_wstring(vt));
                }
                texts.emplace_back(e.bstrVal, SysStringLen(e.bstrVal));
                VariantClear(&e);
            }
        }
        Log("values " + BookName() + " " + Utf8(ref_) + " " + std::to_string(rows) + "x" +
            std::to_string(cols));
        // Walks texts in the order in which they were collected. For a two-column range starting
        // at C7, texts[3] is the second text of the second row and is logged as row 8, column 4.
        size_t i = 0;
        for (long r = 0; r < rows; ++r) {
            for (long c = 0; c < cols; ++c) {
                Log("cell " + BookName() + " " + std::to_string(row_ + r) + " " +
                    std::to_string(col_ + c) + " " + Utf8(texts[i++]));
            }
        }
        return S_OK;
    }

    // Starts at 1, the reference of whoever called new. It is passed on by Give or dropped with
    // Release.
    long refs_ = 1;
    Kind kind_;
    int book_;
    long row_, col_;            // a cell; a range's top-left corner
    long row2_ = 0, col2_ = 0;  // a range's bottom-right corner
    std::wstring ref_;
};

// ---- class factory -----------------------------------------------------------

class Factory : public IClassFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object in wWinMain that is never deleted, so its counts are
    // constants and it does not hold the server open. LockServer and living objects do that.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        // QueryInterface adds the client's reference and Release drops the one from new. If the
        // interface is not supported, that Release destroys the object again.
        Obj* app = new Obj(Kind::App);
        const HRESULT hr = app->QueryInterface(iid, out);
        app->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            InterlockedIncrement(&g_locks);
        else
            InterlockedDecrement(&g_locks);
        MaybeQuit();
        return S_OK;
    }
};

// ---- the window of a running instance ----------------------------------------

void LogWindow(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    char buf[96];
    std::snprintf(buf, sizeof buf, "window %ld %ld %ld %ld %d", static_cast<long>(r.left),
                  static_cast<long>(r.top), static_cast<long>(r.right - r.left),
                  static_cast<long>(r.bottom - r.top), IsWindowVisible(w) ? 1 : 0);
    Log(buf);
}

LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
            // Logs moves, size changes and the window being shown. When both flags are set and the
            // window is not being shown, only the stacking order, activation or hiding has
            // changed, and no line is written.
            if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) ||
                (pos->flags & SWP_SHOWWINDOW) != 0) {
                LogWindow(w);
            }
            break;
        }
        // Closing the window gets here through DefWindowProcW, which answers WM_CLOSE by
        // destroying it. The quit message then ends Pump, and with it the process.
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// Returns null on failure, which every user of g_window checks for. The embedded server creates
// its window hidden, and it stays so until a client sets Visible.
HWND MakeWindow(bool show) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"XLMAIN";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, L"XLMAIN", Caption().c_str(), WS_OVERLAPPEDWINDOW, 100, 100, 640,
                             480, nullptr, nullptr, wc.hInstance, nullptr);
    if (w != nullptr && show) ShowWindow(w, SW_SHOW);
    return w;
}

// ---- registration ------------------------------------------------------------

bool SetDefault(const std::wstring& key, const std::wstring& value) {
    // A null value name writes the key's default value, creating the key if needed. The size is in
    // bytes and includes the terminator, as REG_SZ data requires.
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

// Writes the chain COM follows for a local server: the name "Excel.Application" leads to the
// CLSID, and the CLSID's LocalServer32 to this program. It stops at the first key that cannot be
// written, leaving the earlier ones in place; writing under HKEY_LOCAL_MACHINE usually needs
// administrator rights.
int RegisterServer() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::wstring classes = L"Software\\Classes\\";
    const bool ok = SetDefault(classes + L"Excel.Application", L"Excel stand-in") &&
                    SetDefault(classes + L"Excel.Application\\CLSID", kClsidText) &&
                    SetDefault(classes + L"CLSID\\" + kClsidText, L"Excel stand-in") &&
                    SetDefault(classes + L"CLSID\\" + kClsidText + L"\\LocalServer32", exe);
    return ok ? 0 : 1;
}

// Besides the window's messages, this loop delivers the incoming COM calls and the time-out's
// timer callback, so no client gets an answer while it is not running. It ends on WM_QUIT (0) and
// on an error (-1).
void Pump() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmd, int) {
    const std::wstring args = cmd != nullptr ? cmd : L"";
    // Registration comes before settings, log and COM are touched, so such a run leaves no lines
    // in the log.
    if (args.find(L"RegServer") != std::wstring::npos) return RegisterServer();
    const bool embedding = args.find(L"Embedding") != std::wstring::npos;

    ReadSettings();
    // Appending lets several server processes of one test write to the same file one after
    // another; binary mode keeps line ends as a single newline.
    if (!g_set.Log.empty()) g_log = _wfopen(g_set.Log.c_str(), L"ab");
    Log(std::string("start ") + (embedding ? "embedding " : "manual ") +
        std::to_string(GetCurrentProcessId()));

    if (FAILED(OleInitialize(nullptr))) return 2;
    // Give up after ten minutes whatever happens, so that no test run leaves
    // a server behind.
    SetTimer(nullptr, 0, 10 * 60 * 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(3); });

    if (embedding) {
        static Factory factory;
        DWORD cookie = 0;
        // REGCLS_SINGLEUSE lets the registration serve one client only. A further request for the
        // application makes COM start another process, so the global state here belongs to a
        // single application.
        if (FAILED(CoRegisterClassObject(kClsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE,
                                         &cookie))) {
            return 4;
        }
        g_window = MakeWindow(false);
        Pump();
        CoRevokeClassObject(cookie);
    } else {
        g_byHand = true;
        // Added before the object is registered and the window created, so a client that finds
        // either one already sees Book1 as the active workbook and in the title.
        if (g_set.NoWorkbook == 0) AddBook(L"Book1");
        g_visible = true;
        Obj* app = new Obj(Kind::App);
        DWORD reg = 0;
        // Registered before the window exists, so a client that finds the
        // window also finds the instance.
        RegisterActiveObject(app, kClsid, ACTIVEOBJECT_STRONG, &reg);
        g_window = MakeWindow(true);
        Pump();
        // The order matters: first no new client can find the object, then the connections of
        // existing clients are cut, and only then is the process's own reference dropped. That
        // last step can destroy the object and log "released" ahead of "stop".
        RevokeActiveObject(reg, nullptr);
        CoDisconnectObject(app, 0);
        app->Release();
    }
    // The window is already gone if closing it ended the loop, but still there when the loop ended
    // because all objects were released or the time-out fired.
    if (g_window != nullptr && IsWindow(g_window)) DestroyWindow(g_window);
    Log("stop");
    OleUninitialize();
    if (g_log != nullptr) std::fclose(g_log);
    return 0;
}
