#include "app/TakeOffPages.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/CountEngine.hpp"
#include "app/TakeOff.hpp"
#include "hostdata/EntityKinds.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::app {

namespace {

constexpr int32_t kGroups = 16;
constexpr int32_t kPollEvery = 100;
// Below this many entries the take-off is counted on the calling thread:
// starting threads costs more than it saves.
constexpr int32_t kThreadsFrom = 200000;
// The texts are shared out among at most this many threads.
constexpr int32_t kMaxTextShares = 4;

// The counts of a page's names together: all of them, and those in each
// layer group.
struct GroupCounts {
    int32_t all = 0;
    std::array<int32_t, kGroups> group{};
};

// The counts of one name. Most names lie in one layer group, so the
// name's count there is kept here; a name met in a second group moves its
// counts into a row of GroupCounts of its own (`many`).
struct NameCount {
    int32_t all = 0;
    int32_t inGroup = 0;  // the count in `group`
    int32_t group = -1;   // -1: none yet; kMany: see the row `many`
    int32_t many = 0;
    static constexpr int32_t kMany = -2;
};

void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// A hash of a name's code units, four at a time.
uint64_t NameHash(std::u16string_view name) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    size_t i = 0;
    for (; i + 4 <= name.size(); i += 4) {
        uint64_t w;
        std::memcpy(&w, name.data() + i, sizeof w);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    uint64_t w = 0;
    for (; i < name.size(); ++i) w = w << 16 | name[i];
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// A page of names in code-unit order with their counts, made when read.
class NameRows final : public TStringGrid::Source {
  public:
    explicit NameRows(std::u16string_view title) : title_(title) {}

    std::u16string Text(int32_t col, int32_t row) const override {
        if (row == 0) {
            if (col == 0) return std::u16string(title_);
            if (col == 1) return u"個数";
            return std::u16string{u'[', HexDigitChar(col - 2), u']'};
        }
        const bool total = row == Rows() - 1;
        if (total) {
            if (col == 0) return u"合計";
            return IntToText(col == 1 ? total_.all : total_.group[static_cast<size_t>(col - 2)]);
        }
        const uint32_t entry = order_[static_cast<size_t>(row - 1)];
        const NameCount& n = counts_[entry];
        if (col == 0) {
            const Span s = spans_[entry];
            return std::u16string(text_.data() + s.at, s.size);
        }
        if (col == 1) return IntToText(n.all);
        const int32_t g = col - 2;
        const int32_t v = n.group == NameCount::kMany
                              ? many_[static_cast<size_t>(n.many)].group[static_cast<size_t>(g)]
                          : n.group == g ? n.inGroup
                                         : 0;
        return v != 0 ? IntToText(v) : std::u16string();
    }
    int32_t Rows() const override { return static_cast<int32_t>(order_.size()) + 2; }
    // The first code unit of the name of row 1 + i, -1 for an empty name.
    int32_t FirstUnit(size_t i) const {
        const Span s = spans_[order_[i]];
        return s.size == 0 ? -1 : text_[s.at];
    }

    struct Span {
        size_t at;
        size_t size;
    };
    std::u16string_view title_;
    std::u16string text_;  // every name, one after the other, as they came
    std::vector<Span> spans_;
    std::vector<NameCount> counts_;
    std::vector<GroupCounts> many_;  // the counts of names met in several groups
    std::vector<uint32_t> order_;    // the names' entries in code-unit order
    GroupCounts total_;
};

// Which of `shares` threads counts a name: by its first code unit, so that
// each name's counts are one thread's and the threads' pages, each sorted,
// make one sorted page when taken a first code unit at a time.
size_t ShareOf(std::u16string_view name, size_t shares) {
    if (shares == 1 || name.empty()) return 0;
    return ((static_cast<uint32_t>(name[0]) * 2654435761u) >> 16) % shares;
}

// The pages of names counted by several threads as one page.
class MergedNames final : public TStringGrid::Source {
  public:
    explicit MergedNames(std::vector<std::shared_ptr<const NameRows>> pages)
        : pages_(std::move(pages)) {
        std::vector<size_t> at(pages_.size(), 0);
        for (;;) {
            int32_t best = INT32_MAX;
            size_t from = pages_.size();
            for (size_t p = 0; p < pages_.size(); ++p) {
                if (at[p] + 2 >= static_cast<size_t>(pages_[p]->Rows())) continue;
                const int32_t u = pages_[p]->FirstUnit(at[p]);
                if (u < best) best = u, from = p;
            }
            if (from == pages_.size()) break;
            const NameRows& page = *pages_[from];
            while (at[from] + 2 < static_cast<size_t>(page.Rows()) &&
                   page.FirstUnit(at[from]) == best) {
                rows_.push_back({static_cast<uint32_t>(from), static_cast<uint32_t>(at[from])});
                ++at[from];
            }
        }
        for (const auto& p : pages_) {
            total_.all += p->total_.all;
            for (size_t g = 0; g < total_.group.size(); ++g) total_.group[g] += p->total_.group[g];
        }
    }
    std::u16string Text(int32_t col, int32_t row) const override {
        if (row == 0) return pages_[0]->Text(col, 0);
        if (row == Rows() - 1) {
            if (col == 0) return u"合計";
            return IntToText(col == 1 ? total_.all : total_.group[static_cast<size_t>(col - 2)]);
        }
        const auto [page, i] = rows_[static_cast<size_t>(row - 1)];
        return pages_[page]->Text(col, static_cast<int32_t>(i) + 1);
    }
    int32_t Rows() const override { return static_cast<int32_t>(rows_.size()) + 2; }

  private:
    struct Row {
        uint32_t page, i;
    };
    std::vector<std::shared_ptr<const NameRows>> pages_;
    std::vector<Row> rows_;
    GroupCounts total_;
};

// Entries [first, last) of `keys`, equal in their first `depth` code units,
// sorted by their names in code-unit order: by the next eight code units
// packed into two numbers (0 past the end) and how many of them there are,
// then each run that goes on beyond them by the eight after. The top level
// first goes into buckets by the first code unit, each sorted in the cache.
constexpr size_t kStep = 8;
struct SortKey {
    uint64_t hi, lo;
    uint32_t more;  // code units from `depth` on, at most kStep + 1
    uint32_t entry;
    bool operator<(const SortKey& b) const {
        if (hi != b.hi) return hi < b.hi;
        if (lo != b.lo) return lo < b.lo;
        return more < b.more;
    }
    bool SameStep(const SortKey& b) const { return hi == b.hi && lo == b.lo && more == b.more; }
};
void SortNames(SortKey* first, SortKey* last, size_t depth, const std::u16string& text,
               const std::vector<NameRows::Span>& spans) {
    const auto rest = [&](const SortKey& k) {
        const NameRows::Span s = spans[k.entry];
        return std::u16string_view(text).substr(s.at + depth, s.size - depth);
    };
    if (depth >= 32 * kStep) {  // names this much alike: compared whole, no deeper steps
        std::sort(first, last,
                  [&](const SortKey& a, const SortKey& b) { return rest(a) < rest(b); });
        return;
    }
    // The names of a run below the top lie anywhere in the buffer: each
    // one is asked for from memory a few keys ahead.
    constexpr ptrdiff_t kAhead = 8;
    for (SortKey* k = first; k != last; ++k) {
        if (last - k > kAhead) {
            const NameRows::Span a = spans[k[kAhead].entry];
            Prefetch(text.data() + a.at + depth);
            if (last - k > 2 * kAhead) Prefetch(&spans[k[2 * kAhead].entry]);
        }
        const NameRows::Span s = spans[k->entry];
        const size_t left = s.size - depth;
        const char16_t* p = text.data() + s.at + depth;
        uint64_t w[2] = {0, 0};
        for (size_t j = 0; j < kStep; ++j) w[j / 4] = w[j / 4] << 16 | (j < left ? p[j] : 0u);
        k->hi = w[0];
        k->lo = w[1];
        k->more = static_cast<uint32_t>(std::min(left, kStep + 1));
    }
    const size_t n = static_cast<size_t>(last - first);
    if (n > 4096) {
        // By the first code unit into buckets, in place (a counting sort).
        std::vector<uint32_t> starts(65537, 0);
        for (SortKey* k = first; k != last; ++k) ++starts[(k->hi >> 48) + 1];
        for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        std::vector<SortKey> sorted(n);
        std::vector<uint32_t> at(starts.begin(), starts.end() - 1);
        for (SortKey* k = first; k != last; ++k) sorted[at[k->hi >> 48]++] = *k;
        std::copy(sorted.begin(), sorted.end(), first);
        for (size_t b = 0; b + 1 < starts.size(); ++b) {
            if (starts[b + 1] - starts[b] > 1) std::sort(first + starts[b], first + starts[b + 1]);
        }
    } else {
        std::sort(first, last);
    }
    for (SortKey* run = first; run != last;) {
        SortKey* end = run + 1;
        while (end != last && end->SameStep(*run)) ++end;
        // Distinct names that agree this far go on beyond: more == kStep + 1.
        if (end - run > 1) SortNames(run, end, depth + kStep, text, spans);
        run = end;
    }
}

// Name -> counts, one entry per distinct name, sorted only when the page is
// made. A new name is copied, while it is in the cache, into one buffer.
// Open addressing on a table at most half full; a slot holds the entry's
// number and the high half of its hash, so that a name is compared only
// with names of the same hash.
class NameCounts {
  public:
    // Names come in batches: each one's hash first, its slot asked for
    // from memory, then all of them counted.
    struct Pending {
        std::u16string_view name;
        uint64_t hash;
        int32_t lgrp;
    };
    void Ask(Pending& p) const {
        p.hash = NameHash(p.name);
        if (!slots_.empty()) Prefetch(&slots_[static_cast<size_t>(p.hash) & (slots_.size() - 1)]);
    }
    void Add(const Pending& p) {
        const std::u16string_view name = p.name;
        const int32_t lgrp = p.lgrp;
        NameRows& r = *rows_;
        NameCount& n = r.counts_[Find(name, p.hash)];
        ++n.all;
        ++r.total_.all;
        if (static_cast<uint32_t>(lgrp) >= static_cast<uint32_t>(kGroups)) return;
        ++r.total_.group[static_cast<size_t>(lgrp)];
        if (n.group == lgrp) {
            ++n.inGroup;
        } else if (n.group == -1) {
            n.group = lgrp;
            n.inGroup = 1;
        } else {
            if (n.group != NameCount::kMany) {
                n.many = static_cast<int32_t>(r.many_.size());
                r.many_.emplace_back().group[static_cast<size_t>(n.group)] = n.inGroup;
                n.group = NameCount::kMany;
            }
            ++r.many_[static_cast<size_t>(n.many)].group[static_cast<size_t>(lgrp)];
        }
    }

    // The page of the names so far; the counts start anew.
    std::shared_ptr<NameRows> TakePage(std::u16string_view title) {
        std::shared_ptr<NameRows> rows = std::move(rows_);
        rows_ = std::make_shared<NameRows>(title);
        slots_.clear();
        hashes_.clear();
        rows->title_ = title;
        std::vector<SortKey> keys(rows->spans_.size());
        for (uint32_t i = 0; i < keys.size(); ++i) keys[i].entry = i;
        SortNames(keys.data(), keys.data() + keys.size(), 0, rows->text_, rows->spans_);
        rows->order_.reserve(keys.size());
        for (const SortKey& k : keys) rows->order_.push_back(k.entry);
        return rows;
    }

  private:
    std::u16string_view NameOf(uint32_t i) const {
        const NameRows::Span s = rows_->spans_[i];
        return std::u16string_view(rows_->text_).substr(s.at, s.size);
    }

    uint32_t Find(std::u16string_view name, uint64_t h) {
        const uint32_t tag = static_cast<uint32_t>(h >> 32);
        if (slots_.empty()) slots_.assign(1024, 0);
        size_t mask = slots_.size() - 1;
        size_t at = static_cast<size_t>(h) & mask;
        for (;; at = (at + 1) & mask) {
            const uint64_t slot = slots_[at];
            if (slot == 0) break;
            const uint32_t i = static_cast<uint32_t>(slot) - 1;
            if (static_cast<uint32_t>(slot >> 32) == tag && NameOf(i) == name) return i;
        }
        // A new name: the table at most half full.
        if (2 * (hashes_.size() + 1) > slots_.size()) {
            slots_.assign(slots_.size() * 2, 0);
            mask = slots_.size() - 1;
            for (uint32_t i = 0; i < hashes_.size(); ++i) {
                size_t to = static_cast<size_t>(hashes_[i]) & mask;
                while (slots_[to] != 0) to = (to + 1) & mask;
                slots_[to] = hashes_[i] >> 32 << 32 | (i + 1);
            }
            at = static_cast<size_t>(h) & mask;
            while (slots_[at] != 0) at = (at + 1) & mask;
        }
        NameRows& r = *rows_;
        r.spans_.push_back({r.text_.size(), name.size()});
        r.text_.append(name);
        r.counts_.emplace_back();
        hashes_.push_back(h);
        slots_[at] = static_cast<uint64_t>(tag) << 32 | hashes_.size();
        return static_cast<uint32_t>(hashes_.size() - 1);
    }

    std::shared_ptr<NameRows> rows_ = std::make_shared<NameRows>(std::u16string_view());
    std::vector<uint64_t> hashes_;  // per entry
    std::vector<uint64_t> slots_;   // 0: free; else hash >> 32 << 32 | 1 + entry
};

constexpr std::u16string_view kBlockTitle = u"ブロック名";
constexpr std::u16string_view kTextTitle = u"文字";

// One take-off page: what it counts and the page it makes.
class Part {
  public:
    virtual ~Part() = default;
    // Counts the entities of order entries [from, to), the next stretch.
    virtual void Count(const TJGdata& JG, int32_t from, int32_t to) = 0;
    // Makes the page of what was counted (sorted).
    virtual void Prepare(const TJGdata& JG) = 0;
    // The grid shows the page made.
    void Show(TStringGrid& g) const { g.SetSource(cols_, page_); }
    // The page of names made, for a part that counts names.
    virtual std::shared_ptr<const NameRows> Names() const { return nullptr; }

  protected:
    int32_t cols_ = 0;
    std::shared_ptr<const TStringGrid::Source> page_;
};

template <int32_t K>
class NamePart final : public Part {
    static constexpr size_t kBatch = 16;

  public:
    // Counts the names that fall to `share` of `shares` threads.
    NamePart(size_t share, size_t shares) : share_(share), shares_(shares) {}
    void Count(const TJGdata& JG, int32_t from, int32_t to) override {
        const auto& list = kinds::List<K>(JG);
        const uint32_t n = static_cast<uint32_t>(
            std::min<size_t>(static_cast<size_t>(std::max(kinds::Count<K>(JG), 0)), list.size()));
        std::array<NameCounts::Pending, kBatch> batch;
        size_t pending = 0;
        const auto flush = [&] {
            for (size_t k = 0; k < pending; ++k) names_.Ask(batch[k]);
            for (size_t k = 0; k < pending; ++k) names_.Add(batch[k]);
            pending = 0;
        };
        for (int32_t i = from; i < to; ++i) {
            const TJwwEntNo& e = JG.EntNo[static_cast<size_t>(i)];
            if (e.yn != K || static_cast<uint32_t>(e.no) >= n) continue;
            const auto& r = list[static_cast<size_t>(e.no)];
            std::u16string_view name;
            if constexpr (K == kKindBlock) {
                name = r.nam;
            } else {
                name = r.st;
            }
            if (K == kKindText && name.empty()) continue;
            if (ShareOf(name, shares_) != share_) continue;
            batch[pending++] = {name, 0, r.att.LGrp};
            if (pending == kBatch) flush();
        }
        flush();
    }
    void Prepare(const TJGdata&) override {
        names_page_ = names_.TakePage(K == kKindBlock ? kBlockTitle : kTextTitle);
        cols_ = kNameGridCols;
        page_ = names_page_;
    }
    std::shared_ptr<const NameRows> Names() const override { return names_page_; }

  private:
    size_t share_, shares_;
    NameCounts names_;
    std::shared_ptr<const NameRows> names_page_;
};

template <class Table, int32_t Cols>
class SumPart final : public Part {
  public:
    void Count(const TJGdata& JG, int32_t from, int32_t to) override { table_.Add(JG, from, to); }
    void Prepare(const TJGdata& JG) override {
        page_ = table_.Page(JG);
        cols_ = Cols;
    }

  private:
    Table table_;
};

// The parts: the block names, the texts in `textShares` shares, the
// lengths, the areas; each with its grid.
struct PartOf {
    size_t grid;
    std::unique_ptr<Part> part;
};
std::unique_ptr<Part> MakePart(size_t grid, size_t share, size_t shares) {
    switch (grid) {
        case 0:
            return std::make_unique<NamePart<kKindBlock>>(0, 1);
        case 1:
            return std::make_unique<NamePart<kKindText>>(share, shares);
        case 2:
            return std::make_unique<SumPart<takeoff::LengthTable, takeoff::kLengthCols>>();
        default:
            return std::make_unique<SumPart<takeoff::AreaTable, takeoff::kAreaCols>>();
    }
}

}  // namespace

// On a large store the parts are counted on threads of their own while the
// calling thread counts the six pages, and then by that thread too: each
// takes the next part, counts all of its entries in order (so its running
// sums are those of one thread in EntNo's order) a stretch at a time, and
// stops early at `limit`, the poll that saw Escape. A part that went past
// that poll, or whose thread failed, is counted again here up to the poll.
struct TTakeOffCount::Impl {
    explicit Impl(const TJGdata& d) : JG(d), stored(engine::StoredEntries(d)) {}
    const TJGdata& JG;
    const int32_t stored;
    size_t textShares = 1;
    // The longest first: the texts' shares, the lengths, the rest.
    std::vector<PartOf> parts;
    std::vector<int32_t> done;  // entries counted, written by the part's thread
    std::vector<char> failed;
    std::atomic<int32_t> limit{0};
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;

