// The take-off pages after the six count pages: block references by name
// (SG6), texts (SG7), line lengths (SG8) and solid areas (SG9). The counting
// pass feeds them the same stretches of the entity order list as the kind
// tables, between the same Escape polls, and shows them after the six: each
// grid reads its cells from the counted rows when they are read.
//
// SG6 and SG7: a title row (name or text, 個数, [0] .. [F]), one row per
// distinct block name or text in code-unit order, and a last row 合計. A
// name row shows its count in each layer-group column, or an empty cell; the
// 合計 row writes every number, 0 included. Every block reference counts, an
// empty name too; a text of length 0 is left out, dimension texts are not
// texts here. An entity whose layer group lies outside 0 .. 15 counts in
// 個数 only. The counts are kept per distinct name, not per entity.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/Controls.hpp"
#include "app/CountTables.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app {

inline constexpr int32_t kNameGridCols = 18;  // name, 個数, [0] .. [F]

class TTakeOffCount {
  public:
    // On a large store, with processors to spare, the four pages are
    // counted on threads of their own from here on, each in the entity
    // order list's order (the texts shared out by their first code unit).
    explicit TTakeOffCount(const TJGdata& JG);
    ~TTakeOffCount();
    TTakeOffCount(const TTakeOffCount&) = delete;
    TTakeOffCount& operator=(const TTakeOffCount&) = delete;

    // Counts the entities of order entries [from, to), the next stretch
    // (nothing when threads count them).
    void Count(int32_t from, int32_t to);
    // Escape was seen before entry `at`: the counts stop there.
    void Stop(int32_t at);
    // The four take-off grids show what was counted up to `stoppedAt` (all
    // entries when it is -1): sized, their cells made when read.
    void Finish(int32_t stoppedAt, std::span<TStringGrid, kTakeOffGridCount> grids);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The take-off grids' design state: the width of each, a title row and a
// 合計 row, every cell empty.
void SetTakeOffDesignState(std::span<TStringGrid, kTakeOffGridCount> grids);

// The width in pixels that column `col` of take-off grid `grid` (0 .. 3)
// starts with, wide enough for what it usually holds (a name, a layer name,
// an RGB value, a length); 0 where the grids' common width does.
int32_t TakeOffColWidth(int32_t grid, int32_t col);

// The caption of page `page`'s title panel (kPages) for the drawing: the
// page's title, then the notes that belong to it (lengths and areas scaled
// from paper dimensions; the round solids' empty area), each on a line of
// its own after a '\n'.
std::u16string PageTitleFor(int32_t page, const TJGdata& JG);

}  // namespace jw::app
