/*
 * Calls methods and properties of automation objects by name, converting values between AutoValue
 * and VARIANT in both directions. A call enters DispatchObject::Invoke, which resolves the name,
 * packs the arguments into an ArgumentList, calls the IDispatch and converts the result. An object
 * in the result is wrapped in a DispatchObject of its own, so it can be called or passed as an
 * argument in turn. COM calls that fail surface as AutomationError with a text.
 */
#include "app/win32/ComAutomation.hpp"

#include <cstdio>
#include <new>
#include <vector>

#include "util/Platform.hpp"

namespace jw::app::win32 {

// Invoke hands its flags to IDispatch unconverted, so the values must agree with the system's.
static_assert(kDispatchMethod == DISPATCH_METHOD);
static_assert(kDispatchPropertyGet == DISPATCH_PROPERTYGET);
static_assert(kDispatchPropertyPut == DISPATCH_PROPERTYPUT);
// Wide and Narrow16 only reinterpret the pointer, which needs code units of equal size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

const wchar_t* Wide(const char16_t* s) {
    return reinterpret_cast<const wchar_t*>(s);
}
const char16_t* Narrow16(const wchar_t* s) {
    return reinterpret_cast<const char16_t*>(s);
}

// Copies by the stored length, so embedded null characters survive; the BSTR stays the caller's to
// free.
std::u16string FromBstr(BSTR b) {
    if (b == nullptr) return {};
    return std::u16string(Narrow16(b), ::SysStringLen(b));
}

// Never empty: a code the system has no text for is shown in hexadecimal, E_FAIL for instance as
// 0x80004005.
std::u16string SystemText(HRESULT hr) {
    std::u16string text = platform::SystemErrorText(static_cast<uint32_t>(hr));
    if (text.empty()) {
        char code[32];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
        text = u"オートメーションエラー ";
        for (const char* c = code; *c != '\0'; ++c) text += static_cast<char16_t>(*c);
    }
    return text;
}

// The arguments of one Invoke, last first as DISPPARAMS wants them; each
// VARIANT is cleared once when the call is over.
class ArgumentList {
  public:
    explicit ArgumentList(const std::vector<AutoValue>& args) : v_(args.size()) {
        // Clear goes over every element, filled or not, so all must be valid empty variants before
        // the first Fill.
        for (VARIANT& v : v_) ::VariantInit(&v);
        try {
            // With three arguments, args[0] lands in v_[2] and args[2] in v_[0].
            for (size_t i = 0; i < args.size(); ++i) Fill(v_[args.size() - 1 - i], args[i]);
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so what was
            // filled so far is released here.
            Clear();
            throw;
        }
    }
    ~ArgumentList() { Clear(); }
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    VARIANT* data() { return v_.empty() ? nullptr : v_.data(); }
    UINT size() const { return static_cast<UINT>(v_.size()); }

  private:
    void Clear() {
        for (VARIANT& v : v_) ::VariantClear(&v);
    }
    static void Fill(VARIANT& v, const AutoValue& a);
    std::vector<VARIANT> v_;
};

// Holds one reference to the COM object. It is also the type by which Invoke recognises object
// arguments it can pass on.
class DispatchObject : public IAutoObject {
  public:
    explicit DispatchObject(ComPtr<IDispatch> d) : d_(std::move(d)) {}
    // The pointer is borrowed: a caller that keeps it must add a reference.
    IDispatch* Dispatch() const { return d_.get(); }

    AutoValue Invoke(std::u16string_view member, uint16_t flags,
                     const std::vector<AutoValue>& args) override;

