// Drives a running jwcount.exe from outside, the way a user would: finds the
// window and its controls by their IDs, reads texts, clicks buttons and tabs,
// moves the window and closes it. One command per run, result on stdout in
// UTF-8; exit code 0 on success, 1 on failure or time-out, 2 on bad usage.
//
//   jwdrive wait-window MS          wait until the main window exists
//   jwdrive wait-status MS          wait until the count has ended; prints LabelM
//   jwdrive text ID                 prints a control's text
//   jwdrive cell GRID COL ROW       prints a cell of SG(GRID), GRID 1 .. 5
//   jwdrive page N                  clicks tab N (0 .. 5), waits for its page
//   jwdrive rect                    prints the window's left top width height
//   jwdrive workarea                prints each monitor's work area, one a line:
//                                   left top width height
//   jwdrive move L T W H            moves and sizes the window
//   jwdrive click ID                clicks a button
//   jwdrive close                   the close box (system menu Close)
//   jwdrive wait-gone MS            wait until the main window has gone
//   jwdrive box MS                  wait for a message box over the main
//                                   window; prints its caption, then its text
//   jwdrive box-ok                  presses that box's button
//   jwdrive save-dialog MS          wait for the save dialog over the main
//                                   window; prints its caption, the file name,
//                                   the file type shown and the folder
//   jwdrive save-as NAME            types NAME as the file name and presses
//                                   the dialog's Save button
//   jwdrive save-cancel             presses the dialog's Cancel button
//   jwdrive prompt MS               wait for a message box over the save
//                                   dialog (the overwrite question); prints
//                                   its caption, then its text
//   jwdrive prompt-yes              presses that box's Yes
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "app/win32/ControlIds.hpp"
#include "tests/DriverSupport.hpp"

namespace {

using namespace jw::app::win32;

using namespace jw::test::driver;

// EnumChildWindows walks every descendant, panels included.
HWND Control(int id) {
    return ChildById(MainWindow(), id);
}

// Tab n's rectangle in the tab strip's client coordinates.
bool TabRect(HWND tab, int n, RECT& rc) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tab, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return false;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    const bool ok = remote &&
                    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(n),
                                 reinterpret_cast<LPARAM>(remote)) &&
                    ReadProcessMemory(process, remote, &rc, sizeof rc, nullptr);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}

// Whether a tab lies where a click reaches it: inside the strip and left of
// its scroll arrows, when it has them.
bool TabInView(HWND tab, const RECT& rc) {
    RECT client{};
    GetClientRect(tab, &client);
    LONG right = client.right;
    HWND arrows = FindWindowExW(tab, nullptr, UPDOWN_CLASSW, nullptr);
    if (arrows && IsWindowVisible(arrows)) {
        RECT a{};
        GetWindowRect(arrows, &a);
        MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&a), 2);
        right = a.left;
    }
    return rc.left >= 0 && rc.right <= right;
}

// Clicks the middle of tab n, as the mouse would; a tab scrolled out of the
// strip is first scrolled to its left end, as the strip's arrows do.
bool ClickTab(int n) {
    HWND tab = Control(kPageControl1);
    if (!tab) return false;
    // A strip may give no rectangle for a tab out of view, and may move one
    // tab a message towards the position asked for.
    RECT rc{};
    bool inView = TabRect(tab, n, rc) && TabInView(tab, rc);
    for (int step = 0; step < 32 && !inView; ++step) {
        SendMessageW(tab, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, n), 0);
        inView = TabRect(tab, n, rc) && TabInView(tab, rc);
    }
    if (!inView) return false;
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PostMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(tab, WM_LBUTTONUP, 0, at);
    return WaitFor(3000, [&] {
        HWND page = Control(kTabSheet1 + n);
        return page && IsWindowVisible(page);
    });
}

// The file dialog's controls (the common dialog's own IDs): the file name
// (an edit, or an edit inside a combo box), the file type.
constexpr int kFileNameEdit = 0x480, kFileNameCombo = 0x47c, kFileTypeCombo = 0x470;

// A dialog (class "#32770") owned by `owner`.
HWND DialogOver(HWND owner) {
    struct Search {
        HWND owner;
        HWND found;
    } s{owner, nullptr};
    if (!s.owner) return nullptr;
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lp);
            wchar_t cls[16] = {};
            GetClassNameW(hwnd, cls, 16);
            if (std::wstring(cls) != L"#32770" || GetWindow(hwnd, GW_OWNER) != search->owner)
                return TRUE;
            search->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND MessageBoxOver() {
    return DialogOver(MainWindow());
}

HWND FileNameBox(HWND dialog) {
    HWND box = ChildById(dialog, kFileNameEdit);
    return box ? box : ChildById(dialog, kFileNameCombo);
}

// The save dialog over the main window: a dialog with a file name box.
HWND SaveDialog() {
    HWND dialog = DialogOver(MainWindow());
    return dialog && FileNameBox(dialog) ? dialog : nullptr;
}

