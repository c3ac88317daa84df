// What the window's ファイルに保存 button needs from the system: the save
// dialog, and writing and replacing files. The Win32 side adds the dialog to
// TWorkbookFiles; the tests use a fake that records each request.
#pragma once

#include <string>

#include "app/Workbook.hpp"

namespace jw::app {

// The save dialog: filter "description|patterns", the folder it opens in, the
// preset file name and the extension added to a name typed without one; after
// a successful Execute, FileName holds the chosen file's full path.
struct TSaveDialog {
    std::u16string Filter;
    std::u16string InitialDir;
    std::u16string FileName;
    std::u16string DefaultExt;
};

class IWorkbookPlatform {
  public:
    virtual ~IWorkbookPlatform() = default;
    // Shows the dialog modally over the main window, asking before an
    // existing file is chosen. True and dialog.FileName set to the chosen
    // full path when the user confirms; false, dialog unchanged, on cancel.
    virtual bool ExecuteSaveDialog(TSaveDialog& dialog) = 0;
    // WriteWorkbook and ReplaceWorkbookFile (app/Workbook.hpp): empty on
    // success, else the reason.
    virtual std::u16string WriteWorkbookFile(const std::u16string& path, const TWorkbook& book) = 0;
    virtual std::u16string MoveIntoPlace(const std::u16string& from, const std::u16string& to) = 0;
    // Removes a file; nothing when there is none.
    virtual void RemoveFile(const std::u16string& path) = 0;
};

// The files part on the real file system; ExecuteSaveDialog is the
// desktop's.
class TWorkbookFiles : public IWorkbookPlatform {
  public:
    std::u16string WriteWorkbookFile(const std::u16string& path, const TWorkbook& book) override;
    std::u16string MoveIntoPlace(const std::u16string& from, const std::u16string& to) override;
    void RemoveFile(const std::u16string& path) override;
};

}  // namespace jw::app
