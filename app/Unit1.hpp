// The main window: its controls as portable models, the start-up and close
// sequence, the settings file and the one-shot timer that starts the count.
//
// TForm1 does the work; the desktop behind it (a Win32 window, or a fake in
// the tests) is reached through IFormPlatform and only draws the models and
// forwards events to the handlers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Automation.hpp"
#include "app/Controls.hpp"
#include "app/Count.hpp"
#include "app/SaveWorkbook.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "util/MyFunc.hpp"

namespace jw::app {

class IExcelPlatform;

inline constexpr std::u16string_view kAppTitle = u"k481－要素数表示→EXCEL";
inline constexpr std::u16string_view kFileNameCaption = u"ファイル名：";
inline constexpr std::u16string_view kTempFileName = u"JWC_TEMP.TXT";
inline constexpr std::u16string_view kTempFileUnreadable = u"JWC_TEMP.TXTを読み込めませんでした";
inline constexpr std::u16string_view kTempFileNoMemory =
    u"メモリが足りないため、JWC_TEMP.TXTを読み込めませんでした";
inline constexpr std::u16string_view kOutOfMemory = u"メモリが足りません";
// The drawn table (ButtonDraw): a page without rows, and a reply that could
// not be saved (followed by the path of JWC_TEMP.TXT).
inline constexpr std::u16string_view kDrawNoRows = u"このページには作図する行がありません";
inline constexpr std::u16string_view kDrawNotSaved =
    u"JWC_TEMP.TXTに書き込めなかったため、図面に作図できませんでした：";
// Shown, followed by the settings file's path, when OK cannot save it.
inline constexpr std::u16string_view kSettingsNotSaved = u"設定ファイルを保存できませんでした：";

// The ファイルに保存 button's dialog and messages.
inline constexpr std::u16string_view kWorkbookSaveFilter = u"Excel ブック (*.xlsx)|*.xlsx";
inline constexpr std::u16string_view kWorkbookNameSuffix = u"_要素数.xlsx";
inline constexpr std::u16string_view kWorkbookSaving = u"ファイルに保存中です";
inline constexpr std::u16string_view kWorkbookSaved = u"保存しました：";
inline constexpr std::u16string_view kWorkbookNotSaved = u"ファイルに保存できませんでした：";

// Window geometry used when no settings file says otherwise, and the
// smallest size a settings file may give.
inline constexpr int32_t kDefaultLeft = 50;
inline constexpr int32_t kDefaultTop = 50;
inline constexpr int32_t kDefaultWidth = 475;
inline constexpr int32_t kDefaultHeight = 475;
inline constexpr int32_t kMinWidth = 475;
inline constexpr int32_t kMinHeight = 200;
inline constexpr uint32_t kCountDelayMs = 500;

// Height of the title bar with the frame above it, pixels at 96 DPI, and how
// much of it must lie on a monitor's work area for the user to grab it.
inline constexpr int32_t kTitleBarHeight = 30;
inline constexpr int32_t kTitleGripWidth = 50;
inline constexpr int32_t kTitleGripHeight = 15;

// Where a window saved at `saved` is shown, given the work areas of the
// monitors (as outer rectangles). The monitor the window belongs to is the
// one it overlaps most, else the nearest. A window larger than that work area
// is shrunk to fit it, never below kMinWidth x kMinHeight, and kept inside
// it; a window whose title bar lies on no work area enough to be grabbed is
// moved onto that monitor. Any other place, partly off screen or not, stays.
// Without work areas (the desktop cannot tell) `saved` is kept as it is.
TWindowRect FitOnScreen(const TWindowRect& saved, const std::vector<TWindowRect>& workAreas);

// What the window needs from the desktop it runs on.
class IFormPlatform {
  public:
    virtual ~IFormPlatform() = default;
    // Full path of the running program file.
    virtual std::u16string ExecutablePath() = 0;
    virtual void PlaceWindow(const TWindowRect& rect) = 0;
    virtual TWindowRect WindowRect() = 0;
    // The work areas of all monitors (the screen less task bars); empty when
    // the desktop cannot tell.
    virtual std::vector<TWindowRect> MonitorWorkAreas() { return {}; }
    // Draws the label's caption now, without waiting for the message loop.
    virtual void RepaintLabel(const TLabel& label) = 0;
    // Shows the page control's active page.
    virtual void ShowActivePage() = 0;
    // Starts the close sequence; FormClose runs as part of it.
    virtual void CloseWindow() = 0;
    // Arms the timer with its interval when Enabled, stops it otherwise.
    virtual void TimerChanged(const TTimer& timer) = 0;
    // The program's error box, modal over the window: the text, the
    // program's title as the caption, an error icon and an OK button.
    virtual void ErrorBox(std::u16string_view text) = 0;
};

// Folder of the running program with its trailing separator; set when the
// window is shown.
extern std::u16string ExeDir;

// The path with its extension (the part from the last "." of the file name)
// replaced by `ext`; `ext` is appended when the file name has none.
std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view ext);

