#include "app/TakeOff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "hostdata/EntityKinds.hpp"
#include "tests/count_store.hpp"
#include "util/Platform.hpp"

namespace jw::app::takeoff {
namespace {

using jw::testing::Attr;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string U8(std::u16string_view s) {
    return platform::Utf8Encode(s);
}

// ---- Independent references -------------------------------------------------

// The perimeter of the ellipse of semi-axes a and b by the Gauss–Kummer
// series π (a + b) Σ C(1/2, n)² hⁿ, h = ((a − b) / (a + b))².
double EllipsePerimeter(double a, double b) {
    const double h = (a - b) * (a - b) / ((a + b) * (a + b));
    double term = 1, sum = 1;
    for (int n = 1; n < 10000000 && term > 1e-22 * sum; ++n) {
        const double c = (0.5 - (n - 1)) / n;  // C(1/2, n) / C(1/2, n − 1)
        term *= c * c * h;
        sum += term;
    }
    return kPi * (a + b) * sum;
}

// The length of the polyline through the curve's points, as the curve is
// defined for an arc record (t from sa counterclockwise over the sweep,
// flattened by he, tilted by ka), with n and 2n chords, extrapolated
// (Richardson: the chords' error goes as 1/n²). Each chord's components
// are the differences of cos t and sin t written as products, so that a
// short chord far from the centre loses no digits.
double CurveLength(double r, double sa, double sweep, double he, double ka, int n) {
    const double k = ka * kPi / 180;
    const auto chords = [&](int m) {
        double len = 0;
        for (int i = 0; i < m; ++i) {
            const double t1 = (sa + sweep * i / m) * kPi / 180;
            const double t2 = (sa + sweep * (i + 1) / m) * kPi / 180;
            const double h = std::sin((t2 - t1) / 2), mid = (t1 + t2) / 2;
            const double dc = -2 * std::sin(mid) * h, ds = 2 * std::cos(mid) * h;
            const double dx = r * dc * std::cos(k) - r * he * ds * std::sin(k);
            const double dy = r * dc * std::sin(k) + r * he * ds * std::cos(k);
            len += std::hypot(dx, dy);
        }
        return len;
    };
    const double l1 = chords(n), l2 = chords(2 * n);
    return (4 * l2 - l1) / 3;
}

// ---- Lengths -------------------------------------------------------------------

TEST(TakeOffLength, LinesAndCircles) {
    EXPECT_DOUBLE_EQ(LineLength(0, 0, 3, 4), 5);
    EXPECT_DOUBLE_EQ(LineLength(-1, -1, 2, 3), 5);
    EXPECT_EQ(LineLength(7, 7, 7, 7), 0);
    EXPECT_DOUBLE_EQ(CircleLength(1), 2 * kPi);
    EXPECT_DOUBLE_EQ(CircleLength(2500), 5000 * kPi);
}

// Whatever makes a value meaningless gives 0: a field that is not finite
// (also one that does not change the length), a radius or flatness of 0 or
// below, a result that overflows.
TEST(TakeOffLength, BadInputGivesZero) {
    EXPECT_EQ(LineLength(kNaN, 0, 1, 1), 0);
    EXPECT_EQ(LineLength(0, 0, kInf, 1), 0);
    EXPECT_EQ(LineLength(-1e308, 0, 1e308, 0), 0);  // the difference overflows
    EXPECT_EQ(CircleLength(0), 0);
    EXPECT_EQ(CircleLength(-1), 0);
    EXPECT_EQ(CircleLength(kNaN), 0);
    EXPECT_EQ(CircleLength(1e308), 0);  // 2πr overflows
    TJwwEntCircle c;
    c.cr = 1;
    c.cx = kInf;
    EXPECT_EQ(CircleLength(c), 0);

    struct Case {
        double cr, sa, ea, he;
    } cases[] = {
        {0, 0, 90, 1},         {-1, 0, 90, 1},   {1, 0, 90, 0},
        {1, 0, 90, -0.5},      {kNaN, 0, 90, 1}, {1, kInf, 90, 1},
        {1, 0, kNaN, 1},       {1, 0, 90, kNaN}, {1, -1e308, 1e308, 1},  // the sweep overflows
        {1e300, 0, 90, 1e300},                                           // the major axis overflows
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ArcLength(k.cr, k.sa, k.ea, k.he), 0)
            << k.cr << " " << k.sa << " " << k.ea << " " << k.he;
    }
    TJwwEntArc a;
    a.cr = 1;
    a.ea = 90;
    a.he = 1;
    EXPECT_NEAR(ArcLength(a), kPi / 2, 1e-15);
    a.ka = kNaN;  // the tilt does not change the length, but is a field
    EXPECT_EQ(ArcLength(a), 0);
}

// The half ellipse of flatness 0.5 and the whole ellipses against the
// Gauss–Kummer series; flatness above 1 (the axes swapped) and nearly 0 (a
// segment drawn there and back).
TEST(TakeOffLength, EllipsesAgainstTheSeries) {
    const double half = EllipsePerimeter(1, 0.5) / 2;
    EXPECT_NEAR(half, 2.4221120551369190, 1e-15);  // the known value
    EXPECT_NEAR(ArcLength(1, 0, 180, 0.5) / half - 1, 0, 1e-13);
    EXPECT_NEAR(ArcLength(1, 90, 270, 0.5) / half - 1, 0, 1e-13);
    EXPECT_NEAR(ArcLength(1000, 0, 360, 0.5) / (1000 * 2 * half) - 1, 0, 1e-13);
    EXPECT_NEAR(ArcLength(3, 0, 360, 2) / EllipsePerimeter(3, 6) - 1, 0, 1e-13);
    EXPECT_NEAR(ArcLength(1, 0, 360, 0.01) / EllipsePerimeter(1, 0.01) - 1, 0, 1e-12);
    EXPECT_NEAR(ArcLength(1, 0, 360, 1e-4) / EllipsePerimeter(1, 1e-4) - 1, 0, 1e-11);
    EXPECT_NEAR(ArcLength(1, 0, 360, 1e-12) / 4 - 1, 0, 1e-11);
    EXPECT_NEAR(ArcLength(1, 0, 360, 1e12) / 4e12 - 1, 0, 1e-11);
}

// Arcs of every sweep, start and tilt against the chords of the curve as
// the record defines it.
TEST(TakeOffLength, EllipticArcsAgainstTheCurve) {
    struct Case {
        double r, sa, ea, he, ka;
    } cases[] = {
        {1, 0, 180, 0.5, 0},        {1, 30, 100, 0.5, 45},    {2, 350, 20, 0.3, -30},
        {5, -45, 45, 2.5, 10},      {1, 10, 10.01, 0.5, 0},   {1, 89.99, 90.01, 0.001, 0},
        {1, -0.02, 0.03, 0.001, 7}, {1, 0, 359, 0.05, 123},   {1, 170, 190, 0.002, 0},
        {1, 100, 80, 0.7, 0},       {10, 720.5, 30, 0.9, 90}, {1, -400, -300, 1.7, 0},
    };
    for (const Case& k : cases) {
        double sweep = std::fmod(k.ea - k.sa, 360.0);
        if (sweep <= 0) sweep += 360;
        const double ref = CurveLength(k.r, k.sa, sweep, k.he, k.ka, 100000);
        EXPECT_NEAR(ArcLength(k.r, k.sa, k.ea, k.he) / ref - 1, 0, 1e-10)
            << k.r << " " << k.sa << " " << k.ea << " " << k.he;
    }
}

// Random arcs, flat and round, short and long, on both sides of the point
// where the computation changes from the elliptic integrals to the
// adaptive quadrature (a sweep times min(he, 1/he) of 1e-3 radians).
TEST(TakeOffLength, RandomArcsAgainstTheCurve) {
    std::mt19937_64 rng(20270102);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 40; ++i) {
        const double r = 1 + 5000 * u(rng);
        const double sa = -720 + 1440 * u(rng);
        const double ea = i % 4 == 0 ? sa + std::pow(10, -3 * u(rng)) : -720 + 1440 * u(rng);
        const double he = i % 3 == 0 ? std::pow(10, -3 * u(rng)) : 3 * u(rng) + 1e-3;
        const double ka = 360 * u(rng);
        double sweep = std::fmod(ea - sa, 360.0);
        if (sweep <= 0) sweep += 360;
        // The chords must be short beside the flattening near the ends of
        // the major axis.
        const int n =
            std::max(20000, static_cast<int>(10 * sweep * kPi / 180 / std::min(he, 1 / he)));
        const double ref = CurveLength(r, sa, sweep, he, ka, n);
        EXPECT_NEAR(ArcLength(r, sa, ea, he) / ref - 1, 0, 1e-10)
            << r << " " << sa << " " << ea << " " << he;
    }
    for (const double deg : {5.7295, 5.7297, 57.295, 57.297}) {
        const double he = deg < 10 ? 0.01 : 0.001;
        for (const double sa : {-1.0, -deg / 2, 90.0}) {
            const double ref = CurveLength(1, sa, deg, he, 0, 100000);
            EXPECT_NEAR(ArcLength(1, sa, sa + deg, he) / ref - 1, 0, 1e-10) << deg << " " << sa;
        }
    }
}