    void MakeParts() {
        parts.clear();
        for (size_t k = 0; k < textShares; ++k) parts.push_back({1, MakePart(1, k, textShares)});
        for (const size_t grid : {size_t{2}, size_t{0}, size_t{3}})
            parts.push_back({grid, MakePart(grid, 0, 1)});
        done.assign(parts.size(), 0);
        failed.assign(parts.size(), 0);
    }

    void Work() noexcept {
        for (size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < parts.size();) {
            try {
                if (engine::SecondHalfSeam() == CountSeam::SecondHalf::Throws)
                    throw std::runtime_error("test");
                int32_t from = 0;
                for (; from < stored && from < limit.load(std::memory_order_relaxed);
                     from += kPollEvery) {
                    parts[p].part->Count(JG, from, std::min(from + kPollEvery, stored));
                }
                done[p] = std::min(from, stored);
                parts[p].part->Prepare(JG);
            } catch (...) {
                failed[p] = 1;
            }
        }
    }
};

TTakeOffCount::TTakeOffCount(const TJGdata& JG) : impl_(std::make_unique<Impl>(JG)) {
    Impl& m = *impl_;
    m.limit.store(m.stored, std::memory_order_relaxed);
    const int32_t cpus = platform::UsableCpus();
    const bool threaded = m.stored >= kThreadsFrom && cpus >= 2;
    // With processors to spare the texts, the longest part, are shared out.
    if (threaded) m.textShares = static_cast<size_t>(std::clamp(cpus - 4, 1, kMaxTextShares));
    m.MakeParts();
    if (!threaded) return;
    const size_t threads = std::min(m.parts.size(), static_cast<size_t>(cpus - 1));
    try {
        if (engine::SecondHalfSeam() == CountSeam::SecondHalf::NoThread) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        for (size_t t = 0; t < threads; ++t) m.threads.emplace_back([&m]() noexcept { m.Work(); });
    } catch (const std::system_error&) {
        // The threads that started take all the parts; with none, this
        // thread counts them.
    }
}

TTakeOffCount::~TTakeOffCount() {
    impl_->limit.store(0, std::memory_order_relaxed);
    for (std::thread& t : impl_->threads) t.join();
}

void TTakeOffCount::Count(int32_t from, int32_t to) {
    if (!impl_->threads.empty()) return;
    for (const PartOf& p : impl_->parts) p.part->Count(impl_->JG, from, to);
}

void TTakeOffCount::Stop(int32_t at) {
    impl_->limit.store(at, std::memory_order_relaxed);
}

void TTakeOffCount::Finish(int32_t stoppedAt, std::span<TStringGrid, kTakeOffGridCount> grids) {
    Impl& m = *impl_;
    const bool threaded = !m.threads.empty();
    // The six pages are done: this thread takes the parts no thread has
    // taken yet.
    if (threaded) m.Work();
    for (std::thread& t : m.threads) t.join();
    m.threads.clear();
    const int32_t end = stoppedAt < 0 ? m.stored : stoppedAt;
    std::vector<std::shared_ptr<const NameRows>> texts;
    for (size_t p = 0; p < m.parts.size(); ++p) {
        PartOf& part = m.parts[p];
        if (!threaded || m.failed[p] != 0 || m.done[p] != end) {
            if (threaded) {
                part.part = MakePart(part.grid, texts.size(), m.textShares);
                for (int32_t from = 0; from < end; from += kPollEvery)
                    part.part->Count(m.JG, from, std::min(from + kPollEvery, end));
            }
            part.part->Prepare(m.JG);
        }
        if (part.grid == 1 && m.textShares > 1) {
            texts.push_back(part.part->Names());
        } else {
            part.part->Show(grids[part.grid]);
        }
    }
    if (m.textShares > 1) {
        const auto page = std::make_shared<MergedNames>(std::move(texts));
        grids[1].SetSource(kNameGridCols, page);
    }
}

void SetTakeOffDesignState(std::span<TStringGrid, kTakeOffGridCount> grids) {
    grids[0].SetSize(kNameGridCols, 2);
    grids[1].SetSize(kNameGridCols, 2);
    grids[2].SetSize(takeoff::kLengthCols, 2);
    grids[3].SetSize(takeoff::kAreaCols, 2);
}

int32_t TakeOffColWidth(int32_t grid, int32_t col) {
    switch (grid) {
        case 0:
        case 1:
            return col == 0 ? 120 : 0;  // the name or text
        case 2: {                       // レイヤ レイヤ名 線色 線種 本数 長さ(m)
            constexpr int32_t widths[] = {0, 80, 56, 56, 0, 72};
            return col >= 0 && col < 6 ? widths[col] : 0;
        }
        case 3: {  // レイヤ レイヤ名 色 個数 面積(㎡)
            constexpr int32_t widths[] = {0, 80, 124, 0, 72};
            return col >= 0 && col < 5 ? widths[col] : 0;
        }
        default:
            return 0;
    }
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
