// The counting pass: fills the thirteen summary labels of page 1, the
// count grids SG1 to SG5 and the take-off grids SG6 to SG9 from the store's
// entity order list. What each grid
// counts is in app/CountTables.hpp; how it is counted fast, in
// app/CountEngine.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/Controls.hpp"
#include "app/CountTables.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app {

namespace engine {
struct FollowedCounts;
}

// The part of the window that the counting pass and the page export work on.
// Label[0] is Label1 ... Label[12] is Label13; SG[0] is SG1 ... SG[8] is SG9
// (SG6 .. SG9: app/TakeOffPages.hpp).
struct TCountView {
    std::array<TLabel, kLabelCount> Label;
    std::array<TStringGrid, kViewGridCount> SG;

    // Sets the caption of LabelM and repaints it at once (the pass does not
    // let the message loop run). May be left empty.
    std::function<void(std::u16string_view)> ShowStatus;
    // Makes TabSheet1 the active page. May be left empty.
    std::function<void()> ShowFirstPage;
    // Whether the pass fills the take-off grids; when false (a caller that
    // shows only pages 1 to 6) they stay in their design state.
    bool TakeOffPages = true;
};

// The window's design state: the thirteen design captions, every kind grid
// 14 columns wide with its design row count, the take-off grids with a title
// row and a 合計 row, and all cells empty. The two
// callbacks are left as they are.
void SetDesignState(TCountView& view);

// The counting pass. Expects the view in its design state (captions as
// designed, every cell empty): it appends the list sizes to the captions and
// writes every title, count, subtotal and total cell, then the take-off
// grids over the same entries. Polls EscapePressed
// before entries 0, 100, 200, ...; when Escape is down the remaining entries
// stay uncounted and the totals are made over the partial counts. A large
// store is counted on two threads when the process may run on two
// processors, with the same polls and the same cells; `counted`, when it
// followed this store up to its present state, spares the pass.
// A layer group or layer outside 0 .. 15 has no SG1 row: such an entity is
// left out of SG1 (and so of SG2) but counted in SG3, SG4 and SG5.
class TStoreCount;
void CountElements(const TJGdata& JG, TCountView& view, const TStoreCount* counted = nullptr);

// The counts of a store's entities, made while the store is read: block by
// block, each block's entities while they are still in the cache, instead of
// in a pass over the whole store afterwards. It knows the store it follows
// by its address and its generation (TJGdata::Generation): CountElements
// takes its counts, with the same polls and the same cells, only for that
// store and only while nothing in it has changed since the last Follow;
// for any other store, or once the store changed otherwise than by storing
// entities between two Follows, it counts the store itself.
class TStoreCount {
  public:
    TStoreCount();
    ~TStoreCount();
    TStoreCount(const TStoreCount&) = delete;
    TStoreCount& operator=(const TStoreCount&) = delete;

    // Counts the entities stored since the last call (for OpenTempFile's
    // afterBlock); the first call counts all the store holds.
    void Follow(const TJGdata& JG);

  private:
    friend void CountElements(const TJGdata& JG, TCountView& view, const TStoreCount* counted);
    std::unique_ptr<engine::FollowedCounts> impl_;
};

// Tests: how the second thread of the two-halves count fares, for every
// count from now on (Works: as it is).
namespace CountSeam {
enum class SecondHalf : uint8_t {
    Works,
    NoThread,  // it cannot be started, as where no thread can be made
    Throws,    // it throws before it counts
};
void SetSecondHalf(SecondHalf how) noexcept;
}  // namespace CountSeam

}  // namespace jw::app
