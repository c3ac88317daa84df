/*
 * Reads a byte source into the store in two stages, on one thread or two. Run fills the feed,
 * skips the byte-order mark and tells both stages the encoding before the first block is cut; then
 * blocks are cut and applied in turn until a step other than More. With two threads the calling
 * one runs the second stage, so it alone writes the store.
 */
#include "hostdata/ReadPipeline.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "util/Platform.hpp"

namespace jw::reader {

namespace {

// Inputs of at least this many blocks are read with the first stage on a
// thread of its own.
constexpr size_t kThreadFromBlocks = 4;

std::atomic<bool> gThreadStartsFail{false};

std::thread StartThread(std::function<void()> body) {
    // The same error that std::thread throws when no thread can be had, so TwoThreads takes its
    // fallback.
    if (gThreadStartsFail.load(std::memory_order_relaxed))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
}

}  // namespace

void FailThreadStarts(bool fail) noexcept {
    gThreadStartsFail.store(fail, std::memory_order_relaxed);
}

// ---- BlockFeed ----

BlockFeed::BlockFeed(ByteSource& src, size_t blockBytes) : src_(src) {
    buf_.resize(std::max<size_t>(blockBytes, 4));  // room for any byte-order mark
}

bool BlockFeed::Fill() {
    // A short read is not the end: only a read of 0 bytes sets eof_. Without eof_ the buffer is
    // full on return, which Next relies on when it doubles it.
    while (!eof_ && have_ < buf_.size()) {
        const size_t got = src_.Read(buf_.data() + have_, buf_.size() - have_);
        have_ += got;
        if (got == 0) eof_ = true;
    }
    return !src_.Failed();
}

BlockFeed::Step BlockFeed::Next(BlockCutter& cutter, Block& b, size_t most) {
    const size_t avail = have_ - start_;
    size_t used = 0;
    if (avail > most) used = cutter.Cut(b, buf_.data() + start_, most, false);
    const bool part = used > 0;
    if (!part) used = cutter.Cut(b, buf_.data() + start_, avail, eof_);
    taken_ += used;
    // After a cut within `most`, bytes past it still wait, so eof_ alone does not end the read.
    if ((eof_ && !part) || cutter.Stopped()) return Step::Last;
    if (used == 0 && start_ == 0) {
        buf_.resize(buf_.size() * 2);  // not one whole line or character in the block
    } else {
        // The uncut tail moves to the front and Fill tops up behind it: of 8 bytes held with 5
        // used, 3 stay and 5 more fit.
        const size_t keep = have_ - start_ - used;
        std::memmove(buf_.data(), buf_.data() + start_ + used, keep);
        have_ = keep;
        start_ = 0;
    }
    return Fill() ? Step::More : Step::Failed;
}

// ---- Handoff ----

bool Handoff::AwaitEmpty(size_t k) {
    std::unique_lock lock(m_);
    firstCv_.wait(lock, [&] { return !full_[k] || cancel_; });
    return !cancel_;
}

// The block must be complete before this call: the mutex makes its contents visible to the other
// thread.
void Handoff::Publish(size_t k, Step step) {
    {
        const std::lock_guard lock(m_);
        full_[k] = true;
        step_[k] = step;
    }
    secondCv_.notify_one();
}

void Handoff::Fail(std::exception_ptr e) {
    {
        const std::lock_guard lock(m_);
        failure_ = std::move(e);
    }
    secondCv_.notify_one();
}

Handoff::Step Handoff::AwaitFull(size_t k) {
    std::unique_lock lock(m_);
    secondCv_.wait(lock, [&] { return full_[k] || failure_ != nullptr; });
    // A full slot wins over a failure, so blocks published before the first stage threw are still
    // read.
    if (!full_[k]) std::rethrow_exception(failure_);
    return step_[k];
}

void Handoff::Release(size_t k) {
    {
        const std::lock_guard lock(m_);
        full_[k] = false;
    }
    firstCv_.notify_one();
}

void Handoff::Cancel() {
    {
        const std::lock_guard lock(m_);
        cancel_ = true;
    }
    firstCv_.notify_one();
}

// ---- ReadPipeline ----

ReadPipeline::ReadPipeline(TJGdata& d, ByteSource& src, size_t blockBytes,
                           const ReadOptions& options)
    : d_(d),
      src_(src),
      blockBytes_(blockBytes),
      options_(options),
      feed_(src, blockBytes),
      reader_(d) {}

bool ReadPipeline::UseThread() const {
    switch (options_.threads) {
        case ReadOptions::Threads::One:
            return false;
        case ReadOptions::Threads::Two:
            return true;
        case ReadOptions::Threads::Auto:
            break;
    }
    // A second thread pays only with a processor of its own to run on.
    return src_.Size() >= kThreadFromBlocks * blockBytes_ && platform::UsableCpus() >= 2;
}

ReadPipeline::Outcome ReadPipeline::Run(const std::function<void(const TJGdata&)>& afterBlock) {
    d_.MojiCode = false;
    // An empty source passes here and ends as Done; only a failed read gives NothingRead.
    if (!feed_.Fill()) return Outcome::NothingRead;
    const ByteOrderMark bom = DetectBom(feed_.Bytes());
    feed_.Skip(bom.length);
    d_.MojiCode = bom.encoding == TextEncoding::Utf8;
    cutter_.SetEncoding(bom.encoding);
    reader_.SetEncoding(bom.encoding);
    const Step last = UseThread() ? TwoThreads(afterBlock) : OneThread(afterBlock);
    return last == Step::Last ? Outcome::Done : Outcome::Failed;
}

ReadPipeline::Step ReadPipeline::OneThread(const std::function<void(const TJGdata&)>& afterBlock) {
    Step last = Step::More;
    while (last == Step::More) {
        last = feed_.Next(cutter_, blocks_[0]);
        NoteFirstStage();
        // The block that came with Last or Failed is applied too, before the loop ends.
        reader_.Read(blocks_[0]);
        if (afterBlock) afterBlock(d_);
    }
    return last;
}

void ReadPipeline::FirstStage() {
    try {
        bool started = false;
        for (size_t k = 0;; k = (k + 1) % kSlots) {
            if (!handoff_.AwaitEmpty(k)) return;
            // The first block and the last few are cut smaller: the second
            // stage starts sooner, and waits less for the end.
            const size_t size = src_.Size();
            // The min keeps the subtraction from wrapping when more was taken than Size() told.
            // With 1 MiB blocks, the first cut, and those with under 4 MiB left, aim at 256 KiB.
            const size_t left = size - std::min(size, feed_.Taken());
            const size_t most = !started || left < 4 * blockBytes_ ? blockBytes_ / 4 : SIZE_MAX;
            started = true;
            const Step step = feed_.Next(cutter_, blocks_[k], most);
            NoteFirstStage();
            handoff_.Publish(k, step);
            if (step != Step::More) break;
        }
    } catch (...) {
        // An exception leaving the thread's function would terminate the program.
        handoff_.Fail(std::current_exception());
    }
}

ReadPipeline::Step ReadPipeline::TwoThreads(const std::function<void(const TJGdata&)>& afterBlock) {
    std::thread first;
    try {
        first = StartThread([this] { FirstStage(); });
    } catch (const std::system_error&) {
        return OneThread(afterBlock);  // no thread to be had: the same read on this one
    }
    Step last = Step::More;
    try {
        for (size_t k = 0; last == Step::More; k = (k + 1) % kSlots) {
            last = handoff_.AwaitFull(k);
            reader_.Read(blocks_[k]);
            // Only after the read, as the first stage may now overwrite the block; afterBlock
            // needs just the store.
            handoff_.Release(k);
            if (afterBlock) afterBlock(d_);
        }
    } catch (...) {
        // Cancel before join: the first stage may be asleep waiting for an empty slot, and join
        // would then never return.
        handoff_.Cancel();
        first.join();
        throw;
    }
    handoff_.Cancel();
    first.join();
    return last;
}

void ReadPipeline::NoteFirstStage() {
    // Counts slots the second stage may be reading; only the first stage changes their capacity.
    size_t held = feed_.CapacityBytes();
    for (const Block& b : blocks_) held += b.CapacityBytes();
    firstStagePeak_ = std::max(firstStagePeak_, held);
}

size_t ReadPipeline::PeakBufferBytes() const {
    // The two peaks may fall at different moments, so their sum can exceed what was held at once.
    return firstStagePeak_ + reader_.PeakBufferBytes();
}

}  // namespace jw::reader
