// The window's ファイルに保存 button: the dialog it opens, the workbook it
// hands over, writing beside the chosen file and replacing it only when
// complete, the status line, the error box and the folder kept in the
// settings file. The dialog and the files are a fake that records each
// request; the last tests use the real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/PageCells.hpp"
#include "app/PageLayout.hpp"
#include "app/SaveWorkbook.hpp"
#include "app/Unit1.hpp"
#include "util/Platform.hpp"

namespace jw::app {
namespace {

namespace fs = std::filesystem;

class FakeForm : public IFormPlatform {
  public:
    std::u16string exePath;
    std::vector<std::u16string> repaints;
    std::vector<std::u16string> errorBoxes;
    TForm1* form = nullptr;
    std::u16string ExecutablePath() override { return exePath; }
    void PlaceWindow(const TWindowRect&) override {}
    TWindowRect WindowRect() override { return {1, 2, 500, 400}; }
    void RepaintLabel(const TLabel& label) override { repaints.push_back(label.Caption); }
    void ShowActivePage() override {}
    void CloseWindow() override {
        if (form) form->FormClose();
    }
    void TimerChanged(const TTimer&) override {}
    void ErrorBox(std::u16string_view text) override { errorBoxes.emplace_back(text); }
};

// The dialog answers with `choose` (cancel when empty); each file request is
// logged as "write PATH", "replace FROM TO", "remove PATH", and fails with
// the given reason when asked to.
class FakeFiles : public IWorkbookPlatform {
  public:
    std::vector<TSaveDialog> dialogs;  // as each was shown
    std::u16string choose;
    std::u16string writeFails, replaceFails;
    std::vector<std::u16string> log;
    std::vector<std::u16string> sheetNames;
    std::vector<TSheetWrites> sheets;
    std::u16string title;

