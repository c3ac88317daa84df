/*
 * Converts between UTF-16 text and booleans, integers and reals, and adds small helpers for
 * rounding, substrings, spreadsheet columns, files and the Escape key. Text that cannot be read as
 * a number gives 0 and unlisted text gives false; only TryTextToInt tells a failed read from a
 * real 0. Reals take a fast path first in both directions, scan::PlainNumber for reading and
 * FormatGridReal for writing, and fall back to the general method when it declines. Positions are
 * zero-based and count UTF-16 units. The only state kept between calls is the set of Escape
 * polling variables near the end, which EscapeSeam sets and EscapePressed reads and counts up.
 */
#include "util/MyFunc.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "util/Platform.hpp"
#include "util/Scan.hpp"

namespace jw {

namespace {

// ASCII digits only, so full-width digits are refused. TextToFloat relies on this when it narrows
// each unit to a char.
constexpr bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

// The whole text must match an entry after upper-casing. Nothing is trimmed, so " 1" is false, as
// is an unlisted number such as "2".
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

// Leading spaces and one sign are accepted, trailing spaces are not. On failure `value` is left at
// 0, because it is assigned again only just before returning true.
bool TryTextToInt(std::u16string_view text, int32_t& value) {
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
    // "$FF", "xFF" and "0xFF" all give 255. A lone "0" has no x after it and goes on to the
    // decimal branch.
    if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X') {
        hex = true;
        ++i;
    } else if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    if (hex) {
        const size_t digits = n - i;
        // Eight digits fill 32 bits, so the shifts below lose nothing. Leading zeros count too:
        // nine digits are refused whatever their value.
        if (digits == 0 || digits > 8) return false;
        uint32_t v = 0;
        for (; i < n; ++i) {
            const int32_t h = HexDigitValue(text[i]);
            if (h < 0) return false;
            v = (v << 4) | static_cast<uint32_t>(h);
        }
        // The bits are reinterpreted as signed, so "$FFFFFFFF" gives -1. Negating while still
        // unsigned wraps without overflow: "-$1" gives -1 as well.
        value = static_cast<int32_t>(negative ? 0u - v : v);
        return true;
    }

    if (i >= n) return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i])) return false;
        v = v * 10 + (text[i] - u'0');
        // Checked at each digit so that no length of input can overflow the 64-bit sum. 2147483648
        // passes here because "-2147483648" is valid; without the minus sign it is refused after
        // the loop.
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
    // The longest result, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room.
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::u16string(buf, end);
}

double TextToFloat(std::u16string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == u' ') ++i;
    // The plain form, in which Jw_cad writes nearly every number, is read
    // exactly by one division (scan::PlainNumber); the rest takes the long way.
    double plain = 0.0;
    // The plain reading counts only if it used the text to its end; otherwise the long way
    // decides.
    if (scan::PlainNumber(text.data(), i, n, plain) == n) return plain;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The number without its sign, which is applied at the return.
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
        // An exponent mark needs digits: "1e" and "1e+" read as 0.
        if (expDigits == 0) return 0.0;
    }
    // Anything left over, even a trailing space, makes the whole text read as 0.
    if (i != n) return 0.0;

    // The text is pure ASCII now; from_chars takes no sign of "+" and no locale.
    std::array<char, 64> small;
    std::string large;
    const size_t len = n - body;
    char* p = small.data();
    // Numbers longer than the stack buffer are copied to the heap instead of being cut.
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

namespace {

// A value on the 1/1000 grid (most coordinates) below 10^12 in magnitude:
// `v` is the double nearest to m / 1000, m below 10^15, which is a 15-digit
// decimal at v's magnitude; v lies within half its spacing (below 2.3e-16
// relative) of it, far inside half a unit of the 15th digit, so rounding v
// to 15 digits gives m / 1000 itself, in fixed notation. 0 for any other
// value (and for 0, NaN and infinities), else the length of the text.
size_t FormatGridReal(double v, char16_t* out) {
    const double scaled = v * 1000.0;
    // Written as a negated comparison so that NaN, which compares false, is turned away too.
    if (!(std::fabs(scaled) < 1e15)) return 0;
    const long long m = std::llround(scaled);
    // Dividing back proves that v is the grid value. For 0.1 + 0.2, m is 300, but 300 / 1000 is a
    // different double, so the general path formats it.
    if (m == 0 || static_cast<double>(m) / 1000.0 != v) return 0;
    unsigned long long a =
        m < 0 ? 0ull - static_cast<unsigned long long>(m) : static_cast<unsigned long long>(m);
    unsigned frac = static_cast<unsigned>(a % 1000);
    a /= 1000;
    size_t places = 0;
    // Trailing zeros are dropped from the fraction: for 12.5 it is 500, which becomes 5 with one
    // place left.
    if (frac != 0) {
        places = 3;
        while (frac % 10 == 0) {
            frac /= 10;
            --places;
        }
    }
    size_t whole = 1;
    for (unsigned long long t = a; t >= 10; t /= 10) ++whole;
    // The text is filled from its end backwards, so this length must be exact. For -0.05 it is 1
    // for the sign, 1 for the whole part and 3 for ".05", five in all.
    const size_t len = (m < 0 ? 1 : 0) + whole + (places != 0 ? 1 + places : 0);
    char16_t* p = out + len;
    for (size_t k = 0; k < places; ++k, frac /= 10) *--p = static_cast<char16_t>(u'0' + frac % 10);
    if (places != 0) *--p = u'.';
    // Runs at least once, so a value below 1 gets its leading 0, matching `whole` starting at 1.
    do {
        *--p = static_cast<char16_t>(u'0' + a % 10);
        a /= 10;
    } while (a != 0);
    if (m < 0) *--p = u'-';
    return len;
}

}  // namespace

