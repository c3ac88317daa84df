// ButtonExeClick against the fake object model: the calls of each way to
// reach Excel with their flags, argument types and order, the dialog, the
// window placement, and what a failed attempt leaves for the next one.
#include <gtest/gtest.h>

#include "tests/excel_fake.hpp"

namespace jw::app::test {
namespace {

using Lines = std::vector<std::string>;

// One digit per control, 1 for enabled, with Button3 first. A successful connection flips all
// seven, so any mix of the two patterns shows a switch that stopped halfway.
constexpr const char* kDesign = "0111111";     // Button3 off, the rest on
constexpr const char* kConnected = "1000000";  // after the control switch

TEST(Connect, NewInstanceWithNewWorkbook) {
    Harness h;
    h.Choose(1);
    // Starts Button3 disabled, so that the leading 1 expected below can come only from the click.
    h.form.Button3.Enabled = false;
    h.form.ButtonExeClick();
    // Workbook and worksheet are fetched before Excel is made visible, so a failure up to that
    // point leaves the new instance hidden. Way 1 does not activate the sheet, unlike ways 2 and
    // 3.
    EXPECT_EQ(h.xl.Log, (Lines{
                            "CreateInstance(Excel.Application)",
                            "App.Workbooks get()",
                            "Workbooks.Add get()",
                            "Book1.WorkSheets get(I4 1)",
                            "App.Visible put(BOOL -1)",
                        }));
    EXPECT_EQ(h.Controls(), kConnected);
    EXPECT_FALSE(h.form.FExcelObj.Empty());
    EXPECT_FALSE(h.form.FWorkBook.Empty());
    EXPECT_FALSE(h.form.FWorkSheet.Empty());
    EXPECT_TRUE(h.xl.Visible);
}

// The caption doubles as the memory of the last workbook. The untouched label text gives the
// default folder and no file name; other text is split after its last backslash or colon, so
// "E:book.xls" becomes "E:" and "book.xls". One trailing space is enough for the label text to
// count as a path, and as its full-width colon is no separator, all of it becomes the file name.
TEST(Connect, DialogStartsFromTheLastWorkbook) {
    Harness h;
    struct Case {
        const char* name;
        std::u16string caption, dir, file;
    } cases[] = {
        {"never chosen", u"ファイル名：", u"C:\\tools\\", u""},
        {"full path", u"D:\\図面\\集計.xlsx", u"D:\\図面\\", u"集計.xlsx"},
        {"drive only", u"E:book.xls", u"E:", u"book.xls"},
        {"caption with a trailing space", u"ファイル名： ", u"", u"ファイル名： "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.Choose(2);
        h.form.LabelFName.Caption = c.caption;
        // An empty answer stands for a cancelled dialog.
        h.desk.DialogAnswer.reset();
        h.form.ButtonExeClick();
        // Has to be an ASSERT, because the lines below dereference the optional dialog data.
        ASSERT_TRUE(h.desk.ShownDialog);
        EXPECT_EQ(h.desk.ShownDialog->InitialDir, c.dir);
        EXPECT_EQ(h.desk.ShownDialog->FileName, c.file);
        EXPECT_EQ(h.desk.ShownDialog->Filter, u"エクセルブック (*.xls;*.xlsx)|*.xls;*.xlsx");
        // Cancelled: nothing else is asked and nothing changes.
        EXPECT_EQ(h.xl.Log.size(), 1u);
        EXPECT_EQ(h.form.LabelFName.Caption, c.caption);
        EXPECT_EQ(h.Controls(), kDesign);
        EXPECT_TRUE(h.form.FExcelObj.Empty());
        // The harness is shared by the cases, so the log is emptied for the size check of the next
        // one.
        h.xl.Log.clear();
    }
}

TEST(Connect, ChosenWorkbookIsOpenedAndActivated) {
    Harness h;
    h.Choose(2);
    // The old path sets where the dialog starts, "D:\old\" with "a.xlsx"; the chosen path then
    // replaces it in the caption.
    h.form.LabelFName.Caption = u"D:\\old\\a.xlsx";
    h.desk.DialogAnswer = u"D:\\図面\\集計.xlsx";
    h.form.ButtonExeClick();
    // The dialog comes before CreateInstance, so cancelling it starts no Excel. Open is invoked as
    // a method with the path, whereas Add in way 1 is logged as a get. Activate follows Visible as
    // the last call.
    EXPECT_EQ(h.xl.Log, (Lines{
                            "OpenDialog(\"D:\\old\\\", \"a.xlsx\")",
                            "CreateInstance(Excel.Application)",
                            "App.Workbooks get()",
                            "Workbooks.Open method(BSTR \"D:\\図面\\集計.xlsx\")",
                            "D:\\図面\\集計.xlsx.WorkSheets get(I4 1)",
                            "App.Visible put(BOOL -1)",
                            "Sheet.Activate method()",
                        }));
    EXPECT_EQ(h.form.LabelFName.Caption, u"D:\\図面\\集計.xlsx");
    EXPECT_EQ(h.xl.ActiveSheet, u"Sheet1");
    EXPECT_EQ(h.Controls(), kConnected);
}

// The window goes to the left and top of the work area. Its width is the area's right edge minus
// the form's width, and its height is bottom minus top: 1920 - 600 = 1320 and 1080 - 30 = 1050 in
// the last case. The left edge is not subtracted, so starting at x 40 still gives 800 - 475 = 325.
TEST(Connect, RunningExcelIsPlacedAtTheWorkAreaLeftEdge) {
    Harness h;
    struct Case {
        const char* name;
        WorkArea area;
        int32_t width;
        const char* placed;
    } cases[] = {
        {"work area from 0", {0, 0, 800, 600}, 475, "SetWindowPos(#77, 0, 0, 325, 600, 0x40)"},
        {"work area from x 40", {40, 0, 800, 600}, 475, "SetWindowPos(#77, 40, 0, 325, 600, 0x40)"},
        {"taskbar on top", {0, 30, 1920, 1080}, 600, "SetWindowPos(#77, 0, 30, 1320, 1050, 0x40)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case, because a connected form keeps its objects and would take
        // another path on the next click.
        Harness t;
        t.Choose(3);
        t.desk.Running = true;
        // Way 3 takes the active workbook, so one has to be open already.
        t.xl.AddBook(u"Book1");
        t.desk.Area = c.area;
        t.win.Rect.Width = c.width;
        t.form.ButtonExeClick();
        // The window is placed before the form attaches to the instance, so a later failure leaves
        // Excel already moved. The flag 0x40 is SWP_SHOWWINDOW.
        EXPECT_EQ(t.xl.Log, (Lines{
                                "FindWindowByClass(XLMAIN)",
                                "PrimaryWorkArea()",
                                c.placed,
                                "GetActiveInstance(Excel.Application)",
                                "App.ActiveWorkbook get()",
                                "Book1.WorkSheets get(I4 1)",
                                "App.Visible put(BOOL -1)",
                                "Sheet.Activate method()",
                            }));
        EXPECT_EQ(t.Controls(), kConnected);
    }
}

TEST(Connect, NoRadioButtonMeansRunningExcel) {
    Harness h;
    h.Choose(0);
    // Window handle 0 means that no Excel window was found. The handler then shows a message and
    // returns without an exception and without asking for the active instance.
    h.desk.ExcelWindow = 0;
    h.form.ButtonExeClick();
    EXPECT_EQ(h.xl.Log, (Lines{
                            "FindWindowByClass(XLMAIN)",
                            "InformationBox(\"エクセルは起動していません\", \"情報\")",
                        }));
    EXPECT_EQ(h.Controls(), kDesign);
    EXPECT_TRUE(h.form.FExcelObj.Empty());
}

TEST(Connect, RunningExcelWithoutWorkbookIsAnError) {
    Harness h;
    h.Choose(3);
    h.desk.Running = true;
    // No workbook was added, so ActiveWorkbook yields nothing and the handler raises its own
    // error. The application was stored before that call and stays stored, which later attempts
    // have to cope with.
    EXPECT_EQ(h.ErrorOf(&TForm1::ButtonExeClick),
              "起動しているEXCELに開いているブックがありません");
    EXPECT_EQ(h.xl.Log.back(), "App.ActiveWorkbook get()");
    EXPECT_EQ(h.Controls(), kDesign);
    EXPECT_FALSE(h.form.FExcelObj.Empty());
    EXPECT_TRUE(h.form.FWorkBook.Empty());
}

// Each object is stored as soon as it is obtained and is not rolled back on failure: the
// application before Workbooks, the workbook before WorkSheets, the worksheet before Visible. A
// failing WorkSheets call therefore leaves application and workbook set and the worksheet empty.
// The controls switch last, so they keep their design state in all cases.
TEST(Connect, FailedCallEndsTheAttemptAndKeepsWhatWasStored) {
    Harness h;
    struct Case {
        const char* name;
        int way;
        // An empty name means that no member fails; instead the application object itself cannot
        // be obtained.
        std::u16string failing;
        bool app, book, sheet;  // which fields are set afterwards
    } cases[] = {
        {"way 1, no server", 1, u"", false, false, false},
        {"way 1, Workbooks", 1, u"Workbooks", true, false, false},
        {"way 1, Add", 1, u"Add", true, false, false},
        {"way 1, WorkSheets", 1, u"WorkSheets", true, true, false},
        {"way 1, Visible", 1, u"Visible", true, true, true},
        {"way 2, Open refused", 2, u"Open", true, false, false},
        {"way 2, Activate", 2, u"Activate", true, true, true},
        {"way 3, no running instance", 3, u"", false, false, false},
        {"way 3, Activate", 3, u"Activate", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.Choose(c.way);
        // Dialog answer and open workbook are set up for all cases, though the dialog matters just
        // to way 2 and the workbook to way 3.
        t.desk.DialogAnswer = u"C:\\a.xlsx";
        t.xl.AddBook(u"Book1");
        // Way 3 fails to attach when Running is false, and way 1 fails through CreateFails, so the
        // two empty-name cases each meet their own error.
        t.desk.Running = !c.failing.empty();
        if (c.failing.empty())
            t.desk.CreateFails = u"クラス文字列が無効です";
        else
            t.xl.FailOn(c.failing, 1, u"サーバーの説明");
        const std::string err = t.ErrorOf(&TForm1::ButtonExeClick);
        // Way 1 passes on the text given to CreateFails, way 3 reports that no instance is
        // available, and a failing member passes on the server's description.
        EXPECT_EQ(err, c.failing.empty()
                           ? (c.way == 1 ? "クラス文字列が無効です" : "操作を利用できません")
                           : "サーバーの説明");
        EXPECT_EQ(t.Controls(), kDesign);
        EXPECT_EQ(!t.form.FExcelObj.Empty(), c.app);
        EXPECT_EQ(!t.form.FWorkBook.Empty(), c.book);
        EXPECT_EQ(!t.form.FWorkSheet.Empty(), c.sheet);
    }
}

// A failure at Visible comes after all three objects are stored. The next way 1 click keeps them,
// makes no Excel call and goes straight to the control switch, so no second workbook appears.
TEST(Connect, NewInstanceAfterFailureOnlySwitchesControls) {
    Harness h;
    h.Choose(1);
    h.xl.FailOn(u"Visible");
    EXPECT_EQ(h.ErrorOf(&TForm1::ButtonExeClick), "fake failure");
    // Remembers the log length, so that LogFrom returns just the entries added by the second
    // click.
    const size_t before = h.xl.Log.size();
    h.form.ButtonExeClick();
    EXPECT_EQ(h.xl.LogFrom(before), Lines{});
    EXPECT_EQ(h.Controls(), kConnected);
    EXPECT_EQ(h.xl.Books.size(), 1u);
}

TEST(Connect, ChosenWorkbookAfterFailureClosesTheKeptOne) {
    Harness h;
    h.Choose(1);
    // Failing at WorkSheets leaves the application and Book1 stored, but no worksheet.
    h.xl.FailOn(u"WorkSheets");
    EXPECT_EQ(h.ErrorOf(&TForm1::ButtonExeClick), "fake failure");
    const OleRef app = h.form.FExcelObj;

    h.Choose(2);
    h.desk.DialogAnswer = u"C:\\b.xlsx";
    const size_t before = h.xl.Log.size();
    h.form.ButtonExeClick();
    // The kept application is used again, so there is no CreateInstance. Its window is looked up
    // by title and raised; 0x3 is SWP_NOSIZE with SWP_NOMOVE, so the zero position and size have
    // no effect. The kept Book1 is closed before the chosen file is opened, and the dialog still
    // comes first.
    EXPECT_EQ(h.xl.LogFrom(before), (Lines{
                                        "OpenDialog(\"C:\\tools\\\", \"\")",
                                        "App.Caption get()",
                                        "FindWindowByTitle(\"Microsoft Excel - Book1\")",
                                        "SetWindowPos(#77, 0, 0, 0, 0, 0x3)",
                                        "Book1.Close method()",
                                        "App.Workbooks get()",
                                        "Workbooks.Open method(BSTR \"C:\\b.xlsx\")",
                                        "C:\\b.xlsx.WorkSheets get(I4 1)",
                                        "App.Visible put(BOOL -1)",
                                        "Sheet.Activate method()",
                                    }));
    // Same application object as before the click; of its two workbooks, the first is now closed
    // and the chosen one is open.
    EXPECT_TRUE(h.form.FExcelObj == app);
    EXPECT_TRUE(h.xl.Books.at(0).Closed);
    EXPECT_FALSE(h.xl.Books.at(1).Closed);
    EXPECT_EQ(h.Controls(), kConnected);
}

TEST(Connect, RunningExcelReplacesAKeptApplication) {
    Harness h;
    h.Choose(1);
    // Add fails after the application is stored, so the form holds an application without a
    // workbook.
    h.xl.FailOn(u"Add");
    EXPECT_EQ(h.ErrorOf(&TForm1::ButtonExeClick), "fake failure");
    const OleRef first = h.form.FExcelObj;
    h.Choose(3);
    h.desk.Running = true;
    h.xl.AddBook(u"Book1");
    h.form.ButtonExeClick();
    // Unlike way 2, way 3 does not go on with the kept application but stores the running instance
    // in its place.
    EXPECT_FALSE(h.form.FExcelObj == first);
    EXPECT_EQ(h.Controls(), kConnected);
}

TEST(Connect, CloseReleasesWithoutCallingExcel) {
    Harness h;
    h.Choose(1);
    h.form.ButtonExeClick();
    const size_t before = h.xl.Log.size();
    // Closing the form empties its three references and sends neither Quit nor Close, so the
    // user's workbook stays open in Excel.
    h.form.FormClose();
    EXPECT_EQ(h.xl.LogFrom(before), Lines{});
    EXPECT_TRUE(h.form.FExcelObj.Empty() && h.form.FWorkBook.Empty() && h.form.FWorkSheet.Empty());
    EXPECT_FALSE(h.xl.Books.at(0).Closed);
}

}  // namespace
}  // namespace jw::app::test
