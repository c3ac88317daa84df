/*
 * Adds a Win32 save dialog to the file handling inherited from TWorkbookFiles, handing the
 * dialog's settings to RunFileDialog.
 */
#include "app/win32/WorkbookPlatformWin.hpp"

#include "app/win32/FileDialogWin.hpp"

namespace jw::app::win32 {

namespace {

class WorkbookPlatformWin : public TWorkbookFiles {
  public:
    explicit WorkbookPlatformWin(std::function<HWND()> owner) : owner_(std::move(owner)) {}

    bool ExecuteSaveDialog(TSaveDialog& dialog) override {
        // The owner is looked up at each call, so its window may be created after this object. An
        // empty function yields a null owner; calling it would throw.
        return RunFileDialog(
            {owner_ ? owner_() : nullptr, dialog.Filter, dialog.InitialDir, dialog.DefaultExt,
             OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING},
            true, dialog.FileName);
    }

  private:
    std::function<HWND()> owner_;
};

}  // namespace

std::unique_ptr<IWorkbookPlatform> MakeWorkbookPlatform(std::function<HWND()> owner) {
    return std::make_unique<WorkbookPlatformWin>(std::move(owner));
}

}  // namespace jw::app::win32
