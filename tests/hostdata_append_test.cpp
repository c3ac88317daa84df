// The appenders: attribute setters and entity appenders of the store.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"
#include "tests/order_digest.hpp"

namespace jw {
namespace {

using testing::AppendDigest;
using testing::OrderDigest;

using Op = std::function<void(TJGdata&)>;

// The current-attribute part of the digest: the force flags, every current
// attribute and text setting, aCol, aSCol and the output buffer's size.
std::string CurrentRow(const TJGdata& d) {
    // Keeps the digest from the first "flags" to its end, the closing buffer line included.
    // Entities fall outside this part, so comparing two rows taken before and after an append
    // shows a changed attribute but not the added entity. If the digest had no "flags", find would
    // return npos and substr would throw std::out_of_range, so a changed format cannot pass
    // unnoticed.
    const std::string all = AppendDigest(d);
    return all.substr(all.find("flags"));
}

// The parameters follow the order in which the digest prints an attribute set: MakeAttr(9, 1, 2,
// 5, 3, 7, 16) reads back as " 9 1 2 5 3 7 16". All seven are int32_t, so two swapped arguments
// compile silently and show up only in a digest.
TJwwEntAttr MakeAttr(int32_t ipno, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid,
                     int32_t attr) {
    TJwwEntAttr a;
    a.IPNo = ipno;
    a.LGrp = lgrp;
    a.Lay = lay;
    a.Col = col;
    a.Ltp = ltp;
    a.Wid = wid;
    a.Attr = attr;
    return a;
}

// Compares the whole current row after one setter call, not just the field the setter is for, so a
// side effect on a neighbouring field fails the case too. Each case runs on a store of its own.
TEST(Append, SettersSetTheirFieldOnly) {
    struct Case {
        const char* name;
        // Also plants a non-default value where a refused argument has to reset the field.
        // A_Wid(5) before A_Wid(30001) makes the wanted 0 differ from the old 5; without it, a
        // setter that merely ignored the call would pass.
        Op setup;   // store fields the setter falls back on
        Op setter;  // the call under test
        // The whole current row afterwards: IPNo LGrp Lay Col Ltp Wid Mjs
        // MjsW MjsH MjsD MjsC Mbs Attr PtCol SlCol aCol aSCol, then the font
        // (nullptr: the default). aCol and aSCol start as -7.
        const char* row;
        const char* font;
    };
    // A callable that does nothing, for cases without a setup. An empty std::function would throw
    // std::bad_function_call when the loop calls it.
    auto none = [](TJGdata&) {};
    // In mode 1 a selection number is translated before it is stored: colours 10 and 12 become 101
    // and 103, line type 19 becomes 31. Mode 0 stores the number as given, so A_Col(12, 0) stays
    // 12. A_SColRGB packs red lowest: 255, 128, 300 gives 255 + 128 * 256 = 33023, the
    // out-of-range blue counting as 0. A_Attr(255) keeps 1 + 2 + 4 + 16 = 23. A -7 at the end of a
    // row means that the setter left that display colour alone.
    const Case cases[] = {
        // Layer group and layer: any value, no range test.
        {"A_LGrp(16)", none, [](TJGdata& d) { d.A_LGrp(16); },
         "0 16 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Lay(-1)", none, [](TJGdata& d) { d.A_Lay(-1); }, "0 0 -1 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7",
         nullptr},
        // Colours: mode 1 is a selection number; aCol its display colour.
        {"A_Col(12, 1)", none, [](TJGdata& d) { d.A_Col(12, 1); },
         "0 0 0 103 1 0 1 2 2 0 1 0 0 1 0 65280 -7", nullptr},
        {"A_Col(0, 1) takes CurCol", [](TJGdata& d) { d.CurCol = 5; },
         [](TJGdata& d) { d.A_Col(0, 1); }, "0 0 0 5 1 0 1 2 2 0 1 0 0 1 0 12583104 -7", nullptr},
        {"A_Col(12, 0)", none, [](TJGdata& d) { d.A_Col(12, 0); },
         "0 0 0 12 1 0 1 2 2 0 1 0 0 1 0 0 -7", nullptr},
        {"A_Ltp(19, 1)", none, [](TJGdata& d) { d.A_Ltp(19, 1); },
         "0 0 0 1 31 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Ltp(0, 1) takes CurLtp", [](TJGdata& d) { d.CurLtp = 4; },
         [](TJGdata& d) { d.A_Ltp(0, 1); }, "0 0 0 1 4 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Ltp(10, 0)", none, [](TJGdata& d) { d.A_Ltp(10, 0); },
         "0 0 0 1 10 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_PCol(10, 1)", none, [](TJGdata& d) { d.A_PCol(10, 1); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 101 0 0 -7", nullptr},
        {"A_PCol(5, 0)", none, [](TJGdata& d) { d.A_PCol(5, 0); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 5 0 12583104 -7", nullptr},
        // Widths: -1 is CurWid, then 0 .. 30000.
        {"A_Wid(-1)", [](TJGdata& d) { d.CurWid = 7; }, [](TJGdata& d) { d.A_Wid(-1); },
         "0 0 0 1 1 7 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Wid(-1) with CurWid out of range", [](TJGdata& d) { d.CurWid = 40000; },
         [](TJGdata& d) { d.A_Wid(-1); }, "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Wid(30000)", none, [](TJGdata& d) { d.A_Wid(30000); },
         "0 0 0 1 1 30000 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Wid(30001)", [](TJGdata& d) { d.A_Wid(5); }, [](TJGdata& d) { d.A_Wid(30001); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Wid(-2)", [](TJGdata& d) { d.A_Wid(5); }, [](TJGdata& d) { d.A_Wid(-2); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        // Text kind: the free kind's sizes and colour follow every call.
        {"A_Mjs(3, ...)", none, [](TJGdata& d) { d.A_Mjs(3, 1.5, 2.5, 0.5, 5, 0); },
         "0 0 0 1 1 0 3 1.5 2.5 0.5 5 0 0 1 0 12583104 -7", nullptr},
        {"A_Mjs(0, ..., 12, 1)", none, [](TJGdata& d) { d.A_Mjs(0, 2, 2, 0, 12, 1); },
         "0 0 0 1 1 0 0 2 2 0 103 0 0 1 0 65280 -7", nullptr},
        {"A_Mjs(11) with CurMjs 0",
         [](TJGdata& d) {
             // Kind 0 is the free kind, so falling back on it brings its sizes and colour along:
             // the row shows 4 5 0.25 6 and not the arguments 1 1 1 3. In the next case CurMjs is
             // 4, only the kind is taken from the store, and the arguments stay.
             d.CurMjs = 0;
             d.CurMjsW = 4;
             d.CurMjsH = 5;
             d.CurMjsD = 0.25;
             d.CurMjsC = 6;
         },
         [](TJGdata& d) { d.A_Mjs(11, 1, 1, 1, 3, 0); },
         "0 0 0 1 1 0 0 4 5 0.25 6 0 0 1 0 16711680 -7", nullptr},
        {"A_Mjs(-1) with CurMjs 4", [](TJGdata& d) { d.CurMjs = 4; },
         [](TJGdata& d) { d.A_Mjs(-1, 1, 1, 1, 3, 0); }, "0 0 0 1 1 0 4 1 1 1 3 0 0 1 0 49152 -7",
         nullptr},
        // "cc" code 0 .. 8.
        {"A_Mbs(9)", [](TJGdata& d) { d.A_Mbs(5); }, [](TJGdata& d) { d.A_Mbs(9); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Mbs(-1)", [](TJGdata& d) { d.A_Mbs(5); }, [](TJGdata& d) { d.A_Mbs(-1); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", nullptr},
        {"A_Mbs(8)", none, [](TJGdata& d) { d.A_Mbs(8); }, "0 0 0 1 1 0 1 2 2 0 1 8 0 1 0 -7 -7",
         nullptr},
        // Font: empty and "<>" take CurFont.
        {"A_Font(<>)", [](TJGdata& d) { d.CurFont = u"Cur"; }, [](TJGdata& d) { d.A_Font(u"<>"); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", " Cur"},
        {"A_Font()", [](TJGdata& d) { d.CurFont = u"Cur"; }, [](TJGdata& d) { d.A_Font(u""); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", " Cur"},
        {"A_Font( x )", none, [](TJGdata& d) { d.A_Font(u" x "); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 -7", " \\u0020x\\u0020"},
        // Solid colour: A_SCol keeps the packed value in aSCol, as A_SColRGB.
        {"A_SCol(0x804020)", none, [](TJGdata& d) { d.A_SCol(0x804020); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 8405024 -7 8405024", nullptr},
        {"A_SCol(16777215)", none, [](TJGdata& d) { d.A_SCol(16777215); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 16777215 -7 16777215", nullptr},
        {"A_SCol(16777216)", [](TJGdata& d) { d.A_SCol(9); },
         [](TJGdata& d) { d.A_SCol(16777216); }, "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 0", nullptr},
        {"A_SCol(-5)", [](TJGdata& d) { d.A_SCol(9); }, [](TJGdata& d) { d.A_SCol(-5); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 0", nullptr},
        {"A_SColRGB(255, 128, 300)", none, [](TJGdata& d) { d.A_SColRGB(255, 128, 300); },
         "0 0 0 1 1 0 1 2 2 0 1 0 0 1 33023 -7 33023", nullptr},
        {"A_SColRGB(-1, 0, 256)", [](TJGdata& d) { d.A_SCol(9); },
         [](TJGdata& d) { d.A_SColRGB(-1, 0, 256); }, "0 0 0 1 1 0 1 2 2 0 1 0 0 1 0 -7 0",
         nullptr},
        // Attribute bits: 8 only without 16.
        {"A_Attr(255)", none, [](TJGdata& d) { d.A_Attr(255); },
         "0 0 0 1 1 0 1 2 2 0 1 0 23 1 0 -7 -7", nullptr},
        {"A_Attr(8)", none, [](TJGdata& d) { d.A_Attr(8); }, "0 0 0 1 1 0 1 2 2 0 1 0 8 1 0 -7 -7",
         nullptr},
        {"A_Attr(24)", none, [](TJGdata& d) { d.A_Attr(24); },
         "0 0 0 1 1 0 1 2 2 0 1 0 16 1 0 -7 -7", nullptr},
    };
    // The row's font when no setter has touched it. The digest puts it in angle brackets, while a
    // font that was set, such as Cur, stands without them.
    const char* const defaultFont = " <\\uFF2D\\uFF33\\u0020\\u30B4\\u30B7\\u30C3\\u30AF>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJGdata d;
        c.setup(d);
        // Must come after the setup, since a setup such as A_SCol(9) writes aSCol itself. -7 is
        // not a value the setters under test produce here, so a -7 left in the row proves that the
        // field was not written, which a 0 could not.
        d.aCol = d.aSCol = -7;
        c.setter(d);
        // The fixed parts hold for all cases: the ten force flags stay up and the output buffer
        // stays empty, because these setters only change the store.
        const std::string want = std::string("flags 1 1 1 1 1 1 1 1 1 1\ncurrent ") + c.row +
                                 (c.font ? c.font : defaultFont) + "\nbuffer 0\n";
        EXPECT_EQ(CurrentRow(d), want);
        EXPECT_EQ(d.EntN, 0);
    }
}

// The A_ setters and the S_ writers share the current attributes, but the force flags belong to
// the writers. A writer puts out its setting when its flag is up or the value differs from the
// current one, so an A_ call in between can decide whether a later S_ call writes.
TEST(Append, SettersWriteNothingAndLeaveTheForceFlags) {
    TJGdata d;
    d.S_Init();
    d.S_Col(5, 0);  // lc5; the colour's force flag is now down
    d.A_Col(7, 0);
    d.A_LGrp(3);
    d.A_Font(u"F");
    d.A_SColRGB(1, 2, 3);
    // Taken after the A_ calls and before the next writer. At this point S_Col is the only
    // attribute writer that has run since S_Init, so a lowered flag here is its doing.
    const TJGdata::WState w = d.State();
    EXPECT_FALSE(w.FlgCol);
    EXPECT_TRUE(w.FlgLGrp && w.FlgLay && w.FlgLtp && w.FlgWid && w.FlgMjs && w.FlgMbs &&
                w.FlgFont && w.FlgPCol);
    EXPECT_FALSE(w.FlgSCol);  // cleared by S_Col, not raised again by A_SColRGB
    // Just the one entry from S_Col(5, 0); the four A_ calls added none.
    EXPECT_EQ(d.t_MemN, 1);
    // A_Col(7, 0) made 7 the current colour and S_Col(5, 0) lowered the flag, so neither reason to
    // write is left and the count stays at 1.
    d.S_Col(7, 0);  // 7 is current already: the writer writes nothing
    EXPECT_EQ(d.t_MemN, 1);
    // Group 3 is current already through A_LGrp(3), yet its flag is still up, so the setting is
    // written all the same and the count goes from 1 to 2.
    d.S_LGrp(3);  // forced
    EXPECT_EQ(d.t_MemN, 2);
}

// Each appender's skip and normalisation rules. The prelude gives the
// current attributes a look of their own; `want` is the order list with the
// stored entities ("" when nothing may be appended).
TEST(Append, EntityRules) {
    struct Case {
        const char* name;
        Op call;
        // An entity's line starts with its kind code, its index in that kind's list and a name,
        // followed by the seven attributes in MakeAttr's order and then its own values. For the
        // circle, 2 0 circle is followed by 0 3 4 6 2 9 5 from the prelude and by centre 1 2 and
        // radius 3. A dimension prints three attribute sets, split by bars: its own, its line's
        // and its text's.
        const char* want;
    };
    // The 1e-10 limit is not applied alike everywhere: a line of exactly 1e-10 is kept, a circle
    // of that radius is skipped. What happens to a bad value depends on the kind as well. An arc's
    // flatness or a marker's scale of about 0 becomes 1, and a marker code outside -7 .. 11
    // becomes -3, whereas a circle solid or ring solid with flatness 0 is dropped.
    const Case cases[] = {
        // Lines: end points coincide when both differences are below 1e-10.
        {"line", [](TJGdata& d) { d.A_Line(0, 0, 5, 0); }, "1 0 line 0 3 4 6 2 9 5 0 0 0 5 0"},
        {"line of one point", [](TJGdata& d) { d.A_Line(0, 0, 0, 0); }, ""},
        {"line shorter than 1e-10", [](TJGdata& d) { d.A_Line(1, 1, 1 + 5e-11, 1 - 5e-11); }, ""},
        {"line of 1e-10", [](TJGdata& d) { d.A_Line(0, 0, 1e-10, 0); },
         "1 0 line 0 3 4 6 2 9 5 0 0 0 1e-10 0"},
        // Circles and arcs.
        {"circle", [](TJGdata& d) { d.A_Circle(1, 2, 3); }, "2 0 circle 0 3 4 6 2 9 5 1 2 3"},
        {"circle of radius 1e-10", [](TJGdata& d) { d.A_Circle(1, 2, 1e-10); }, ""},
        {"circle of radius -5", [](TJGdata& d) { d.A_Circle(1, 2, -5); }, ""},
        {"arc", [](TJGdata& d) { d.A_Arc(1, 2, 3, 10, 20, -0.5, 30); },
         "3 0 arc 0 3 4 6 2 9 5 1 2 3 10 20 -0.5 30"},
        {"arc with flatness 0", [](TJGdata& d) { d.A_Arc(1, 2, 3, 10, 20, 0, 30); },
         "3 0 arc 0 3 4 6 2 9 5 1 2 3 10 20 1 30"},
        {"arc with flatness 1e-10", [](TJGdata& d) { d.A_Arc(1, 2, 3, 10, 20, -1e-10, 30); },
         "3 0 arc 0 3 4 6 2 9 5 1 2 3 10 20 1 30"},
        {"arc of radius 0", [](TJGdata& d) { d.A_Arc(1, 2, 0, 10, 20, 1, 30); }, ""},
        // Points and markers take the point colour.
        {"point", [](TJGdata& d) { d.A_Ten(1, 2); }, "5 0 point 0 3 4 8 2 9 5 1 2"},
        {"marker", [](TJGdata& d) { d.A_Mark(1, 2, 3, 45, 11); },
         "6 0 mark 0 3 4 8 2 9 5 1 2 3 45 11"},
        {"marker code -7", [](TJGdata& d) { d.A_Mark(1, 2, -2, 0, -7); },
         "6 0 mark 0 3 4 8 2 9 5 1 2 -2 0 -7"},
        {"marker code 12", [](TJGdata& d) { d.A_Mark(1, 2, 3, 0, 12); },
         "6 0 mark 0 3 4 8 2 9 5 1 2 3 0 -3"},
        {"marker code -8", [](TJGdata& d) { d.A_Mark(1, 2, 3, 0, -8); },
         "6 0 mark 0 3 4 8 2 9 5 1 2 3 0 -3"},
        {"marker scale 0", [](TJGdata& d) { d.A_Mark(1, 2, 1e-10, 0, 1); },
         "6 0 mark 0 3 4 8 2 9 5 1 2 1 0 1"},
        // Texts: the text kind's sizes and colour, the font and "cc".
        {"text", [](TJGdata& d) { d.A_Text(3, 1, 2, 3, 4, u"ab"); },
         "4 0 text 0 3 4 7 2 9 5 3 4 6 1.5 2.5 0.5 1 2 3 4 F ab"},
        {"text code 10", [](TJGdata& d) { d.A_Text(10, 1, 2, 0, 1, u"ab"); },
         "4 0 text 0 3 4 7 2 9 5 0 4 6 1.5 2.5 0.5 1 2 0 1 F ab"},
        {"text code -1", [](TJGdata& d) { d.A_Text(-1, 1, 2, 1, 0, u"ab"); },
         "4 0 text 0 3 4 7 2 9 5 0 4 6 1.5 2.5 0.5 1 2 1 0 F ab"},
        {"text kept with its spaces", [](TJGdata& d) { d.A_Text(0, 1, 2, 3, 4, u" a\u3000"); },
         "4 0 text 0 3 4 7 2 9 5 0 4 6 1.5 2.5 0.5 1 2 3 4 F \\u0020a\\u3000"},
        {"text of spaces and controls", [](TJGdata& d) { d.A_Text(0, 1, 2, 3, 4, u" \u3000\t\r"); },
         ""},
        {"empty text", [](TJGdata& d) { d.A_Text(0, 1, 2, 3, 4, u""); }, ""},
        {"text without direction", [](TJGdata& d) { d.A_Text(0, 1, 2, 1e-10, -1e-10, u"a"); }, ""},
        {"text of a free kind",
         [](TJGdata& d) {
             // The one case that changes a current attribute itself. With kind 0 the text takes
             // sizes and colour from these arguments, 1.25 2 0.5 and 8, instead of from the
             // Mojisyu entry that the prelude selects.
             d.A_Mjs(0, 1.25, 2, 0.5, 8, 0);
             d.A_Text(0, 1, 2, 3, 4, u"a");
         },
         "4 0 text 0 3 4 8 2 9 5 0 4 0 1.25 2 0.5 1 2 3 4 F a"},
        // Dimensions: the measured length when the text is empty.
        {"dimension", [](TJGdata& d) { d.A_Dim(0, 0, 3, 4, 10, 20, 1, 0, u"x"); },
         "7 0 dim 0 3 4 6 2 9 5 | 0 3 4 6 2 9 5 0 0 0 3 4 | 0 3 4 7 2 9 5 2 4 6 1.5 2.5 0.5 10 20 "
         "1 0 F x"},
        {"dimension of empty text", [](TJGdata& d) { d.A_Dim(0, 0, 3, 4, 10, 20, 1, 0, u" "); },
         "7 0 dim 0 3 4 6 2 9 5 | 0 3 4 6 2 9 5 0 0 0 3 4 | 0 3 4 7 2 9 5 2 4 6 1.5 2.5 0.5 10 20 "
         "1 0 F 5"},
        {"dimension length rounded to 1e-10",
         [](TJGdata& d) { d.A_Dim(0, 0, 1.00000000004, 0, 10, 20, 1, 0, u""); },
         "7 0 dim 0 3 4 6 2 9 5 | 0 3 4 6 2 9 5 0 0 0 1.00000000004 0 | 0 3 4 7 2 9 5 2 4 6 "
         "1.5 2.5 0.5 10 20 1 0 F 1"},
        {"dimension of a point", [](TJGdata& d) { d.A_Dim(1, 1, 1, 1, 10, 20, 1, 0, u"x"); }, ""},
        {"dimension without text direction",
         [](TJGdata& d) { d.A_Dim(0, 0, 3, 4, 10, 20, 0, 0, u"x"); }, ""},
        // Line and triangle solids take the solid colour.
        {"line solid", [](TJGdata& d) { d.A_Solid2(0, 0, 5, 0); },
         "9 0 sld2 0 3 4 6 2 9 5 255 0 0 5 0"},
        {"line solid of one point", [](TJGdata& d) { d.A_Solid2(0, 0, 0, 0); }, ""},
        {"triangle", [](TJGdata& d) { d.A_Solid3(0, 0, 5, 0, 5, 5); },
         "10 0 sld3 0 3 4 6 2 9 5 255 0 0 5 0 5 5"},
        {"triangle P1 = P2", [](TJGdata& d) { d.A_Solid3(0, 0, 0, 0, 5, 5); }, ""},
        {"triangle P2 = P3", [](TJGdata& d) { d.A_Solid3(0, 0, 5, 5, 5, 5); }, ""},
        {"triangle P3 = P1", [](TJGdata& d) { d.A_Solid3(0, 0, 5, 5, 0, 0); }, ""},
        // Quadrilaterals, rule by rule, with P1 (0,0) P2 (5,0) P3 (5,5) P4 (0,5).
        {"quadrilateral P2 = P1", [](TJGdata& d) { d.A_Solid4(0, 0, 0, 0, 5, 5, 0, 5); },
         "10 0 sld3 0 3 4 6 2 9 5 255 0 0 5 5 0 5"},
        {"quadrilateral P2 near P1", [](TJGdata& d) { d.A_Solid4(0, 0, 5e-11, 0, 5, 5, 0, 5); },
         "10 0 sld3 0 3 4 6 2 9 5 255 0 0 5 5 0 5"},
        {"quadrilateral P3 = P1", [](TJGdata& d) { d.A_Solid4(0, 0, 5, 0, 0, 0, 0, 5); }, ""},
        {"quadrilateral P4 = P1", [](TJGdata& d) { d.A_Solid4(0, 0, 5, 0, 5, 5, 0, 0); },
         "10 0 sld3 0 3 4 6 2 9 5 255 0 0 5 0 5 5"},
        {"quadrilateral P3 = P2", [](TJGdata& d) { d.A_Solid4(0, 0, 5, 0, 5, 0, 0, 5); },
         "10 0 sld3 0 3 4 6 2 9 5 255 0 0 5 0 0 5"},
        {"quadrilateral P4 = P2", [](TJGdata& d) { d.A_Solid4(0, 0, 5, 0, 5, 5, 5, 0); }, ""},
        {"quadrilateral P4 = P3", [](TJGdata& d) { d.A_Solid4(0, 0, 5, 0, 5, 5, 5, 5); },
         "10 0 sld3 0 3 4 6 2 9 5 255 0 0 5 0 5 5"},
        {"quadrilateral P2 = P1 and P4 = P3",
         [](TJGdata& d) { d.A_Solid4(0, 0, 0, 0, 5, 5, 5, 5); }, ""},
        {"quadrilateral", [](TJGdata& d) { d.A_Solid4(0, 0, 5, 0, 5, 5, 0, 5); },
         "11 0 sld4 0 3 4 6 2 9 5 255 0 0 5 0 5 5 0 5"},
        // Circle and circumference solids: codes.
        {"circle solid code -1", [](TJGdata& d) { d.A_SolidC(1, 2, 3, 0.5, 10, 20, 30, -1); },
         "12 0 sldc 0 3 4 6 2 9 5 255 1 2 3 0.5 10 20 30 -1"},
        {"circle solid code 5", [](TJGdata& d) { d.A_SolidC(1, 2, 3, 1, 0, 0, 0, 5); },
         "12 0 sldc 0 3 4 6 2 9 5 255 1 2 3 1 0 0 0 5"},
        {"circle solid code 3", [](TJGdata& d) { d.A_SolidC(1, 2, 3, 1, 0, 0, 0, 3); }, ""},
        {"circle solid flatness 0", [](TJGdata& d) { d.A_SolidC(1, 2, 3, 0, 0, 0, 0, 0); }, ""},
        {"circle solid radius 0", [](TJGdata& d) { d.A_SolidC(1, 2, 0, 1, 0, 0, 0, 0); }, ""},
        {"circumference solid code 100", [](TJGdata& d) { d.A_SolidD(1, 2, 3, -1, 0, 0, 0, 100); },
         "13 0 slde 0 3 4 6 2 9 5 255 1 2 3 -1 0 0 0 100"},
        {"circumference solid code 5", [](TJGdata& d) { d.A_SolidD(1, 2, 3, 1, 0, 0, 0, 5); }, ""},
        {"circumference solid code -1", [](TJGdata& d) { d.A_SolidD(1, 2, 3, 1, 0, 0, 0, -1); },
         ""},
        // Ring solids: the inner radius strictly inside.
        {"ring solid", [](TJGdata& d) { d.A_SolidO(1, 2, 3, 1, 10, 20, 30, 2); },
         "14 0 sldo 0 3 4 6 2 9 5 255 1 2 3 1 10 20 30 2"},
        {"ring solid inner = outer", [](TJGdata& d) { d.A_SolidO(1, 2, 3, 1, 0, 0, 0, 3); }, ""},
        {"ring solid inner 0", [](TJGdata& d) { d.A_SolidO(1, 2, 3, 1, 0, 0, 0, 0); }, ""},
        {"ring solid flatness 0", [](TJGdata& d) { d.A_SolidO(1, 2, 3, 0, 0, 0, 0, 2); }, ""},
        {"ring solid g", [](TJGdata& d) { d.A_SolidG(1, 2, 3, -2, 10, 20, 30, 2.5); },
         "15 0 sldg 0 3 4 6 2 9 5 255 1 2 3 -2 10 20 30 2.5"},
        {"ring solid g inner near outer",
         [](TJGdata& d) { d.A_SolidG(1, 2, 3, 1, 0, 0, 0, 3 - 1e-10); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJGdata d;
        // Current attributes: group 3, layer 4, colour 6, type 2, width 9,
        // bits 5; point colour 8, solid colour 255, text kind 6 (sizes 1.5,
        // 2.5, 0.5, colour 7), "cc" 4, font F.
        d.Mojisyu[6] = TJwwMojisyu{1.5, 2.5, 0.5, 7};
        d.A_LGrp(3);
        d.A_Lay(4);
        // Line colour 6, point colour 8, solid colour 255 and text colour 7 all differ, so an
        // appender that picks the wrong one of them is caught by the digest.
        d.A_Col(6, 0);
        d.A_Ltp(2, 0);
        d.A_Wid(9);
        d.A_Attr(5);
        d.A_PCol(8, 0);
        d.A_SCol(255);
        d.A_Mjs(6, 0, 0, 0, 1, 0);
        d.A_Mbs(4);
        d.A_Font(u"F");
        // Taken after the prelude and before the call, so a difference later on can come only from
        // the appender.
        const std::string before = CurrentRow(d);
        c.call(d);
        std::string want = c.want;
        // The digest ends an entity with a line break, but is entirely empty for a store without
        // entities, so the break may be added only when something is expected.
        if (!want.empty()) want += '\n';
        EXPECT_EQ(OrderDigest(d), want);
        // Checks the counter itself besides the digest, so a skipped entity must not leave EntN
        // raised.
        if (c.want[0] == '\0') {
            EXPECT_EQ(d.EntN, 0);
        }
        // An appender never changes the current attributes.
        if (std::string(c.name) != "text of a free kind") {
            EXPECT_EQ(CurrentRow(d), before);
        }
    }
}

// The second overloads stamp the new element with the given attributes; a
// call whose geometry is skipped appends nothing.
TEST(Append, GivenAttributes) {
    // Each of the seven values differs from what a new store has as current, so a field filled
    // from the current attributes instead of from here shows up in the digest.
    const TJwwEntAttr at = MakeAttr(9, 1, 2, 5, 3, 7, 16);
    struct Case {
        const char* name;
        std::function<void(TJGdata&, const TJwwEntAttr&)> call;
        int32_t yn;  // 0: nothing appended
    };
    // The quadrilateral cases follow the same rules as the plain overload. Two neighbouring
    // corners that coincide leave a triangle: (0,0) (1,0) (1,0) (0,1) is stored as kKindSld3. Two
    // opposite corners that coincide, as in (0,0) (1,0) (0,0) (0,1), store nothing.
    const Case cases[] = {
        {"line", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Line(a, 0, 0, 1, 1); }, kKindLine},
        {"line skipped", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Line(a, 0, 0, 0, 0); }, 0},
        {"point", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Ten(a, 1, 1); }, kKindPoint},
        {"marker", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Mark(a, 1, 1, 1, 0, 1); }, kKindMark},
        {"circle", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Circle(a, 1, 1, 1); }, kKindCircle},
        {"circle skipped", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Circle(a, 1, 1, 0); }, 0},
        {"arc", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Arc(a, 1, 1, 1, 0, 1, 1, 0); },
         kKindArc},
        {"text", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Text(a, 0, 1, 1, 1, 0, u"t"); },
         kKindText},
        {"text skipped", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Text(a, 0, 1, 1, 1, 0, u" "); },
         0},
        {"dimension",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_Dim(a, 0, 0, 1, 0, 0, 0, 1, 0, u""); },
         kKindDim},
        {"line solid", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Solid2(a, 0, 0, 1, 0); },
         kKindSld2},
        {"triangle", [](TJGdata& d, const TJwwEntAttr& a) { d.A_Solid3(a, 0, 0, 1, 0, 1, 1); },
         kKindSld3},
        {"quadrilateral",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_Solid4(a, 0, 0, 1, 0, 1, 1, 0, 1); },
         kKindSld4},
        // A quadrilateral that is stored as a triangle carries the given
        // attributes too.
        {"quadrilateral stored as a triangle",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_Solid4(a, 0, 0, 1, 0, 1, 0, 0, 1); },
         kKindSld3},
        {"quadrilateral skipped",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_Solid4(a, 0, 0, 1, 0, 0, 0, 0, 1); }, 0},
        {"circle solid",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_SolidC(a, 0, 0, 1, 1, 0, 0, 0, 100); },
         kKindSldC},
        {"circumference solid",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_SolidD(a, 0, 0, 1, 1, 0, 0, 0, 0); },
         kKindSldE},
        {"circumference solid skipped",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_SolidD(a, 0, 0, 1, 1, 0, 0, 0, 5); }, 0},
        {"ring solid",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_SolidO(a, 0, 0, 2, 1, 0, 0, 0, 1); },
         kKindSldO},
        {"ring solid g",
         [](TJGdata& d, const TJwwEntAttr& a) { d.A_SolidG(a, 0, 0, 2, 1, 0, 0, 0, 1); },
         kKindSldG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJGdata d;
        d.A_Line(0, 0, 9, 9);  // one entity before, with the current attributes
        // Sets point and solid colours that differ from the given colour 5, so a point stamped
        // with the current colour would show 4 and fail.
        d.A_PCol(4, 0);
        d.A_SCol(77);
        const std::string before = CurrentRow(d);
        c.call(d, at);
        EXPECT_EQ(CurrentRow(d), before);
        if (c.yn == 0) {
            EXPECT_EQ(d.EntN, 1);
            // Nothing was appended, so EntNo[1] describes no entity and must not be read.
            continue;
        }
        // Has to hold before EntNo[1] is used. A failure here ends the whole test, not just this
        // case.
        ASSERT_EQ(d.EntN, 2);
        const TJwwEntNo n = d.EntNo[1];
        EXPECT_EQ(n.yn, c.yn);
        // The index counts within the kind: the line drawn beforehand holds index 0, so a new line
        // gets 1, while the first entity of another kind gets 0.
        EXPECT_EQ(n.no, c.yn == kKindLine ? 1 : 0);
        // All seven fields, the colour of points, markers and texts included.
        std::string got;
        testing::DigestAttr(got, *d.EntAttrOf(n));
        EXPECT_EQ(got, " 9 1 2 5 3 7 16");
        // The earlier line keeps its colour 1; the given attributes reach only the new element.
        EXPECT_EQ(d.EntLine[0].att.Col, 1);
    }
}

TEST(Append, GivenAttributesOfDimensionsAndSolids) {
    TJGdata d;
    // Three colours are kept apart here: 6 for text kind 3, 5 in the given attributes and 0x112233
    // for solids, so each check below tells which source was used.
    d.Mojisyu[3].mc = 6;
    d.A_Mjs(3, 0, 0, 0, 1, 0);
    d.A_SCol(0x112233);
    const TJwwEntAttr at = MakeAttr(0, 1, 2, 5, 3, 7, 0);
    // The dimension's text keeps its text kind's colour, the plain text
    // takes the given one.
    d.A_Dim(at, 0, 0, 1, 0, 0, 0, 1, 0, u"d");
    d.A_Text(at, 0, 0, 0, 1, 0, u"t");
    ASSERT_EQ(d.EntDimN, 1);
    EXPECT_EQ(d.EntDim[0].att.Col, 5);
    EXPECT_EQ(d.EntDim[0].lin.att.Col, 5);
    EXPECT_EQ(d.EntDim[0].lin.att.Lay, 2);
    EXPECT_EQ(d.EntDim[0].txt.att.Col, 6);
    // Only the colour comes from the text kind; the width is still the given 7.
    EXPECT_EQ(d.EntDim[0].txt.att.Wid, 7);
    ASSERT_EQ(d.EntTextN, 1);
    EXPECT_EQ(d.EntText[0].att.Col, 5);
    // With a free text kind the dimension's text takes the given colour.
    d.A_Mjs(0, 1, 1, 0, 4, 0);
    // The free kind's own colour is 4, but the result is 5. A free kind's colour therefore does
    // not override the given one, unlike the colour of kind 3 above.
    d.A_Dim(at, 0, 0, 1, 0, 0, 0, 1, 0, u"d");
    EXPECT_EQ(d.EntDim[1].txt.att.Col, 5);
    // A solid's own colour stays the current solid colour.
    d.A_Solid2(at, 0, 0, 1, 0);
    // A solid holds two colours: the attribute colour comes from the given set, while Color is the
    // current solid colour.
    EXPECT_EQ(d.EntSld2[0].att.Col, 5);
    EXPECT_EQ(d.EntSld2[0].Color, 0x112233);
}

TEST(Append, ListsGrowInBlocksOfAThousand) {
    TJGdata d;
    // Fills the first block exactly. EntCircN counts the circles in use and size() the room made
    // for them; they agree only at a full block, so loops over entities must stop at the counter.
    for (int i = 0; i < 1000; ++i) d.A_Circle(i, 0, 1);
    EXPECT_EQ(d.EntCircN, 1000);
    EXPECT_EQ(d.EntCirc.size(), 1000u);
    EXPECT_EQ(d.EntNo.size(), 1000u);
    // Circle 1001 no longer fits, so its list and the order list both grow by a second block, to
    // 2000, of which 1001 elements are in use.
    d.A_Circle(0, 0, 1);
    EXPECT_EQ(d.EntCirc.size(), 2000u);
    EXPECT_EQ(d.EntNo.size(), 2000u);
    EXPECT_EQ(d.EntCirc[1000].cx, 0.0);
    // The last circle of the first block is unchanged, so growing keeps the elements already
    // stored.
    EXPECT_EQ(d.EntCirc[999].cx, 999.0);
    // Interleaved kinds: each list counts its own, the order list all.
    d.A_Line(0, 0, 1, 0);
    d.A_Circle(0, 0, 2);
    d.A_Line(0, 0, 2, 0);
    EXPECT_EQ(d.EntLine.size(), 1000u);
    EXPECT_EQ(d.EntN, 1004);
    // The total of 1004 is 1001 circles, a line, a circle and a line, which puts the last three at
    // 1001 .. 1003 of the order list. The circle has index 1001 because the earlier ones fill 0 ..
    // 1000, and the second line has index 1.
    const TJwwEntNo last[] = {d.EntNo[1001], d.EntNo[1002], d.EntNo[1003]};
    EXPECT_EQ(last[0].yn, kKindLine);
    EXPECT_EQ(last[0].no, 0);
    EXPECT_EQ(last[1].yn, kKindCircle);
    EXPECT_EQ(last[1].no, 1001);
    EXPECT_EQ(last[2].no, 1);
    // DataInit empties the appended lists.
    d.DataInit();
    EXPECT_EQ(d.EntN, 0);
    // The list itself is emptied, not only its counter, so the blocks are gone and elements read
    // before DataInit can no longer be reached by index.
    EXPECT_TRUE(d.EntCirc.empty());
}

}  // namespace
}  // namespace jw
