#include "app/Count.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "hostdata/EntityKinds.hpp"
#include "util/MyFunc.hpp"
#include "util/PageBlock.hpp"
#include "util/Platform.hpp"

namespace jw::app {

namespace {

constexpr int32_t kKinds = 13;
constexpr int32_t kPollEvery = 100;
constexpr int32_t kAhead = 64;  // entities counted ahead of their memory fetch

// kinds::AttrOf by table rather than by a switch on the kind, which the
// kinds in their mixed order would mispredict: where the attributes of
// element 0 of each list lie, the record size and the stored count.
class KindLists {
  public:
    explicit KindLists(const TJGdata& d) {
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

void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    if (p != nullptr) __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// SG1: 16 blocks of 18 rows (16 layers, subtotal, separator), then the total.
constexpr int32_t kGroupBlock = 18;
constexpr int32_t kSg1TotalRow = 289;
constexpr int32_t kSg2TotalRow = 17;
constexpr int32_t kSg3OtherRow = 267;
constexpr int32_t kSg4OtherRow = 52;
constexpr int32_t kSg5OtherRow = 30002;
constexpr int32_t kMaxWidth = 30000;

// Integer counts of one grid, rows x 13 kind columns; column 1 is index 0.
// SG5 has 30,003 rows, of which a drawing reaches a handful: the counts lie
// in memory that is never written until a count reaches it (1.5 MiB for
// SG5), and each run of kChunk rows is marked when a count lands in it, so
// that sums and writes pass over the unmarked runs without reading them.
class Counts {
  public:
    // Small pages straight from the system, zero until written: from the C
    // library's heap they might be cleared byte by byte first.
    explicit Counts(int32_t rows)
        : rows_(rows),
          block_(pages::Allocate(static_cast<size_t>(rows) * kKinds * sizeof(int32_t), true)),
          n_(static_cast<int32_t*>(block_.data())),
          marked_(static_cast<size_t>(rows) / kChunk + 1) {}
    Counts(const Counts&) = delete;
    Counts& operator=(const Counts&) = delete;

    void Add(int32_t row, int32_t col) {
        ++n_[static_cast<size_t>(row) * kKinds + static_cast<size_t>(col - 1)];
        marked_[static_cast<size_t>(row) / kChunk] = 1;
    }
    int32_t At(int32_t row, int32_t col) const {
        return n_[static_cast<size_t>(row) * kKinds + static_cast<size_t>(col - 1)];
    }

    // Sums rows [first, last] of every column into row `into`.
    void SumRows(int32_t first, int32_t last, int32_t into) {
        std::array<int32_t, kKinds> sum{};
        ForMarkedRows(first, last + 1, [&](int32_t r) {
            const int32_t* row = Row(r);
            for (size_t c = 0; c < sum.size(); ++c) sum[c] += row[c];
        });
        std::copy(sum.begin(), sum.end(), Row(into));
        marked_[static_cast<size_t>(into) / kChunk] = 1;
    }

    // Adds the counts of `o`, a grid of the same rows.
    void AddFrom(const Counts& o) {
        for (size_t chunk = 0; chunk < o.marked_.size(); ++chunk) {
            if (o.marked_[chunk] == 0) continue;
            const int32_t first = static_cast<int32_t>(chunk) * kChunk;
            const int32_t end = std::min(first + kChunk, rows_);
            for (int32_t r = first; r < end; ++r) {
                const int32_t* from = o.n_ + static_cast<size_t>(r) * kKinds;
                int32_t* to = Row(r);
                for (int32_t c = 0; c < kKinds; ++c) to[c] += from[c];
            }
            marked_[chunk] = 1;
        }
    }

    // Writes the counts into the grid: a count that no entity reached stays
    // an empty cell unless the row is one that always shows a number.
    template <typename AlwaysPred>
    void WriteTo(TStringGrid& g, AlwaysPred always) {
        const int32_t rows = std::min(rows_, g.RowCount());
        auto write = [&](int32_t r, bool show) {
            for (int32_t c = 1; c <= kKinds; ++c) {
                const int32_t v = At(r, c);
                if (v != 0 || show) g.Cells(c, r) = IntToText(v);
            }
        };
        for (int32_t r = 1; r < rows; ++r) {
            if (always(r)) {
                write(r, true);
            } else if (marked_[static_cast<size_t>(r) / kChunk] == 0) {
                r = (r / kChunk + 1) * kChunk - 1;  // the next run
            } else {
                write(r, false);
            }
        }
    }

  private:
    static constexpr int32_t kChunk = 64;

    int32_t* Row(int32_t r) { return n_ + static_cast<size_t>(r) * kKinds; }

    // Calls f(r) for each r in [first, end) whose run is marked.
    template <typename F>
    void ForMarkedRows(int32_t first, int32_t end, F f) {
        for (int32_t r = first; r < end; ++r) {
            if (marked_[static_cast<size_t>(r) / kChunk] == 0) {
                r = (r / kChunk + 1) * kChunk - 1;
            } else {
                f(r);
            }
        }
    }

    int32_t rows_;
    pages::Block block_;
    int32_t* n_;                   // block_'s counts
    std::vector<uint8_t> marked_;  // per run of kChunk rows: 1 once a count lands in it
};

// The counts of SG1, SG3, SG4 and SG5.
struct GridCounts {
    Counts sg1{kGridRowCounts[0]};
    Counts sg3{kGridRowCounts[2]};
    Counts sg4{kGridRowCounts[3]};
    Counts sg5{kGridRowCounts[4]};

    // Counts the entities of order entries [from, to).
    void CountEntries(const TJGdata& JG, const KindLists& lists, int32_t from, int32_t to) {
        for (int32_t m = from; m < to; ++m) {
            // The entities lie in fifteen lists; fetching ahead hides the
            // memory's latency.
            if (m + kAhead < to) Prefetch(lists.AttrOf(JG.EntNo[static_cast<size_t>(m + kAhead)]));
            const TJwwEntNo& e = JG.EntNo[static_cast<size_t>(m)];
            const TJwwEntAttr* at = lists.AttrOf(e);
            if (at == nullptr) continue;
            const int32_t col = KindColumn(e.yn);
            if (static_cast<uint32_t>(at->LGrp) < 16 && static_cast<uint32_t>(at->Lay) < 16) {
                sg1.Add(at->LGrp * kGroupBlock + at->Lay + 1, col);
            }
            sg3.Add(ColourRow(at->Col), col);
            sg4.Add(LineTypeRow(at->Ltp), col);
            sg5.Add(WidthRow(at->Wid), col);
        }
    }

    void AddFrom(const GridCounts& o) {
        sg1.AddFrom(o.sg1);
        sg3.AddFrom(o.sg3);
        sg4.AddFrom(o.sg4);
        sg5.AddFrom(o.sg5);
    }
};

// From this many entries on, a second thread counts the second half.
constexpr int32_t kTwoThreadsFrom = 200000;

std::atomic<CountSeam::SecondHalf> gSecondHalf{CountSeam::SecondHalf::Works};

// The order entries a count of `JG` covers: EntN, within what EntNo holds.
int32_t StoredEntries(const TJGdata& JG) {
    return static_cast<int32_t>(
        std::min<size_t>(JG.EntNo.size(), static_cast<size_t>(std::max<int32_t>(JG.EntN, 0))));
}

void ShowStatus(const TCountView& view, std::u16string_view text) {
    if (view.ShowStatus) view.ShowStatus(text);
}

int32_t LabelCount(const TJGdata& JG, int32_t i) {
    switch (i) {
        case 0:
            return JG.EntLineN;
        case 1:
            return JG.EntCircN + JG.EntArcN;
        case 2:
            return JG.EntTextN;
        case 3:
            return JG.EntPntN;
        case 4:
            return JG.EntMarkN;
        case 5:
            return JG.EntDimN;
        case 6:
            return JG.EntBlkN;
        case 7:
            return JG.EntSld2N;
        case 8:
            return JG.EntSld3N;
        case 9:
            return JG.EntSld4N;
        case 10:
            return JG.EntSldCN;
        case 11:
            return JG.EntSldEN;
        default:
            return JG.EntSldON + JG.EntSldGN;
    }
}

void WriteKindHeaders(TStringGrid& g) {
    for (int32_t c = 1; c <= kKinds && c < g.ColCount(); ++c) {
        g.Cells(c, 0) = std::u16string(kKindHeaders[static_cast<size_t>(c - 1)]);
    }
}

void WriteHeaders(TCountView& view) {
    for (auto& g : view.SG) WriteKindHeaders(g);

    TStringGrid& sg1 = view.SG[0];
    for (int32_t grp = 0; grp < 16; ++grp) {
        const int32_t base = grp * kGroupBlock;
        for (int32_t lay = 0; lay < 16; ++lay) {
            sg1.Cells(0, base + lay + 1) = {HexDigitChar(grp), u'-', HexDigitChar(lay)};
        }
        sg1.Cells(0, base + 17) = std::u16string{HexDigitChar(grp)} + u"－計";
    }
    sg1.Cells(0, kSg1TotalRow) = u"合計";

    TStringGrid& sg2 = view.SG[1];
    for (int32_t grp = 0; grp < 16; ++grp) sg2.Cells(0, grp + 1) = {u'[', HexDigitChar(grp), u']'};
    sg2.Cells(0, kSg2TotalRow) = u"合計";

    TStringGrid& sg3 = view.SG[2];
    for (int32_t r = 1; r <= 10; ++r) sg3.Cells(0, r) = u"線色" + IntToText(r);
    for (int32_t r = 11; r <= 266; ++r) sg3.Cells(0, r) = u"SXF" + IntToText(r - 10);
    sg3.Cells(0, kSg3OtherRow) = u"？";
    sg3.Cells(0, kSg3OtherRow + 1) = u"合計";

    TStringGrid& sg4 = view.SG[3];
    for (int32_t r = 1; r <= 19; ++r) sg4.Cells(0, r) = u"線種" + IntToText(r);
    for (int32_t r = 20; r <= 51; ++r) sg4.Cells(0, r) = u"SXF" + IntToText(r - 19);
    sg4.Cells(0, kSg4OtherRow) = u"？";
    sg4.Cells(0, kSg4OtherRow + 1) = u"合計";

    TStringGrid& sg5 = view.SG[4];
    sg5.Cells(0, 0) = u"線幅";
    for (int32_t r = 1; r <= kMaxWidth + 1; ++r) sg5.Cells(0, r) = IntToText(r - 1);
    sg5.Cells(0, kSg5OtherRow) = u"？";
    sg5.Cells(0, kSg5OtherRow + 1) = u"合計";
}

}  // namespace

// The counts stand for the store at `store` while its generation is
// `generation`: they are those of its first `entries` order entries, which
// are all it holds then.
struct TStoreCount::Impl {
    GridCounts counts;
    const TJGdata* store = nullptr;  // none before the first Follow
    uint64_t generation = 0;
    int32_t entries = 0;  // order entries counted
    bool lost = false;    // another store, or a change other than entities stored

