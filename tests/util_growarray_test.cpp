// The store's growable array: values survive every kind of growth (small
// blocks, the move to huge pages, page moves), and new elements are zero
// however the memory behind them was used before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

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

constexpr size_t kKiB = size_t{1} << 10;
constexpr size_t kMiB = size_t{1} << 20;

// What a live block holds from the system: on Linux its address space,
// room included; elsewhere its size.
size_t Held(const pages::Block& b) {
#if defined(__linux__)
    return std::max(b.size(), b.room());
#else
    return b.size();
#endif
}

static_assert(!std::is_copy_constructible_v<pages::Block>);
static_assert(std::is_nothrow_move_constructible_v<pages::Block>);
static_assert(std::is_nothrow_move_assignable_v<pages::Block>);

// Each way a block is made, grown and handed on: while it lives the bytes
// mapped for it are what it holds, and when its owner goes they all go back.
TEST(PageBlock, EveryByteGoesBackWhenItsOwnerGoes) {
    using pages::Block;
    struct Case {
        const char* name;
        std::function<Block()> make;
        size_t atLeast;
    };
    const Case cases[] = {
        {"empty", [] { return pages::Allocate(0); }, 0},
        {"one page", [] { return pages::Allocate(1); }, 1},
        {"huge", [] { return pages::Allocate(5 * kMiB + 1); }, 5 * kMiB + 1},
        {"grown in its room",
         [] {
             Block b;
             pages::Grow(b, 0, 64 * kKiB);
             pages::Grow(b, b.size(), 512 * kKiB);
             return b;
         },
         512 * kKiB},
        {"grown to a huge page from a room of small pages",
         [] {
             Block b;
             pages::Grow(b, 0, 64 * kKiB);
             pages::Grow(b, b.size(), 3 * kMiB);
             return b;
         },
         3 * kMiB},
        {"grown past its room",
         [] {
             Block b;
             pages::Grow(b, 0, 3 * kMiB);
             pages::Grow(b, b.size(), b.room() + kMiB);
             return b;
         },
         3 * kMiB},
        {"grown without room, small",
         [] {
             Block b = pages::Allocate(8 * kKiB);
             pages::Grow(b, b.size(), 12 * kKiB, false);
             return b;
         },
         12 * kKiB},
        {"grown without room into huge pages",
         [] {
             Block b = pages::Allocate(64 * kKiB);
             pages::Grow(b, b.size(), 3 * kMiB, false);
             return b;
         },
         3 * kMiB},
        {"grown without room, huge",
         [] {
             Block b = pages::Allocate(2 * kMiB);
             pages::Grow(b, b.size(), 6 * kMiB, false);
             return b;
         },
         6 * kMiB},
        {"a block with room grown without asking for it",
         [] {
             Block b;
             pages::Grow(b, 0, 3 * kMiB);
             pages::Grow(b, b.size(), b.room() + kMiB, false);
             return b;
         },
         3 * kMiB},
        {"extended",
         [] {
             Block b;
             pages::Grow(b, 0, 64 * kKiB);
             (void)pages::Extend(b, 256 * kKiB);
             return b;
         },
         64 * kKiB},
        {"handed on over a live block",
         [] {
             Block a = pages::Allocate(kMiB);
             Block b(std::move(a));
             Block c = pages::Allocate(2 * kMiB);
             c = std::move(b);
             return c;
         },
         kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = pages::MappedBytes();
        {
            Block b = c.make();
            EXPECT_GE(b.size(), c.atLeast);
            EXPECT_EQ(pages::MappedBytes() - before, Held(b));
            if (b.size() > 0) {
                auto* p = static_cast<unsigned char*>(b.data());
                EXPECT_EQ(p[0], 0);
                EXPECT_EQ(p[b.size() - 1], 0);
                p[0] = p[b.size() - 1] = 1;
            }
        }
        EXPECT_EQ(pages::MappedBytes(), before);
        Block r = c.make();
        r.reset();
        EXPECT_EQ(r.data(), nullptr);
        EXPECT_EQ(pages::MappedBytes(), before);
    }
}

// A growth that cannot be had leaves the block as it was, nothing more mapped.
TEST(PageBlock, FailedGrowthLeavesTheBlockAsItWas) {
    pages::Block b;
    pages::Grow(b, 0, 64 * kKiB);
    static_cast<unsigned char*>(b.data())[0] = 7;
    const void* p = b.data();
    const size_t size = b.size(), room = b.room(), mapped = pages::MappedBytes();
    pages::FailAbove(kMiB);
    EXPECT_THROW(pages::Grow(b, b.size(), 3 * kMiB), std::bad_alloc);
    pages::FailAbove(0);
    EXPECT_EQ(b.data(), p);
    EXPECT_EQ(b.size(), size);
    EXPECT_EQ(b.room(), room);
    EXPECT_EQ(static_cast<unsigned char*>(b.data())[0], 7);
    EXPECT_EQ(pages::MappedBytes(), mapped);
}

#if defined(__linux__)
// A large block grows in place within the address space it holds, and
// moves, contents kept, when it outgrows it. (Elsewhere blocks hold no
// room: they grow by a copy.)
TEST(PageBlock, GrowsInPlaceWithinItsRoomAndMovesBeyond) {
    pages::Block b;
    pages::Grow(b, 0, 3 * kMiB);
    ASSERT_GE(b.size(), 3 * kMiB);
    ASSERT_GE(b.room(), b.size());
    auto* p = static_cast<unsigned char*>(b.data());
    p[0] = 1;
    p[b.size() - 1] = 2;
    size_t size = b.size();
    // Within its room: the same block, the new bytes zero.
    pages::Grow(b, size, b.room());
    auto* q = static_cast<unsigned char*>(b.data());
    ASSERT_EQ(q, p);
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(q[size - 1], 2);
    EXPECT_EQ(q[size], 0);
    EXPECT_EQ(q[b.size() - 1], 0);
    size = b.size();
    q[size - 1] = 3;
    // Beyond it: moved, the contents kept.
    const size_t before = b.room();
    pages::Grow(b, size, b.room() + kMiB);
    auto* r = static_cast<unsigned char*>(b.data());
    EXPECT_GE(b.size(), before + kMiB);
    EXPECT_GE(b.room(), b.size());
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[size - 1], 3);
    EXPECT_EQ(r[size], 0);
}

