// What the end-to-end drivers share: they run beside jwcount.exe as separate
// console programs, find its windows and controls, read their texts and wait
// for conditions, printing results to stdout in UTF-8.
#pragma once

#include <windows.h>

#include <string>

#include "app/win32/ControlIds.hpp"

namespace jw::test::driver {

inline void Print(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), n,
                        nullptr, nullptr);
    utf8 += '\n';
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()),
              &written, nullptr);
}

inline HWND MainWindow() {
    return FindWindowW(jw::app::win32::kMainWindowClass, nullptr);
}

// The descendant of `parent` (panels included) with the control ID `id`.
inline HWND ChildById(HWND parent, int id) {
    struct Search {
        int id;
        HWND found;
    } s{id, nullptr};
    if (parent) {
        EnumChildWindows(
            parent,
            [](HWND hwnd, LPARAM lp) -> BOOL {
                auto* search = reinterpret_cast<Search*>(lp);
                if (GetDlgCtrlID(hwnd) != search->id) return TRUE;
                search->found = hwnd;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&s));
    }
    return s.found;
}

inline std::wstring TextOf(HWND hwnd) {
    const LRESULT n = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    const LRESULT got =
        SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    return text;
}

// Polls `done` every 50 ms for up to `ms` milliseconds.
template <typename Pred>
bool WaitFor(int ms, Pred done) {
    for (int waited = 0;; waited += 50) {
        if (done()) return true;
        if (waited >= ms) return false;
        Sleep(50);
    }
}

}  // namespace jw::test::driver