// The sweep ea − sa is taken into (0°, 360°]: equal angles and 0 to 360 are
// the whole ellipse; a negative difference goes on counterclockwise.
TEST(TakeOffLength, SweepRule) {
    const double whole = EllipsePerimeter(1, 0.5);
    struct Case {
        double sa, ea, degrees;
    } cases[] = {
        {0, 360, 360}, {0, 0, 360},    {30, 30, 360},  {370, 10, 360}, {0, 720, 360},
        {90, 0, 270},  {-90, 90, 180}, {270, 90, 180}, {0, -90, 270},  {45, 405.5, 0.5},
    };
    for (const Case& k : cases) {
        // A circle arc is r times the sweep in radians.
        EXPECT_NEAR(ArcLength(2, k.sa, k.ea, 1), 2 * k.degrees * kPi / 180, 1e-12)
            << k.sa << " " << k.ea;
        if (k.degrees == 360) {
            EXPECT_NEAR(ArcLength(1, k.sa, k.ea, 0.5) / whole - 1, 0, 1e-13);
        }
    }
    // Half an ellipse from the end of the major axis is half its length
    // whichever way the start lies, the other half the rest.
    EXPECT_NEAR(ArcLength(1, 180, 0, 0.5) / (whole / 2) - 1, 0, 1e-13);
    EXPECT_NEAR(ArcLength(1, 0, 90, 0.5) + ArcLength(1, 90, 0, 0.5), whole, 1e-12);
}

