// The main window's start-up, close sequence and settings file, driven
// through a fake desktop in a scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/PageCells.hpp"
#include "app/Unit1.hpp"
#include "tests/alloc_fail.hpp"
#include "util/Platform.hpp"

namespace jw::app {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// Stands in for the desktop: it records what the form asks for and answers from fields the test
// sets. No real timer runs, so tests call Timer1Timer themselves. The records grow for the whole
// test and are cleared before a step whose calls are to be counted.
class FakePlatform : public IFormPlatform {
  public:
    std::u16string exePath;
    std::vector<TWindowRect> placed;
    // The answer to WindowRect. PlaceWindow does not change it, so a test that wants the window
    // moved sets it by hand.
    TWindowRect current{10, 20, 600, 500};
    std::vector<std::u16string> repaints;  // LabelM as drawn, in order
    std::vector<int32_t> timerArms;        // interval per arming, 0 per stop
    std::vector<std::u16string> errorBoxes;
    int32_t pagesShown = 0;
    std::vector<TWindowRect> workAreas;  // none: the desktop cannot tell
    // Not owned. While it is null CloseWindow does nothing, so a test that closes another form
    // must point it there first.
    TForm1* form = nullptr;

    std::u16string ExecutablePath() override { return exePath; }
    void PlaceWindow(const TWindowRect& r) override { placed.push_back(r); }
    TWindowRect WindowRect() override { return current; }
    std::vector<TWindowRect> MonitorWorkAreas() override { return workAreas; }
    // Copies the caption at the moment of drawing, so later changes to the label do not alter the
    // record.
    void RepaintLabel(const TLabel& label) override { repaints.push_back(label.Caption); }
    void ShowActivePage() override { ++pagesShown; }
    // Closing runs the window's close handler, as the real window does.
    void CloseWindow() override {
        if (form) form->FormClose();
    }
    void TimerChanged(const TTimer& t) override {
        // A stop is noted as 0, so {500, 0} reads as armed once with interval 500 and then
        // stopped.
        timerArms.push_back(t.Enabled ? static_cast<int32_t>(t.Interval) : 0);
    }
    void ErrorBox(std::u16string_view text) override { errorBoxes.emplace_back(text); }
};

// Goes through UTF-8 because path::u8string has the same encoding on every platform. The cast from
// char8_t is allowed, since char may alias any object.
std::u16string U16(const fs::path& p) {
    const std::u8string s = p.u8string();
    return platform::Utf8Decode(
        std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

std::string ReadBytes(const fs::path& p) {
    // Binary mode keeps CR LF as it is on disk, which the exact comparisons of saved files depend
    // on.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// file is complete on return. The length comes from the view, so zero bytes, as in the UTF-16 row,
// are written too.
void WriteBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A scratch folder standing in for the program's folder, with the window
// over a fake desktop whose program file is <folder>/jwcount.exe.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name give each test a folder of its own; remove_all clears what an
        // aborted run may have left there.
        dir = fs::temp_directory_path() /
              (std::string("jw-window-") + info->test_suite_name() + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fake.exePath = U16(dir / "jwcount.exe");
        form = std::make_unique<TForm1>(fake);
        // The form needs the platform to be built, so the link back can only be set afterwards.
        fake.form = form.get();
    }
    void TearDown() override {
        form.reset();
        fs::remove_all(dir);
    }

    fs::path Dat() const { return dir / "jwcount.dat"; }
    std::vector<std::u16string> FolderEntries() const {
        std::vector<std::u16string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(U16(e.path().filename()));
        // directory_iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Gives the first checked button, 1 to 3, or 0 when none is. A result of 3 therefore also
    // shows that the first two are clear.
    int32_t CheckedRadio() const {
        int32_t n = 0;
        for (const TRadioButton* b :
             {&form->RadioButton1, &form->RadioButton2, &form->RadioButton3}) {
            ++n;
            if (b->Checked) return n;
        }
        return 0;
    }

    fs::path dir;
    FakePlatform fake;
    // Declared after fake, so it is destroyed before the platform it was built on.
    std::unique_ptr<TForm1> form;
};

// The UTF-8 byte order mark with which a saved settings file starts.
const std::string kBom = "\xEF\xBB\xBF";

TEST_F(WindowTest, ReadsSettingsFile) {
    struct Case {
        const char* name;
        bool exists;  // false: no settings file
        std::string_view bytes;
        TWindowRect rect;
        int32_t radio;  // 1..3, 0 none
        std::u16string caption;
        bool bulk = false;  // CheckBox1
    };
    const std::u16string def(kFileNameCaption);
    const Case cases[] = {
        {"no file", false, {}, {50, 50, 475, 475}, 1, def},
        {"empty file", true, "", {50, 50, 475, 475}, 1, def},
        // Line 9 ticks the check box; a file without it leaves it clear.
        {"check box ticked",
         true,
         "\xEF\xBB\xBF"
         "1\r\n2\r\n500\r\n400\r\n1\r\n0\r\n0\r\nname\r\n1\r\n",
         {1, 2, 500, 400},
         1,
         u"name",
         true},
        {"full file",
         true,
         "\xEF\xBB\xBF-5\r\n120\r\n800\r\n600\r\n0\r\n1\r\n0\r\nD:\\作業\\集計.xlsx\r\n",
         {-5, 120, 800, 600},
         2,
         u"D:\\作業\\集計.xlsx"},
        // Too small a size is raised; a position is never limited.
        {"small size", true, "-20\r\n30\r\n300\r\n150\r\n", {-20, 30, 475, 200}, 1, def},
        {"not numbers", true, "x\r\n\r\nwide\r\n1e3\r\n", {0, 0, 475, 200}, 1, def},
        // Among the choice lines the last true one wins; all false selects none.
        {"last true wins",
         true,
         "1\r\n2\r\n500\r\n400\r\n0\r\n1\r\n1\r\n",
         {1, 2, 500, 400},
         3,
         def},
        {"none chosen",
         true,
         "1\r\n2\r\n500\r\n400\r\n0\r\n0\r\n0\r\nx\r\n",
         {1, 2, 500, 400},
         0,
         u"x"},
        {"five lines", true, "1\r\n2\r\n500\r\n400\r\n0", {1, 2, 500, 400}, 0, def},
        {"extra lines ignored",
         true,
         "1\r\n2\r\n500\r\n400\r\n1\r\n0\r\n0\r\nname\r\n9\r\n1\r\n",
         {1, 2, 500, 400},
         1,
         u"name"},
        {"check box as the flags read",
         true,
         "1\r\n2\r\n500\r\n400\r\n1\r\n0\r\n0\r\nname\r\ntrue\r\n",
         {1, 2, 500, 400},
         1,
         u"name",
         true},
        {"check box cleared",
         true,
         "1\r\n2\r\n500\r\n400\r\n1\r\n0\r\n0\r\nname\r\n0\r\n",
         {1, 2, 500, 400},
         1,
         u"name"},
        {"empty caption line",
         true,
         "1\r\n2\r\n500\r\n400\r\n1\r\n0\r\n0\r\n\r\n",
         {1, 2, 500, 400},
         1,
         u""},
        {"LF and CR line ends",
         true,
         "7\n8\r900\r\n700\n0\r0\n1\nabc",
         {7, 8, 900, 700},
         3,
         u"abc"},
        // Without a byte order mark the text is in the ANSI code page (932).
        {"ANSI",
         true,
         "1\r\n2\r\n500\r\n400\r\n0\r\n1\r\n0\r\nC:\\\x8E\x91\x97\xBF.xls\r\n",
         {1, 2, 500, 400},
         2,
         u"C:\\資料.xls"},
        {"UTF-16LE",
         true,
         "\xFF\xFE"
         "9\0\r\0\n\0"
         "8\0\r\0\n\0"sv,
         {9, 8, 475, 475},
         1,
         def},
    };
    // One form serves all the rows, so FormShow has to restore defaults and not keep what an
    // earlier file set: "small size" follows "full file" and still expects the first button and
    // the default caption.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the row before; remove does not fail when there is none.
        fs::remove(Dat());
        if (c.exists) WriteBytes(Dat(), c.bytes);
        fake.placed.clear();
        form->FormShow();
        EXPECT_EQ(U16(Dat()), form->DatFile);
        // ASSERT, because the next line reads element 0.
        ASSERT_EQ(1u, fake.placed.size());
        EXPECT_EQ(c.rect, fake.placed[0]);
        EXPECT_EQ(c.rect, (TWindowRect{form->Fmx, form->Fmy, form->Fmw, form->Fmh}));
        EXPECT_EQ(c.radio, CheckedRadio());
        EXPECT_EQ(c.caption, form->LabelFName.Caption);
        EXPECT_EQ(c.bulk, form->CheckBox1.Checked);
    }
}

TEST_F(WindowTest, OkSavesExactFileAndNextStartRestoresIt) {
    form->FormShow();
    form->RadioButton2.Checked = true;
    form->RadioButton1.Checked = false;
    form->LabelFName.Caption = u"C:\\図面\\k481.xlsx";
    form->CheckBox1.Checked = true;
    form->SaveDir = u"D:\\保存先\\";
    // Differs from the place FormShow asked for, so the saved numbers show that OK asks the
    // platform where the window is now.
    fake.current = {-8, 31, 912, 640};
    form->Button1Click();

    // Comparing whole bytes fixes the byte order mark, the CR LF line ends and the order of lines:
    // 0, 1, 0 for the second button, then the caption, the check box as 1 and SaveDir as line ten.
    EXPECT_EQ(kBom +
                  "-8\r\n31\r\n912\r\n640\r\n0\r\n1\r\n0\r\nC:\\図面\\k481.xlsx\r\n1\r\n"
                  "D:\\保存先\\\r\n",
              ReadBytes(Dat()));
    // Only the finished file is left: no temporary beside it, and no box.
    EXPECT_EQ((std::vector<std::u16string>{u"jwcount.dat"}), FolderEntries());
    EXPECT_TRUE(fake.errorBoxes.empty());

    // A second form on the same fake plays the next start. The list of placements is cleared so
    // that only this form's one is counted.
    TForm1 next(fake);
    fake.placed.clear();
    next.FormShow();
    ASSERT_EQ(1u, fake.placed.size());
    EXPECT_EQ((TWindowRect{-8, 31, 912, 640}), fake.placed[0]);
    EXPECT_TRUE(next.RadioButton2.Checked);
    EXPECT_FALSE(next.RadioButton1.Checked || next.RadioButton3.Checked);
    EXPECT_EQ(u"C:\\図面\\k481.xlsx", next.LabelFName.Caption);
    EXPECT_TRUE(next.CheckBox1.Checked);
    EXPECT_EQ(u"D:\\保存先\\", next.SaveDir);
}

// A file of eight lines gains the ninth and the tenth (the folder of the last
// saved workbook, empty when none); lines after the tenth, which this window
// does not read, come back unchanged after it.
TEST_F(WindowTest, SaveWritesLineNineAndKeepsLaterLines) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // saved with the check box cleared, the window where it was
    };
    const std::string head = kBom + "1\r\n2\r\n500\r\n400\r\n0\r\n0\r\n1\r\nname\r\n";
    // The rows also cover rewritten line ends: "0\n\nx\r" comes back as "0\r\n\r\nx\r\n", with the
    // empty tenth line kept in its place so that x stays line eleven.
    const Case cases[] = {
        {"eight lines", head, head + "0\r\n\r\n"},
        {"nine lines", head + "1\r\n", head + "0\r\n\r\n"},
        {"ten lines", head + "1\r\nD:\\保存先\\\r\n", head + "0\r\nD:\\保存先\\\r\n"},
        {"empty tenth, then more", head + "0\n\nx\r", head + "0\r\n\r\nx\r\n"},
        {"eleven lines", head + "1\r\nE:\\\r\n11\r\n", head + "0\r\nE:\\\r\n11\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Dat(), c.before);
        // A new form for each row keeps SaveDir and the later lines of one file out of the next.
        TForm1 window(fake);
        // OK closes through the fake, which must reach this form and not the fixture's.
        fake.form = &window;
        window.FormShow();
        // The same place as in the file, so the first four lines come back unchanged and only the
        // later ones can differ.
        fake.current = {1, 2, 500, 400};
        window.CheckBox1.Checked = false;
        window.Button1Click();
        // Put back before window goes out of scope, otherwise the fake would keep a dangling
        // pointer.
        fake.form = form.get();
        EXPECT_EQ(c.after, ReadBytes(Dat()));
    }
}

TEST_F(WindowTest, LeavingWithoutOkKeepsFileAsItWas) {
    // First run: no file, and leaving through the close box creates none.
    form->FormShow();
    form->FormClose();
    EXPECT_FALSE(fs::exists(Dat()));

    // This text has no byte order mark and no tenth line. A save would add both, so equal bytes
    // show that nothing was written.
    const std::string old = "1\r\n2\r\n500\r\n400\r\n0\r\n0\r\n1\r\nkeep\r\nninth\r\n";
    WriteBytes(Dat(), old);
    for (const char* way : {"close box", "Button2"}) {
        SCOPED_TRACE(way);
        form->FormShow();
        if (std::string_view(way) == "Button2")
            form->Button2Click();
        else
            form->FormClose();
        EXPECT_EQ(old, ReadBytes(Dat()));
    }
}

TEST_F(WindowTest, FailedSaveKeepsPreviousFileAndTellsOnce) {
    const std::string old = kBom + "1\r\n2\r\n500\r\n400\r\n1\r\n0\r\n0\r\nold\r\n";
    struct Case {
        const char* name;
        const char* folder;  // made where a file is needed
        bool oldFile;        // the previous settings file is there
    };
    // A folder bearing the needed name makes the write or the replacement fail without touching
    // access rights. The rows follow the two steps of a save: writing jwcount.dat.tmp, then moving
    // it over jwcount.dat.
    const Case cases[] = {
        // The new settings cannot be written: the old file stays whole.
        {"temporary file blocked", "jwcount.dat.tmp", true},
        // Written, but it cannot take the settings file's place.
        {"settings file is a folder", "jwcount.dat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.oldFile) WriteBytes(Dat(), old);
        // Made before FormShow, so in the second row reading the settings meets a folder as well
        // and must get past it.
        fs::create_directory(dir / c.folder);
        fake.errorBoxes.clear();
        form->FormShow();
        form->LabelFName.Caption = u"new";
        form->Button1Click();

        if (c.oldFile) {
            EXPECT_EQ(old, ReadBytes(Dat()));
        }
        EXPECT_TRUE(fs::is_directory(dir / c.folder));
        // Nothing half-written is left beside it.
        std::vector<std::u16string> want{u"jwcount.dat"};
        // In the first row the .tmp entry is the blocking folder itself. In the second row no .tmp
        // may remain, so the finished temporary file has to be deleted after the failed move.
        if (c.oldFile) want.push_back(u"jwcount.dat.tmp");
        EXPECT_EQ(want, FolderEntries());
        // One box, naming the file; the window then closes all the same.
        EXPECT_EQ((std::vector<std::u16string>{std::u16string(kSettingsNotSaved) + U16(Dat())}),
                  fake.errorBoxes);
        // JG is released by the close handler, so null shows that the window closed despite the
        // error.
        EXPECT_EQ(nullptr, form->JG);
    }
}

TEST_F(WindowTest, ProgramUnderAnotherNameUsesItsOwnSettingsFile) {
    // The form was already built with jwcount.exe as its path. The new name takes effect only
    // because the path is asked for when the window is shown. Just the last extension is replaced,
    // so ".v2" stays.
    fake.exePath = U16(dir / u8"集計.v2.exe");
    form->FormShow();
    form->Button1Click();
    EXPECT_EQ((std::vector<std::u16string>{u"集計.v2.dat"}), FolderEntries());
}

TEST(WindowPaths, FolderAndExtension) {
    struct Case {
        std::u16string path, folder, dat;
    };
    // The folder keeps its trailing separator, and both kinds of slash and a drive colon count as
    // one. A dot in a folder name starts no extension: for C:\a.b\k481 the new extension is
    // appended.
    const Case cases[] = {
        {u"C:\\jww\\k481.exe", u"C:\\jww\\", u"C:\\jww\\k481.dat"},
        {u"C:\\a.b\\k481", u"C:\\a.b\\", u"C:\\a.b\\k481.dat"},
        {u"/opt/jw/k.481.exe", u"/opt/jw/", u"/opt/jw/k.481.dat"},
        {u"D:k481.exe", u"D:", u"D:k481.dat"},
        {u"k481", u"", u"k481.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf8Encode(c.path));
        EXPECT_EQ(c.folder, FolderOf(c.path));
        EXPECT_EQ(c.dat, ChangeFileExt(c.path, u".dat"));
    }
}

TEST(WindowPlace, SavedPlaceIsBroughtWithinReach) {
    // The largest 32-bit value: adding it to a left edge of 32000 overflows int32_t, so the rows
    // using it need right and bottom edges worked out in a wider type or by subtraction.
    constexpr int32_t kMax = 2147483647;
    // A primary monitor with a task bar at the bottom, a second one to its
    // right and a third to the left, lower down.
    const std::vector<TWindowRect> one = {{0, 0, 1280, 984}};
    const std::vector<TWindowRect> three = {
        {0, 0, 1280, 984}, {1280, 0, 1920, 1080}, {-1024, 200, 1024, 728}};
    struct Case {
        const char* name;
        // A row may bind this to a list written in place: brace initialisation of an aggregate
        // extends the life of such a temporary to that of the row.
        const std::vector<TWindowRect>& areas;
        TWindowRect saved, shown;
    };
    // A window past an edge is moved back until it just fits: on the single monitor the far corner
    // is 1280 - 475 = 805 and 984 - 475 = 509. With three monitors the second is nearest, so it
    // becomes 1280 + 1920 - 475 = 2725 and 1080 - 475 = 605. Below the left monitor only the top
    // changes, to 200 + 728 - 475 = 453. An axis that already fits is left alone: "title bar above
    // the top" keeps its left edge of 300.
    const Case cases[] = {
        // Reachable places stay, partly off screen or not.
        {"inside", one, {50, 50, 475, 475}, {50, 50, 475, 475}},
        {"left -20", one, {-20, 30, 475, 200}, {-20, 30, 475, 200}},
        {"frame above the top edge", one, {-8, -8, 600, 400}, {-8, -8, 600, 400}},
        {"mostly past the right edge", one, {1200, 100, 475, 475}, {1200, 100, 475, 475}},
        {"bottom half below the screen", one, {300, 900, 475, 475}, {300, 900, 475, 475}},
        {"on the left monitor", three, {-900, 300, 475, 475}, {-900, 300, 475, 475}},
        // The title bar on no work area: moved onto the nearest monitor.
        {"-500, -400", one, {-500, -400, 475, 475}, {0, 0, 475, 475}},
        {"minimised place", one, {-32000, -32000, 475, 475}, {0, 0, 475, 475}},
        {"far bottom right", one, {32000, 32000, 475, 475}, {805, 509, 475, 475}},
        {"far bottom right, three", three, {32000, 32000, 475, 475}, {2725, 605, 475, 475}},
        {"title bar above the top", one, {300, -20, 475, 475}, {300, 0, 475, 475}},
        {"title bar a sliver at the right", one, {1250, 100, 475, 475}, {805, 100, 475, 475}},
        {"title bar under the task bar", one, {300, 975, 475, 475}, {300, 509, 475, 475}},
        {"second monitor gone", one, {1500, 100, 475, 475}, {805, 100, 475, 475}},
        {"in the gap below the left monitor", three, {-700, 950, 475, 475}, {-700, 453, 475, 475}},
        // Larger than the work area: shrunk to it and kept inside it.
        {"largest size", one, {0, 0, kMax, kMax}, {0, 0, 1280, 984}},
        {"largest size far away", one, {32000, -32000, kMax, kMax}, {0, 0, 1280, 984}},
        {"too tall only", one, {100, 50, 600, 2000}, {100, 0, 600, 984}},
        {"too wide, right part", three, {1500, 10, 2500, 300}, {1280, 10, 1920, 300}},
        // Never below the designed minimum, even on a smaller screen.
        {"tiny screen",
         std::vector<TWindowRect>{{0, 0, 400, 150}},
         {50, 50, 600, 475},
         {0, 0, 475, 200}},
        // The desktop cannot tell: the place is kept.
        {"no work areas",
         std::vector<TWindowRect>{},
         {-32000, -32000, kMax, kMax},
         {-32000, -32000, kMax, kMax}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, FitOnScreen(c.saved, c.areas));
    }
}

// The window is placed where it will be seen, and that place is what OK saves.
TEST_F(WindowTest, HostileSettingsFilePlacesWindowOnScreen) {
    // With the fake's empty list the saved place would be kept, so a monitor has to be given for
    // this test to limit anything.
    fake.workAreas = {{0, 0, 1280, 984}};
    WriteBytes(Dat(), "-32000\r\n-32000\r\n2147483647\r\n2147483647\r\n");
    form->FormShow();
    ASSERT_EQ(1u, fake.placed.size());
    EXPECT_EQ((TWindowRect{0, 0, 1280, 984}), fake.placed[0]);
    EXPECT_EQ(fake.placed[0], (TWindowRect{form->Fmx, form->Fmy, form->Fmw, form->Fmh}));
}

TEST_F(WindowTest, ShowArmsTimerOnceAndTimerCountsOnce) {
    // Three lines of data, which is the 3 expected in the label and the cell after the count.
    WriteBytes(dir / "JWC_TEMP.TXT", "0 0 10 10\r\n0 0 20 20\r\n5 5 6 6\r\n");
    // Any text will do: the check for an empty caption below then shows that FormShow clears it.
    form->LabelM.Caption = u"stale";
    form->FormShow();
    EXPECT_EQ(U16(dir) + std::u16string(1, fs::path::preferred_separator), ExeDir);
    EXPECT_EQ(u"", form->LabelM.Caption);
    EXPECT_FALSE(form->OKflag);
    // Showing the window only arms the timer; the count waits until it fires, so Label1 has no
    // number yet.
    EXPECT_EQ((std::vector<int32_t>{500}), fake.timerArms);
    EXPECT_EQ(u"線データ数：", form->Label1.Caption);

    // Moved off the first page so that the return to page 0 can only come from the timer handler.
    form->PageControl1.ActivePageIndex = 4;
    form->Timer1Timer();
    // The handler stops its own timer, which keeps the count from running again at the next
    // interval.
    EXPECT_EQ((std::vector<int32_t>{500, 0}), fake.timerArms);
    EXPECT_FALSE(form->Timer1.Enabled);
    EXPECT_EQ(0, form->PageControl1.ActivePageIndex);
    EXPECT_EQ(u"線データ数：3", form->Label1.Caption);
    EXPECT_EQ(u"3", form->SG1.Cells(1, 289));
    EXPECT_EQ(u"要素数をカウントしました", form->LabelM.Caption);
    // The caption must also have been drawn, not only set. Only the last repaint is checked, so
    // status texts before it are free to change.
    EXPECT_EQ(u"要素数をカウントしました", fake.repaints.back());

    form->FormClose();
    EXPECT_EQ(nullptr, form->JG);
    EXPECT_EQ(0, fake.timerArms.back());
}

TEST_F(WindowTest, MissingTempFileStillCountsAndSaysSo) {
    form->FormShow();
    EXPECT_FALSE(form->TempFileRead());
    form->Timer1Timer();
    EXPECT_EQ(u"線データ数：0", form->Label1.Caption);
    // SG5 has 30004 rows, so this is its last one: the grid is filled to the end even when nothing
    // was read.
    EXPECT_EQ(u"0", form->SG5.Cells(1, 30003));
    EXPECT_EQ(u"JWC_TEMP.TXTを読み込めませんでした", form->LabelM.Caption);
    EXPECT_EQ(form->LabelM.Caption, fake.repaints.back());
}

TEST_F(WindowTest, TempFileTooLargeForMemoryCountsNothingAndSaysSo) {
    WriteBytes(dir / "JWC_TEMP.TXT", "0 0 10 10\r\n");
    {
        // The file has just 11 bytes, so the failure has to come from the larger blocks requested
        // while FormShow reads it. The inner scope ends the limit before the count and the checks
        // run.
        testing::FailAllocationsAbove fail(256 * 1024);
        form->FormShow();
    }
    EXPECT_FALSE(form->TempFileRead());
    form->Timer1Timer();
    EXPECT_EQ(u"線データ数：0", form->Label1.Caption);
    // The message differs from the one for a missing file, so the two causes stay distinguishable
    // to the user.
    EXPECT_EQ(kTempFileNoMemory, form->LabelM.Caption);
    EXPECT_EQ(form->LabelM.Caption, fake.repaints.back());
}

TEST_F(WindowTest, ClosedBeforeTimerFiresStillSaves) {
    form->FormShow();
    form->Button1Click();
    // OK stops the timer that is still pending, so no count starts on a closed window; the label
    // below still has no number.
    EXPECT_EQ(0, fake.timerArms.back());
    EXPECT_EQ(u"線データ数：", form->Label1.Caption);
    EXPECT_TRUE(fs::exists(Dat()));
}

// Records when each automation object is let go.
class ReleaseLog : public IAutoObject {
  public:
    // The log is held by reference and has to outlive the object, because the destructor writes to
    // it.
    ReleaseLog(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {}
    ~ReleaseLog() override { log_.push_back(name_); }
    // The test only looks at the release, so calls are accepted and answered with an empty value.
    AutoValue Invoke(std::u16string_view, uint16_t, const std::vector<AutoValue>&) override {
        return {};
    }

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(WindowTest, CloseReleasesWorkbookSheetThenExcel) {
    // Lives shorter than the fixture's form, so the three objects must be gone by the time
    // FormClose returns.
    std::vector<std::string> log;
    form->FormShow();
    // No other shared_ptr to the object is kept here, so its log entry marks the moment the form
    // lets it go.
    form->FExcelObj = OleRef(std::make_shared<ReleaseLog>(log, "excel"));
    form->FWorkSheet = OleRef(std::make_shared<ReleaseLog>(log, "sheet"));
    form->FWorkBook = OleRef(std::make_shared<ReleaseLog>(log, "book"));
    form->FormClose();
    EXPECT_EQ((std::vector<std::string>{"book", "sheet", "excel"}), log);
    EXPECT_TRUE(form->FExcelObj.Empty() && form->FWorkBook.Empty() && form->FWorkSheet.Empty());
}

TEST(WindowDesign, ControlsStartAsDesigned) {
    FakePlatform fake;
    // The form is built but never shown, so these are the values the constructor sets, before any
    // settings file is read.
    TForm1 form(fake);
    EXPECT_TRUE(form.RadioButton1.Checked);
    EXPECT_FALSE(form.Button3.Enabled);
    EXPECT_FALSE(form.CheckBox1.Checked);
    EXPECT_TRUE(form.CheckBox1.Enabled);
    EXPECT_EQ(u"一括転送（高速）", form.CheckBox1.Caption);
    EXPECT_FALSE(form.Button2.Visible);
    EXPECT_FALSE(form.Timer1.Enabled);
    EXPECT_EQ(0, form.PageControl1.ActivePageIndex);
    // Captions are indexed from 0, so index 5 is page 6.
    EXPECT_EQ(u"Page(&6)", form.PageControl1.PageCaptions[5]);
    EXPECT_EQ(30004, form.SG5.RowCount());
    EXPECT_EQ(14, form.SG1.ColCount());
    // Every help line that goes on from the line above starts with an
    // ideographic space; line 22 is empty.
    const auto& memo = TForm1::Memo1Lines();
    EXPECT_EQ(u"", memo[21]);
    EXPECT_EQ(19, std::count_if(memo.begin(), memo.end(),
                                [](std::u16string_view l) { return l.starts_with(u'\u3000'); }));
}

// ---- ButtonDraw: the page on view drawn into the drawing ---------------------

std::string DrawFixture(const char* name) {
    // JW_TESTDATA names the data folder; without it the path is relative to the working directory.
    // A fixture that cannot be opened comes back as an empty string and not as an error.
    const char* data = std::getenv("JW_TESTDATA");
    return ReadBytes(fs::path(data != nullptr ? data : "tests/data") / "draw" / name);
}

TEST_F(WindowTest, ButtonDrawShownOnlyWithIndicatedPoint1) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no temp file
        bool shown;
    } const cases[] = {
        {"point 1", DrawFixture("paper.txt"), true},
        {"no point", DrawFixture("nopoint.txt"), false},
        {"point 2 only", "hq\r\nhp2 10 10\r\n0 0 1 1\r\n", false},
        {"no temp file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "no temp file" row would read the file of the row before.
        fs::remove(dir / "JWC_TEMP.TXT");
        if (!c.bytes.empty()) WriteBytes(dir / "JWC_TEMP.TXT", c.bytes);
        form->FormShow();
        EXPECT_EQ(c.shown, form->ButtonDraw.Visible);
        EXPECT_EQ(u"図面に作図 (&D)", form->ButtonDraw.Caption);
        form->FormClose();
    }
}

// The reply left in JWC_TEMP.TXT, read back: the frame's top-left corner and
// the texts in order.
struct Reply {
    double left = 0, top = 0;
    std::vector<std::u16string> texts;
};

Reply ReadReply(const fs::path& file) {
    Reply r;
    TJGdata JG;
    EXPECT_TRUE(JG.OpenTempFile(U16(file)));
    // Starting values beyond any drawing, so the first line replaces both. When the reply has no
    // lines they stay at 1e300 and -1e300.
    r.left = 1e300;
    r.top = -1e300;
    for (int32_t i = 0; i < JG.EntLineN; ++i) {
        const TJwwEntLine& l = JG.EntLine[i];
        // Both ends are compared because a line may be stored in either direction. The top is the
        // largest y, as y grows upwards in the drawing.
        r.left = std::min({r.left, l.x1, l.x2});
        r.top = std::max({r.top, l.y1, l.y2});
    }
    for (int32_t i = 0; i < JG.EntTextN; ++i) r.texts.push_back(JG.EntText[i].st);
    return r;
}

// Lists the filled cells row by row, the order in which the texts are expected in the reply. It
// reads form.JG, which closing releases, so it has to be called while the window is open.
std::vector<std::u16string> NonEmptyCells(int32_t page, const TForm1& form) {
    std::vector<std::u16string> texts;
    for (const auto& row : PageCells(page, form.View, *form.JG))
        for (const auto& cell : row)
            if (!cell.empty()) texts.push_back(cell);
    return texts;
}

TEST_F(WindowTest, ButtonDrawWritesThePageOnViewAndLeavesAsOk) {
    WriteBytes(dir / "JWC_TEMP.TXT", DrawFixture("plan.txt"));
    form->FormShow();
    form->Timer1Timer();
    // Set after Timer1Timer, which goes back to page 0 and would undo an earlier choice.
    form->PageControl1.ActivePageIndex = 6;  // Page(7): block names
    const std::vector<std::u16string> want = NonEmptyCells(6, *form);
    form->ButtonDrawClick();
    EXPECT_EQ(std::vector<std::u16string>{}, fake.errorBoxes);
    EXPECT_FALSE(form->JG) << "the window has closed";
    EXPECT_TRUE(fs::exists(Dat())) << "settings saved as OK saves them";
    // The reply has replaced the input under the same name, so reading this file shows what was
    // drawn.
    const Reply r = ReadReply(dir / "JWC_TEMP.TXT");
    EXPECT_EQ(-1500.5, r.left);
    EXPECT_EQ(-800, r.top);
    EXPECT_EQ(want, r.texts);
    EXPECT_EQ(u"ブロック名", r.texts.at(0));
}

TEST_F(WindowTest, ButtonDrawBeforeTheCountCountsFirst) {
    WriteBytes(dir / "JWC_TEMP.TXT", DrawFixture("paper.txt"));
    form->FormShow();
    // The cells must hold counts before they can be drawn, so the button has to run the count
    // itself.
    form->ButtonDrawClick();  // the timer has not fired yet
    const Reply r = ReadReply(dir / "JWC_TEMP.TXT");
    // ASSERT, because the next lines index the first two texts.
    ASSERT_GE(r.texts.size(), 2u);
    EXPECT_EQ(u"線", r.texts[0]);
    EXPECT_EQ(u"1", r.texts[1]);
    // The pending timer is stopped, so the count does not run a second time.
    EXPECT_EQ(0, fake.timerArms.back());
}

TEST_F(WindowTest, ButtonDrawThatCannotSaveKeepsFileAndWindow) {
    WriteBytes(dir / "JWC_TEMP.TXT", DrawFixture("plan.txt"));
    form->FormShow();
    form->Timer1Timer();
    // Page 0 is on view after the timer. The list is taken now because the successful press
    // further down closes the window.
    const std::vector<std::u16string> want = NonEmptyCells(0, *form);
    // JWC_TEMP.TXT has become a folder with something in it: the reply
    // cannot take its place.
    fs::remove(dir / "JWC_TEMP.TXT");
    fs::create_directories(dir / "JWC_TEMP.TXT" / "kept");
    form->ButtonDrawClick();
    ASSERT_EQ(1u, fake.errorBoxes.size());
    EXPECT_EQ(std::u16string(kDrawNotSaved) + U16(dir / "JWC_TEMP.TXT"), fake.errorBoxes[0]);
    EXPECT_TRUE(fs::is_directory(dir / "JWC_TEMP.TXT" / "kept"));
    EXPECT_TRUE(form->JG) << "the window stays open";
    // The settings are written only when the window closes through a drawing that was saved, so a
    // failed one leaves no settings file.
    EXPECT_FALSE(fs::exists(Dat()));
    // Pressed again once the file can be written: one table, not two.
    fs::remove_all(dir / "JWC_TEMP.TXT");
    form->ButtonDrawClick();
    EXPECT_EQ(1u, fake.errorBoxes.size());
    // Had the failed press left its table in memory, the texts would now appear twice and the
    // lists would differ.
    EXPECT_EQ(want, ReadReply(dir / "JWC_TEMP.TXT").texts);
    EXPECT_TRUE(fs::exists(Dat()));
}

}  // namespace
}  // namespace jw::app
