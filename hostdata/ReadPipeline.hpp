// The reader's two stages and the hand-off between them.
//
// The first stage (BlockFeed + BlockCutter) takes bytes from the source and
// cuts them into blocks of whole lines, reading plain lines ahead; the
// second (TempFileReader) decodes each block and applies the rules to the
// store. On one thread they alternate over one block. On two, the first
// stage runs on a thread of its own and the blocks pass through a ring of
// kSlots slots (Handoff): slot k, then k + 1, and so on round the ring.
//   - An empty slot is the first stage's: it may cut a block into it, then
//     marks it full with the step that ends the block (more, last, failed).
//   - A full slot is the second stage's: it may read the block, then marks
//     it empty again. Nothing else of a slot is shared.
//   - The marks, a cancel (the second stage is leaving) and a failure (the
//     first stage threw) change under one mutex; a stage whose slot is not
//     yet its own sleeps on its condition variable.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

#include "hostdata/TempReader.hpp"

namespace jw::reader {

// The first stage's input side: the bytes not yet cut into blocks, read
// from the source as the blocks need them.
class BlockFeed {
  public:
    BlockFeed(ByteSource& src, size_t blockBytes);

    // Fills the buffer; false when reading failed.
    bool Fill();
    std::string_view Bytes() const { return std::string_view(buf_.data(), have_); }
    void Skip(size_t n) { start_ = taken_ = n; }  // the byte-order mark

    enum class Step { More, Last, Failed };
    // Cuts the next block (perhaps an empty one, while a line grows) from
    // the first `most` bytes at hand, or from all of them when those hold
    // no line end, and reads on.
    Step Next(BlockCutter& cutter, Block& b, size_t most = SIZE_MAX);
    size_t CapacityBytes() const { return buf_.capacity(); }
    size_t Taken() const { return taken_; }  // bytes of the source skipped or cut so far

  private:
    ByteSource& src_;
    GrowArray<char> buf_;
    size_t have_ = 0;
    size_t start_ = 0;
    size_t taken_ = 0;
    bool eof_ = false;
};

inline constexpr size_t kSlots = 3;

// The ring of slots between the stages (see the top of this file).
class Handoff {
  public:
    using Step = BlockFeed::Step;

    // ---- the first stage ----
    // Waits until slot k is empty; false when the second stage has
    // cancelled.
    bool AwaitEmpty(size_t k);
    // Slot k holds a block that ends with `step`.
    void Publish(size_t k, Step step);
    // The first stage failed with `e`: the second rethrows it.
    void Fail(std::exception_ptr e);

    // ---- the second stage ----
    // Waits until slot k is full and returns its step; rethrows the first
    // stage's failure.
    Step AwaitFull(size_t k);
    void Release(size_t k);
    // The second stage leaves: the first stops at its next wait.
    void Cancel();

  private:
    std::mutex m_;
    std::condition_variable firstCv_;   // a slot emptied, a cancel
    std::condition_variable secondCv_;  // a slot filled, a failure
    std::array<bool, kSlots> full_{};
    std::array<Step, kSlots> step_{};
    bool cancel_ = false;
    std::exception_ptr failure_;
};

// One read of a source into a store, by the two stages.
class ReadPipeline {
  public:
    ReadPipeline(TJGdata& d, ByteSource& src, size_t blockBytes, const ReadOptions& options);

    enum class Outcome { NothingRead, Done, Failed };
    Outcome Run(const std::function<void(const TJGdata&)>& afterBlock);

    // At least the most bytes that the reader's own buffers held at once.
    size_t PeakBufferBytes() const;

  private:
    using Step = BlockFeed::Step;
    bool UseThread() const;
    Step OneThread(const std::function<void(const TJGdata&)>& afterBlock);
    Step TwoThreads(const std::function<void(const TJGdata&)>& afterBlock);
    void FirstStage();  // on its own thread
    void NoteFirstStage();

    // What each stage writes as it goes lies apart from what the other
    // reads, in cache lines of its own: a line that both use passes between
    // their processors at every write (the read took 40 % longer so).
    static constexpr size_t kApart = 128;

    TJGdata& d_;
    ByteSource& src_;
    size_t blockBytes_;
    ReadOptions options_;
    std::array<Block, kSlots> blocks_;
    // The first stage's.
    alignas(kApart) BlockFeed feed_;
    BlockCutter cutter_;
    size_t firstStagePeak_ = 0;  // bytes the first stage held at once
    // The second stage's.
    alignas(kApart) TempFileReader reader_;
    alignas(kApart) Handoff handoff_;
};

}  // namespace jw::reader
