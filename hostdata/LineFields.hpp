// The fields of one temp-file line and the numbers read from them. The
// tokenizer writes the fields of a line into one reused buffer; a field is a
// view into that buffer, and numbers are parsed from the views without
// allocating.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "util/MyFunc.hpp"
#include "util/Scan.hpp"

namespace jw::reader {

// Reads the line at s[i] when it is a plain line of four plain numbers
// (scan::PlainNumber's form), separated by spaces, the last right before the
// line end (CR or LF): the commonest line of a drawing. Split, such a line
// has four fields and its first field starts with no keyword's letter, so
// the rules take it as a plain line, whose numbers are these. Returns the
// index of the line end, or npos (size_t(-1)) for any other line.
template <class Ch>
size_t ReadPlainLine(const Ch* s, size_t i, size_t n, double (&v)[4]) {
    constexpr size_t npos = static_cast<size_t>(-1);
    size_t k = i;
    for (int f = 0; f < 4; ++f) {
        while (k < n && s[k] == Ch(' ')) ++k;
        k = scan::PlainNumber(s, k, n, v[f]);
        if (k == npos || k == n) return npos;
        const Ch c = s[k];
        if (f < 3 ? c != Ch(' ') : (c != Ch('\n') && c != Ch('\r'))) return npos;
    }
    return k;
}

// Reads the line at s[i] when it is a keyword line of numbers: a first field
// of characters for which `printable(c)` holds (it must hold for none of
// space, tab, '"', '=' and the controls), then at most `most` plain numbers
// (scan::PlainNumber's form), each after one or more spaces, the last right
// before the line end (CR or LF). Split, such a line has exactly those
// fields. Returns the index of the line end, with the length of the first
// field in `first` and the numbers in v[0, count); npos (size_t(-1)) for
// any other line. With `quoted`, the numbers may instead be followed by
// one or more spaces and a quote, which starts a last field of the rest of
// the line: the index of the quote is returned then.
template <class Ch, class Printable>
size_t ReadNumberLine(const Ch* s, size_t i, size_t n, Printable printable, size_t& first,
                      double* v, size_t most, size_t& count, bool quoted = false) {
    constexpr size_t npos = static_cast<size_t>(-1);
    size_t k = i;
    while (k < n && printable(s[k])) ++k;
    if (k == i) return npos;
    first = k - i;
    count = 0;
    for (;;) {
        if (k == n) return npos;
        if (s[k] == Ch('\n') || s[k] == Ch('\r')) return k;
        if (s[k] != Ch(' ')) return npos;
        while (k < n && s[k] == Ch(' ')) ++k;
        if (quoted && k < n && s[k] == Ch('"')) return k;
        if (count == most) return npos;
        k = scan::PlainNumber(s, k, n, v[count++]);
        if (k == npos) return npos;
    }
}

class LineFields {
  public:
    // A line holds at most this many fields; further ones are dropped.
    static constexpr size_t kMaxFields = 400;

    // Starts a new line: no fields, splitting on.
    void Begin() {
        pre_ = nullptr;
        rest_ = npos;
        text_ = npos;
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
        base_ = buf_.get();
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

    static constexpr size_t npos = static_cast<size_t>(-1);

    // Splits the line that starts at s[i] as Tokenize does, but without
    // copying it: the fields are views into s, valid while s is. Returns the
    // index of the line end (CR, LF or NUL). Returns npos, having set
    // nothing, when the line does not end within s[i, n) or holds what only
    // the copying split can give (a control character that is dropped, a
    // quote inside a field).
    size_t SplitInPlace(const char16_t* s, size_t i, size_t n);

    static bool LineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0; }

    // Takes the line s[i, e), ended by the CR or LF at s[e], as it was read
    // ahead (ReadNumberLine): `count` fields, field 0 is s[i, i + first) and
    // the plain numbers of fields 1 on are v[0, count - 1). The text of
    // those fields is split only when asked for; the fields are those that
    // SplitInPlace gives.
    void Prepared(const char16_t* s, size_t i, size_t e, size_t first, size_t count,
                  const double* v) {
        base_ = s;
        begin_[0] = i;
        end_[0] = i + first;
        n_ = count;
        pre_ = v;
        rest_ = count > 1 ? e : npos;
        text_ = npos;
    }
    // Takes the line at s[i] read ahead with a quote (ReadNumberLine's
    // `quoted`) at s[quote]: as Prepared, the plain numbers being fields 1
    // to count - 2 and the rest of the line after the quote field count - 1.
    // Returns the index of the line end, or npos, having set nothing, when
    // the rest holds a control character other than a CR or LF ending it
    // within s[0, n): such a line is for SplitInPlace.
    size_t PreparedQuoted(const char16_t* s, size_t i, size_t quote, size_t n, size_t first,
                          size_t count, const double* v);

    // The number of fields n: the index of the last field plus one.
    size_t Count() const { return n_; }
    std::u16string_view F(size_t k) const {
        if (k >= n_) return std::u16string_view();
        if (k > 0 && k != text_ && rest_ != npos) SplitRest();
        return std::u16string_view(base_ + begin_[k], end_[k] - begin_[k]);
    }
    // Real k and integer k: 0 when the field is not entirely a valid number.
    double Real(size_t k) const {
        if (pre_ != nullptr && k > 0 && k < n_ && k != text_) return pre_[k - 1];
        return TextToFloat(F(k));
    }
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

    // Splits the rest of a line taken by Prepared.
    void SplitRest() const {
        auto* self = const_cast<LineFields*>(this);  // never a const object
        const double* pre = pre_;
        const size_t text = text_;
        self->SplitInPlace(base_, begin_[0], rest_ + 1);
        self->pre_ = pre;
        self->text_ = text;
    }

    std::unique_ptr<char16_t[], Free> buf_;
    size_t cap_ = 0;
    const char16_t* base_ = nullptr;  // what begin_ and end_ index: buf_ or the line
    size_t o_ = 0;                    // units written for the current line
    size_t cur_ = 0;                  // index of the current field
    Mode mode_ = Mode::Split;
    size_t begin_[kMaxFields] = {};
    size_t end_[kMaxFields] = {};
    size_t n_ = 0;
    const double* pre_ = nullptr;  // the numbers of a line taken by Prepared
    size_t rest_ = npos;           // its line end while its fields 1 on are not split
    size_t text_ = npos;           // its field after a quote, which is not a number
};

}  // namespace jw::reader
