// An in-process stand-in for Excel's object model and for the desktop around
// it, for the tests of the connection and export handlers.
//
// Every automation call and every platform request goes into one ordered log
// of readable lines, so a test can compare whole call sequences:
//   App.Workbooks get()
//   Book1.WorkSheets get(I4 1)
//   App.Visible put(BOOL -1)
//   Sheet.Cells get(I4 7, I4 3)
//   Cell(7,3).Value put(BSTR "線")
//   Range(C7:D19).Value put(ARRAY 13x2)     (a table of texts into a range)
//   SetWindowPos(#77, 0, 0, 325, 600, 0x40)
// "get", "method" and "put" are the invoke flags 3, 1 and 4; anything else is
// logged as "flags=N".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Automation.hpp"
#include "app/ExcelPlatform.hpp"
#include "app/Unit1.hpp"

namespace jw::app::test {

std::string Utf8(std::u16string_view text);

struct FakeSheet {
    std::u16string Name;
    std::map<std::pair<int32_t, int32_t>, std::u16string> Cells;  // (row, column) -> text
    std::vector<std::u16string> TextRanges;                       // "C7:D19", in order
};

struct FakeBook {
    std::u16string Name;  // "Book1", ... or the path it was opened from
    bool Closed = false;
    std::vector<FakeSheet> Sheets;
};

// The state of one Excel session and the log of everything asked of it.
class FakeExcel {
  public:
    std::vector<std::string> Log;

    std::vector<FakeBook> Books;
    std::optional<size_t> ActiveBook;
    bool Visible = false;
    std::u16string ActiveSheet;  // name of the sheet last activated
    std::u16string Caption = u"Microsoft Excel - Book1";

    // The selection: its first cell; the sheet it lies on is not modelled.
    int32_t SelectionRow = 1;
    int32_t SelectionColumn = 1;

    // The n-th call (1-based, counted over all objects) to `member` fails
    // with `text` as the server's description; the call is logged first.
    void FailOn(std::u16string member, int32_t nth = 1, std::u16string text = u"fake failure");

    // A new application object sharing this state.
    OleRef NewApplication();

    // The log from entry `from` on.
    std::vector<std::string> LogFrom(size_t from) const;
    // Cells of a workbook's first sheet.
    const FakeSheet& FirstSheet(size_t book) const { return Books.at(book).Sheets.at(0); }

    // Internal: called by the fake objects.
    void Check(std::u16string_view member);
    size_t AddBook(std::u16string name);

  private:
    std::u16string failMember_;
    int32_t failNth_ = 0;
    std::u16string failText_;
    std::map<std::u16string, int32_t> memberCalls_;
};

// The desktop: server registration, other programs' windows, the dialog and
// the message boxes. Requests are logged into the FakeExcel's log.
class FakeExcelPlatform : public IExcelPlatform {
  public:
    explicit FakeExcelPlatform(FakeExcel& excel) : excel_(excel) {}

    // CreateInstance fails with this text when set.
    std::optional<std::u16string> CreateFails;
    // A running instance (GetActiveInstance) and its window, found by class
    // "XLMAIN" and by the title Caption.
    bool Running = false;
    WindowHandle ExcelWindow = 0;
    WorkArea Area{0, 0, 800, 600};
    // The dialog's answer: a full path, or nullopt for cancel. The dialog as
    // it was shown is kept in ShownDialog.
    std::optional<std::u16string> DialogAnswer;
    std::optional<TOpenDialog> ShownDialog;

    OleRef CreateInstance(std::u16string_view progId) override;
    OleRef GetActiveInstance(std::u16string_view progId) override;
    WindowHandle FindWindowByClass(std::u16string_view className) override;
    WindowHandle FindWindowByTitle(std::u16string_view title) override;
    void SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      uint32_t flags) override;
    WorkArea PrimaryWorkArea() override;
    bool ExecuteOpenDialog(TOpenDialog& dialog) override;
    void InformationBox(std::u16string_view text, std::u16string_view caption) override;

  private:
    FakeExcel& excel_;
};

// The window's desktop for TForm1: a fixed outer rectangle; repaints of the
// status label are logged as "Repaint(LabelM \"...\")".
class FakeFormPlatform : public IFormPlatform {
  public:
    explicit FakeFormPlatform(FakeExcel& excel) : excel_(excel) {}
    TWindowRect Rect{50, 50, 475, 475};

    std::u16string ExecutablePath() override { return u"C:\\tools\\jwcount.exe"; }
    void PlaceWindow(const TWindowRect& rect) override { Rect = rect; }
    TWindowRect WindowRect() override { return Rect; }
    void RepaintLabel(const TLabel& label) override;
    void ShowActivePage() override {}
    void CloseWindow() override {}
    void TimerChanged(const TTimer&) override {}
    void ErrorBox(std::u16string_view text) override;

  private:
    FakeExcel& excel_;
};

inline constexpr WindowHandle kExcelWindow = 77;

// The main window wired to the fakes, as the handlers see it; Excel's window
// is #77.
struct Harness {
    FakeExcel xl;
    FakeExcelPlatform desk{xl};
    FakeFormPlatform win{xl};
    TForm1 form{win};

    Harness() {
        form.ExcelPlatform = &desk;
        ExeDir = u"C:\\tools\\";
        form.LabelFName.Caption = kFileNameCaption;
        desk.ExcelWindow = kExcelWindow;
    }
    void Choose(int way) {
        form.RadioButton1.Checked = way == 1;
        form.RadioButton2.Checked = way == 2;
        form.RadioButton3.Checked = way == 3;
    }
    // Enabled state of Button3, GroupBox1, ButtonExe, the radio buttons and
    // LabelFName, as one text.
    std::string Controls() const {
        std::string s;
        for (bool e : {form.Button3.Enabled, form.GroupBox1.Enabled, form.ButtonExe.Enabled,
                       form.RadioButton1.Enabled, form.RadioButton2.Enabled,
                       form.RadioButton3.Enabled, form.LabelFName.Enabled}) {
            s += e ? '1' : '0';
        }
        return s;
    }
    std::string ErrorOf(void (TForm1::*handler)()) {
        try {
            (form.*handler)();
        } catch (const AutomationError& e) {
            return Utf8(e.Text());
        }
        return "(no error)";
    }
};

}  // namespace jw::app::test