class TForm1 {
  public:
    explicit TForm1(IFormPlatform& platform);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Fields of the window.
    std::u16string DatFile;
    bool OKflag = false;
    int32_t Fmx = kDefaultLeft;
    int32_t Fmy = kDefaultTop;
    int32_t Fmw = kDefaultWidth;
    int32_t Fmh = kDefaultHeight;
    OleRef FExcelObj;
    OleRef FWorkBook;
    OleRef FWorkSheet;
    std::unique_ptr<TJGdata> JG;

    // Controls. The summary labels and the grids live in the count view
    // that the counting pass and the page export share.
    TButton Button1;
    TButton Button2;
    // Beside OK: draws the page on view into the drawing with its top-left
    // corner at indicated point 1; shown only when the temp file has one.
    TButton ButtonDraw;
    // Beside OK: saves the ten pages as an .xlsx workbook (Unit1Save.cpp).
    TButton Button4;
    TGroupBox GroupBox1;
    TRadioButton RadioButton1;
    TRadioButton RadioButton2;
    TRadioButton RadioButton3;
    TLabel LabelFName;
    TButton ButtonExe;
    TButton Button3;
    // Button3 sends each rectangle of the page's cells with one call instead
    // of every cell with two; unchecked at start, kept in the settings file.
    TCheckBox CheckBox1;
    TLabel Label14;
    TLabel Label15;
    TLabel LabelM;
    TPageControl PageControl1;
    // The title panel of each page that shows a grid (app/CountTables.hpp's
    // kPages), Panel3 .. Panel7 by their design names.
    std::array<TPanel, kPageCount> PageTitle;
    TPanel &Panel3, &Panel4, &Panel5, &Panel6, &Panel7;
    TCountView View;
    TLabel &Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9,
        &Label10, &Label11, &Label12, &Label13;
    TStringGrid &SG1, &SG2, &SG3, &SG4, &SG5;
    TTimer Timer1;
    TOpenDialog OpenDialog1;
    TSaveDialog SaveDialog1;
    // The folder Button4 last saved into; kept in the settings file.
    std::u16string SaveDir;

    // Set by the program before the window is shown; the handlers of
    // ButtonExe and Button3 reach Excel and the file dialog through it.
    IExcelPlatform* ExcelPlatform = nullptr;
    // Set by the program before the window is shown; Button4 reaches the
    // save dialog and the files through it.
    IWorkbookPlatform* WorkbookPlatform = nullptr;

    // Event handlers.
    void FormShow();
    void FormClose();
    void Timer1Timer();
    void Button1Click();
    void Button2Click();
    // Writes the page on view as a table into JWC_TEMP.TXT for Jw_cad to
    // draw, then leaves as OK does. On failure the file stays as it was, an
    // error box says why, and the window stays open.
    void ButtonDrawClick();
    void ButtonExeClick();
    void Button3Click();
    void Button4Click();

    void OpenDatFile();
    // Writes the settings next to the old file and swaps it in only once it
    // is complete: when anything fails the previous file stays as it was, no
    // partial file is left behind, and the result is false.
    bool SaveDatFile();
    void CountElements();

    // Sets LabelM and repaints it at once.
    void ShowStatus(std::u16string_view text);

    // False when the window was shown and JWC_TEMP.TXT could not be read.
    bool TempFileRead() const { return tempFileRead_; }
    IFormPlatform& Platform() { return platform_; }

    // The 31 lines of the help text beside the summary labels.
    static const std::array<std::u16string_view, 31>& Memo1Lines();

  private:
    void SelectRadio(TRadioButton& button);

    IFormPlatform& platform_;
    // Lines of the settings file after those it reads, written back as
    // they were.
    std::vector<std::u16string> laterDatLines_;
    bool tempFileRead_ = true;
    bool tempFileNoMemory_ = false;  // reading it ran out of memory
};

}  // namespace jw::app
