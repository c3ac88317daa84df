#include "app/win32/MainWindow.hpp"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "app/TakeOffPages.hpp"
#include "app/win32/ControlIds.hpp"
#include "app/win32/ExcelPlatformWin.hpp"
#include "app/win32/WorkbookPlatformWin.hpp"
#include "util/Platform.hpp"

namespace jw::app::win32 {

namespace {

// Design sizes, pixels at 96 DPI.
constexpr int kClientWidth = 524;
constexpr int kClientHeight = 464;
constexpr int kPanel2Height = 42;
constexpr int kPanel1Height = 174;
constexpr int kMemoWidth = 201;
constexpr int kTitleHeight = 25;
constexpr int kTitlePadding = 8;  // around a title with notes
constexpr int kLabelMHeight = 16;
constexpr UINT_PTR kTimer1Id = 1;

// The id ranges of the pages, the title panels and the grids stay clear of
// the ids after them.
static_assert(kTabSheet1 + kPageCount <= kMemo1);
static_assert(kPanel3 + kViewGridCount <= kSG1);

constexpr COLORREF kMoneyGreen = RGB(192, 220, 192);
constexpr COLORREF kMemoColor = RGB(187, 235, 244);

const wchar_t* W(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}
// The text behind the view must end in a zero, because only the pointer is passed on and the
// length is lost. ErrorBox copies its view into a string for this reason.
const wchar_t* W(std::u16string_view s) {
    return reinterpret_cast<const wchar_t*>(s.data());
}

// For a child window, the menu parameter of CreateWindowExW carries the control's id.
HMENU IdMenu(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

// Panels and the scroll box pass what their controls report on to the main
// window, which handles every control in one place.
LRESULT ForwardToMain(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    // When handled stays true, the caller must return the result unchanged: for the colour
    // messages it is the brush the control will paint with.
    handled = true;
    switch (msg) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            // GA_ROOT goes straight to the top window, so nesting depth does not matter. The call
            // is synchronous because the sender waits for the answer.
            return SendMessageW(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
    }
    handled = false;
    return 0;
}

// Allocated by MainWindow::Panel and owned by the panel window, which deletes it in WM_NCDESTROY.
// The brush is only borrowed from the main window.
struct PanelStyle {
    HBRUSH brush;
    bool bevel;
};

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    bool handled;
    const LRESULT r = ForwardToMain(hwnd, msg, wp, lp, handled);
    if (handled) return r;
    auto* style = reinterpret_cast<PanelStyle*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_NCCREATE:
            SetWindowLongPtrW(
                hwnd, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
            break;
        case WM_NCDESTROY:
            delete style;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETTEXT: {
            const LRESULT done = DefWindowProcW(hwnd, msg, wp, lp);
            InvalidateRect(hwnd, nullptr, TRUE);
            return done;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(dc, &rc, style ? style->brush : GetSysColorBrush(COLOR_BTNFACE));
            if (style && style->bevel) DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
            wchar_t text[256];
            const int n = GetWindowTextW(hwnd, text, 256);
            if (n > 0) {
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(
                                                   GetAncestor(hwnd, GA_ROOT), WM_GETFONT, 0, 0)));
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                if (std::find(text, text + n, L'\n') == text + n) {
                    DrawTextW(dc, text, n, &rc,
                              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                } else {  // a title with notes under it: the lines centred in the panel
                    RECT lines = rc;
                    DrawTextW(dc, text, n, &lines,
                              DT_CENTER | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
                    const LONG h = lines.bottom - lines.top;
                    lines = rc;
                    lines.top = std::max(rc.top, rc.top + (rc.bottom - rc.top - h) / 2);
                    DrawTextW(dc, text, n, &lines, DT_CENTER | DT_NOPREFIX | DT_WORDBREAK);
                }
                SelectObject(dc, old);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A scroll box holding one child (its first), scrolled with thumb tracking.
void ScrollBoxUpdate(HWND hwnd) {
    HWND content = GetWindow(hwnd, GW_CHILD);
    if (!content) return;
    RECT rc, crc;
    GetClientRect(hwnd, &rc);
    GetWindowRect(content, &crc);
    const int cw = crc.right - crc.left, ch = crc.bottom - crc.top;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = ch - 1;
    si.nPage = static_cast<UINT>(rc.bottom);
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    si.nMax = cw - 1;
    si.nPage = static_cast<UINT>(rc.right);
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    // Read back after the ranges are set, because Windows may have reduced the positions when the
    // box grew.
    const int x = -GetScrollPos(hwnd, SB_HORZ), y = -GetScrollPos(hwnd, SB_VERT);
    SetWindowPos(content, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Besides the scroll bar codes, code -1 means a move by delta pixels; for the other codes delta is
// ignored.
void ScrollBoxScroll(HWND hwnd, int bar, int code, int delta) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(hwnd, bar, &si);
    int pos = si.nPos;
    const int page = std::max(1, static_cast<int>(si.nPage));
    switch (code) {
        case SB_LINEUP:
            pos -= 16;
            break;
        case SB_LINEDOWN:
            pos += 16;
            break;
        case SB_PAGEUP:
            pos -= page;
            break;
        case SB_PAGEDOWN:
            pos += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            pos = si.nTrackPos;
            break;
        case -1:
            pos += delta;
            break;
        default:
            return;
    }
    // Windows clamps the new position to the range, so pos may overshoot here. ScrollBoxUpdate
    // then reads the clamped value and moves the child.
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, TRUE);
    ScrollBoxUpdate(hwnd);
}

LRESULT CALLBACK ScrollBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    bool handled;
    const LRESULT r = ForwardToMain(hwnd, msg, wp, lp, handled);
    if (handled) return r;
    switch (msg) {
        case WM_SIZE:
            ScrollBoxUpdate(hwnd);
            return 0;
        case WM_VSCROLL:
            ScrollBoxScroll(hwnd, SB_VERT, LOWORD(wp), 0);
            return 0;
        case WM_HSCROLL:
            ScrollBoxScroll(hwnd, SB_HORZ, LOWORD(wp), 0);
            return 0;
        case WM_MOUSEWHEEL:
            // A positive wheel delta means up, towards smaller positions, hence the minus. One
            // notch moves 24 pixels, the distance between two summary labels.
            ScrollBoxScroll(hwnd, SB_VERT, -1, -GET_WHEEL_DELTA_WPARAM(wp) * 24 / WHEEL_DELTA);
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A group box draws only its frame and caption: it fills its inside with the
// colour of the panel it stands on.
LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                              DWORD_PTR brush) noexcept {
    if (msg == WM_ERASEBKGND) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, reinterpret_cast<HBRUSH>(brush));
        return 1;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// Multiline edit controls break lines at CR LF. The pair goes between lines only, so the text does
// not end in an empty line.
std::u16string MemoText() {
    std::u16string text;
    const auto& lines = TForm1::Memo1Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += u"\r\n";
        text += lines[i];
    }
    return text;
}

}  // namespace

void MainWindow::Register(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.lpszClassName = kMainWindowClass;
    RegisterClassExW(&wc);

    WNDCLASSEXW pc{};
    pc.cbSize = sizeof pc;
    pc.lpfnWndProc = PanelProc;
    pc.hInstance = instance;
    pc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    pc.lpszClassName = kPanelClass;
    RegisterClassExW(&pc);

    // Starts from the panel class but adds a background brush, since the scroll box has no
    // painting code and relies on the default erase for the area around its child.
    WNDCLASSEXW sc = pc;
    sc.lpfnWndProc = ScrollBoxProc;
    sc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    sc.lpszClassName = kScrollBoxClass;
    RegisterClassExW(&sc);

    GridView::Register(instance);
}

MainWindow::MainWindow()
    : excel_(MakeExcelPlatform([this] { return hwnd_; })),
      workbook_(MakeWorkbookPlatform([this] { return hwnd_; })),
      form_(*this) {
    form_.ExcelPlatform = excel_.get();
    form_.WorkbookPlatform = workbook_.get();
    for (const TLabel* l : {&form_.LabelFName, &form_.Label14, &form_.Label15, &form_.LabelM})
        labels_.emplace_back(l, nullptr);
}

MainWindow::~MainWindow() = default;

// Brushes and font come first, because painting and the creation of controls use them. Then the
// controls are made, placed and filled from the model. Returns false if the window could not be
// created.
bool MainWindow::Create(HINSTANCE instance) {
    instance_ = instance;
    greenBrush_.reset(CreateSolidBrush(kMoneyGreen));
    faceBrush_.reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    memoBrush_.reset(CreateSolidBrush(kMemoColor));
    LOGFONTW lf{};
    // A negative height sets the character height, here 13 pixels, rather than the cell height.
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy_s(lf.lfFaceName, L"Tahoma");
    font_.reset(CreateFontIndirectW(&lf));

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT rc{0, 0, kClientWidth, kClientHeight};
    // Turns the wanted client area into the outer window size by adding frame and title bar. The
    // rectangle's left and top become negative, hence the differences below.
    AdjustWindowRectEx(&rc, style, FALSE, 0);
    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kMainWindowClass, W(kAppTitle), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top,
                            nullptr, nullptr, instance, this);
    if (!hwnd_) return false;
    CreateControls();
    // Size messages that arrived before tab_ existed were ignored, so the first layout is done by
    // hand.
    Layout();
    SyncControls();
    return true;
}

void MainWindow::Show(int showCommand) {
    // Runs before the window is visible, so that what FormShow changes is already there when it is
    // first drawn.
    Run([&] { form_.FormShow(); });
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
}

// Only WS_CHILD is added to the style, so a control without WS_VISIBLE starts hidden, as Button2
// does.
HWND MainWindow::Child(HWND parent, const wchar_t* cls, const std::u16string& text, DWORD style,
                       int id, int x, int y, int w, int h, DWORD exStyle) {
    HWND c = CreateWindowExW(exStyle, cls, W(text), WS_CHILD | style, x, y, w, h, parent,
                             IdMenu(id), instance_, nullptr);
    // A new control draws in the system font until it is given another. font_ stays owned by the
    // main window and has to outlive the control.
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return c;
}

HWND MainWindow::Panel(HWND parent, int id, const std::u16string& caption, COLORREF bg,
                       bool bevel) {
    // Only two backgrounds exist: any colour other than kMoneyGreen gets the button face brush.
    HBRUSH brush = bg == kMoneyGreen ? greenBrush_.get() : faceBrush_.get();
    // The size is a placeholder that Layout or the caller replaces. WS_EX_CONTROLPARENT lets Tab
    // reach the controls inside the panel.
    HWND p = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, W(caption),
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 10,
                             10, parent, IdMenu(id), instance_, new PanelStyle{brush, bevel});
    return p;
}

void MainWindow::CreateControls() {
    TForm1& f = form_;
    const DWORD label = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;

    // Bottom panel with the OK button (and the hidden cancel button), and
    // beside OK the button that saves the pages as a workbook.
    panel2_ = Panel(hwnd_, kPanel2, u"", kMoneyGreen, true);
    Child(panel2_, L"BUTTON", f.Button1.Caption, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
          kButton1, 4, 4, 85, 35);
    Child(panel2_, L"BUTTON", f.Button2.Caption, BS_PUSHBUTTON, kButton2, 100, 4, 130, 35);
    Child(panel2_, L"BUTTON", f.Button4.Caption, WS_VISIBLE | WS_TABSTOP, kButton4, 96, 4, 150, 35);
    Child(panel2_, L"BUTTON", f.ButtonDraw.Caption, WS_TABSTOP | BS_PUSHBUTTON, kButtonDraw, 252, 4,
          130, 35);

    // Middle panel: the ways to reach Excel and the status line. The group
    // box's contents are its siblings, placed at the box's offset (8, 4).
    panel1_ = Panel(hwnd_, kPanel1, u"", kMoneyGreen, true);
    constexpr int gx = 8, gy = 4;
    Child(panel1_, L"BUTTON", f.RadioButton1.Caption,
          WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kRadioButton1, gx + 8, gy + 24,
          177, 17);
    Child(panel1_, L"BUTTON", f.RadioButton2.Caption, WS_VISIBLE | BS_AUTORADIOBUTTON,
          kRadioButton2, gx + 8, gy + 48, 225, 17);
    labels_[0].second = Child(panel1_, L"STATIC", f.LabelFName.Caption, label, kLabelFName, gx + 24,
                              gy + 69, 319 - 24 - 4, 16);
    Child(panel1_, L"BUTTON", f.RadioButton3.Caption, WS_VISIBLE | BS_AUTORADIOBUTTON,
          kRadioButton3, gx + 8, gy + 88, 225, 17);
    Child(panel1_, L"BUTTON", f.ButtonExe.Caption, WS_VISIBLE | WS_TABSTOP | WS_GROUP, kButtonExe,
          gx + 239, gy + 16, 68, 41);
    HWND group = Child(panel1_, L"BUTTON", f.GroupBox1.Caption,
                       WS_VISIBLE | BS_GROUPBOX | WS_CLIPSIBLINGS, kGroupBox1, gx, gy, 319, 113);
    SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowSubclass(group, GroupBoxProc, 1, reinterpret_cast<DWORD_PTR>(greenBrush_.get()));
    Child(panel1_, L"BUTTON", f.Button3.Caption, WS_VISIBLE | WS_TABSTOP, kButton3, 336, 19, 169,
          41);
    // Under Button3, just inside its left edge; it may be changed at any time.
    Child(panel1_, L"BUTTON", f.CheckBox1.Caption, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
          kCheckBox1, 340, 68, 165, 17);
    labels_[1].second =
        Child(panel1_, L"STATIC", f.Label14.Caption, label, kLabel14, 8, 120, 500, 16);
    labels_[2].second =
        Child(panel1_, L"STATIC", f.Label15.Caption, label, kLabel15, 8, 136, 510, 16);
    labelM_ = Child(panel1_, L"STATIC", f.LabelM.Caption, WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                    kLabelM, 0, 0, 10, kLabelMHeight);
    labels_[3].second = labelM_;

    // Pages: siblings in front of the tab control, one shown at a time.
    for (int i = 0; i < kPageCount; ++i)
        pages_[static_cast<size_t>(i)] =
            Panel(hwnd_, kTabSheet1 + i, u"", GetSysColor(COLOR_BTNFACE), false);
    tab_ = Child(hwnd_, WC_TABCONTROLW, u"", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
                 kPageControl1, 0, 0, 10, 10);
    SetWindowPos(tab_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (int i = 0; i < kPageCount; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        std::u16string caption = f.PageControl1.PageCaptions[static_cast<size_t>(i)];
        item.pszText = const_cast<wchar_t*>(W(caption));
        SendMessageW(tab_, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
    }

    // Page 1: the help text on the right, the summary labels in a scroll box.
    memo_ = Child(
        pages_[0], L"EDIT", MemoText(),
        WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
        kMemo1, 0, 0, kMemoWidth, 10, WS_EX_CLIENTEDGE);
    scrollBox_ = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, kScrollBoxClass, L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN,
                                 0, 0, 10, 10, pages_[0], IdMenu(kScrollBox1), instance_, nullptr);
    HWND panel8 = Panel(scrollBox_, kPanel8, u"", GetSysColor(COLOR_BTNFACE), false);
    SetWindowPos(panel8, nullptr, 0, 0, 280, 320, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 0; i < kLabelCount; ++i) {
        const TLabel& l = f.View.Label[static_cast<size_t>(i)];
        labels_.emplace_back(
            &l, Child(panel8, L"STATIC", l.Caption, label, kLabel1 + i, 8, 8 + 24 * i, 268, 16));
    }

    // The pages of the grids: a title panel and a grid each.
    for (int p = 0; p < kPageCount; ++p) {
        const int i = kPages[static_cast<size_t>(p)].Grid;
        if (i < 0) continue;
        HWND page = pages_[static_cast<size_t>(p)];
        titles_[static_cast<size_t>(i)] =
            Panel(page, kPanel3 + i, f.PageTitle[static_cast<size_t>(p)].Caption,
                  GetSysColor(COLOR_BTNFACE), true);
        GridView* grid =
            GridView::Create(page, kSG1 + i, f.View.SG[static_cast<size_t>(i)], font_.get());
        grids_[static_cast<size_t>(i)] = grid;
        if (grid == nullptr || i < kFirstTakeOffGrid) continue;
        for (int c = 0; c < f.View.SG[static_cast<size_t>(i)].ColCount(); ++c) {
            const int w = TakeOffColWidth(i - kFirstTakeOffGrid, c);
            if (w > 0) grid->SetColWidth(c, w);
        }
    }
}

void MainWindow::Layout() {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    const int w = rc.right, h = rc.bottom;
    const int flags = SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(panel2_, nullptr, 0, h - kPanel2Height, w, kPanel2Height, flags);
    SetWindowPos(panel1_, nullptr, 0, h - kPanel2Height - kPanel1Height, w, kPanel1Height, flags);
    SetWindowPos(labelM_, nullptr, 1, kPanel1Height - 1 - kLabelMHeight, std::max(0, w - 2),
                 kLabelMHeight, flags);
    const int pagesHeight = std::max(0, h - kPanel2Height - kPanel1Height);
    SetWindowPos(tab_, nullptr, 0, 0, w, pagesHeight, flags);
    RECT display{0, 0, w, pagesHeight};
    SendMessageW(tab_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    const int pw = std::max(0L, display.right - display.left);
    const int ph = std::max(0L, display.bottom - display.top);
    for (HWND page : pages_)
        SetWindowPos(page, HWND_TOP, display.left, display.top, pw, ph, SWP_NOACTIVATE);
    SetWindowPos(memo_, nullptr, std::max(0, pw - kMemoWidth), 0, std::min(pw, kMemoWidth), ph,
                 flags);
    SetWindowPos(scrollBox_, nullptr, 0, 0, std::max(0, pw - kMemoWidth), ph, flags);
    for (int p = 0; p < kPageCount; ++p) {
        const int i = kPages[static_cast<size_t>(p)].Grid;
        if (i < 0) continue;
        // With notes under the title, as tall as their lines, wrapped at its
        // width, need.
        const std::u16string& title = form_.PageTitle[static_cast<size_t>(p)].Caption;
        int th = kTitleHeight;
        if (title.find(u'\n') != std::u16string::npos) {
            RECT need{0, 0, std::max(1, pw - 4), 0};
            HDC dc = GetDC(hwnd_);
            HGDIOBJ old = SelectObject(dc, font_.get());
            DrawTextW(dc, W(title), static_cast<int>(title.size()), &need,
                      DT_CENTER | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
            SelectObject(dc, old);
            ReleaseDC(hwnd_, dc);
            th = std::max(kTitleHeight, static_cast<int>(need.bottom - need.top) + kTitlePadding);
        }
        SetWindowPos(titles_[static_cast<size_t>(i)], nullptr, 0, 0, pw, th, flags);
        if (grids_[static_cast<size_t>(i)])
            SetWindowPos(grids_[static_cast<size_t>(i)]->Handle(), nullptr, 0, th, pw,
                         std::max(0, ph - th), flags);
    }
}

void MainWindow::SyncControls() {
    TForm1& f = form_;
    for (auto [model, hwnd] : labels_) {
        if (!hwnd) continue;
        SetWindowTextW(hwnd, W(model->Caption));
        EnableWindow(hwnd, model->Enabled);
    }
    auto sync = [&](int id, HWND parent, bool enabled) {
        EnableWindow(GetDlgItem(parent, id), enabled);
    };
    sync(kGroupBox1, panel1_, f.GroupBox1.Enabled);
    sync(kButtonExe, panel1_, f.ButtonExe.Enabled);
    sync(kButton3, panel1_, f.Button3.Enabled);
    sync(kCheckBox1, panel1_, f.CheckBox1.Enabled);
    SendMessageW(GetDlgItem(panel1_, kCheckBox1), BM_SETCHECK,
                 f.CheckBox1.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
    sync(kButton1, panel2_, f.Button1.Enabled);
    sync(kButton4, panel2_, f.Button4.Enabled);
    const TRadioButton* radios[] = {&f.RadioButton1, &f.RadioButton2, &f.RadioButton3};
    for (int i = 0; i < 3; ++i) {
        HWND r = GetDlgItem(panel1_, kRadioButton1 + i);
        SendMessageW(r, BM_SETCHECK, radios[i]->Checked ? BST_CHECKED : BST_UNCHECKED, 0);
        EnableWindow(r, radios[i]->Enabled);
    }
    ShowWindow(GetDlgItem(panel2_, kButton2), f.Button2.Visible ? SW_SHOWNA : SW_HIDE);
    ShowWindow(GetDlgItem(panel2_, kButtonDraw), f.ButtonDraw.Visible ? SW_SHOWNA : SW_HIDE);
    bool titleChanged = false;
    for (int p = 0; p < kPageCount; ++p) {
        const int i = kPages[static_cast<size_t>(p)].Grid;
        HWND title = i < 0 ? nullptr : titles_[static_cast<size_t>(i)];
        if (!title) continue;
        const std::u16string& caption = f.PageTitle[static_cast<size_t>(p)].Caption;
        wchar_t now[256];
        const int n = GetWindowTextW(title, now, 256);
        if (std::u16string_view(reinterpret_cast<const char16_t*>(now), static_cast<size_t>(n)) ==
            caption)
            continue;
        SetWindowTextW(title, W(caption));
        titleChanged = true;
    }
    if (titleChanged) Layout();
    for (GridView* g : grids_)
        if (g) g->Refresh();
    ShowActivePage();
}

// Wraps calls into the form so that a failure becomes a message box. Exceptions not derived from
// std::exception pass through. An error's text is kept until after the sync; only the
// out-of-memory box is shown straight away.
template <typename F>
void MainWindow::Run(F&& handler) {
    std::u16string failure;
    bool failed = false;
    try {
        handler();
    } catch (const std::bad_alloc&) {
        MessageBoxW(hwnd_, W(std::u16string(kOutOfMemory)), W(kAppTitle), MB_ICONERROR | MB_OK);
    } catch (const std::exception& e) {
        failed = true;
        failure = platform::Utf8Decode(e.what());
    }
    // The controls show what the handler changed before it ended, so that the
    // window behind an error box is in its true state. The window is gone
    // when the handler closed it.
    if (IsWindow(hwnd_)) SyncControls();
    if (failed) ErrorBox(failure);
}

void MainWindow::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    TForm1& f = form_;
    switch (id) {
        case kButton1:
        case IDOK:  // Enter: the default button
            Run([&] { f.Button1Click(); });
            return;
        case kButton2:
            Run([&] { f.Button2Click(); });
            return;
        case kButton4:
            Run([&] { f.Button4Click(); });
            return;
        case kButtonDraw:
            Run([&] { f.ButtonDrawClick(); });
            return;
        case kRadioButton1:
        case kRadioButton2:
        case kRadioButton3: {
            TRadioButton* radios[] = {&f.RadioButton1, &f.RadioButton2, &f.RadioButton3};
            for (int i = 0; i < 3; ++i)
                radios[i]->Checked = SendMessageW(GetDlgItem(panel1_, kRadioButton1 + i),
                                                  BM_GETCHECK, 0, 0) == BST_CHECKED;
            return;
        }
        case kCheckBox1:
            f.CheckBox1.Checked =
                SendMessageW(GetDlgItem(panel1_, kCheckBox1), BM_GETCHECK, 0, 0) == BST_CHECKED;
            return;
        case kButtonExe:
            Run([&] { f.ButtonExeClick(); });
            return;
        case kButton3:
            Run([&] { f.Button3Click(); });
            return;
    }
}

HBRUSH MainWindow::BrushFor(HWND control, HDC dc) {
    // A read-only edit control asks for its colours with WM_CTLCOLORSTATIC, so the memo arrives
    // here along with the labels.
    if (control == memo_) {
        SetBkColor(dc, kMemoColor);
        return memoBrush_.get();
    }
    HWND parent = GetParent(control);
    const bool green = parent == panel1_ || parent == panel2_ || parent == hwnd_;
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, green ? kMoneyGreen : GetSysColor(COLOR_BTNFACE));
    // The control uses the brush without owning it, so a shared brush is returned and none is
    // created per call.
    return green ? greenBrush_.get() : faceBrush_.get();
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        // Set this early so that Handle has a valid hwnd_ for messages that arrive before
        // CreateWindowExW returns.
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return self->Handle(msg, wp, lp);
    } catch (...) {
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd_, &rc);
            FillRect(reinterpret_cast<HDC>(wp), &rc, greenBrush_.get());
            return 1;
        }
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_.get());
        case WM_SIZE:
            // Before CreateControls has made the tab control, there is nothing to arrange.
            if (tab_) Layout();
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return 0;
        case WM_NOTIFY: {
            const auto* nm = reinterpret_cast<const NMHDR*>(lp);
            if (nm->hwndFrom == tab_ && nm->code == TCN_SELCHANGE) {
                // The tab control has already switched when it reports this. The model takes over
                // the index before ShowActivePage, which reads only the model.
                form_.PageControl1.ActivePageIndex =
                    static_cast<int32_t>(SendMessageW(tab_, TCM_GETCURSEL, 0, 0));
                ShowActivePage();
            }
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return reinterpret_cast<LRESULT>(
                BrushFor(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)));
        case DM_GETDEFID:
            // IsDialogMessageW asks for this when Enter is pressed. The main window is not a real
            // dialog, so it has to name the default button itself.
            return MAKELRESULT(kButton1, DC_HASDEFID);
        case WM_TIMER:
            if (wp == kTimer1Id) Run([&] { form_.Timer1Timer(); });
            return 0;
        case WM_CLOSE:
            Run([&] { form_.FormClose(); });
            // Reached even if FormClose throws a standard exception, since Run reports it and
            // returns; such an error does not keep the window open.
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

bool MainWindow::PreTranslate(const MSG& msg) {
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    int32_t& page = form_.PageControl1.ActivePageIndex;
    constexpr int32_t pages = kPageCount;
    static_assert(pages <= 10);
    if (msg.message == WM_SYSCHAR && msg.wParam >= '1' && msg.wParam < '1' + std::min(pages, 9)) {
        page = static_cast<int32_t>(msg.wParam - '1');  // Alt+1 .. Alt+9
    } else if (msg.message == WM_SYSCHAR && msg.wParam == '0' && pages == 10) {
        page = 9;  // Alt+0: Page(1&0)
    } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        page = (page + (GetKeyState(VK_SHIFT) < 0 ? pages - 1 : 1)) % pages;  // Ctrl+(Shift+)Tab
    } else {
        return false;
    }
    ShowActivePage();
    return true;
}

std::u16string MainWindow::ExecutablePath() {
    return platform::ExecutablePath();
}

void MainWindow::PlaceWindow(const TWindowRect& r) {
    // Coordinates are screen positions of the outer frame, the same form WindowRect returns. A
    // changed size brings WM_SIZE and with it a new layout.
    SetWindowPos(hwnd_, nullptr, r.Left, r.Top, r.Width, r.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TWindowRect MainWindow::WindowRect() {
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

// The callback cannot capture anything, so the vector's address travels through the LPARAM. A
// monitor whose data cannot be read is skipped, and the list may be empty. Left and Top can be
// negative for monitors left of or above the primary one.
std::vector<TWindowRect> MainWindow::MonitorWorkAreas() {
    std::vector<TWindowRect> areas;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM out) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info)) {
                const RECT& w = info.rcWork;
                reinterpret_cast<std::vector<TWindowRect>*>(out)->push_back(
                    {w.left, w.top, w.right - w.left, w.bottom - w.top});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    return areas;
}

// Finds the control by the label's address, so a copy of a label has no effect. RDW_UPDATENOW
// paints at once, which makes progress text visible while a handler still keeps the message loop
// waiting.
void MainWindow::RepaintLabel(const TLabel& label) {
    for (auto [model, hwnd] : labels_) {
        if (model != &label || !hwnd) continue;
        SetWindowTextW(hwnd, W(label.Caption));
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

void MainWindow::ShowActivePage() {
    const int active = form_.PageControl1.ActivePageIndex;
    if (SendMessageW(tab_, TCM_GETCURSEL, 0, 0) != active)
        SendMessageW(tab_, TCM_SETCURSEL, static_cast<WPARAM>(active), 0);
    for (int i = 0; i < kPageCount; ++i)
        ShowWindow(pages_[static_cast<size_t>(i)], i == active ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::CloseWindow() {
    // Sent, not posted: the window is already destroyed when this returns. A handler that calls it
    // goes on without a window, which Run checks with IsWindow.
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::ErrorBox(std::u16string_view text) {
    const std::u16string t(text), caption(kAppTitle);
    MessageBoxW(hwnd_, W(t), W(caption), MB_ICONERROR | MB_OK);
}

void MainWindow::TimerChanged(const TTimer& timer) {
    if (timer.Enabled)
        SetTimer(hwnd_, kTimer1Id, timer.Interval, nullptr);
    else
        KillTimer(hwnd_, kTimer1Id);
}

}  // namespace jw::app::win32
