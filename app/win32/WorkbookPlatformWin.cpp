#include "app/win32/WorkbookPlatformWin.hpp"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace jw::app::win32 {

namespace {

const wchar_t* Wide(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

class WorkbookPlatformWin : public TWorkbookFiles {
  public:
    explicit WorkbookPlatformWin(std::function<HWND()> owner) : owner_(std::move(owner)) {}

    bool ExecuteSaveDialog(TSaveDialog& dialog) override {
        // "description|pattern" becomes "description\0pattern\0\0".
        std::u16string filter = dialog.Filter;
        std::replace(filter.begin(), filter.end(), u'|', u'\0');
        filter.push_back(u'\0');
        filter.push_back(u'\0');

        std::vector<wchar_t> file(32768, L'\0');
        const size_t n = std::min(dialog.FileName.size(), file.size() - 1);
        std::copy_n(dialog.FileName.begin(), n, file.begin());

        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner_ ? owner_() : nullptr;
        ofn.lpstrFilter = Wide(filter);
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.lpstrInitialDir = dialog.InitialDir.empty() ? nullptr : Wide(dialog.InitialDir);
        ofn.lpstrDefExt = dialog.DefaultExt.empty() ? nullptr : Wide(dialog.DefaultExt);
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING |
                    OFN_EXPLORER;
        if (!::GetSaveFileNameW(&ofn)) return false;
        dialog.FileName.assign(reinterpret_cast<const char16_t*>(file.data()));
        return true;
    }

  private:
    std::function<HWND()> owner_;
};

}  // namespace

std::unique_ptr<IWorkbookPlatform> MakeWorkbookPlatform(std::function<HWND()> owner) {
    return std::make_unique<WorkbookPlatformWin>(std::move(owner));
}

}  // namespace jw::app::win32
