#include "util/PageBlock.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace jw::pages {

namespace {

std::atomic<size_t> gFailAbove{0};
std::atomic<size_t> gMapped{0};  // MappedBytes

void CheckLimit(size_t bytes) {
    const size_t limit = gFailAbove.load(std::memory_order_relaxed);
    if (limit != 0 && bytes > limit) throw std::bad_alloc();
}

}  // namespace

size_t MappedBytes() noexcept {
    return gMapped.load(std::memory_order_relaxed);
}

void FailAbove(size_t bytes) noexcept {
    gFailAbove.store(bytes, std::memory_order_relaxed);
}

#if defined(__linux__)

namespace {

constexpr size_t kHuge = kHugePage;
// From this size on a block is huge-page aligned and advised; it wastes at
// most the unused part of its last huge page.
constexpr size_t kHugeFrom = size_t{1} << 20;

size_t PageSize() {
    static const size_t page = [] {
        const long v = sysconf(_SC_PAGESIZE);
        return v > 0 ? static_cast<size_t>(v) : size_t{4096};
    }();
    return page;
}

size_t RoundUp(size_t v, size_t unit) {
    if (v > SIZE_MAX - unit) throw std::bad_alloc();
    return (v + unit - 1) / unit * unit;
}

size_t BlockSize(size_t bytes) {
    const size_t s = RoundUp(bytes, PageSize());
    return s >= kHugeFrom ? RoundUp(s, kHuge) : s;
}

// Every mapping of the blocks is made, moved and unmapped by these three,
// which keep MappedBytes. The count is also what orders the mappings of
// different threads for a race detector: address space that one thread
// gives back (a release before it goes) may come back to another (an
// acquire once it is had), which the kernel orders but no other memory
// operation of the program shows.
void* Map(size_t bytes, int prot) {
    void* p = mmap(nullptr, bytes, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    gMapped.fetch_add(bytes, std::memory_order_acq_rel);
    return p;
}

void Unmap(void* p, size_t bytes) noexcept {
    gMapped.fetch_sub(bytes, std::memory_order_acq_rel);
    if (munmap(p, bytes) != 0) gMapped.fetch_add(bytes, std::memory_order_relaxed);
}

// mremap of p[0, size) to `want` bytes; with MREMAP_FIXED onto `target`,
// whose `want` bytes are mapped already and are replaced.
void* Remap(void* p, size_t size, size_t want, int flags, void* target = nullptr) noexcept {
    gMapped.fetch_add(0, std::memory_order_release);  // what it gives up
    void* q = (flags & MREMAP_FIXED) != 0 ? mremap(p, size, want, flags, target)
                                          : mremap(p, size, want, flags);
    if (q == MAP_FAILED) return q;
    if ((flags & MREMAP_FIXED) != 0) {
        gMapped.fetch_sub(size, std::memory_order_acq_rel);
    } else {
        gMapped.fetch_add(want - size, std::memory_order_acq_rel);
    }
    return q;
}

// An inaccessible stretch of `bytes` bytes (a multiple of kHuge) at a
// kHuge-aligned address, to map a huge block into.
void* ReserveAligned(size_t bytes) {
    const size_t over = bytes + kHuge;
    auto* raw = static_cast<char*>(Map(over, PROT_NONE));
    const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
    char* aligned = raw + ((kHuge - at % kHuge) % kHuge);
    const size_t front = static_cast<size_t>(aligned - raw);
    if (front > 0) Unmap(raw, front);
    const size_t back = over - front - bytes;
    if (back > 0) Unmap(aligned + bytes, back);
    return aligned;
}

void AdviseHuge(void* p, size_t bytes) {
#if defined(MADV_HUGEPAGE)
    if (bytes >= kHugeFrom) madvise(p, bytes, MADV_HUGEPAGE);
#else
    (void)p, (void)bytes;
#endif
}

bool ExtendBlock(void* p, size_t size, size_t bytes, size_t& got, size_t room);

void* AllocateBlock(size_t bytes, size_t& got) {
    got = 0;
    if (bytes == 0) return nullptr;
    CheckLimit(bytes);
    const size_t size = BlockSize(bytes);
    void* p = nullptr;
    if (size >= kHugeFrom) {
        p = ReserveAligned(size);
        if (mprotect(p, size, PROT_READ | PROT_WRITE) != 0) {
            Unmap(p, size);
            throw std::bad_alloc();
        }
        AdviseHuge(p, size);
    } else {
        p = Map(size, PROT_READ | PROT_WRITE);
    }
    got = size;
    return p;
}

// From this size on a block that may hold room gets it: growing within it
// makes the new pages usable instead of moving the old ones.
constexpr size_t kRoomFrom = size_t{16} << 10;

// A block of at least `want` usable bytes at the start of a huge-page
// aligned reservation of address space several times as large, `room`
// bytes; just the block when the reservation cannot be had. From kHugeFrom
// on the usable part is whole huge pages, its first one included: on this
// kind of machine the first write to each small page costs several
// microseconds even after the page was made present, and a huge page pays
// that once. `want` is set to the usable size.
void* AllocateWithRoom(size_t& want, size_t& room) {
    // Address space is plentiful unless the process is held to a limit of
    // it: then the reservations would crowd out everything else.
    static const bool plentiful = [] {
        rlimit limit{};
        return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
    }();
    constexpr size_t kMinRoom = size_t{64} << 20;
    size_t r = plentiful && want <= SIZE_MAX / 4 ? std::max(want * 4, kMinRoom) : want;
    void* p = nullptr;
    try {
        p = ReserveAligned(r);
    } catch (const std::bad_alloc&) {
        r = want;  // address space is limited: no room to grow in place
        p = ReserveAligned(r);
    }
    if (want >= kHugeFrom) want = std::min(r, RoundUp(want, kHuge));
    if (mprotect(p, want, PROT_READ | PROT_WRITE) != 0) {
        Unmap(p, r);
        throw std::bad_alloc();
    }
    AdviseHuge(p, r);
    room = r;
    return p;
}

void* GrowBlock(void* p, size_t size, size_t keep, size_t bytes, size_t& got, size_t* room) {
    if (p == nullptr && room == nullptr) return AllocateBlock(bytes, got);
    const size_t want = BlockSize(bytes);
    if (p != nullptr && want <= size) {
        got = size;
        return p;
    }
    CheckLimit(want);
    void* q = nullptr;
    if (room != nullptr && want >= kRoomFrom) {
        // Within its room the new pages are only made usable.
        if (ExtendBlock(p, size, bytes, got, *room)) return p;
        const size_t held = p == nullptr ? 0 : std::max(size, *room);
        size_t r = 0;
        size_t w = want;
        q = AllocateWithRoom(w, r);
        if (p != nullptr) {
            if (*room == 0 || size < kHugeFrom) {
                // Small pages: copied, the little there is, so that the new
                // block's first huge page is whole.
                std::memcpy(q, p, keep < size ? keep : size);
                Unmap(p, held);
            } else if (Remap(p, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, q) == MAP_FAILED) {
                Unmap(q, r);
                throw std::bad_alloc();
            } else if (held > size) {
                Unmap(static_cast<char*>(p) + size, held - size);  // the room left behind
            }
        }
        *room = r;
        got = w;
        return q;
    }
    if (p == nullptr) return AllocateBlock(bytes, got);
    if (want >= kHugeFrom && size < kHugeFrom) {
        // Small pages moved into a huge block would stay small; a copy of
        // the little there is to keep lets the whole block use huge pages.
        q = AllocateBlock(want, got);
        std::memcpy(q, p, keep < size ? keep : size);
        Unmap(p, size);
        return q;
    }
    if (want >= kHugeFrom) {
        void* target = ReserveAligned(want);
        q = Remap(p, size, want, MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (q == MAP_FAILED) {
            Unmap(target, want);
            throw std::bad_alloc();
        }
        AdviseHuge(q, want);
    } else {
        q = Remap(p, size, want, MREMAP_MAYMOVE);
        if (q == MAP_FAILED) throw std::bad_alloc();
    }
    got = want;
    return q;
}

bool ExtendBlock(void* p, size_t size, size_t bytes, size_t& got, size_t room) {
    if (p == nullptr || room == 0) return false;
    const size_t want = BlockSize(bytes);
    if (want <= size) {
        got = size;
        return true;
    }
    if (want > room) return false;
    // Pages made usable before the block filled its first huge page are
    // small pages; from that size on the block moves once, to a fresh room.
    if (size < kHugeFrom && want >= kHugeFrom) return false;
    CheckLimit(want);
    if (mprotect(static_cast<char*>(p) + size, want - size, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    got = want;
    return true;
}

void FreeBlock(void* p, size_t size, size_t room) noexcept {
    if (p != nullptr) Unmap(p, std::max(size, room));
}

}  // namespace

void ReserveHeap() noexcept {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // Address space for the heap of a large drawing's texts; past it the
    // heap grows as usual.
    constexpr size_t kReserve = size_t{256} << 20;
    rlimit as{}, data{};
    if (getrlimit(RLIMIT_AS, &as) != 0 || as.rlim_cur != RLIM_INFINITY) return;
    if (getrlimit(RLIMIT_DATA, &data) != 0 || data.rlim_cur != RLIM_INFINITY) return;
    // What is freed stays in the heap for what comes next, and its next
    // growth takes the whole reserve.
    if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve)) == 0) return;
    if (mallopt(M_TOP_PAD, static_cast<int>(kReserve)) == 0) return;
    const auto from = reinterpret_cast<uintptr_t>(sbrk(0));
    // Requests below the mapping threshold (128 KiB) come from the top of
    // the heap; a few of them are more than is left there.
    void* taken[8] = {};
    for (void*& t : taken) {
        t = std::malloc(size_t{64} << 10);
        if (t == nullptr || reinterpret_cast<uintptr_t>(sbrk(0)) != from) break;
    }
    mallopt(M_TOP_PAD, 128 << 10);  // the C library's default
    for (void* t : taken) std::free(t);
    const auto to = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t first = (from + kHuge - 1) / kHuge * kHuge, last = to / kHuge * kHuge;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

#else

namespace {

void* AllocateBlock(size_t bytes, size_t& got) {
    got = 0;
    if (bytes == 0) return nullptr;
    CheckLimit(bytes);
    void* p = std::calloc(bytes, 1);
    if (p == nullptr) throw std::bad_alloc();
    gMapped.fetch_add(bytes, std::memory_order_relaxed);
    got = bytes;
    return p;
}

void FreeBlock(void* p, size_t size, size_t) noexcept {
    if (p == nullptr) return;
    std::free(p);
    gMapped.fetch_sub(size, std::memory_order_relaxed);
}

void* GrowBlock(void* p, size_t size, size_t keep, size_t bytes, size_t& got, size_t*) {
    if (bytes <= size && p != nullptr) {
        got = size;
        return p;
    }
    void* q = AllocateBlock(bytes, got);
    if (p != nullptr) {
        std::memcpy(q, p, keep < size ? keep : size);
        FreeBlock(p, size, 0);
    }
    return q;
}

bool ExtendBlock(void*, size_t, size_t, size_t&, size_t) {
    return false;
}

}  // namespace

void ReserveHeap() noexcept {}

#endif

Block Allocate(size_t bytes) {
    size_t got = 0;
    void* p = AllocateBlock(bytes, got);
    return Block(p, got, 0);
}

void Grow(Block& block, size_t keep, size_t bytes, bool holdRoom) {
    size_t got = 0;
    size_t room = block.room_;
    // A block that holds room is always grown with it, so that the room
    // goes with the block.
    const bool withRoom = holdRoom || room != 0;
    void* q = GrowBlock(block.p_, block.size_, keep, bytes, got, withRoom ? &room : nullptr);
    block.p_ = q;
    block.size_ = got;
    block.room_ = room;
}

bool Extend(Block& block, size_t bytes) {
    size_t got = 0;
    if (!ExtendBlock(block.p_, block.size_, bytes, got, block.room_)) return false;
    block.size_ = got;
    return true;
}

void Block::Free(void* p, size_t size, size_t room) noexcept {
    FreeBlock(p, size, room);
}

}  // namespace jw::pages