// The folder the dialog shows (CDM_GETFOLDERPATH into the program's memory).
std::wstring DialogFolder(HWND dialog) {
    DWORD pid = 0;
    GetWindowThreadProcessId(dialog, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return L"";
    constexpr size_t kChars = 1024;
    void* remote =
        VirtualAllocEx(process, nullptr, kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE);
    std::wstring folder(kChars, L'\0');
    const LRESULT n =
        remote ? SendMessageW(dialog, CDM_GETFOLDERPATH, kChars, reinterpret_cast<LPARAM>(remote))
               : 0;
    if (n <= 0 ||
        !ReadProcessMemory(process, remote, folder.data(), kChars * sizeof(wchar_t), nullptr))
        folder.clear();
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    folder.resize(wcsnlen(folder.c_str(), folder.size()));
    return folder;
}

void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

int Run(const std::vector<std::wstring>& a) {
    auto arg = [&](size_t i) { return i < a.size() ? _wtoi(a[i].c_str()) : 0; };
    const std::wstring cmd = a.empty() ? L"" : a[0];
    if (cmd == L"wait-window")
        return WaitFor(arg(1), [] { return MainWindow() != nullptr; }) ? 0 : 1;
    if (cmd == L"wait-gone") return WaitFor(arg(1), [] { return MainWindow() == nullptr; }) ? 0 : 1;
    if (cmd == L"wait-status") {
        std::wstring status;
        const bool ok = WaitFor(arg(1), [&] {
            HWND label = Control(kLabelM);
            if (!label) return false;
            status = TextOf(label);
            return status.find(L"しました") != std::wstring::npos ||
                   status.find(L"ませんでした") != std::wstring::npos;
        });
        // The status is painted as soon as the count ends; the other
        // controls take the counts after it. A message sent to the window
        // returns once its thread is back in its message loop, with them.
        if (ok) {
            DWORD_PTR unused = 0;
            SendMessageTimeoutW(MainWindow(), WM_NULL, 0, 0, SMTO_NORMAL,
                                static_cast<UINT>(arg(1) > 0 ? arg(1) : 1), &unused);
        }
        Print(status);
        return ok ? 0 : 1;
    }
    if (cmd == L"text" && a.size() == 2) {
        HWND c = Control(arg(1));
        if (!c) return 1;
        Print(TextOf(c));
        return 0;
    }
    if (cmd == L"cell" && a.size() == 4) {
        HWND g = Control(kSG1 + arg(1) - 1);
        if (!g || SendMessageW(g, kGridGetCell, static_cast<WPARAM>(arg(2)), arg(3)) < 0) return 1;
        Print(TextOf(g));
        return 0;
    }
    if (cmd == L"page" && a.size() == 2) return ClickTab(arg(1)) ? 0 : 1;
    if (cmd == L"rect") {
        RECT rc;
        if (!GetWindowRect(MainWindow(), &rc)) return 1;
        Print(std::to_wstring(rc.left) + L" " + std::to_wstring(rc.top) + L" " +
              std::to_wstring(rc.right - rc.left) + L" " + std::to_wstring(rc.bottom - rc.top));
        return 0;
    }
    if (cmd == L"workarea") {
        EnumDisplayMonitors(
            nullptr, nullptr,
            [](HMONITOR m, HDC, LPRECT, LPARAM) -> BOOL {
                MONITORINFO mi{};
                mi.cbSize = sizeof mi;
                if (GetMonitorInfoW(m, &mi)) {
                    const RECT& w = mi.rcWork;
                    Print(std::to_wstring(w.left) + L" " + std::to_wstring(w.top) + L" " +
                          std::to_wstring(w.right - w.left) + L" " +
                          std::to_wstring(w.bottom - w.top));
                }
                return TRUE;
            },
            0);
        return 0;
    }
    if (cmd == L"move" && a.size() == 5) {
        return SetWindowPos(MainWindow(), nullptr, arg(1), arg(2), arg(3), arg(4),
                            SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    if (cmd == L"click" && a.size() == 2) {
        HWND c = Control(arg(1));
        if (!c || !IsWindowEnabled(c)) return 1;
        PostMessageW(c, BM_CLICK, 0, 0);
        return 0;
    }
    if (cmd == L"visible" && a.size() == 2) {  // 1 or 0
        HWND c = Control(arg(1));
        if (!c) return 1;
        Print(IsWindowVisible(c) ? L"1" : L"0");
        return 0;
    }
    if (cmd == L"close") return PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    if (cmd == L"box" && a.size() == 2) {
        if (!WaitFor(arg(1), [] { return MessageBoxOver() != nullptr; })) return 1;
        HWND box = MessageBoxOver();
        Print(TextOf(box));
        Print(TextOf(GetDlgItem(box, 0xFFFF)));  // the message's static control
        return 0;
    }
    if (cmd == L"save-dialog" && a.size() == 2) {
        if (!WaitFor(arg(1), [] { return SaveDialog() != nullptr; })) return 1;
        HWND dialog = SaveDialog();
        Sleep(300);  // the dialog fills its boxes after it appears
        Print(TextOf(dialog));
        Print(TextOf(FileNameBox(dialog)));
        Print(TextOf(ChildById(dialog, kFileTypeCombo)));
        Print(DialogFolder(dialog));
        return 0;
    }
    if (cmd == L"save-as" && a.size() == 2) {
        HWND dialog = SaveDialog();
        if (!dialog) return 1;
        SendMessageW(FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a[1].c_str()));
        Press(dialog, IDOK);
        return 0;
    }
    if (cmd == L"save-cancel") {
        HWND dialog = SaveDialog();
        if (!dialog) return 1;
        Press(dialog, IDCANCEL);
        return 0;
    }
    if (cmd == L"prompt" && a.size() == 2) {
        HWND box = nullptr;
        if (!WaitFor(arg(1), [&] { return (box = DialogOver(SaveDialog())) != nullptr; })) return 1;
        Print(TextOf(box));
        Print(TextOf(GetDlgItem(box, 0xFFFF)));
        return 0;
    }
    if (cmd == L"prompt-yes") {
        HWND box = DialogOver(SaveDialog());
        if (!box) return 1;
        Press(box, IDYES);
        return 0;
    }
    if (cmd == L"box-ok") {
        HWND button = FindWindowExW(MessageBoxOver(), nullptr, L"Button", nullptr);
        if (!button) return 1;
        PostMessageW(button, BM_CLICK, 0, 0);
        return 0;
    }
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    return Run(args);
}
