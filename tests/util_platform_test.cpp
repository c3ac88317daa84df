// The platform seams: run natively and, in the Windows build, under Wine with
// the Japanese locale (ANSI code page 932).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "util/Cp932.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"
#include "util/TextFile.hpp"

namespace jw {
namespace {

// The folder of the test program itself: writable in both builds.
std::u16string TempDir() {
    const std::u16string exe = platform::ExecutablePath();
    const size_t slash = exe.find_last_of(u"/\\");
    return exe.substr(0, slash + 1);
}

TEST(Platform, FileNamesKeepTheirBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"ASCII", "plan.txt", u"plan.txt"},
        {"UTF-8", "\xE5\x9B\xB3\xE9\x9D\xA2.txt", u"図面.txt"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        // Bytes that begin no valid sequence stand as U+DC80 .. U+DCFF.
        {"Latin-1", "x\xE9.txt", u"x\xDCE9.txt"},
        {"code page 932", "\x8E\x91", u"\xDC8E\xDC91"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", u"\xDCC0\xDCAF\xDCE0\xDC80\xDCAF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"truncated", "\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},
        {"pair then escape", "\xF0\x90\x80\x80\x80", u"\U00010000\xDC80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, platform::FileNameDecode(c.bytes));
        EXPECT_EQ(c.bytes, platform::FileNameEncode(c.text));
    }
    // Every name of one or two bytes comes back as it went.
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            std::string bytes(1, static_cast<char>(a));
            if (b >= 0) bytes += static_cast<char>(b);
            ASSERT_EQ(bytes, platform::FileNameEncode(platform::FileNameDecode(bytes)))
                << a << " " << b;
        }
    }
}

TEST(Platform, Cp932RoundTrip) {
    const std::u16string text = u"レイヤ名 ＡＢＣ 漢字 ｶﾅ abc";
    const std::string bytes = platform::AnsiEncode(text);
    // "レ" is 83 8C in code page 932.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ('\x83', bytes[0]);
    EXPECT_EQ('\x8C', bytes[1]);
    EXPECT_EQ(text, platform::AnsiDecode(bytes));
}

TEST(Platform, Cp932SingleBytesWithoutCharacter) {
    // Mapped as Windows maps them, not lost as invalid.
    EXPECT_EQ(u"A\u0080B\uF8F0\uF8F1\uF8F2\uF8F3",
              platform::AnsiDecode(std::string("A\x80"
                                               "B\xA0\xFD\xFE\xFF")));
}

TEST(Platform, InvalidBytesNeverFail) {
    // A lone lead byte at the end and invalid bytes decode to something, never crash.
    const std::u16string decoded = platform::AnsiDecode(std::string("ab\x81", 3));
    EXPECT_EQ(u"ab", decoded.substr(0, 2));
    EXPECT_EQ(u"a\uFFFDb", platform::Utf8Decode("a\xFF"
                                                "b"));
    EXPECT_EQ(u"\uFFFD", platform::Utf8Decode("\xE3\x81"));
    EXPECT_EQ(u"\xD842\xDFB7", platform::Utf8Decode("\xF0\xA0\xAE\xB7"));
    EXPECT_EQ("\xF0\xA0\xAE\xB7", platform::Utf8Encode(u"\xD842\xDFB7"));
}

// Code page 932 as Windows decodes it, the same in both builds.
TEST(Platform, Cp932AsWindowsDecodesIt) {
    struct Case {
        std::string bytes;
        std::u16string want;
    };
    const Case cases[] = {
        // Single bytes, those without a character of their own included.
        {"A~\x7F", u"A~\x7F"},
        {"\x80\xA0\xFD\xFE\xFF", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
        {"\xA1\xDF", u"｡ﾟ"},
        {"\xA0\x40\xDF\x40\xFD\x40", u"\uF8F0@ﾟ@\uF8F1@"},  // no lead bytes
        // Pairs, from the first and last lead bytes of both ranges.
        {"\x81\x40\x81\x45\x81\x80\x81\xFC", u"\u3000・÷◯"},
        {"\x82\xA0\x87\x40\x9F\xFC\xE0\x40", u"あ①滌漾"},
        {"\xED\x40\xFA\x40\xFC\x4B\xF0\x40", u"纊ⅰ\u9ED1\uE000"},
        {"\x81\x81\x40", u"＝@"},  // a lead byte as trail byte
        // A lead byte takes any byte but NUL as its trail byte; a pair
        // without a character is U+30FB.
        {"\x81 1\x81\t1\x81\"1\x81=1", u"・1・1・1・1"},
        {"\x81\n1\x81\r\n", u"・1・\n"},
        {"\x81\x3F\x81\x7F\x81\xFD\x81\xFF", u"・・・・"},
        {"\x85\x40\xEB\x9F\xFC\xFC", u"・・・"},  // trail bytes in range, no character
        // A lead byte without a trail byte.
        {"\x81", u"・"},
        {"a\xFC", u"a・"},
        {std::string("\x81\0A", 3), std::u16string(u"・\0A", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, Cp932Decode(c.bytes)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.want, platform::AnsiDecode(c.bytes)) << testing::PrintToString(c.bytes);
    }
}

// One U+FFFD per maximal ill-formed subpart.
TEST(Platform, Utf8ReplacesEachMaximalIllFormedSubpart) {
    struct Case {
        std::string bytes;
        std::u16string want;
    };
    const Case cases[] = {
        // Well-formed, at the edges of the ranges.
        {"A\xC2\x80\xDF\xBF", u"A\u0080\u07FF"},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", u"\u0800\uD7FF\uE000\uFFFF"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\xD800\xDC00\xDBFF\xDFFF"},
        // Bytes that never occur, and lone continuation bytes: one each.
        {"\xC0\xAF\xC1\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF5\x80\xFF\x80\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Overlong forms, surrogates, beyond U+10FFFF: the second byte breaks.
        {"\xE0\x80\x41", u"\uFFFD\uFFFDA"},
        {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Truncated but well started: one for the whole start.
        {"\xE3\x81", u"\uFFFD"},
        {"\xE3\x81\n", u"\uFFFD\n"},
        {"\xF0\x9F\x98\xE3\x81\x82", u"\uFFFDあ"},
        {"\xC3", u"\uFFFD"},
        // The example of the Unicode standard.
        {"a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, platform::Utf8Decode(c.bytes)) << testing::PrintToString(c.bytes);
    }
}

TEST(Platform, UpperCaseForTextToBool) {
    EXPECT_EQ(u"TRUE", platform::UpperCase(u"true"));
    EXPECT_EQ(u"ON", platform::UpperCase(u"on"));
    EXPECT_EQ(u"ＡＢ", platform::UpperCase(u"ａｂ"));
    EXPECT_TRUE(TextToBool(u"on"));
    EXPECT_TRUE(TextToBool(u"True"));
}

TEST(Platform, FilesWithJapaneseNames) {
    const std::u16string dir = TempDir();
    const std::u16string name =
        dir + u"jw_util_テスト_" + IntToText(std::rand() % 100000) + u".txt";
    EXPECT_FALSE(FileThere(u""));
    EXPECT_FALSE(RemoveFile(u""));
    EXPECT_FALSE(FileThere(name));
    EXPECT_FALSE(RemoveFile(name));  // missing file
    ASSERT_TRUE(platform::WriteWholeFile(name, "abc\r\n"));
    EXPECT_TRUE(FileThere(name));
    std::string got;
    ASSERT_TRUE(platform::ReadWholeFile(name, got));
    EXPECT_EQ("abc\r\n", got);
    EXPECT_TRUE(RemoveFile(name));
    EXPECT_FALSE(FileThere(name));
    EXPECT_FALSE(platform::ReadWholeFile(name, got));
    EXPECT_TRUE(got.empty());

    // A folder is not a file, and is not removed by RemoveFile.
    EXPECT_FALSE(FileThere(dir.substr(0, dir.size() - 1)));
    EXPECT_FALSE(RemoveFile(dir.substr(0, dir.size() - 1)));
}

// The size of an open file, which the reader takes to tell a file cut short
// while it is read.
TEST(Platform, FileSizeOfAnOpenFile) {
    const std::u16string name =
        TempDir() + u"jw_size_テスト_" + IntToText(std::rand() % 100000) + u".txt";
    for (const size_t bytes : {size_t{0}, size_t{1}, size_t{70000}}) {
        ASSERT_TRUE(platform::WriteWholeFile(name, std::string(bytes, 'x')));
        const UniqueFile f = OpenFileRead(name);
        ASSERT_TRUE(f);
        uint64_t size = 12345;
        ASSERT_TRUE(platform::FileSize(f.get(), size));
        EXPECT_EQ(bytes, size);
    }
    EXPECT_TRUE(RemoveFile(name));
}

TEST(Platform, ExecutablePathNamesThisProgram) {
    const std::u16string exe = platform::ExecutablePath();
    EXPECT_NE(-1, TextPos(u"util_test", exe));
    EXPECT_TRUE(FileThere(exe));
}

}  // namespace
}  // namespace jw
