// Stable identities of the main window and its controls, for the program
// itself and for the programs that drive it in the end-to-end tests.
//
// Find the main window with FindWindowW(kMainWindowClass, nullptr); every
// control below is a descendant of it with the given control ID
// (GetDlgCtrlID), so a driver can find one by walking the child windows.
// The labels are static controls whose window text is their caption; the
// grids answer kGridGetCell with a cell's text (see below).
#pragma once

namespace jw::app::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"JwCountMainWindow";
inline constexpr wchar_t kPanelClass[] = L"JwCountPanel";
inline constexpr wchar_t kScrollBoxClass[] = L"JwCountScrollBox";
inline constexpr wchar_t kGridClass[] = L"JwCountStringGrid";

enum ControlId : int {
    // Bottom panel.
    kPanel2 = 100,
    kButton1 = 101,     // OK: leaves and saves the settings
    kButton2 = 102,     // hidden cancel button
    kButton4 = 103,     // ファイルに保存: the pages as an .xlsx workbook
    kButtonDraw = 104,  // draws the page on view; shown with an indicated point 1
    // Middle panel.
    kPanel1 = 110,
    kGroupBox1 = 111,
    kRadioButton1 = 112,
    kRadioButton2 = 113,
    kRadioButton3 = 114,
    kLabelFName = 115,
    kButtonExe = 116,
    kButton3 = 117,
    kLabel14 = 118,
    kLabel15 = 119,
    kLabelM = 120,     // status line
    kCheckBox1 = 121,  // Button3 sends a rectangle of cells per call
    // Pages: the tab control and one panel per page.
    kPageControl1 = 200,
    kTabSheet1 = 201,  // kTabSheet1 + i is page i (0 .. 9)
    kMemo1 = 211,
    kScrollBox1 = 212,
    kPanel8 = 213,
    kLabel1 = 221,  // kLabel1 + i is Label(i + 1), i = 0 .. 12
    kPanel3 = 241,  // kPanel3 + i is the title panel of grid i (0 .. 8)
    kSG1 = 251,     // kSG1 + i is SG(i + 1), i = 0 .. 8
};

// Asks a grid for one cell (wParam = column, lParam = row): the grid
// answers the length of the cell's text and puts the text into its own window
// text, so that a driver in another process can read it with WM_GETTEXT.
// Cells outside the grid answer -1.
inline constexpr unsigned kGridGetCell = 0x8000 + 1;  // WM_APP + 1

}  // namespace jw::app::win32
