// The command writer: attribute commands and their state, primitives, the
// output buffer and saving. Runs natively and under Wine (code page 932).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"
#include "hostdata/LineText.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::u16string>;
using Op = std::function<void(TJGdata&)>;

// A store as the writer finds it after reading: S_Init done, buffer empty.
std::unique_ptr<TJGdata> Fresh() {
    auto d = std::make_unique<TJGdata>();
    // Makes the first command of each attribute go out whatever its value, which is why cases can
    // expect lg0 or cc0 as a first line.
    d->S_Init();
    return d;
}

// Copies the lines into strings of their own, so the result does not depend on later changes to
// the buffer. Only the first t_MemN slots are in use.
Lines Buffered(const TJGdata& d) {
    Lines lines;
    for (int32_t i = 0; i < d.t_MemN; ++i) lines.emplace_back(d.t_Mem[static_cast<size_t>(i)]);
    return lines;
}

std::string Utf8(const std::u16string& s) {
    return platform::Utf8Encode(s);
}

std::string Show(const Lines& lines) {
    std::string r;
    for (const auto& l : lines) ((r += '[') += Utf8(l)) += ']';
    return r;
}

// The operations run in order on a fresh store, and want lists every line they should leave in the
// buffer, including none for calls that must be ignored.
struct Case {
    const char* name;
    Op ops;
    Lines want;
};

// Each case gets its own store because the writer leaves out attributes equal to the last ones
// sent; shared state would make the result depend on the order of the cases.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        auto d = Fresh();
        c.ops(*d);
        EXPECT_EQ(Show(Buffered(*d)), Show(c.want)) << c.name;
    }
}

