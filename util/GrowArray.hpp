// A growable array for the store's large lists: the part of std::vector's
// interface they use, on page blocks (util/PageBlock.hpp). The capacity
// doubles when it runs out, as a vector's does, but an array of trivially
// copyable elements grows in place within address space held for it, or
// else by moving its pages: its elements are not copied and the old and new
// block are never both in memory. Elements whose value is all zero bytes
// are not written when the array grows into pages that were never written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "util/PageBlock.hpp"

namespace jw {

template <class T>
class GrowArray {
  public:
    using value_type = T;
    using size_type = size_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    GrowArray() = default;
    GrowArray(std::initializer_list<T> items) {
        reserve(items.size());
        for (const T& v : items) push_back(v);
    }
    GrowArray(const GrowArray& o) {
        reserve(o.n_);
        for (const T& v : o) push_back(v);
    }
    GrowArray(GrowArray&& o) noexcept { swap(o); }
    GrowArray& operator=(const GrowArray& o) {
        if (this != &o) {
            GrowArray copy(o);
            swap(copy);
        }
        return *this;
    }
    GrowArray& operator=(GrowArray&& o) noexcept {
        GrowArray gone(std::move(o));
        swap(gone);
        return *this;
    }
    ~GrowArray() { std::destroy(begin(), end()); }

    void swap(GrowArray& o) noexcept {
        block_.swap(o.block_);
        std::swap(n_, o.n_);
        std::swap(cap_, o.cap_);
        std::swap(zeroFrom_, o.zeroFrom_);
    }

    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    size_t capacity() const { return cap_; }
    T* data() { return p(); }
    const T* data() const { return p(); }
    T& operator[](size_t i) { return p()[i]; }
    const T& operator[](size_t i) const { return p()[i]; }
    T& front() { return p()[0]; }
    const T& front() const { return p()[0]; }
    T& back() { return p()[n_ - 1]; }
    const T& back() const { return p()[n_ - 1]; }
    T* begin() { return p(); }
    T* end() { return p() + n_; }
    const T* begin() const { return p(); }
    const T* end() const { return p() + n_; }

    // Room for `n` elements without moving, exactly as asked when it grows.
    void reserve(size_t n) {
        if (n > cap_) Regrow(n);
    }

    // New elements are value-initialised.
    void resize(size_t n) {
        if (n < n_) {
            std::destroy(p() + n, p() + n_);
            n_ = n;
            return;
        }
        if (n > cap_) Regrow(std::max(n, 2 * cap_));
        if (ZeroIsValue()) {
            // Past zeroFrom_ the pages hold zero bytes already.
            const size_t dirty = std::min(n, zeroFrom_);
            if (dirty > n_) std::memset(static_cast<void*>(p() + n_), 0, (dirty - n_) * sizeof(T));
        } else if constexpr (std::is_copy_constructible_v<T>) {
            // One element value-initialised and the rest copied from it:
            // the same values, without clearing every element's bytes
            // first as value-initialising each would.
            if (n > n_) {
                T* q = p();
                ::new (static_cast<void*>(q + n_)) T();
                for (size_t i = n_ + 1; i < n; ++i) ::new (static_cast<void*>(q + i)) T(q[n_]);
            }
        } else {
            for (size_t i = n_; i < n; ++i) ::new (static_cast<void*>(p() + i)) T();
        }
        n_ = n;
        zeroFrom_ = std::max(zeroFrom_, n);
    }

    void assign(size_t n, const T& v) {
        clear();
        reserve(n);
        for (size_t i = 0; i < n; ++i) push_back(v);
    }

    void push_back(const T& v) {
        if (n_ == cap_) {
            T copy(v);  // v may be an element that is about to move
            Regrow(std::max<size_t>(1, 2 * cap_));
            Place(std::move(copy));
        } else {
            Place(v);
        }
    }
    void push_back(T&& v) {
        if (n_ == cap_) {
            T moved(std::move(v));
            Regrow(std::max<size_t>(1, 2 * cap_));
            Place(std::move(moved));
        } else {
            Place(std::move(v));
        }
    }

    void clear() { resize(0); }

    friend bool operator==(const GrowArray& a, const GrowArray& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    T* p() const { return static_cast<T*>(block_.data()); }

    // True when a value-initialised element is all zero bytes (the store's
    // records: numbers that start at 0), so that fresh pages already hold it.
    static bool ZeroIsValue() {
        if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>) {
            static const bool zero = [] {
                alignas(T) unsigned char buf[sizeof(T)];
                std::memset(buf, 0xA5, sizeof buf);
                ::new (static_cast<void*>(buf)) T();
                return std::all_of(buf, buf + sizeof buf, [](unsigned char b) { return b == 0; });
            }();
            return zero;
        } else {
            return false;
        }
    }

    template <class U>
    void Place(U&& v) {
        ::new (static_cast<void*>(p() + n_)) T(std::forward<U>(v));
        ++n_;
        zeroFrom_ = std::max(zeroFrom_, n_);
    }

    void Regrow(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        if constexpr (std::is_trivially_copyable_v<T>) {
            pages::Grow(block_, zeroFrom_ * sizeof(T), n * sizeof(T));
        } else if (!pages::Extend(block_, n * sizeof(T))) {
            // Elements that may point into themselves are moved one by one.
            pages::Block fresh;
            pages::Grow(fresh, 0, n * sizeof(T));
            T* q = static_cast<T*>(fresh.data());
            std::uninitialized_move(begin(), end(), q);
            std::destroy(begin(), end());
            block_ = std::move(fresh);
        }
        cap_ = n;  // the block may hold more; the capacity is what was asked
    }

    pages::Block block_;  // the elements, from its start
    size_t n_ = 0;
    size_t cap_ = 0;
    size_t zeroFrom_ = 0;  // elements from here on are zero bytes, never written
};

}  // namespace jw
