// Re-emission: the per-entity commands, the two walks, Escape, and the round
// trip of a drawing through S_EntAllp, SaveTempFile and the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"
#include "tests/RoundTrip.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::u16string>;

// A store read from temp-file text (UTF-8), S_Init done, buffer empty.
std::unique_ptr<TJGdata> Read(const std::u16string& text) {
    auto d = std::make_unique<TJGdata>();
    // The three leading bytes are the UTF-8 byte order mark, so the text of a case is handed over
    // as marked UTF-8 whatever characters it holds.
    d->ReadTempText("\xEF\xBB\xBF" + platform::Utf8Encode(text));
    d->S_Init();
    return d;
}

// Brackets keep the line boundaries visible: {"a", "b"} becomes "[a][b]" and {"a b"} becomes "[a
// b]". Comparing one string instead of two vectors lets a failing check print both lists readably.
std::string Show(const Lines& lines) {
    std::string r;
    for (const auto& l : lines) r += "[" + platform::Utf8Encode(l) + "]";
    return r;
}

// Stops at t_MemN, not at the size of t_Mem, because the buffer is lengthened in blocks and holds
// unused slots after the last line.
std::string Buffered(const TJGdata& d) {
    Lines lines;
    for (int32_t i = 0; i < d.t_MemN; ++i) lines.emplace_back(d.t_Mem[static_cast<size_t>(i)]);
    return Show(lines);
}

// Adds a line with the given curve number directly (the reader cannot give
// curve numbers out of order).
void AddLine(TJGdata& d, int32_t crv, double x1, double y1, double x2, double y2) {
    // The order list gets its entry while EntLineN is still the index of the slot about to be
    // filled; after the increment below it would name the next line. The first call records index
    // 0 and stores into slot 0.
    d.SetEntNo(kKindLine, d.EntLineN);
    TJwwEntLine e;
    // With no replacements given, the walks write these attributes as lg0, ly0, lc1 and lt1, the
    // four lines that open the expected lists for drawings built with this helper.
    e.att = TJwwEntAttr{0, 0, 0, 1, 1, 0, 0};
    e.CrvNo = crv;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    // One enlargement is enough, since each call adds a single line. Afterwards the vector is
    // longer than the number of lines in use, so EntLineN and not size() is the count.
    if (d.EntLine.size() <= static_cast<size_t>(d.EntLineN))
        d.EntLine.resize(d.EntLine.size() + 1000);
    d.EntLine[static_cast<size_t>(d.EntLineN++)] = e;
}

// Escape held from poll `n` on for the life of the object.
struct EscapeFrom {
    // Polls are counted from 0: EscapeFrom(0) holds the key from the very first poll, and
    // EscapeFrom(1) lets one poll pass.
    explicit EscapeFrom(int32_t n) { EscapeSeam::HoldFromPoll(n); }
    ~EscapeFrom() {
        // The observer is removed here although the tests set it themselves, because it carries a
        // pointer to a local of the test and must not be called once that local is gone. The -1
        // below releases the key for the tests that follow.
        EscapeSeam::ObservePolls(nullptr, nullptr);
        EscapeSeam::HoldFromPoll(-1);
    }
};

using Walk = std::function<void(TJGdata&)>;
// Eight times -1 keeps each entity's own attributes. The cases below replace them one at a time:
// the first argument is the layer group, the second the layer, the third the colour, the fifth the
// width, the sixth the text colour, the seventh the text setting and the eighth the RGB value.
const Walk kAll = [](TJGdata& d) { d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1); };
const Walk kAllp = [](TJGdata& d) { d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1); };

const std::u16string kFont = u"cn\"$<ＭＳ ゴシック>";

