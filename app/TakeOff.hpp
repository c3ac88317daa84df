// The take-off arithmetic and the cells of the pages of line lengths (線長)
// and solid areas (ソリッド面積): pure functions of the store, no window.
//
// How the counting pass uses it: make one LengthTable and one AreaTable,
// hand each order entry to both, in EntNo's order, as the pass reaches it
// (the pass polls Escape between entries as it likes; whatever it has added
// is what the tables hold), then take Cells(JG) from each:
//
//     takeoff::LengthTable lengths;
//     takeoff::AreaTable areas;
//     for (int32_t e = 0; e < engine::StoredEntries(JG); ++e) {
//         if (e % 100 == 0 && EscapePressed()) break;
//         lengths.Add(JG, e);
//         areas.Add(JG, e);
//     }
//     TCells nine = lengths.Cells(JG), ten = areas.Cells(JG);
//
// (or Add(JG, from, to) for a stretch of entries between two polls). The
// sums are running sums in the order the entries are added, so the entries
// must come in EntNo's order, on one thread, for the cells to be the same
// from one run to the next.
//
// Cells(JG) gives every cell of the page from row 0: the header row, one
// row per combination that occurs, sorted, and the row 合計; every row as
// wide as the header. LengthPage(JG) and AreaPage(JG) do all of the above
// over the whole store. LengthNote and AreaNote are the notes for the
// page's title panel (never in the grid).
//
// A table keeps one entry per distinct combination, never per entity.
// Add takes any entry index: one outside the order list, or naming no
// stored entity, or an entity of another kind, adds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Controls.hpp"
#include "hostdata/JwwGaibu.hpp"

namespace jw::app::takeoff {

using TCells = std::vector<std::vector<std::u16string>>;

// ---- Lengths, in the drawing's units (read as millimetres) ---------------
// Each is 0 when a field is not finite, a radius or flatness is 0 or below,
// or the result comes out not finite.

double LineLength(double x1, double y1, double x2, double y2);
double LineLength(const TJwwEntLine& l);
// 2πr.
double CircleLength(double cr);
double CircleLength(const TJwwEntCircle& c);
// The curve (cx + r cos t cos k − r he sin t sin k, cy + r cos t sin k +
// r he sin t cos k) for t from `sa` counterclockwise to `ea` (degrees),
// k = `ka`; the sweep ea − sa taken into (0°, 360°], so that equal angles
// and 0 to 360 are the whole ellipse. The length is the integral of
// r √(sin²t + he² cos²t) over the sweep; the tilt and centre do not change
// it, but must be finite. Relative error below 1e-12 (TakeOff.cpp says how).
double ArcLength(double cr, double sa, double ea, double he);
double ArcLength(const TJwwEntArc& a);

// ---- Areas, in square drawing units --------------------------------------
// |Σ (xᵢ yᵢ₊₁ − xᵢ₊₁ yᵢ)| / 2 over the stored points in order; 0 when a
// coordinate is not finite or the result is not.
double PolygonArea(const double* xy, int32_t points);
double SolidArea(const TJwwEntSld3& s);
double SolidArea(const TJwwEntSld4& s);

// ---- The drawing-size rule --------------------------------------------------
// The factor a length of layer group `grp` (0 .. 15) is multiplied by: its
// LGrpScale, as read, when the file gave coordinates on paper (Zusun);
// otherwise 1. An area is multiplied by its square.
double LengthFactor(const TJGdata& JG, int32_t grp);
// The value times the factor; 0 when the product is not finite.
double Scaled(double value, double factor);

// ---- Cell texts --------------------------------------------------------------
// A length sum in millimetres as metres: rounded half away from zero to a
// whole n millimetres, written n/1000 with exactly three decimals
// (1234.5 → "1.235", 0 → "0.000", −1234.5 → "-1.235"); every digit of a
// huge n, never an exponent. A sum that is not finite as FloatToText
// writes it.
std::u16string MetresText(double mm);
// An area sum in square millimetres as square metres: divided by 10000,
// rounded half away from zero to n, written n/100 with two decimals.
std::u16string SquareMetresText(double mm2);
// The RGB value of a colour-10 solid as keyed: `v` outside 0 .. 16777215
// is taken as 0.
int32_t RgbKey(int32_t v);
// "RGB(r,g,b)", r = v mod 256, g = (v div 256) mod 256, b = v div 65536,
// of RgbKey(v).
std::u16string RgbText(int32_t v);
// The row title of page 4 / page 5 for a colour / line type ("線色1",
// "SXF12", "？").
const std::u16string& ColourTitle(int32_t col);
const std::u16string& LineTypeTitle(int32_t ltp);
// "0-0" .. "F-F".
std::u16string LayerTitle(int32_t grp, int32_t lay);

// ---- The pages -----------------------------------------------------------------
// A count and a running sum per key, and the same over every key; memory
// grows with the keys that occur. The last key is remembered, as entities
// in a row mostly share their attributes.
class KeyedSums {
  public:
    struct Sum {
        int32_t n = 0;
        double sum = 0;
    };
    void Add(uint64_t key, double value) {
        Sum& s = key == lastKey_ && !sums_.empty() ? sums_[lastRow_] : Find(key);
        ++s.n;
        s.sum += value;
        ++total_.n;
        total_.sum += value;
    }
    // The keys that occur, ascending, with their sums.
    std::vector<std::pair<uint64_t, Sum>> Sorted() const;
    const Sum& Total() const { return total_; }

