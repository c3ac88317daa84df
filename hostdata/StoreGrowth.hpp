// The one growth rule of the store's lists (entity lists and the entity order
// list), shared by the reader and the appenders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jw {

// count + 1; at a new count of 1, 1001, 2001, ... the length becomes
// count + 999 (the smallest multiple of 1000 that holds the count), new
// elements value-initialised. Returns the new last element.
template <class T>
T& Grow(std::vector<T>& v, int32_t& count) {
    ++count;
    if (count % 1000 == 1 || static_cast<size_t>(count) > v.size()) {
        v.resize(static_cast<size_t>((count + 999) / 1000) * 1000);
    }
    return v[static_cast<size_t>(count - 1)];
}

}  // namespace jw
