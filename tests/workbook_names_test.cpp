// The sheet names a workbook gets: what Excel refuses made acceptable, cut at
// its limit without splitting a character, and unique without regard to case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Workbook.hpp"
#include "util/Platform.hpp"

namespace jw::app {
namespace {

struct NameCase {
    std::u16string title;
    std::vector<std::u16string> taken;
    std::u16string want;
};

TEST(SheetNameTest, RefusedCharactersLengthAndClashes) {
    const std::u16string long31(31, u'あ');
    const std::u16string pair = u"\U0001F600";  // two code units
    const NameCase cases[] = {
        {u"要素数", {}, u"要素数"},
        {u"a[b]c:d*e?f/g\\h", {}, u"a_b_c_d_e_f_g_h"},
        {u"line\nbreak\ttab", {}, u"line_break_tab"},
        {u"'quoted'", {}, u"quoted"},
        {u"it's", {}, u"it's"},
        {u"", {}, u"Sheet"},
        {u"''", {}, u"Sheet"},
        {u"history", {}, u"Sheet"},
        {long31 + u"い", {}, long31},
        // Cut before a pair that would straddle the limit.
        {std::u16string(30, u'x') + pair, {}, std::u16string(30, u'x')},
        {u"Count", {u"count"}, u"Count (2)"},
        {u"Count", {u"COUNT", u"count (2)"}, u"Count (3)"},
        // The suffix shortens the name so that it still fits.
        {long31, {long31}, std::u16string(27, u'あ') + u" (2)"},
        {u"", {u"Sheet"}, u"Sheet (2)"},
    };
    for (const NameCase& c : cases) {
        const std::u16string got = SheetNameFor(c.title, c.taken);
        EXPECT_EQ(platform::Utf8Encode(got), platform::Utf8Encode(c.want))
            << "title " << platform::Utf8Encode(c.title);
        EXPECT_LE(got.size(), kSheetNameMax);
    }
}

}  // namespace
}  // namespace jw::app
