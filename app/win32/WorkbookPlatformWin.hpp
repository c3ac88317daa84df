// The save dialog of the ファイルに保存 button on Win32 (GetSaveFileNameW), over
// the portable files part.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "app/SaveWorkbook.hpp"

namespace jw::app::win32 {

// `owner` gives the main window the dialog is modal over.
std::unique_ptr<IWorkbookPlatform> MakeWorkbookPlatform(std::function<HWND()> owner);

}  // namespace jw::app::win32
