#include "app/CountEngine.hpp"

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::app::engine {

namespace {

constexpr int32_t kAhead = 64;  // entities counted ahead of their memory fetch

// From this many entries on, a second thread counts the second half.
constexpr int32_t kTwoThreadsFrom = 200000;
constexpr int32_t kPollEvery = 100;

void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    if (p != nullptr) __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace

int32_t StoredEntries(const TJGdata& JG) {
    return static_cast<int32_t>(
        std::min<size_t>(JG.EntNo.size(), static_cast<size_t>(std::max<int32_t>(JG.EntN, 0))));
}

KindLists::KindLists(const TJGdata& d) {
    kinds::ForEachKind([&](auto k) {
        const auto& list = kinds::List<k()>(d);
        const int32_t count = kinds::Count<k()>(d);
        Row& r = rows_[static_cast<size_t>(k())];
        r.limit = static_cast<uint32_t>(
            std::min<size_t>(list.size(), static_cast<size_t>(std::max(count, 0))));
        if (r.limit > 0) r.first = reinterpret_cast<const char*>(&list[0].att);
        r.stride = sizeof(list[0]);
    });
}

// ---- Counts ----

// Pages straight from the system, zero until written: from the C library's
// heap they might be cleared byte by byte first.
Counts::Counts(int32_t rows)
    : rows_(rows),
      block_(pages::Allocate(static_cast<size_t>(rows) * kKindCount * sizeof(int32_t))),
      n_(static_cast<int32_t*>(block_.data())),
      marked_(static_cast<size_t>(rows) / kChunk + 1) {}

void Counts::Sum(const TRowSum& s) {
    std::array<int32_t, kKindCount> sum{};
    for (int32_t r = s.First; r <= s.Last; ++r) {
        if (!Marked(r)) {
            r = (r / kChunk + 1) * kChunk - 1;  // the next run
            continue;
        }
        const int32_t* row = Row(r);
        for (size_t c = 0; c < sum.size(); ++c) sum[c] += row[c];
    }
    std::copy(sum.begin(), sum.end(), Row(s.Into));
    marked_[static_cast<size_t>(s.Into) / kChunk] = 1;
}

void Counts::AddFrom(const Counts& o) {
    for (size_t chunk = 0; chunk < o.marked_.size(); ++chunk) {
        if (o.marked_[chunk] == 0) continue;
        const int32_t first = static_cast<int32_t>(chunk) * kChunk;
        const int32_t end = std::min(first + kChunk, rows_);
        for (int32_t r = first; r < end; ++r) {
            const int32_t* from = o.n_ + static_cast<size_t>(r) * kKindCount;
            int32_t* to = Row(r);
            for (int32_t c = 0; c < kKindCount; ++c) to[c] += from[c];
        }
        marked_[chunk] = 1;
    }
}

void Counts::WriteTo(TStringGrid& g, const TKindTable& t) const {
    const auto isSum = [&t](int32_t r) {
        return std::any_of(t.Sums.begin(), t.Sums.end(),
                           [r](const TRowSum& s) { return s.Into == r; });
    };
    const int32_t rows = std::min(rows_, g.RowCount());
    for (int32_t r = 1; r < rows; ++r) {
        // A run where no count landed holds no sum either (Sum marks it).
        if (!t.EveryRowShown && !Marked(r)) {
            r = (r / kChunk + 1) * kChunk - 1;  // the next run
            continue;
        }
        const bool show = t.EveryRowShown || isSum(r);
        for (int32_t c = 1; c <= kKindCount; ++c) {
            const int32_t v = At(r, c);
            if (v != 0 || show) g.Cells(c, r) = IntToText(v);
        }
    }
}

// ---- TableCounts ----

TableCounts::TableCounts() {
    for (size_t i = 0; i < counts_.size(); ++i)
        counts_[i] = std::make_unique<Counts>(kKindTables[i].Rows);
}

void TableCounts::CountEntries(const TJGdata& JG, const KindLists& lists, int32_t from,
                               int32_t to) {
    for (int32_t m = from; m < to; ++m) {
        // The entities lie in fifteen lists; fetching ahead hides the
        // memory's latency.
        if (m + kAhead < to) Prefetch(lists.AttrOf(JG.EntNo[static_cast<size_t>(m + kAhead)]));
        const TJwwEntNo& e = JG.EntNo[static_cast<size_t>(m)];
        const TJwwEntAttr* at = lists.AttrOf(e);
        if (at == nullptr) continue;
        AddEntity(*at, KindColumn(e.yn), std::make_index_sequence<kKindTables.size()>());
    }
}

void TableCounts::AddFrom(const TableCounts& o) {
    for (size_t i = 0; i < counts_.size(); ++i) counts_[i]->AddFrom(*o.counts_[i]);
}

void TableCounts::Finish(std::span<TStringGrid, kGridCount> grids) {
    for (size_t i = 0; i < counts_.size(); ++i) {
        for (const TRowSum& s : kKindTables[i].Sums) counts_[i]->Sum(s);
        counts_[i]->WriteTo(grids[i], kKindTables[i]);
    }
}

// ---- FollowedCounts ----

void FollowedCounts::Follow(const TJGdata& JG) {
    if (lost) return;
    const int32_t stored = StoredEntries(JG);
    if (store == nullptr) {
        store = &JG;  // from the first call on, the whole store is counted
    } else if (store != &JG || stored < entries ||
               JG.Generation() - generation != static_cast<uint64_t>(stored - entries)) {
        // Not the store it followed, or that store changed otherwise than by
        // storing one entity per generation: entities dropped, replaced.
        lost = true;
        return;
    }
    if (stored > entries) counts.CountEntries(JG, KindLists(JG), entries, stored);
    entries = stored;
    generation = JG.Generation();
}

// ---- EntryCount ----

namespace {
std::atomic<CountSeam::SecondHalf> gSecondHalf{CountSeam::SecondHalf::Works};
}  // namespace

CountSeam::SecondHalf SecondHalfSeam() noexcept {
    return gSecondHalf.load(std::memory_order_relaxed);
}

}  // namespace jw::app::engine

void jw::app::CountSeam::SetSecondHalf(SecondHalf how) noexcept {
    engine::gSecondHalf.store(how, std::memory_order_relaxed);
}

namespace jw::app::engine {

EntryCount::EntryCount(const TJGdata& JG, const FollowedCounts* followed)
    : JG_(JG), followed_(followed), lists_(JG), stored_(StoredEntries(JG)), half_(stored_) {
    // Counts made while this store was read stand for it only when they
    // followed this very store up to its present generation.
    if (followed_ != nullptr && followed_->StandsFor(JG)) {
        half_ = 0;  // counted already
        return;
    }
    followed_ = nullptr;
    // A second thread pays only with a processor of its own to run on; when
    // none can be started, or its counts find no memory, this one counts
    // all. Nothing the second thread does escapes it: a failure there leaves
    // its half to this thread, after the polls.
    if (stored_ < kTwoThreadsFrom || platform::UsableCpus() < 2) return;
    const CountSeam::SecondHalf how = SecondHalfSeam();
    try {
        if (how == CountSeam::SecondHalf::NoThread) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        second_.emplace();
        half_ = stored_ / 2 / kPollEvery * kPollEvery;
        helper_ = std::thread([this, how]() noexcept {
            try {
                if (how == CountSeam::SecondHalf::Throws) throw std::runtime_error("test");
                second_->CountEntries(JG_, lists_, half_, stored_);
            } catch (...) {
                secondFailed_ = true;
            }
        });
    } catch (const std::system_error&) {
        half_ = stored_;  // no thread to be had
        second_.reset();
    } catch (const std::bad_alloc&) {
        half_ = stored_;
        second_.reset();
    }
}

EntryCount::~EntryCount() {
    if (helper_.joinable()) helper_.join();
}

void EntryCount::Count(int32_t from, int32_t to) {
    if (from < half_) counts_.CountEntries(JG_, lists_, from, std::min(to, half_));
}

void EntryCount::Finish(int32_t stoppedAt, std::span<TStringGrid, kGridCount> grids) {
    if (helper_.joinable()) helper_.join();
    // Escape in the first half drops the second's counts; in the second,
    // they are dropped too and this thread counts up to the poll that saw
    // it. Counts made while this store was read stand for both halves, and
    // are dropped likewise.
    if (followed_ != nullptr) {
        if (stoppedAt < 0) {
            counts_.AddFrom(followed_->counts);
        } else {
            counts_.CountEntries(JG_, lists_, 0, stoppedAt);
        }
    } else if (second_) {
        const int32_t end = stoppedAt < 0 ? stored_ : stoppedAt;
        if (stoppedAt < 0 && !secondFailed_) {
            counts_.AddFrom(*second_);
        } else if (end > half_) {
            counts_.CountEntries(JG_, lists_, half_, end);
        }
    }
    counts_.Finish(grids);
}

}  // namespace jw::app::engine
