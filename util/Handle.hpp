// Move-only owners of operating-system handles.
//
// UniqueHandle<T, Close, InvalidBits> owns one handle of type T and passes it
// to Close exactly once, unless it holds the kind's invalid value
// (InvalidBits read as a T: 0 is the null handle, -1 is Win32's
// INVALID_HANDLE_VALUE). Copies are deleted; a move hands the handle over.
// put() closes the old handle first, so it can be given to a call that fills
// an out-parameter. Each kind is one line: its type, its close function and,
// where it is not 0, its invalid value (the Win32 kinds are in
// util/WinHandle.hpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>

namespace jw {

template <typename T, auto Close, std::intptr_t InvalidBits = 0>
class UniqueHandle {
  public:
    static T Invalid() noexcept {
        if constexpr (InvalidBits == 0)
            return T{};
        else
            return reinterpret_cast<T>(InvalidBits);
    }

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(T handle) noexcept : h_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }

    T get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != Invalid(); }
    // Gives the handle up without closing it.
    T release() noexcept { return std::exchange(h_, Invalid()); }
    // Closes the handle held (if any) and takes `handle`.
    void reset(T handle = Invalid()) noexcept {
        const T old = std::exchange(h_, handle);
        if (old != Invalid()) static_cast<void>(Close(old));
    }
    T* put() noexcept {
        reset();
        return &h_;
    }

  private:
    T h_ = Invalid();
};

namespace handle_close {
// std::fclose may not have its address taken; this is ours.
inline int File(std::FILE* f) noexcept {
    return std::fclose(f);
}
}  // namespace handle_close

using UniqueFile = UniqueHandle<std::FILE*, handle_close::File>;

}  // namespace jw
