// The main window on Win32: creates the controls, lays them out, draws the
// models of TForm1 and forwards the user's actions to its handlers.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "app/ExcelPlatform.hpp"
#include "app/Unit1.hpp"
#include "app/win32/Grid.hpp"
#include "util/WinHandle.hpp"

namespace jw::app::win32 {

class MainWindow : public IFormPlatform {
  public:
    static void Register(HINSTANCE instance);

    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window and its controls, hidden.
    bool Create(HINSTANCE instance);
    // Shows the window the way the form is shown: FormShow first, then visible.
    void Show(int showCommand);
    // Keys the window handles before dialog navigation: Alt+1 .. Alt+6 and
    // Ctrl+Tab, Ctrl+Shift+Tab pick a page.
    bool PreTranslate(const MSG& msg);

    HWND Handle() const { return hwnd_; }
    TForm1& Form() { return form_; }

    // IFormPlatform
    std::u16string ExecutablePath() override;
    void PlaceWindow(const TWindowRect& rect) override;
    TWindowRect WindowRect() override;
    std::vector<TWindowRect> MonitorWorkAreas() override;
    void RepaintLabel(const TLabel& label) override;
    void ShowActivePage() override;
    void CloseWindow() override;
    void TimerChanged(const TTimer& timer) override;
    void ErrorBox(std::u16string_view text) override;

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);

    HWND Child(HWND parent, const wchar_t* cls, const std::u16string& text, DWORD style, int id,
               int x, int y, int w, int h, DWORD exStyle = 0);
    HWND Panel(HWND parent, int id, const std::u16string& caption, COLORREF bg, bool bevel);
    void CreateControls();
    void Layout();
    void SyncControls();
    void OnCommand(int id, int code);
    HBRUSH BrushFor(HWND control, HDC dc);
    // Runs a handler, then brings the controls up to date with the models; a
    // failure that escapes the handler is shown in an error box after that.
    template <typename F>
    void Run(F&& handler);

    HWND hwnd_ = nullptr;
    std::unique_ptr<IExcelPlatform> excel_;
    std::unique_ptr<IWorkbookPlatform> workbook_;
    TForm1 form_;
    HINSTANCE instance_ = nullptr;
    UniqueGdi<HFONT> font_;
    UniqueGdi<HBRUSH> greenBrush_;
    UniqueGdi<HBRUSH> faceBrush_;
    UniqueGdi<HBRUSH> memoBrush_;
    HWND panel1_ = nullptr, panel2_ = nullptr, tab_ = nullptr, labelM_ = nullptr;
    HWND memo_ = nullptr, scrollBox_ = nullptr;
    std::array<HWND, kPageCount> pages_{};
    std::array<HWND, kViewGridCount> titles_{};
    std::array<GridView*, kViewGridCount> grids_{};
    std::vector<std::pair<const TLabel*, HWND>> labels_;
};

}  // namespace jw::app::win32