  private:
    Sum& Find(uint64_t key);
    size_t Slot(uint64_t key) const;
    void Grow();
    std::vector<uint32_t> slots_;  // 0, or 1 + the key's index in keys_
    int32_t bits_ = 0;             // slots_ has 2^bits_ entries
    std::vector<uint64_t> keys_;
    std::vector<Sum> sums_;
    uint64_t lastKey_ = 0;
    uint32_t lastRow_ = 0;
    Sum total_;
};

// Page 9: one row per layer (group and layer 0 .. 15), line colour row and
// line type row among lines, circles and arcs, sorted by group, layer,
// colour row, line type row. Columns レイヤ, レイヤ名, 線色, 線種, 本数,
// 長さ(m).
class LengthTable {
  public:
    void Add(const TJGdata& JG, int32_t entry);
    // Add for entries [from, to).
    void Add(const TJGdata& JG, int32_t from, int32_t to) {
        for (int32_t e = from; e < to; ++e) Add(JG, e);
    }
    TCells Cells(const TJGdata& JG) const;
    // The same cells for a grid to show, made when they are read; it keeps
    // the sorted sums and a copy of the layer names, nothing of the store.
    std::shared_ptr<const TStringGrid::Source> Page(const TJGdata& JG) const;

  private:
    KeyedSums sums_;
};

// Page 10: per layer and solid colour (colour 10 by its RGB value, at
// colour 10's place, then by value) a row of triangle and quadrilateral
// solids, then a row of circle, circumference and ring solids with an
// empty area. Columns レイヤ, レイヤ名, 色, 個数, 面積(㎡). Line solids
// are not on the page; 合計's 個数 counts both kinds of row, its area sums
// the polygons.
class AreaTable {
  public:
    void Add(const TJGdata& JG, int32_t entry);
    // Add for entries [from, to).
    void Add(const TJGdata& JG, int32_t from, int32_t to) {
        for (int32_t e = from; e < to; ++e) Add(JG, e);
    }
    TCells Cells(const TJGdata& JG) const;
    std::shared_ptr<const TStringGrid::Source> Page(const TJGdata& JG) const;

  private:
    KeyedSums sums_;
};

// The columns of the two pages.
inline constexpr int32_t kLengthCols = 6;
inline constexpr int32_t kAreaCols = 5;
// Every cell of a page source, row by row from the header.
TCells CellsOf(const TStringGrid::Source& page, int32_t cols);

TCells LengthPage(const TJGdata& JG);
TCells AreaPage(const TJGdata& JG);

// The notes for the title panels (empty when there is none): page 9's
// when lengths are scaled (Zusun); page 10's on the round solids' empty
// area, with the scale's when areas are scaled.
std::u16string LengthNote(const TJGdata& JG);
std::u16string AreaNote(const TJGdata& JG);

}  // namespace jw::app::takeoff
