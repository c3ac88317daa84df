// The drawing data store (defaults, growth, order list, lifecycle).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hostdata/EntityKinds.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "tests/store_digest.hpp"

namespace jw {
namespace {

// Each call builds a separate store, so what one case reads or appends can't reach another case
// that starts from here.
std::unique_ptr<TJGdata> NewStore() {
    return std::make_unique<TJGdata>();
}

TEST(Store, NewStoreHasTheDefaults) {
    auto d = NewStore();
    EXPECT_EQ(d->EntN, 0);
    // Fifteen per-kind counters are folded into one sum. EntN is checked on its own because it
    // counts entries of the order list, whatever their kind.
    EXPECT_EQ(d->EntLineN + d->EntCircN + d->EntArcN + d->EntTextN + d->EntPntN + d->EntMarkN +
                  d->EntDimN + d->EntBlkN + d->EntSld2N + d->EntSld3N + d->EntSld4N + d->EntSldCN +
                  d->EntSldEN + d->EntSldON + d->EntSldGN,
              0);
    EXPECT_TRUE(d->EntNo.empty());
    EXPECT_TRUE(d->EntLine.empty());
    EXPECT_EQ(d->ZumenXsize, 1189.0);
    EXPECT_EQ(d->ZumenYsize, 841.0);
    for (double s : d->LGrpScale) EXPECT_EQ(s, 1.0);
    // Slots 1 to 10 are the ones with checked defaults. Note that they hold 3.0, while the current
    // text size CurMjsW starts at 2.0.
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(d->Mojisyu[k].mw, 3.0) << k;
        EXPECT_EQ(d->Mojisyu[k].mh, 3.0) << k;
        EXPECT_EQ(d->Mojisyu[k].md, 0.0) << k;
        EXPECT_EQ(d->Mojisyu[k].mc, 2) << k;
    }
    for (int32_t v : d->RGB) EXPECT_EQ(v, 0);
    EXPECT_FALSE(d->MojiCode);
    EXPECT_FALSE(d->Zusun);
    EXPECT_FALSE(d->WidF);
    EXPECT_TRUE(d->CurFont.empty());
    EXPECT_TRUE(d->ZumenFile.empty());
    EXPECT_EQ(d->CurCol, 1);
    EXPECT_EQ(d->CurLtp, 1);
    EXPECT_EQ(d->CurMjs, 1);
    EXPECT_EQ(d->CurMjsW, 2.0);
    EXPECT_EQ(d->CurMjsC, 1);
    EXPECT_EQ(d->IPoints.size(), 100u);
    EXPECT_EQ(d->LGrpStat.size(), 16u);
    EXPECT_EQ(d->LGrpName.size(), 16u);
    EXPECT_EQ(d->LayStat.size(), 256u);
    EXPECT_EQ(d->LayName.size(), 256u);

