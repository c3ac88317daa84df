#include "app/win32/Grid.hpp"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "app/win32/ControlIds.hpp"
#include "util/Platform.hpp"
#include "util/WinHandle.hpp"

namespace jw::app::win32 {

namespace {

constexpr int kDefaultColWidth = 48;
constexpr int kBorderSlop = 3;
constexpr int kMinColWidth = 4;

// Works because wchar_t is 16 bits wide on Windows. The pointer is good only while the string
// lives unchanged.
const wchar_t* W(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

constexpr const wchar_t* kOutOfMemory =
    L"メモリが不足しているため、この操作を完了できませんでした。";
constexpr const wchar_t* kFailed = L"この操作を完了できませんでした。";

// An error box over the program's window, titled as that window; it needs no
// memory of its own. A failure while the box is up (a repaint behind it)
// shows no second box.
void ReportFailure(HWND hwnd, const wchar_t* text) noexcept {
    static bool showing = false;
    if (showing) return;
    showing = true;
    HWND owner = GetAncestor(hwnd, GA_ROOT);
    wchar_t title[256] = {};
    GetWindowTextW(owner, title, 256);
    MessageBoxW(owner, text, title, MB_ICONERROR | MB_OK);
    showing = false;
}

}  // namespace

void GridView::Register(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // With this style the second press of a double click arrives as WM_LBUTTONDBLCLK, which Handle
    // treats like a plain press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kGridClass;
    RegisterClassExW(&wc);
}

GridView* GridView::Create(HWND parent, int id, TStringGrid& model, HFONT font) {
    auto* self = new GridView(model, font);
    // A width drag writes widths_ by index without a bounds check, so there must be one entry per
    // column; Refresh keeps it that way later.
    self->widths_.assign(static_cast<size_t>(std::max(model.ColCount(), 0)), kDefaultColWidth);
    HWND hwnd = CreateWindowExW(
        WS_EX_CLIENTEDGE, kGridClass, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 100, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), self);
    if (!hwnd) {
        delete self;
        return nullptr;
    }
    return self;
}

LRESULT CALLBACK GridView::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<GridView*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<GridView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete self;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    // Nothing may leave a window procedure: a failure (above all memory
    // running out while a large selection is copied) ends only the action at
    // hand and is told to the user.
    try {
        return self->Handle(msg, wp, lp);
    } catch (const std::bad_alloc&) {
        ReportFailure(hwnd, kOutOfMemory);
    } catch (const std::exception& e) {
        try {
            const std::u16string text = platform::Utf8Decode(e.what());
            ReportFailure(hwnd, W(text));
        } catch (...) {
            ReportFailure(hwnd, kOutOfMemory);
        }
    } catch (...) {
        ReportFailure(hwnd, kFailed);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void GridView::Refresh() {
    // Resizing keeps the dragged widths of the columns that remain and gives new ones the default.
    // ScrollTo then pulls the position back if the model has shrunk.
    if (static_cast<int>(widths_.size()) != model_.ColCount())
        widths_.resize(static_cast<size_t>(std::max(model_.ColCount(), 0)), kDefaultColWidth);
    ScrollTo(topRow_, leftCol_);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridView::SetColWidth(int col, int width) {
    if (col < 0 || col >= static_cast<int>(widths_.size())) return;
    widths_[static_cast<size_t>(col)] = std::max(width, kMinColWidth);
    Refresh();
}

int GridView::ColWidth(int col) const {
    return col >= 0 && col < static_cast<int>(widths_.size()) ? widths_[static_cast<size_t>(col)]
                                                              : kDefaultColWidth;
}

// One row step goes to the title row. With a step of 25 and a client height of 260 this gives (260
// - 25) / 25 = 9. It is at least 1, so that paging moves even in a very low window.
int GridView::VisibleRows() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return std::max(1, static_cast<int>(rc.bottom - RowStep()) / RowStep());
}

// The top row at which the last data row is just fully visible: 100 rows with 9 visible give 91,
// showing rows 91 to 99. A grid that fits gives 1, the first data row.
int GridView::MaxTopRow() const {
    return std::max(1, model_.RowCount() - VisibleRows());
}

// Walks from the last column to the left for as long as whole columns fit beside the title column.
// With 10 columns of 48 and a client width of 300, room starts at 251 and five columns of 49 fit,
// so the result is 5.
int GridView::MaxLeftCol() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int room = rc.right - (ColWidth(0) + 1);
    int left = model_.ColCount();
    while (left > 1 && room >= ColWidth(left - 1) + 1) room -= ColWidth(--left) + 1;
    // When not even the last column fits, left is still ColCount; the minimum keeps that last
    // column reachable.
    return std::max(1, std::min(left, model_.ColCount() - 1));
}

int GridView::ColX(int col) const {
    if (col == 0) return 0;
    if (col < leftCol_) return -1;
    int x = ColWidth(0) + 1;
    for (int c = leftCol_; c < col; ++c) x += ColWidth(c) + 1;
    return x;
}

// Leaves cell untouched and returns false right of the last column or below the last row. With
// topRow_ 5 and a step of 25, y = 60 gives row 5 + 35 / 25 = 6.
bool GridView::CellAt(int x, int y, TGridCoord& cell) const {
    if (x < 0 || y < 0) return false;
    int row = y < RowStep() ? 0 : topRow_ + (y - RowStep()) / RowStep();
    int col = -1;
    if (x < ColWidth(0) + 1) {
        col = 0;
    } else {
        int cx = ColWidth(0) + 1;
        for (int c = leftCol_; c < model_.ColCount(); ++c) {
            cx += ColWidth(c) + 1;
            if (x < cx) {
                col = c;
                break;
            }
        }
    }
    if (col < 0 || row >= model_.RowCount()) return false;
    cell = {col, row};
    return true;
}

// Borders lie where OnPaint draws the vertical lines: with widths of 48 at x = 48, 97, 146. The
// first match wins, so between borders that are closer together than the slop allows, the left
// column is taken.
int GridView::SizingBorderAt(int x, int y) const {
    if (y < 0 || y >= RowStep()) return -1;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int right = ColWidth(0);
    if (std::abs(x - right) <= kBorderSlop) return 0;
    for (int c = leftCol_; c < model_.ColCount() && right < rc.right; ++c) {
        right += ColWidth(c) + 1;
        if (std::abs(x - right) <= kBorderSlop) return c;
    }
    return -1;
}

// Callers may pass positions beyond either end, such as topRow_ - 1 or a page too far. The clamp
// is valid because both maxima are at least 1.
void GridView::ScrollTo(int top, int left) {
    topRow_ = std::clamp(top, 1, MaxTopRow());
    leftCol_ = std::clamp(left, 1, MaxLeftCol());
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// Scroll positions count from 0 while data rows count from 1. With 100 rows and MaxTopRow 91, nMax
// is 98 and the page 9, so the highest position Windows allows is 98 - 9 + 1 = 90, which is top
// row 91.
void GridView::UpdateScrollBars() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = std::max(0, model_.RowCount() - 2);
    si.nPage = static_cast<UINT>(model_.RowCount() - MaxTopRow());
    si.nPos = topRow_ - 1;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    si.nMax = std::max(0, model_.ColCount() - 2);
    si.nPage = static_cast<UINT>(model_.ColCount() - MaxLeftCol());
    si.nPos = leftCol_ - 1;
    SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
}

void GridView::EnsureVisible(TGridCoord cell) {
    int top = topRow_;
    if (cell.Row < top) top = cell.Row;
    // Moves down just far enough to make the row the last full one: row 20 with 9 visible rows
    // gives top 12.
    if (cell.Row >= top + VisibleRows()) top = cell.Row - VisibleRows() + 1;
    int left = leftCol_;
    if (cell.Col < left) left = cell.Col;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // Drops columns on the left until everything from left up to the cell's column fits. It ends
    // at the cell's own column even if that is wider than the window.
    while (left < cell.Col) {
        int x = ColWidth(0) + 1;
        for (int c = left; c <= cell.Col; ++c) x += ColWidth(c) + 1;
        if (x <= rc.right) break;
        ++left;
    }
    ScrollTo(top, left);
}

void GridView::OnScroll(int bar, WORD code) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(hwnd_, bar, &si);
    const int page = std::max(1, static_cast<int>(si.nPage));
    int pos = si.nPos;
    switch (code) {
        case SB_LINEUP:
            --pos;
            break;
        case SB_LINEDOWN:
            ++pos;
            break;
        case SB_PAGEUP:
            pos -= page;
            break;
        case SB_PAGEDOWN:
            pos += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The message itself carries only 16 bits of the thumb position; nTrackPos has all 32,
            // so long grids scroll correctly.
            pos = si.nTrackPos;
            break;
        case SB_TOP:
            pos = 0;
            break;
        case SB_BOTTOM:
            pos = si.nMax;
            break;
        default:
            return;
    }
    // Back from the bar's zero-based position to the first data row or column. Overshoot, such as
    // nMax from SB_BOTTOM, is clamped by ScrollTo.
    if (bar == SB_VERT)
        ScrollTo(pos + 1, leftCol_);
    else
        ScrollTo(topRow_, pos + 1);
}

