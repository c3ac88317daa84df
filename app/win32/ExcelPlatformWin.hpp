// The Excel handlers' desktop on Win32: COM instance creation and attach,
// other programs' windows, the work area, the file dialog and message boxes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "app/ExcelPlatform.hpp"

namespace jw::app::win32 {

// `owner` gives the main window's handle at the moment a box or the dialog
// is shown. The thread must be in a single-threaded apartment (ComApartment)
// for as long as the returned object or any reference it gave out lives.
std::unique_ptr<IExcelPlatform> MakeExcelPlatform(std::function<HWND()> owner);

}  // namespace jw::app::win32