// The digits come from the shortest text that reads back as `value` when it
// has at most 15 significant digits: `value` then lies within half a unit of
// its last digit (a double's relative spacing is below 2.3e-16, half a unit
// of the 15th digit at least 5e-16), so rounding to 15 digits gives the same
// digits. Otherwise (and for subnormal values, whose spacing is coarser)
// they come from rounding to 15 digits directly, which to_chars does
// exactly, knowing no locale.
size_t FormatReal(double value, char16_t* out) {
    if (const size_t len = FormatGridReal(value, out)) return len;
    size_t n = 0;
    const auto put = [&](char c) { out[n++] = static_cast<char16_t>(c); };
    const auto puts = [&](const char* t) {
        while (*t != 0) put(*t++);
        return n;
    };
    if (std::isnan(value)) return puts("NAN");
    if (std::isinf(value)) return puts(value < 0 ? "-INF" : "INF");
    if (value == 0.0) return puts("0");

    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    // buf: ["-"] d ["." digits] "e" sign exponent digits
    const bool negative = buf[0] == '-';
    // The shortest text that reads back as a double has at most 17 significant digits.
    char digits[20];
    int nd = 0;
    const char* p = buf + (negative ? 1 : 0);
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits[nd++] = *p;
    }
    // Precision 14 means one digit before the point and 14 after. 0.1 + 0.2 has 17 digits at
    // first, becomes 3.00000000000000e-01 here, and ends as "0.3" once the trailing zeros are cut.
    if (nd > 15 || std::fabs(value) < std::numeric_limits<double>::min()) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        nd = 0;
        for (p = buf + (negative ? 1 : 0); *p != 'e'; ++p) {
            if (*p != '.') digits[nd++] = *p;
        }
    }
    ++p;  // 'e'
    int exponent = 0;
    // from_chars does not accept a plus sign, so it is stepped over. `r` belongs to whichever
    // conversion last filled buf.
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, exponent);
    while (nd > 1 && digits[nd - 1] == '0') --nd;

    if (negative) put('-');
    // Exponents from -4 to 14 are written in fixed notation. Outside that range 1e15 gives "1E15"
    // and 0.00001 gives "1E-5", with no plus sign or padding in the exponent.
    if (exponent >= 15 || exponent < -4) {
        put(digits[0]);
        if (nd > 1) {
            put('.');
            for (int k = 1; k < nd; ++k) put(digits[k]);
        }
        put('E');
        char e[8];
        const auto er = std::to_chars(e, e + sizeof e, exponent);
        for (const char* q = e; q != er.ptr; ++q) put(*q);
    } else if (exponent < 0) {
        put('0');
        put('.');
        // 0.00125 has exponent -3, so two zeros go between the point and the digits 125.
        for (int k = 0; k < -exponent - 1; ++k) put('0');
        for (int k = 0; k < nd; ++k) put(digits[k]);
    } else {
        const int intDigits = exponent + 1;
        // Zeros stand in where the digits run out before the point: 1.5e12 has two digits and
        // needs 13.
        for (int k = 0; k < intDigits; ++k) put(k < nd ? digits[k] : '0');
        if (nd > intDigits) {
            put('.');
            for (int k = intDigits; k < nd; ++k) put(digits[k]);
        }
    }
    return n;
}

std::u16string FloatToText(double value) {
    char16_t text[kRealTextMax];
    // FormatReal writes no terminating zero, so the length it returns bounds the text.
    return std::u16string(text, FormatReal(value, text));
}