// ---- Areas -----------------------------------------------------------------------

TEST(TakeOffArea, Shoelace) {
    TJwwEntSld3 t;
    t.x2 = 3;
    t.y3 = 4;
    EXPECT_DOUBLE_EQ(SolidArea(t), 6);  // 3-4-5, counterclockwise
    std::swap(t.x2, t.x3);
    std::swap(t.y2, t.y3);
    EXPECT_DOUBLE_EQ(SolidArea(t), 6);  // clockwise: the same area
    TJwwEntSld4 q{{}, 0, 1, 1, 4, 1, 4, 3, 1, 3};
    EXPECT_DOUBLE_EQ(SolidArea(q), 6);  // a 3 × 2 rectangle away from the origin
    // The points in their stored order: a bow-tie's two halves cancel.
    TJwwEntSld4 bow{{}, 0, 0, 0, 1, 1, 1, 0, 0, 1};
    EXPECT_EQ(SolidArea(bow), 0);
    q.y3 = kNaN;
    EXPECT_EQ(SolidArea(q), 0);
    TJwwEntSld3 big{{}, 0, 0, 0, 1e300, 0, 0, 1e300};
    EXPECT_EQ(SolidArea(big), 0);  // overflows
}

// ---- Texts ---------------------------------------------------------------------

