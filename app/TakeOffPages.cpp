#include "app/TakeOffPages.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// Pages 9 and 10 until their tables are wired: the title row and a 合計 row.
constexpr std::array<std::u16string_view, 6> kLengthHeaders = {u"レイヤ", u"レイヤ名", u"線色",
                                                               u"線種",   u"本数",     u"長さ(m)"};
constexpr std::array<std::u16string_view, 5> kAreaHeaders = {u"レイヤ", u"レイヤ名", u"色", u"個数",
                                                             u"面積(㎡)"};

template <size_t N>
void WriteEmptyTable(TStringGrid& g, const std::array<std::u16string_view, N>& headers,
                     std::initializer_list<std::pair<int32_t, std::u16string_view>> totals) {
    g.SetSize(static_cast<int32_t>(N), 2);
    for (size_t c = 0; c < N; ++c) g.Cells(static_cast<int32_t>(c), 0) = std::u16string(headers[c]);
    g.Cells(0, 1) = std::u16string(kTotalTitle);
    for (const auto& [col, text] : totals) g.Cells(col, 1) = std::u16string(text);
}

void WriteLengthAndArea(std::span<TStringGrid, kTakeOffGridCount> grids) {
    WriteEmptyTable(grids[2], kLengthHeaders, {{4, u"0"}, {5, u"0.000"}});
    WriteEmptyTable(grids[3], kAreaHeaders, {{3, u"0"}, {4, u"0.00"}});
}

}  // namespace

struct TTakeOffCount::Impl {
    explicit Impl(const TJGdata& d) : JG(d) {}
    const TJGdata& JG;
    NameCounts blocks;
    NameCounts texts;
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
}

void TTakeOffCount::Finish(std::span<TStringGrid, kTakeOffGridCount> grids) const {
    impl_->blocks.WriteTo(grids[0], kBlockTitle);
    impl_->texts.WriteTo(grids[1], kTextTitle);
    WriteLengthAndArea(grids);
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
    if (grid == 3) title += u"（円・円周・円環ソリッドは形が定まらず面積空欄）";
    if ((grid == 2 || grid == 3) && JG.Zusun) title += u"（図寸×縮尺で実寸）";
    return title;
}

}  // namespace jw::app
