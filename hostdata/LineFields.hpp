// The fields of one temp-file line and the numbers read from them. The
// tokenizer writes the fields of a line into one reused buffer; a field is a
// view into that buffer, and numbers are parsed from the views without
// allocating.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "util/MyFunc.hpp"

namespace jw::reader {

// TextToFloat, with a fast path for the forms Jw_cad writes; always the
// same double that TextToFloat gives.
double FastReal(std::u16string_view t);

class LineFields {
  public:
    // A line holds at most this many fields; further ones are dropped.
    static constexpr size_t kMaxFields = 400;

    LineFields() : buf_(256) {}

    // Makes room for the fields of lines of up to `units` code units (a
    // line's fields never hold more units than the line).
    void Reserve(size_t units) {
        if (buf_.size() < units) buf_.resize(std::max(units, buf_.size() * 2));
    }

    // Splits the line that starts at s[i] into fields and returns the index
    // of its line end (CR, LF or NUL), or n. Reserve(n - i) must have been
    // called.
    size_t Tokenize(const char16_t* s, size_t i, size_t n);

    // Splits one line given without its line end; line ends inside it count
    // as control characters.
    void TokenizeOne(std::u16string_view line);

    static bool LineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0; }

    // The number of fields n: the index of the last field plus one.
    size_t Count() const { return n_; }
    std::u16string_view F(size_t k) const {
        return std::u16string_view(buf_.data() + begin_[k], end_[k] - begin_[k]);
    }
    // Real k and integer k: 0 when the field is not entirely a valid number.
    double Real(size_t k) const { return FastReal(F(k)); }
    int32_t Int(size_t k) const { return TextToInt(F(k)); }

  private:
    std::vector<char16_t> buf_;
    size_t begin_[kMaxFields] = {};
    size_t end_[kMaxFields] = {};
    size_t n_ = 0;
};

}  // namespace jw::reader