TEST(Writer, AttributeCommands) {
    // Most cases send a value twice or return to an earlier one. The expected lists are therefore
    // shorter than the calls, and a missing line means that the attribute was already in force.
    const std::vector<Case> cases = {
        // Forced first lines; a new layer group forces the layer line.
        {"lgrp and lay",
         [](TJGdata& d) {
             // The second lg0 and ly0 are repeats and are left out. After lg3 the layer is still 0
             // but is written again, because a layer number counts within its group; the last call
             // is a repeat once more.
             d.S_LGrp(0), d.S_Lay(0), d.S_LGrp(0), d.S_Lay(0), d.S_LGrp(3), d.S_Lay(0), d.S_Lay(0);
         },
         {u"lg0", u"ly0", u"lg3", u"ly0"}},
        {"same group again does not force the layer",
         [](TJGdata& d) { d.S_LGrp(2), d.S_Lay(4), d.S_LGrp(2), d.S_Lay(4); },
         {u"lg2", u"ly4"}},
        // Hexadecimal: upper case, as many digits as needed, negative as 32 bits.
        {"hex",
         [](TJGdata& d) {
             d.S_LGrp(10), d.S_Lay(15), d.S_LGrp(-1), d.S_Lay(255), d.S_LGrp(16), d.S_Lay(-16);
         },
         {u"lgA", u"lyF", u"lgFFFFFFFF", u"lyFF", u"lg10", u"lyFFFFFFF0"}},
        // Selection numbers (mode 1) with CurCol 5 / CurLtp 4; mode 0 as given.
        {"colour selection",
         [](TJGdata& d) {
             // Selections of 0 and below mean CurCol, 1 to 9 stay as they are and from 10 on 91 is
             // added: 12 gives 103 and 25 gives 116. The last call asks for 5, which S_Col(-3, 1)
             // has just sent, so it writes nothing.
             d.CurCol = 5;
             d.S_Col(0, 1), d.S_Col(12, 1), d.S_Col(12, 0), d.S_Col(9, 1), d.S_Col(10, 1),
                 d.S_Col(25, 1), d.S_Col(-3, 1), d.S_Col(5, 0);
         },
         {u"lc5", u"lc103", u"lc12", u"lc9", u"lc101", u"lc116", u"lc5"}},
        {"line type selection",
         [](TJGdata& d) {
             // Selections 10 to 18 go up by 1 and those from 19 on by 12, so 18 gives 19 and 19
             // gives 31. In mode 0 the 10 stays 10, and -1 falls back to CurLtp.
             d.CurLtp = 4;
             d.S_Ltp(0, 1), d.S_Ltp(9, 1), d.S_Ltp(10, 1), d.S_Ltp(18, 1), d.S_Ltp(19, 1),
                 d.S_Ltp(20, 1), d.S_Ltp(10, 0), d.S_Ltp(-1, 1);
         },
         {u"lt4", u"lt9", u"lt11", u"lt19", u"lt31", u"lt32", u"lt10", u"lt4"}},
        {"point colour",
         [](TJGdata& d) { d.S_PCol(1, 0), d.S_PCol(1, 1), d.S_PCol(11, 1), d.S_PCol(11, 0); },
         {u"pn1", u"pn102", u"pn11"}},
        // Widths only when the temp file had any; -1 is CurWid; out of range is 0.
        {"no widths in the temp file", [](TJGdata& d) { d.S_Wid(5), d.S_Wid(-1); }, {}},
        {"widths",
         [](TJGdata& d) {
             // 30001 lies beyond the highest width and becomes 0. The next two calls, -2 and 0,
             // also come to 0 and are left out as repeats, and the final 7 repeats what -1 has
             // just sent.
             d.WidF = true, d.CurWid = 7;
             d.S_Wid(-1), d.S_Wid(30000), d.S_Wid(30001), d.S_Wid(-2), d.S_Wid(0), d.S_Wid(-1),
                 d.S_Wid(7);
         },
         {u"lw7", u"lw30000", u"lw0", u"lw7"}},
        {"text setting",
         [](TJGdata& d) {
             // Settings run from 0 to 8. The 9 becomes 0, which makes the explicit 0 after it a
             // repeat, and -1 becomes 0 again after the 8.
             d.S_Mbs(9), d.S_Mbs(0), d.S_Mbs(8), d.S_Mbs(-1), d.S_Mbs(3), d.S_Mbs(3);
         },
         {u"cc0", u"cc8", u"cc0", u"cc3"}},
        // Text kinds: 1-10 by number, 0 with sizes and colour (reals exact).
        {"text kind",
         [](TJGdata& d) {
             // For kinds 1 to 10 the sizes play no part, so the second cn3 call is a repeat. Kind
             // 0 compares every value exactly: a spacing of 1e-20 instead of 0 is enough for a new
             // line. The last argument is the colour mode, so selection 12 becomes 103.
             d.S_Mjs(3, 9, 9, 9, 9, 0), d.S_Mjs(3, 1, 1, 1, 1, 0), d.S_Mjs(0, 2, 2, 0, 1, 0),
                 d.S_Mjs(0, 2, 2, 0, 1, 0), d.S_Mjs(0, 2.5, 2, 0, 1, 0),
                 d.S_Mjs(0, 2.5, 2, 0, 1, 0), d.S_Mjs(0, 2.5, 2, 0, 12, 1),
                 d.S_Mjs(0, 2.5, 2, 1e-20, 103, 0);
         },
         {u"cn3", u"cn0 2 2 0 1", u"cn0 2.5 2 0 1", u"cn0 2.5 2 0 103", u"cn0 2.5 2 1E-20 103"}},
        {"text kind 1-10 keeps the free sizes",
         [](TJGdata& d) {
             // Going through cn5 does not make the writer skip the second free kind, although its
             // sizes equal the ones sent before: the kind itself has changed.
             d.S_Mjs(0, 4, 4, 1, 2, 0), d.S_Mjs(5, 9, 9, 9, 9, 0), d.S_Mjs(0, 4, 4, 1, 2, 0);
         },
         {u"cn0 4 4 1 2", u"cn5", u"cn0 4 4 1 2"}},
        {"text kind out of range takes the current one",
         [](TJGdata& d) {
             // Both numbers are out of range, so the sizes given in the calls are ignored in
             // favour of the current ones, and the second call repeats the first.
             d.CurMjs = 0, d.CurMjsW = 3.5, d.CurMjsH = 3.5, d.CurMjsD = 0, d.CurMjsC = 2;
             d.S_Mjs(11, 1, 1, 1, 1, 0), d.S_Mjs(-1, 9, 9, 9, 9, 0);
         },
         {u"cn0 3.5 3.5 0 2"}},
        {"text kind out of range, current kind 4",
         [](TJGdata& d) {
             // The 11 becomes the current kind 4, and an explicit 4 afterwards counts as the same
             // kind.
             d.CurMjs = 4;
             d.S_Mjs(11, 1, 1, 1, 1, 0), d.S_Mjs(4, 1, 1, 1, 1, 0);
         },
         {u"cn4"}},
        // Fonts: "" and "<>" are the current font; exact comparison.
        {"fonts",
         [](TJGdata& d) {
             // An empty name after another font switches to CurFont, and "<>" right after it is a
             // repeat. The name with small letters counts as a different font, so returning to
             // CurFont writes a line again.
             d.CurFont = u"ＭＳ 明朝";
             d.S_Font(u"<ＭＳ ゴシック>"), d.S_Font(u"<ＭＳ ゴシック>"), d.S_Font(u""),
                 d.S_Font(u"<>"), d.S_Font(u"ms 明朝"), d.S_Font(u"<>");
         },
         {u"cn\"$<ＭＳ ゴシック>", u"cn\"$ＭＳ 明朝", u"cn\"$ms 明朝", u"cn\"$ＭＳ 明朝"}},
        // Colour 10 with its RGB value, and its interplay with lc.
        {"lc10 interplay",
         [](TJGdata& d) {
             // A solid's colour and a line's colour share one state. After lc1 the value 255 has
             // to be sent again, although it was the last RGB value. S_SColRGB(0, 0, 255) is 255 *
             // 65536 = 16711680, so the last call is a repeat.
             d.S_Col(1, 0), d.S_SCol(255), d.S_SCol(255), d.S_Col(1, 0), d.S_SCol(255),
                 d.S_SColRGB(0, 0, 255), d.S_SCol(16711680);
         },
         {u"lc1", u"lc10 255", u"lc1", u"lc10 255", u"lc10 16711680"}},
        {"lc10 forced first",
         [](TJGdata& d) { d.S_SCol(0), d.S_Col(10, 0), d.S_SCol(0); },
         {u"lc10 0"}},
        {"lc10 without value, then the value last sent",
         [](TJGdata& d) { d.S_Col(10, 0), d.S_SCol(0), d.S_SCol(7); },
         {u"lc10", u"lc10 7"}},
        {"RGB out of range",
         [](TJGdata& d) {
             // Values outside 0 to 16777215 count as 0, so the second call repeats the first.
             // Out-of-range components are zeroed one by one: 255, 256, -1 leaves red 255 alone,
             // which is the value 255.
             d.S_SCol(-5), d.S_SCol(16777216), d.S_SCol(16777215), d.S_SColRGB(300, 0, 0),
                 d.S_SColRGB(255, 256, -1);
         },
         {u"lc10 0", u"lc10 16777215", u"lc10 0", u"lc10 255"}},
        // z lines: every call, z4 and z5 never together.
        {"attributes",
         [](TJGdata& d) { d.S_Attr(24), d.S_Attr(31), d.S_Attr(8), d.S_Attr(0), d.S_Attr(32 | 2); },
         {u"z5", u"z1", u"z2", u"z3", u"z5", u"z4", u"z2"}},
        {"attribute switches",
         [](TJGdata& d) {
             // The form with five switches turns on any that are not zero, so 2 and -1 count as
             // set. With the fourth and fifth both on, only z5 is written.
             d.S_Attr(true, false, true, true, false), d.S_Attr(false, false, false, true, true),
                 d.S_Attr(2, 0, 0, -1, 0), d.S_Attr(0, 0, 0, 0, 0);
         },
         {u"z1", u"z3", u"z4", u"z5", u"z1", u"z4"}},
        {"comment and area",
         [](TJGdata& d) {
             // The negative zero must come out as a plain 0. Comments and the area are not
             // attributes with a remembered state, so an empty comment and a repeated area are
             // written each time.
             d.AreaX2 = 420, d.AreaY2 = 297.5, d.AreaX1 = -0.0;
             d.S_Comment(u"メモ a  b"), d.S_Comment(u""), d.S_Area(), d.S_Area();
         },
         {u"h#メモ a  b", u"h#", u"hn 0 0 420 297.5", u"hn 0 0 420 297.5"}},
        // After a discarded run every attribute is sent again.
        {"stop raises every force flag",
         [](TJGdata& d) {
             d.WidF = true;
             d.S_LGrp(2), d.S_Lay(3), d.S_Col(4, 0), d.S_Ltp(5, 0), d.S_Wid(6),
                 d.S_Mjs(7, 0, 0, 0, 0, 0), d.S_Mbs(8), d.S_Font(u"F"), d.S_PCol(9, 0),
                 d.S_SCol(10);
             // Discards the ten lines sent so far. The calls below repeat the same values and must
             // all be written, since the host has received none of the first ones.
             d.StopJwwGaibu();
             d.S_LGrp(2), d.S_Lay(3), d.S_Col(4, 0), d.S_SCol(10), d.S_Ltp(5, 0), d.S_Wid(6),
                 d.S_Mjs(7, 0, 0, 0, 0, 0), d.S_Mbs(8), d.S_Font(u"F"), d.S_PCol(9, 0);
         },
         {u"lg2", u"ly3", u"lc4", u"lc10 10", u"lt5", u"lw6", u"cn7", u"cc8", u"cn\"$F", u"pn9"}},
    };
    RunCases(cases);
}

