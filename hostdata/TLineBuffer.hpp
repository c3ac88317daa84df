// The writer's output lines, stored compactly: every line's UTF-16 code units
// live in large chunks that never move, and each line is a (chunk, offset,
// length) triple. Appending a line costs no heap allocation of its own, and a
// million lines cost a few hundred chunks instead of a million strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/GrowArray.hpp"
#include "util/PageBlock.hpp"

namespace jw {

class TLineBuffer {
  public:
    // The number of line slots (the store keeps it a multiple of 1000).
    size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }

    // Line i (i < size()); a slot never set reads as empty.
    std::u16string_view operator[](size_t i) const {
        const Ref& r = refs_[i];
        if (r.length == 0) return {};
        return {chunks_[r.chunk].units() + r.offset, r.length};
    }

    // Sets the number of slots: slots past `length` are dropped, new ones
    // are empty.
    void Resize(size_t length);

    // Room for `count` units as the text of line i (i < size()), replacing
    // what it held: the caller writes exactly `count` units there.
    char16_t* Place(size_t i, size_t count);

    // Line i (i < size()) becomes a copy of `text`.
    void Set(size_t i, std::u16string_view text);

    // Empties the slots [from, to), giving back the units of the lines last
    // placed so that a line taken back costs no space.
    void ClearLines(size_t from, size_t to);

    // Drops every slot and frees the storage.
    void Release();

  private:
    // Units per ordinary chunk: the first is small, each next one as large
    // as all before it up to the largest; a longer line gets a chunk of its
    // own.
    static constexpr size_t kFirstChunkUnits = size_t{1} << 12;
    static constexpr size_t kLargestChunkUnits = size_t{1} << 20;

    struct Ref {
        uint32_t chunk = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    // A chunk's units on a page block: the large ones use huge pages.
    class Chunk {
      public:
        explicit Chunk(size_t capacity)
            : block_(pages::Allocate(capacity * sizeof(char16_t))), capacity_(capacity) {}
        char16_t* units() const { return static_cast<char16_t*>(block_.data()); }
        size_t capacity() const { return capacity_; }

      private:
        pages::Block block_;
        size_t capacity_;
    };

    GrowArray<Ref> refs_;
    std::vector<Chunk> chunks_;
    size_t used_ = 0;   // units taken in the last chunk
    size_t total_ = 0;  // units in all chunks
};

}  // namespace jw