  private:
    ComPtr<IDispatch> d_;
};

// The table as a SAFEARRAY of VT_BSTR variants, Rows x Cols, both dimensions
// from 1, the rows first (as Range.Value takes it). Its elements lie column
// by column: element (r, c) at r + c * Rows, 0-based.
SAFEARRAY* TextArray(const TTextTable& t) {
    // The signs are tested first, since a negative count would turn into a huge size_t. A 2 x 3
    // table must bring exactly 6 texts.
    if (t.Rows < 1 || t.Cols < 1 ||
        t.Texts.size() != static_cast<size_t>(t.Rows) * static_cast<size_t>(t.Cols)) {
        throw AutomationError(u"配列の大きさが正しくありません");
    }
    SAFEARRAYBOUND bounds[2] = {};
    bounds[0].lLbound = 1;
    bounds[0].cElements = static_cast<ULONG>(t.Rows);
    bounds[1].lLbound = 1;
    bounds[1].cElements = static_cast<ULONG>(t.Cols);
    SAFEARRAY* array = ::SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (array == nullptr) throw std::bad_alloc();
    // Owned here until every element is in place.
    UniqueHandle<SAFEARRAY*, ::SafeArrayDestroy> owner(array);
    VARIANT* data = nullptr;
    HRESULT hr = ::SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    if (FAILED(hr)) throw ErrorFromHResult(hr);
    // A failed allocation is noted, not thrown on the spot: the array must be unlocked first,
    // because SafeArrayDestroy refuses a locked one.
    bool full = true;
    for (int32_t c = 0; c < t.Cols && full; ++c) {
        for (int32_t r = 0; r < t.Rows; ++r) {
            // In a 2 x 3 table, (1, 0) is element 1, (0, 1) is element 2 and (1, 2) is element 5,
            // the last.
            VARIANT& e =
                data[static_cast<size_t>(c) * static_cast<size_t>(t.Rows) + static_cast<size_t>(r)];
            e.bstrVal = MakeBstr(t.At(r, c)).release();
            if (e.bstrVal == nullptr) {
                full = false;
                break;
            }
            // Tagged only once the string exists; until then the element stays VT_EMPTY, which the
            // array's destruction can handle.
            e.vt = VT_BSTR;
        }
    }
    ::SafeArrayUnaccessData(array);
    if (!full) throw std::bad_alloc();
    return owner.release();
}

// Expects `v` to be initialised and empty: an Empty value leaves it as it is. What is stored here
// belongs to the variant and is freed by VariantClear.
void ArgumentList::Fill(VARIANT& v, const AutoValue& a) {
    switch (a.GetKind()) {
        case AutoValue::Kind::Empty:
            break;
        case AutoValue::Kind::Int:
            v.vt = VT_I4;
            v.lVal = a.AsIntRaw();
            break;
        case AutoValue::Kind::Double:
            v.vt = VT_R8;
            v.dblVal = a.AsDouble();
            break;
        case AutoValue::Kind::Text: {
            Bstr b = MakeBstr(a.AsTextRaw());
            v.vt = VT_BSTR;
            v.bstrVal = b.release();
            break;
        }
        case AutoValue::Kind::Bool:
            v.vt = VT_BOOL;
            // Automation's true is -1, not 1, hence the constant.
            v.boolVal = a.AsBool() ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case AutoValue::Kind::Object: {
            // Invoke has checked that every object argument is one of ours.
            auto* d = static_cast<DispatchObject*>(a.AsObject().Object());
            if (d == nullptr) break;
            // VariantClear releases the pointer after the call, so the variant needs a reference
            // of its own.
            d->Dispatch()->AddRef();
            v.vt = VT_DISPATCH;
            v.pdispVal = d->Dispatch();
            break;
        }
        case AutoValue::Kind::Table:
            v.vt = VT_ARRAY | VT_VARIANT;
            v.parray = TextArray(a.AsTable());
            break;
    }
}

// Leaves `v` untouched and still owned by the caller: strings are copied and objects get a further
// reference. The integer types listed all fit into int32_t; wider ones go through the text
// conversion at the end.
AutoValue FromVariant(const VARIANT& v) {
    switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return {};
        case VT_I4:
            return static_cast<int32_t>(v.lVal);
        case VT_INT:
            return static_cast<int32_t>(v.intVal);
        case VT_I2:
            return static_cast<int32_t>(v.iVal);
        case VT_UI1:
            return static_cast<int32_t>(v.bVal);
        case VT_I1:
            return static_cast<int32_t>(v.cVal);
        case VT_UI2:
            return static_cast<int32_t>(v.uiVal);
        case VT_R8:
            return v.dblVal;
        case VT_R4:
            return static_cast<double>(v.fltVal);
        case VT_BSTR:
            return FromBstr(v.bstrVal);
        case VT_BOOL:
            return v.boolVal != VARIANT_FALSE;
        case VT_DISPATCH:
            return WrapDispatch(v.pdispVal);
        // An object known only by IUnknown is asked for IDispatch; one without it falls through to
        // the text conversion. `d` drops the queried reference at the end of the block, after
        // WrapDispatch has added another.
        case VT_UNKNOWN: {
            ComPtr<IDispatch> d;
            if (v.punkVal == nullptr) return {};
            if (FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(d.put()))))
                break;
            return WrapDispatch(d.get());
        }
        default:
            break;
    }
    // Anything else (dates, currency, unsigned numbers, ...) as the variant's
    // own text.
    Variant text;
    if (SUCCEEDED(::VariantChangeType(text.put(), const_cast<VARIANT*>(&v), 0, VT_BSTR))) {
        return FromBstr(text.get().bstrVal);
    }
    throw AutomationError(u"オートメーションの結果を変換できません");
}

