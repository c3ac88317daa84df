// The window's ファイルに保存 button (Button4): the ten pages as an .xlsx
// workbook, without Excel.
#include <string>

#include "app/SaveWorkbook.hpp"
#include "app/Unit1.hpp"
#include "app/Workbook.hpp"
#include "util/Platform.hpp"

namespace jw::app {

std::u16string TWorkbookFiles::WriteWorkbookFile(const std::u16string& path,
                                                 const TWorkbook& book) {
    return WriteWorkbook(path, book);
}

std::u16string TWorkbookFiles::MoveIntoPlace(const std::u16string& from, const std::u16string& to) {
    return ReplaceWorkbookFile(from, to);
}

void TWorkbookFiles::RemoveFile(const std::u16string& path) {
    if (platform::FileExists(path)) platform::DeleteFileAt(path);
}

void TForm1::Button4Click() {
    if (WorkbookPlatform == nullptr) return;
    IWorkbookPlatform& files = *WorkbookPlatform;

    // The drawing's name and folder come from its file= line; a drawing
    // without one is named after the temp file, beside the program.
    const std::u16string drawing = JG ? JG->ZumenFile : std::u16string();
    const std::u16string drawingDir = FolderOf(drawing);
    std::u16string stem =
        ChangeFileExt(std::u16string_view(drawing).substr(drawingDir.size()), u"");
    if (stem.empty()) stem = ChangeFileExt(kTempFileName, u"");
    SaveDialog1.Filter = kWorkbookSaveFilter;
    SaveDialog1.DefaultExt = u"xlsx";
    SaveDialog1.InitialDir = !SaveDir.empty() ? SaveDir : !drawingDir.empty() ? drawingDir : ExeDir;
    SaveDialog1.FileName = stem + std::u16string(kWorkbookNameSuffix);
    if (!files.ExecuteSaveDialog(SaveDialog1)) return;
    const std::u16string target = SaveDialog1.FileName;
    SaveDir = FolderOf(target);

    // Pressed before the count has run: count first, so that the workbook
    // holds what the pages will show.
    if (Timer1.Enabled) Timer1Timer();
    ShowStatus(kWorkbookSaving);
    static const TJGdata kNoDrawing;
    const TWorkbook book = CountWorkbook(View, JG ? *JG : kNoDrawing, WorkbookNow());
    // Written beside the chosen file and put in its place only when
    // complete: a failed save leaves a file already there as it was.
    const std::u16string temp = WorkbookTempFile(target);
    std::u16string reason = files.WriteWorkbookFile(temp, book);
    if (reason.empty()) reason = files.MoveIntoPlace(temp, target);
    if (!reason.empty()) {
        files.RemoveFile(temp);
        ShowStatus(u"");
        platform_.ErrorBox(std::u16string(kWorkbookNotSaved) + target + u"\n" + reason);
        return;
    }
    ShowStatus(std::u16string(kWorkbookSaved) + target);
}

}  // namespace jw::app