// Every digit of a whole number as to_chars writes it in fixed form.
std::string Digits(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
}

TEST(TakeOffText, MetresRoundHalfAwayFromZero) {
    struct Case {
        double mm;
        const char* text;
    } cases[] = {
        {0, "0.000"},
        {-0.0, "0.000"},
        {0.4999, "0.000"},
        {0.5, "0.001"},
        {1, "0.001"},
        {999.5, "1.000"},
        {1234.5, "1.235"},
        {1234.4999, "1.234"},
        {1235.5, "1.236"},
        {-0.4, "0.000"},
        {-0.5, "-0.001"},
        {-1234.5, "-1.235"},
        {5000, "5.000"},
        {123456789.5, "123456.790"},
        {2 * kPi * 1000, "6.283"},
        {1e20, "100000000000000000.000"},
        {9007199254740993.0, "9007199254740.992"},  // 2⁵³ + 1 is 2⁵³ as a double
        {kNaN, "NAN"},
        {kInf, "INF"},
        {-kInf, "-INF"},
    };
    for (const Case& k : cases) EXPECT_EQ(U8(MetresText(k.mm)), k.text) << k.mm;
    // A huge value: all its digits, no exponent.
    const std::string huge = U8(MetresText(1e300));
    const std::string d = Digits(1e300);
    EXPECT_EQ(huge, d.substr(0, d.size() - 3) + "." + d.substr(d.size() - 3));
    EXPECT_EQ(huge.find('e'), std::string::npos);
}

TEST(TakeOffText, SquareMetres) {
    struct Case {
        double mm2;
        const char* text;
    } cases[] = {
        {0, "0.00"},           {4999, "0.00"},
        {5000, "0.01"},        {6e6, "6.00"},
        {12345678, "12.35"},   {12344999, "12.34"},
        {-5000, "-0.01"},      {-4999, "0.00"},
        {1e6 * 0.125, "0.13"}, {1e24, "1000000000000000000.00"},
        {kNaN, "NAN"},         {kInf, "INF"},
    };
    for (const Case& k : cases) EXPECT_EQ(U8(SquareMetresText(k.mm2)), k.text) << k.mm2;
}

TEST(TakeOffText, RgbAndTitles) {
    struct Case {
        int32_t v;
        const char* text;
    } cases[] = {
        {0, "RGB(0,0,0)"},           {255, "RGB(255,0,0)"},          {256, "RGB(0,1,0)"},
        {0x123456, "RGB(86,52,18)"}, {16777215, "RGB(255,255,255)"}, {16777216, "RGB(0,0,0)"},
        {-1, "RGB(0,0,0)"},
    };
    for (const Case& k : cases) EXPECT_EQ(U8(RgbText(k.v)), k.text) << k.v;
    EXPECT_EQ(U8(ColourTitle(1)), "線色1");
    EXPECT_EQ(U8(ColourTitle(10)), "線色10");
    EXPECT_EQ(U8(ColourTitle(101)), "SXF1");
    EXPECT_EQ(U8(ColourTitle(356)), "SXF256");
    EXPECT_EQ(U8(ColourTitle(11)), "？");
    EXPECT_EQ(U8(ColourTitle(0)), "？");
    EXPECT_EQ(U8(LineTypeTitle(19)), "線種19");
    EXPECT_EQ(U8(LineTypeTitle(31)), "SXF1");
    EXPECT_EQ(U8(LineTypeTitle(62)), "SXF32");
    EXPECT_EQ(U8(LineTypeTitle(20)), "？");
    EXPECT_EQ(U8(LayerTitle(15, 10)), "F-A");
}

// ---- Pages -----------------------------------------------------------------------

