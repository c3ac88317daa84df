// Builds small stores for the counting tests directly through the store's
// kind table, without a temp file.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "hostdata/EntityKinds.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::testing {

// Attributes of a plain entity: group 0, layer 0, colour 1, type 1, width 0.
inline TJwwEntAttr Attr(int32_t grp = 0, int32_t lay = 0, int32_t col = 1, int32_t ltp = 1,
                        int32_t wid = 0) {
    TJwwEntAttr a;
    a.LGrp = grp;
    a.Lay = lay;
    a.Col = col;
    a.Ltp = ltp;
    a.Wid = wid;
    return a;
}

// Stores one entity of kind `yn` (1 .. 15) with attributes `at`, as the
// reader stores one.
inline void Add(TJGdata& JG, int32_t yn, const TJwwEntAttr& at = Attr()) {
    const bool stored = kinds::VisitKind(yn, false, [&](auto k) {
        kinds::StoreEntity<k()>(JG).att = at;
        return true;
    });
    if (!stored) throw std::invalid_argument("no kind code");
}

}  // namespace jw::testing
