// What the Excel handlers need from the operating system besides automation
// calls: starting or finding the server, the windows of other programs, the
// file dialog and the message boxes. Win32 in app/win32/ExcelPlatformWin.hpp;
// the tests use a fake that records each request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/Automation.hpp"
#include "app/Controls.hpp"

namespace jw::app {

// A top-level window of another program; 0 is no window.
using WindowHandle = uintptr_t;

// SetWindowPos flags, with their Windows values.
inline constexpr uint32_t kSwpNoSize = 0x0001;
inline constexpr uint32_t kSwpNoMove = 0x0002;
inline constexpr uint32_t kSwpShowWindow = 0x0040;

struct WorkArea {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

class IExcelPlatform {
  public:
    virtual ~IExcelPlatform() = default;

    // A new instance of the server registered as progId (CLSIDFromProgID, then
    // CoCreateInstance in-process or local, for IDispatch). Throws
    // AutomationError when it cannot be had.
    virtual OleRef CreateInstance(std::u16string_view progId) = 0;
    // The running instance registered as progId (GetActiveObject, then a query
    // for IDispatch). Throws AutomationError when there is none.
    virtual OleRef GetActiveInstance(std::u16string_view progId) = 0;

    // FindWindowW with only the class, or with only the title.
    virtual WindowHandle FindWindowByClass(std::u16string_view className) = 0;
    virtual WindowHandle FindWindowByTitle(std::u16string_view title) = 0;
    // SetWindowPos(window, HWND_TOP, x, y, cx, cy, flags); a no-op for 0.
    virtual void SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t cx, int32_t cy,
                              uint32_t flags) = 0;
    // The primary monitor's work area (SPI_GETWORKAREA).
    virtual WorkArea PrimaryWorkArea() = 0;

    // Shows the dialog modally over the main window with its filter, folder and
    // preset name; the read-only box hidden, the path and the file required to
    // exist, the dialog resizable. True and dialog.FileName set to the chosen
    // full path when the user confirms; false, dialog unchanged, on cancel.
    virtual bool ExecuteOpenDialog(TOpenDialog& dialog) = 0;
    // MessageBoxW(main window, text, caption, MB_ICONINFORMATION | MB_OK).
    virtual void InformationBox(std::u16string_view text, std::u16string_view caption) = 0;
};

}  // namespace jw::app
