// The handlers over real COM, against the stand-in server (excel-standin)
// registered as "Excel.Application" in this test's Wine prefix. The stand-in
// logs what reaches it: member names as looked up, invoke flags, named
// arguments and argument types, and the cells, formats and workbooks.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/PageLayout.hpp"
#include "app/win32/ComAutomation.hpp"
#include "app/win32/ExcelPlatformWin.hpp"
#include "tests/count_store.hpp"
#include "tests/excel_fake.hpp"

namespace jw::app::test {
namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

const wchar_t kSettingsKey[] = L"Software\\JwTest\\ExcelStandin";

// The stand-in's settings for one test, and its log.
class Standin {
  public:
    // The process id keeps the log apart from that of another test process. Tests within one
    // process share the path, so the old log is deleted here as well as in the destructor.
    Standin() {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        log_ = std::wstring(dir) + L"jw-excel-standin-" + std::to_wstring(GetCurrentProcessId()) +
               L".log";
        DeleteFileW(log_.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        // Has to follow RegDeleteTreeW, which would take the log path away with the other
        // settings.
        Set(L"Log", log_);
    }
    ~Standin() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        DeleteFileW(log_.c_str());
    }
    // The registry counts bytes, and a REG_SZ includes its closing null: L"Value" is stored as (5
    // + 1) * 2 = 12 bytes.
    void Set(const wchar_t* name, const std::wstring& text) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void Set(const wchar_t* name, DWORD value) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_DWORD, &value, sizeof value);
    }

    // Reads the file afresh on each call, since the server may still be adding to it. A log that
    // does not exist yet gives no lines.
    Lines Log() const {
        Lines lines;
        std::ifstream in(std::filesystem::path(log_), std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Lines of the log that start with `prefix`, without it.
    Lines Only(const std::string& prefix) const {
        Lines out;
        for (const std::string& l : Log()) {
            // rfind from position 0 can match only at the start of the line. With the prefix "cell
            // ", the line "cell Book1 2 2 a" gives "Book1 2 2 a"; a line equal to its prefix gives
            // an empty text, not nothing.
            if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
        }
        return out;
    }
    // Waits until `line` is in the log (a server ends a moment after its last
    // reference is gone).
    bool WaitFor(const std::string& line) const {
        // 200 rounds of 50 ms give up after about ten seconds. The whole line has to match, not
        // just its start.
        for (int i = 0; i < 200; ++i) {
            for (const std::string& l : Log()) {
                if (l == line) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

  private:
    std::wstring log_;
};

// The main window's model on the real Win32 side of the handlers.
struct ComWindow {
    // Members are destroyed in reverse order, so form and desk drop their COM references before
    // com goes, and standin keeps the log and settings until after that.
    win32::ComApartment com;
    Standin standin;
    // Takes only what win logs, such as label repaints. The automation calls go through desk and
    // leave this model empty.
    FakeExcel unused;
    FakeFormPlatform win{unused};
    std::unique_ptr<IExcelPlatform> desk = win32::MakeExcelPlatform(nullptr);
    TForm1 form{win};

    ComWindow() {
        // form gets a plain pointer; desk stays the owner and has to outlive it.
        form.ExcelPlatform = desk.get();
        form.JG = std::make_unique<TJGdata>();
        jw::testing::Add(*form.JG, kKindLine, jw::testing::Attr(2, 10));
        SetDesignState(form.View);
        CountElements(*form.JG, form.View);
    }
    // Runs for a test that stopped early too. Tests that close the form themselves reach FormClose
    // a second time here.
    ~ComWindow() { form.FormClose(); }
    // Checks one of the ways 1 to 3 and clears the other two; any other number clears all three.
    void Choose(int way) {
        form.RadioButton1.Checked = way == 1;
        form.RadioButton2.Checked = way == 2;
        form.RadioButton3.Checked = way == 3;
    }
};

// Turns a missing error into a text that fails the comparison. Only AutomationError is caught, so
// another exception still ends the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AutomationError& e) {
        return Utf8(e.Text());
    }
    return "(no error)";
}

TEST(ExcelCom, NewInstanceAndSummaryPage) {
    ComWindow w;
    ASSERT_TRUE(w.com.Ok());
    // Row 7, column 3 is C7. The summary page has 13 rows and 2 columns, so it should fill C7:D19.
    w.standin.Set(L"SelectionRow", 7);
    w.standin.Set(L"SelectionColumn", 3);
    w.Choose(1);
    w.form.ButtonExeClick();
    EXPECT_TRUE(w.form.Button3.Enabled);
    w.form.PageControl1.ActivePageIndex = 0;
    w.form.Button3Click();
    w.form.FormClose();
    // "stop" comes once the last reference is gone, so the log is complete before the checks below
    // read it.
    ASSERT_TRUE(w.standin.WaitFor("stop"));

    const Lines invokes = w.standin.Only("invoke ");
    // Guards the iterator range below, which must not run past the end. The 14 calls are four to
    // connect, five for the anchor, two for the text format and the first three of the cell
    // writes. In IDispatch terms flags=3 is a method call or property get, flags=4 a property put,
    // and -3 the DISPID_PROPERTYPUT that names the value put.
    ASSERT_GE(invokes.size(), 14u);
    EXPECT_EQ(Lines(invokes.begin(), invokes.begin() + 14),
              (Lines{
                  "App Workbooks flags=3 named=0 args=",
                  "Workbooks Add flags=3 named=0 args=",
                  "Book WorkSheets flags=3 named=0 args=I4:1",
                  "App Visible flags=4 named=1:-3 args=BOOL:-1",
                  "App Selection flags=3 named=0 args=",
                  "Selection Cells flags=3 named=0 args=I4:1",
                  "Cell Column flags=3 named=0 args=",
                  "Selection Cells flags=3 named=0 args=I4:1",
                  "Cell Row flags=3 named=0 args=",
                  "Sheet Range flags=3 named=0 args=BSTR:C7,BSTR:D19",
                  "Range NumberFormatLocal flags=4 named=1:-3 args=BSTR:@",
                  "Sheet Cells flags=3 named=0 args=I4:7,I4:3",
                  "Cell Value flags=4 named=1:-3 args=BSTR:線",
                  "Sheet Cells flags=3 named=0 args=I4:8,I4:3",
              }));
    // Every call looks its name up again, spelled as the program spells it.
    const Lines lookups = w.standin.Only("lookup ");
    EXPECT_EQ(lookups.size(), invokes.size());
    EXPECT_EQ(lookups.at(2), "WorkSheets");

    Lines cells;
    // LayoutPage takes the column before the row, the log has the row first. Building the expected
    // lines from the layout also checks their order.
    const auto layout = LayoutPage(0, 3, 7, w.form.View, w.form.JG->LayName, w.form.JG->LGrpName);
    for (const TCellWrite& c : layout->Writes) {
        cells.push_back("Book1 " + std::to_string(c.Row) + " " + std::to_string(c.Col) + " " +
                        Utf8(c.Text));
    }
    EXPECT_EQ(w.standin.Only("cell "), cells);
    EXPECT_EQ(w.standin.Only("format "), Lines{"Book1 C7:D19 @"});
    // Closing releases every reference and asks nothing of Excel.
    EXPECT_EQ(w.standin.Only("close "), Lines{});
    // One empty text means exactly one line that reads "released" and nothing more.
    EXPECT_EQ(w.standin.Only("released"), Lines{""});
}

// Every page sent cell by cell and then in blocks, over one connection: each
// pair leaves the same cells with the same texts and the same text format,
// the blocks in far fewer calls. The calls and times are printed.
TEST(ExcelCom, BlocksLeaveTheSheetAsCellsDoOnEveryPage) {
    ComWindow w;
    // Kinds 1 to 15 each occur four times. As 7 and 16 share no factor, i % 16 and (i * 7) % 16
    // both run through all sixteen values.
    for (int32_t i = 0; i < 60; ++i) {
        jw::testing::Add(*w.form.JG, 1 + i % 15,
                         jw::testing::Attr(i % 16, (i * 7) % 16, 1 + i % 9, 1 + i % 9, i * 10));
    }
    // Names are indexed by group * 16 + layer: 2 * 16 + 10 = 42 is layer A of group 2.
    w.form.JG->LayName[42] = u"通り芯";
    w.form.JG->LayName[7] = u"名前　と空白 \"引用\"";
    w.form.JG->LGrpName[2] = u"設備";
    SetDesignState(w.form.View);
    CountElements(*w.form.JG, w.form.View);
    w.form.Label3.Caption = u"文字";  // a count cell left alone
    w.standin.Set(L"SelectionRow", 3);
    w.standin.Set(L"SelectionColumn", 2);
    w.Choose(1);
    w.form.ButtonExeClick();

    std::vector<double> ms;
    for (int32_t page = 0; page < kPageCount; ++page) {
        w.form.PageControl1.ActivePageIndex = page;
        // Cell by cell first, then in blocks, so page p has its results at 2 * p and 2 * p + 1, in
        // ms as in exports.
        for (const bool bulk : {false, true}) {
            w.form.CheckBox1.Checked = bulk;
            const auto t0 = std::chrono::steady_clock::now();
            w.form.Button3Click();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
    }
    w.form.FormClose();
    ASSERT_TRUE(w.standin.WaitFor("stop"));

    // The log cut at each export: its calls from the anchor on, its format
    // and the cells it left.
    struct Export {
        size_t calls = 0, blocks = 0;
        std::string format;
        std::map<std::pair<long, long>, std::string> cells;
    };
    std::vector<Export> exports;
    for (const std::string& l : w.standin.Log()) {
        // Reading the selection is the first call of an export, so this line opens a new entry.
        // What comes before the first one belongs to the connection and is skipped.
        if (l == "invoke App Selection flags=3 named=0 args=") exports.emplace_back();
        if (exports.empty()) continue;
        Export& e = exports.back();
        e.calls += l.rfind("invoke ", 0) == 0;
        e.blocks += l.rfind("values ", 0) == 0;
        if (l.rfind("format ", 0) == 0) e.format = l;
        long row = 0, col = 0;
        int used = 0;
        // %n stores how many characters were read and does not count in the result, hence 2 for
        // the two numbers. "cell Book1 5 3 x" gives used = 15 and the text "x"; an empty text
        // leaves substr at the very end, which is allowed.
        if (std::sscanf(l.c_str(), "cell Book1 %ld %ld %n", &row, &col, &used) == 2 && used > 0)
            e.cells[{row, col}] = l.substr(static_cast<size_t>(used));
        EXPECT_NE(l.rfind("fail ", 0), 0u) << l;
    }
    // The indexing below relies on exactly two exports per page.
    ASSERT_EQ(exports.size(), 2u * kPageCount);
    for (int32_t page = 0; page < kPageCount; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const Export& one = exports[2 * static_cast<size_t>(page)];
        const Export& bulk = exports[2 * static_cast<size_t>(page) + 1];
        EXPECT_FALSE(one.cells.empty());
        EXPECT_EQ(bulk.format, one.format);
        EXPECT_TRUE(bulk.cells == one.cells)
            << bulk.cells.size() << " cells in blocks, " << one.cells.size() << " one by one";
        EXPECT_EQ(one.blocks, 0u);
        EXPECT_GE(bulk.blocks, 1u);
        // Five calls read the anchor and two set the text format; each block then takes a Range
        // and a Value put. Three blocks make 7 + 2 * 3 = 13 calls.
        EXPECT_EQ(bulk.calls, 7 + 2 * bulk.blocks);
        std::printf("page %d: cell by cell %zu calls, %.0f ms; in %zu blocks %zu calls, %.0f ms\n",
                    page + 1, one.calls, ms[2 * static_cast<size_t>(page)], bulk.blocks, bulk.calls,
                    ms[2 * static_cast<size_t>(page) + 1]);
    }
    // The anchor is row 3, column 2, so {5, 3} is the third row and second column of page 1.
    EXPECT_EQ(exports[0].cells.count({5, 3}), 0u);  // Label3's count, not written
    EXPECT_EQ(exports[2].cells.count({3, 2}), 0u);  // the corner of page 2
    // exports[3] is page 2 in blocks. The name stands 47 rows below the anchor and one column to
    // its right.
    EXPECT_EQ(exports[3].cells.at({3 + 47, 3}), "通り芯");
}

// What a server must refuse reaches the handler as its error: a table that
// does not fit its range.
TEST(ExcelCom, TableTheSizeOfItsRange) {
    ComWindow w;
    w.Choose(1);
    w.form.ButtonExeClick();
    auto table = std::make_shared<TTextTable>();
    table->Rows = 2;
    table->Cols = 3;
    // Stored row by row: index 3 is the first text of the second row and lands in B3, logged as
    // row 3, column 2.
    table->Texts = {u"a", u"b", u"", u"日本語", u"e", u"f"};
    w.form.FWorkSheet.GetObj(u"Range", {u"B2", u"D3"}).Put(u"Value", AutoValue(table));
    EXPECT_EQ(
        ErrorOf([&] {
            // B2:C3 is only two columns wide, one less than the table.
            w.form.FWorkSheet.GetObj(u"Range", {u"B2", u"C3"}).Put(u"Value", AutoValue(table));
        }),
        "Range.Value: 配列 2x3 が範囲 B2:C3 と違います");
    w.form.FormClose();
    ASSERT_TRUE(w.standin.WaitFor("stop"));
    // Both puts reach the server, but only the first leaves "values" and "cell " lines. The empty
    // text counts as a cell written.
    EXPECT_EQ(w.standin.Only("invoke Range Value "),
              (Lines{"flags=4 named=1:-3 args=ARRAY:2x3", "flags=4 named=1:-3 args=ARRAY:2x3"}));
    EXPECT_EQ(w.standin.Only("values "), Lines{"Book1 B2:D3 2x3"});
    EXPECT_EQ(w.standin.Only("cell "), (Lines{"Book1 2 2 a", "Book1 2 3 b", "Book1 2 4 ",
                                              "Book1 3 2 日本語", "Book1 3 3 e", "Book1 3 4 f"}));
}

TEST(ExcelCom, ServerErrorsReachTheHandler) {
    ComWindow w;
    w.standin.Set(L"FailMember", L"Value");
    w.standin.Set(L"FailNth", 3);
    w.Choose(1);
    w.form.ButtonExeClick();
    // The third Value put fails, so two cells stay written. The error leaves the handler before
    // the status line is cleared.
    EXPECT_EQ(ErrorOf([&] { w.form.Button3Click(); }), "スタンドインのエラー: Value");
    EXPECT_EQ(w.standin.Only("cell ").size(), 2u);
    EXPECT_EQ(Utf8(w.form.LabelM.Caption), "EXCELへデータ送信中です");

    EXPECT_EQ(ErrorOf([&] { w.form.FExcelObj.Get(u"Quit"); }),
              "メソッド 'Quit' はオートメーションオブジェクトでサポートされていません");
    EXPECT_EQ(ErrorOf([&] {
                  w.form.FExcelObj.GetObj(u"Workbooks").CallObj(u"Open", {u"C:\\nope.xlsx"});
              }),
              "'C:\\nope.xlsx' が見つかりません。");
    // A second instance is a process of its own.
    OleRef second = w.desk->CreateInstance(u"Excel.Application");
    EXPECT_EQ(w.standin.Only("start embedding").size(), 2u);
}

// Way 3 needs a display: the stand-in shows a window of class XLMAIN.
class RunningStandin {
  public:
    // Any failure returns early with window_ still null, which the tests assert on before they go
    // further.
    RunningStandin() {
        wchar_t exe[MAX_PATH];
        // RegGetValueW takes the buffer size in bytes, not characters.
        DWORD size = sizeof exe;
        if (RegGetValueW(HKEY_LOCAL_MACHINE,
                         L"Software\\Classes\\CLSID\\{6E3C9A52-7B1D-4F0A-9C2E-5A1B8D4F7E31}"
                         L"\\LocalServer32",
                         nullptr, RRF_RT_REG_SZ, nullptr, exe, &size) != ERROR_SUCCESS) {
            return;
        }
        STARTUPINFOW si{};
        si.cb = sizeof si;
        // The quotes keep a path with spaces in one piece. CreateProcessW may write into its
        // command line, so it gets a buffer of its own.
        std::wstring cmd = L"\"" + std::wstring(exe) + L"\"";
        if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi_)) {
            return;
        }
        for (int i = 0; i < 200 && window_ == nullptr; ++i) {
            std::this_thread::sleep_for(50ms);
            window_ = FindWindowW(L"XLMAIN", nullptr);
        }
    }
    // Asks the window to close, waits up to ten seconds and then ends the process by force, so
    // that no instance is left for the next test to find. pi_ stays zeroed if nothing was started,
    // and then there is nothing to close.
    ~RunningStandin() {
        if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (pi_.hProcess != nullptr) {
            if (WaitForSingleObject(pi_.hProcess, 10000) != WAIT_OBJECT_0)
                TerminateProcess(pi_.hProcess, 1);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
    }
    HWND Window() const { return window_; }

  private:
    PROCESS_INFORMATION pi_{};
    HWND window_ = nullptr;
};

TEST(ExcelCom, RunningInstanceIsPlacedAndAttached) {
    // With a size of 0 the call returns the length needed, or 0 when the variable is not set.
    if (GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0) GTEST_SKIP() << "no display";
    ComWindow w;
    w.win.Rect.Width = 475;
    // Declared after w: the settings and log path must be in the registry before the process
    // starts, and the process must end before w removes them.
    RunningStandin excel;
    ASSERT_NE(excel.Window(), nullptr);
    w.Choose(3);
    w.form.ButtonExeClick();
    EXPECT_TRUE(w.form.Button3.Enabled);

    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The window's width of 475 is taken off the right edge. A work area of 1024 by 768 at 0, 0
    // gives "0 0 549 768 1".
    const std::string placed = std::to_string(area.left) + " " + std::to_string(area.top) + " " +
                               std::to_string(area.right - 475) + " " +
                               std::to_string(area.bottom - area.top) + " 1";
    EXPECT_EQ(w.standin.Only("window ").back(), placed);
    EXPECT_EQ(w.standin.Only("activate "), Lines{"Book1"});
    w.form.FormClose();
}

TEST(ExcelCom, RunningInstanceWithoutWorkbook) {
    if (GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0) GTEST_SKIP() << "no display";
    ComWindow w;
    // Set before the process below starts, so that it finds the value whenever it reads it.
    w.standin.Set(L"NoWorkbook", 1);
    RunningStandin excel;
    ASSERT_NE(excel.Window(), nullptr);
    w.Choose(3);
    EXPECT_EQ(ErrorOf([&] { w.form.ButtonExeClick(); }),
              "起動しているEXCELに開いているブックがありません");
    // A failed attachment leaves the export disabled and the connect button enabled, so the user
    // can try again.
    EXPECT_FALSE(w.form.Button3.Enabled);
    EXPECT_TRUE(w.form.ButtonExe.Enabled);
    w.form.FormClose();
}

}  // namespace
}  // namespace jw::app::test