TEST(PageBlock, SmallBlockInARoomKeepsItsContentsWhenItGrowsLarge) {
    pages::Block b;
    pages::Grow(b, 0, 64 * kKiB);
    ASSERT_GE(b.size(), 64 * kKiB);
    ASSERT_GT(b.room(), 0u);
    const size_t filled = b.size();
    auto* p = static_cast<unsigned char*>(b.data());
    for (size_t i = 0; i < filled; ++i) p[i] = static_cast<unsigned char>(i % 251 + 1);
    // Within the room while small; past a huge page's worth, wherever the
    // block goes, it keeps what it held and adds zero bytes.
    for (const size_t to : {512 * kKiB, 3 * 1024 * kKiB}) {
        pages::Grow(b, b.size(), to);
        ASSERT_GE(b.size(), to);
        auto* q = static_cast<unsigned char*>(b.data());
        for (size_t i = 0; i < filled; ++i) ASSERT_EQ(q[i], i % 251 + 1) << i;
        EXPECT_EQ(q[filled], 0);
        EXPECT_EQ(q[b.size() - 1], 0);
    }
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

// Arrays of both kinds of element, grown every way, copied, moved, swapped
// and cleared: when they go, every byte of their blocks goes back.
TEST(GrowArray, GivesBackEveryByte) {
    const size_t before = pages::MappedBytes();
    {
        GrowArray<Record> records;
        GrowArray<std::u16string> texts;
        for (size_t n : {size_t{1}, size_t{5000}, size_t{200000}, size_t{3000000}}) {
            records.resize(n);
            texts.resize(n / 10);
            texts.push_back(u"text");
        }
        EXPECT_GT(pages::MappedBytes(), before);
        GrowArray<Record> copy(records);
        GrowArray<Record> moved(std::move(copy));
        moved = records;
        GrowArray<std::u16string>().swap(texts);
        records.resize(10);
    }
    EXPECT_EQ(pages::MappedBytes(), before);
}

}  // namespace
}  // namespace jw