// Works on the magnitude and restores the sign last, so both signs round alike: -2.35 to one digit
// in mode 2 gives -2.4. A digit count outside 1 to 14 rounds to a whole number.
double RoundDigits(int32_t digits, int32_t mode, double value) {
    double f = 1.0;
    if (digits >= 1 && digits <= 14) f = std::pow(10.0, digits);
    double a = std::fabs(value) * f;
    if (mode == 0) {
        a = std::trunc(a);
    } else if (mode == 1) {
        // Rounds up when the remainder is about a tenth or more: at one digit 2.34 becomes 2.4,
        // while 2.301 becomes 2.3.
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

// An index outside the text gives an empty string. A character stored as a surrogate pair comes
// back as one half, which SurrogateKind can identify.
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
    // A negative start moves to 0 without shortening the count: start -1 and count 2 on "abcd"
    // give "ab".
    if (start < 0) start = 0;
    // Must come before substr, which throws when the start is past the end.
    if (static_cast<size_t>(start) >= text.size()) return {};
    return std::u16string(text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

// Removes ASCII spaces, ideographic spaces and control characters everywhere in the text, not just
// at its ends.
std::u16string StripSpaces(std::u16string_view text) {
    std::u16string r;
    r.reserve(text.size());
    for (char16_t c : text) {
        if (c == u' ' || c == u'\u3000' || c < 0x20) continue;
        r.push_back(c);
    }
    return r;
}

// Judges the first unit only: printable ASCII or the half-width katakana block.
bool IsHalfWidth(std::u16string_view ch) {
    if (ch.empty()) return false;
    const char16_t c = ch[0];
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F);
}

// Gives 1 for the leading half of a surrogate pair, 2 for the trailing half and 0 for anything
// else, including empty text.
int32_t SurrogateKind(std::u16string_view ch) {
    if (ch.empty()) return 0;
    const char16_t c = ch[0];
    if (c >= 0xD800 && c <= 0xDBFF) return 1;
    if (c >= 0xDC00 && c <= 0xDFFF) return 2;
    return 0;
}

// `capacity` counts units including the terminator, so at most capacity - 1 units of text are
// copied and the result is always terminated.
void TextToBuffer(char16_t* buffer, int32_t capacity, std::u16string_view text) {
    if (buffer == nullptr || capacity < 1) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
    buffer[n] = 0;
}

std::u16string ColumnLetters(int32_t column) {
    // 702 is 26 + 26 * 26, the column ZZ and the last with two letters.
    if (column < 1 || column > 702) return {};
    const int32_t m = column - 1;
    if (column <= 26) return std::u16string(1, static_cast<char16_t>(u'A' + m));
    std::u16string r;
    // The first letter has no zero digit, hence the - 1: column 28 has m = 27, giving A and then
    // B.
    r.push_back(static_cast<char16_t>(u'A' + m / 26 - 1));
    r.push_back(static_cast<char16_t>(u'A' + m % 26));
    return r;
}

// An empty name is answered without asking the platform.
bool FileThere(const std::u16string& fileName) {
    return !fileName.empty() && platform::FileExists(fileName);
}

bool RemoveFile(const std::u16string& fileName) {
    return !fileName.empty() && platform::DeleteFileAt(fileName);
}

namespace {
// Negative means no simulated key: EscapePressed then asks the platform.
int32_t g_holdFrom = -1;
int32_t g_polls = 0;
void (*g_observer)(void*) = nullptr;
void* g_observerContext = nullptr;
}  // namespace

// Polls are counted afresh from this call. With n = 2 the first two polls answer false and the
// third and later ones true; 0 holds the key at once.
void EscapeSeam::HoldFromPoll(int32_t n) {
    g_holdFrom = n;
    g_polls = 0;
}

// The context pointer is kept and handed back on each simulated poll, so what it points to must
// outlive the observer's use. A null observer turns the notice off.
void EscapeSeam::ObservePolls(void (*observer)(void*), void* context) {
    g_observer = observer;
    g_observerContext = context;
}

bool EscapePressed() {
    if (g_holdFrom >= 0) {
        // Runs before the comparison, so an observer that calls HoldFromPoll changes the answer of
        // this very poll.
        if (g_observer != nullptr) g_observer(g_observerContext);
        const bool held = g_polls >= g_holdFrom;
        ++g_polls;
        return held;
    }
    return platform::EscapeKeyDown();
}

// Keeps the separator, so a file name can be appended directly: "C:\jww\a.jww" gives "C:\jww\" and
// "C:a" gives "C:". A bare file name gives an empty string.
std::u16string FolderOf(std::u16string_view path) {
    size_t n = path.size();
    while (n > 0 && path[n - 1] != u'\\' && path[n - 1] != u'/' && path[n - 1] != u':') --n;
    return std::u16string(path.substr(0, n));
}

}  // namespace jw