    bool ExecuteSaveDialog(TSaveDialog& dialog) override {
        dialogs.push_back(dialog);
        if (choose.empty()) return false;
        dialog.FileName = choose;
        return true;
    }
    std::u16string WriteWorkbookFile(const std::u16string& path, const TWorkbook& book) override {
        log.push_back(u"write " + path);
        sheetNames = book.SheetNames;
        sheets.clear();
        for (size_t i = 0; i < book.SheetNames.size(); ++i) sheets.push_back(book.SheetWrites(i));
        title = book.Title;
        return writeFails;
    }
    std::u16string MoveIntoPlace(const std::u16string& from, const std::u16string& to) override {
        log.push_back(u"replace " + from + u" " + to);
        return replaceFails;
    }
    void RemoveFile(const std::u16string& path) override { log.push_back(u"remove " + path); }
};

// The real files behind a dialog that chooses `path`.
struct ChoosingRealFiles : TWorkbookFiles {
    std::u16string path;
    bool ExecuteSaveDialog(TSaveDialog& d) override {
        d.FileName = path;
        return true;
    }
};

std::u16string U16(const fs::path& p) {
    const std::u8string s = p.u8string();
    return platform::Utf8Decode(
        std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

// A sheet's writes as the table of texts they leave, `width` columns wide.
std::vector<std::vector<std::u16string>> Table(const TSheetWrites& writes, int32_t width) {
    int32_t rows = 0;
    for (const TCellWrite& w : writes) rows = std::max(rows, w.Row);
    std::vector<std::vector<std::u16string>> table(
        static_cast<size_t>(rows), std::vector<std::u16string>(static_cast<size_t>(width)));
    for (const TCellWrite& w : writes)
        table[static_cast<size_t>(w.Row - 1)][static_cast<size_t>(w.Col - 1)] = w.Text;
    return table;
}

fs::path DataFile(const char* name) {
    const char* dir = std::getenv("JW_TESTDATA");
    return fs::path(dir ? dir : "tests/data") / "count" / name;
}

// The window over the fakes in a scratch program folder, with the count
// fixture as its JWC_TEMP.TXT (its file= line: C:\jww\テスト.jww), counted.
class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / (std::string("jw-save-") + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fake.exePath = U16(dir / "jwcount.exe");
        Start(true);
    }
    void TearDown() override {
        form.reset();
        fs::remove_all(dir);
    }
    void Start(bool withTemp) {
        form.reset();
        if (withTemp)
            fs::copy_file(DataFile("small.txt"), dir / "JWC_TEMP.TXT",
                          fs::copy_options::overwrite_existing);
        else
            fs::remove(dir / "JWC_TEMP.TXT");
        form = std::make_unique<TForm1>(fake);
        fake.form = form.get();
        form->WorkbookPlatform = &files;
        form->FormShow();
        form->Timer1Timer();
        fake.repaints.clear();
    }

    fs::path dir;
    FakeForm fake;
    FakeFiles files;
    std::unique_ptr<TForm1> form;
};

TEST_F(SaveTest, DialogStartsAtLastFolderElseDrawingsElseProgramsAndCancelWritesNothing) {
    struct Case {
        const char* name;
        bool withTemp;         // a drawing with a file= line
        std::u16string saved;  // SaveDir from the settings file
        std::u16string folder, file;
    };
    const std::u16string exeDir = U16(dir / "");
    const Case cases[] = {
        {"drawing's folder", true, u"", u"C:\\jww\\", u"テスト_要素数.xlsx"},
        {"last folder", true, u"D:\\出力\\", u"D:\\出力\\", u"テスト_要素数.xlsx"},
        {"no drawing", false, u"", exeDir, u"JWC_TEMP_要素数.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.withTemp);
        form->SaveDir = c.saved;
        files.dialogs.clear();
        form->Button4Click();
        ASSERT_EQ(1u, files.dialogs.size());
        const TSaveDialog& d = files.dialogs[0];
        EXPECT_EQ(u"Excel ブック (*.xlsx)|*.xlsx", d.Filter);
        EXPECT_EQ(u"xlsx", d.DefaultExt);
        EXPECT_EQ(c.folder, d.InitialDir);
        EXPECT_EQ(c.file, d.FileName);
        // Cancelled: nothing written, nothing said, the folder unchanged.
        EXPECT_TRUE(files.log.empty());
        EXPECT_TRUE(fake.repaints.empty());
        EXPECT_TRUE(fake.errorBoxes.empty());
        EXPECT_EQ(c.saved, form->SaveDir);
    }
}

TEST_F(SaveTest, SavesTenPagesBesideThenReplacesAndKeepsTheFolder) {
    files.choose = u"E:\\集計\\out.xlsx";
    form->Button4Click();
    ASSERT_EQ(2u, files.log.size());
    const std::u16string write = files.log[0];
    ASSERT_TRUE(write.starts_with(u"write E:\\集計\\"));
    const std::u16string temp = write.substr(6);
    EXPECT_NE(u"E:\\集計\\out.xlsx", temp);
    EXPECT_EQ(u"replace " + temp + u" E:\\集計\\out.xlsx", files.log[1]);
    EXPECT_EQ(
        (std::vector<std::u16string>{u"ファイルに保存中です", u"保存しました：E:\\集計\\out.xlsx"}),
        fake.repaints);
    EXPECT_TRUE(fake.errorBoxes.empty());

    // The ten pages as the CLI and the Excel export see them.
    ASSERT_EQ(static_cast<size_t>(kPageCount), files.sheets.size());
    EXPECT_EQ(u"要素数", files.sheetNames[0]);
    for (int32_t p = 0; p < kPageCount; ++p) {
        SCOPED_TRACE(p);
        if (p > 0) {
            EXPECT_EQ(kPages[static_cast<size_t>(p)].Title,
                      files.sheetNames[static_cast<size_t>(p)]);
        }
        EXPECT_EQ(PageCells(p, form->View, *form->JG),
                  Table(files.sheets[static_cast<size_t>(p)], PageWidth(p, form->View)));
        EXPECT_FALSE(files.sheets[static_cast<size_t>(p)].empty());
    }
    EXPECT_EQ(u"C:\\jww\\テスト.jww", files.title);

    // The folder is the dialog's next start and the settings file's tenth line.
    EXPECT_EQ(u"E:\\集計\\", form->SaveDir);
    files.choose.clear();
    form->Button4Click();
    EXPECT_EQ(u"E:\\集計\\", files.dialogs.back().InitialDir);
    form->Button1Click();
    std::ifstream in(dir / "jwcount.dat", std::ios::binary);
    std::string line, tenth;
    for (int i = 0; i < 10 && std::getline(in, line); ++i) tenth = line;
    EXPECT_EQ("E:\\集計\\\r", tenth);
}

// Pressed before the half-second timer has counted: the count runs first.
TEST_F(SaveTest, PressedBeforeTheCountCountsFirst) {
    form = std::make_unique<TForm1>(fake);
    fake.form = form.get();
    form->WorkbookPlatform = &files;
    form->FormShow();
    ASSERT_TRUE(form->Timer1.Enabled);
    files.choose = u"E:\\out.xlsx";
    form->Button4Click();
    EXPECT_FALSE(form->Timer1.Enabled);
    ASSERT_EQ(static_cast<size_t>(kPageCount), files.sheets.size());
    EXPECT_EQ(PageCells(0, form->View, *form->JG),
              Table(files.sheets[0], PageWidth(0, form->View)));
    EXPECT_NE(PageCells(0, form->View, *form->JG)[0][1], u"0");
}

TEST_F(SaveTest, FailureRemovesTheTemporaryAndTellsOnceNamingFileAndReason) {
    struct Case {
        const char* name;
        std::u16string writeFails, replaceFails;
        size_t requests;  // write, [replace,] remove
    };
    const Case cases[] = {
        {"writing fails", u"No space left on device", u"", 2},
        {"replacing fails", u"", u"別のプロセスが使用中です", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.log.clear();
        fake.errorBoxes.clear();
        fake.repaints.clear();
        files.choose = u"F:\\out.xlsx";
        files.writeFails = c.writeFails;
        files.replaceFails = c.replaceFails;
        form->Button4Click();
        ASSERT_EQ(c.requests, files.log.size());
        EXPECT_EQ(u"remove " + files.log[0].substr(6), files.log.back());
        ASSERT_EQ(1u, fake.errorBoxes.size());
        EXPECT_EQ(u"ファイルに保存できませんでした：F:\\out.xlsx\n" + c.writeFails + c.replaceFails,
                  fake.errorBoxes[0]);
        EXPECT_EQ(u"", fake.repaints.back());
    }
}

// The real files: the workbook replaces a file already there only once
// complete, and a failure leaves what was there and no temporary file.
TEST_F(SaveTest, RealFilesReplaceWhenCompleteAndLeaveOldFileOnFailure) {
    const fs::path out = dir / "出力";
    fs::create_directories(out);
    auto entries = [&] {
        std::vector<std::u16string> names;
        for (const auto& e : fs::directory_iterator(out)) names.push_back(U16(e.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    };
    std::ofstream(out / "old.xlsx") << "old";

    // A name that is a folder: the finished workbook cannot take its place.
    fs::create_directories(out / "folder.xlsx" / "inside");
    struct Failing {
        const char* name;
        fs::path target;
    };
    for (const Failing& f : {Failing{"no such folder", out / "none" / "x.xlsx"},
                             Failing{"a folder in the way", out / "folder.xlsx"}}) {
        SCOPED_TRACE(f.name);
        fake.errorBoxes.clear();
        ChoosingRealFiles dialog;
        dialog.path = U16(f.target);
        form->WorkbookPlatform = &dialog;
        form->Button4Click();
        ASSERT_EQ(1u, fake.errorBoxes.size());
        EXPECT_TRUE(fake.errorBoxes[0].starts_with(u"ファイルに保存できませんでした：" +
                                                   U16(f.target) + u"\n"));
        EXPECT_GT(fake.errorBoxes[0].size(),
                  (u"ファイルに保存できませんでした：" + U16(f.target) + u"\n").size());
        EXPECT_EQ((std::vector<std::u16string>{u"folder.xlsx", u"old.xlsx"}), entries());
        EXPECT_TRUE(fs::is_directory(out / "folder.xlsx" / "inside"));
    }

    ChoosingRealFiles dialog;
    dialog.path = U16(out / "old.xlsx");
    form->WorkbookPlatform = &dialog;
    fake.errorBoxes.clear();
    form->Button4Click();
    EXPECT_TRUE(fake.errorBoxes.empty());
    std::ifstream in(out / "old.xlsx", std::ios::binary);
    std::string head(2, '\0');
    in.read(head.data(), 2);
    EXPECT_EQ("PK", head);  // a zip container: the workbook
    EXPECT_EQ((std::vector<std::u16string>{u"folder.xlsx", u"old.xlsx"}), entries());
}

}  // namespace
}  // namespace jw::app