    // State() gives the writer state, which is kept apart from the Cur fields checked above. All
    // ten Flg members start out true.
    const TJGdata::WState w = d->State();
    EXPECT_EQ(w.Font, u"<ＭＳ ゴシック>");
    EXPECT_TRUE(w.FlgLGrp && w.FlgLay && w.FlgCol && w.FlgLtp && w.FlgWid && w.FlgMjs && w.FlgMbs &&
                w.FlgFont && w.FlgPCol && w.FlgSCol);
    EXPECT_EQ(w.Col, 1);
    EXPECT_EQ(w.Ltp, 1);
    EXPECT_EQ(w.Wid, 0);
    EXPECT_EQ(w.Mjs, 1);
    EXPECT_EQ(w.MjsW, 2.0);
    EXPECT_EQ(w.MjsH, 2.0);
    EXPECT_EQ(w.MjsD, 0.0);
    EXPECT_EQ(w.MjsC, 1);
    EXPECT_EQ(w.PtCol, 1);
    EXPECT_EQ(w.SlCol, 0);
    EXPECT_FALSE(w.CrvFl || w.DimFl);
}

// The default line has length 1, from (0, 0) to (1, 0), rather than being an all-zero element.
TEST(Store, SunLineBeforeAnyDimension) {
    auto d = NewStore();
    const TJwwEntLine& s = d->EntSunLine;
    EXPECT_EQ(s.att.Col, 1);
    EXPECT_EQ(s.att.Ltp, 1);
    EXPECT_EQ(s.att.Wid, 0);
    EXPECT_EQ(s.CrvNo, 0);
    EXPECT_EQ(s.x1, 0.0);
    EXPECT_EQ(s.y1, 0.0);
    EXPECT_EQ(s.x2, 1.0);
    EXPECT_EQ(s.y2, 0.0);
}

// The first argument ends up in yn and the second in no. After one append EntN is 1 but the list
// already has 1000 elements, so EntN, not size(), tells how many entries are in use.
TEST(Store, SetEntNoAppends) {
    auto d = NewStore();
    d->SetEntNo(7, 0);
    EXPECT_EQ(d->EntN, 1);
    ASSERT_EQ(d->EntNo.size(), 1000u);
    EXPECT_EQ(d->EntNo[0].yn, 7);
    EXPECT_EQ(d->EntNo[0].no, 0);
}

// Growth rule: the length is the smallest multiple of 1000 holding the count.
TEST(Store, OrderListGrowsInBlocksOfAThousand) {
    struct Case {
        int count;
        size_t size;
    };
    // The counts sit on both sides of each block edge: the 1000th entry still fits in the first
    // block, and only the 1001st makes the list 2000 long.
    const Case cases[] = {{1, 1000},    {999, 1000},  {1000, 1000},
                          {1001, 2000}, {2000, 2000}, {2001, 3000}};
    for (const Case& c : cases) {
        auto d = NewStore();
        for (int i = 0; i < c.count; ++i) d->SetEntNo(1, i);
        EXPECT_EQ(d->EntN, c.count);
        EXPECT_EQ(d->EntNo.size(), c.size) << "count " << c.count;
        EXPECT_EQ(d->EntNo[static_cast<size_t>(c.count - 1)].no, c.count - 1);
    }
}

TEST(Store, EntityListsGrowInBlocksOfAThousand) {
    auto d = NewStore();
    // The radius equals the circle's index, so a stored element can be traced back to the input
    // line it came from.
    auto circles = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "ci 0 0 " + std::to_string(i) + "\n";
        return text;
    };
    d->ReadTempText(circles(1));
    EXPECT_EQ(d->EntCircN, 1);
    EXPECT_EQ(d->EntCirc.size(), 1000u);
    // Emptying the store between reads makes the next expected count depend on the next text
    // alone.
    d->DataInit();
    d->ReadTempText(circles(1000));
    EXPECT_EQ(d->EntCircN, 1000);
    EXPECT_EQ(d->EntCirc.size(), 1000u);
    d->DataInit();
    d->ReadTempText(circles(1001));
    EXPECT_EQ(d->EntCircN, 1001);
    EXPECT_EQ(d->EntCirc.size(), 2000u);
    EXPECT_EQ(d->EntNo.size(), 2000u);
    // Index 1000 is the 1001st circle and the first element of the second block.
    EXPECT_EQ(d->EntCirc[1000].cr, 1000.0);
    EXPECT_EQ(d->EntCirc[1001].cr, 0.0);  // new elements are zero values
}

// Storing through the kind table, for every kind: the order entry names the
// new element of that kind's list, the list grows by the rule, the element
// takes the current attributes, and no other list changes.
TEST(Store, StoreEntityForEveryKind) {
    kinds::ForEachKind([](auto k) {
        // The kind has to be a compile-time constant because it is used as a template argument
        // below.
        constexpr int32_t K = k();
        SCOPED_TRACE("kind " + std::to_string(K));
        auto d = NewStore();
        d->ReadTempText("lg3\nly4\nlc5\nz2\n");
        // StoreEntity returns a reference to the new element, used at once before another call can
        // grow the list. Overwriting Wid with the loop index marks each element, while its other
        // attributes stay as the store filled them in.
        for (int i = 0; i < 1001; ++i) kinds::StoreEntity<K>(*d).att.Wid = i;
        EXPECT_EQ(kinds::Count<K>(*d), 1001);
        EXPECT_EQ(kinds::List<K>(*d).size(), 2000u);
        EXPECT_EQ(d->EntN, 1001);
        for (int32_t yn = kinds::kFirst; yn <= kinds::kLast; ++yn)
            EXPECT_EQ(kinds::KindCount(*d, yn), yn == K ? 1001 : 0) << "count of kind " << yn;
        const TJwwEntNo& last = d->EntNo[1000];
        EXPECT_EQ(last.yn, K);
        EXPECT_EQ(last.no, 1000);
        const TJwwEntAttr* a = d->EntAttrOf(last);
        // Addresses are compared, not values, so an equal attribute set in another element would
        // not pass. The check is fatal because the pointer is dereferenced next.
        ASSERT_EQ(a, &kinds::List<K>(*d)[1000].att);
        EXPECT_EQ(a->Wid, 1000);
        EXPECT_EQ(a->LGrp, 3);
        EXPECT_EQ(a->Lay, 4);
        EXPECT_EQ(a->Col, 5);
        EXPECT_EQ(a->Attr, 2);
    });
    // Kind 0 has no list, and asking for its count gives zero.
    EXPECT_EQ(kinds::KindCount(TJGdata(), 0), 0);
}

