// The system's open and save dialogs over a filter of the form
// "description|pattern", shared by the window's platform layers.
#pragma once

#include <commdlg.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace jw::app::win32 {

struct FileDialogRequest {
    HWND owner = nullptr;
    std::u16string filter;      // "description|pattern"
    std::u16string initialDir;  // empty: the system's choice
    std::u16string defaultExt;  // empty: none
    DWORD flags = 0;            // OFN_ flags beyond OFN_EXPLORER
};

// Runs the open dialog, or the save dialog when `save`; `fileName` is the
// name it starts with and, when the user chose one, the chosen file.
inline bool RunFileDialog(const FileDialogRequest& request, bool save, std::u16string& fileName) {
    // "description|pattern" becomes "description\0pattern\0\0".
    std::u16string filter = request.filter;
    std::replace(filter.begin(), filter.end(), u'|', u'\0');
    filter.push_back(u'\0');
    filter.push_back(u'\0');

    std::vector<wchar_t> file(32768, L'\0');
    const size_t n = std::min(fileName.size(), file.size() - 1);
    std::copy_n(fileName.begin(), n, file.begin());

    const auto wide = [](const std::u16string& s) {
        return s.empty() ? nullptr : reinterpret_cast<const wchar_t*>(s.c_str());
    };
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.owner;
    ofn.lpstrFilter = reinterpret_cast<const wchar_t*>(filter.c_str());
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = wide(request.initialDir);
    ofn.lpstrDefExt = wide(request.defaultExt);
    ofn.Flags = request.flags | OFN_EXPLORER;
    if (!(save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn))) return false;
    fileName.assign(reinterpret_cast<const char16_t*>(file.data()));
    return true;
}

}  // namespace jw::app::win32
