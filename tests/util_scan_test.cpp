// The scanners' vector bodies against their portable ones and against what
// each is defined to find: every start offset and length around the vector
// width, the hit at every place, several hit bytes and units, bytes from
// 0x80 on. Each input lies in a buffer of its own, most of them exactly as
// long as the input, so that AddressSanitizer sees a read past the end.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "util/Scan.hpp"

namespace jw {
namespace {

// The body that the build runs besides the portable one: the SSE2 body where
// there is one. Without it the portable body is still checked against the
// definition.
#if JW_SCAN_SSE2
#define JW_VECTOR_BODY(name) &scan::sse2::name
#else
#define JW_VECTOR_BODY(name) &scan::portable::name
#endif

// A scanner of bytes or units: its two bodies, what it stops at, and a few
// of the values it stops at and passes that a wrong compare would confuse.
template <class Ch>
struct Scanner {
    const char* name;
    size_t (*portable)(const Ch*, size_t, size_t);
    size_t (*vector)(const Ch*, size_t, size_t);
    bool (*stops)(unsigned);
    std::vector<unsigned> hits;
    std::vector<unsigned> near;  // values it passes
};

// A value the scanner passes: often one of `near`, else any.
template <class Ch>
Ch Miss(const Scanner<Ch>& sc, std::mt19937& rng) {
    if (rng() % 2 == 0) return static_cast<Ch>(sc.near[rng() % sc.near.size()]);
    for (;;) {
        const auto c = static_cast<unsigned>(rng() % (sizeof(Ch) == 1 ? 0x100u : 0x10000u));
        if (!sc.stops(c)) return static_cast<Ch>(c);
    }
}

template <class Ch>
void CheckScanner(const Scanner<Ch>& sc) {
    SCOPED_TRACE(sc.name);
    for (unsigned c : sc.hits) ASSERT_TRUE(sc.stops(c)) << c;
    for (unsigned c : sc.near) ASSERT_FALSE(sc.stops(c)) << c;
    std::mt19937 rng(25);
    for (size_t start = 0; start <= 16; ++start) {
        for (size_t len = 0; len <= 48; ++len) {
            // -1: no hit in s[start, start + len).
            for (int at = -1; at < static_cast<int>(len); ++at) {
                for (size_t h = 0; h < (at < 0 ? 1 : sc.hits.size()); ++h) {
                    // Hits before the start must not count; with a tail,
                    // hits after the end must not either.
                    const size_t tail = (start + len + h) % 2 == 0 ? 16 : 0;
                    std::vector<Ch> buf(start + len + tail);
                    for (size_t k = 0; k < start; ++k)
                        buf[k] = static_cast<Ch>(sc.hits[k % sc.hits.size()]);
                    for (size_t k = start; k < start + len; ++k) buf[k] = Miss(sc, rng);
                    for (size_t k = start + len; k < buf.size(); ++k)
                        buf[k] = static_cast<Ch>(sc.hits[k % sc.hits.size()]);
                    size_t want = start + len;
                    if (at >= 0) {
                        want = start + static_cast<size_t>(at);
                        buf[want] = static_cast<Ch>(sc.hits[h]);
                        // A second hit after the first changes nothing.
                        if (want + 1 < start + len && rng() % 2 == 0)
                            buf[want + 1 + rng() % (start + len - want - 1)] =
                                static_cast<Ch>(sc.hits[rng() % sc.hits.size()]);
                    }
                    const Ch* s = buf.data();
                    ASSERT_EQ(want, sc.portable(s, start, start + len))
                        << "start " << start << " len " << len << " at " << at;
                    ASSERT_EQ(want, sc.vector(s, start, start + len))
                        << "start " << start << " len " << len << " at " << at;
                }
            }
        }
    }
}

TEST(Scan, FindLineEnd) {
    CheckScanner<char>({"FindLineEnd",
                        &scan::portable::FindLineEnd,
                        JW_VECTOR_BODY(FindLineEnd),
                        [](unsigned c) { return c == '\r' || c == '\n' || c == 0; },
                        {'\r', '\n', 0},
                        {0x0B, 0x0C, 0x01, 0x8A, 0x8D, 0x80, 0xFF, ' ', '0'}});
}

TEST(Scan, FindOddByte) {
    CheckScanner<char>({"FindOddByte",
                        &scan::portable::FindOddByte,
                        JW_VECTOR_BODY(FindOddByte),
                        [](unsigned c) { return c < 0x20 || c >= 0x7F || c == '"' || c == '='; },
                        {0, '\n', 0x1F, '"', '=', 0x7F, 0x80, 0xA2, 0xBD, 0xFF},
                        {' ', '!', '#', '<', '>', 0x7E, '0', 'a'}});
}

TEST(Scan, FindSpecialUnit) {
    CheckScanner<char16_t>({"FindSpecialUnit",
                            &scan::portable::FindSpecialUnit,
                            JW_VECTOR_BODY(FindSpecialUnit),
                            [](unsigned c) { return c <= '"' || c == '='; },
                            {0, '\t', '\n', 0x1F, ' ', '!', '"', '='},
                            {'#', '<', '>', 0x7F, 0x80, 0x0122, 0x2200, 0x223D, 0x3D00, 0x3000,
                             0xD800, 0x8000, 0xFFFF}});
}

TEST(Scan, FindControlUnit) {
    CheckScanner<char16_t>({"FindControlUnit",
                            &scan::portable::FindControlUnit,
                            JW_VECTOR_BODY(FindControlUnit),
                            [](unsigned c) { return c < 0x20; },
                            {0, 1, '\t', '\n', '\r', 0x1F},
                            {' ', 0x7F, 0x80, 0x0100, 0x1F00, 0x1F1F, 0x8000, 0x801F, 0xFFFF}});
}

TEST(Scan, WidenAscii) {
    using Widen = size_t (*)(const unsigned char*, size_t, char16_t*);
    const Widen bodies[] = {&scan::portable::WidenAscii, JW_VECTOR_BODY(WidenAscii)};
    const unsigned char high[] = {0x80, 0x81, 0xC3, 0xE3, 0xFF};
    std::mt19937 rng(25);
    for (size_t start = 0; start <= 16; ++start) {
        for (size_t len = 0; len <= 48; ++len) {
            for (int at = -1; at < static_cast<int>(len); ++at) {
                for (size_t h = 0; h < (at < 0 ? 1 : sizeof high); ++h) {
                    std::vector<unsigned char> buf(start + len);
                    for (size_t k = 0; k < start; ++k) buf[k] = high[k % sizeof high];
                    for (size_t k = start; k < buf.size(); ++k)
                        buf[k] = static_cast<unsigned char>(rng() % 0x80);
                    size_t want = len;
                    if (at >= 0) {
                        want = static_cast<size_t>(at);
                        buf[start + want] = high[h];
                        if (want + 1 < len && rng() % 2 == 0)
                            buf[start + want + 1 + rng() % (len - want - 1)] = high[rng() % 5];
                    }
                    // Exactly the run is written, as units of the same value.
                    std::vector<char16_t> expect(len, u'\xAAAA');
                    for (size_t k = 0; k < want; ++k) expect[k] = buf[start + k];
                    for (const Widen widen : bodies) {
                        std::vector<char16_t> out(len, u'\xAAAA');
                        ASSERT_EQ(want, widen(buf.data() + start, len, out.data()))
                            << "start " << start << " len " << len << " at " << at;
                        ASSERT_EQ(expect, out)
                            << "start " << start << " len " << len << " at " << at;
                    }
                }
            }
        }
    }
}

// The number of a plain text as the C++ library reads it, correctly rounded.
double LibraryValue(std::string_view t) {
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == t.data() + t.size()) << t;
    return negative ? -v : v;
}

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// PlainNumber's vector body against its portable one and on units, at every
// position near either end of the text (where the vector body leaves the
// number to the portable one) and beyond: the same index, the same double,
// which is the library's, and `v` untouched when the form is not plain.
TEST(Scan, PlainNumber) {
    std::mt19937 rng(25);
    struct Number {
        std::string text;
        bool plain;  // known to be within every limit: read whole
    };
    std::vector<Number> numbers = {
        {"0", true},
        {"-0", true},
        {"+7", true},
        {"9007199254740992", true},
        {"9007199254740993", false},
        {"1234567890123456", true},
        {"12345678.12345678", false},
        {"0.0000000000000000000001", false},  // 23 digits
        {"0.00000000000000000000001", false},
        {"5.", false},
        {".5", false},
        {"-", false},
        {"", false},
        {"1.2.3", false},
        {"00000000000000000001.5", false},
        {"123456789012.345", true},
        {"-98765.4321098765", true},
        // Past the vector body's 32 bytes.
        {"+" + std::string(32, '7'), false},
        {"-" + std::string(33, '1'), false},
        {std::string(31, '2') + "." + std::string(2, '3'), false},
        {"1." + std::string(31, '0'), false},
    };
    for (int i = 0; i < 300; ++i) {
        Number n;
        const auto sign = rng() % 4;
        n.text = sign == 0 ? "-" : sign == 1 ? "+" : "";
        const size_t whole = rng() % 18, frac = rng() % 4 == 0 ? 0 : rng() % 18;
        for (size_t k = 0; k < whole; ++k) n.text += static_cast<char>('0' + rng() % 10);
        if (frac > 0 || rng() % 8 == 0) n.text += '.';
        for (size_t k = 0; k < frac; ++k) n.text += static_cast<char>('0' + rng() % 10);
        const bool pointOk = n.text.find('.') == std::string::npos || frac > 0;
        n.plain = whole > 0 && pointOk && whole + frac <= 15;
        numbers.push_back(n);
    }
    // What follows a number: never a digit, which would belong to it.
    const char after[] = {' ', '\r', '\n', 'x', '"', '\x80', '\xFF', 'e'};
    const double untouched = -1234.5;
    for (const Number& num : numbers) {
        SCOPED_TRACE(num.text);
        for (size_t k = 0; k <= 20; ++k) {
            for (size_t tail = 0; tail <= 36; ++tail) {
                std::string s;
                for (size_t j = 0; j < k; ++j)
                    s += static_cast<char>(rng() % 2 ? '0' + rng() % 10 : rng());
                s += num.text;
                for (size_t j = 0; j < tail; ++j)
                    s += j == 0 ? after[rng() % sizeof after] : static_cast<char>(rng());
                const std::vector<char> buf(s.begin(), s.end());  // exactly the text
                const std::u16string units(s.begin(), s.end());
                const size_t n = buf.size();
                double p = untouched, v = untouched, u = untouched;
                const size_t ep = scan::portable::PlainNumber(buf.data(), k, n, p);
#if JW_SCAN_SSE2
                const size_t ev = scan::sse2::PlainNumber(buf.data(), k, n, v);
#else
                const size_t ev = scan::portable::PlainNumber(buf.data(), k, n, v);
#endif
                const size_t eu = scan::portable::PlainNumber(units.data(), k, n, u);
                ASSERT_EQ(ep, ev) << "at " << k << " tail " << tail;
                ASSERT_EQ(ep, eu) << "at " << k << " tail " << tail;
                ASSERT_EQ(Bits(p), Bits(v)) << "at " << k << " tail " << tail;
                ASSERT_EQ(Bits(p), Bits(u)) << "at " << k << " tail " << tail;
                if (num.plain) {
                    ASSERT_EQ(k + num.text.size(), ep) << "at " << k << " tail " << tail;
                }
                if (ep == scan::npos) {
                    ASSERT_EQ(Bits(untouched), Bits(p));
                } else {
                    ASSERT_EQ(Bits(LibraryValue(std::string_view(s).substr(k, ep - k))), Bits(p));
                }
            }
        }
    }
}

}  // namespace
}  // namespace jw
