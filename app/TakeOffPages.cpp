#include "app/TakeOffPages.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/TakeOff.hpp"
#include "hostdata/EntityKinds.hpp"
#include "util/MyFunc.hpp"

namespace jw::app {

namespace {

constexpr int32_t kGroups = 16;
constexpr std::u16string_view kTotalTitle = u"合計";

// The counts of one name: all of them, and those in each layer group.
struct NameCount {
    int32_t all = 0;
    std::array<int32_t, kGroups> group{};
};

struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const noexcept {
        return std::hash<std::u16string_view>{}(s);
    }
};

// Name -> counts, one entry per distinct name; sorted only when written.
class NameCounts {
  public:
    void Add(std::u16string_view name, int32_t lgrp) {
        auto it = map_.find(name);
        if (it == map_.end()) it = map_.emplace(std::u16string(name), NameCount{}).first;
        NameCount& n = it->second;
        ++n.all;
        ++total_.all;
        if (static_cast<uint32_t>(lgrp) < static_cast<uint32_t>(kGroups)) {
            ++n.group[static_cast<size_t>(lgrp)];
            ++total_.group[static_cast<size_t>(lgrp)];
        }
    }

    void WriteTo(TStringGrid& g, std::u16string_view nameTitle) const {
        std::vector<const std::pair<const std::u16string, NameCount>*> rows;
        rows.reserve(map_.size());
        for (const auto& e : map_) rows.push_back(&e);
        // std::u16string's order is the order of its code units.
        std::sort(rows.begin(), rows.end(),
                  [](const auto* a, const auto* b) { return a->first < b->first; });
        g.SetSize(kNameGridCols, static_cast<int32_t>(rows.size()) + 2);
        WriteHeader(g, nameTitle);
        int32_t r = 1;
        for (const auto* e : rows) {
            g.Cells(0, r) = e->first;
            WriteCounts(g, r, e->second, false);
            ++r;
        }
        g.Cells(0, r) = std::u16string(kTotalTitle);
        WriteCounts(g, r, total_, true);
    }

    static void WriteHeader(TStringGrid& g, std::u16string_view nameTitle) {
        g.Cells(0, 0) = std::u16string(nameTitle);
        g.Cells(1, 0) = u"個数";
        for (int32_t k = 0; k < kGroups; ++k) {
            g.Cells(2 + k, 0) = std::u16string{u'[', HexDigitChar(k), u']'};
        }
    }

  private:
    static void WriteCounts(TStringGrid& g, int32_t r, const NameCount& n, bool every) {
        g.Cells(1, r) = IntToText(n.all);
        for (int32_t k = 0; k < kGroups; ++k) {
            const int32_t v = n.group[static_cast<size_t>(k)];
            if (v != 0 || every) g.Cells(2 + k, r) = IntToText(v);
        }
    }

    std::unordered_map<std::u16string, NameCount, ViewHash, std::equal_to<>> map_;
    NameCount total_;
};

constexpr std::u16string_view kBlockTitle = u"ブロック名";
constexpr std::u16string_view kTextTitle = u"文字";

constexpr std::array<std::u16string_view, 6> kLengthHeaders = {u"レイヤ", u"レイヤ名", u"線色",
                                                               u"線種",   u"本数",     u"長さ(m)"};
constexpr std::array<std::u16string_view, 5> kAreaHeaders = {u"レイヤ", u"レイヤ名", u"色", u"個数",
                                                             u"面積(㎡)"};

// Cells from row 0, every row as wide as the first, into a grid of that size.
void WriteCells(TStringGrid& g, const takeoff::TCells& cells) {
    const int32_t cols = cells.empty() ? 0 : static_cast<int32_t>(cells[0].size());
    g.SetSize(cols, static_cast<int32_t>(cells.size()));
    for (size_t r = 0; r < cells.size(); ++r) {
        for (size_t c = 0; c < cells[r].size() && c < static_cast<size_t>(cols); ++c) {
            if (!cells[r][c].empty())
                g.Cells(static_cast<int32_t>(c), static_cast<int32_t>(r)) = cells[r][c];
        }
    }
}

}  // namespace

struct TTakeOffCount::Impl {
    explicit Impl(const TJGdata& d) : JG(d) {}
    const TJGdata& JG;
    NameCounts blocks;
    NameCounts texts;
    takeoff::LengthTable lengths;
    takeoff::AreaTable areas;
};

TTakeOffCount::TTakeOffCount(const TJGdata& JG) : impl_(std::make_unique<Impl>(JG)) {}
TTakeOffCount::~TTakeOffCount() = default;

void TTakeOffCount::Count(int32_t from, int32_t to) {
    const TJGdata& d = impl_->JG;
    const auto& blks = kinds::List<kKindBlock>(d);
    const auto& txts = kinds::List<kKindText>(d);
    const uint32_t nBlk = static_cast<uint32_t>(std::max(kinds::Count<kKindBlock>(d), 0));
    const uint32_t nTxt = static_cast<uint32_t>(std::max(kinds::Count<kKindText>(d), 0));
    for (int32_t i = from; i < to; ++i) {
        const TJwwEntNo& e = d.EntNo[static_cast<size_t>(i)];
        const uint32_t no = static_cast<uint32_t>(e.no);
        if (e.yn == kKindBlock) {
            if (no >= nBlk || no >= blks.size()) continue;
            const TJwwEntBlk& b = blks[no];
            impl_->blocks.Add(b.nam, b.att.LGrp);
        } else if (e.yn == kKindText) {
            if (no >= nTxt || no >= txts.size()) continue;
            const TJwwEntText& t = txts[no];
            if (!t.st.empty()) impl_->texts.Add(t.st, t.att.LGrp);
        }
    }
    impl_->lengths.Add(d, from, to);
    impl_->areas.Add(d, from, to);
}

void TTakeOffCount::Finish(std::span<TStringGrid, kTakeOffGridCount> grids) const {
    impl_->blocks.WriteTo(grids[0], kBlockTitle);
    impl_->texts.WriteTo(grids[1], kTextTitle);
    WriteCells(grids[2], impl_->lengths.Cells(impl_->JG));
    WriteCells(grids[3], impl_->areas.Cells(impl_->JG));
}

void SetTakeOffDesignState(std::span<TStringGrid, kTakeOffGridCount> grids) {
    grids[0].SetSize(kNameGridCols, 2);
    grids[1].SetSize(kNameGridCols, 2);
    grids[2].SetSize(static_cast<int32_t>(kLengthHeaders.size()), 2);
    grids[3].SetSize(static_cast<int32_t>(kAreaHeaders.size()), 2);
}

std::u16string PageTitleFor(int32_t page, const TJGdata& JG) {
    if (page < 0 || page >= kPageCount) return {};
    const TPage& p = kPages[static_cast<size_t>(page)];
    std::u16string title(p.Title);
    const int32_t grid = p.Grid - kFirstTakeOffGrid;
    const std::u16string note = grid == 2   ? takeoff::LengthNote(JG)
                                : grid == 3 ? takeoff::AreaNote(JG)
                                            : std::u16string();
    // The note under the title, a sentence a line.
    for (size_t at = 0; at < note.size();) {
        size_t end = note.find(u'。', at);
        end = end == std::u16string::npos ? note.size() : end + 1;
        title += u'\n';
        title.append(note, at, end - at);
        at = end;
    }
    return title;
}

}  // namespace jw::app
