// The Excel side of the main window: reaching Excel (ButtonExe) and sending
// the page on view (Button3).
//
// Neither handler catches anything: an AutomationError ends the handler at the
// failing call, and the window's event dispatch shows it in the standard
// error box. Whatever was stored before the failing call stays stored.
#include <optional>

#include "app/Automation.hpp"
#include "app/CellBlocks.hpp"
#include "app/ExcelPlatform.hpp"
#include "app/PageLayout.hpp"
#include "app/Unit1.hpp"
#include "util/MyFunc.hpp"

namespace jw::app {

namespace {

constexpr std::u16string_view kExcelProgId = u"Excel.Application";
constexpr std::u16string_view kExcelWindowClass = u"XLMAIN";
constexpr std::u16string_view kWorkbookFilter = u"エクセルブック (*.xls;*.xlsx)|*.xls;*.xlsx";
constexpr std::u16string_view kNotRunning = u"エクセルは起動していません";
constexpr std::u16string_view kInformation = u"情報";
constexpr std::u16string_view kNoWorkbook = u"起動しているEXCELに開いているブックがありません";
constexpr std::u16string_view kSending = u"EXCELへデータ送信中です";

IExcelPlatform& ExcelSide(IExcelPlatform* platform) {
    if (platform == nullptr) throw AutomationError(u"EXCELとの接続が用意されていません");
    return *platform;
}

std::u16string PageBeyondLastColumn(int32_t c0, int32_t r0) {
    return u"選択したセル (列 " + IntToText(c0) + u", 行 " + IntToText(r0) +
           u") からではページが最終列 ZZ を越えます。もっと左のセルを選択して下さい";
}

}  // namespace

void TForm1::ButtonExeClick() {
    IExcelPlatform& xl = ExcelSide(ExcelPlatform);

    if (RadioButton1.Checked) {
        // A new instance with a new workbook; an application kept from an
        // earlier attempt is taken as it is.
        if (FExcelObj.Empty()) {
            FExcelObj = xl.CreateInstance(kExcelProgId);
            FWorkBook = FExcelObj.GetObj(u"Workbooks").GetObj(u"Add");
            FWorkSheet = FWorkBook.GetObj(u"WorkSheets", {1});
            FExcelObj.Put(u"Visible", true);
        }
    } else if (RadioButton2.Checked) {
        const std::u16string& shown = LabelFName.Caption;
        OpenDialog1.Filter = kWorkbookFilter;
        if (shown == kFileNameCaption) {
            OpenDialog1.InitialDir = ExeDir;
            OpenDialog1.FileName.clear();
        } else {
            OpenDialog1.InitialDir = FolderOf(shown);
            OpenDialog1.FileName = shown.substr(OpenDialog1.InitialDir.size());
        }
        if (!xl.ExecuteOpenDialog(OpenDialog1)) return;
        LabelFName.Caption = OpenDialog1.FileName;

        if (FExcelObj.Empty()) FExcelObj = xl.CreateInstance(kExcelProgId);
        if (!FWorkBook.Empty()) {
            // A workbook kept from an attempt that failed later on: bring
            // Excel to the front and close it before opening the new one.
            const std::u16string caption = FExcelObj.Get(u"Caption").ToText();
            xl.SetWindowPos(xl.FindWindowByTitle(caption), 0, 0, 0, 0, kSwpNoMove | kSwpNoSize);
            FWorkBook.Call(u"Close");
        }
        FWorkBook = FExcelObj.GetObj(u"Workbooks").CallObj(u"Open", {LabelFName.Caption});
        FWorkSheet = FWorkBook.GetObj(u"WorkSheets", {1});
        FExcelObj.Put(u"Visible", true);
        FWorkSheet.Call(u"Activate");
    } else {
        // The running Excel, whose window takes the work area's height at
        // its left edge and leaves this window's width free at the right.
        const WindowHandle excelWindow = xl.FindWindowByClass(kExcelWindowClass);
        if (excelWindow == 0) {
            xl.InformationBox(kNotRunning, kInformation);
            return;
        }
        const WorkArea area = xl.PrimaryWorkArea();
        const int32_t w = Platform().WindowRect().Width;
        xl.SetWindowPos(excelWindow, area.Left, area.Top, area.Right - w, area.Bottom - area.Top,
                        kSwpShowWindow);
        FExcelObj = xl.GetActiveInstance(kExcelProgId);
        FWorkBook = FExcelObj.GetObj(u"ActiveWorkbook");
        if (FWorkBook.Empty()) throw AutomationError(std::u16string(kNoWorkbook));
        FWorkSheet = FWorkBook.GetObj(u"WorkSheets", {1});
        FExcelObj.Put(u"Visible", true);
        FWorkSheet.Call(u"Activate");
    }

    // Connected for the rest of the run.
    Button3.Enabled = true;
    GroupBox1.Enabled = false;
    ButtonExe.Enabled = false;
    RadioButton1.Enabled = false;
    RadioButton2.Enabled = false;
    RadioButton3.Enabled = false;
    LabelFName.Enabled = false;
}

void TForm1::Button3Click() {
    if (FExcelObj.Empty()) return;
    ShowStatus(kSending);

    // The anchor is the first cell of the selection, wherever it lies; the
    // cells are written into FWorkSheet at its column and row.
    const OleRef selection = FExcelObj.GetObj(u"Selection");
    const int32_t c0 = selection.GetObj(u"Cells", {1}).Get(u"Column").ToInt();
    const int32_t r0 = selection.GetObj(u"Cells", {1}).Get(u"Row").ToInt();

    static const std::vector<std::u16string> kNoNames;
    std::optional<TPageLayout> layout =
        LayoutPage(PageControl1.ActivePageIndex, c0, r0, View, JG ? JG->LayName : kNoNames,
                   JG ? JG->LGrpName : kNoNames);
    if (!layout) throw AutomationError(PageBeyondLastColumn(c0, r0));

    if (layout->HasPage) {
        FWorkSheet.GetObj(u"Range", {layout->FromRef, layout->ToRef})
            .Put(u"NumberFormatLocal", u"@");
        if (CheckBox1.Checked) {
            // The same cells with the same final texts, a rectangle per call.
            for (const TCellBlock& b : CellBlocks(std::move(layout->Writes))) {
                FWorkSheet.GetObj(u"Range", {b.FromRef, b.ToRef}).Put(u"Value", b.Texts);
            }
        } else {
            for (const TCellWrite& w : layout->Writes) {
                FWorkSheet.GetObj(u"Cells", {w.Row, w.Col}).Put(u"Value", w.Text);
            }
        }
    }
    ShowStatus(u"");
}

}  // namespace jw::app
