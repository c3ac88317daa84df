#include "app/TakeOff.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <span>
#include <string_view>

#include "app/Controls.hpp"
#include "app/CountEngine.hpp"
#include "app/CountTables.hpp"
#include "hostdata/EntityKinds.hpp"
#include "util/MyFunc.hpp"

namespace jw::app::takeoff {

namespace {

constexpr double kPi = std::numbers::pi;

bool Finite(double v) {
    return std::isfinite(v);
}
double OrZero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// ---- Elliptic arc length ---------------------------------------------------
//
// With φ = t − 90° when he ≤ 1, φ = t when he > 1, and q = min(he, 1/he),
// the integrand r √(sin²t + he² cos²t) is A √(cos²φ + q² sin²φ) =
// A √(1 − m sin²φ), m = 1 − q² in [0, 1), A = r (he ≤ 1) or r he. Its
// integral from 0 to φ is A E(φ, m), the incomplete elliptic integral of the
// second kind, which is computed from Carlson's symmetric forms:
//   E(φ, m) = s R_F(c², Δ², 1) − (m/3) s³ R_D(c², Δ², 1)   for |φ| ≤ π/2,
//   s = sin φ, c = cos φ, Δ² = c² + q² s² (not 1 − m s²: no cancellation),
// and E(φ + kπ, m) = 2k E(m) + E(φ, m) with the complete E(m) = E(π/2, m).
// R_F and R_D are found together by Carlson's duplication (one sequence of
// arguments serves both) until the arguments lie within 2.5e-3 of their
// mean, then the fifth-order series: a relative truncation error below
// 3 × 0.0025⁶ ≈ 7e-16, so the values carry a few units of the last place.
//
// The arc is A (E(φ2) − E(φ1)). The difference has an absolute error of
// about 1e-15 while it is at least (φ2 − φ1) q, so it is used when
// (φ2 − φ1) q ≥ 1e-3 (relative error ≲ 1e-12). A shorter or flatter arc is
// integrated instead by adaptive Gauss–Kronrod (7/15 points), each piece
// halved until its Kronrod–Gauss difference is below its share of 1e-13 of
// the whole: the integrand is analytic, its only near-singularities (at
// φ = kπ ± i atanh q, where it nearly reaches 0 for a small q) draw the
// halving there.

struct CarlsonFD {
    double rf = 0, rd = 0;
};

// R_F(x, y, z) and R_D(x, y, z) for x, y ≥ 0, z > 0, x + y > 0.
CarlsonFD Carlson(double x, double y, double z) {
    constexpr double kTol = 2.5e-3;
    double sum = 0, fac = 1;
    for (int32_t i = 0; i < 200; ++i) {
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double lam = sx * (sy + sz) + sy * sz;
        sum += fac / (sz * (z + lam));
        fac *= 0.25;
        x = 0.25 * (x + lam);
        y = 0.25 * (y + lam);
        z = 0.25 * (z + lam);
        const double af = (x + y + z) / 3, ad = 0.2 * (x + y + 3 * z);
        // Within kTol of both means (as products: no division per step).
        const double dev = std::max({std::fabs(af - x), std::fabs(af - y), std::fabs(af - z)});
        const double devD = std::max({std::fabs(ad - x), std::fabs(ad - y), std::fabs(ad - z)});
        if (dev < kTol * af && devD < kTol * ad) break;
    }
    CarlsonFD out;
    {
        const double a = (x + y + z) / 3;
        const double dx = (a - x) / a, dy = (a - y) / a, dz = (a - z) / a;
        const double e2 = dx * dy - dz * dz, e3 = dx * dy * dz;
        out.rf = (1 + (e2 / 24 - 0.1 - 3.0 / 44 * e3) * e2 + e3 / 14) / std::sqrt(a);
    }
    {
        const double a = 0.2 * (x + y + 3 * z);
        const double dx = (a - x) / a, dy = (a - y) / a, dz = (a - z) / a;
        const double ea = dx * dy, eb = dz * dz, ec = ea - eb, ed = ea - 6 * eb, ee = ed + ec + ec;
        constexpr double c1 = 3.0 / 14, c2 = 1.0 / 6, c3 = 9.0 / 22, c4 = 3.0 / 26;
        constexpr double c5 = 0.25 * c3, c6 = 1.5 * c4;
        out.rd = 3 * sum + fac *
                               (1 + ed * (-c1 + c5 * ed - c6 * dz * ee) +
                                dz * (c2 * ee + dz * (-c3 * ec + dz * c4 * ea))) /
                               (a * std::sqrt(a));
    }
    return out;
}

// E(φ, m) for |φ| ≤ π/2, m = 1 − q².
double IncompleteE(double phi, double q) {
    const double s = std::sin(phi), c = std::cos(phi);
    const double c2 = c * c, d2 = c2 + q * q * s * s;
    if (s == 0) return 0;
    const CarlsonFD f = Carlson(c2, d2, 1);
    const double m = 1 - q * q;
    return s * f.rf - m / 3 * s * s * s * f.rd;
}

// The complete E(m), m = 1 − q², by the arithmetic-geometric mean of 1 and
// q: E = K (1 − Σ 2ⁿ⁻¹ cₙ²), K = π / (2 AGM), c₀² = m, cₙ₊₁ = (aₙ − bₙ) / 2;
// quadratic convergence, a handful of roots.
double CompleteE(double q) {
    double a = 1, b = q, sum = 0.5 * (1 - q * q), pow2 = 0.5;
    for (int32_t i = 0; i < 40; ++i) {
        const double c = 0.5 * (a - b);
        pow2 *= 2;
        sum += pow2 * c * c;
        const double an = 0.5 * (a + b);
        b = std::sqrt(a * b);
        a = an;
        if (c * c <= 1e-34 * a * a) break;
    }
    return kPi / (2 * a) * (1 - sum);
}

// E(φ, m) − 2k E(m) with k the whole number of half turns taken off φ.
struct Reduced {
    double k = 0;
    double e = 0;
};
Reduced ReducedE(double phi, double q) {
    Reduced r;
    r.k = std::nearbyint(phi / kPi);
    r.e = IncompleteE(phi - r.k * kPi, q);
    return r;
}

double Integrand(double phi, double q) {
    const double s = std::sin(phi), c = std::cos(phi);
    return std::sqrt(c * c + q * q * s * s);
}

struct Kronrod {
    double k15 = 0, err = 0;
};

Kronrod GaussKronrod(double a, double b, double q) {
    static constexpr std::array<double, 8> xk = {
        0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
        0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
        0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
        0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
    static constexpr std::array<double, 8> wk = {
        0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
        0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
        0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
        0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
    static constexpr std::array<double, 4> wg = {
        0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
        0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    const double fc = Integrand(mid, q);
    double k = wk[7] * fc, g = wg[3] * fc;
    for (size_t j = 0; j < 7; ++j) {
        const double f = Integrand(mid - half * xk[j], q) + Integrand(mid + half * xk[j], q);
        k += wk[j] * f;
        if (j % 2 == 1) g += wg[j / 2] * f;
    }
    return {k * half, std::fabs((k - g) * half)};
}

double AdaptiveIntegral(double a, double b, double q) {
    const Kronrod whole = GaussKronrod(a, b, q);
    const double tol = 1e-13 * std::fabs(whole.k15);
    const double width = b - a;
    struct Piece {
        double a, b;
        Kronrod r;
    };
    std::vector<Piece> stack{{a, b, whole}};
    double total = 0;
    while (!stack.empty()) {
        const Piece p = stack.back();
        stack.pop_back();
        const double w = p.b - p.a;
        if (p.r.err <= tol * (w / width) || w <= width * 1e-12 || stack.size() > 4000) {
            total += p.r.k15;
            continue;
        }
        const double m = 0.5 * (p.a + p.b);
        stack.push_back({p.a, m, GaussKronrod(p.a, m, q)});
        stack.push_back({m, p.b, GaussKronrod(m, p.b, q)});
    }
    return total;
}

// E(m) of the last flatness asked for on this thread: drawings repeat a few.
double CompleteECached(double q) {
    thread_local double lastQ = -1, lastE = 0;
    if (q != lastQ) {
        lastE = CompleteE(q);
        lastQ = q;
    }
    return lastE;
}

// ∫ √(cos²φ + q² sin²φ) dφ over [phi1, phi1 + sweep], 0 < q ≤ 1, sweep > 0;
// `whole`: the sweep is a full turn.
double NormalizedArc(double phi1, double sweep, bool whole, double q) {
    if (q == 1) return sweep;
    if (whole) return 4 * CompleteECached(q);
    if (sweep * q < 1e-3) return AdaptiveIntegral(phi1, phi1 + sweep, q);
    const Reduced e1 = ReducedE(phi1, q);
    const Reduced e2 = ReducedE(phi1 + sweep, q);
    double v = e2.e - e1.e;
    if (e2.k != e1.k) v += 2 * (e2.k - e1.k) * CompleteECached(q);
    return v;
}

// ---- Row titles --------------------------------------------------------------

// The title column of a table whose titles are written by `write`, as texts
// by row.
std::vector<std::u16string> TitleColumn(int32_t rows, void (*write)(TStringGrid&)) {
    TStringGrid g(1, rows);
    write(g);
    std::vector<std::u16string> out(static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) out[static_cast<size_t>(r)] = g.Cells(0, r);
    return out;
}
const std::vector<std::u16string>& ColourTitles() {
    static const std::vector<std::u16string> t =
        TitleColumn(tables::kSg3OtherRow + 2, tables::ColourTitles);
    return t;
}
const std::vector<std::u16string>& LineTypeTitles() {
    static const std::vector<std::u16string> t =
        TitleColumn(tables::kSg4OtherRow + 2, tables::LineTypeTitles);
    return t;
}

// ---- Numbers as cell texts --------------------------------------------------

// The whole number `n` (already rounded) as n / 10^decimals.
std::u16string FixedText(double n, int32_t decimals) {
    if (n == 0) n = 0;  // no "-0"
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(n), std::chars_format::fixed, 0);
    std::string digits(buf, r.ptr);
    if (digits.size() < static_cast<size_t>(decimals) + 1)
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
    std::u16string out;
    out.reserve(digits.size() + 1);
    if (n < 0) out.push_back(u'-');
    for (const char c : digits) out.push_back(static_cast<char16_t>(c));
    return out;
}

// ---- Keys --------------------------------------------------------------------

bool OnLayer(const TJwwEntAttr& a) {
    return static_cast<uint32_t>(a.LGrp) < 16 && static_cast<uint32_t>(a.Lay) < 16;
}
int32_t LayerIndex(const TJwwEntAttr& a) {
    return a.LGrp * 16 + a.Lay;
}

// Page 9: layer, colour row, line type row.
uint64_t LengthKey(const TJwwEntAttr& a) {
    return static_cast<uint64_t>(LayerIndex(a)) << 16 |
           static_cast<uint64_t>(ColourRow(a.Col)) << 6 | static_cast<uint64_t>(LineTypeRow(a.Ltp));
}
constexpr int32_t LengthKeyLayer(uint64_t k) {
    return static_cast<int32_t>(k >> 16);
}
constexpr int32_t LengthKeyColour(uint64_t k) {
    return static_cast<int32_t>((k >> 6) & 1023);
}
constexpr int32_t LengthKeyType(uint64_t k) {
    return static_cast<int32_t>(k & 63);
}

// Page 10: layer, colour row, RGB value (colour 10 only), round.
uint64_t AreaKey(const TJwwEntAttr& a, int32_t color, bool round) {
    const int32_t row = ColourRow(a.Col);
    const uint64_t rgb = row == 10 ? static_cast<uint64_t>(RgbKey(color)) : 0;
    return static_cast<uint64_t>(LayerIndex(a)) << 36 | static_cast<uint64_t>(row) << 26 |
           rgb << 1 | (round ? 1u : 0u);
}
constexpr int32_t AreaKeyLayer(uint64_t k) {
    return static_cast<int32_t>(k >> 36);
}
constexpr int32_t AreaKeyColour(uint64_t k) {
    return static_cast<int32_t>((k >> 26) & 1023);
}
constexpr int32_t AreaKeyRgb(uint64_t k) {
    return static_cast<int32_t>((k >> 1) & 0xFFFFFF);
}
constexpr bool AreaKeyRound(uint64_t k) {
    return (k & 1) != 0;
}

std::u16string LayerName(const TJGdata& JG, int32_t layer) {
    if (layer >= 0 && static_cast<size_t>(layer) < JG.LayName.size())
        return JG.LayName[static_cast<size_t>(layer)];
    return {};
}

// The record of order entry `entry` if it is of kind K; nullptr otherwise.
template <int32_t K>
const kinds::Record<K>* RecordAt(const TJGdata& JG, const TJwwEntNo& e) {
    const auto& list = kinds::List<K>(JG);
    if (e.no < 0 || e.no >= kinds::Count<K>(JG) || static_cast<size_t>(e.no) >= list.size())
        return nullptr;
    return &list[static_cast<size_t>(e.no)];
}

const TJwwEntNo* EntryAt(const TJGdata& JG, int32_t entry) {
    if (entry < 0 || entry >= engine::StoredEntries(JG)) return nullptr;
    return &JG.EntNo[static_cast<size_t>(entry)];
}

}  // namespace

// ---- Lengths and areas -------------------------------------------------------

double LineLength(double x1, double y1, double x2, double y2) {
    if (!Finite(x1) || !Finite(y1) || !Finite(x2) || !Finite(y2)) return 0;
    const double dx = x2 - x1, dy = y2 - y1;
    // The plain root is within an ulp or two; hypot (much slower) where the
    // squares overflow or lose digits below the normal range.
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < 1e150 && d > 1e-150) return d;
    return OrZero(std::hypot(dx, dy));
}
double LineLength(const TJwwEntLine& l) {
    return LineLength(l.x1, l.y1, l.x2, l.y2);
}

double CircleLength(double cr) {
    if (!Finite(cr) || cr <= 0) return 0;
    return OrZero(2 * kPi * cr);
}
double CircleLength(const TJwwEntCircle& c) {
    if (!Finite(c.cx) || !Finite(c.cy)) return 0;
    return CircleLength(c.cr);
}

double ArcLength(double cr, double sa, double ea, double he) {
    if (!Finite(cr) || !Finite(sa) || !Finite(ea) || !Finite(he) || cr <= 0 || he <= 0) return 0;
    double sweep = std::fmod(ea - sa, 360.0);  // exact; ea − sa may round
    if (!Finite(sweep)) return 0;
    if (sweep <= 0) sweep += 360;
    const double start = std::fmod(sa, 360.0);
    const double q = he <= 1 ? he : 1 / he;
    const double a = he <= 1 ? cr : cr * he;
    const double phi1 = start * (kPi / 180) - (he <= 1 ? kPi / 2 : 0);
    if (q == 0) return 0;  // 1 / he underflowed
    return OrZero(a * NormalizedArc(phi1, sweep * (kPi / 180), sweep == 360, q));
}
double ArcLength(const TJwwEntArc& a) {
    if (!Finite(a.cx) || !Finite(a.cy) || !Finite(a.ka)) return 0;
    return ArcLength(a.cr, a.sa, a.ea, a.he);
}

double PolygonArea(const double* xy, int32_t points) {
    for (int32_t i = 0; i < 2 * points; ++i)
        if (!Finite(xy[i])) return 0;
    double s = 0;
    for (int32_t i = 0; i < points; ++i) {
        const int32_t j = (i + 1) % points;
        s += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return OrZero(std::fabs(s) / 2);
}
double SolidArea(const TJwwEntSld3& s) {
    const double xy[6] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
    return PolygonArea(xy, 3);
}
double SolidArea(const TJwwEntSld4& s) {
    const double xy[8] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
    return PolygonArea(xy, 4);
}

double LengthFactor(const TJGdata& JG, int32_t grp) {
    if (!JG.Zusun || grp < 0 || grp >= 16) return 1;
    return JG.LGrpScale[static_cast<size_t>(grp)];
}
double Scaled(double value, double factor) {
    return OrZero(value * factor);
}

// ---- Texts ---------------------------------------------------------------------

std::u16string MetresText(double mm) {
    if (!Finite(mm)) return FloatToText(mm);
    return FixedText(std::round(mm), 3);
}
std::u16string SquareMetresText(double mm2) {
    if (!Finite(mm2)) return FloatToText(mm2);
    return FixedText(std::round(mm2 / 10000), 2);
}

int32_t RgbKey(int32_t v) {
    return v >= 0 && v <= 0xFFFFFF ? v : 0;
}
std::u16string RgbText(int32_t v) {
    v = RgbKey(v);
    return u"RGB(" + IntToText(v % 256) + u"," + IntToText(v / 256 % 256) + u"," +
           IntToText(v / 65536) + u")";
}

const std::u16string& ColourTitle(int32_t col) {
    return ColourTitles()[static_cast<size_t>(ColourRow(col))];
}
const std::u16string& LineTypeTitle(int32_t ltp) {
    return LineTypeTitles()[static_cast<size_t>(LineTypeRow(ltp))];
}
std::u16string LayerTitle(int32_t grp, int32_t lay) {
    return {HexDigitChar(grp), u'-', HexDigitChar(lay)};
}

// ---- Sums by key -------------------------------------------------------------

// Open addressing on a power-of-two table at most half full, by a
// multiplicative hash: a lookup is a multiply, a shift and a compare or two.
KeyedSums::Sum& KeyedSums::Find(uint64_t key) {
    if (2 * (keys_.size() + 1) > slots_.size()) Grow();
    size_t i = Slot(key);
    for (;;) {
        const uint32_t row = slots_[i];
        if (row == 0) {
            keys_.push_back(key);
            sums_.emplace_back();
            slots_[i] = static_cast<uint32_t>(keys_.size());
            break;
        }
        if (keys_[row - 1] == key) break;
        i = (i + 1) & (slots_.size() - 1);
    }
    lastKey_ = key;
    lastRow_ = slots_[i] - 1;
    return sums_[lastRow_];
}

size_t KeyedSums::Slot(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
}

void KeyedSums::Grow() {
    bits_ = slots_.empty() ? 6 : bits_ + 1;
    slots_.assign(size_t{1} << bits_, 0);
    for (size_t r = 0; r < keys_.size(); ++r) {
        size_t i = Slot(keys_[r]);
        while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = static_cast<uint32_t>(r + 1);
    }
}

std::vector<std::pair<uint64_t, KeyedSums::Sum>> KeyedSums::Sorted() const {
    std::vector<std::pair<uint64_t, Sum>> out;
    out.reserve(keys_.size());
    for (size_t i = 0; i < keys_.size(); ++i) out.emplace_back(keys_[i], sums_[i]);
    std::sort(out.begin(), out.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    return out;
}

// ---- Page 9 --------------------------------------------------------------------

void LengthTable::Add(const TJGdata& JG, int32_t entry) {
    const TJwwEntNo* e = EntryAt(JG, entry);
    if (e == nullptr) return;
    const TJwwEntAttr* at = nullptr;
    double len = 0;
    switch (e->yn) {
        case kKindLine:
            if (const auto* r = RecordAt<kKindLine>(JG, *e)) at = &r->att, len = LineLength(*r);
            break;
        case kKindCircle:
            if (const auto* r = RecordAt<kKindCircle>(JG, *e)) at = &r->att, len = CircleLength(*r);
            break;
        case kKindArc:
            if (const auto* r = RecordAt<kKindArc>(JG, *e)) at = &r->att, len = ArcLength(*r);
            break;
        default:
            return;
    }
    if (at == nullptr || !OnLayer(*at)) return;
    sums_.Add(LengthKey(*at), Scaled(len, LengthFactor(JG, at->LGrp)));
}

namespace {

// How the rows of one page read: their labels, their layer, and whether
// a row's sum is left empty.
struct SumLabels {
    std::span<const std::u16string_view> header;
    int32_t countCol;  // 本数 or 個数; the sum follows it
    int32_t (*layer)(uint64_t key);
    void (*labels)(uint64_t key, int32_t col, std::u16string& out);
    bool (*noSum)(uint64_t key);
    std::u16string (*sumText)(double);
};

// The sorted sums of a page with what its cells need: a copy of the layer
// names, and how a row's labels read.
class SumRows final : public TStringGrid::Source {
  public:
    SumRows(const KeyedSums& sums, const TJGdata& JG, const SumLabels& how)
        : rows_(sums.Sorted()), total_(sums.Total()), how_(how) {
        for (size_t i = 0; i < names_.size(); ++i)
            names_[i] = LayerName(JG, static_cast<int32_t>(i));
    }
    int32_t Rows() const override { return static_cast<int32_t>(rows_.size()) + 2; }

    std::u16string Text(int32_t col, int32_t row) const override {
        if (row == 0) return std::u16string(how_.header[static_cast<size_t>(col)]);
        const bool total = row == Rows() - 1;
        const auto& [key, s] = total ? std::pair<uint64_t, KeyedSums::Sum>(0, total_)
                                     : rows_[static_cast<size_t>(row - 1)];
        if (col == how_.countCol) return IntToText(s.n);
        if (col == how_.countCol + 1)
            return !total && how_.noSum(key) ? std::u16string() : how_.sumText(s.sum);
        if (total) return col == 0 ? std::u16string(u"合計") : std::u16string();
        if (col == 1) return names_[static_cast<size_t>(how_.layer(key))];
        std::u16string out;
        how_.labels(key, col, out);
        return out;
    }

  private:
    std::vector<std::pair<uint64_t, KeyedSums::Sum>> rows_;
    KeyedSums::Sum total_;
    SumLabels how_;
    std::array<std::u16string, 256> names_;
};

constexpr std::array<std::u16string_view, kLengthCols> kLengthHeader = {
    u"レイヤ", u"レイヤ名", u"線色", u"線種", u"本数", u"長さ(m)"};
constexpr std::array<std::u16string_view, kAreaCols> kAreaHeader = {u"レイヤ", u"レイヤ名", u"色",
                                                                    u"個数", u"面積(\u33A1)"};

void LengthLabels(uint64_t key, int32_t col, std::u16string& out) {
    const int32_t layer = LengthKeyLayer(key);
    if (col == 0) out = LayerTitle(layer / 16, layer % 16);
    if (col == 2) out = ColourTitles()[static_cast<size_t>(LengthKeyColour(key))];
    if (col == 3) out = LineTypeTitles()[static_cast<size_t>(LengthKeyType(key))];
}

void AreaLabels(uint64_t key, int32_t col, std::u16string& out) {
    const int32_t layer = AreaKeyLayer(key);
    const int32_t colour = AreaKeyColour(key);
    if (col == 0) out = LayerTitle(layer / 16, layer % 16);
    if (col == 2)
        out = colour == 10 ? RgbText(AreaKeyRgb(key)) : ColourTitles()[static_cast<size_t>(colour)];
}

constexpr SumLabels kLengthRows = {kLengthHeader,
                                   4,
                                   [](uint64_t k) { return LengthKeyLayer(k); },
                                   LengthLabels,
                                   [](uint64_t) { return false; },
                                   MetresText};
constexpr SumLabels kAreaRows = {kAreaHeader,
                                 3,
                                 [](uint64_t k) { return AreaKeyLayer(k); },
                                 AreaLabels,
                                 [](uint64_t k) { return AreaKeyRound(k); },
                                 SquareMetresText};

}  // namespace

TCells CellsOf(const TStringGrid::Source& page, int32_t cols) {
    TCells out(static_cast<size_t>(page.Rows()));
    for (size_t r = 0; r < out.size(); ++r) {
        out[r].reserve(static_cast<size_t>(cols));
        for (int32_t c = 0; c < cols; ++c) out[r].push_back(page.Text(c, static_cast<int32_t>(r)));
    }
    return out;
}

std::shared_ptr<const TStringGrid::Source> LengthTable::Page(const TJGdata& JG) const {
    return std::make_shared<SumRows>(sums_, JG, kLengthRows);
}

TCells LengthTable::Cells(const TJGdata& JG) const {
    return CellsOf(*Page(JG), kLengthCols);
}

// ---- Page 10 -------------------------------------------------------------------

void AreaTable::Add(const TJGdata& JG, int32_t entry) {
    const TJwwEntNo* e = EntryAt(JG, entry);
    if (e == nullptr) return;
    // Polygons by their area; round solids counted with none.
    const auto add = [&](const auto* r, bool round, double area) {
        if (r == nullptr || !OnLayer(r->att)) return;
        const double f = LengthFactor(JG, r->att.LGrp);
        sums_.Add(AreaKey(r->att, r->Color, round), round ? 0.0 : Scaled(area, f * f));
    };
    switch (e->yn) {
        case kKindSld3:
            if (const auto* r = RecordAt<kKindSld3>(JG, *e)) add(r, false, SolidArea(*r));
            break;
        case kKindSld4:
            if (const auto* r = RecordAt<kKindSld4>(JG, *e)) add(r, false, SolidArea(*r));
            break;
        case kKindSldC:
            add(RecordAt<kKindSldC>(JG, *e), true, 0);
            break;
        case kKindSldE:
            add(RecordAt<kKindSldE>(JG, *e), true, 0);
            break;
        case kKindSldO:
            add(RecordAt<kKindSldO>(JG, *e), true, 0);
            break;
        case kKindSldG:
            add(RecordAt<kKindSldG>(JG, *e), true, 0);
            break;
        default:
            break;
    }
}

std::shared_ptr<const TStringGrid::Source> AreaTable::Page(const TJGdata& JG) const {
    return std::make_shared<SumRows>(sums_, JG, kAreaRows);
}

TCells AreaTable::Cells(const TJGdata& JG) const {
    return CellsOf(*Page(JG), kAreaCols);
}

// ---- Whole pages ---------------------------------------------------------------

TCells LengthPage(const TJGdata& JG) {
    LengthTable t;
    const int32_t n = engine::StoredEntries(JG);
    for (int32_t e = 0; e < n; ++e) t.Add(JG, e);
    return t.Cells(JG);
}

TCells AreaPage(const TJGdata& JG) {
    AreaTable t;
    const int32_t n = engine::StoredEntries(JG);
    for (int32_t e = 0; e < n; ++e) t.Add(JG, e);
    return t.Cells(JG);
}

std::u16string LengthNote(const TJGdata& JG) {
    if (!JG.Zusun) return {};
    return u"図寸の図面：長さは各レイヤグループの縮尺を掛けた実寸";
}

std::u16string AreaNote(const TJGdata& JG) {
    std::u16string note =
        u"円・円周・円環ソリッドは塗る形がファイルから定まらないため面積を空欄とする";
    if (JG.Zusun) note += u"。図寸の図面：面積は各レイヤグループの縮尺の2乗を掛けた実寸";
    return note;
}

}  // namespace jw::app::takeoff
