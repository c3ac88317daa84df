// The grid control on Win32 (under Wine in the cross build): a failure inside
// its window procedure ends only the action at hand and is told to the user.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>

#include "app/win32/ControlIds.hpp"
#include "app/win32/Grid.hpp"

namespace {
// While non-zero, every allocation larger than this many bytes fails.
std::size_t g_failAbove = 0;
}  // namespace

void* operator new(std::size_t n) {
    if (g_failAbove != 0 && n > g_failAbove) throw std::bad_alloc();
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace jw::app::win32 {
namespace {

// Message boxes of this thread: their texts, each closed with OK. Runs from a
// thread timer, inside the box's own message loop.
std::wstring g_boxes;
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (std::wstring(cls) != L"#32770" || !IsWindowVisible(w)) return TRUE;
            wchar_t title[64] = {}, text[256] = {};
            GetWindowTextW(w, title, 64);
            GetDlgItemTextW(w, 0xFFFF, text, 256);
            g_boxes += std::wstring(title) + L": " + text + L"\n";
            PostMessageW(w, WM_COMMAND, IDOK, 0);
            return TRUE;
        },
        0);
}

// A key pressed while the given modifier keys are held.
void Press(HWND grid, WPARAM key, std::initializer_list<BYTE> held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    for (BYTE k : held) keys[k] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(grid, WM_KEYDOWN, key, 0);
    for (BYTE k : held) keys[k] = 0;
    SetKeyboardState(keys);
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) return L"(clipboard busy)";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) text = p;
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

TEST(GridView, CopyOutOfMemoryIsToldAndTheGridGoesOn) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    GridView::Register(instance);
    HWND top = CreateWindowExW(0, L"STATIC", L"grid test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                               nullptr, nullptr, instance, nullptr);
    if (!top) GTEST_SKIP() << "no desktop to create windows on";
    // The line-width grid's shape: 14 columns, 30004 rows.
    TStringGrid model(14, 30004);
    for (int32_t r = 0; r < model.RowCount(); ++r)
        for (int32_t c = 0; c < model.ColCount(); ++c) model.Cells(c, r) = u"0";
    GridView* grid = GridView::Create(top, kSG1 + 4, model, nullptr);
    ASSERT_NE(nullptr, grid);
    const HWND g = grid->Handle();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerBoxes);

    // Everything selected, then copied while large allocations fail.
    Press(g, VK_END, {VK_CONTROL, VK_SHIFT});
    g_failAbove = 64 * 1024;
    Press(g, 'C', {VK_CONTROL});
    g_failAbove = 0;
    EXPECT_EQ(L"grid test: メモリが不足しているため、この操作を完了できませんでした。\n", g_boxes);

    // The grid still works: a small copy goes through without a box.
    g_boxes.clear();
    Press(g, VK_HOME, {VK_CONTROL});
    Press(g, VK_RIGHT, {VK_SHIFT});
    Press(g, 'C', {VK_CONTROL});
    EXPECT_EQ(L"", g_boxes);
    EXPECT_EQ(L"0\t0", ClipboardText(top));

    KillTimer(nullptr, timer);
    DestroyWindow(top);
}

// A take-off page's grid is made in its design state (a title row and a
// 合計 row) and sized by the pass afterwards: once refreshed, Ctrl+C over the
// whole data area copies every row the pass wrote.
TEST(GridView, CopyAfterThePassResizedTheGrid) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    GridView::Register(instance);
    HWND top = CreateWindowExW(0, L"STATIC", L"grid test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                               nullptr, nullptr, instance, nullptr);
    if (!top) GTEST_SKIP() << "no desktop to create windows on";
    TStringGrid model(18, 2);
    GridView* grid = GridView::Create(top, kSG1 + 6, model, nullptr);
    ASSERT_NE(nullptr, grid);
    const HWND g = grid->Handle();

    model.SetSize(18, 5);
    const char16_t* names[] = {u"文字", u" ", u"a\tb", u"x\r\ny", u"合計"};
    for (int32_t r = 0; r < 5; ++r) model.Cells(0, r) = names[r];
    model.Cells(1, 0) = u"個数";
    for (int32_t r = 1; r < 5; ++r) model.Cells(1, r) = r == 4 ? u"3" : u"1";
    model.Cells(2 + 3, 2) = u"1";
    model.Cells(17, 4) = u"0";
    grid->Refresh();

    Press(g, VK_HOME, {VK_CONTROL});
    Press(g, VK_END, {VK_CONTROL, VK_SHIFT});
    Press(g, 'C', {VK_CONTROL});
    const std::wstring want = [] {
        std::wstring t;
        for (int r = 1; r <= 4; ++r) {
            t += r == 4 ? L"3" : L"1";
            for (int c = 2; c < 18; ++c) {
                t += L'\t';
                if (c == 5 && r == 2) t += L'1';
                if (c == 17 && r == 4) t += L'0';
            }
            if (r < 4) t += L"\r\n";
        }
        return t;
    }();
    EXPECT_EQ(want, ClipboardText(top));
    DestroyWindow(top);
}

}  // namespace
}  // namespace jw::app::win32
