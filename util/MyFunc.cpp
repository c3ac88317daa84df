/*
 * Converts text to and from truth values, integers and reals, and adds helpers for rounding,
 * cutting text, classing characters and checking files. The number readers accept ASCII digits
 * whatever the locale and give 0 for text they cannot read; only TryTextToInt also tells whether
 * it succeeded. Text positions count UTF-16 code units from 0, so a surrogate pair takes two. The
 * functions share no state except two poll counters, through which HoldFromPoll makes
 * EscapePressed answer by count instead of from the keyboard.
 */
#include "util/MyFunc.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "util/Platform.hpp"

namespace jw {

namespace {

constexpr bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

// The whole text must equal one of the listed forms after upper-casing. Surrounding spaces are not
// removed, and everything else, the empty text included, is false.
bool TextToBool(std::u16string_view text) {
    static constexpr std::u16string_view kTrue[] = {u"T",  u"TR", u"TRU", u"TRUE", u"1",
                                                    u"１", u"○",  u"ON",  u"真",   u"正"};
    if (text.empty()) return false;
    const std::u16string upper = platform::UpperCase(text);
    for (auto t : kTrue) {
        if (upper == t) return true;
    }
    return false;
}

std::u16string BoolToText(bool value) {
    return value ? u"1" : u"0";
}

bool TryTextToInt(std::u16string_view text, int32_t& value) {
    // Set first, so that every failing return leaves 0 in the caller's variable.
    value = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= n) return false;

    bool hex = false;
    // Accepts $1F, x1F and 0x1F alike, after an optional sign.
    if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X') {
        hex = true;
        ++i;
    } else if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    if (hex) {
        const size_t digits = n - i;
        // Eight digits fill exactly 32 bits, so the shifts below lose nothing.
        if (digits == 0 || digits > 8) return false;
        uint32_t v = 0;
        for (; i < n; ++i) {
            const int32_t h = HexDigitValue(text[i]);
            if (h < 0) return false;
            v = (v << 4) | static_cast<uint32_t>(h);
        }
        // The bits are taken as they are: $FFFFFFFF gives -1. Negating while unsigned avoids
        // signed overflow.
        value = static_cast<int32_t>(negative ? 0u - v : v);
        return true;
    }

    if (i >= n) return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i])) return false;
        v = v * 10 + (text[i] - u'0');
        // Lets 2147483648 through because it is valid with a minus sign; the check after the sign
        // rejects it without one. Testing at each digit also keeps a long text from overflowing v.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t TextToInt(std::u16string_view text) {
    int32_t value = 0;
    return TryTextToInt(text, value) ? value : 0;
}

std::u16string IntToText(int32_t value) {
    // The longest result, -2147483648, has 11 characters, so the conversion cannot run out of
    // room.
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::u16string(buf, end);
}

// The form is checked by hand before from_chars runs, because that function would also accept inf,
// nan or a number followed by other text.
double TextToFloat(std::u16string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const size_t body = i;
    // Digits, then optionally "." followed by digits: ".5" and "5." are not reals.
    size_t intDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++intDigits;
    if (intDigits == 0) return 0.0;
    if (i < n && text[i] == u'.') {
        ++i;
        size_t fracDigits = 0;
        while (i < n && IsDigit(text[i])) ++i, ++fracDigits;
        if (fracDigits == 0) return 0.0;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
        size_t expDigits = 0;
        while (i < n && IsDigit(text[i])) ++i, ++expDigits;
        if (expDigits == 0) return 0.0;
    }
    if (i != n) return 0.0;

    // The text is pure ASCII now; from_chars takes no sign of "+" and no locale.
    std::array<char, 64> small;
    std::string large;
    const size_t len = n - body;
    char* p = small.data();
    // Ordinary numbers fit the array on the stack; only longer texts need an allocation.
    if (len > small.size()) {
        large.resize(len);
        p = large.data();
    }
    for (size_t k = 0; k < len; ++k) p[k] = static_cast<char>(text[body + k]);
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(p, p + len, v);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow is not a usable number either.
        return 0.0;
    }
    if (ec != std::errc() || ptr != p + len || !std::isfinite(v)) return 0.0;
    return negative ? -v : v;
}