    bool StandsFor(const TJGdata& JG) const {
        return !lost && store == &JG && generation == JG.Generation();
    }
};

TStoreCount::TStoreCount() : impl_(std::make_unique<Impl>()) {}
TStoreCount::~TStoreCount() = default;

void TStoreCount::Follow(const TJGdata& JG) {
    Impl& s = *impl_;
    if (s.lost) return;
    const int32_t stored = StoredEntries(JG);
    if (s.store == nullptr) {
        s.store = &JG;  // from the first call on, the whole store is counted
    } else if (s.store != &JG || stored < s.entries ||
               JG.Generation() - s.generation != static_cast<uint64_t>(stored - s.entries)) {
        // Not the store it followed, or that store changed otherwise than by
        // storing one entity per generation: entities dropped, replaced.
        s.lost = true;
        return;
    }
    if (stored > s.entries) s.counts.CountEntries(JG, KindLists(JG), s.entries, stored);
    s.entries = stored;
    s.generation = JG.Generation();
}

int32_t KindColumn(int32_t yn) {
    if (yn < kKindLine || yn > kKindSldG) return 0;
    if (yn <= kKindCircle) return yn;    // line 1, circle 2
    if (yn <= kKindSldO) return yn - 1;  // arc shares the circles' column
    return 13;                           // both ring-solid lists
}

int32_t ColourRow(int32_t col) {
    if (col >= 1 && col <= 10) return col;
    if (col >= 101 && col <= 356) return col - 90;
    return kSg3OtherRow;
}

int32_t LineTypeRow(int32_t ltp) {
    if (ltp >= 1 && ltp <= 19) return ltp;
    if (ltp >= 31 && ltp <= 62) return ltp - 11;
    return kSg4OtherRow;
}

int32_t WidthRow(int32_t wid) {
    if (wid >= 0 && wid <= kMaxWidth) return wid + 1;
    return kSg5OtherRow;
}

void SetDesignState(TCountView& view) {
    for (size_t i = 0; i < view.Label.size(); ++i) {
        view.Label[i].Caption = std::u16string(kSummaryCaptions[i]);
    }
    for (size_t i = 0; i < view.SG.size(); ++i) {
        view.SG[i].SetSize(kGridColCount, kGridRowCounts[i]);
    }
}

void CountSeam::SetSecondHalf(SecondHalf how) noexcept {
    gSecondHalf.store(how, std::memory_order_relaxed);
}

void CountElements(const TJGdata& JG, TCountView& view, const TStoreCount* counted) {
    if (view.ShowFirstPage) view.ShowFirstPage();
    ShowStatus(view, u"要素数をカウントします");

    for (int32_t i = 0; i < kLabelCount; ++i) {
        view.Label[static_cast<size_t>(i)].Caption += IntToText(LabelCount(JG, i));
    }

    WriteHeaders(view);

    GridCounts counts;
    const int32_t total = JG.EntN;
    const int32_t stored = StoredEntries(JG);
    const std::u16string ofTotal = IntToText(total);
    const KindLists lists(JG);

    // A large drawing is counted in two halves at once: this thread counts
    // the first half and polls Escape before every hundred entries of both,
    // exactly as one thread would; a second thread counts the second half.
    // Escape in the first half drops the second's counts; in the second,
    // they are dropped too and this thread counts up to the poll that saw it.
    // A second thread pays only with a processor of its own to run on; when
    // none can be started, or its counts find no memory, this one counts
    // all. Nothing the second thread does escapes it: a failure there leaves
    // its half to this thread, after the polls.
    // Counts made while this store was read stand for both halves, and are
    // dropped likewise; they are taken only when they followed this very
    // store up to its present generation.
    const bool ready = counted != nullptr && counted->impl_->StandsFor(JG);
    int32_t half = ready ? 0 : stored;
    std::optional<GridCounts> second;
    bool secondFailed = false;
    std::thread helper;
    if (!ready && stored >= kTwoThreadsFrom && platform::UsableCpus() >= 2) {
        const CountSeam::SecondHalf how = gSecondHalf.load(std::memory_order_relaxed);
        try {
            if (how == CountSeam::SecondHalf::NoThread) {
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            second.emplace();
            half = stored / 2 / kPollEvery * kPollEvery;
            helper = std::thread([&, how]() noexcept {
                try {
                    if (how == CountSeam::SecondHalf::Throws) throw std::runtime_error("test");
                    second->CountEntries(JG, lists, half, stored);
                } catch (...) {
                    secondFailed = true;  // read by this thread after the join
                }
            });
        } catch (const std::system_error&) {
            half = stored;
            second.reset();
        } catch (const std::bad_alloc&) {
            half = stored;
            second.reset();
        }
    }
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{helper};

    int32_t stoppedAt = -1;  // the entry before which Escape was seen
    for (int32_t first = 0; first < stored; first += kPollEvery) {
        if (view.ShowStatus) {  // the text only for a window that shows it
            std::u16string progress = u"要素数カウント中(ESC:中断)：";
            progress += IntToText(first + 1);
            progress += u"／";
            progress += ofTotal;
            view.ShowStatus(progress);
        }
        if (EscapePressed()) {
            stoppedAt = first;
            break;
        }
        if (first < half) counts.CountEntries(JG, lists, first, std::min(first + kPollEvery, half));
    }
    if (helper.joinable()) helper.join();
    if (ready) {
        if (stoppedAt < 0) {
            counts.AddFrom(counted->impl_->counts);
        } else {
            counts.CountEntries(JG, lists, 0, stoppedAt);
        }
    } else if (second) {
        const int32_t end = stoppedAt < 0 ? stored : stoppedAt;
        if (stoppedAt < 0 && !secondFailed) {
            counts.AddFrom(*second);
        } else if (end > half) {
            counts.CountEntries(JG, lists, half, end);
        }
    }
    Counts& sg1 = counts.sg1;
    Counts& sg3 = counts.sg3;
    Counts& sg4 = counts.sg4;
    Counts& sg5 = counts.sg5;

    // The grand total first, while only the layer rows hold counts.
    sg1.SumRows(1, kSg1TotalRow - 1, kSg1TotalRow);
    for (int32_t grp = 0; grp < 16; ++grp) {
        const int32_t base = grp * kGroupBlock;
        sg1.SumRows(base + 1, base + 16, base + 17);
    }
    sg3.SumRows(1, kSg3OtherRow, kSg3OtherRow + 1);
    sg4.SumRows(1, kSg4OtherRow, kSg4OtherRow + 1);
    sg5.SumRows(1, kSg5OtherRow, kSg5OtherRow + 1);

    sg1.WriteTo(view.SG[0], [](int32_t r) { return r == kSg1TotalRow || r % kGroupBlock == 17; });
    sg3.WriteTo(view.SG[2], [](int32_t r) { return r == kSg3OtherRow + 1; });
    sg4.WriteTo(view.SG[3], [](int32_t r) { return r == kSg4OtherRow + 1; });
    sg5.WriteTo(view.SG[4], [](int32_t r) { return r == kSg5OtherRow + 1; });

    TStringGrid& sg2 = view.SG[1];
    const TStringGrid& from = view.SG[0];
    for (int32_t c = 1; c <= kKinds; ++c) {
        for (int32_t grp = 0; grp < 16; ++grp) {
            sg2.Cells(c, grp + 1) = from.Cells(c, grp * kGroupBlock + 17);
        }
        sg2.Cells(c, kSg2TotalRow) = from.Cells(c, kSg1TotalRow);
    }

    ShowStatus(view, u"要素数をカウントしました");
}

}  // namespace jw::app
