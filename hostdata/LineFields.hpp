// The fields of one temp-file line and the numbers read from them. The
// tokenizer writes the fields of a line into one reused buffer; a field is a
// view into that buffer, and numbers are parsed from the views without
// allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "util/MyFunc.hpp"

namespace jw::reader {

// TextToFloat, with a fast path for the forms Jw_cad writes; always the
// same double that TextToFloat gives.
double FastReal(std::u16string_view t);

class LineFields {
  public:
    // A line holds at most this many fields; further ones are dropped.
    static constexpr size_t kMaxFields = 400;

    // Starts a new line: no fields, splitting on.
    void Begin() {
        o_ = 0;
        cur_ = 0;
        begin_[0] = 0;
        mode_ = Mode::Split;
    }
    // Continues the current line with s[i, n) and returns the index of its
    // line end (CR, LF or NUL), or n when the line goes on past s[n - 1].
    // A line may thus be fed in pieces of any size; its fields are the same.
    size_t Feed(const char16_t* s, size_t i, size_t n);
    // Ends the current line: Count() and F() give its fields.
    void Finish() {
        end_[cur_] = o_;
        n_ = cur_ + 1;
    }

    // Splits the line that starts at s[i] and returns the index of its line
    // end, or n.
    size_t Tokenize(const char16_t* s, size_t i, size_t n) {
        Begin();
        i = Feed(s, i, n);
        Finish();
        return i;
    }

    // Splits one line given without its line end; line ends inside it count
    // as control characters.
    void TokenizeOne(std::u16string_view line);

    static bool LineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0; }

    // The number of fields n: the index of the last field plus one.
    size_t Count() const { return n_; }
    std::u16string_view F(size_t k) const {
        return std::u16string_view(buf_.get() + begin_[k], end_[k] - begin_[k]);
    }
    // Real k and integer k: 0 when the field is not entirely a valid number.
    double Real(size_t k) const { return FastReal(F(k)); }
    int32_t Int(size_t k) const { return TextToInt(F(k)); }

    // The bytes held for the fields' text.
    size_t CapacityBytes() const { return cap_ * sizeof(char16_t); }

  private:
    // Split: separators open fields; Joined: after a quote or "=" the rest of
    // the line joins the current field; Dropped: past the last field.
    enum class Mode : uint8_t { Split, Joined, Dropped };

    struct Free {
        void operator()(char16_t* p) const { std::free(p); }
    };
    // Room for `units` code units, keeping the text so far. Grows by a
    // quarter at least, so a very long line costs little more than its text;
    // realloc can move large blocks without copying.
    void Grow(size_t units);
    // Feed for a piece s[i, n) that fits the room left.
    size_t FeedRoom(const char16_t* s, size_t i, size_t n);

    std::unique_ptr<char16_t[], Free> buf_;
    size_t cap_ = 0;
    size_t o_ = 0;    // units written for the current line
    size_t cur_ = 0;  // index of the current field
    Mode mode_ = Mode::Split;
    size_t begin_[kMaxFields] = {};
    size_t end_[kMaxFields] = {};
    size_t n_ = 0;
};

}  // namespace jw::reader
