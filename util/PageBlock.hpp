// Blocks of whole pages straight from the system, for large arrays that
// grow. A new block reads as zero bytes. On Linux a block grows by moving
// its pages (mremap): nothing is copied and the old and new block are never
// both in memory; large blocks are 2 MiB aligned and use huge pages, so
// filling them costs one page fault per 2 MiB instead of one per 4 KiB.
// Elsewhere growing allocates, copies and frees.
#pragma once

#include <cstddef>

namespace jw::pages {

// A block of at least `bytes` bytes (0 gives nullptr), all zero; its usable
// size, a multiple of the page size, in `got`. Throws std::bad_alloc. With
// `sparse`, the block keeps small pages whatever its size, for contents
// that are written here and there: only the pages written are used.
void* Allocate(size_t bytes, size_t& got, bool sparse = false);

// Grows block `p` of usable size `size` to at least `bytes` bytes, keeping
// its first `keep` bytes as they are, bit for bit (so only for trivially
// copyable contents); bytes from `keep` on read as zero when they did in
// the old block, and the new bytes past `size` always do. Returns the
// block, perhaps moved, and its new usable size in `got`. Throws
// std::bad_alloc and then leaves `p` as it was.
//
// `room`, when given, is the address space the block holds, from p on (0
// for a block that holds only its size; the caller keeps it and passes it
// to Free). A block that grows within it grows in place: nothing moves,
// so no other thread's view of the memory must be flushed. A block from
// 16 KiB on made here holds several times its size, and at least 64 MiB.
// The one exception: a block that reaches 1 MiB from below moves once (its
// few small pages copied) to a fresh room whose first huge page is whole.
void* Grow(void* p, size_t size, size_t keep, size_t bytes, size_t& got, size_t* room = nullptr);

// Makes the pages of p[0, bytes) inside a block present at once, as the
// writes that are about to fill them would one fault at a time. Only a
// hint: it may do nothing.
void Prefault(void* p, size_t bytes) noexcept;

// Makes present the pages that the C library's heap has taken from the
// system for allocations still to come, in one call rather than one fault
// per page when they are first written. Only a hint: it may do nothing.
void PrefaultHeap() noexcept;

// Makes pages present ahead of need, on another thread: a thread that
// fills large arrays installs one for itself (Provisioner::Scope), and its
// arrays then pass it the huge page that follows their end shortly before
// they reach it (PrefaultAhead), so that getting fresh memory from the
// system overlaps with filling it. A request only makes pages present
// earlier; one that arrives after its array moved does no harm.
class Provisioner {
  public:
    virtual void Ahead(void* p, size_t bytes) = 0;

    // Installs a provisioner for the calling thread while it lives.
    class Scope {
      public:
        explicit Scope(Provisioner* p);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Provisioner* previous_;
    };

  protected:
    ~Provisioner() = default;
};

// The huge page size, and how close to the end of its huge page an array's
// end comes before it asks for the next one.
inline constexpr size_t kHugePage = size_t{2} << 20;
inline constexpr size_t kAheadLead = size_t{256} << 10;

// Passes p[0, bytes) to the calling thread's provisioner, if it has one.
void PrefaultAhead(void* p, size_t bytes) noexcept;

// Grows block `p` of usable size `size` to at least `bytes` bytes in place,
// within the `room` it holds (Grow), and returns true with its new usable
// size in `got`; returns false, changing nothing, when it has not the room
// or is to move for whole huge pages (Grow).
// Its contents stay where they are.
bool Extend(void* p, size_t size, size_t bytes, size_t& got, size_t room);

// Returns block `p` of usable size `size`, holding `room` bytes of address
// space (Grow), to the system.
void Free(void* p, size_t size, size_t room = 0) noexcept;

// For tests of running out of memory: from now on, requests for blocks of
// more than `bytes` bytes throw std::bad_alloc (0: none do).
void FailAbove(size_t bytes) noexcept;

}  // namespace jw::pages