// S_Init renews the force flags but leaves the buffer alone: the first three lines are still there
// when lg0 and lc1 are sent a second time.
TEST(Writer, InitForcesEveryAttributeAgain) {
    auto d = Fresh();
    d->S_LGrp(0), d->S_Col(1, 0), d->S_SCol(0);
    d->S_Init();
    d->S_LGrp(0), d->S_Col(1, 0);
    EXPECT_EQ(Show(Buffered(*d)), Show({u"lg0", u"lc1", u"lc10 0", u"lg0", u"lc1"}));
}

TEST(Writer, ColourTables) {
    const struct {
        int32_t col, disp;
    } disp[] = {{1, 12632064},   {2, 0},          {3, 49152},      {4, 49344},      {5, 12583104},
                {6, 16711680},   {7, 8421376},    {8, 8388863},    {9, 16744703},   {101, 0},
                {102, 255},      {103, 65280},    {104, 16711680}, {105, 65535},    {106, 16711935},
                {107, 16776960}, {108, 0},        {109, 8388800},  {110, 4227264},  {111, 33023},
                {112, 8437888},  {113, 16744448}, {114, 16728192}, {115, 12632256}, {116, 8421504},
                {10, 0},         {0, 0},          {100, 0},        {117, 0},        {-1, 0}};
    // Numbers other than 1 to 9 and 101 to 116 give 0, and so does 10, whose colour comes from a
    // separate RGB value.
    for (const auto& c : disp) EXPECT_EQ(TJGdata::GetColorDisp(c.col), c.disp) << c.col;

    auto d = Fresh();
    // Current values that differ from each other and from 1, so the rows for selections -5 and 0
    // show that each function falls back to its own field.
    d->CurCol = 3, d->CurLtp = 2;
    const struct {
        int32_t sel, col, ltp;
    } items[] = {{-5, 3, 2},    {0, 3, 2},     {1, 1, 1},
                 {9, 9, 9},     {10, 101, 11}, {18, 109, 19},
                 {19, 110, 31}, {25, 116, 37}, {2147483647, -2147483558, -2147483637}};
    // The last row fixes what happens on overflow: the offsets 91 and 12 are added with 32-bit
    // wraparound, so the highest selection gives negative numbers.
    for (const auto& c : items) {
        EXPECT_EQ(d->GetColorItems(c.sel), c.col) << c.sel;
        EXPECT_EQ(d->GetLtypeItems(c.sel), c.ltp) << c.sel;
    }
}