// The cells as UTF-8 rows of tab-separated fields.
std::vector<std::string> Rows(const TCells& cells) {
    std::vector<std::string> out;
    for (const auto& row : cells) {
        std::string s;
        for (size_t i = 0; i < row.size(); ++i) s += (i ? "\t" : "") + U8(row[i]);
        out.push_back(s);
    }
    return out;
}

TJwwEntLine& AddLine(TJGdata& JG, const TJwwEntAttr& at, double x1, double y1, double x2,
                     double y2) {
    auto& l = kinds::StoreEntity<kKindLine>(JG);
    l.att = at;
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
    return l;
}
void AddCircle(TJGdata& JG, const TJwwEntAttr& at, double r) {
    auto& c = kinds::StoreEntity<kKindCircle>(JG);
    c.att = at;
    c.cr = r;
}
void AddArc(TJGdata& JG, const TJwwEntAttr& at, double r, double sa, double ea, double he) {
    auto& a = kinds::StoreEntity<kKindArc>(JG);
    a.att = at;
    a.cr = r, a.sa = sa, a.ea = ea, a.he = he, a.ka = 30;
}
void AddTriangle(TJGdata& JG, const TJwwEntAttr& at, int32_t color, double legX, double legY) {
    auto& s = kinds::StoreEntity<kKindSld3>(JG);
    s.att = at;
    s.Color = color;
    s.x2 = legX, s.y3 = legY;
}
void AddRect(TJGdata& JG, const TJwwEntAttr& at, int32_t color, double w, double h) {
    auto& s = kinds::StoreEntity<kKindSld4>(JG);
    s.att = at;
    s.Color = color;
    s.x2 = w, s.x3 = w, s.y3 = h, s.y4 = h;
}
template <int32_t K>
void AddRound(TJGdata& JG, const TJwwEntAttr& at, int32_t color) {
    auto& s = kinds::StoreEntity<K>(JG);
    s.att = at;
    s.Color = color;
    s.cr = 100, s.he = 1;
}

TEST(TakeOffPages, EmptyStore) {
    TJGdata JG;
    EXPECT_EQ(Rows(LengthPage(JG)), (std::vector<std::string>{
                                        "レイヤ\tレイヤ名\t線色\t線種\t本数\t長さ(m)",
                                        "合計\t\t\t\t0\t0.000",
                                    }));
    EXPECT_EQ(Rows(AreaPage(JG)), (std::vector<std::string>{
                                      "レイヤ\tレイヤ名\t色\t個数\t面積(㎡)",
                                      "合計\t\t\t0\t0.00",
                                  }));
    EXPECT_EQ(AreaPage(JG)[0][4], u"面積(\u33A1)");
}

// Rows by group, layer, colour row, line type row whatever the entity
// order; names from the store; circles and arcs beside lines; other kinds
// and entities off the layers left out.
TEST(TakeOffPages, LengthRowsAndOrder) {
    TJGdata JG;
    JG.LayName[16 * 1 + 2] = u"壁\t線";
    JG.LayName[15] = u"設備";
    AddLine(JG, Attr(1, 2, 2, 1), 0, 0, 3000, 4000);   // 5 m
    AddLine(JG, Attr(0, 15, 101, 31), 0, 0, 1000, 0);  // 1 m
    AddCircle(JG, Attr(1, 2, 2, 1), 1000);             // 2π m
    AddLine(JG, Attr(0, 0, 999, 5), 0, 0, 0.4, 0);     // colour ？
    AddArc(JG, Attr(1, 2, 2, 1), 1000, 0, 180, 0.5);   // half ellipse
    AddLine(JG, Attr(0, 0, 2, 5), 0, 0, 0, 1234.5);    // 1.2345 m
    AddLine(JG, Attr(0, 0, 999, 5), 0, 0, 0.4, 0);     // the second of ？
    AddLine(JG, Attr(0, 0, 2, 99), 0, 0, 10, 0);       // type ？
    AddLine(JG, Attr(16, 0, 2, 1), 0, 0, 5000, 0);     // off the layers
    AddLine(JG, Attr(0, -1, 2, 1), 0, 0, 5000, 0);     // off the layers
    AddCircle(JG, Attr(1, 2, 2, 1), 0);                // counted with 0
    AddLine(JG, Attr(1, 2, 2, 1), kNaN, 0, 1, 1);      // counted with 0
    jw::testing::Add(JG, kKindText, Attr(1, 2, 2, 1));
    AddTriangle(JG, Attr(1, 2, 2, 1), 0, 3, 4);

    const double lay12 = 5000 + 2 * kPi * 1000 + EllipsePerimeter(1000, 500) / 2;
    const std::string s12 = U8(MetresText(lay12));
    EXPECT_EQ(s12, "13.705");
    EXPECT_EQ(Rows(LengthPage(JG)), (std::vector<std::string>{
                                        "レイヤ\tレイヤ名\t線色\t線種\t本数\t長さ(m)",
                                        "0-0\t\t線色2\t線種5\t1\t1.235",
                                        "0-0\t\t線色2\t？\t1\t0.010",
                                        "0-0\t\t？\t線種5\t2\t0.001",
                                        "0-F\t設備\tSXF1\tSXF1\t1\t1.000",
                                        "1-2\t壁\t線\t線色2\t線種1\t5\t" + s12,
                                        "合計\t\t\t\t10\t" + U8(MetresText(lay12 + 2245.3)),
                                    }));
}

