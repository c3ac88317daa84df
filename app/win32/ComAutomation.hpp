// Late-bound automation over COM: IAutoObject on an IDispatch pointer, and
// the small owners of COM resources it needs (beside the handle owners of
// util/WinHandle.hpp).
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <ole2.h>

#include <string>
#include <string_view>
#include <utility>

#include "app/Automation.hpp"
#include "util/WinHandle.hpp"

namespace jw::app::win32 {

// Owns one counted reference to a COM interface. Copies are deleted; a move
// transfers the reference. put() releases the old reference first, so it can
// be handed to a call that fills an out-parameter.
template <typename T>
class ComPtr {
  public:
    ComPtr() = default;
    // Takes over a reference the caller already owns.
    static ComPtr Adopt(T* p) {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    // Adds a reference of its own.
    static ComPtr Share(T* p) {
        if (p != nullptr) p->AddRef();
        return Adopt(p);
    }
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& o) noexcept {
        if (this != &o) {
            Reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }

    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T** put() {
        Reset();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

// Owns a BSTR (SysFreeString once); release() hands it to a VARIANT.
using Bstr = UniqueHandle<BSTR, ::SysFreeString>;
Bstr MakeBstr(std::u16string_view text);

// Owns a VARIANT (VariantClear once).
class Variant {
  public:
    Variant() { ::VariantInit(&v_); }
    ~Variant() { ::VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* put() {
        ::VariantClear(&v_);
        return &v_;
    }
    const VARIANT& get() const { return v_; }

  private:
    VARIANT v_;
};

// OleInitialize for the GUI thread (a single-threaded apartment) for the
// lifetime of the object; uninitialises only when the initialisation
// succeeded. Every automation reference must be gone before it ends.
class ComApartment {
  public:
    ComApartment() : hr_(::OleInitialize(nullptr)) {}
    ~ComApartment() {
        if (SUCCEEDED(hr_)) ::OleUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool Ok() const { return SUCCEEDED(hr_); }

  private:
    HRESULT hr_;
};

// An automation reference on `dispatch` (a reference of its own is added);
// empty for a null pointer.
OleRef WrapDispatch(IDispatch* dispatch);

// The error for a failed COM call: the system's text for `hr`, after
// `context` when one is given.
AutomationError ErrorFromHResult(HRESULT hr, std::u16string_view context = {});

}  // namespace jw::app::win32
