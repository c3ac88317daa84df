// Text files: marks, decoding, encoding, and saving without leaving a
// half-written file; the handle owner they rest on; the hexadecimal digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/Handle.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"
#include "util/TextFile.hpp"

namespace jw {
namespace {

namespace fs = std::filesystem;

// Goes through UTF-8 because the native form of a path differs by platform, wide on Windows and
// narrow on Linux. The cast is needed as u8string() holds char8_t, while Utf8Decode reads char.
std::u16string U16(const fs::path& p) {
    const std::u8string s = p.u8string();
    return platform::Utf8Decode(
        std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

std::string ReadBytes(const fs::path& p) {
    // Binary mode keeps CR LF as two bytes on Windows, where text mode would hide one of them. A
    // file that cannot be opened reads as empty.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TextFile, DecodesByMark) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding enc;
        size_t bomLength;
        std::u16string text;
    };
    // The UTF-16 cases give their byte count because a string built from a plain literal would end
    // at its first NUL. The character after "a" is U+56F3, stored as F3 56 in little-endian and 56
    // F3 in big-endian order.
    const Case cases[] = {
        {"utf-8",
         "\xEF\xBB\xBF"
         "a\xE5\x9B\xB3",
         TextEncoding::Utf8, 3, u"a図"},
        {"utf-16 le",
         std::string("\xFF\xFE"
                     "a\0\xF3\x56",
                     6),
         TextEncoding::Utf16LE, 2, u"a図"},
        {"utf-16 be, odd last byte dropped", std::string("\xFE\xFF\0a\x56\xF3x", 7),
         TextEncoding::Utf16BE, 2, u"a図"},
        {"ansi (cp932)", "a\x90\x7D", TextEncoding::Ansi, 0, u"a図"},
        {"half a mark is ansi",
         "\xFE"
         "a",
         TextEncoding::Ansi, 0, u"\uF8F2a"},
        {"empty", "", TextEncoding::Ansi, 0, u""},
        {"mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8, 3, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteOrderMark bom = DetectBom(c.bytes);
        EXPECT_EQ(c.enc, bom.encoding);
        EXPECT_EQ(c.bomLength, bom.length);
        EXPECT_EQ(c.text, DecodeText(c.bytes));
    }
}

TEST(TextFile, EncodesLinesWithMarkAndCrLf) {
    // The empty last line is there on purpose: it must be written as a CR LF of its own and still
    // come back as a line.
    const std::vector<std::u16string> lines = {u"hq", u"図", u""};
    EXPECT_EQ(
        "\xEF\xBB\xBF"
        "hq\r\n\xE5\x9B\xB3\r\n\r\n",
        EncodeLines(lines, TextEncoding::Utf8));
    EXPECT_EQ("hq\r\n\x90\x7D\r\n\r\n", EncodeLines(lines, TextEncoding::Ansi));
    // Ten bytes: two for the mark and two for each of h, q, CR and LF.
    EXPECT_EQ(std::string("\xFF\xFEh\0q\0\r\0\n\0", 10),
              EncodeLines(std::vector<std::u16string>{u"hq"}, TextEncoding::Utf16LE));
    EXPECT_EQ("", EncodeLines({}, TextEncoding::Ansi));
    // What is written reads back as the same lines, in every encoding.
    for (TextEncoding enc :
         {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Ansi}) {
        EXPECT_EQ((std::vector<std::u16string>{u"hq", u"図", u""}),
                  SplitLines(DecodeText(EncodeLines(lines, enc))));
    }
}

TEST(TextFile, SplitsAtEveryLineEnd) {
    // CR LF counts as one line end, while two CRs in a row are two and leave an empty line between
    // them. A line end at the very end of the text starts no further line.
    EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", u"", u"c", u"d"}),
              SplitLines(u"a\r\nb\r\rc\nd"));
    EXPECT_EQ((std::vector<std::u16string>{u"a"}), SplitLines(u"a\r\n"));
    EXPECT_EQ((std::vector<std::u16string>{}), SplitLines(u""));
}

// Gives each test an empty folder named after the test, so tests with different names do not touch
// each other's files. SetUp clears the folder first, since a run that was broken off may have left
// files behind.
class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / (std::string("jw-textfile-") + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

TEST_F(SaveTest, ReplacesWholeOrLeavesOldFile) {
    const fs::path file = dir / u8"設定.dat";
    const std::u16string path = U16(file);
    ASSERT_TRUE(SaveTextLines(path, std::vector<std::u16string>{u"1"}, TextEncoding::Utf8));
    EXPECT_EQ(
        "\xEF\xBB\xBF"
        "1\r\n",
        ReadBytes(file));
    ASSERT_TRUE(SaveFileReplacing(path, "new"));
    EXPECT_EQ("new", ReadBytes(file));
    std::u16string text;
    // These bytes were saved without a mark, so they are read back as ANSI text.
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_EQ(u"new", text);

    // The temporary file cannot be made: the old file stays.
    fs::create_directory(dir / u8"設定.dat.tmp");
    // The folder just made occupies the name of the temporary file, which is the target name plus
    // ".tmp".
    EXPECT_FALSE(SaveFileReplacing(path, "lost"));
    EXPECT_EQ("new", ReadBytes(file));
    // Has to go before the next step, whose listing of the folder must show no temporary file.
    fs::remove(dir / u8"設定.dat.tmp");

    // Written, but it cannot take the place of a folder: nothing is left over.
    const fs::path folder = dir / "folder.dat";
    fs::create_directory(folder);
    EXPECT_FALSE(SaveFileReplacing(U16(folder), "lost"));
    EXPECT_TRUE(fs::is_directory(folder));
    // The comparison is by unsigned bytes, so the Japanese name, starting with E8 in UTF-8, sorts
    // after "folder.dat".
    EXPECT_EQ((std::vector<std::string>{"folder.dat", reinterpret_cast<const char*>(u8"設定.dat")}),
              Entries());

    // A folder that does not exist: nothing is made.
    EXPECT_FALSE(SaveFileReplacing(U16(dir / "missing" / "x.txt"), "x"));
    EXPECT_FALSE(ReadTextFile(U16(dir / "missing" / "x.txt"), text));
    // The text still held "new" from the earlier read, so this shows that a failed read empties
    // it.
    EXPECT_EQ(u"", text);
}

TEST_F(SaveTest, FileOwnerClosesOnceAndMoves) {
    const fs::path file = dir / "a.txt";
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // it is opened for reading.
    std::ofstream(file) << "abc";
    UniqueFile f = OpenFileRead(U16(file));
    ASSERT_TRUE(f);
    UniqueFile g = std::move(f);
    EXPECT_FALSE(f);
    ASSERT_TRUE(g);
    EXPECT_EQ('a', std::fgetc(g.get()));
    g.reset();
    EXPECT_FALSE(g);
    EXPECT_FALSE(OpenFileRead(U16(dir / "none.txt")));
}

// A handle kind whose closes are counted, with -1 as its invalid value.
int g_closed = 0;
// Ignores the handle's value, so the test can use made-up numbers such as 7 and 8 with nothing
// real behind them.
int CountClose(std::intptr_t) noexcept {
    return ++g_closed;
}
using Counted = UniqueHandle<std::intptr_t, CountClose, -1>;

TEST(UniqueHandle, ClosesEachHandleOnce) {
    // The counter is global and would keep its old value if the test ran again in the same
    // process.
    g_closed = 0;
    {
        Counted none;
        EXPECT_FALSE(none);
        EXPECT_EQ(-1, none.get());
        Counted zero(0);  // 0 is a valid handle of this kind
        EXPECT_TRUE(zero);
        Counted moved(std::move(zero));
        EXPECT_EQ(0, g_closed);
        *moved.put() = 7;  // put() closes 0 first
        EXPECT_EQ(1, g_closed);
        Counted other(8);
        other = std::move(moved);  // closes 8, takes 7
        EXPECT_EQ(2, g_closed);
        EXPECT_EQ(7, other.get());
        // release() hands 7 back without closing it and leaves the owner invalid. At the end of
        // the block all four owners hold -1, so their destructors must leave the count at 2.
        EXPECT_EQ(7, other.release());
    }
    EXPECT_EQ(2, g_closed);  // 7 was released, nothing else left open
}

TEST(HexDigits, BothWays) {
    for (int32_t v = 0; v < 16; ++v) {
        EXPECT_EQ(v, HexDigitValue(HexDigitChar(v)));
        // Lower case must be read too, although HexDigitChar gives capitals; tolower leaves 0 to 9
        // as they are.
        EXPECT_EQ(v, HexDigitValue(static_cast<char16_t>(std::tolower(HexDigitChar(v)))));
    }
    EXPECT_EQ(u'F', HexDigitChar(15));
    EXPECT_EQ(u'A', HexDigitChar(10));
    // Most of these are direct neighbours of the valid ranges, such as '/' and ':' around the
    // digits or '@' and 'G' around A to F. The last is a full-width zero, which is not a digit
    // here.
    for (char16_t c : {u'g', u'G', u'/', u':', u'@', u'`', u' ', u'－', u'\uFF10'})
        EXPECT_EQ(-1, HexDigitValue(c));
}

}  // namespace
}  // namespace jw
