// Conversions of automation results, as the handlers read them: a cell's
// Column and Row as integers (servers answer with I4, R8 or even a text) and
// Caption as a text; and calls through an empty reference.
#include <gtest/gtest.h>

#include <type_traits>

#include "tests/excel_fake.hpp"

namespace jw::app::test {
namespace {

TEST(AutoValue, ToIntLikeAVariant) {
    struct Case {
        const char* name;
        AutoValue value;
        int32_t want;
    } cases[] = {
        {"I4", AutoValue(int32_t{702}), 702},
        {"R8 whole", AutoValue(7.0), 7},
        {"R8 half rounds to even", AutoValue(2.5), 2},
        {"R8 above half", AutoValue(2.51), 3},
        {"BOOL true", AutoValue(true), -1},
        {"empty", AutoValue(), 0},
        {"text", AutoValue(u" 16384"), 16384},
        {"text zero", AutoValue(u"0"), 0},
        {"text zeros", AutoValue(u"00"), 0},
        {"text minus zero", AutoValue(u"-0"), 0},
        {"text hexadecimal zero", AutoValue(u"$0"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.ToInt(), c.want);
    }
    for (const AutoValue& bad : {AutoValue(u"C"), AutoValue(u"0-"), AutoValue(u""), AutoValue(3e10),
                                 AutoValue(OleRef())}) {
        EXPECT_THROW(bad.ToInt(), AutomationError);
    }
}

// Only a real bool makes a boolean value: a pointer, a narrow literal above
// all, must not turn into true.
static_assert(std::is_constructible_v<AutoValue, bool>);
static_assert(std::is_constructible_v<AutoValue, const char16_t*>);
static_assert(!std::is_constructible_v<AutoValue, const char*>);
static_assert(!std::is_constructible_v<AutoValue, const wchar_t*>);
static_assert(!std::is_constructible_v<AutoValue, int*>);

TEST(AutoValue, ToText) {
    EXPECT_EQ(AutoValue(u"Microsoft Excel - Book1").ToText(), u"Microsoft Excel - Book1");
    EXPECT_EQ(AutoValue(int32_t{-5}).ToText(), u"-5");
    EXPECT_EQ(AutoValue().ToText(), u"");
    FakeExcel xl;
    EXPECT_THROW(AutoValue(xl.NewApplication()).ToText(), AutomationError);
}

TEST(OleRef, EmptyReferenceRaisesNamingTheMember) {
    const OleRef none;
    for (auto call : {+[](const OleRef& r) {
                          r.Get(u"Range", {u"A1", u"A1"});
                      },
                      +[](const OleRef& r) { r.Call(u"Activate"); },
                      +[](const OleRef& r) { r.Put(u"Value", u"x"); }}) {
        try {
            call(none);
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_NE(e.Text().find(u"("), std::u16string::npos);
            EXPECT_NE(std::string(e.what()).find("オートメーションオブジェクトがありません"),
                      std::string::npos);
        }
    }
}

TEST(OleRef, ObjectResultMustBeAnObject) {
    FakeExcel xl;
    const OleRef app = xl.NewApplication();
    EXPECT_THROW(app.GetObj(u"Caption"), AutomationError);
    xl.ActiveBook.reset();
    EXPECT_TRUE(app.GetObj(u"ActiveWorkbook").Empty());
    EXPECT_FALSE(app.GetObj(u"Workbooks").Empty());
}

}  // namespace
}  // namespace jw::app::test