TEST(Store, SetEntAttrAndCopyEntAttr) {
    auto d = NewStore();
    // Seven different values are set, so two swapped fields would show up.
    d->ReadTempText("lg3\nly4\nlc5\nlt6\nlw7\nz2\nhhp9\n");
    TJwwEntAttr a;
    d->SetEntAttr(a);
    EXPECT_EQ(a.IPNo, 9);
    EXPECT_EQ(a.LGrp, 3);
    EXPECT_EQ(a.Lay, 4);
    EXPECT_EQ(a.Col, 5);
    EXPECT_EQ(a.Ltp, 6);
    EXPECT_EQ(a.Wid, 7);
    EXPECT_EQ(a.Attr, 2);

    const TJwwEntAttr src{1, 2, 3, 4, 5, 6, 7};
    TJwwEntAttr dst;
    // The destination comes first. Again each field has its own value, 1 to 7 in declaration
    // order.
    TJGdata::CopyEntAttr(dst, src);
    EXPECT_EQ(dst.IPNo, 1);
    EXPECT_EQ(dst.LGrp, 2);
    EXPECT_EQ(dst.Lay, 3);
    EXPECT_EQ(dst.Col, 4);
    EXPECT_EQ(dst.Ltp, 5);
    EXPECT_EQ(dst.Wid, 6);
    EXPECT_EQ(dst.Attr, 7);
}

TEST(Store, EntAttrOfFindsEveryKindAndRejectsBadEntries) {
    auto d = NewStore();
    // The text yields one entity of each kind, in kind order 1 to 15, which is why yn is i + 1 and
    // no is 0 below. The same keyword can give different kinds depending on its arguments: ci with
    // three numbers is kind 2, with seven kind 3. The msg line, the line after it and cs together
    // make the single kind 7 entry.
    d->ReadTempText(
        "lc3\n0 0 1 1\nci 0 0 1\nci 0 0 1 0 90 1 0\nch 0 0 1 0 x\npt 1 1\npt 1 1 1 0 2\n"
        "msg\n0 0 1 0\ncs 0 0 1 0 t\nBL 0 0 b\nsl 0 0 1 1\nsl 0 0 1 0 1 1\n"
        "sl 0 0 1 0 1 1 0 1\nsc 0 0 1 1 0 0 360 1\nse 0 0 1 1 0 0 360 1\n"
        "so 0 0 1 1 0 0 360 1\nsg 0 0 1 1 0 0 360 1\n");
    // Fatal, since the loop below indexes fifteen entries.
    ASSERT_EQ(d->EntN, 15);
    for (int32_t i = 0; i < 15; ++i) {
        const TJwwEntNo& e = d->EntNo[static_cast<size_t>(i)];
        EXPECT_EQ(e.yn, i + 1);
        EXPECT_EQ(e.no, 0);
        const TJwwEntAttr* a = d->EntAttrOf(e);
        ASSERT_NE(a, nullptr) << "kind " << e.yn;
    }
    EXPECT_EQ(d->EntAttrOf(d->EntNo[0])->Col, 3);
    EXPECT_EQ(d->EntAttrOf(d->EntNo[0]), &d->EntLine[0].att);
    // 0 and 16 lie just outside the valid kinds 1 to 15.
    EXPECT_EQ(d->EntAttrOf(TJwwEntNo{0, 0}), nullptr);
    EXPECT_EQ(d->EntAttrOf(TJwwEntNo{16, 0}), nullptr);
    // EntLine has spare elements after its first growth, so index 1 exists in the list. The lookup
    // must therefore test against EntLineN rather than the list size.
    EXPECT_EQ(d->EntAttrOf(TJwwEntNo{1, 1}), nullptr);  // beyond the count
    EXPECT_EQ(d->EntAttrOf(TJwwEntNo{1, -1}), nullptr);
}

