/*
 * Calls members of automation objects by name and converts the values that come back. Reads,
 * method calls and writes through a reference all pass through one helper, which refuses an empty
 * reference before it invokes the object; the forms that return an object then check the kind of
 * the result. The conversions to integer and text switch on the kind held and throw
 * AutomationError where none applies.
 */
#include "app/Automation.hpp"

#include <cmath>
#include <limits>

#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::app {

// The base is initialised before text_, so the UTF-8 form is made from text before it is moved
// away.
AutomationError::AutomationError(std::u16string text)
    : std::runtime_error(platform::Utf8Encode(text)), text_(std::move(text)) {}

namespace {

AutoValue InvokeOn(const OleRef& ref, std::u16string_view member, uint16_t flags,
                   std::vector<AutoValue> args) {
    if (ref.Empty()) {
        throw AutomationError(u"オートメーションオブジェクトがありません (" +
                              std::u16string(member) + u")");
    }
    return ref.Object()->Invoke(member, flags, args);
}

// An Empty result becomes an empty reference, not an error; unless the caller tests Empty(), the
// failure shows at the next call through it, in InvokeOn.
OleRef ObjectResult(std::u16string_view member, const AutoValue& v) {
    switch (v.GetKind()) {
        case AutoValue::Kind::Object:
            return v.AsObject();
        case AutoValue::Kind::Empty:
            return {};
        default:
            throw AutomationError(std::u16string(member) + u" がオブジェクトを返しませんでした");
    }
}

}  // namespace

AutoValue OleRef::Get(std::u16string_view member, std::initializer_list<AutoValue> args) const {
    return InvokeOn(*this, member, kInvokeGet, args);
}

AutoValue OleRef::Call(std::u16string_view member, std::initializer_list<AutoValue> args) const {
    return InvokeOn(*this, member, kInvokeMethod, args);
}

void OleRef::Put(std::u16string_view member, const AutoValue& value) const {
    InvokeOn(*this, member, kInvokePut, {value});
}

OleRef OleRef::GetObj(std::u16string_view member, std::initializer_list<AutoValue> args) const {
    return ObjectResult(member, Get(member, args));
}

OleRef OleRef::CallObj(std::u16string_view member, std::initializer_list<AutoValue> args) const {
    return ObjectResult(member, Call(member, args));
}

int32_t AutoValue::ToInt() const {
    switch (GetKind()) {
        case Kind::Empty:
            return 0;
        case Kind::Int:
            return AsIntRaw();
        case Kind::Bool:
            // True becomes -1, as in a variant's boolean, so a caller must not compare the result
            // with 1.
            return AsBool() ? -1 : 0;
        case Kind::Double: {
            // Rounded half to even, as variant conversion does.
            double d = std::nearbyint(AsDouble());
            // Tested after rounding and before the cast, which is undefined for a value that does
            // not fit: 2147483647.4 rounds to 2147483647 and passes, 2147483648.0 goes on to the
            // throw below. A NaN fails both comparisons and ends there too.
            if (d >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
                d <= static_cast<double>(std::numeric_limits<int32_t>::max())) {
                return static_cast<int32_t>(d);
            }
            break;
        }
        case Kind::Text: {
            const std::u16string& t = AsTextRaw();
            int32_t v = 0;
            if (TryTextToInt(StripSpaces(t), v)) return v;
            break;
        }
        case Kind::Object:
        case Kind::Table:
            break;
    }
    throw AutomationError(u"型が一致しません (" + std::u16string(KindName(GetKind())) +
                          u" を整数に変換できません)");
}

std::u16string AutoValue::ToText() const {
    switch (GetKind()) {
        case Kind::Empty:
            return {};
        case Kind::Int:
            return IntToText(AsIntRaw());
        case Kind::Double:
            return FloatToText(AsDouble());
        case Kind::Text:
            return AsTextRaw();
        case Kind::Bool:
            return AsBool() ? u"True" : u"False";
        case Kind::Object:
            break;
        case Kind::Table:
            throw AutomationError(u"型が一致しません (配列を文字列に変換できません)");
    }
    throw AutomationError(u"型が一致しません (オブジェクトを文字列に変換できません)");
}

std::u16string_view KindName(AutoValue::Kind kind) {
    switch (kind) {
        case AutoValue::Kind::Empty:
            return u"Empty";
        case AutoValue::Kind::Int:
            return u"I4";
        case AutoValue::Kind::Double:
            return u"R8";
        case AutoValue::Kind::Text:
            return u"BSTR";
        case AutoValue::Kind::Bool:
            return u"BOOL";
        case AutoValue::Kind::Object:
            return u"DISPATCH";
        case AutoValue::Kind::Table:
            return u"ARRAY";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return u"?";
}

}  // namespace jw::app
