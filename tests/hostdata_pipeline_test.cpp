// The reader's two stages: every way of running them gives the same store,
// a read goes on where no thread can be made, and a failure in either stage
// ends the read without leaving a thread behind.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"
#include "hostdata/TempReader.hpp"
#include "tests/store_digest.hpp"
#include "util/PageBlock.hpp"
#include "util/Platform.hpp"

namespace jw {
namespace {

using testing::Digest;
using Threads = reader::ReadOptions::Threads;

const std::string kBom = "\xEF\xBB\xBF";

// A drawing of every kind of line the first stage reads ahead or leaves to
// the rules, `n` times over: some 110 bytes each.
std::string Drawing(int n) {
    std::string body;
    for (int k = 0; k < n; ++k) {
        body += "lc" + std::to_string(k % 9) + "\npl\n 0 0 1.5 -2\n1.5 -2 " + std::to_string(k) +
                " 7\r\n#\nch 1 2 3 0 \"テキスト" + std::to_string(k) +
                "\nci 0 0 5 0 90 1 0\nBL 1 2 名前\nsl 0 0 5 0 5 5 0 5\r 3 3 4 4\n" +
                std::to_string(k) + " -1234.56789012345 " + std::to_string(k % 17) + " 0.5\n";
    }
    return body;
}

// Bytes in memory, handed out in pieces of at most `piece` bytes; fails
// (or throws) once `failAt` bytes have been delivered.
class Source final : public reader::ByteSource {
  public:
    enum class Failure { None, ReadError, Throw, OutOfMemory };
    Source(std::string bytes, size_t failAt = std::string::npos, Failure how = Failure::None)
        : bytes_(std::move(bytes)), failAt_(failAt), how_(how) {}
    size_t Read(char* buf, size_t cap) override {
        if (at_ >= failAt_) {
            if (how_ == Failure::Throw) throw std::runtime_error("source");
            if (how_ == Failure::OutOfMemory) throw std::bad_alloc();
            failed_ = true;
            return 0;
        }
        const size_t n = std::min({cap, size_t{4096}, bytes_.size() - at_, failAt_ - at_});
        std::memcpy(buf, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    bool Failed() const override { return failed_; }
    size_t Size() const override { return bytes_.size(); }

  private:
    std::string bytes_;
    size_t failAt_;
    Failure how_;
    size_t at_ = 0;
    bool failed_ = false;
};

// Every combination of threads and block size gives the
// store that one block of the whole text gives.
TEST(ReaderPipeline, EveryWayOfRunningGivesTheSameStore) {
    const std::string body = Drawing(600);
    const std::string variants[] = {kBom + body, platform::AnsiEncode(platform::Utf8Decode(body))};
    for (const std::string& v : variants) {
        TJGdata whole;
        ASSERT_TRUE(whole.ReadTempText(v, v.size() + 1));
        ASSERT_EQ(whole.EntTextN, 600);
        const std::string want = Digest(whole);
        for (const Threads threads : {Threads::One, Threads::Two, Threads::Auto}) {
            for (const size_t block : {size_t{257}, size_t{4096}, size_t{16384}}) {
                reader::ReadOptions o;
                o.threads = threads;
                TJGdata d;
                ASSERT_TRUE(reader::ReadTempBytes(d, v, block, o));
                EXPECT_EQ(Digest(d), want)
                    << "threads " << static_cast<int>(threads) << ", block " << block;
            }
        }
    }
}

// Where no thread can be made the read goes on on the calling thread.
TEST(ReaderPipeline, NoThreadToBeHadReadsOnOne) {
    const std::string v = kBom + Drawing(300);
    TJGdata whole;
    ASSERT_TRUE(whole.ReadTempText(v));
    reader::FailThreadStarts(true);
    for (const Threads threads : {Threads::Two, Threads::Auto}) {
        TJGdata d;
        reader::ReadOptions o;
        o.threads = threads;
        EXPECT_TRUE(reader::ReadTempBytes(d, v, 1024, o));
        EXPECT_EQ(Digest(d), Digest(whole));
    }
    reader::FailThreadStarts(false);
}

// A failure in either stage ends the read: a read error discards what was
// read; an exception leaves the store as far as it was read, the same on
// one thread as on two, and no thread waits on.
TEST(ReaderPipeline, FailuresInEitherStageEndTheRead) {
    const std::string v = kBom + Drawing(400);
    TJGdata created;
    const std::string empty = Digest(created);
    constexpr size_t kBlockBytes = 2048;

    for (const Threads threads : {Threads::One, Threads::Two}) {
        SCOPED_TRACE(threads == Threads::One ? "one thread" : "two threads");
        reader::ReadOptions o;
        o.threads = threads;

        // The first stage: the source fails part-way, or throws.
        {
            TJGdata d;
            Source src(v, v.size() / 2, Source::Failure::ReadError);
            EXPECT_FALSE(reader::ReadTempSource(d, src, kBlockBytes, nullptr, {}, o));
            EXPECT_EQ(Digest(d), empty);
        }
        {
            TJGdata d;
            Source src(v, v.size() / 2, Source::Failure::Throw);
            EXPECT_THROW(reader::ReadTempSource(d, src, kBlockBytes, nullptr, {}, o),
                         std::runtime_error);
            EXPECT_GT(d.EntN, 0);
        }
        // Out of memory: in the first stage, as it reads (a source that
        // throws it); then wherever the store's lists or the blocks read
        // ahead first grow past what may be had.
        {
            TJGdata d;
            Source src(v, v.size() / 2, Source::Failure::OutOfMemory);
            EXPECT_THROW(reader::ReadTempSource(d, src, kBlockBytes, nullptr, {}, o),
                         std::bad_alloc);
        }
        {
            std::string plains = kBom;
            while (plains.size() < size_t{2} << 20) plains += "0 0 1 1\n";
            TJGdata d;
            Source src(plains);
            pages::FailAbove(size_t{1} << 20);
            EXPECT_THROW(reader::ReadTempSource(d, src, size_t{1} << 20, nullptr, {}, o),
                         std::bad_alloc);
            pages::FailAbove(0);
            EXPECT_LT(d.EntN, static_cast<int32_t>(plains.size() / 8));
        }
        // The second stage: the caller's check after the fifth block
        // throws. The store holds the first five blocks: less than the whole,
        // and the same each time, as the cuts do not depend on timing.
        std::string after5[2];
        for (std::string& digest : after5) {
            int blocks = 0;
            const auto after = [&blocks](const TJGdata&) {
                if (++blocks == 5) throw std::runtime_error("after");
            };
            TJGdata d;
            Source src(v);
            EXPECT_THROW(reader::ReadTempSource(d, src, kBlockBytes, nullptr, after, o),
                         std::runtime_error);
            EXPECT_EQ(blocks, 5);
            EXPECT_GT(d.EntN, 0);
            EXPECT_LT(d.EntN, 400 * 9);
            digest = Digest(d);
        }
        EXPECT_EQ(after5[0], after5[1]);
    }
}

#if !defined(NDEBUG) || defined(JW_CHECKED)
// A plain line handed over for a line that the second stage finds to hold
// text is caught before anything is stored from it.
TEST(ReaderPipelineDeathTest, WrongPlainLineIsCaught) {
    TJGdata d;
    TempFileReader r(d);
    r.SetEncoding(TextEncoding::Utf8);
    reader::Block b;
    const std::string text = "lc1\n\n";
    b.bytes.resize(text.size());
    std::memcpy(b.bytes.data(), text.data(), text.size());
    b.length = text.size();
    b.end = true;
    b.examined = 2;
    reader::Block::Plain p;
    p.line = 0;  // line 0 is "lc1", not the empty place of a plain line
    b.plains.push_back(p);
    EXPECT_DEATH(r.Read(b), "reader check failed");
}
#endif

}  // namespace
}  // namespace jw