TEST(Store, DataInitAfterAReadRestoresEverythingButRgb) {
    auto d = NewStore();
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // that follows: joined to "file", the last escape would swallow the f.
    d->ReadTempText(
        "\xEF\xBB\xBF"
        "file=x.jww\nhk 30\nhzs 420 297\nhrgb 1 2 3 4 5 6 7 8\nbz\nlg2 1\nlgnG\nlc4\nlw3\n"
        "cn$F\ncn3\nz1\npl\n0 0 1 1\nci 0 0 5\nhp3 1 2\nhhp4\nmsg\n");
    // These two checks show that the read did change the store; without them the reset checks
    // could pass on untouched defaults.
    ASSERT_TRUE(d->MojiCode);
    ASSERT_EQ(d->EntN, 2);
    d->DataInit();
    EXPECT_FALSE(d->MojiCode);
    EXPECT_EQ(d->EntN, 0);
    EXPECT_EQ(d->EntLineN, 0);
    EXPECT_EQ(d->EntCircN, 0);
    EXPECT_TRUE(d->EntLine.empty());
    EXPECT_TRUE(d->EntNo.empty());
    EXPECT_TRUE(d->ZumenFile.empty());
    EXPECT_EQ(d->Jikukaku, 0.0);
    EXPECT_EQ(d->ZumenXsize, 1189.0);
    EXPECT_FALSE(d->Zusun);
    EXPECT_FALSE(d->WidF);
    EXPECT_EQ(d->LGrpStat[2], 0);
    EXPECT_TRUE(d->LGrpName[2].empty());
    EXPECT_EQ(d->CurLGrp, 0);
    EXPECT_EQ(d->CurCol, 1);
    EXPECT_EQ(d->CurMjs, 1);
    EXPECT_TRUE(d->CurFont.empty());
    EXPECT_EQ(d->IPointN, 0);
    EXPECT_FALSE(d->IPoints[3].flg);
    EXPECT_EQ(d->RGB[0], 1);  // RGB keeps what was read
    EXPECT_EQ(d->RGB[7], 8);
    const TJGdata::WState w = d->State();
    EXPECT_EQ(w.Col, 1);
    EXPECT_EQ(w.Wid, 0);
    EXPECT_EQ(w.LGrp, 0);
    EXPECT_EQ(w.Mjs, 1);
    EXPECT_EQ(w.Attr, 0);
    EXPECT_EQ(w.IPNo, 0);
    EXPECT_EQ(w.CrvNo, 0);
    EXPECT_FALSE(w.CrvFl);
    EXPECT_FALSE(w.DimFl);
    EXPECT_EQ(w.Font, u"<ＭＳ ゴシック>");
    EXPECT_TRUE(w.FlgCol && w.FlgLGrp && w.FlgMjs);
    // The digest comparison reaches beyond the fields listed above. RGB is copied over first,
    // being the one thing DataInit keeps.
    TJGdata created;
    created.RGB = d->RGB;
    EXPECT_EQ(testing::Digest(*d), testing::Digest(created));
}

TEST(Store, DataFreeThenDataInit) {
    auto d = NewStore();
    d->ReadTempText("ci 0 0 1\n");
    // Between DataFree and DataInit the counts no longer match the lists: EntCircN is 1 while
    // EntCirc is empty, so indexing by count is invalid until DataInit has run.
    d->DataFree();
    EXPECT_TRUE(d->EntCirc.empty());
    EXPECT_TRUE(d->LayName.empty());
    EXPECT_EQ(d->EntCircN, 1);  // counts unchanged
    d->DataInit();
    EXPECT_EQ(d->EntCircN, 0);
    EXPECT_EQ(d->LayName.size(), 256u);
}

TEST(Store, SInitResetsTheWriterStateOnly) {
    auto d = NewStore();
    // The text moves the writer state away from its defaults, so the values checked after S_Init
    // come from the reset.
    d->ReadTempText(
        "lg5\nly6\nlc7\nlt8\nlw9\ncn0 1 1 1 4\ncn$F\ncc4\npn3\nlc10 99\nz1\nhhp2\npl\n");
    d->S_Init();
    const TJGdata::WState w = d->State();
    EXPECT_TRUE(w.FlgLGrp && w.FlgLay && w.FlgCol && w.FlgLtp && w.FlgWid && w.FlgMjs && w.FlgMbs &&
                w.FlgFont && w.FlgPCol && w.FlgSCol);
    EXPECT_EQ(w.LGrp, 0);
    EXPECT_EQ(w.Lay, 0);
    EXPECT_EQ(w.Col, 1);
    EXPECT_EQ(w.Ltp, 1);
    EXPECT_EQ(w.Wid, 0);
    EXPECT_EQ(w.Mjs, 1);
    EXPECT_EQ(w.MjsW, 2.0);
    EXPECT_EQ(w.MjsC, 1);
    EXPECT_EQ(w.Mbs, 0);
    EXPECT_EQ(w.Font, u"<ＭＳ ゴシック>");
    EXPECT_EQ(w.PtCol, 1);
    EXPECT_EQ(w.SlCol, 0);
    // Left as they were.
    EXPECT_EQ(w.Attr, 1);
    // Attr, IPNo and the curve state survive S_Init, whereas DataInit clears them.
    EXPECT_EQ(w.IPNo, 2);
    EXPECT_EQ(w.CrvNo, 1);
    EXPECT_TRUE(w.CrvFl);
    // The Cur fields now differ from the writer state: CurLGrp is still 5 while w.LGrp is 0.
    EXPECT_EQ(d->CurLGrp, 5);
    // Still 7 from lc7, although lc10 99 was read later.
    EXPECT_EQ(d->CurCol, 7);
    EXPECT_EQ(d->CurFont, u"F");
}

}  // namespace
}  // namespace jw
