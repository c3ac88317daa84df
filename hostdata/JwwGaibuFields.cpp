// The tokenizer of temp-file lines.
#include <string>

#include "hostdata/LineFields.hpp"

namespace jw::reader {

size_t LineFields::Tokenize(const char16_t* s, size_t i, size_t n) {
    char16_t* fb = buf_.data();
    size_t o = 0;
    size_t cur = 0;
    begin_[0] = 0;
    bool off = false;
    // Splitting on.
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c > u'"' && c != u'=') {  // the common case: part of a field
            fb[o++] = c;
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (o > begin_[cur]) {
                if (cur + 1 == kMaxFields) {  // fields beyond the 400th are dropped
                    while (i < n && !LineEnd(s[i])) ++i;
                    break;
                }
                end_[cur] = o;
                begin_[++cur] = o;
            }
            continue;
        }
        if (c == u'"') {
            ++i;
            off = true;
            break;
        }
        if (c == u'=') {
            fb[o++] = c;
            ++i;
            off = true;
            break;
        }
        if (c >= 0x20) {
            fb[o++] = c;
        } else if (LineEnd(c)) {
            break;
        }
    }
    // Splitting off: the rest of the line joins the current field.
    if (off) {
        for (; i < n; ++i) {
            const char16_t c = s[i];
            if (c >= 0x20) {
                fb[o++] = c;
            } else if (LineEnd(c)) {
                break;
            }
        }
    }
    end_[cur] = o;
    n_ = cur + 1;
    return i;
}

void LineFields::TokenizeOne(std::u16string_view line) {
    Reserve(line.size());
    // Line ends inside the text count as control characters here.
    std::u16string clean(line);
    for (auto& c : clean)
        if (LineEnd(c)) c = 1;
    Tokenize(clean.data(), 0, clean.size());
}

}  // namespace jw::reader
