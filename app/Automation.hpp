// Late-bound automation in portable terms.
//
// An automation server's objects are reached through IAutoObject: every call
// names its member as a text and says how it is invoked (the IDispatch flags).
// On Windows the objects are IDispatch pointers (app/win32/ComAutomation.hpp);
// the tests use an in-process fake that records each call.
//
// Failures never come back as values: every failing call throws
// AutomationError, whose text is what the server said about it.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jw::app {

// The IDispatch::Invoke flags, with their Windows values.
inline constexpr uint16_t kDispatchMethod = 1;
inline constexpr uint16_t kDispatchPropertyGet = 2;
inline constexpr uint16_t kDispatchPropertyPut = 4;

// A read, with or without arguments.
inline constexpr uint16_t kInvokeGet = kDispatchMethod | kDispatchPropertyGet;
// A method whose result is not kept (and Open, whose result is).
inline constexpr uint16_t kInvokeMethod = kDispatchMethod;
// A write: one argument, passed as the named argument DISPID_PROPERTYPUT.
inline constexpr uint16_t kInvokePut = kDispatchPropertyPut;

// Raised by every failing automation call. Text() is the server's error
// description, or names the member when the server does not know it; what()
// gives the same text in UTF-8.
class AutomationError : public std::runtime_error {
  public:
    explicit AutomationError(std::u16string text);
    const std::u16string& Text() const { return text_; }

  private:
    std::u16string text_;
};

class IAutoObject;
class AutoValue;

// A rectangle of texts as one value: Rows x Cols texts, row by row. It
// crosses an automation call as a two-dimensional array of variants holding
// texts (VT_ARRAY | VT_VARIANT, each element VT_BSTR), its first dimension
// the rows, both counted from 1: what Range.Value takes for a whole block of
// cells.
struct TTextTable {
    int32_t Rows = 0;
    int32_t Cols = 0;
    std::vector<std::u16string> Texts;

    // r and c 0-based, inside the table.
    const std::u16string& At(int32_t r, int32_t c) const {
        return Texts[static_cast<size_t>(r) * static_cast<size_t>(Cols) + static_cast<size_t>(c)];
    }
};

// A reference to an automation object, or empty. Copies share the object; the
// object is released when the last reference goes.
class OleRef {
  public:
    OleRef() = default;
    explicit OleRef(std::shared_ptr<IAutoObject> object) : object_(std::move(object)) {}

    bool Empty() const { return object_ == nullptr; }
    void Clear() { object_.reset(); }
    IAutoObject* Object() const { return object_.get(); }

    // Invoked as a read, a method or a write. Calling through an empty
    // reference throws AutomationError naming the member.
    AutoValue Get(std::u16string_view member, std::initializer_list<AutoValue> args = {}) const;
    AutoValue Call(std::u16string_view member, std::initializer_list<AutoValue> args = {}) const;
    void Put(std::u16string_view member, const AutoValue& value) const;

    // Get and Call whose result must be an object: an empty reference when the
    // server answers with nothing, AutomationError when with something else.
    OleRef GetObj(std::u16string_view member, std::initializer_list<AutoValue> args = {}) const;
    OleRef CallObj(std::u16string_view member, std::initializer_list<AutoValue> args = {}) const;

    friend bool operator==(const OleRef& a, const OleRef& b) { return a.object_ == b.object_; }

  private:
    std::shared_ptr<IAutoObject> object_;
};

// The values that cross an automation call: nothing, an integer (VT_I4), a
// floating number (VT_R8, results only), a text (VT_BSTR), a boolean (VT_BOOL),
// an object (VT_DISPATCH) or a table of texts (arguments only; shared, not
// copied, when the value is).
class AutoValue {
  public:
    enum class Kind { Empty, Int, Double, Text, Bool, Object, Table };

    AutoValue() = default;
    AutoValue(int32_t v) : v_(v) {}
    AutoValue(double v) : v_(v) {}
    AutoValue(std::u16string v) : v_(std::move(v)) {}
    AutoValue(const char16_t* v) : v_(std::u16string(v)) {}
    // A bool only: any pointer would otherwise convert to one.
    AutoValue(std::same_as<bool> auto v) : v_(v) {}
    AutoValue(const char*) = delete;
    AutoValue(OleRef v) : v_(std::move(v)) {}
    AutoValue(std::shared_ptr<const TTextTable> v) : v_(std::move(v)) {}  // not null

    Kind GetKind() const { return static_cast<Kind>(v_.index()); }
    bool IsEmpty() const { return GetKind() == Kind::Empty; }

    int32_t AsIntRaw() const { return std::get<int32_t>(v_); }
    double AsDouble() const { return std::get<double>(v_); }
    const std::u16string& AsTextRaw() const { return std::get<std::u16string>(v_); }
    bool AsBool() const { return std::get<bool>(v_); }
    const OleRef& AsObject() const { return std::get<OleRef>(v_); }
    const TTextTable& AsTable() const { return *std::get<std::shared_ptr<const TTextTable>>(v_); }

    // Conversions as a variant would make them; AutomationError when the
    // value cannot be converted (an object, a table, or a text that is no
    // number).
    int32_t ToInt() const;
    std::u16string ToText() const;

    friend bool operator==(const AutoValue& a, const AutoValue& b) { return a.v_ == b.v_; }

  private:
    std::variant<std::monostate, int32_t, double, std::u16string, bool, OleRef,
                 std::shared_ptr<const TTextTable>>
        v_;
};

// One object of the automation server. Invoke resolves `member` by name at
// every call and invokes it with `flags` (kInvokeGet, kInvokeMethod or
// kInvokePut) and `args` in the order given (for kInvokePut exactly one, the
// value written). Throws AutomationError on any failure.
class IAutoObject {
  public:
    virtual ~IAutoObject() = default;
    virtual AutoValue Invoke(std::u16string_view member, uint16_t flags,
                             const std::vector<AutoValue>& args) = 0;
};

// A short name for the kind, for messages and test output.
std::u16string_view KindName(AutoValue::Kind kind);

}  // namespace jw::app
