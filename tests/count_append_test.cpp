// A store built only by the appenders counts and lays out its pages exactly
// like the same drawing read from a temp file, and holds the same entities.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/Count.hpp"
#include "app/cli/CountCli.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "tests/order_digest.hpp"

namespace jw::app::cli {
namespace {

// Text kinds first (both stores read them), then one entity of every kind
// the appenders make, on changing layers, colours, types, widths and bits.
constexpr std::string_view kTextKinds =
    "hcw 1 2 3 4 5 6 7 8 9 10\n"
    "hch 2 3 4 5 6 7 8 9 10 11\n"
    "hcd 0 0 0.5 0 0 0 0 0 0 1\n"
    "hcc 1 2 3 4 5 6 7 8 9 9\n";

constexpr std::string_view kEntities =
    "lg2\nly3\nlc5\nlt2\nlw7\n"
    "0 0 100 0\n"
    "ci 0 0 5\n"
    "ci 0 0 5 0 90 0.5 10\n"
    "pn4\n"
    "pt 1 2\n"
    "pt 1 2 1.5 45 3\n"
    "cn3\ncc2\n"
    "ch 0 0 1 0 \"abc def\n"
    "cn0 2.5 3 0.25 6\n"
    "cr 5 5 0 1 \"x\n"
    "lc10 255\n"
    "sl 0 0 5 0\n"
    "sl 0 0 5 0 5 5\n"
    "sl 0 0 5 0 5 5 0 5\n"
    "sc 0 0 5 1 0 0 0 0\n"
    "se 0 0 5 1 0 0 0 100\n"
    "so 0 0 5 1 0 0 0 2\n"
    "sg 0 0 5 -1 0 10 20 2\n"
    "lgA\nlyF\nlc1\nlt31\nlw0\n"
    "z1\nz3\n"
    "ci 1 1 1\n"
    "msg\n0 0 3 4\ncs 1 1 1 0 \"5\n"
    "ly0\nlc102\n"
    "5 5 6 6\n";

void AppendTheSameEntities(TJGdata& d) {
    d.A_LGrp(2);
    d.A_Lay(3);
    d.A_Col(5, 0);
    d.A_Ltp(2, 0);
    d.A_Wid(7);
    d.A_Line(0, 0, 100, 0);
    d.A_Circle(0, 0, 5);
    d.A_Arc(0, 0, 5, 0, 90, 0.5, 10);
    d.A_PCol(4, 0);
    d.A_Ten(1, 2);
    d.A_Mark(1, 2, 1.5, 45, 3);
    d.A_Mjs(3, 0, 0, 0, 1, 0);
    d.A_Mbs(2);
    d.A_Text(0, 0, 0, 1, 0, u"abc def");
    d.A_Mjs(0, 2.5, 3, 0.25, 6, 0);
    d.A_Text(3, 5, 5, 0, 1, u"x");
    d.A_Col(10, 0);
    d.A_SCol(255);
    d.A_Solid2(0, 0, 5, 0);
    d.A_Solid3(0, 0, 5, 0, 5, 5);
    d.A_Solid4(0, 0, 5, 0, 5, 5, 0, 5);
    d.A_SolidC(0, 0, 5, 1, 0, 0, 0, 0);
    d.A_SolidD(0, 0, 5, 1, 0, 0, 0, 100);
    d.A_SolidO(0, 0, 5, 1, 0, 0, 0, 2);
    d.A_SolidG(0, 0, 5, -1, 0, 10, 20, 2);
    d.A_LGrp(10);
    d.A_Lay(15);
    d.A_Col(1, 0);
    d.A_Ltp(31, 0);
    d.A_Wid(0);
    d.A_Attr(5);
    d.A_Circle(1, 1, 1);
    d.A_Attr(0);  // the reader clears the bits after each entity
    d.A_Dim(0, 0, 3, 4, 1, 1, 1, 0, u"5");
    d.A_Lay(0);
    d.A_Col(102, 0);
    d.A_Line(5, 5, 6, 6);
}

std::string AllPages(const TJGdata& d) {
    TCountView view;
    SetDesignState(view);
    CountElements(d, view);
    std::string out;
    for (int32_t page = 0; page < 6; ++page) {
        for (const auto& row : PageCells(page, view, d)) {
            for (const std::u16string& cell : row) {
                testing::DigestText(out, cell);
            }
            out += '\n';
        }
        out += "--\n";
    }
    return out;
}

TEST(CountAppended, CountsLikeTheFileRead) {
    TJGdata read;
    read.ReadTempText(std::string(kTextKinds) + std::string(kEntities));
    read.S_Init();

    TJGdata built;
    built.ReadTempText(kTextKinds);
    built.S_Init();
    AppendTheSameEntities(built);

    ASSERT_EQ(read.EntN, 17);
    EXPECT_EQ(testing::OrderDigest(built), testing::OrderDigest(read));
    EXPECT_EQ(AllPages(built), AllPages(read));
}

// Built only where the store has the re-emission walks.
template <class Store>
concept Reemits = requires(Store& d) {
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
};

// Written back with every attribute kept, saved and read again, the
// appended store comes back entity by entity and counts the same.
template <class Store>
void RoundTrip() {
    if constexpr (Reemits<Store>) {
        Store built;
        built.ReadTempText(kTextKinds);
        built.WidF = true;  // as when the host's file carried widths
        built.S_Init();
        AppendTheSameEntities(built);
        built.S_Init();
        built.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "jw-append-round-trip.txt";
        built.SaveTempFile(file.u16string());

        Store back;
        back.ReadTempText(kTextKinds);
        ASSERT_TRUE(back.OpenTempFile(file.u16string()));
        std::filesystem::remove(file);
        back.S_Init();
        EXPECT_EQ(testing::OrderDigest(back), testing::OrderDigest(built));
        EXPECT_EQ(AllPages(back), AllPages(built));
    } else {
        GTEST_SKIP() << "the store has no re-emission walks in this build";
    }
}

TEST(CountAppended, RoundTripThroughTheWalks) {
    RoundTrip<TJGdata>();
}

}  // namespace
}  // namespace jw::app::cli