// These calls write entities directly, without attributes, so each expected list holds just the
// entities. The calls that leave no line are the point of most cases.
TEST(Writer, Primitives) {
    const std::vector<Case> cases = {
        {"line",
         [](TJGdata& d) {
             // A line of length 0 or 5e-11 is dropped, while one of 1e-10 is still written. The
             // last end point shows rounding to 15 significant digits: 123456789012345.6 becomes
             // 123456789012346.
             d.S_Line(5, 5, 5, 5), d.S_Line(0, 0, 0.00000000005, 0), d.S_Line(0, 0, 0.001, 0),
                 d.S_Line(0, 0, 0, 1e-10), d.S_Line(-1.5, 2, 1e15, 123456789012345.6);
         },
         {u"0 0 0.001 0", u"0 0 0 1E-10", u"-1.5 2 1E15 123456789012346"}},
        {"point and marker",
         [](TJGdata& d) {
             // A size of 0 or -1e-10 becomes 1, but 2e-10 is kept. Codes -7 and 11 are kept as
             // they are, whereas -8 and 20 become -3.
             d.S_Ten(1, 2), d.S_Mark(0, 0, 0, 45, 20), d.S_Mark(0, 0, 2, 0, -7),
                 d.S_Mark(1, 1, -1e-10, -30, 11), d.S_Mark(1, 1, 2e-10, 0, -8);
         },
         {u"pt 1 2", u"pt 0 0 1 45 -3", u"pt 0 0 2 0 -7", u"pt 1 1 1 -30 11",
          u"pt 1 1 2E-10 0 -3"}},
        {"circle and arc",
         [](TJGdata& d) {
             // Radii of 0, below 0 and 1e-10 give nothing. For an arc the sixth argument must not
             // be 0, though it may be negative, as the second arc shows.
             d.S_Circle(0, 0, 0), d.S_Circle(0, 0, -3), d.S_Circle(0, 0, 1e-10),
                 d.S_Circle(10, 20, 5), d.S_Arc(0, 0, 5, 0, 90, 0, 0),
                 d.S_Arc(0, 0, 5, 0, 90, -1, 0), d.S_Arc(0, 0, 0, 0, 90, 1, 0),
                 d.S_Arc(1, 2, 3, 4, 5, 0.5, 6);
         },
         {u"ci 10 20 5", u"ci 0 0 5 0 90 -1 0", u"ci 1 2 3 4 5 0.5 6"}},
        {"texts",
         [](TJGdata& d) {
             // A text needs a direction: a vector of 0 or 1e-10 drops it, 2e-10 is enough. Blanks
             // include the full-width space and the tab, yet spaces around other characters are
             // kept. Kinds -1 and 12 fall back to ch. Quotes inside the text are not escaped.
             d.S_Text(0, 10, 20, 1, 0, u"ABC"), d.S_Text(0, 0, 0, 0, 0, u"x"),
                 d.S_Text(0, 0, 0, 0, 1e-10, u"x"), d.S_Text(1, 0, 0, 0, 2e-10, u"x"),
                 d.S_Text(0, 0, 0, 1, 0, u"\u3000 \t"), d.S_Text(2, 0, 0, 1, 0, u" A "),
                 d.S_Text(-1, 0, 0, 1, 0, u"a"), d.S_Text(12, 0, 0, 1, 0, u"a"),
                 d.S_Text(9, 0, 0, 1, 0, u"\"q\" x");
         },
         {u"ch 10 20 1 0 \"ABC", u"cv 0 0 0 2E-10 \"x", u"cs 0 0 1 0 \" A ", u"ch 0 0 1 0 \"a",
          u"ch 0 0 1 0 \"a", u"c2 0 0 1 0 \"\"q\" x"}},
        {"text keywords",
         [](TJGdata& d) {
             for (int32_t no = 0; no <= 9; ++no) d.S_Text(no, 0, 0, 1, 0, u"t");
         },
         {u"ch 0 0 1 0 \"t", u"cv 0 0 1 0 \"t", u"cs 0 0 1 0 \"t", u"cr 0 0 1 0 \"t",
          u"co 0 0 1 0 \"t", u"cp 0 0 1 0 \"t", u"ct 0 0 1 0 \"t", u"ck 0 0 1 0 \"t",
          u"cz 0 0 1 0 \"t", u"c2 0 0 1 0 \"t"}},
        {"dimensions",
         [](TJGdata& d) {
             // An empty or blank text is replaced by the measured length, 5 for the 3-4-5 triangle
             // and 1.4142135624 for the diagonal of a unit square. If the line has no length or
             // the text no direction, none of the three lines is written.
             d.S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u""), d.S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u"5m"),
                 d.S_Dim(1, 1, 1, 1, 1, 1, 1, 0, u"x"), d.S_Dim(0, 0, 3, 4, 1, 1, 0, 0, u"x"),
                 d.S_Dim(0, 0, 1, 1, 0, 0, 0, 1, u" \u3000");
         },
         {u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"5", u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"5m", u"msg",
          u"0 0 1 1", u"cs 0 0 0 1 \"1.4142135624"}},
        {"solids 2 and 3",
         [](TJGdata& d) {
             // The two-point solid needs two different points. The three-point one is dropped as
             // soon as any two of its corners coincide, which the three calls try for each pair.
             d.S_Solid2(1, 1, 1, 1), d.S_Solid2(0, 0, 1, 1), d.S_Solid3(0, 0, 0, 0, 1, 1),
                 d.S_Solid3(0, 0, 1, 1, 1, 1), d.S_Solid3(0, 0, 1, 1, 0, 0),
                 d.S_Solid3(0, 0, 1, 0, 0, 1);
         },
         {u"sl 0 0 1 1", u"sl 0 0 1 0 0 1"}},
        // Quadrilaterals: P1 (0,0) P2 (1,0) P3 (1,1) P4 (0,1), one pair made to coincide.
        {"solid 4",
         [](TJGdata& d) {
             d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1);
             d.S_Solid4(0, 0, 0, 0, 1, 1, 0, 1);  // P2 = P1: P1 P3 P4
             d.S_Solid4(0, 0, 1, 0, 0, 0, 0, 1);  // P3 = P1: nothing
             d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 0);  // P4 = P1: P1 P2 P3
             d.S_Solid4(0, 0, 1, 0, 1, 0, 0, 1);  // P3 = P2: P1 P2 P4
             d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 0);  // P4 = P2: nothing
             d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 1);  // P4 = P3: P1 P2 P3
             d.S_Solid4(0, 0, 0, 0, 0, 0, 0, 1);  // P2 = P1 and the triangle degenerate
         },
         {u"sl 0 0 1 0 1 1 0 1", u"sl 0 0 1 1 0 1", u"sl 0 0 1 0 1 1", u"sl 0 0 1 0 0 1",
          u"sl 0 0 1 0 1 1"}},
        {"round solids",
         [](TJGdata& d) {
             // The two kinds accept different codes: sc is written for 100, 5, 0 and -1 but not
             // for 1 or 4, and the se calls on the next line only for 100 and 0.
             for (int32_t cod : {100, 5, 0, -1, 1, 4}) d.S_SolidC(0, 0, 1, 1, 0, 0, 90, cod);
             for (int32_t cod : {100, 0, 5, -1}) d.S_SolidD(0, 0, 1, 1, 0, 0, 90, cod);
             // Valid codes do not help when the shape is empty: a radius of 1e-10 and a fourth
             // argument of 0 each drop the solid.
             d.S_SolidC(0, 0, 1e-10, 1, 0, 0, 90, 0), d.S_SolidD(0, 0, 1, 0, 0, 0, 90, 0);
             // The last argument must lie above 0 and clearly below the radius. With radius 2, the
             // values 2, 2 - 1e-10 and 0 are refused and 1 is written; the final sg call fails
             // because both are 3.
             d.S_SolidO(0, 0, 2, 1, 0, 0, 360, 1), d.S_SolidO(0, 0, 2, 1, 0, 0, 360, 2),
                 d.S_SolidO(0, 0, 2, 1, 0, 0, 360, 2 - 1e-10), d.S_SolidO(0, 0, 2, 1, 0, 0, 360, 0),
                 d.S_SolidO(0, 0, 2, 0, 0, 0, 360, 1), d.S_SolidG(1, 2, 3, -1, 5, 6, 7, 0.5),
                 d.S_SolidG(1, 2, 3, 1, 5, 6, 7, 3);
         },
         {u"sc 0 0 1 1 0 0 90 100", u"sc 0 0 1 1 0 0 90 5", u"sc 0 0 1 1 0 0 90 0",
          u"sc 0 0 1 1 0 0 90 -1", u"se 0 0 1 1 0 0 90 100", u"se 0 0 1 1 0 0 90 0",
          u"so 0 0 2 1 0 0 360 1", u"sg 1 2 3 -1 5 6 7 0.5"}},
        // Polylines: one segment alone, more between "pl" and "#"; degenerate
        // segments left out; the buffer kept until reset.
        {"polylines",
         [](TJGdata& d) {
             // Nothing has been collected yet, so nothing is written, not even an empty bracket.
             d.S_PLine();
             d.S_PLineSet(0, 0, 1, 0);
             d.S_PLine();
             // The first of these two segments has no length, so the polyline consists of two
             // segments and not three.
             d.S_PLineSet(1, 0, 1, 0), d.S_PLineSet(1, 0, 1, 1);
             // Writing does not empty the collected segments, so the second call repeats the whole
             // polyline.
             d.S_PLine(), d.S_PLine();
             d.S_PLineReset();
             d.S_PLine();
             // The start and end marks are written as asked, whether or not a segment lies between
             // them.
             d.S_PLineStart(), d.S_PLineEnd();
         },
         {u"0 0 1 0", u"pl", u"0 0 1 0", u"1 0 1 1", u"#", u"pl", u"0 0 1 0", u"1 0 1 1", u"#",
          u"pl", u"#"}},
    };
    RunCases(cases);
}

