#include "hostdata/TLineBuffer.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace jw {

void TLineBuffer::Resize(size_t length) {
    if (length < refs_.size()) ClearLines(length, refs_.size());
    // Grow the capacity by half at a time: the store steps the length by
    // 1000, and an exact reallocation per step would copy every slot again.
    if (refs_.capacity() < length) refs_.reserve(std::max(length, refs_.capacity() * 3 / 2));
    refs_.resize(length);
}

char16_t* TLineBuffer::Place(size_t i, size_t count) {
    Ref& r = refs_[i];
    if (count == 0) {
        r = Ref{};
        return nullptr;
    }
    if (count > std::numeric_limits<uint32_t>::max()) throw std::length_error("line too long");
    const bool fits = !chunks_.empty() && chunks_.back().capacity() - used_ >= count;
    if (!fits) {
        // A line longer than an ordinary chunk gets one of its own size; the
        // rest of the chunk before it is left unused.
        const size_t ordinary = std::clamp(total_, kFirstChunkUnits, kLargestChunkUnits);
        const size_t capacity = std::max(count, ordinary);
        chunks_.emplace_back(capacity);
        used_ = 0;
        total_ += capacity;
    }
    r.chunk = static_cast<uint32_t>(chunks_.size() - 1);
    r.offset = static_cast<uint32_t>(used_);
    r.length = static_cast<uint32_t>(count);
    char16_t* at = chunks_.back().units() + used_;
    used_ += count;
    return at;
}

void TLineBuffer::Set(size_t i, std::u16string_view text) {
    char16_t* at = Place(i, text.size());
    if (at != nullptr) std::copy(text.begin(), text.end(), at);
}

void TLineBuffer::ClearLines(size_t from, size_t to) {
    to = std::min(to, refs_.size());
    for (size_t k = to; k > from; --k) {
        Ref& r = refs_[k - 1];
        if (r.length != 0 && r.chunk + size_t{1} == chunks_.size() &&
            r.offset + size_t{r.length} == used_)
            used_ = r.offset;
        r = Ref{};
    }
}

void TLineBuffer::Release() {
    GrowArray<Ref>().swap(refs_);
    std::vector<Chunk>().swap(chunks_);
    used_ = 0;
    total_ = 0;
}

}  // namespace jw
