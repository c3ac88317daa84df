#include "app/win32/ExcelPlatformWin.hpp"

#include "app/Controls.hpp"
#include "app/win32/ComAutomation.hpp"
#include "app/win32/FileDialogWin.hpp"

namespace jw::app::win32 {

namespace {

// The pointer lives only as long as the string, so callers holding a view first make a named copy,
// which also supplies the terminating zero.
const wchar_t* Wide(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

CLSID ClassOf(std::u16string_view progId) {
    const std::u16string id(progId);
    CLSID clsid{};
    const HRESULT hr = ::CLSIDFromProgID(Wide(id), &clsid);
    if (FAILED(hr)) throw ErrorFromHResult(hr, id);
    return clsid;
}

class ExcelPlatformWin : public IExcelPlatform {
  public:
    explicit ExcelPlatformWin(std::function<HWND()> owner) : owner_(std::move(owner)) {}

    OleRef CreateInstance(std::u16string_view progId) override {
        const CLSID clsid = ClassOf(progId);
        ComPtr<IDispatch> d;
        const HRESULT hr =
            ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                               IID_IDispatch, reinterpret_cast<void**>(d.put()));
        if (FAILED(hr)) throw ErrorFromHResult(hr);
        // WrapDispatch adds its own reference and d drops the first one on return, so the result
        // is left holding exactly one.
        return WrapDispatch(d.get());
    }

    OleRef GetActiveInstance(std::u16string_view progId) override {
        const CLSID clsid = ClassOf(progId);
        // GetActiveObject hands out only IUnknown, so IDispatch has to be asked for separately.
        ComPtr<IUnknown> unknown;
        HRESULT hr = ::GetActiveObject(clsid, nullptr, unknown.put());
        if (FAILED(hr)) throw ErrorFromHResult(hr);
        ComPtr<IDispatch> d;
        hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(d.put()));
        if (FAILED(hr)) throw ErrorFromHResult(hr);
        return WrapDispatch(d.get());
    }

    WindowHandle FindWindowByClass(std::u16string_view className) override {
        const std::u16string c(className);
        return reinterpret_cast<WindowHandle>(::FindWindowW(Wide(c), nullptr));
    }

    WindowHandle FindWindowByTitle(std::u16string_view title) override {
        const std::u16string t(title);
        return reinterpret_cast<WindowHandle>(::FindWindowW(nullptr, Wide(t)));
    }

    void SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      uint32_t flags) override {
        // Lets a caller pass a search result straight on, as ButtonExeClick does with
        // FindWindowByTitle.
        if (window == 0) return;
        ::SetWindowPos(reinterpret_cast<HWND>(window), HWND_TOP, x, y, cx, cy, flags);
    }

    WorkArea PrimaryWorkArea() override {
        RECT r{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top),
                static_cast<int32_t>(r.right), static_cast<int32_t>(r.bottom)};
    }

    bool ExecuteOpenDialog(TOpenDialog& dialog) override {
        return RunFileDialog(
            {owner_ ? owner_() : nullptr,
             dialog.Filter,
             dialog.InitialDir,
             {},
             OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING},
            false, dialog.FileName);
    }

    void InformationBox(std::u16string_view text, std::u16string_view caption) override {
        const std::u16string t(text), c(caption);
        ::MessageBoxW(owner_ ? owner_() : nullptr, Wide(t), Wide(c), MB_ICONINFORMATION | MB_OK);
    }

  private:
    // Asked anew for each dialog, so the current window is used; an empty function gives a dialog
    // without an owner.
    std::function<HWND()> owner_;
};

}  // namespace

std::unique_ptr<IExcelPlatform> MakeExcelPlatform(std::function<HWND()> owner) {
    return std::make_unique<ExcelPlatformWin>(std::move(owner));
}

}  // namespace jw::app::win32