TEST(Writer, PolylineBufferLengthFollowsItsCount) {
    auto d = Fresh();
    for (int k = 1; k <= 3; ++k) {
        // The segments stand apart from each other with a length of 1 each, so none is dropped for
        // being degenerate and the count must rise with every call.
        d->S_PLineSet(k, 0, k, 1);
        EXPECT_EQ(d->t_PLineN, k);
        EXPECT_EQ(d->t_PLine.size(), static_cast<size_t>(k));
    }
    EXPECT_EQ(d->t_PLine[2].x1, 3.0);
    d->S_PLineReset();
    EXPECT_EQ(d->t_PLineN, 0);
    EXPECT_TRUE(d->t_PLine.empty());
}

TEST(Writer, BufferGrowsInBlocksOfAThousand) {
    auto d = Fresh();
    const struct {
        int32_t lines;
        size_t length;
    } steps[] = {{1, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 3000}};
    int32_t sent = 0;
    for (const auto& s : steps) {
        // The counter runs on from the previous step, so the same buffer grows and its earlier
        // lines have to survive each enlargement.
        for (; sent < s.lines; ++sent) {
            std::u16string line = u"pt ";
            (line += IntToText(sent)) += u" 0";
            d->SendMem(line);
        }
        EXPECT_EQ(d->t_MemN, s.lines);
        EXPECT_EQ(d->t_Mem.size(), s.length) << s.lines;
    }
    EXPECT_EQ(d->t_Mem[1000], u"pt 1000 0");
    // Slots beyond the last line are empty, here the first unused one after 2001 lines.
    EXPECT_TRUE(d->t_Mem[2001].empty());
    d->StopJwwGaibu();
    EXPECT_EQ(d->t_MemN, 0);
    // Stopping gives the storage back and does not merely set the count to 0.
    EXPECT_TRUE(d->t_Mem.empty());
}

