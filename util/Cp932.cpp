/*
 * Decodes bytes to UTF-16 in one pass over the included tables, one unit for each pair or single
 * byte.
 */
#include "util/Cp932.hpp"

namespace jw {

namespace {
#include "util/Cp932Table.inc"
}  // namespace

std::u16string Cp932Decode(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned b = p[i];
        // Zero marks a byte that leads no pair; other values are one more than the row's index,
        // hence row - 1 below.
        const unsigned row = kCp932LeadRow[b];
        if (row != 0 && i + 1 < n && p[i + 1] != 0) {
            const unsigned t = p[i + 1];
            out.push_back(t >= kCp932TrailFirst && t <= kCp932TrailLast
                              ? kCp932Pairs[row - 1][t - kCp932TrailFirst]
                              : kCp932NoChar);
            i += 2;
        } else {
            out.push_back(kCp932Single[b]);
            ++i;
        }
    }
    return out;
}

}  // namespace jw