// Each row and 合計 are running sums of the unrounded values: 合計 is not
// the sum of the rounded rows.
TEST(TakeOffPages, TotalIsItsOwnSum) {
    TJGdata JG;
    AddLine(JG, Attr(0, 0), 0, 0, 0.4, 0);
    AddLine(JG, Attr(0, 1), 0, 0, 0.4, 0);
    AddLine(JG, Attr(0, 2), 0, 0, 0.4, 0);
    const TCells c = LengthPage(JG);
    ASSERT_EQ(c.size(), 5u);
    for (size_t r = 1; r <= 3; ++r) EXPECT_EQ(U8(c[r][5]), "0.000");
    EXPECT_EQ(U8(c[4][5]), "0.001");

    TJGdata A;
    for (int i = 0; i < 3; ++i) AddTriangle(A, Attr(0, i), 0, 100, 40);  // 2000 mm² each
    const TCells a = AreaPage(A);
    ASSERT_EQ(a.size(), 5u);
    for (size_t r = 1; r <= 3; ++r) EXPECT_EQ(U8(a[r][4]), "0.00");
    EXPECT_EQ(U8(a[4][4]), "0.01");

    // Sums that overflow are written as FloatToText writes them.
    TJGdata H;
    AddLine(H, Attr(), 0, 0, 1e308, 1e308);
    AddLine(H, Attr(), 0, 0, 1e308, 1e308);
    EXPECT_EQ(U8(LengthPage(H)[1][5]), "INF");
}

