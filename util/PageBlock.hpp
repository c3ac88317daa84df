// Blocks of whole pages straight from the system, for large arrays that
// grow. A new block reads as zero bytes. On Linux a block grows by moving
// its pages (mremap): nothing is copied and the old and new block are never
// both in memory; large blocks are 2 MiB aligned and use huge pages, so
// filling them costs one page fault per 2 MiB instead of one per 4 KiB.
// Elsewhere growing allocates, copies and frees.
#pragma once

#include <cstddef>
#include <utility>

namespace jw::pages {

class Block;

// A block of at least `bytes` bytes (0 gives an empty block), all zero; its
// usable size is a multiple of the page size. Throws std::bad_alloc.
Block Allocate(size_t bytes);

// Grows `block` to at least `bytes` bytes, keeping its first `keep` bytes as
// they are, bit for bit (so only for trivially copyable contents); bytes
// from `keep` on read as zero when they did before, and the new bytes past
// the old size always do. The block may move. Throws std::bad_alloc and
// then leaves the block as it was.
//
// With `holdRoom` (and always for a block that holds room already) a block
// from 16 KiB on gets address space to grow into, several times its size
// and at least 64 MiB (Block::room): a block that grows within it grows in
// place, nothing moves, so no other thread's view of the memory must be
// flushed. The one exception: a block that reaches 1 MiB from below moves
// once (its few small pages copied) to a fresh room whose first huge page
// is whole. Without, a block holds only its size and grows by moving its
// pages.
void Grow(Block& block, size_t keep, size_t bytes, bool holdRoom = true);

// Grows `block` to at least `bytes` bytes in place, within the room it
// holds (Grow), and returns true; returns false, changing nothing, when it
// has not the room or is to move for whole huge pages (Grow). Its contents
// stay where they are.
bool Extend(Block& block, size_t bytes);

// The one owner of a page block: its memory, its usable size and the
// address space it holds to grow in place. Moving hands the block on; the
// block goes back to the system when its owner goes or is reset.
class Block {
  public:
    Block() noexcept = default;
    Block(Block&& o) noexcept
        : p_(std::exchange(o.p_, nullptr)),
          size_(std::exchange(o.size_, 0)),
          room_(std::exchange(o.room_, 0)) {}
    Block& operator=(Block&& o) noexcept {
        Block gone(std::move(o));
        swap(gone);
        return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { Free(p_, size_, room_); }

    void* data() const noexcept { return p_; }
    // The usable bytes, from data() on.
    size_t size() const noexcept { return size_; }
    // The address space held from data() on (0: only the usable bytes).
    size_t room() const noexcept { return room_; }

    void swap(Block& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(size_, o.size_);
        std::swap(room_, o.room_);
    }
    // Returns the block to the system now, leaving this empty.
    void reset() noexcept { Block gone(std::move(*this)); }

  private:
    friend Block Allocate(size_t);
    friend void Grow(Block&, size_t, size_t, bool);
    friend bool Extend(Block&, size_t);

    Block(void* p, size_t size, size_t room) noexcept : p_(p), size_(size), room_(room) {}
    static void Free(void* p, size_t size, size_t room) noexcept;

    void* p_ = nullptr;
    size_t size_ = 0;
    size_t room_ = 0;
};

// Lets the C library's heap grow into address space taken for it at once
// and advised for huge pages, so that many small allocations (a large
// drawing's texts) cost one page fault per 2 MiB of them. Process-wide: for
// a program's main to call once, before its work, and only for a program
// that runs once over its input and ends, as the heap then keeps what is
// freed until the end. Does nothing where the address space or the data
// segment is held to a limit, nor without Linux and the GNU C library.
void ReserveHeap() noexcept;

// The huge page size.
inline constexpr size_t kHugePage = size_t{2} << 20;

// The bytes the page blocks hold from the system at the moment: on Linux
// the address space mapped for them, rooms included; elsewhere their sizes.
// For tests that check that every block goes back.
size_t MappedBytes() noexcept;

// For tests of running out of memory: from now on, requests for blocks of
// more than `bytes` bytes throw std::bad_alloc (0: none do).
void FailAbove(size_t bytes) noexcept;

}  // namespace jw::pages
