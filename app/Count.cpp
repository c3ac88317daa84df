/*
 * Fills the window's labels and grids with the counts of a store's entries. SetDesignState first
 * resets captions and grid sizes; CountElements then completes the captions, writes the titles and
 * steps through the entries in batches, polling for Escape ahead of each one. The closing Finish
 * calls receive the grids, after a full pass and a stopped one alike.
 */
#include "app/Count.hpp"

#include <algorithm>
#include <optional>

#include "app/CountEngine.hpp"
#include "app/TakeOffPages.hpp"
#include "util/MyFunc.hpp"

namespace jw::app {

namespace {

constexpr int32_t kPollEvery = 100;

void ShowStatus(const TCountView& view, std::u16string_view text) {
    if (view.ShowStatus) view.ShowStatus(text);
}

std::span<TStringGrid, kTakeOffGridCount> TakeOffGrids(TCountView& view) {
    return std::span<TStringGrid, kTakeOffGridCount>(view.SG.data() + kFirstTakeOffGrid,
                                                     kTakeOffGridCount);
}

void WriteTitles(TCountView& view) {
    for (size_t t = 0; t < kKindTables.size(); ++t) {
        TStringGrid& g = view.SG[t];
        // Column 0 is left to the row titles, so column c takes header c - 1. The ColCount test
        // keeps a narrower grid from being written past its edge.
        for (int32_t c = 1; c <= kKindCount && c < g.ColCount(); ++c) {
            g.Cells(c, 0) = std::u16string(kKindHeaders[static_cast<size_t>(c - 1)]);
        }
        kKindTables[t].WriteTitles(g);
    }
}

}  // namespace

TStoreCount::TStoreCount() : impl_(std::make_unique<engine::FollowedCounts>()) {}
// Defined here because destroying impl_ needs the complete FollowedCounts, which the header only
// declares.
TStoreCount::~TStoreCount() = default;

void TStoreCount::Follow(const TJGdata& JG) {
    impl_->Follow(JG);
}

void SetDesignState(TCountView& view) {
    for (size_t i = 0; i < view.Label.size(); ++i) {
        view.Label[i].Caption = std::u16string(kSummaryCaptions[i]);
    }
    for (size_t i = 0; i < kKindTables.size(); ++i) {
        view.SG[i].SetSize(kGridColCount, kKindTables[i].Rows);
    }
    SetTakeOffDesignState(TakeOffGrids(view));
}

void CountElements(const TJGdata& JG, TCountView& view, const TStoreCount* counted) {
    if (view.ShowFirstPage) view.ShowFirstPage();
    ShowStatus(view, u"要素数をカウントします");

    // The sizes are appended, so a second pass without SetDesignState in between would add them to
    // the captions again.
    for (int32_t i = 0; i < kLabelCount; ++i) {
        view.Label[static_cast<size_t>(i)].Caption += IntToText(LabelCount(JG, i));
    }
    WriteTitles(view);

    // Escape is polled before every hundred entries; the counts are those
    // of the entries before the poll that saw it.
    // The take-off pages first: on a large store their threads start now
    // and count while this thread counts the six pages.
    std::optional<TTakeOffCount> takeOff;
    if (view.TakeOffPages) takeOff.emplace(JG);
    engine::EntryCount count(JG, counted != nullptr ? counted->impl_.get() : nullptr);
    const std::u16string ofTotal = IntToText(JG.EntN);
    // Stays -1 when the loop runs to its end; otherwise it is the first entry left uncounted, so 0
    // means that nothing was counted.
    int32_t stoppedAt = -1;
    for (int32_t first = 0; first < count.Entries(); first += kPollEvery) {
        if (view.ShowStatus) {  // the text only for a window that shows it
            view.ShowStatus(u"要素数カウント中(ESC:中断)：" + IntToText(first + 1) + u"／" +
                            ofTotal);
        }
        if (EscapePressed()) {
            stoppedAt = first;
            if (takeOff) takeOff->Stop(first);
            break;
        }
        // The last batch may be short: 250 entries are counted as 0 to 99, 100 to 199 and 200 to
        // 249.
        const int32_t to = std::min(first + kPollEvery, count.Entries());
        count.Count(first, to);
        if (takeOff) takeOff->Count(first, to);
    }
    count.Finish(stoppedAt, std::span<TStringGrid, kGridCount>(view.SG.data(), kGridCount));
    if (takeOff) takeOff->Finish(stoppedAt, TakeOffGrids(view));

    ShowStatus(view, u"要素数をカウントしました");
}

}  // namespace jw::app
