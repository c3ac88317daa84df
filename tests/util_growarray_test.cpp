// The store's growable array: values survive every kind of growth (small
// blocks, the move to huge pages, page moves), and new elements are zero
// however the memory behind them was used before.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "util/GrowArray.hpp"
#include "util/PageBlock.hpp"

namespace jw {
namespace {

struct Record {  // like the store's records: all zero when value-initialised
    int32_t a = 0;
    double x = 0;
    int32_t b = 0;
};

TEST(GrowArray, KeepsValuesAcrossEveryGrowth) {
    // From one element to 64 MB: 4 KiB pages, the switch to huge pages, and
    // moves of huge blocks.
    GrowArray<Record> v;
    size_t n = 0;
    for (size_t target :
         {size_t{1}, size_t{1000}, size_t{70000}, size_t{140000}, size_t{2800000}}) {
        v.resize(target);
        for (; n < target; ++n)
            v[n] = Record{static_cast<int32_t>(n), 0.5 * static_cast<double>(n), -1};
        for (size_t i = 0; i < n; i += 997) {
            ASSERT_EQ(static_cast<int32_t>(i), v[i].a) << "at " << i << " of " << target;
            ASSERT_EQ(0.5 * static_cast<double>(i), v[i].x);
        }
        EXPECT_GE(v.capacity(), target);
        EXPECT_LE(v.capacity(), 2 * target);
    }
}

#if defined(__linux__)
// A large block grows in place within the address space it holds, and
// moves, contents kept, when it outgrows it. (Elsewhere blocks hold no
// room: they grow by a copy.)
TEST(PageBlock, GrowsInPlaceWithinItsRoomAndMovesBeyond) {
    constexpr size_t kMiB = size_t{1} << 20;
    size_t room = 0, got = 0;
    auto* p = static_cast<unsigned char*>(pages::Grow(nullptr, 0, 0, 3 * kMiB, got, &room));
    ASSERT_GE(got, 3 * kMiB);
    ASSERT_GE(room, got);
    p[0] = 1;
    p[got - 1] = 2;
    size_t size = got;
    // Within its room: the same block, the new bytes zero.
    auto* q = static_cast<unsigned char*>(pages::Grow(p, size, size, room, got, &room));
    ASSERT_EQ(q, p);
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(q[size - 1], 2);
    EXPECT_EQ(q[size], 0);
    EXPECT_EQ(q[got - 1], 0);
    size = got;
    q[size - 1] = 3;
    // Beyond it: moved, the contents kept.
    const size_t before = room;
    auto* r = static_cast<unsigned char*>(pages::Grow(q, size, size, room + kMiB, got, &room));
    EXPECT_GE(got, before + kMiB);
    EXPECT_GE(room, got);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[size - 1], 3);
    EXPECT_EQ(r[size], 0);
    pages::Free(r, got, room);
}

TEST(PageBlock, SmallBlockInARoomKeepsItsContentsWhenItGrowsLarge) {
    constexpr size_t kKiB = size_t{1} << 10;
    size_t room = 0, got = 0;
    auto* p = static_cast<unsigned char*>(pages::Grow(nullptr, 0, 0, 64 * kKiB, got, &room));
    ASSERT_GE(got, 64 * kKiB);
    ASSERT_GT(room, 0u);
    const size_t filled = got;
    for (size_t i = 0; i < filled; ++i) p[i] = static_cast<unsigned char>(i % 251 + 1);
    size_t size = got;
    // Within the room while small; past a huge page's worth, wherever the
    // block goes, it keeps what it held and adds zero bytes.
    for (const size_t to : {512 * kKiB, 3 * 1024 * kKiB}) {
        auto* q = static_cast<unsigned char*>(pages::Grow(p, size, size, to, got, &room));
        ASSERT_GE(got, to);
        for (size_t i = 0; i < filled; ++i) ASSERT_EQ(q[i], i % 251 + 1) << i;
        EXPECT_EQ(q[filled], 0);
        EXPECT_EQ(q[got - 1], 0);
        p = q;
        size = got;
    }
    pages::Free(p, size, room);
}
#endif

TEST(GrowArray, ElementsAddedAfterShrinkingAreZero) {
    struct Case {
        size_t first, shrinkTo, growTo;
    };
    const Case cases[] = {
        {1000, 0, 1000},         // within one small block
        {100000, 10, 300000},    // then past it, into a huge block
        {300000, 1000, 300000},  // within a huge block
    };
    for (const Case& c : cases) {
        GrowArray<Record> v;
        v.resize(c.first);
        for (size_t i = 0; i < c.first; ++i) v[i] = Record{7, 7.0, 7};
        v.resize(c.shrinkTo);
        v.resize(c.growTo);
        for (size_t i = c.shrinkTo; i < c.growTo; ++i) {
            ASSERT_EQ(0, v[i].a) << "case " << c.first << " at " << i;
            ASSERT_EQ(0.0, v[i].x);
            ASSERT_EQ(0, v[i].b);
        }
    }
}

TEST(GrowArray, HoldsObjectsThatOwnMemory) {
    GrowArray<std::u16string> v;
    for (int i = 0; i < 100000; ++i)
        v.push_back(std::u16string(static_cast<size_t>(i % 40), u'あ'));
    v.push_back(v[3]);  // an element of its own, while it grows
    for (int i = 0; i < 100000; i += 999)
        ASSERT_EQ(static_cast<size_t>(i % 40), v[static_cast<size_t>(i)].size());
    EXPECT_EQ(v[3], v.back());

    GrowArray<std::u16string> copy(v);
    EXPECT_TRUE(copy == v);
    copy.resize(10);
    copy.resize(5000);  // new elements are empty, where longer texts were too
    for (size_t i = 10; i < copy.size(); ++i) ASSERT_TRUE(copy[i].empty()) << i;
    GrowArray<std::u16string> moved(std::move(copy));
    EXPECT_EQ(5000u, moved.size());
    EXPECT_TRUE(copy.empty());
}

}  // namespace
}  // namespace jw
