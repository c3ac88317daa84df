// How the counting pass counts fast: the counts of every kind table with
// marks on the runs of rows where counts landed, the entities' attributes
// found by a table of strides and fetched ahead, a large store counted in
// two halves at once, and the counts made while a store is read. What is
// counted, and where, is the tables' (app/CountTables.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "app/Count.hpp"
#include "app/CountTables.hpp"
#include "hostdata/EntityKinds.hpp"
#include "util/PageBlock.hpp"

namespace jw::app::engine {

// The order entries a count of `JG` covers: EntN, within what EntNo holds.
int32_t StoredEntries(const TJGdata& JG);

// kinds::AttrOf by table rather than by a switch on the kind, which the
// kinds in their mixed order would mispredict: where the attributes of
// element 0 of each list lie, the record size and the stored count.
class KindLists {
  public:
    explicit KindLists(const TJGdata& d);
    // The attributes of entry e's entity; nullptr when it names none.
    const TJwwEntAttr* AttrOf(const TJwwEntNo& e) const {
        if (static_cast<uint32_t>(e.yn) >= rows_.size()) return nullptr;
        const Row& r = rows_[static_cast<size_t>(e.yn)];
        if (static_cast<uint32_t>(e.no) >= r.limit) return nullptr;
        return reinterpret_cast<const TJwwEntAttr*>(r.first + static_cast<size_t>(e.no) * r.stride);
    }

  private:
    struct Row {
        const char* first = nullptr;
        size_t stride = 0;
        uint32_t limit = 0;  // 0 for row 0, which is no kind
    };
    std::array<Row, kinds::kLast + 1> rows_{};
};

// Integer counts of one table, rows x 13 kind columns; column 1 is index 0.
// SG5 has 30,003 rows, of which a drawing reaches a handful: each run of
// kChunk rows is marked when a count lands in it, so that sums and writes
// pass over the unmarked runs without reading them.
class Counts {
  public:
    explicit Counts(int32_t rows);
    Counts(const Counts&) = delete;
    Counts& operator=(const Counts&) = delete;

    void Add(int32_t row, int32_t col) {
        ++n_[static_cast<size_t>(row) * kKindCount + static_cast<size_t>(col - 1)];
        marked_[static_cast<size_t>(row) / kChunk] = 1;
    }
    int32_t At(int32_t row, int32_t col) const {
        return n_[static_cast<size_t>(row) * kKindCount + static_cast<size_t>(col - 1)];
    }
    // Sums rows [s.First, s.Last] of every column into row s.Into.
    void Sum(const TRowSum& s);
    // Adds the counts of `o`, a table of the same rows.
    void AddFrom(const Counts& o);
    // Writes the counts into the grid: a count of 0 is an empty cell
    // unless the row is to show it.
    void WriteTo(TStringGrid& g, const TKindTable& t) const;

  private:
    static constexpr int32_t kChunk = 64;
    int32_t* Row(int32_t r) { return n_ + static_cast<size_t>(r) * kKindCount; }
    bool Marked(int32_t r) const { return marked_[static_cast<size_t>(r) / kChunk] != 0; }

    int32_t rows_;
    pages::Block block_;
    int32_t* n_;                   // block_'s counts
    std::vector<uint8_t> marked_;  // per run of kChunk rows: 1 once a count lands in it
};

// The counts of every kind table.
class TableCounts {
  public:
    TableCounts();
    // Counts the entities of order entries [from, to).
    void CountEntries(const TJGdata& JG, const KindLists& lists, int32_t from, int32_t to);
    void AddFrom(const TableCounts& o);
    // Makes each table's sums and writes it into its grid.
    void Finish(std::span<TStringGrid, kGridCount> grids);

  private:
    template <size_t... I>
    void AddEntity(const TJwwEntAttr& at, int32_t col, std::index_sequence<I...>) {
        // Each table's row map is known here, so each is inlined.
        (AddTo<I>(at, col), ...);
    }
    template <size_t I>
    void AddTo(const TJwwEntAttr& at, int32_t col) {
        const int32_t row = kKindTables[I].RowOf(at);
        if (row > 0) counts_[I]->Add(row, col);
    }

    std::array<std::unique_ptr<Counts>, kGridCount> counts_;
};

// The counts of a store's entities made while it is read. They stand for
// the store at `store` while its generation is `generation`: they are those
// of its first `entries` order entries, which are all it holds then.
struct FollowedCounts {
    TableCounts counts;
    const TJGdata* store = nullptr;  // none before the first Follow
    uint64_t generation = 0;
    int32_t entries = 0;  // order entries counted
    bool lost = false;    // another store, or a change other than entities stored

    // Counts the entities stored since the last call.
    void Follow(const TJGdata& JG);
    bool StandsFor(const TJGdata& JG) const {
        return !lost && store == &JG && generation == JG.Generation();
    }
};

// Tests: how the second thread fares (CountSeam).
CountSeam::SecondHalf SecondHalfSeam() noexcept;

// The entries of one store counted in the order of the entity order list,
// a stretch at a time. Counts that followed the reading of this very store
// stand for all of them; a large store is counted in two halves at once,
// the second half on a thread of its own. Whatever way it goes, the counts
// are those of the entries up to where the count stopped.
class EntryCount {
  public:
    EntryCount(const TJGdata& JG, const FollowedCounts* followed);
    ~EntryCount();
    EntryCount(const EntryCount&) = delete;
    EntryCount& operator=(const EntryCount&) = delete;

    int32_t Entries() const { return stored_; }
    // Counts entries [from, to), the next stretch.
    void Count(int32_t from, int32_t to);
    // The counts of the entries before `stoppedAt` (all when it is -1),
    // written into the grids.
    void Finish(int32_t stoppedAt, std::span<TStringGrid, kGridCount> grids);

  private:
    const TJGdata& JG_;
    const FollowedCounts* followed_;
    KindLists lists_;
    int32_t stored_;
    int32_t half_;  // this thread counts the entries before it
    TableCounts counts_;
    std::optional<TableCounts> second_;  // the second half's, on its thread
    bool secondFailed_ = false;          // written by that thread, read after the join
    std::thread helper_;
};

}  // namespace jw::app::engine