// The drawing on paper (bz): a length times its group's scale, an area times
// its square; without bz the same store is not scaled.
TEST(TakeOffPages, PaperScale) {
    TJGdata JG;
    JG.LGrpScale[1] = 100;
    JG.LGrpScale[2] = 50;
    AddLine(JG, Attr(0, 0), 0, 0, 30, 40);   // 50 mm
    AddLine(JG, Attr(1, 0), 0, 0, 30, 40);   // 50 mm × 100
    AddCircle(JG, Attr(2, 0), 10);           // 20π mm × 50
    AddTriangle(JG, Attr(1, 0), 0, 30, 40);  // 600 mm² × 10000
    AddRect(JG, Attr(0, 0), 0, 1000, 1000);  // 1 m²
    AddRound<kKindSldC>(JG, Attr(1, 0), 0);

    EXPECT_EQ(Rows(LengthPage(JG)), (std::vector<std::string>{
                                        "レイヤ\tレイヤ名\t線色\t線種\t本数\t長さ(m)",
                                        "0-0\t\t線色1\t線種1\t1\t0.050",
                                        "1-0\t\t線色1\t線種1\t1\t0.050",
                                        "2-0\t\t線色1\t線種1\t1\t0.063",
                                        "合計\t\t\t\t3\t0.163",
                                    }));
    EXPECT_TRUE(LengthNote(JG).empty());
    JG.Zusun = true;
    EXPECT_EQ(Rows(LengthPage(JG)), (std::vector<std::string>{
                                        "レイヤ\tレイヤ名\t線色\t線種\t本数\t長さ(m)",
                                        "0-0\t\t線色1\t線種1\t1\t0.050",
                                        "1-0\t\t線色1\t線種1\t1\t5.000",
                                        "2-0\t\t線色1\t線種1\t1\t3.142",
                                        "合計\t\t\t\t3\t8.192",
                                    }));
    EXPECT_EQ(Rows(AreaPage(JG)), (std::vector<std::string>{
                                      "レイヤ\tレイヤ名\t色\t個数\t面積(㎡)",
                                      "0-0\t\t線色1\t1\t1.00",
                                      "1-0\t\t線色1\t1\t6.00",
                                      "1-0\t\t線色1\t1\t",
                                      "合計\t\t\t3\t7.00",
                                  }));
    EXPECT_FALSE(LengthNote(JG).empty());
    EXPECT_NE(AreaNote(JG), AreaNote(TJGdata()));
}

// The scale as read, from the file's own lines.
TEST(TakeOffPages, PaperScaleFromTheFile) {
    TJGdata JG;
    JG.ReadTempText(
        "hs 1 100 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"
        "bz\r\n"
        "lg1\r\nly3\r\nlc2\r\nlt2\r\n"
        " 0 0 30 40\r\n"
        "sl 0 0 30 0 0 40\r\n");
    ASSERT_TRUE(JG.Zusun);
    EXPECT_EQ(Rows(LengthPage(JG)).at(1), "1-3\t\t線色2\t線種2\t1\t5.000");
    EXPECT_EQ(Rows(AreaPage(JG)).at(1), "1-3\t\t線色2\t1\t6.00");
}

// Page 10: per layer the colour rows in page 4's order with the colour-10
// solids by their RGB value at colour 10's place (after 線色9, before SXF1),
// then by value; per colour the polygons' row, then the round solids' row
// with an empty area. Line solids are not on the page.
TEST(TakeOffPages, AreaRowsAndOrder) {
    TJGdata JG;
    JG.LayName[0] = u"床";
    AddRect(JG, Attr(0, 0, 101), 0, 1000, 2000);                   // SXF1, 2 m²
    AddTriangle(JG, Attr(0, 0, 10), 300, 3000, 4000);              // RGB(44,1,0), 6 m²
    AddRound<kKindSldO>(JG, Attr(0, 0, 10), 5);                    // RGB(5,0,0) round
    AddTriangle(JG, Attr(0, 0, 10), 5 + 65536 * 256, 1000, 1000);  // outside: RGB(0,0,0)
    AddRound<kKindSldC>(JG, Attr(0, 0, 9), 77);                    // 線色9 round
    AddRect(JG, Attr(0, 0, 9), 77, 100, 100);                      // 線色9, 0.01 m²
    AddRound<kKindSldE>(JG, Attr(0, 0, 9), 0);
    AddRound<kKindSldG>(JG, Attr(0, 0, 10), 300);     // RGB(44,1,0) round
    AddTriangle(JG, Attr(0, 0, 10), 5, 1000, 2000);   // RGB(5,0,0), 1 m²
    AddTriangle(JG, Attr(0, 0, 2), 0, kInf, 1);       // 線色2, counted with 0
    AddRect(JG, Attr(0, 0, 0), 0, 1000, 1000);        // ？
    jw::testing::Add(JG, kKindSld2, Attr(0, 0, 2));   // not on the page
    AddTriangle(JG, Attr(3, 1, 10), 5, 1000, 2000);   // another layer
    AddTriangle(JG, Attr(0, 16, 10), 5, 1000, 2000);  // off the layers

    EXPECT_EQ(Rows(AreaPage(JG)), (std::vector<std::string>{
                                      "レイヤ\tレイヤ名\t色\t個数\t面積(㎡)",
                                      "0-0\t床\t線色2\t1\t0.00",
                                      "0-0\t床\t線色9\t1\t0.01",
                                      "0-0\t床\t線色9\t2\t",
                                      "0-0\t床\tRGB(0,0,0)\t1\t0.50",
                                      "0-0\t床\tRGB(5,0,0)\t1\t1.00",
                                      "0-0\t床\tRGB(5,0,0)\t1\t",
                                      "0-0\t床\tRGB(44,1,0)\t1\t6.00",
                                      "0-0\t床\tRGB(44,1,0)\t1\t",
                                      "0-0\t床\tSXF1\t1\t2.00",
                                      "0-0\t床\t？\t1\t1.00",
                                      "3-1\t\tRGB(5,0,0)\t1\t1.00",
                                      "合計\t\t\t12\t11.51",
                                  }));
}

