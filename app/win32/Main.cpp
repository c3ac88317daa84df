// The program: one main window and its message loop.
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <ole2.h>

#include "app/win32/ComAutomation.hpp"
#include "app/win32/MainWindow.hpp"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES;
    InitCommonControlsEx(&icc);
    // The GUI thread is also the single-threaded apartment of the Excel calls;
    // declared first, it ends after the window and its automation references
    // on every way out.
    const jw::app::win32::ComApartment apartment;

    using jw::app::win32::MainWindow;
    MainWindow::Register(instance);
    MainWindow window;
    if (!window.Create(instance)) return 1;
    window.Show(showCommand);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (window.PreTranslate(msg)) continue;
        if (IsWindow(window.Handle()) && IsDialogMessageW(window.Handle(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