std::u16string FloatToText(double value) {
    if (std::isnan(value)) return u"NAN";
    if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
    // Also catches negative zero, which would otherwise get a minus sign.
    if (value == 0.0) return u"0";

    // Rounded to 15 significant digits, "[-]d.dddddddddddddde[+-]x": to_chars
    // rounds exactly and knows no locale.
    char sci[32];
    const char* const sciEnd =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14).ptr;
    const bool negative = sci[0] == '-';
    const char* const e = std::find(static_cast<const char*>(sci), sciEnd, 'e');
    const char* expText = e + 1;
    if (*expText == '+') ++expText;
    int32_t exponent = 0;
    std::from_chars(expText, sciEnd, exponent);
    char digits[16];
    size_t nd = 0;
    // Collects the digits without the point: 1234.5 is written as 1.23450000000000e+03 and leaves
    // the digits 12345, once trailing zeros are dropped, with exponent 3.
    for (const char* q = sci + (negative ? 1 : 0); q < e; ++q) {
        if (*q != '.') digits[nd++] = *q;
    }
    while (nd > 1 && digits[nd - 1] == '0') --nd;

    // At most "-0." + 3 zeros + 15 digits, or 15 digits + "." + 14 digits, or
    // a mantissa and "E-324".
    char16_t out[40];
    size_t n = 0;
    auto put = [&](char c) { out[n++] = static_cast<char16_t>(c); };
    if (negative) put('-');
    // 1e15 becomes 1E15 and 0.00001 becomes 1E-5, while 0.0001 is still written out.
    if (exponent >= 15 || exponent < -4) {
        put(digits[0]);
        if (nd > 1) {
            put('.');
            for (size_t k = 1; k < nd; ++k) put(digits[k]);
        }
        put('E');
        char exp[8];
        const char* const expEnd = std::to_chars(exp, exp + sizeof exp, exponent).ptr;
        for (const char* q = exp; q < expEnd; ++q) put(*q);
    } else if (exponent < 0) {
        put('0');
        put('.');
        // For 0.0012 the exponent is -3, which gives two zeros before the digits 12.
        for (int32_t k = 0; k < -exponent - 1; ++k) put('0');
        for (size_t k = 0; k < nd; ++k) put(digits[k]);
    } else {
        const auto intDigits = static_cast<size_t>(exponent) + 1;
        // Runs to the longer of the two lengths: 1200 has digits 12 and four integer places, so
        // two zeros are filled in; 1234.5 gets its point before the fifth digit.
        for (size_t k = 0; k < std::max(nd, intDigits); ++k) {
            if (k == intDigits) put('.');
            put(k < nd ? digits[k] : '0');
        }
    }
    return std::u16string(out, n);
}

// Works on the magnitude and restores the sign, so -2.35 mirrors 2.35. With one digit, mode 0
// gives 2.3 and mode 1 gives 2.4. Digit counts outside 1 to 14 round to a whole number.
double RoundDigits(int32_t digits, int32_t mode, double value) {
    double f = 1.0;
    if (digits >= 1 && digits <= 14) f = std::pow(10.0, digits);
    double a = std::fabs(value) * f;
    if (mode == 0) {
        a = std::trunc(a);
    } else if (mode == 1) {
        a = std::trunc(a + 0.9);
    } else {
        a = std::trunc(a + 0.5);
    }
    const double r = a / f;
    return value < 0 ? -r : r;
}

double PointDistance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

int32_t TextLength(std::u16string_view text) {
    return static_cast<int32_t>(text.size());
}

std::u16string CharAt(std::u16string_view text, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= text.size()) return {};
    return std::u16string(1, text[static_cast<size_t>(index)]);
}

int32_t TextPos(std::u16string_view part, std::u16string_view text) {
    // find would report an empty part at position 0; here it counts as not found.
    if (part.empty()) return -1;
    const size_t p = text.find(part);
    return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

std::u16string TextFrom(std::u16string_view text, int32_t start) {
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) >= text.size()) return {};
    return std::u16string(text.substr(static_cast<size_t>(start)));
}

std::u16string TextMid(std::u16string_view text, int32_t start, int32_t count) {
    if (count < 0) return {};
    // A negative start moves to 0 without shortening the count: start -1 and count 2 on abcd give
    // ab.
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) >= text.size()) return {};
    return std::u16string(text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

std::u16string StripSpaces(std::u16string_view text) {
    std::u16string r;
    r.reserve(text.size());
    for (char16_t c : text) {
        // Drops these characters everywhere, also between words.
        if (c == u' ' || c == u'\u3000' || c < 0x20) continue;
        r.push_back(c);
    }
    return r;
}

bool IsHalfWidth(std::u16string_view ch) {
    if (ch.empty()) return false;
    const char16_t c = ch[0];
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F);
}

int32_t SurrogateKind(std::u16string_view ch) {
    if (ch.empty()) return 0;
    const char16_t c = ch[0];
    if (c >= 0xD800 && c <= 0xDBFF) return 1;
    if (c >= 0xDC00 && c <= 0xDFFF) return 2;
    return 0;
}

void TextToBuffer(char16_t* buffer, int32_t capacity, std::u16string_view text) {
    if (buffer == nullptr || capacity < 1) return;
    // The capacity includes the closing zero, so a longer text is cut to capacity - 1 units.
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
    buffer[n] = 0;
}

std::u16string ColumnLetters(int32_t column) {
    if (column < 1 || column > 702) return {};
    const int32_t m = column - 1;
    if (column <= 26) return std::u16string(1, static_cast<char16_t>(u'A' + m));
    std::u16string r;
    // There is no zero letter, hence the - 1: column 27 gives AA and 702 gives ZZ.
    r.push_back(static_cast<char16_t>(u'A' + m / 26 - 1));
    r.push_back(static_cast<char16_t>(u'A' + m % 26));
    return r;
}

bool FileThere(const std::u16string& fileName) {
    return !fileName.empty() && platform::FileExists(fileName);
}

bool RemoveFile(const std::u16string& fileName) {
    return !fileName.empty() && platform::DeleteFileAt(fileName);
}

namespace {
// Negative means that the real key is asked.
int32_t g_holdFrom = -1;
int32_t g_polls = 0;
}  // namespace

void EscapeSeam::HoldFromPoll(int32_t n) {
    g_holdFrom = n;
    g_polls = 0;
}

bool EscapePressed() {
    if (g_holdFrom >= 0) {
        // With 2 set, the first two polls return false and the later ones true.
        const bool held = g_polls >= g_holdFrom;
        ++g_polls;
        return held;
    }
    return platform::EscapeKeyDown();
}

}  // namespace jw
