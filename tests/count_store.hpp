// Builds small stores for the counting tests directly through the store's
// public lists, without a temp file.
#pragma once

#include <cstdint>
#include <vector>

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

template <typename T>
T& Store(TJGdata& JG, int32_t yn, int32_t& count, std::vector<T>& list, const TJwwEntAttr& at) {
    JG.SetEntNo(yn, count);
    ++count;
    list.resize(static_cast<size_t>(count));
    T& e = list.back();
    e.att = at;
    return e;
}

// Stores one entity of kind `yn` (1 .. 15) with attributes `at`.
inline void Add(TJGdata& JG, int32_t yn, const TJwwEntAttr& at = Attr()) {
    switch (yn) {
        case kKindLine:
            Store(JG, yn, JG.EntLineN, JG.EntLine, at);
            break;
        case kKindCircle:
            Store(JG, yn, JG.EntCircN, JG.EntCirc, at);
            break;
        case kKindArc:
            Store(JG, yn, JG.EntArcN, JG.EntArc, at);
            break;
        case kKindText:
            Store(JG, yn, JG.EntTextN, JG.EntText, at);
            break;
        case kKindPoint:
            Store(JG, yn, JG.EntPntN, JG.EntPnt, at);
            break;
        case kKindMark:
            Store(JG, yn, JG.EntMarkN, JG.EntMark, at);
            break;
        case kKindDim:
            Store(JG, yn, JG.EntDimN, JG.EntDim, at);
            break;
        case kKindBlock:
            Store(JG, yn, JG.EntBlkN, JG.EntBlk, at);
            break;
        case kKindSld2:
            Store(JG, yn, JG.EntSld2N, JG.EntSld2, at);
            break;
        case kKindSld3:
            Store(JG, yn, JG.EntSld3N, JG.EntSld3, at);
            break;
        case kKindSld4:
            Store(JG, yn, JG.EntSld4N, JG.EntSld4, at);
            break;
        case kKindSldC:
            Store(JG, yn, JG.EntSldCN, JG.EntSldC, at);
            break;
        case kKindSldE:
            Store(JG, yn, JG.EntSldEN, JG.EntSldE, at);
            break;
        case kKindSldO:
            Store(JG, yn, JG.EntSldON, JG.EntSldO, at);
            break;
        default:
            Store(JG, yn, JG.EntSldGN, JG.EntSldG, at);
            break;
    }
}

}  // namespace jw::testing
