// Drives the Excel side of a running jwcount.exe from outside: waits for
// controls, answers its message boxes and its file dialog, and finds or
// closes the stand-in's window. One command per run, result on stdout in
// UTF-8; exit code 0 on success, 1 on failure or time-out, 2 on bad usage.
//
//   excel-drive wait-enabled ID MS     wait until control ID is enabled
//   excel-drive wait-text ID TEXT MS   wait until control ID shows TEXT ("-" for
//                                      the empty text); prints the last text
//                                      on time-out
//   excel-drive checked ID             prints 1 when check box ID is ticked, else 0
//   excel-drive box MS                 wait for a message box of the main window;
//                                      prints "caption<TAB>text", presses OK
//   excel-drive wait-box MS            the same, but leaves the box up
//   excel-drive dialog MS PATH         wait for the file dialog; prints the
//                                      preset file name, enters PATH, confirms
//   excel-drive wait-class CLASS MS    wait for a top-level window of CLASS
//   excel-drive close-class CLASS      asks that window to close
//   excel-drive workarea               prints the primary work area
#include <windows.h>

#include <string>
#include <vector>

#include "app/win32/ControlIds.hpp"
#include "tests/DriverSupport.hpp"

namespace {

using namespace jw::app::win32;

using namespace jw::test::driver;

// A dialog window (class #32770) owned by the main window that has a child
// with one of the given IDs.
HWND OwnedDialog(std::initializer_list<int> ids) {
    struct Find {
        HWND owner;
        std::initializer_list<int> ids;
        HWND found;
    } f{MainWindow(), ids, nullptr};
    if (!f.owner) return nullptr;
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* find = reinterpret_cast<Find*>(lp);
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (std::wstring(cls) != L"#32770" || GetWindow(w, GW_OWNER) != find->owner ||
                !IsWindowVisible(w)) {
                return TRUE;
            }
            for (int id : find->ids) {
                if (ChildById(w, id)) {
                    find->found = w;
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

constexpr int kMessageText = 0xFFFF;   // the static of a message box
constexpr int kFileNameBox = 0x480;    // edt1
constexpr int kFileNameCombo = 0x47C;  // cmb13

// The edit control where the file dialog takes the file name: edt1 in the old
// layout, the edit inside cmb13 in the Explorer layout. The dialog's own
// buttons are found among its direct children (GetDlgItem), since controls
// deeper down reuse their IDs.
HWND FileNameEdit(HWND dlg) {
    struct Find {
        HWND found;
    } f{nullptr};
    EnumChildWindows(
        dlg,
        [](HWND w, LPARAM lp) -> BOOL {
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            const int id = GetDlgCtrlID(w);
            if (_wcsicmp(cls, L"Edit") == 0 && (id == kFileNameBox || id == kFileNameCombo)) {
                reinterpret_cast<Find*>(lp)->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

int Run(const std::vector<std::wstring>& a) {
    auto arg = [&](size_t i) { return i < a.size() ? _wtoi(a[i].c_str()) : 0; };
    const std::wstring cmd = a.empty() ? L"" : a[0];
    if (cmd == L"wait-enabled" && a.size() == 3) {
        return WaitFor(arg(2),
                       [&] {
                           HWND c = ChildById(MainWindow(), arg(1));
                           return c && IsWindowEnabled(c);
                       })
                   ? 0
                   : 1;
    }
    if (cmd == L"wait-text" && a.size() == 4) {
        std::wstring last;
        const bool ok = WaitFor(arg(3), [&] {
            HWND c = ChildById(MainWindow(), arg(1));
            if (!c) return false;
            last = TextOf(c);
            return last == (a[2] == L"-" ? L"" : a[2]);
        });
        if (!ok) Print(last);
        return ok ? 0 : 1;
    }
    if (cmd == L"checked" && a.size() == 2) {
        HWND c = ChildById(MainWindow(), arg(1));
        if (!c) return 1;
        Print(SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"1" : L"0");
        return 0;
    }
    if ((cmd == L"box" || cmd == L"wait-box") && a.size() == 2) {
        HWND box = nullptr;
        if (!WaitFor(arg(1), [&] { return (box = OwnedDialog({kMessageText})) != nullptr; }))
            return 1;
        Print(TextOf(box) + L"\t" + TextOf(ChildById(box, kMessageText)));
        if (cmd == L"wait-box") return 0;
        HWND ok = GetDlgItem(box, IDOK);
        if (!ok) ok = GetDlgItem(box, IDCANCEL);
        PostMessageW(ok, BM_CLICK, 0, 0);
        return WaitFor(5000, [&] { return !IsWindow(box); }) ? 0 : 1;
    }
    if (cmd == L"dialog" && a.size() == 3) {
        HWND dlg = nullptr;
        if (!WaitFor(arg(1), [&] {
                return (dlg = OwnedDialog({kFileNameBox, kFileNameCombo})) != nullptr;
            })) {
            return 1;
        }
        HWND name = FileNameEdit(dlg);
        if (!name) return 1;
        Print(TextOf(name));
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a[2].c_str()));
        PostMessageW(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        return WaitFor(10000, [&] { return !IsWindow(dlg); }) ? 0 : 1;
    }
    if (cmd == L"wait-class" && a.size() == 3) {
        return WaitFor(arg(2), [&] { return FindWindowW(a[1].c_str(), nullptr) != nullptr; }) ? 0
                                                                                              : 1;
    }
    if (cmd == L"close-class" && a.size() == 2) {
        HWND w = FindWindowW(a[1].c_str(), nullptr);
        return w && PostMessageW(w, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (cmd == L"workarea") {
        RECT r{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        Print(std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
              std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom));
        return 0;
    }
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    return Run(args);
}
