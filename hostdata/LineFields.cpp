// The tokenizer of temp-file lines.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "hostdata/LineFields.hpp"
#include "util/Scan.hpp"

namespace jw::reader {

void LineFields::Grow(size_t units) {
    if (units <= cap_) return;
    const size_t cap = std::max({units, cap_ + cap_ / 4, size_t{256}});
    void* p = std::realloc(buf_.get(), cap * sizeof(char16_t));
    if (p == nullptr) throw std::bad_alloc();
    (void)buf_.release();
    buf_.reset(static_cast<char16_t*>(p));
    cap_ = cap;
}

size_t LineFields::Feed(const char16_t* s, size_t i, size_t n) {
    // Each unit read adds at most one unit to the fields: fed in pieces that
    // fit the room left, the buffer grows with the line, not with the block.
    for (;;) {
        if (cap_ == o_) Grow(cap_ + 1);
        const size_t lim = i + std::min(n - i, cap_ - o_);
        i = FeedRoom(s, i, lim);
        if (i < lim || lim == n) return i;
    }
}

size_t LineFields::FeedRoom(const char16_t* s, size_t i, size_t n) {
    char16_t* fb = buf_.get();
    size_t o = o_;
    if (mode_ == Mode::Split) {
        for (; i < n; ++i) {
            const char16_t c = s[i];
            if (c > u'"' && c != u'=') {  // the common case: part of a field
                fb[o++] = c;
                continue;
            }
            if (c == u' ' || c == u'\t') {
                if (o > begin_[cur_]) {
                    if (cur_ + 1 == kMaxFields) {  // fields beyond the 400th are dropped
                        mode_ = Mode::Dropped;
                        break;
                    }
                    end_[cur_] = o;
                    begin_[++cur_] = o;
                }
                continue;
            }
            if (c == u'"') {
                ++i;
                mode_ = Mode::Joined;
                break;
            }
            if (c == u'=') {
                fb[o++] = c;
                ++i;
                mode_ = Mode::Joined;
                break;
            }
            if (c >= 0x20) {
                fb[o++] = c;
            } else if (LineEnd(c)) {
                o_ = o;
                return i;
            }
        }
    }
    if (mode_ == Mode::Joined) {  // the rest of the line joins the current field
        for (; i < n; ++i) {
            const char16_t c = s[i];
            if (c >= 0x20) {
                fb[o++] = c;
            } else if (LineEnd(c)) {
                break;
            }
        }
    } else if (mode_ == Mode::Dropped) {
        while (i < n && !LineEnd(s[i])) ++i;
    }
    o_ = o;
    return i;
}

size_t LineFields::PreparedQuoted(const char16_t* s, size_t i, size_t quote, size_t n, size_t first,
                                  size_t count, const double* v) {
    const size_t e = scan::FindControlUnit(s, quote + 1, n);
    if (e == n || (s[e] != u'\n' && s[e] != u'\r')) return npos;
    Prepared(s, i, e, first, count, v);
    text_ = count - 1;
    begin_[text_] = quote + 1;
    end_[text_] = e;
    return e;
}

size_t LineFields::SplitInPlace(const char16_t* s, size_t i, size_t n) {
    pre_ = nullptr;
    rest_ = npos;
    text_ = npos;
    size_t cur = 0;
    size_t start = npos;  // where the current field's text begins; npos while it is empty
    for (;;) {
        const size_t from = i;
        i = scan::FindSpecialUnit(s, i, n);
        if (i > from && start == npos) start = from;
        if (i == n) return npos;
        const char16_t c = s[i];
        if (c == u' ' || c == u'\t') {
            if (start != npos) {
                begin_[cur] = start;
                end_[cur] = i;
                start = npos;
                if (cur + 1 == kMaxFields) {  // fields beyond the 400th are dropped
                    const size_t e = scan::FindControlUnit(s, i, n);
                    size_t k = e;
                    while (k < n && !LineEnd(s[k])) k = scan::FindControlUnit(s, k + 1, n);
                    if (k == n) return npos;
                    n_ = cur + 1;
                    base_ = s;
                    return k;
                }
                ++cur;
            }
            ++i;
            continue;
        }
        if (LineEnd(c)) {
            begin_[cur] = start == npos ? i : start;
            end_[cur] = i;
            n_ = cur + 1;
            base_ = s;
            return i;
        }
        if (c == u'!') {  // part of a field
            if (start == npos) start = i;
            ++i;
            continue;
        }
        if (c == u'"' || c == u'=') {  // the rest of the line joins the field
            if (c == u'"') {
                if (start != npos) return npos;  // the quote is dropped inside the field
                start = i + 1;
            } else if (start == npos) {
                start = i;
            }
            const size_t e = scan::FindControlUnit(s, i + 1, n);
            if (e == n || !LineEnd(s[e])) return npos;  // no line end, or a dropped control
            begin_[cur] = start;
            end_[cur] = e;
            n_ = cur + 1;
            base_ = s;
            return e;
        }
        return npos;  // a control character, dropped by the copying split
    }
}

void LineFields::TokenizeOne(std::u16string_view line) {
    // Line ends inside the text count as control characters here.
    std::u16string clean(line);
    for (auto& c : clean)
        if (LineEnd(c)) c = 1;
    Tokenize(clean.data(), 0, clean.size());
}

}  // namespace jw::reader
