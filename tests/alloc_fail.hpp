// Makes large allocations fail on request, to see how a program copes with
// running out of memory. Replaces the global operator new and delete:
// include it in exactly one source file of a test program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "util/PageBlock.hpp"

namespace jw::testing {

// Requests larger than this many bytes throw std::bad_alloc; 0: none do.
inline std::atomic<std::size_t> gFailAbove{0};

// Sets gFailAbove for its lifetime.
class FailAllocationsAbove {
  public:
    explicit FailAllocationsAbove(std::size_t bytes) {
        gFailAbove = bytes;
        pages::FailAbove(bytes);  // the large arrays' page blocks too
    }
    ~FailAllocationsAbove() {
        gFailAbove = 0;
        pages::FailAbove(0);
    }
    FailAllocationsAbove(const FailAllocationsAbove&) = delete;
    FailAllocationsAbove& operator=(const FailAllocationsAbove&) = delete;
};

// Frees what operator new below allocated; kept out of line so that the
// compiler does not pair malloc and free across an inlined new and delete.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
inline void
ReleaseAllocation(void* p) noexcept {
    std::free(p);
}

}  // namespace jw::testing

void* operator new(std::size_t n) {
    const std::size_t limit = jw::testing::gFailAbove;
    if (limit != 0 && n > limit) throw std::bad_alloc();
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    jw::testing::ReleaseAllocation(p);
}
void operator delete[](void* p) noexcept {
    jw::testing::ReleaseAllocation(p);
}
void operator delete(void* p, std::size_t) noexcept {
    jw::testing::ReleaseAllocation(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    jw::testing::ReleaseAllocation(p);
}
