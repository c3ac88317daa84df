/*
 * Checks the text, number, drawing and input helpers of namespace jw against tables of inputs and
 * wanted results. Most table tests loop with EXPECT_EQ, which goes on after a mismatch, so the
 * failure message carries the input of the row that broke. FloatToText is checked twice: against
 * fixed rows, and against RoundedTo15, a separate calculation compared over thousands of seeded
 * pseudo-random values. The Escape test changes state in EscapeSeam that outlives it, so it has to
 * switch the seam off again at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw {
namespace {

// gtest messages are narrow streams, so UTF-16 text has to become UTF-8 before it can be inserted.
std::string Show(std::u16string_view s) {
    return platform::Utf8Encode(s);
}

TEST(TextToBool, Table) {
    struct Case {
        std::u16string_view text;
        bool want;
    };
    // Prefixes of "true" count as true: "t", "tR" and "TRU" pass, while "truee" runs past the word
    // and fails. The full-width １ is accepted here, although TextToInt rejects full-width digits.
    const Case cases[] = {
        // Accepted spellings, any case.
        {u"true", true},
        {u"On", true},
        {u"○", true},
        {u"t", true},
        {u"tR", true},
        {u"TRU", true},
        {u"1", true},
        {u"１", true},
        {u"真", true},
        {u"正", true},
        // Not trimmed, nothing else.
        {u" 1", false},
        {u"1 ", false},
        {u"yes", false},
        {u"", false},
        {u"0", false},
        {u"truee", false},
        {u"of", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want, TextToBool(c.text)) << "text=\"" << Show(c.text) << "\"";
    }
    // What BoolToText writes, TextToBool reads back: "1" is true and "0" is false in the table
    // above.
    EXPECT_EQ(u"1", BoolToText(true));
    EXPECT_EQ(u"0", BoolToText(false));
}

TEST(TextToInt, Table) {
    struct Case {
        std::u16string_view text;
        int32_t want;
    };
    // Spaces are skipped in front but not behind: "  7" is 7 and "7 " is 0. Hexadecimal digits
    // fill 32 bits that are then read as signed, so $FFFFFFFF is -1, while decimal 2147483648 is
    // out of range and gives 0. Rejected text and a real zero give the same result, so callers
    // cannot tell them apart.
    const Case cases[] = {
        // Decimal.
        {u"-12", -12},
        {u"+5", 5},
        {u"  7", 7},
        {u"007", 7},
        {u"2147483647", 2147483647},
        {u"-2147483648", INT32_MIN},
        // Hexadecimal prefixes, a 32-bit pattern.
        {u"$A", 10},
        {u"$F", 15},
        {u"$f", 15},
        {u"0x10", 16},
        {u"0X10", 16},
        {u"x1F", 31},
        {u"X1f", 31},
        {u"-$A", -10},
        {u"$FFFFFFFF", -1},
        {u"$80000000", INT32_MIN},
        // Invalid: the whole text must be a number.
        {u"7 ", 0},
        {u"1.5", 0},
        {u"2147483648", 0},
        {u"-2147483649", 0},
        {u"", 0},
        {u" ", 0},
        {u"-", 0},
        {u"$", 0},
        {u"0x", 0},
        {u"$123456789", 0},
        {u"$G", 0},
        {u"12a", 0},
        {u"99999999999999999999", 0},
        {u"１２", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want, TextToInt(c.text)) << "text=\"" << Show(c.text) << "\"";
    }
}

TEST(IntToText, Table) {
    EXPECT_EQ(u"0", IntToText(0));
    EXPECT_EQ(u"-12", IntToText(-12));
    EXPECT_EQ(u"30000", IntToText(30000));
    EXPECT_EQ(u"-2147483648", IntToText(INT32_MIN));
    // The round trip includes INT32_MIN, whose positive counterpart does not fit in 32 bits; a
    // conversion that negates first would break on it.
    for (int32_t v : {0, 1, -1, 42, 1000000, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(v, TextToInt(IntToText(v))) << v;
    }
}

TEST(TextToFloat, Table) {
    struct Case {
        std::u16string_view text;
        double want;
    };
    // A point needs a digit on both sides and an exponent mark needs digits after it, so ".5",
    // "5." and "1e" give 0. The rows "inf", "nan" and "0x10" rule out a plain strtod, which
    // accepts all three. Overflow, as in 1e999, gives 0 and not infinity.
    const Case cases[] = {
        {u"1.25", 1.25},
        {u"1.5e1", 15},
        {u"1e3", 1000},
        {u"-0.5", -0.5},
        {u"+2", 2},
        {u"  3.5", 3.5},
        {u"1E-2", 0.01},
        {u"-1234.56789012345", -1234.56789012345},
        // Invalid.
        {u"1,5", 0},
        {u"1.2.3", 0},
        {u"", 0},
        {u"1 ", 0},
        {u"e5", 0},
        {u"1e", 0},
        {u"-", 0},
        {u".", 0},
        {u"inf", 0},
        {u"nan", 0},
        {u"1e999", 0},
        {u"0x10", 0},
        {u"１", 0},
        {u".5", 0},
        {u"5.", 0},
        {u"-.5", 0},
        {u"1.E2", 0},
        {u".5e1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.want, TextToFloat(c.text)) << "text=\"" << Show(c.text) << "\"";
    }
    // A very long number is still read whole.
    std::u16string longText(5000, u'0');
    // A reader that cut its input to a fixed length would see only zeros here and return 0.
    longText += u"1.5";
    EXPECT_DOUBLE_EQ(1.5, TextToFloat(longText));
}

TEST(FloatToText, Table) {
    struct Case {
        double value;
        std::u16string_view want;
    };
    // Plain notation covers decimal exponents -4 to 14, judged after rounding: 999999999999999.9
    // rounds up to 10^15 and so prints as 1E15. The last row needs 16 digits (13 before the point,
    // 3 after), so its final 1 is lost.
    const Case cases[] = {
        {0.0, u"0"},
        {3.0, u"3"},
        {0.5, u"0.5"},
        {-2.25, u"-2.25"},
        {1189, u"1189"},
        {0.1, u"0.1"},
        {1.0 / 3.0, u"0.333333333333333"},
        {0.0001, u"0.0001"},
        {0.00001, u"1E-5"},
        {-0.000015, u"-1.5E-5"},
        {123456789012345.0, u"123456789012345"},
        {1e15, u"1E15"},
        {2.5e20, u"2.5E20"},
        {-1234.56789012345, u"-1234.56789012345"},
        {0.30000000000000004, u"0.3"},
        {99.99999999999999, u"100"},
        // Rounding to 15 digits carries into the next power of ten.
        {0.000099999999999999999, u"0.0001"},
        {999999999999999.9, u"1E15"},
        {-9.9999999999999999e-5, u"-0.0001"},
        // The ends of the range.
        {1.7976931348623157e308, u"1.79769313486232E308"},
        {-1e300, u"-1E300"},
        {5e-324, u"4.94065645841247E-324"},
        {2.2250738585072014e-308, u"2.2250738585072E-308"},
        {-0.0, u"0"},
        {std::numeric_limits<double>::infinity(), u"INF"},
        {-std::numeric_limits<double>::infinity(), u"-INF"},
        {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
        // On the 1/1000 grid, up to where it ends.
        {-1234.5, u"-1234.5"},
        {0.0005, u"0.0005"},
        {999999999999.999, u"999999999999.999"},
        {1000000000000.001, u"1000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want, FloatToText(c.value)) << "value=" << c.value;
    }
}

// FloatToText's digits by their definition: the value rounded to 15
// significant digits, which to_chars does exactly, then laid out.
std::u16string RoundedTo15(double value) {
    // These values have no digits to lay out, so they leave before to_chars. The comparison with
    // 0.0 also holds for -0.0, which therefore loses its sign.
    if (std::isnan(value)) return u"NAN";
    if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
    if (value == 0.0) return u"0";
    // Precision 14 means one digit before the point and 14 after it. The longest text, such as
    // -1.79769313486232e+308, has 22 characters, so it fits. to_chars writes no terminator, hence
    // the end pointer.
    char sci[32];
    const char* const end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14).ptr;
    const bool negative = sci[0] == '-';
    const char* const e = std::find(static_cast<const char*>(sci), end, 'e');
    int exponent = 0;
    // from_chars accepts a minus but not a plus, so "e+20" is read from the 2 and "e-05" from its
    // minus sign.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
    // Sign and point are left out and trailing zeros dropped, but one digit stays:
    // 3.00000000000000e+00 becomes "3".
    std::string digits;
    for (const char* q = sci + (negative ? 1 : 0); q < e; ++q)
        if (*q != '.') digits += *q;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // Exponent -4 puts three zeros after the point: "0." + "000" + "1".
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // Zeros stripped above may belong before the point and are put back: 30000 has digits "3"
        // and exponent 4, so whole is 5 and four zeros are added.
        const auto whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() < whole) digits.append(whole - digits.size(), '0');
        out += digits.substr(0, whole);
        if (digits.size() > whole) out += "." + digits.substr(whole);
    }
    return std::u16string(out.begin(), out.end());
}

// FloatToText takes its digits from the shortest text that reads back, or
// from the 1/1000 grid, when those give the same digits: values of every
// magnitude, on the grid and beside it, and arbitrary bit patterns.
TEST(FloatToText, DigitsAreTheValueRoundedTo15) {
    // The fixed seed repeats the same values on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 rng(7);
    std::vector<double> values = {
        0.1 + 0.2, 1.0 / 3, 999999999999999.4, 999999999999999.5, 4.9e-324,
        -2.5e-300, 1e-4,    9.99999e-5};
    for (int k = 0; k < 5000; ++k) {
        const double mant = std::uniform_real_distribution<double>(-10, 10)(rng);
        const int e = std::uniform_int_distribution<int>(-20, 20)(rng);
        values.push_back(mant * std::pow(10.0, e));
        // Any 64 bits form some double, so subnormals, infinities and NaN can turn up as well.
        values.push_back(std::bit_cast<double>(rng()));
        // A whole number divided by 1000 lands on the grid, here up to about 1e11 in size. It can
        // also be 0, whose two neighbours below are the smallest subnormals and must not print as
        // "0".
        const double grid =
            std::round(mant * std::pow(10.0, std::uniform_int_distribution<int>(0, 13)(rng))) /
            1000;
        values.push_back(grid);
        values.push_back(std::nextafter(grid, 1e300));
        values.push_back(std::nextafter(grid, -1e300));
    }
    for (const double v : values) {
        // Text is compared because NaN never equals itself as a number. ASSERT stops at the first
        // mismatch instead of reporting up to 25008 values.
        ASSERT_EQ(Show(RoundedTo15(v)), Show(FloatToText(v))) << v;
        char16_t text[kRealTextMax];
        ASSERT_EQ(FloatToText(v), std::u16string(text, FormatReal(v, text))) << v;
    }
}

TEST(RoundDigits, Table) {
    struct Case {
        int32_t digits, mode;
        double value, want;
    };
    // Mode 0 cuts towards zero (-1.9 gives -1) and mode 2 rounds halves away from zero (-2.5 gives
    // -3). In mode 1 the hundredths lift 1.02 to 1.1, but the thousandths of 1.005 do not. Digit
    // counts 15 and -1 act like 0.
    const Case cases[] = {
        {2, 0, 1.239, 1.23}, {1, 2, 0.25, 0.3}, {0, 2, -2.5, -3},
        {15, 0, 1.7, 1},     {1, 1, 1.15, 1.2}, {1, 1, 1.02, 1.1},
        {1, 1, 1.005, 1.0},  {-1, 2, 2.5, 3},   {0, 0, -1.9, -1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.want, RoundDigits(c.digits, c.mode, c.value))
            << c.digits << "," << c.mode << "," << c.value;
    }
    EXPECT_DOUBLE_EQ(5.0, PointDistance(0, 0, 3, 4));
    // The first argument takes the lowest byte: 192 * 65536 + 192 * 256 + 0 = 12632064.
    EXPECT_EQ(12632064, MakeRGB(0, 192, 192));
}

TEST(TextHelpers, PositionsAndParts) {
    // Positions count from 0. An empty search text is not found, unlike std::u16string::find,
    // which would return 0.
    EXPECT_EQ(3, TextPos(u"ln", u"hp3ln"));
    EXPECT_EQ(-1, TextPos(u"x", u"abc"));
    EXPECT_EQ(-1, TextPos(u"", u"abc"));
    EXPECT_EQ(0, TextPos(u"a", u"a"));

    // A start past the end gives empty text where substr would throw, and a negative start counts
    // as 0.
    EXPECT_EQ(u"Font", TextFrom(u"cn$Font", 3));
    EXPECT_EQ(u"", TextFrom(u"cn$Font", 7));
    EXPECT_EQ(u"", TextFrom(u"cn$Font", 99));
    EXPECT_EQ(u"cn$Font", TextFrom(u"cn$Font", -4));

    EXPECT_EQ(u"12", TextMid(u"hp12-", 2, 2));
    EXPECT_EQ(u"", TextMid(u"hp12-", 2, 0));
    EXPECT_EQ(u"", TextMid(u"hp12-", 2, -1));
    EXPECT_EQ(u"12-", TextMid(u"hp12-", 2, 100));
    EXPECT_EQ(u"hp", TextMid(u"hp12-", -3, 2));  // start clamps, count is kept
    EXPECT_EQ(u"", TextMid(u"hp12-", 5, 1));

    EXPECT_EQ(5, TextLength(u"hp12-"));
    EXPECT_EQ(0, TextLength(u""));
    EXPECT_EQ(u"2", CharAt(u"hp12-", 3));
    EXPECT_EQ(u"", CharAt(u"hp", 2));

    // Spaces inside the text go too, including the ideographic space, tabs and line ends.
    EXPECT_EQ(u"ab", StripSpaces(u"\u3000a\tb"));
    EXPECT_EQ(u"漢字x", StripSpaces(u" 漢 字\r\nx "));
}

TEST(TextHelpers, CharacterClasses) {
    // Space and ~ end the printable ASCII range, ｡ and ﾟ the half-width katakana range, so these
    // rows catch a bound that is off by one.
    EXPECT_TRUE(IsHalfWidth(u" "));
    EXPECT_TRUE(IsHalfWidth(u"~"));
    EXPECT_TRUE(IsHalfWidth(u"｡"));
    EXPECT_TRUE(IsHalfWidth(u"ﾟ"));
    EXPECT_FALSE(IsHalfWidth(u"\x7f"));
    EXPECT_FALSE(IsHalfWidth(u"\t"));
    EXPECT_FALSE(IsHalfWidth(u"あ"));
    EXPECT_FALSE(IsHalfWidth(u""));

    EXPECT_EQ(1, SurrogateKind(u"\xD842\xDFB7"));
    EXPECT_EQ(2, SurrogateKind(std::u16string(1, char16_t(0xDC00))));
    EXPECT_EQ(0, SurrogateKind(u"a"));
    EXPECT_EQ(0, SurrogateKind(u""));
}

TEST(TextToBuffer, NeverWritesPastCapacity) {
    char16_t buf[8];
    struct Case {
        int32_t capacity;
        std::u16string_view text;
        std::u16string_view want;
    };
    // The capacity includes the terminator: 3 leaves room for "ab" and 1 for nothing but the
    // terminator.
    const Case cases[] = {
        {8, u"abc", u"abc"},
        {4, u"abc", u"abc"},
        {3, u"abc", u"ab"},
        {1, u"abc", u""},
    };
    for (const auto& c : cases) {
        // The # filling makes a write beyond the capacity visible in the loop below.
        std::fill(std::begin(buf), std::end(buf), u'#');
        TextToBuffer(buf, c.capacity, c.text);
        EXPECT_EQ(c.want, std::u16string(buf)) << "capacity=" << c.capacity;
        for (int32_t k = c.capacity; k < 8; ++k) EXPECT_EQ(u'#', buf[k]) << k;
    }
    std::fill(std::begin(buf), std::end(buf), u'#');
    // With capacity 0 not even a terminator may be written.
    TextToBuffer(buf, 0, u"abc");
    EXPECT_EQ(u'#', buf[0]);
}

TEST(ColumnLetters, Table) {
    struct Case {
        int32_t column;
        std::u16string_view want;
    };
    // Columns count from 1 and there is no zero letter, so Z (26) is followed by AA. ZZ is 26 * 26
    // + 26 = 702, the last column with a name.
    const Case cases[] = {
        {1, u"A"},    {26, u"Z"}, {27, u"AA"}, {52, u"AZ"}, {53, u"BA"},
        {702, u"ZZ"}, {703, u""}, {0, u""},    {-1, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want, ColumnLetters(c.column)) << "column=" << c.column;
    }
}

TEST(EscapePressed, SeamHoldsFromChosenPoll) {
    // Polls count from 0, so two pass before the third reports Escape.
    EscapeSeam::HoldFromPoll(2);
    EXPECT_FALSE(EscapePressed());
    EXPECT_FALSE(EscapePressed());
    EXPECT_TRUE(EscapePressed());
    EXPECT_TRUE(EscapePressed());
    EscapeSeam::HoldFromPoll(0);
    EXPECT_TRUE(EscapePressed());
    // Switches the seam off; otherwise later tests in the same process would still see Escape
    // held.
    EscapeSeam::HoldFromPoll(-1);
}

}  // namespace
}  // namespace jw