// Many combinations in a shuffled order, each twice: one row each, sorted,
// however the table of combinations grew.
TEST(TakeOffPages, ManyCombinations) {
    struct Combo {
        int32_t grp, lay, col, ltp;
    };
    std::vector<Combo> combos;
    for (int32_t g = 0; g < 16; ++g)
        for (int32_t l = 0; l < 16; ++l)
            for (const int32_t col : {1, 9, 10, 101, 356, 0})
                for (const int32_t ltp : {2, 31, 0}) combos.push_back({g, l, col, ltp});
    std::vector<Combo> order = combos;
    order.insert(order.end(), combos.begin(), combos.end());
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    TJGdata JG;
    for (const Combo& c : order) AddLine(JG, Attr(c.grp, c.lay, c.col, c.ltp), 0, 0, 1000, 0);
    const TCells cells = LengthPage(JG);
    ASSERT_EQ(cells.size(), combos.size() + 2);
    for (size_t i = 0; i < combos.size(); ++i) {
        const Combo& c = combos[i];  // already in the page's order
        const auto& row = cells[i + 1];
        ASSERT_EQ(row[0], LayerTitle(c.grp, c.lay)) << i;
        ASSERT_EQ(row[2], ColourTitle(c.col)) << i;
        ASSERT_EQ(row[3], LineTypeTitle(c.ltp)) << i;
        ASSERT_EQ(U8(row[4]), "2") << i;
        ASSERT_EQ(U8(row[5]), "2.000") << i;
    }
    EXPECT_EQ(U8(cells.back()[4]), std::to_string(order.size()));
}

// Entries added one at a time, as the counting pass adds them between its
// polls: a stop leaves the sums of what was added; entries that name
// nothing add nothing.
TEST(TakeOffPages, EntryByEntry) {
    TJGdata JG;
    for (int i = 0; i < 250; ++i) AddLine(JG, Attr(0, 0), 0, 0, 1000, 0);
    AddTriangle(JG, Attr(), 0, 1000, 2000);
    LengthTable lengths;
    AreaTable areas;
    for (int32_t e = 0; e < 100; ++e) lengths.Add(JG, e);
    lengths.Add(JG, 100, 200);
    lengths.Add(JG, -1);
    lengths.Add(JG, 100000);
    areas.Add(JG, 0, 300);
    EXPECT_EQ(Rows(lengths.Cells(JG)).back(), "合計\t\t\t\t200\t200.000");
    EXPECT_EQ(Rows(areas.Cells(JG)).back(), "合計\t\t\t1\t1.00");
    // An order entry whose index lies past its kind's list.
    JG.EntNo[0].no = 100000;
    JG.EntNo[1].yn = 99;
    EXPECT_EQ(Rows(LengthPage(JG)).back(), "合計\t\t\t\t248\t248.000");
    EXPECT_EQ(LengthPage(JG)[1].size(), 6u);
}

}  // namespace
}  // namespace jw::app::takeoff
