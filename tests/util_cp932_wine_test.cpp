// The code page 932 table against Windows itself (run under Wine in the cross
// build): every input of one and of two bytes, and a long text of random
// bytes rich in lead bytes and line ends, decode as MultiByteToWideChar
// decodes them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "util/Cp932.hpp"

namespace jw {
namespace {

std::u16string Windows(const std::string& bytes) {
    const int n =
        MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return std::u16string(w.begin(), w.end());
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

TEST(Cp932Windows, EveryInputOfOneAndTwoBytes) {
    int differ = 0;
    for (unsigned x = 0; x < 256; ++x) {
        for (unsigned y = 0; y <= 256 && differ < 10; ++y) {
            std::string bytes(1, static_cast<char>(x));
            if (y < 256) bytes += static_cast<char>(y);
            const std::u16string want = Windows(bytes);
            if (Cp932Decode(bytes) != want) {
                ++differ;
                ADD_FAILURE() << Hex(bytes);
            }
        }
    }
}

TEST(Cp932Windows, RandomText) {
    std::string bytes(1 << 20, '\0');
    uint32_t s = 12345;
    for (size_t i = 0; i < bytes.size(); ++i) {
        s = s * 1103515245u + 12345u;
        unsigned b = (s >> 16) & 0xFF;
        if (i % 5 == 0) b = (s >> 24) % 3 == 0 ? 0x81 : (s >> 24) % 3 == 1 ? 0x0A : 0xFC;
        bytes[i] = static_cast<char>(b);
    }
    EXPECT_TRUE(Cp932Decode(bytes) == Windows(bytes));
}

}  // namespace
}  // namespace jw