// The compact buffer against a plain vector of strings: lines crossing
// chunk boundaries, a line longer than a chunk, lines taken back at the tail
// (their units reused) or in the middle, overwrites, and a shrink then grow.
TEST(Writer, LineBufferMatchesPlainStrings) {
    TLineBuffer buf;
    Lines model;
    // This and the next two helpers apply one operation to both containers, so the model states
    // the expected result at each step. Changing only one of them would make every later
    // comparison meaningless.
    const auto resize = [&](size_t n) {
        buf.Resize(n);
        model.resize(n);
    };
    const auto set = [&](size_t i, const std::u16string& t) {
        buf.Set(i, t);
        model[i] = t;
    };
    const auto clear = [&](size_t from, size_t to) {
        buf.ClearLines(from, to);
        for (size_t k = from; k < to; ++k) model[k].clear();
    };
    const auto same = [&](const char* step) {
        // A failed assertion leaves only this helper, not the test, so the step name in the
        // message tells which stage went wrong first.
        ASSERT_EQ(buf.size(), model.size()) << step;
        for (size_t k = 0; k < model.size(); ++k) ASSERT_EQ(buf[k], model[k]) << step << " " << k;
    };
    resize(5000);
    for (size_t k = 0; k < 3000; ++k) set(k, u"ln " + IntToText(static_cast<int32_t>(k)) + u" 0.5");
    same("many");
    set(3000, std::u16string(70000, u'x') + u"end");
    set(3001, u"after the long line");
    same("long");
    // Clears everything from 2990 to the end of the used part, the very long line included, and
    // then writes shorter lines into the same places.
    clear(2990, 3002);
    set(2990, u"back at the tail");
    set(2991, u"");
    same("tail");
    clear(10, 20);
    set(5, u"overwritten");
    set(15, u"set again");
    same("middle");
    resize(1000);
    resize(4000);
    same("shrink then grow");
    buf.Release();
    EXPECT_TRUE(buf.empty());
}

// AppendReal has to give exactly the characters of FloatToText for any double, so FloatToText
// serves as the reference and no expected texts are listed.
TEST(Writer, RealsAreWrittenAsFloatToText) {
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.5, 3.0, 1e-4, 9.99999e-5, 1e-5, 123456789012345.0, 1e15,
        999999999999999.4, 999999999999999.5, 0.1 + 0.2, 1.0 / 3, -2.5e-300, 1.7976931348623157e308,
        4.9e-324, 100.0, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        // on the 1/1000 grid, up to where it ends
        0.001, -0.001, 0.05, 1000.0, -1234.5, 999999999999.999, -999999999999.999,
        1000000000000.001, 123456789.123, 0.0005};
    std::mt19937_64 rng(7);
    for (int k = 0; k < 2000; ++k) {
        const double mant = std::uniform_real_distribution<double>(-10, 10)(rng);
        const int e = std::uniform_int_distribution<int>(-20, 20)(rng);
        values.push_back(mant * std::pow(10.0, e));
        values.push_back(std::round(mant * 1000) / 1000);
        // Random bit patterns also produce infinities, values that are not numbers and very small
        // ones, which the random decimal values above do not reach.
        values.push_back(std::bit_cast<double>(rng()));  // anywhere in the range
        // Grid values of every magnitude, and their neighbours.
        const double grid =
            std::round(mant * std::pow(10.0, std::uniform_int_distribution<int>(0, 12)(rng))) /
            1000;
        values.push_back(grid);
        // The next double above a grid value differs from it by the smallest possible amount, so a
        // test for being on the grid that is too generous would be caught when it changes the
        // text.
        values.push_back(std::nextafter(grid, 1e300));
    }
    for (double v : values) {
        std::u16string got;
        linetext::AppendReal(got, v);
        EXPECT_EQ(Utf8(got), Utf8(FloatToText(v))) << v;
    }
}

// A scratch folder of the test's own, removed at the end.
class SaveTest : public ::testing::Test {
  protected:
    // The folder is named after the running test, so tests of this class do not see each other's
    // files. It is deleted first in case an earlier run ended before its clean-up.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("jw-writer-") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::u16string Path(const char* name) const { return (dir_ / name).u16string(); }
    static std::string Bytes(const std::u16string& path) {
        // Binary mode keeps the CR LF pairs as they are on every platform. A file that cannot be
        // opened reads as an empty string.
        std::ifstream f(fs::path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Names in the folder, to see that no temporary file is left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(dir_))
            r.push_back(e.path().filename().string());
        // A directory lists its entries in no fixed order, so they are sorted before being
        // compared.
        std::sort(r.begin(), r.end());
        return r;
    }

    fs::path dir_;
};

