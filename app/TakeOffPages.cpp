#include "app/TakeOffPages.hpp"

#include <algorithm>
#include <array>
#include <string_view>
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

// Name -> counts, one entry per distinct name, sorted only when written.
// The names are views of the store's texts, which outlive the count: no
// name is copied until it is written into the grid. An open-addressing
// table of entry numbers finds them.
class NameCounts {
  public:
    void Add(std::u16string_view name, int32_t lgrp) {
        NameCount& n = Find(name);
        ++n.all;
        ++total_.all;
        if (static_cast<uint32_t>(lgrp) < static_cast<uint32_t>(kGroups)) {
            ++n.group[static_cast<size_t>(lgrp)];
            ++total_.group[static_cast<size_t>(lgrp)];
        }
    }

    void WriteTo(TStringGrid& g, std::u16string_view nameTitle) const {
        // By the first eight code units packed into two numbers (taken when
        // the name came, while it was in the cache), then by the whole name:
        // the order of the code units either way.
        struct Key {
            uint64_t hi, lo;
            uint32_t i;
        };
        std::vector<Key> order;
        order.reserve(entries_.size());
        for (uint32_t i = 0; i < entries_.size(); ++i)
            order.push_back({entries_[i].prefix[0], entries_[i].prefix[1], i});
        std::sort(order.begin(), order.end(), [this](const Key& a, const Key& b) {
            if (a.hi != b.hi) return a.hi < b.hi;
            if (a.lo != b.lo) return a.lo < b.lo;
            return entries_[a.i].name < entries_[b.i].name;
        });
        g.SetSize(kNameGridCols, static_cast<int32_t>(order.size()) + 2);
        WriteHeader(g, nameTitle);
        int32_t r = 1;
        for (const Key& k : order) {
            const Entry& e = entries_[k.i];
            if (!e.name.empty()) g.Cells(0, r) = std::u16string(e.name);
            WriteCounts(g, r, e.n, false);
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

    struct Entry {
        std::u16string_view name;
        size_t hash = 0;
        std::array<uint64_t, 2> prefix{};  // code units 0 .. 3 and 4 .. 7, 0 past the end
        NameCount n;
    };

    static std::array<uint64_t, 2> Prefix(std::u16string_view name) {
        std::array<uint64_t, 2> key{};
        for (size_t k = 0; k < 8; ++k)
            key[k / 4] = key[k / 4] << 16 | (k < name.size() ? name[k] : 0u);
        return key;
    }

    NameCount& Find(std::u16string_view name) {
        const size_t h = std::hash<std::u16string_view>{}(name);
        if (slots_.empty()) slots_.assign(1024, 0);
        size_t mask = slots_.size() - 1;
        for (size_t at = h & mask;; at = (at + 1) & mask) {
            const uint32_t slot = slots_[at];
            if (slot == 0) break;
            Entry& e = entries_[slot - 1];
            if (e.hash == h && e.name == name) return e.n;
        }
        // A new name: the table at most half full.
        if (2 * (entries_.size() + 1) > slots_.size()) {
            slots_.assign(slots_.size() * 2, 0);
            mask = slots_.size() - 1;
            for (uint32_t i = 0; i < entries_.size(); ++i) Place(entries_[i].hash, i + 1, mask);
        }
        entries_.push_back({name, h, Prefix(name), {}});
        Place(h, static_cast<uint32_t>(entries_.size()), mask);
        return entries_.back().n;
    }
    void Place(size_t h, uint32_t slot, size_t mask) {
        size_t at = h & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // 0: free; else 1 + an index into entries_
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