// Each case compares the whole buffer in order, so a repeated or missing attribute line fails just
// as a wrong entity does.
TEST(Walks, WriteWhatThePartsDefine) {
    struct Case {
        const char* name;
        std::u16string drawing;
        Walk walk;
        Lines want;
    };
    // The first entity writes its full set of attributes and later ones only what changes. A walk
    // ends by returning to the drawing's current layer group and layer, which shows only when they
    // differ from the last ones sent: in the second case layer 2 replaced layer 1, so ly1 closes
    // the list, while lg3 is still in force and is not repeated.
    const std::vector<Case> cases = {
        {"attributes once, nothing to return to",
         u"lg0\nly0\n0 0 10 0\n0 0 0 10\n",
         kAll,
         {u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 10 0", u"0 0 0 10"}},
        {"layer group 16 keeps the own one, layer 2 replaces; back to ly1",
         u"lg3\nly1\n0 0 1 1\n",
         [](TJGdata& d) { d.S_EntAll(16, 2, -1, -1, -1, -1, -1, -1); },
         {u"lg3", u"ly2", u"lc1", u"lt1", u"0 0 1 1", u"ly1"}},
        {"colour 10 with RGB 255: lc10 before the line, lc10 255 before the solid",
         u"0 0 1 0\nsl 0 0 1 1\n",
         [](TJGdata& d) { d.S_EntAll(-1, -1, 10, -1, -1, -1, -1, 255); },
         {u"lg0", u"ly0", u"lc10", u"lt1", u"0 0 1 0", u"lc10 255", u"sl 0 0 1 1"}},
        {"a solid's own colour 10 carries its RGB value; another colour does not",
         u"lc10 255\nsl 0 0 1 1\nlc3\nsl 0 0 2 2\n",
         kAll,
         {u"lg0", u"ly0", u"lc10 255", u"sl 0 0 1 1", u"lc3", u"sl 0 0 2 2"}},
        {"a new text colour writes kind 0 with the text's own sizes",
         u"hcw 1 2 3 4 5.5 6 7 8 9 10\ncn5\nch 0 0 1 0 \"abc\n",
         [](TJGdata& d) { d.S_EntAll(-1, -1, -1, -1, -1, 3, -1, -1); },
         {u"lg0", u"ly0", u"cn0 5.5 3 0 3", u"cc0", kFont, u"ch 0 0 1 0 \"abc"}},
        {"own text kind, text setting replaced",
         u"cn5\ncc2\ncv 0 0 1 0 \"a b\n",
         [](TJGdata& d) { d.S_EntAll(-1, -1, -1, -1, -1, -1, 7, -1); },
         {u"lg0", u"ly0", u"cn5", u"cc7", kFont, u"cv 0 0 1 0 \"a b"}},
        {"points and markers: point colour and width",
         u"lw3\npn4\npt 1 2\npt 1 2 0 45 20\n",
         [](TJGdata& d) { d.S_EntAll(-1, -1, -1, -1, 9, -1, -1, -1); },
         {u"lg0", u"ly0", u"pn4", u"lw9", u"pt 1 2", u"pt 1 2 1 45 -3"}},
        {"dimension: line attributes, text kind, z lines, three lines",
         u"lc5\nlt2\nz1\nmsg\n0 0 10 0\ncs 5 1 1 0 \"10\n",
         kAll,
         {u"lg0", u"ly0", u"lc5", u"lt2", u"cn1", u"cc0", kFont, u"z1", u"msg", u"0 0 10 0",
          u"cs 5 1 1 0 \"10"}},
        {"block references are skipped",
         u"BL 1 2 door\n0 0 1 0\n",
         kAllp,
         {u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 1 0"}},
        {"bz first", u"bz\n0 0 1 0\n", kAllp, {u"bz", u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 1 0"}},
        {"a polyline of one segment is still bracketed; z lines after pl",
         u"pl\nz2\n0 0 1 0\n#\n",
         kAllp,
         {u"lg0", u"ly0", u"lc1", u"lt1", u"pl", u"z2", u"0 0 1 0", u"#"}},
        {"S_EntAll writes segments on their own",
         u"pl\n0 0 1 0\n1 0 1 1\n#\n",
         kAll,
         {u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 1 0", u"1 0 1 1"}},
        {"round solids",
         u"sc 0 0 5 1 0 0 90 5\nse 0 0 5 1 0 0 90 5\nso 0 0 5 1 0 0 90 2\nsg 0 0 5 1 0 0 90 2\n",
         kAll,
         {u"lg0", u"ly0", u"lc1", u"sc 0 0 5 1 0 0 90 5", u"so 0 0 5 1 0 0 90 2",
          u"sg 0 0 5 1 0 0 90 2"}},
    };
    for (const Case& c : cases) {
        // A new store for each case, because the writer remembers the attributes last sent and a
        // reused store would leave out lines that the case expects.
        auto d = Read(c.drawing);
        c.walk(*d);
        EXPECT_EQ(Buffered(*d), Show(c.want)) << c.name;
    }
}

// The first pass writes the free line B, then the second takes the curve numbers in rising order:
// C for curve 1, A and D for curve 2. Segments of one curve are joined in list order even with
// other entities between them.
TEST(Walks, PolylineOrder) {
    // A (curve 2), B (free), C (curve 1), D (curve 2).
    auto d = Read(u"");
    AddLine(*d, 2, 0, 0, 1, 0);
    AddLine(*d, 0, 0, 0, 2, 0);
    AddLine(*d, 1, 0, 0, 3, 0);
    AddLine(*d, 2, 0, 0, 4, 0);
    d->S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(Buffered(*d), Show({u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 2 0", u"pl", u"0 0 3 0",
                                  u"#", u"pl", u"0 0 1 0", u"0 0 4 0", u"#"}));
    // Empties the buffer and raises the force flags, so the second walk writes lg0, ly0, lc1 and
    // lt1 again instead of relying on the first walk's state.
    d->StopJwwGaibu();
    // This walk pays no heed to curve numbers: the four lines come out in the order they were
    // added, without pl or #.
    d->S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(Buffered(*d), Show({u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 1 0", u"0 0 2 0",
                                  u"0 0 3 0", u"0 0 4 0"}));
}

// S_EntLine decides whether a polyline goes on by looking at position j + 1 of the order list. If
// a segment of the same curve is there, the polyline stays open; otherwise "#" follows the
// segment.
TEST(Walks, GroupingFormReadsOnlyPositionsThatExist) {
    // Two segments of curve 1 at positions 0 and 1.
    struct Case {
        // The position just before the one to be looked at, so -1 is a valid value and means
        // position 0. INT32_MAX is included because j + 1 does not fit in 32 bits there.
        int32_t j;
        bool goesOn;
    };
    const std::vector<Case> cases = {
        {-1, true},   // position 0 holds a segment of curve 1
        {0, true},    // position 1 does
        {1, false},   // position 2 is past the end
        {-2, false},  // before the start: ends like past the end
        {INT32_MIN, false}, {INT32_MAX, false},
    };
    for (const Case& c : cases) {
        auto d = Read(u"");
        AddLine(*d, 1, 0, 0, 1, 0);
        AddLine(*d, 1, 1, 0, 1, 1);
        // Zero means that no polyline is open, which is why each expected list has "pl" before the
        // segment.
        int32_t cn = 0;
        d->S_EntLine(1, c.j, cn, -1, -1, -1, -1, -1);
        const Lines want = c.goesOn
                               ? Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"pl", u"1 0 1 1"}
                               : Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"pl", u"1 0 1 1", u"#"};
        EXPECT_EQ(Buffered(*d), Show(want)) << c.j;
        // The call hands the state back through cn: it stays 1 while more segments are to come and
        // returns to 0 once "#" has been written.
        EXPECT_EQ(cn, c.goesOn ? 1 : 0) << c.j;
    }
}

TEST(Walks, IndexOutsideTheListWritesNothing) {
    // One circle and one line, so index 0 is the only valid one for those two kinds, and there are
    // no texts or ring solids at all.
    auto d = Read(u"ci 0 0 5\n0 0 1 0\n");
    // A value other than 0 and 1, so a call that touched cn before checking the index would show
    // up in the last check.
    int32_t cn = 7;
    for (int32_t i : {-1, 1, 1000, INT32_MAX}) {
        d->S_EntCircle(i, -1, -1, -1, -1, -1);
        d->S_EntLine(i, 0, cn, -1, -1, -1, -1, -1);
        d->S_EntText(i, -1, -1, -1, -1);
        d->S_EntSolidG(i, -1, -1, -1, -1);
    }
    EXPECT_EQ(d->t_MemN, 0);
    EXPECT_EQ(cn, 7);
}

// An entity's z lines stand before the entity, so they must disappear again when the entity itself
// is not written, or they would apply to whatever comes next.
TEST(Walks, ZLinesOfADroppedEntityAreTakenBack) {
    struct Case {
        const char* name;
        std::u16string drawing;
        Lines want;
    };
    // Only the z lines are taken back. The attribute lines of a dropped entity stay, as in the
    // blank text case, which leaves cn1, cc0 and the font. In the circle case z3 goes with the
    // zero radius, and z2 stays with the circle of radius 1.
    const std::vector<Case> cases = {
        {"zero-length line",
         u"z1\n0 0 0 0\n0 0 1 0\n",
         {u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 1 0"}},
        {"zero circle then a kept one",
         u"z3\nci 0 0 0\nz2\nci 0 0 1\n",
         {u"lg0", u"ly0", u"lc1", u"lt1", u"z2", u"ci 0 0 1"}},
        {"blank text", u"z1\nch 0 0 1 0 \"  \n", {u"lg0", u"ly0", u"cn1", u"cc0", kFont}},
        {"circle solid with code 3", u"z5\nsc 0 0 5 1 0 0 90 3\n", {u"lg0", u"ly0", u"lc1"}},
        {"degenerate polyline segment keeps pl",
         u"pl\nz1\n0 0 0 0\n#\n",
         {u"lg0", u"ly0", u"lc1", u"lt1", u"pl", u"#"}},
        {"dimension bits given before msg",
         u"z2\nmsg\n0 0 10 0\ncs 5 1 1 0 \"10\n",
         {u"lg0", u"ly0", u"lc1", u"lt1", u"cn1", u"cc0", kFont, u"z2", u"msg", u"0 0 10 0",
          u"cs 5 1 1 0 \"10"}},
    };
    for (const Case& c : cases) {
        auto d = Read(c.drawing);
        // The polyline walk is used for all cases because one of them expects "pl" and "#" around
        // a segment that is left out.
        d->S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
        EXPECT_EQ(Buffered(*d), Show(c.want)) << c.name;
    }
}

TEST(Walks, EscapeStopsAndDiscards) {
    // 150 free lines on layer group 2 (CurLGrp 2, CurLay 0); then polylines of
    // curves 1 and 3 (first pass: polls at 0 and 100; second pass: 3 polls).
    std::u16string drawing = u"lg2\nly0\n";
    // Counting starts at 1 because a line from 0 0 to 0 0 has no length and would be dropped,
    // which would upset the line counts below.
    for (int k = 1; k <= 150; ++k) drawing += u"0 0 " + IntToText(k) + u" 0\n";
    struct Case {
        const char* name;
        int32_t holdFrom;
    };
    const std::vector<Case> cases = {
        {"held when the walk starts", 0},
        {"part-way in the first pass", 1},
        {"in the second pass (S_EntAllp)", 3},
        {"at the last curve number (S_EntAllp)", 4},
        {"never", 5},
    };
    // Both walks share the first pass over 152 entries, which polls at positions 0 and 100. Only
    // the polyline walk goes on to poll once for each curve number from 1 to 3, the unused number
    // 2 included, which makes five polls.
    for (const bool polyWalk : {false, true}) {
        const Walk& walk = polyWalk ? kAllp : kAll;
        for (const Case& c : cases) {
            auto d = Read(drawing);
            AddLine(*d, 1, 0, 0, 5, 5);
            AddLine(*d, 3, 0, 0, 6, 6);
            // A line that was in the buffer before the walk: a stop must discard it too, and a
            // completed walk must keep it.
            d->SendMem(u"h#before");
            int32_t polls = 0;
            {
                EscapeFrom hold(c.holdFrom);
                EscapeSeam::ObservePolls([](void* n) { ++*static_cast<int32_t*>(n); }, &polls);
                walk(*d);
            }
            // A hold that starts after a walk's last poll has no effect. Polls are numbered 0 and
            // 1 for the plain walk and 0 to 4 for the polyline walk, so holding from poll 3 stops
            // only the latter.
            const bool stops = c.holdFrom < (polyWalk ? 5 : 2);
            if (stops) {
                // The closing pair only: the stop raised every force flag.
                EXPECT_EQ(Buffered(*d), Show({u"lg2", u"ly0"})) << c.name;
                // The walk ends at the first poll that finds the key held and does not ask again:
                // held from poll 3, it makes polls 0 to 3, which is four.
                EXPECT_EQ(polls, c.holdFrom + 1) << c.name;
            } else {
                // 161 is the earlier line, 4 attribute lines, 150 free lines, lg0 and ly0 for the
                // two added lines, those 2 lines, and lg2 and ly0 to return. The polyline walk
                // adds "pl" and "#" for each of two curves, which gives 165.
                EXPECT_EQ(d->t_MemN, polyWalk ? 165 : 161) << c.name;
                EXPECT_EQ(polls, polyWalk ? 5 : 2) << c.name;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The literal method: a second pass that rescans the order list for every
// curve number and searches forward for each segment's successor.

void LiteralOther(TJGdata& d, const TJwwEntNo& e, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                  int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
    const int32_t i = e.no;
    // Each call gets only the replacements its kind of entity uses; a text, for instance, takes
    // the sixth and seventh but no line colour. Lines, kind 1, are left to the caller because they
    // need the polyline state, and kind numbers not listed write nothing.
    switch (e.yn) {
        case 2:
            return d.S_EntCircle(i, a1, a2, a3, a4, a5);
        case 3:
            return d.S_EntArc(i, a1, a2, a3, a4, a5);
        case 4:
            return d.S_EntText(i, a1, a2, a6, a7);
        case 5:
            return d.S_EntTen(i, a1, a2, a3, a5);
        case 6:
            return d.S_EntMark(i, a1, a2, a3, a5);
        case 7:
            return d.S_EntDim(i, a1, a2, a3, a4, a5, a6, a7);
        case 9:
            return d.S_EntSolid2(i, a1, a2, a3, a8, a5);
        case 10:
            return d.S_EntSolid3(i, a1, a2, a3, a8);
        case 11:
            return d.S_EntSolid4(i, a1, a2, a3, a8);
        case 12:
            return d.S_EntSolidC(i, a1, a2, a3, a8);
        case 13:
            return d.S_EntSolidD(i, a1, a2, a3, a8, a5);
        case 14:
            return d.S_EntSolidO(i, a1, a2, a3, a8);
        case 15:
            return d.S_EntSolidG(i, a1, a2, a3, a8);
        default:
            return;
    }
}

void LiteralAllp(TJGdata& d, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                 int32_t a7, int32_t a8) {
    if (d.Zusun) d.SendMem(u"bz");
    // cn carries the open polyline from one S_EntLine call to the next, and m becomes the highest
    // curve number met, which bounds the second pass.
    int32_t cn = 0, m = 0;
    bool stop = false;
    for (int32_t p = 0; p < d.EntN; ++p) {
        // The key is asked for at positions 0, 100, 200 and so on, before the entry is written.
        // The test compares poll positions with those of S_EntAllp, so the spacing here has to
        // stay equal to that of the real walk.
        if (p % 100 == 0 && EscapePressed()) {
            stop = true;
            break;
        }
        const TJwwEntNo e = d.EntNo[static_cast<size_t>(p)];
        if (e.yn == 1) {
            const int32_t crv = d.EntLine[static_cast<size_t>(e.no)].CrvNo;
            // Segments are only counted here and written in the second pass. Numbers of 0 and
            // below mean a free line, which matters for the shuffled drawings, whose numbers go
            // down to -2.
            if (crv > 0) {
                m = std::max(m, crv);
            } else {
                d.S_EntLine(e.no, p, cn, a1, a2, a3, a4, a5);
            }
        } else {
            LiteralOther(d, e, a1, a2, a3, a4, a5, a6, a7, a8);
        }
    }
    const auto isSegment = [&](int32_t p, int32_t c) {
        const TJwwEntNo& e = d.EntNo[static_cast<size_t>(p)];
        return e.yn == 1 && d.EntLine[static_cast<size_t>(e.no)].CrvNo == c;
    };
    if (!stop && m > 0) {
        // Every number up to m costs one poll, even if no segment has it, so gaps in the numbering
        // show in the poll count.
        for (int32_t c = 1; c <= m; ++c) {
            if (EscapePressed()) {
                stop = true;
                break;
            }
            cn = 0;
            for (int32_t p = 0; p < d.EntN; ++p) {
                if (!isSegment(p, c)) continue;
                // Past the end of the list, so that S_EntLine finds no successor and closes the
                // polyline unless the search below finds one.
                int32_t j = d.EntN + 1;
                for (int32_t q = p + 1; q < d.EntN; ++q) {
                    if (isSegment(q, c)) {
                        // S_EntLine looks at j + 1, so j is one less than the successor's
                        // position: with segments at 2 and 7, the first is written with j = 6.
                        j = q - 1;
                        break;
                    }
                }
                d.S_EntLine(d.EntNo[static_cast<size_t>(p)].no, j, cn, a1, a2, a3, a4, a5);
            }
        }
    }
    // The stop has to come before the closing pair. It empties the buffer and raises the force
    // flags, so the layer group and layer then become the only two lines left.
    if (stop) d.StopJwwGaibu();
    d.S_LGrp(d.CurLGrp);
    d.S_Lay(d.CurLay);
}

// A random drawing as temp-file text: every kind, attributes, polylines,
// dimensions, texts in the characters code page 932 has.
std::u16string RandomDrawing(std::mt19937& rng, int entities) {
    // Gives 0 to n - 1; n is the divisor and must not be 0.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Mixes whole numbers, long fractions up to about 1003 either way, eighths and plain zeros.
    // The zeros make lengths and radii of nothing common, so the rules for dropped entities are
    // exercised as well.
    auto num = [&]() -> std::u16string {
        switch (pick(5)) {
            case 0:
                return IntToText(pick(200) - 100);
            case 1:
                return FloatToText((pick(2000000) - 1000000) / 997.0);
            case 2:
                return u"0";
            case 3:
                return FloatToText(pick(100) * 0.125);
            default:
                return FloatToText(1 + pick(50));
        }
    };
    static const std::u16string kChars[] = {u"a", u"Z",  u" ",  u"あ", u"漢", u"ｶ",
                                            u"1", u"\"", u"＝", u"=",  u"ソ"};
    auto text = [&] {
        std::u16string s;
        for (int n = 1 + pick(6); n > 0; --n) s += kChars[pick(11)];
        // The closing x keeps a text from being blank, since a blank text is dropped by the
        // writer.
        return s + u"x";
    };
    std::u16string t;
    if (pick(3) == 0) t += u"bz\n";
    if (pick(2) == 0) t += u"hcw 1 2 3 4 5 6 7 8 9 10\nhcc 1 2 3 4 5 6 7 8 9 10\n";
    for (int k = 0; k < entities; ++k) {
        // One value in eight adds no attribute line, so neighbouring entities often share
        // attributes and the writer has repeats to leave out.
        switch (pick(8)) {  // attribute lines
            case 0:
                t += u"lg" + std::u16string(1, u"0123456789ABCDEF"[pick(16)]) + u"\n";
                break;
            case 1:
                t += u"ly" + std::u16string(1, u"0123456789ABCDEF"[pick(16)]) + u"\n";
                break;
            case 2:
                t += pick(3) == 0 ? u"lc10 " + IntToText(pick(1 << 24)) + u"\n"
                                  : u"lc" + IntToText(1 + pick(9)) + u"\n";
                break;
            case 3:
                t += u"lt" + IntToText(1 + pick(9)) + u"\nlw" + IntToText(pick(5)) + u"\n";
                break;
            case 4:
                t += pick(2) ? u"cn" + IntToText(pick(11)) + u"\n"
                             : u"cn0 " + num() + u" " + num() + u" " + num() + u" " +
                                   IntToText(pick(9)) + u"\n";
                break;
            case 5:
                t += u"cc" + IntToText(pick(9)) + u"\npn" + IntToText(1 + pick(9)) + u"\n";
                break;
            case 6:
                t += u"cn\"$" + text() + u"\n";
                break;
            default:
                break;
        }
        if (pick(4) == 0) t += u"z" + IntToText(1 + pick(5)) + u"\n";
        // Built once and used twice in some entities. The eight-number solid therefore has its
        // third point equal to its first, a shape for which S_Solid4 writes nothing.
        const std::u16string p4 = num() + u" " + num() + u" " + num() + u" " + num();
        switch (pick(16)) {
            case 0:
            case 1:
                t += p4 + u"\n";
                break;
            case 2: {
                t += u"pl\n";
                for (int s = 1 + pick(4); s > 0; --s) {
                    if (pick(4) == 0) t += u"z1\n";
                    t += p4 + u"\n";
                }
                // Half of the polylines get no closing mark, so the reader also meets ones that
                // are simply followed by something else.
                if (pick(2)) t += u"#\n";
                break;
            }
            case 3:
                t += u"ci " + num() + u" " + num() + u" " + num() + u"\n";
                break;
            case 4:
                t += u"ci " + p4 + u" " + num() + u" " + num() + u" " + num() + u"\n";
                break;
            case 5:
                // Each keyword takes two characters and a space, so keyword k starts at 3 * k: k =
                // 4 gives offset 12 and "co".
                t += std::u16string(u"ch cv cs cr co cp ct ck cz c2")
                         .substr(static_cast<size_t>(3 * pick(10)), 2) +
                     u" " + p4 + u" \"" + text() + u"\n";
                break;
            case 6:
                t += u"pt " + num() + u" " + num() + u"\n";
                break;
            case 7:
                // Codes from -10 to 14 reach beyond both ends of what the writer keeps; -8, for
                // example, is written as -3.
                t += u"pt " + p4 + u" " + IntToText(pick(25) - 10) + u"\n";
                break;
            case 8:
                // A third of the dimensions have an empty text, for which the writer puts in the
                // measured length.
                t += u"msg\n" + p4 + u"\ncs " + p4 + u" \"" + (pick(3) ? text() : u"") + u"\n";
                break;
            case 9:
                t += u"BL " + num() + u" " + num() + u" blk\n";
                break;
            case 10:
                t += u"sl " + p4 + u"\n";
                break;
            case 11:
                t += u"sl " + p4 + u" " + num() + u" " + num() + u"\n";
                break;
            case 12:
                t += u"sl " + p4 + u" " + p4 + u"\n";
                break;
            case 13:
                t += u"sc " + p4 + u" " + num() + u" " + num() + u" " + num() + u" " +
                     IntToText(std::array{0, 5, 100, -1, 3}[static_cast<size_t>(pick(5))]) + u"\n";
                break;
            case 14:
                t += u"se " + p4 + u" " + num() + u" " + num() + u" " + num() + u" " +
                     IntToText(std::array{0, 5, 100}[static_cast<size_t>(pick(3))]) + u"\n";
                break;
            default:
                t += (pick(2) ? u"so " : u"sg ") + p4 + u" " + num() + u" " + num() + u" " + num() +
                     u" " + num() + u"\n";
                break;
        }
    }
    return t;
}

// Positions of the Escape polls in the output (t_MemN at each poll).
std::vector<int32_t> PollPositions(TJGdata& d, const Walk& walk, int32_t holdFrom) {
    struct Log {
        TJGdata* d;
        std::vector<int32_t> at;
    } log{&d, {}};
    // Declared after log, so it is destroyed first and takes the observer away before the log it
    // points to is gone.
    EscapeFrom hold(holdFrom);
    EscapeSeam::ObservePolls(
        [](void* p) {
            auto* l = static_cast<Log*>(p);
            l->at.push_back(l->d->t_MemN);
        },
        &log);
    walk(d);
    return log.at;
}

TEST(Walks, PolylineWalkMatchesTheLiteralMethod) {
    std::mt19937 rng(20261216);
    for (int round = 0; round < 24; ++round) {
        // 20 to 219 entities, so that some drawings pass the polls at positions 100 and 200 and
        // others have only the one at 0.
        const std::u16string drawing = RandomDrawing(rng, 20 + static_cast<int>(rng() % 200));
        // Curve numbers shuffled, with gaps, out of order and interleaved.
        const bool shuffle = round % 2 == 1;
        // Each call builds an equal store: the same text is read and the shuffle starts from the
        // same seed, the round number. The two methods therefore work on separate but identical
        // drawings.
        const auto make = [&] {
            auto d = Read(drawing);
            std::mt19937 r2(static_cast<unsigned>(round));
            if (shuffle) {
                for (int32_t k = 0; k < d->EntLineN; ++k) {
                    // Numbers from -2 to 6, so free lines, unused numbers and curves whose
                    // segments are scattered all occur.
                    d->EntLine[static_cast<size_t>(k)].CrvNo = static_cast<int32_t>(r2() % 9) - 2;
                }
            }
            return d;
        };
        int32_t args[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        // Every third round replaces attributes with values from -1 to 12, where -1 still means
        // keeping the entity's own. The colour is then set to 10 so that the RGB value in the last
        // argument comes into play.
        if (round % 3 == 2) {
            for (int32_t& a : args) a = static_cast<int32_t>(rng() % 14) - 1;
            args[2] = 10;
        }
        const Walk fast = [&](TJGdata& d) {
            d.S_EntAllp(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
        };
        const Walk literal = [&](TJGdata& d) {
            LiteralAllp(d, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
        };
        auto a = make();
        auto b = make();
        const auto pollsA = PollPositions(*a, fast, INT32_MAX);
        const auto pollsB = PollPositions(*b, literal, INT32_MAX);
        ASSERT_EQ(Buffered(*a), Buffered(*b)) << "round " << round;
        ASSERT_EQ(pollsA, pollsB) << "round " << round;
        // Stopped at each poll: the same polls, buffer and writer state.
        for (int32_t n = 0; n < static_cast<int32_t>(pollsA.size()); n += 1 + n / 4) {
            auto c = make();
            auto e = make();
            c->SendMem(u"h#x");
            e->SendMem(u"h#x");
            ASSERT_EQ(PollPositions(*c, fast, n), PollPositions(*e, literal, n))
                << round << " " << n;
            ASSERT_EQ(Buffered(*c), Buffered(*e)) << round << " " << n;
            // After a stop the buffers hold little more than the closing pair and could agree by
            // chance. Comparing what the writer remembers shows whether the next run would also
            // produce the same lines.
            const auto sc = c->State(), se = e->State();
            ASSERT_TRUE(sc.LGrp == se.LGrp && sc.Lay == se.Lay && sc.Col == se.Col &&
                        sc.Ltp == se.Ltp && sc.Wid == se.Wid && sc.Mjs == se.Mjs &&
                        sc.Font == se.Font && sc.SlCol == se.SlCol && sc.PtCol == se.PtCol)
                << round << " " << n;
        }
    }
}

TEST(Walks, PolylineWalkIsLinearInThePolylines) {
    // 20,000 polylines of two segments: the literal method's rescans would
    // visit 40,000 x 20,000 entries; this must finish at once. No timing is
    // asserted, only the output's shape.
    auto d = Read(u"");
    for (int32_t c = 1; c <= 20000; ++c) {
        AddLine(*d, c, 0, 0, c, 1);
        AddLine(*d, c, c, 1, c, 2);
    }
    d->S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    // Four attribute lines, then "pl", two segments and "#" for each polyline: 4 + 80,000 =
    // 80,004. The closing layer group and layer add nothing, as both are unchanged.
    EXPECT_EQ(d->t_MemN, 4 + 20000 * 4);
}

// ---------------------------------------------------------------------------
// The round trip

std::string Encode(const std::u16string& text, int encoding) {
    switch (encoding) {
        case 0:
            return "\xEF\xBB\xBF" + platform::Utf8Encode(text);
        case 1:
            return platform::AnsiEncode(text);
        default: {
            // Encoding 2 is UTF-16 with the low byte first and any other number has the high byte
            // first; the byte order mark in front tells them apart. The ANSI form above carries no
            // mark.
            std::string b = encoding == 2 ? "\xFF\xFE" : "\xFE\xFF";
            for (char16_t c : text) {
                const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
                b += encoding == 2 ? std::string{lo, hi} : std::string{hi, lo};
            }
            return b;
        }
    }
}

// Returns an empty string when both stores describe the same drawing, otherwise the first
// difference. A failed save gets a text of its own, so it cannot pass for a match.
std::string RoundTrip(TJGdata& first, const fs::path& file) {
    first.S_Init();
    first.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    if (!first.SaveTempFile(file.u16string())) return "not saved";
    TJGdata back;
    back.Mojisyu = first.Mojisyu;  // the host knows its own text kinds
    back.OpenTempFile(file.u16string());
    return roundtrip::FirstDifference(roundtrip::Describe(first, true),
                                      roundtrip::Describe(back, false));
}

TEST(Walks, RoundTripThroughTheSavedFile) {
    const fs::path file =
        fs::temp_directory_path() / ("walks-rt-" + std::to_string(std::random_device{}()));
    std::mt19937 rng(4242);
    for (int round = 0; round < 24; ++round) {
        const std::u16string drawing = RandomDrawing(rng, 60);
        // Goes through the four encodings in turn, so each is used in six of the 24 rounds.
        const int encoding = round % 4;
        TJGdata first;
        first.ReadTempText(Encode(drawing, encoding));
        // A failed round does not end the test, so the remaining rounds still run and the file is
        // removed below.
        EXPECT_EQ(RoundTrip(first, file), "") << "round " << round << " encoding " << encoding;
    }
    fs::remove(file);
}

}  // namespace
}  // namespace jw