TEST_F(SaveTest, BytesInBothEncodings) {
    const std::u16string fn = Path("JWC_TEMP.TXT");
    // Lines of the texts that reach the encoder; the ANSI code page is 932.
    const struct {
        const char* name;
        std::u16string text;
        std::string utf8;  // bytes of the text after "h#" in each encoding
        std::string ansi;
    } cases[] = {
        {"ascii", u"abc \"q\"", "abc \"q\"", "abc \"q\""},
        {"japanese", u"日本語ｱ〜", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBD\xB1\xE3\x80\x9C",
         "\x93\xFA\x96\x7B\x8C\xEA\xB1?"},
        {"full-width tilde", u"\uFF5E", "\xEF\xBD\x9E", "\x81\x60"},
        // Held twice by the code page: written as the IBM extension (FA-FC).
        {"IBM extensions", u"纊ⅰ", "\xE7\xBA\x8A\xE2\x85\xB0", "\xFA\x5C\xFA\x40"},
        {"not in the code page", u"é€", "\xC3\xA9\xE2\x82\xAC", "??"},
        {"surrogate pair", u"a\U0001F600b",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"lone surrogates",
         std::u16string(u"a\xD800"
                        "b\xDC00"),
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD",
         "a?b?"},
        {"line breaks inside", std::u16string(u"a\r\nb\0c", 6), "a  b c", "a  b c"},
        {"bytes 80 and A0 of the code page", u"\u0080\uF8F0\uF8F3",
         "\xC2\x80\xEF\xA3\xB0\xEF\xA3\xB3", "\x80\xA0\xFF"},
    };
    // In UTF-8 a lone surrogate becomes the replacement character and a proper pair four bytes; in
    // the ANSI form each becomes a single "?". CR, LF and NUL each become one space, so
    // "a\r\nb\0c" gives "a  b c"; its length is passed explicitly because the NUL would otherwise
    // end the literal.
    for (const auto& c : cases) {
        for (bool utf8 : {true, false}) {
            auto d = Fresh();
            d->MojiCode = utf8;
            d->S_Comment(c.text);
            // A second line after the comment shows that the text before it ended where it should,
            // with one line break.
            d->S_Ten(1, 2);
            ASSERT_TRUE(d->SaveTempFile(fn)) << c.name;
            std::string body = "h#";
            (body += utf8 ? c.utf8 : c.ansi) += "\r\npt 1 2\r\n";
            // Only the UTF-8 form starts with a byte order mark.
            EXPECT_EQ(Bytes(fn), (utf8 ? "\xEF\xBB\xBF" : "") + body) << c.name << " utf8=" << utf8;
        }
    }
    // The same name has been written many times by now, so this also shows that replacing a file
    // leaves no temporary one beside it.
    EXPECT_EQ(Names(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(SaveTest, EmptyBufferIsHqAndTheBufferIsKept) {
    const std::u16string fn = Path("JWC_TEMP.TXT");
    for (bool utf8 : {false, true}) {
        auto d = Fresh();
        d->MojiCode = utf8;
        // With no lines to save the file still gets one command, hq, so it is not left empty.
        ASSERT_TRUE(d->SaveTempFile(fn));
        EXPECT_EQ(Bytes(fn), std::string(utf8 ? "\xEF\xBB\xBF" : "") + "hq\r\n");
        d->S_LGrp(1), d->S_Line(0, 0, 1, 1);
        ASSERT_TRUE(d->SaveTempFile(fn));
        ASSERT_TRUE(d->SaveTempFile(fn));  // the same lines again
        EXPECT_EQ(Bytes(fn), std::string(utf8 ? "\xEF\xBB\xBF" : "") + "lg1\r\n0 0 1 1\r\n");
        // Saving does not consume the lines: both remain in the buffer, and the second save above
        // wrote the same bytes.
        EXPECT_EQ(d->t_MemN, 2);
        d->StopJwwGaibu();
        ASSERT_TRUE(d->SaveTempFile(fn));
        EXPECT_EQ(Bytes(fn), std::string(utf8 ? "\xEF\xBB\xBF" : "") + "hq\r\n");
    }
}

TEST_F(SaveTest, LinesWithBreaksStayOneLineEach) {
    auto d = Fresh();
    d->MojiCode = true;
    d->S_Comment(u"a\r\nb");
    d->S_Font(u"F\nG");
    d->S_Text(0, 0, 0, 1, 0, u"x\ry");
    d->S_Dim(0, 0, 1, 0, 0, 0, 1, 0, u"\n5");
    // A line consisting of a break alone is still a line; it is kept as one space and counts in
    // t_MemN.
    d->SendMem(u"\r");
    // The break stays in the buffer here, because only SendMem replaces it on the way in. Saving
    // therefore has to replace breaks as well, which the search at the end confirms.
    d->t_Mem.Set(static_cast<size_t>(d->t_MemN++), u"set\rdirectly");  // not through SendMem
    EXPECT_EQ(Show(Buffered(*d)), Show({u"h#a  b", u"cn\"$F G", u"ch 0 0 1 0 \"x y", u"msg",
                                        u"0 0 1 0", u"cs 0 0 1 0 \" 5", u" ", u"set\rdirectly"}));
    const std::u16string fn = Path("JWC_TEMP.TXT");
    ASSERT_TRUE(d->SaveTempFile(fn));
    const std::string bytes = Bytes(fn);
    size_t breaks = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            // Every CR or LF found must begin a CR LF pair; the extra increment below then steps
            // over the LF, so each pair is counted once.
            EXPECT_TRUE(bytes.compare(i, 2, "\r\n") == 0) << i;
            ++breaks, ++i;
        }
    }
    // One break for each buffered line shows that no line was split in two and that the last one
    // is terminated too.
    EXPECT_EQ(breaks, static_cast<size_t>(d->t_MemN));
    EXPECT_NE(bytes.find("set directly\r\n"), std::string::npos);
}

TEST_F(SaveTest, FailureLeavesTheFileAsItWas) {
    auto d = Fresh();
    d->S_Ten(1, 2);
    // No such folder: nothing is created.
    EXPECT_FALSE(d->SaveTempFile(Path("missing/JWC_TEMP.TXT")));
    EXPECT_FALSE(d->SaveTempFile(u""));
    EXPECT_TRUE(Names().empty());
    // The name is a folder: it stays, and no temporary file is left.
    fs::create_directories(dir_ / "JWC_TEMP.TXT" / "inner");
    EXPECT_FALSE(d->SaveTempFile(Path("JWC_TEMP.TXT")));
    EXPECT_TRUE(fs::is_directory(dir_ / "JWC_TEMP.TXT" / "inner"));
    EXPECT_EQ(Names(), std::vector<std::string>{"JWC_TEMP.TXT"});
    // An existing file is replaced whole; a temporary file left over from an
    // earlier run is no obstacle.
    const std::u16string fn = Path("OUT.TXT");
    { std::ofstream(fs::path(fn), std::ios::binary) << "hq\r\nold contents\r\n"; }
    { std::ofstream(fs::path(fn + u".tmp"), std::ios::binary) << "left over"; }
    EXPECT_TRUE(d->SaveTempFile(fn));
    // The old contents were longer than the new ones, so an exact match shows that nothing of them
    // remains at the end.
    EXPECT_EQ(Bytes(fn), "pt 1 2\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"JWC_TEMP.TXT", "OUT.TXT"}));
}

// What the writer saves, the reader reads back as the same entities.
TEST_F(SaveTest, ReadBackByTheReader) {
    for (bool utf8 : {false, true}) {
        auto d = Fresh();
        d->MojiCode = utf8;
        d->WidF = true;
        // Group 10 travels as lgA. Colour selection 12 and line type selection 19 are saved as 103
        // and 31, and those converted numbers are what the reader returns.
        d->S_LGrp(10), d->S_Lay(3), d->S_Col(12, 1), d->S_Ltp(19, 1), d->S_Wid(25);
        // These bits are written as the lines z1 and z5, which the reader puts together again to
        // 17 on the entity that follows.
        d->S_Attr(1 | 16);
        d->S_Line(0, 0, 100.25, -50);
        d->S_PLineSet(0, 0, 1, 0), d->S_PLineSet(1, 0, 1, 1), d->S_PLine();
        d->S_Mjs(0, 3.5, 4, 0.5, 3, 0), d->S_Mbs(2), d->S_Font(u"ＭＳ 明朝");
        d->S_Text(5, 1, 2, 0.5, 0.866, u"  テキスト \"x\" ");
        // The empty text is saved as the length of the line from (0, 0) to (3, 4), so the reader
        // finds "5".
        d->S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u"");
        d->S_PCol(4, 0), d->S_Mark(5, 6, 2, 45, 3);
        d->S_SColRGB(1, 2, 3), d->S_Solid4(0, 0, 1, 0, 1, 1, 0, 1),
            d->S_SolidO(0, 0, 2, 1, 0, 0, 360, 1);
        const std::u16string fn = Path("JWC_TEMP.TXT");
        ASSERT_TRUE(d->SaveTempFile(fn));

        TJGdata r;
        ASSERT_TRUE(r.OpenTempFile(fn));
        // The reader tells the encoding from the file itself; the new store was not given it.
        EXPECT_EQ(r.MojiCode, utf8);
        // The line, two polyline segments, the text, the dimension, the marker, the four-cornered
        // solid and the ring make eight. The dimension's own line belongs to it and is not among
        // the three lines counted next.
        ASSERT_EQ(r.EntN, 8);
        ASSERT_EQ(r.EntLineN, 3);
        const TJwwEntLine& l = r.EntLine[0];
        EXPECT_EQ(l.att.LGrp, 10);
        EXPECT_EQ(l.att.Lay, 3);
        EXPECT_EQ(l.att.Col, 103);
        EXPECT_EQ(l.att.Ltp, 31);
        EXPECT_EQ(l.att.Wid, 25);
        EXPECT_EQ(l.att.Attr, 17);
        EXPECT_EQ(l.x2, 100.25);
        // The free line has number 0, and the two segments share curve number 1, which the reader
        // assigned on meeting the polyline.
        EXPECT_EQ(l.CrvNo, 0);
        EXPECT_EQ(r.EntLine[1].CrvNo, 1);
        EXPECT_EQ(r.EntLine[2].CrvNo, 1);
        ASSERT_EQ(r.EntTextN, 1);
        EXPECT_EQ(r.EntText[0].st, u"  テキスト \"x\" ");
        EXPECT_EQ(r.EntText[0].no, 5);
        EXPECT_EQ(r.EntText[0].fo, u"ＭＳ 明朝");
        EXPECT_EQ(r.EntText[0].cc, 2);
        EXPECT_EQ(r.EntText[0].mw, 3.5);
        EXPECT_EQ(r.EntText[0].att.Col, 3);
        ASSERT_EQ(r.EntDimN, 1);
        EXPECT_EQ(r.EntDim[0].txt.st, u"5");
        EXPECT_EQ(r.EntDim[0].lin.y2, 4.0);
        ASSERT_EQ(r.EntMarkN, 1);
        EXPECT_EQ(r.EntMark[0].att.Col, 4);
        EXPECT_EQ(r.EntMark[0].cod, 3);
        ASSERT_EQ(r.EntSld4N, 1);
        EXPECT_EQ(r.EntSld4[0].Color, MakeRGB(1, 2, 3));
        // A solid with an RGB value carries colour number 10 in its attributes, and the value
        // itself is held separately in Color.
        EXPECT_EQ(r.EntSld4[0].att.Col, 10);
        ASSERT_EQ(r.EntSldON, 1);
        EXPECT_EQ(r.EntSldO[0].ri, 1.0);
    }
}

}  // namespace
}  // namespace jw