void GridView::OnKey(WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    GridKey k;
    switch (key) {
        case VK_LEFT:
            k = GridKey::Left;
            break;
        case VK_RIGHT:
            k = GridKey::Right;
            break;
        case VK_UP:
            k = GridKey::Up;
            break;
        case VK_DOWN:
            k = GridKey::Down;
            break;
        case VK_PRIOR:
            k = GridKey::PageUp;
            break;
        case VK_NEXT:
            k = GridKey::PageDown;
            break;
        case VK_HOME:
            k = GridKey::Home;
            break;
        case VK_END:
            k = GridKey::End;
            break;
        case 'C':
        // Ctrl+Insert copies just as Ctrl+C does. Both keys return here without moving the
        // selection.
        case VK_INSERT:
            if (ctrl) CopySelection();
            return;
        default:
            return;
    }
    MoveSelection(sel_, model_.ColCount(), model_.RowCount(), k, shift, ctrl, VisibleRows());
    // The selection has to move first, because scrolling follows its new focus cell.
    EnsureVisible(sel_.Focus);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridView::CopySelection() {
    const std::u16string text = SelectionText(model_, sel_);
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    UniqueGlobal mem(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!mem) throw std::bad_alloc();
    void* p = GlobalLock(mem.get());
    if (!p) return;
    std::memcpy(p, text.c_str(), bytes);
    GlobalUnlock(mem.get());
    if (OpenClipboard(hwnd_)) {
        EmptyClipboard();
        // Once the clipboard has taken the memory it is the clipboard's.
        if (SetClipboardData(CF_UNICODETEXT, mem.get())) mem.release();
        CloseClipboard();
    }
}

void GridView::OnPaint() {
    PAINTSTRUCT ps;
    HDC target = BeginPaint(hwnd_, &ps);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // Declared before the objects selected into it: they are deselected at
    // the end, then deleted, then the memory DC.
    const UniqueDC memDC(CreateCompatibleDC(target));
    const HDC dc = memDC.get();
    const UniqueGdi<HBITMAP> bmp(
        CreateCompatibleBitmap(target, std::max<int>(1, rc.right), std::max<int>(1, rc.bottom)));
    HGDIOBJ oldBmp = SelectObject(dc, bmp.get());
    HGDIOBJ oldFont = SelectObject(dc, font_);

    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF hilite = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF hiliteText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    FillRect(dc, &rc, UniqueGdi<HBRUSH>(CreateSolidBrush(window)).get());

    const UniqueGdi<HPEN> linePen(CreatePen(PS_SOLID, 1, RGB(160, 160, 160)));
    HGDIOBJ oldPen = SelectObject(dc, linePen.get());
    const bool focused = GetFocus() == hwnd_;

    auto drawCell = [&](int col, int row, int x, int y) {
        const int w = ColWidth(col);
        RECT cell{x, y, x + w, y + rowHeight_};
        const bool fixed = col == 0 || row == 0;
        const bool selected = !fixed && sel_.Contains(col, row);
        const bool isFocus = !fixed && sel_.Focus == TGridCoord{col, row};
        COLORREF bg = fixed ? face : window;
        COLORREF fg = text;
        if (selected && !(isFocus && focused)) {
            bg = hilite;
            fg = hiliteText;
        }
        SetBkColor(dc, bg);
        SetTextColor(dc, fg);
        const std::u16string s = std::as_const(model_).Cells(col, row);
        ExtTextOutW(dc, x + 2, y + (rowHeight_ - 13) / 2 - 1, ETO_OPAQUE | ETO_CLIPPED, &cell, W(s),
                    static_cast<UINT>(s.size()), nullptr);
        MoveToEx(dc, x + w, y, nullptr);
        LineTo(dc, x + w, y + rowHeight_ + 1);
        MoveToEx(dc, x, y + rowHeight_, nullptr);
        LineTo(dc, x + w + 1, y + rowHeight_);
        if (isFocus && focused) DrawFocusRect(dc, &cell);
    };

    for (int row = 0, y = 0; row < model_.RowCount() && y < rc.bottom;) {
        for (int col = 0, x = 0; col < model_.ColCount() && x < rc.right;) {
            drawCell(col, row, x, y);
            x += ColWidth(col) + 1;
            col = col == 0 ? leftCol_ : col + 1;
        }
        y += RowStep();
        row = row == 0 ? topRow_ : row + 1;
    }

    SelectObject(dc, oldPen);
    BitBlt(target, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    EndPaint(hwnd_, &ps);
}

LRESULT GridView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            UpdateScrollBars();
            return 0;
        case WM_SIZE:
            ScrollTo(topRow_, leftCol_);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_VSCROLL:
            OnScroll(SB_VERT, LOWORD(wp));
            return 0;
        case WM_HSCROLL:
            OnScroll(SB_HORZ, LOWORD(wp));
            return 0;
        case WM_MOUSEWHEEL: {
            wheelRest_ += GET_WHEEL_DELTA_WPARAM(wp);
            const int notches = wheelRest_ / WHEEL_DELTA;
            wheelRest_ -= notches * WHEEL_DELTA;
            ScrollTo(topRow_ - 3 * notches, leftCol_);
            return 0;
        }
        case WM_KEYDOWN:
            OnKey(wp);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                POINT pt;
                GetCursorPos(&pt);
                ScreenToClient(hwnd_, &pt);
                if (sizingCol_ >= 0 || SizingBorderAt(pt.x, pt.y) >= 0) {
                    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(hwnd_);
            const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
            const int border = SizingBorderAt(x, y);
            if (border >= 0) {
                sizingCol_ = border;
                sizingStartX_ = x;
                sizingStartWidth_ = ColWidth(border);
                SetCapture(hwnd_);
                return 0;
            }
            TGridCoord cell;
            if (CellAt(x, y, cell) && cell.Col > 0 && cell.Row > 0) {
                sel_.Focus = cell;
                if (!(wp & MK_SHIFT)) sel_.Anchor = cell;
                selecting_ = true;
                SetCapture(hwnd_);
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            return 0;
        }
        case WM_MOUSEMOVE: {
            const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
            if (sizingCol_ >= 0) {
                widths_[static_cast<size_t>(sizingCol_)] =
                    std::max(kMinColWidth, sizingStartWidth_ + x - sizingStartX_);
                ScrollTo(topRow_, leftCol_);
            } else if (selecting_) {
                RECT rc;
                GetClientRect(hwnd_, &rc);
                // Dragging past an edge scrolls that way one line at a time.
                if (y >= rc.bottom) ScrollTo(topRow_ + 1, leftCol_);
                if (y < RowStep() && topRow_ > 1) ScrollTo(topRow_ - 1, leftCol_);
                if (x >= rc.right) ScrollTo(topRow_, leftCol_ + 1);
                if (x < ColWidth(0) && leftCol_ > 1) ScrollTo(topRow_, leftCol_ - 1);
                TGridCoord cell;
                const int cx = std::clamp(x, ColWidth(0) + 1, static_cast<int>(rc.right) - 1);
                const int cy = std::clamp(y, RowStep(), static_cast<int>(rc.bottom) - 1);
                if (CellAt(cx, cy, cell) && cell.Col > 0 && cell.Row > 0 && !(cell == sel_.Focus)) {
                    sel_.Focus = cell;
                    InvalidateRect(hwnd_, nullptr, FALSE);
                }
            }
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            selecting_ = false;
            sizingCol_ = -1;
            if (msg == WM_LBUTTONUP && GetCapture() == hwnd_) ReleaseCapture();
            return 0;
        case kGridGetCell: {
            const int col = static_cast<int>(wp), row = static_cast<int>(lp);
            if (col < 0 || row < 0 || col >= model_.ColCount() || row >= model_.RowCount())
                return -1;
            const std::u16string s = std::as_const(model_).Cells(col, row);
            SetWindowTextW(hwnd_, W(s));
            return static_cast<LRESULT>(s.size());
        }
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace jw::app::win32