AutomationError FromExcepInfo(EXCEPINFO& ei, HRESULT hr) {
    // A server may put off filling in the strings until asked, so this comes before the
    // description is read.
    if (ei.pfnDeferredFillIn != nullptr) ei.pfnDeferredFillIn(&ei);
    std::u16string text = FromBstr(ei.bstrDescription);
    ::SysFreeString(ei.bstrSource);
    ::SysFreeString(ei.bstrDescription);
    ::SysFreeString(ei.bstrHelpFile);
    // A server that reports through wCode leaves scode at 0; the call's own result then supplies
    // the text.
    if (text.empty()) text = SystemText(ei.scode != 0 ? ei.scode : hr);
    return AutomationError(std::move(text));
}

AutoValue DispatchObject::Invoke(std::u16string_view member, uint16_t flags,
                                 const std::vector<AutoValue>& args) {
    // The name is looked up at every call: nothing is cached between calls.
    std::u16string name(member);
    // GetIDsOfNames needs a terminated string, which a view does not promise, so the copy in
    // `name` is used.
    LPOLESTR names[1] = {const_cast<LPOLESTR>(Wide(name.c_str()))};
    DISPID id = DISPID_UNKNOWN;
    const LCID locale = ::GetThreadLocale();
    HRESULT hr = d_->GetIDsOfNames(IID_NULL, names, 1, locale, &id);
    if (FAILED(hr)) {
        throw AutomationError(u"メソッド '" + name +
                              u"' はオートメーションオブジェクトでサポートされていません");
    }

    // Must come before the list is built, because Fill casts objects to DispatchObject unchecked.
    // A null object pointer fails the cast and is refused too.
    for (const AutoValue& a : args) {
        if (a.GetKind() == AutoValue::Kind::Object &&
            dynamic_cast<DispatchObject*>(a.AsObject().Object()) == nullptr) {
            throw AutomationError(u"メソッド '" + name +
                                  u"' の引数がオートメーションオブジェクトではありません");
        }
    }
    ArgumentList list(args);
    DISPID namedPut = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = list.data();
    params.cArgs = list.size();
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    // A property put must name its new value with DISPID_PROPERTYPUT. Named arguments come first
    // in rgvarg, and the order is reversed, so the name falls on the last of `args`: with {index,
    // value}, rgvarg[0] is the value and rgvarg[1] the index.
    if (put) {
        params.rgdispidNamedArgs = &namedPut;
        params.cNamedArgs = 1;
    }
    Variant result;
    EXCEPINFO ei{};
    UINT argError = 0;
    // A put returns nothing, so no result is asked for; `result` then stays empty and converts to
    // an empty AutoValue.
    hr = d_->Invoke(id, IID_NULL, locale, flags, &params, put ? nullptr : result.put(), &ei,
                    &argError);
    // Tested before the general failure, since only this code says that `ei` was filled in, and
    // its strings must be freed.
    if (hr == DISP_E_EXCEPTION) throw FromExcepInfo(ei, hr);
    if (FAILED(hr)) throw ErrorFromHResult(hr, name);
    return FromVariant(result.get());
}

}  // namespace

// The length is passed along, so the view needs no terminator. The result is null when the
// allocation fails.
Bstr MakeBstr(std::u16string_view text) {
    return Bstr(::SysAllocStringLen(Wide(text.data()), static_cast<UINT>(text.size())));
}

OleRef WrapDispatch(IDispatch* dispatch) {
    if (dispatch == nullptr) return {};
    return OleRef(std::make_shared<DispatchObject>(ComPtr<IDispatch>::Share(dispatch)));
}

AutomationError ErrorFromHResult(HRESULT hr, std::u16string_view context) {
    std::u16string text = SystemText(hr);
    if (!context.empty()) text = std::u16string(context) + u": " + text;
    return AutomationError(std::move(text));
}

}  // namespace jw::app::win32
