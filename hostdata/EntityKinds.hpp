// The one table from kind code (1 to 15) to the store's list and count, the
// growth rule of the lists, and the steps that store one entity. Everything
// that goes from an entity order entry to its entity, or adds an entity,
// goes through here; all of it is inline, so a lookup per entity costs a
// switch and an index.
#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "hostdata/JwwGaibu.hpp"

namespace jw::kinds {

// One row of the table: the count beside its list.
template <class T>
struct KindList {
    int32_t TJGdata::*count;
    GrowArray<T> TJGdata::*list;
};

// Row k - 1 is kind code k.
inline constexpr auto kTable =
    std::make_tuple(KindList<TJwwEntLine>{&TJGdata::EntLineN, &TJGdata::EntLine},
                    KindList<TJwwEntCircle>{&TJGdata::EntCircN, &TJGdata::EntCirc},
                    KindList<TJwwEntArc>{&TJGdata::EntArcN, &TJGdata::EntArc},
                    KindList<TJwwEntText>{&TJGdata::EntTextN, &TJGdata::EntText},
                    KindList<TJwwEntPnt>{&TJGdata::EntPntN, &TJGdata::EntPnt},
                    KindList<TJwwEntMark>{&TJGdata::EntMarkN, &TJGdata::EntMark},
                    KindList<TJwwEntDim>{&TJGdata::EntDimN, &TJGdata::EntDim},
                    KindList<TJwwEntBlk>{&TJGdata::EntBlkN, &TJGdata::EntBlk},
                    KindList<TJwwEntSld2>{&TJGdata::EntSld2N, &TJGdata::EntSld2},
                    KindList<TJwwEntSld3>{&TJGdata::EntSld3N, &TJGdata::EntSld3},
                    KindList<TJwwEntSld4>{&TJGdata::EntSld4N, &TJGdata::EntSld4},
                    KindList<TJwwEntSldC>{&TJGdata::EntSldCN, &TJGdata::EntSldC},
                    KindList<TJwwEntSldC>{&TJGdata::EntSldEN, &TJGdata::EntSldE},
                    KindList<TJwwEntSldD>{&TJGdata::EntSldON, &TJGdata::EntSldO},
                    KindList<TJwwEntSldD>{&TJGdata::EntSldGN, &TJGdata::EntSldG});

inline constexpr int32_t kFirst = kKindLine;
inline constexpr int32_t kLast = kKindSldG;
static_assert(std::tuple_size_v<decltype(kTable)> == kLast - kFirst + 1);

template <int32_t K>
using Kind = std::integral_constant<int32_t, K>;

// The list and the count of kind K in `d` (const when `d` is).
template <int32_t K, class Store>
constexpr auto& List(Store& d) {
    static_assert(K >= kFirst && K <= kLast);
    return d.*(std::get<K - 1>(kTable).list);
}
template <int32_t K, class Store>
constexpr auto& Count(Store& d) {
    static_assert(K >= kFirst && K <= kLast);
    return d.*(std::get<K - 1>(kTable).count);
}

// The record type of kind K.
template <int32_t K>
using Record =
    typename std::remove_cvref_t<decltype(List<K>(std::declval<TJGdata&>()))>::value_type;

// Calls f(Kind<k>{}) for the kind code `yn` and returns its result, or
// returns `otherwise` when `yn` is no kind code. f's result for every kind
// must convert to the type of `otherwise`.
template <class R, class F>
constexpr R VisitKind(int32_t yn, R otherwise, F&& f) {
    switch (yn) {
        case 1:
            return f(Kind<1>{});
        case 2:
            return f(Kind<2>{});
        case 3:
            return f(Kind<3>{});
        case 4:
            return f(Kind<4>{});
        case 5:
            return f(Kind<5>{});
        case 6:
            return f(Kind<6>{});
        case 7:
            return f(Kind<7>{});
        case 8:
            return f(Kind<8>{});
        case 9:
            return f(Kind<9>{});
        case 10:
            return f(Kind<10>{});
        case 11:
            return f(Kind<11>{});
        case 12:
            return f(Kind<12>{});
        case 13:
            return f(Kind<13>{});
        case 14:
            return f(Kind<14>{});
        case 15:
            return f(Kind<15>{});
        default:
            return otherwise;
    }
}

// Calls f(count, list) for the list of kind `yn` in `d`; false (and no call)
// when `yn` is no kind code.
template <class Store, class F>
constexpr bool WithKindList(Store& d, int32_t yn, F&& f) {
    return VisitKind(yn, false, [&](auto k) {
        f(Count<k()>(d), List<k()>(d));
        return true;
    });
}

// Calls f(Kind<k>{}) for every kind, in code order.
template <class F>
constexpr void ForEachKind(F&& f) {
    [&]<int32_t... I>(std::integer_sequence<int32_t, I...>) {
        (f(Kind<I + kFirst>{}), ...);
    }
    (std::make_integer_sequence<int32_t, kLast - kFirst + 1>{});
}

// The count of kind `yn`, 0 when `yn` is no kind code.
inline int32_t KindCount(const TJGdata& d, int32_t yn) {
    return VisitKind(yn, int32_t{0}, [&](auto k) { return Count<k()>(d); });
}

// The attributes of order entry `e`'s entity, or nullptr when the entry
// names no stored entity (no kind code, or an index outside the count or
// the list).
inline const TJwwEntAttr* AttrOf(const TJGdata& d, const TJwwEntNo& e) {
    return VisitKind(
        e.yn, static_cast<const TJwwEntAttr*>(nullptr), [&](auto k) -> const TJwwEntAttr* {
            const auto& list = List<k()>(d);
            if (e.no < 0 || e.no >= Count<k()>(d) || static_cast<size_t>(e.no) >= list.size())
                return nullptr;
            return &list[static_cast<size_t>(e.no)].att;
        });
}

// Growth rule of the lists: the count grows by one; at a new count of 1,
// 1001, 2001, ... the length becomes count + 999, the smallest multiple of
// 1000 that holds the count (new elements are zero values). Returns the new
// last element.
template <class T>
T& Grow(GrowArray<T>& v, int32_t& count) {
    ++count;
    if (count % 1000 == 1 || static_cast<size_t>(count) > v.size()) {
        v.resize(static_cast<size_t>((count + 999) / 1000) * 1000);
    }
    return v[static_cast<size_t>(count - 1)];
}

// Stores one entity of kind K: its order entry (SetEntNo with the kind's
// count before it), the list's growth, and its attributes from the current
// state (SetEntAttr). Returns the new element for the caller to fill.
template <int32_t K>
Record<K>& StoreEntity(TJGdata& d) {
    int32_t& count = Count<K>(d);
    d.SetEntNo(K, count);
    Record<K>& e = Grow(List<K>(d), count);
    d.SetEntAttr(e.att);
    return e;
}

}  // namespace jw::kinds
