// The JWC_TEMP.TXT reader: encodings and line ends, the
// tokenizer, the keyword rules and the entity records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"
#include "hostdata/TempReader.hpp"
#include "tests/store_digest.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw {
namespace {

using Store = std::unique_ptr<TJGdata>;

const std::string kBom = "\xEF\xBB\xBF";

// Reads `text` (UTF-8, given a byte-order mark here) into a new store.
Store Read(const std::string& text) {
    auto d = std::make_unique<TJGdata>();
    d->ReadTempText(kBom + text);
    return d;
}

using testing::Digest;

std::string Utf16(const std::u16string& t, bool le) {
    std::string r = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : t) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        r += le ? lo : hi;
        r += le ? hi : lo;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Non-entity lines: one table, each case checked on a fresh store.

struct LineCase {
    const char* text;
    std::function<bool(const TJGdata&, const TJGdata::WState&)> ok;
};

TEST(ReaderRules, HeaderLayerAndAttributeLines) {
    using S = TJGdata::WState;
    const LineCase cases[] = {
        // Lines that change nothing.
        {"\n   \t \n\x01\x02\n", [](const TJGdata& d, const S&) { return d.EntN == 0; }},
        {"nothing here\n", [](const TJGdata& d, const S&) { return d.EntN == 0; }},
        // Header lines.
        {"file=C:\\A B\\x.jww\n",
         [](const TJGdata& d, const S&) { return d.ZumenFile == u"C:\\A B\\x.jww"; }},
        {"xfile=abc\n", [](const TJGdata& d, const S&) { return d.ZumenFile == u"=abc"; }},
        {"hk 12.5\nhk\n", [](const TJGdata& d, const S&) { return d.Jikukaku == 12.5; }},
        {"hk 12.5\nhk 0\n", [](const TJGdata& d, const S&) { return d.Jikukaku == 0.0; }},
        {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n",
         [](const TJGdata& d, const S&) { return d.LGrpScale[0] == 1.0 && d.LGrpScale[14] == 1.0; }},
        {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n",
         [](const TJGdata& d, const S&) { return d.LGrpScale[0] == 1 && d.LGrpScale[15] == 16; }},
        {"hzs 420 297\n",
         [](const TJGdata& d, const S&) { return d.ZumenXsize == 420 && d.ZumenYsize == 297; }},
        {"hcw 1 2 3 4 5 6 7 8 9 10\nhch 11 12 13 14 15 16 17 18 19 20\n"
         "hcd 0 0 0 0 0 0 0 0 0 0.5\nhcc 9 8 7 6 5 4 3 2 1 0\n",
         [](const TJGdata& d, const S&) {
             return d.Mojisyu[1].mw == 1 && d.Mojisyu[10].mw == 10 && d.Mojisyu[1].mh == 11 &&
                    d.Mojisyu[10].md == 0.5 && d.Mojisyu[1].mc == 9 && d.Mojisyu[10].mc == 0;
         }},
        {"hcw 1 2 3\n",  // four fields: a plain line, its keyword read as 0
         [](const TJGdata& d, const S&) {
             return d.Mojisyu[1].mw == 3 && d.EntLineN == 1 && d.EntLine[0].x1 == 0 &&
                    d.EntLine[0].y1 == 1 && d.EntLine[0].y2 == 3;
         }},
        {"bz\n", [](const TJGdata& d, const S&) { return d.Zusun; }},
        {"hn 1 2 3 4\n",
         [](const TJGdata& d, const S&) {
             return d.AreaX1 == 1 && d.AreaY1 == 2 && d.AreaX2 == 3 && d.AreaY2 == 4;
         }},
        {"hrgb 1 2 3 4 5 6 7\n", [](const TJGdata& d, const S&) { return d.RGB[0] == 0; }},
        {"hrgb 1 2 3 4 5 6 7 $10\n",
         [](const TJGdata& d, const S&) { return d.RGB[0] == 1 && d.RGB[7] == 16 && d.RGB[8] == 0; }},
        // Layer groups and layers.
        {"lgA 2\n",
         [](const TJGdata& d, const S& w) {
             return w.LGrp == 10 && d.LGrpStat[10] == 2 && d.CurLGrp == 10 && !w.FlgLGrp;
         }},
        {"lgf\nlgZ\n", [](const TJGdata& d, const S& w) { return w.LGrp == 0 && d.CurLGrp == 15; }},
        {"lg\n", [](const TJGdata& d, const S& w) { return w.LGrp == 0 && !w.FlgLGrp && d.LGrpStat[0] == 0; }},
        {"lg2\nly3 1\nlynWall   A\nlgn  G  1\n",
         [](const TJGdata& d, const S& w) {
             return w.Lay == 3 && d.LayStat[35] == 1 && d.LayName[35] == u"Wall A" &&
                    d.LGrpName[2] == u" G 1" && d.CurLay == 3;
         }},
        {"lynTrail \n", [](const TJGdata& d, const S&) { return d.LayName[0] == u"Trail "; }},
        // Colour, line type, width.
        {"lc5\nlc7\n",
         [](const TJGdata& d, const S& w) { return d.CurCol == 5 && w.Col == 7 && w.SlCol == 0; }},
        {"lc10 255\n", [](const TJGdata&, const S& w) { return w.Col == 10 && w.SlCol == 255; }},
        {"lc9 255\n", [](const TJGdata&, const S& w) { return w.Col == 9 && w.SlCol == 0; }},
        {"lt3\nlt5\n", [](const TJGdata& d, const S& w) { return d.CurLtp == 3 && w.Ltp == 5; }},
        {"lw7\n",
         [](const TJGdata& d, const S& w) { return d.CurWid == 7 && w.Wid == 7 && d.WidF; }},
        {"lcx\n", [](const TJGdata& d, const S& w) { return d.CurCol == 0 && w.Col == 0; }},
        // Text settings.
        {"cn0 2.5 2.5 0.5 3\n",
         [](const TJGdata& d, const S& w) {
             return w.Mjs == 0 && w.MjsW == 2.5 && w.MjsH == 2.5 && w.MjsD == 0.5 &&
                    w.MjsC == 3 && d.CurMjs == 0 && d.CurMjsW == 2.5 && d.CurMjsC == 3;
         }},
        {"cn0\n", [](const TJGdata& d, const S& w) { return w.Mjs == 0 && w.MjsW == 2 && d.CurMjsW == 2; }},
        {"cn3\ncn0 1 1 1 4\n",
         [](const TJGdata& d, const S& w) {
             return d.CurMjs == 3 && d.CurMjsC == 1 && w.Mjs == 0 && w.MjsC == 4;
         }},
        {"cn$\ncn$A\ncn\"$ＭＳ 明朝\n",
         [](const TJGdata& d, const S& w) { return d.CurFont == u"A" && w.Font == u"ＭＳ 明朝"; }},
        {"cc5\n", [](const TJGdata&, const S& w) { return w.Mbs == 5; }},
        {"cc5\ncc9\n", [](const TJGdata&, const S& w) { return w.Mbs == 0; }},
        {"cc5\ncc\n", [](const TJGdata&, const S& w) { return w.Mbs == 0; }},
        {"cc57\n", [](const TJGdata&, const S& w) { return w.Mbs == 5; }},
        // Attribute bits, point colour.
        {"z1\nz1\n", [](const TJGdata&, const S& w) { return w.Attr == 1; }},
        {"z1\nz3\nz5\nz6\nz\n", [](const TJGdata&, const S& w) { return w.Attr == 21; }},
        {"z2\nz4\n", [](const TJGdata&, const S& w) { return w.Attr == 10; }},
        {"pn5\n", [](const TJGdata&, const S& w) { return w.PtCol == 5; }},
        // Polyline and dimension state.
        {"pl\npl\n", [](const TJGdata&, const S& w) { return w.CrvNo == 2 && w.CrvFl; }},
        {"pl\nmsg\n", [](const TJGdata&, const S& w) { return !w.CrvFl && w.DimFl; }},
        {"msg\npl\n", [](const TJGdata&, const S& w) { return w.CrvFl && !w.DimFl; }},
        {"pl\nmsg\n#\n", [](const TJGdata&, const S& w) { return !w.CrvFl && !w.DimFl; }},
        {"pl\nlgn x\nlyn y\nz1\nhp1 0 0\nhhp3\nhk 1\n",
         [](const TJGdata&, const S& w) { return w.CrvFl; }},
        {"pl\ncc1\n", [](const TJGdata&, const S& w) { return !w.CrvFl; }},
        {"pl\npn1\n", [](const TJGdata&, const S& w) { return !w.CrvFl; }},
        {"pl\ncn$F\n", [](const TJGdata&, const S& w) { return !w.CrvFl; }},
        {"pl\ncn1\n", [](const TJGdata&, const S& w) { return !w.CrvFl; }},
        {"pl\nly1\n", [](const TJGdata&, const S& w) { return !w.CrvFl; }},
        {"pl\nlw1\n", [](const TJGdata&, const S& w) { return !w.CrvFl; }},
        {"msg\nlc1\nlg1\nz1\n", [](const TJGdata&, const S& w) { return w.DimFl; }},
        // Indicated points.
        {"hp5ci 10 20\n",
         [](const TJGdata& d, const S&) {
             const auto& p = d.IPoints[5];
             return p.flg && p.x == 10 && p.y == 20 && p.sta == 3 && d.IPointN == 1;
         }},
        {"hp0 1 2\nhp100 1 2\nhp7 1\n",
         [](const TJGdata& d, const S&) { return d.IPointN == 0 && !d.IPoints[7].flg; }},
        {"hp7- 1 2\nhp8ln 1 2\nhp9ch 3 4\nhp99 5 6\nhp9 7 8\n",
         [](const TJGdata& d, const S&) {
             return d.IPoints[7].sta == 1 && d.IPoints[8].sta == 2 && d.IPoints[9].sta == 0 &&
                    d.IPoints[9].x == 7 && d.IPoints[99].flg && d.IPointN == 5;
         }},
        {"hp3ln- 1 2\n",  // the later suffix decides
         [](const TJGdata& d, const S&) { return d.IPoints[3].flg && d.IPoints[3].sta == 2; }},
        {"hhp12ln\n", [](const TJGdata&, const S& w) { return w.IPNo == 12; }},
        {"hhp7\n", [](const TJGdata&, const S& w) { return w.IPNo == 7; }},
        {"hhp3ch\n", [](const TJGdata&, const S& w) { return w.IPNo == 3; }},
        {"hhp\n", [](const TJGdata&, const S& w) { return w.IPNo == 0; }},
    };
    for (const LineCase& c : cases) {
        Store d = Read(c.text);
        EXPECT_TRUE(c.ok(*d, d->State())) << "lines: " << c.text;
    }
}

// ---------------------------------------------------------------------------
// Entity lines.

TEST(ReaderRules, CirclesArcsPointsMarkersBlocks) {
    Store d = Read(
        "lg1\nly2\nlc3\nlt4\nlw5\n"
        "ci 1 2 5\n"              // circle
        "ci 1 2 5 0 90 0.5 30\n"  // arc
        "ci 0 0 5 0 90\n"         // six fields: nothing
        "ci 0 0 10 \n"            // five fields (trailing separator): nothing
        "pn6\npt 7 8\n"           // point, colour 6
        "pt 1 2 3 45 9\n"         // point marker
        "pt 1 2 3 4\n"            // five fields: nothing
        "pt 1 2 3\n"              // four fields: a plain line
        "BL 10 20 door\nBL 10 20\n");
    ASSERT_EQ(d->EntCircN, 1);
    EXPECT_EQ(d->EntCirc[0].cx, 1);
    EXPECT_EQ(d->EntCirc[0].cy, 2);
    EXPECT_EQ(d->EntCirc[0].cr, 5);
    const TJwwEntAttr& a = d->EntCirc[0].att;
    EXPECT_EQ(a.LGrp, 1);
    EXPECT_EQ(a.Lay, 2);
    EXPECT_EQ(a.Col, 3);
    EXPECT_EQ(a.Ltp, 4);
    EXPECT_EQ(a.Wid, 5);
    ASSERT_EQ(d->EntArcN, 1);
    const TJwwEntArc& r = d->EntArc[0];
    EXPECT_EQ(r.cr, 5);
    EXPECT_EQ(r.sa, 0);
    EXPECT_EQ(r.ea, 90);
    EXPECT_EQ(r.he, 0.5);
    EXPECT_EQ(r.ka, 30);
    ASSERT_EQ(d->EntPntN, 1);
    EXPECT_EQ(d->EntPnt[0].px, 7);
    EXPECT_EQ(d->EntPnt[0].py, 8);
    EXPECT_EQ(d->EntPnt[0].att.Col, 6);
    ASSERT_EQ(d->EntMarkN, 1);
    const TJwwEntMark& m = d->EntMark[0];
    EXPECT_EQ(m.att.Col, 6);
    EXPECT_EQ(m.bai, 3);
    EXPECT_EQ(m.ang, 45);
    EXPECT_EQ(m.cod, 9);
    ASSERT_EQ(d->EntLineN, 1);
    EXPECT_EQ(d->EntLine[0].x1, 0);
    EXPECT_EQ(d->EntLine[0].y2, 3);
    EXPECT_EQ(d->EntLine[0].att.Col, 3);
    ASSERT_EQ(d->EntBlkN, 1);
    EXPECT_EQ(d->EntBlk[0].nam, u"door");
    EXPECT_EQ(d->EntBlk[0].px, 10);
    EXPECT_EQ(d->EntBlk[0].py, 20);
    ASSERT_EQ(d->EntN, 6);
    const int32_t kinds[] = {kKindCircle, kKindArc, kKindPoint, kKindMark, kKindLine, kKindBlock};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d->EntNo[i].yn, kinds[i]) << i;
}

TEST(ReaderRules, TextKeywordsAndTheirCodes) {
    const char* keys[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
    std::string text;
    for (const char* k : keys) text += std::string(k) + " 1 2 3 4 t\n";
    // Not a text keyword; five fields (ignored); four fields (a plain line).
    text += "cq 1 2 3 4 t\nch 1 2 3 t\nch 1 2 3\n";
    Store d = Read(text);
    ASSERT_EQ(d->EntTextN, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d->EntText[i].no, i) << keys[i];
    ASSERT_EQ(d->EntLineN, 1);
    EXPECT_EQ(d->EntLine[0].x1, 0);
    EXPECT_EQ(d->EntLine[0].y2, 3);
    EXPECT_EQ(d->EntN, 11);
}

TEST(ReaderRules, TextTakesTheColourOfItsKind) {
    Store d = Read(
        "lc3\ncn2\nch 1 2 3 4 \"a\n"                     // kind 2: Mojisyu[2]
        "hcc 1 2 3 4 5 6 7 8 9 4\ncn10\ncv 0 0 1 0 b\n"  // kind 10 after hcc
        "cn0 2 2 0 5\ncc4\ncn$Font\nz2\nhhp3\nct 5 6 0 1 c\n");
    ASSERT_EQ(d->EntTextN, 3);
    const TJwwEntText& t0 = d->EntText[0];
    EXPECT_EQ(t0.att.Col, 2);
    EXPECT_EQ(t0.cn, 2);
    EXPECT_EQ(t0.mw, 3);
    EXPECT_EQ(t0.mh, 3);
    EXPECT_EQ(t0.md, 0);
    EXPECT_EQ(t0.x1, 1);
    EXPECT_EQ(t0.y1, 2);
    EXPECT_EQ(t0.x2, 3);
    EXPECT_EQ(t0.y2, 4);
    EXPECT_EQ(t0.fo, u"<ＭＳ ゴシック>");
    EXPECT_EQ(t0.st, u"a");
    EXPECT_EQ(d->EntText[1].att.Col, 4);
    const TJwwEntText& t2 = d->EntText[2];
    EXPECT_EQ(t2.att.Col, 5);
    EXPECT_EQ(t2.cn, 0);
    EXPECT_EQ(t2.mw, 2);
    EXPECT_EQ(t2.mh, 2);
    EXPECT_EQ(t2.md, 0);
    EXPECT_EQ(t2.cc, 4);
    EXPECT_EQ(t2.no, 6);
    EXPECT_EQ(t2.fo, u"Font");
    EXPECT_EQ(t2.att.Attr, 2);
    EXPECT_EQ(t2.att.IPNo, 3);
    EXPECT_EQ(t2.att.Ltp, 1);
}

TEST(ReaderRules, Dimensions) {
    Store d = Read(
        "lc4\nmsg\n0 0 100 0\nlc6\ncs 50 5 1 0 \"100\n"  // one dimension
        "msg\ncs 1 1 1 0 \"again\n"                      // no measure line: the last one again
        "msg\nch 1 1 1 0 t\n0 0 9 9\n");                 // a text ends the dimension
    ASSERT_EQ(d->EntDimN, 2);
    EXPECT_EQ(d->EntTextN, 1);
    ASSERT_EQ(d->EntLineN, 1);
    EXPECT_EQ(d->EntLine[0].x2, 9);
    const TJwwEntDim& m = d->EntDim[0];
    EXPECT_EQ(m.att.Col, 6);
    EXPECT_EQ(m.lin.att.Col, 4);
    EXPECT_EQ(m.lin.CrvNo, 0);
    EXPECT_EQ(m.lin.x1, 0);
    EXPECT_EQ(m.lin.x2, 100);
    EXPECT_EQ(m.txt.no, 2);
    EXPECT_EQ(m.txt.st, u"100");
    EXPECT_EQ(m.txt.att.Col, 2);  // text kind 1's colour
    EXPECT_EQ(m.txt.x1, 50);
    EXPECT_EQ(m.txt.y1, 5);
    EXPECT_EQ(d->EntDim[1].lin.x2, 100);
    EXPECT_EQ(d->EntDim[1].txt.st, u"again");
    const int32_t kinds[] = {kKindDim, kKindDim, kKindText, kKindLine};
    ASSERT_EQ(d->EntN, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d->EntNo[i].yn, kinds[i]) << i;

    Store fresh = Read("msg\ncs 1 1 1 0 x\n");  // the initial measure line
    ASSERT_EQ(fresh->EntDimN, 1);
    EXPECT_EQ(fresh->EntDim[0].lin.x2, 1);
    EXPECT_EQ(fresh->EntDim[0].lin.att.Col, 1);
    EXPECT_FALSE(fresh->State().DimFl);
}

TEST(ReaderRules, Polylines) {
    Store d = Read(
        "pl\n0 0 1 0\n1 0 2 0\nz1\nhhp2\n2 0 3 0\n#\n3 0 4 0\n"  // three segments, one free
        "pl\n0 0 1 1\nlc2\n1 1 2 2\n"                            // lc2 ends the polyline
        "pl\n5 5 6 6\nci 0 0 1\n6 6 7 7\n");                     // so does any entity
    const int32_t crv[] = {1, 1, 1, 0, 2, 0, 3, 0};
    ASSERT_EQ(d->EntLineN, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d->EntLine[i].CrvNo, crv[i]) << i;
    EXPECT_EQ(d->EntLine[2].att.Attr, 1);
    EXPECT_EQ(d->EntLine[2].att.IPNo, 2);
    EXPECT_EQ(d->EntLine[3].att.Attr, 0);
    EXPECT_EQ(d->EntLine[3].att.IPNo, 0);
    EXPECT_EQ(d->EntLine[5].att.Col, 2);
}

TEST(ReaderRules, AttributeBitsAndIndicatedPointClearedAfterEachEntity) {
    Store d = Read("z1\nz3\nhhp4\nci 0 0 1\nci 0 0 2\nz2\n0 0 1 1\nci 0 0 3\n");
    ASSERT_EQ(d->EntCircN, 3);
    EXPECT_EQ(d->EntCirc[0].att.Attr, 5);
    EXPECT_EQ(d->EntCirc[0].att.IPNo, 4);
    EXPECT_EQ(d->EntCirc[1].att.Attr, 0);
    EXPECT_EQ(d->EntCirc[1].att.IPNo, 0);
    EXPECT_EQ(d->EntLine[0].att.Attr, 2);
    EXPECT_EQ(d->EntCirc[2].att.Attr, 0);  // the plain line cleared it
    const TJGdata::WState w = d->State();
    EXPECT_EQ(w.Attr, 0);
    EXPECT_EQ(w.IPNo, 0);
}

struct SolidCase {
    const char* line;
    int32_t kind;
    double pts[8];  // the stored points, x before y
};

TEST(ReaderRules, PolygonSolids) {
    const SolidCase cases[] = {
        {"sl 0 0 1 1", kKindSld2, {0, 0, 1, 1}},
        // Three points.
        {"sl 0 0 0 0 5 5", kKindSld2, {0, 0, 5, 5}},
        {"sl 0 0 5 0 5 0", kKindSld2, {0, 0, 5, 0}},
        {"sl 0 0 5 0 0 0", kKindSld3, {0, 0, 5, 0, 0, 0}},
        {"sl 0 0 5 0 5 5", kKindSld3, {0, 0, 5, 0, 5, 5}},
        // Four points, rule by rule.
        {"sl 1 1 1 1 1 1 5 5", kKindSld2, {1, 1, 5, 5}},              // 1: P1 = P2 = P3
        {"sl 0 0 5 5 5 5 5 5", kKindSld2, {0, 0, 5, 5}},              // 2: P2 = P3 = P4
        {"sl 0 0 0 0 5 5 5 5", kKindSld2, {0, 0, 5, 5}},              // 3: P1 = P2, P3 = P4
        {"sl 0 0 5 0 5 5 0 0", kKindSld3, {0, 0, 5, 0, 5, 5}},        // 4: P4 = P1
        {"sl 0 0 5 0 5 5 5 0", kKindSld3, {0, 0, 5, 0, 5, 5}},        // 4: P4 = P2
        {"sl 0 0 5 0 5 0 5 5", kKindSld3, {0, 0, 5, 0, 5, 5}},        // 5: P3 = P2
        {"sl 0 0 5 0 0 0 5 5", kKindSld3, {0, 0, 5, 0, 5, 5}},        // 5: P3 = P1
        {"sl 0 0 0 0 5 0 5 5", kKindSld3, {0, 0, 5, 0, 5, 5}},        // 6: P2 = P1
        {"sl 0 0 5 0 5 5 0 5", kKindSld4, {0, 0, 5, 0, 5, 5, 0, 5}},  // 7
        // The coincidence boundary.
        {"sl 0 0 1e-13 -1e-13 5 5", kKindSld2, {0, 0, 5, 5}},
        {"sl 0 0 1e-12 0 5 5", kKindSld2, {0, 0, 5, 5}},
        {"sl 0 0 5 0 5 -1e-12", kKindSld2, {0, 0, 5, 0}},
        {"sl 0 0 1e-11 0 5 5", kKindSld3, {0, 0, 1e-11, 0, 5, 5}},
        {"sl 0 0 0 1e-11 5 5", kKindSld3, {0, 0, 0, 1e-11, 5, 5}},
        {"sl 0 0 5 0 5 5 1e-13 1e-13", kKindSld3, {0, 0, 5, 0, 5, 5}},
    };
    for (const SolidCase& c : cases) {
        Store d = Read(std::string("lc10 4660\n") + c.line + "\n");
        ASSERT_EQ(d->EntN, 1) << c.line;
        EXPECT_EQ(d->EntNo[0].yn, c.kind) << c.line;
        double got[8] = {};
        int32_t color = -1;
        if (c.kind == kKindSld2 && d->EntSld2N == 1) {
            const auto& s = d->EntSld2[0];
            const double g[] = {s.x1, s.y1, s.x2, s.y2};
            std::copy(g, g + 4, got);
            color = s.Color;
        } else if (c.kind == kKindSld3 && d->EntSld3N == 1) {
            const auto& s = d->EntSld3[0];
            const double g[] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
            std::copy(g, g + 6, got);
            color = s.Color;
        } else if (c.kind == kKindSld4 && d->EntSld4N == 1) {
            const auto& s = d->EntSld4[0];
            const double g[] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
            std::copy(g, g + 8, got);
            color = s.Color;
        }
        EXPECT_EQ(color, 4660) << c.line;
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], c.pts[k]) << c.line << " value " << k;
    }
}

TEST(ReaderRules, RoundSolids) {
    Store d = Read(
        "lc10 65280\nz4\nsc 1 2 3 0.5 10 20 30 7\nse 1 2 3 0.5 10 20 30 8\n"
        "so 1 2 3 0.5 10 20 30 1.5\nsg 1 2 3 0.5 10 20 30 2.5\nsc 1 2 3 4 5 6 7\n");
    ASSERT_EQ(d->EntN, 4);
    ASSERT_EQ(d->EntSldCN, 1);
    const TJwwEntSldC& c = d->EntSldC[0];
    EXPECT_EQ(c.Color, 65280);
    EXPECT_EQ(c.att.Col, 10);
    EXPECT_EQ(c.att.Attr, 8);
    EXPECT_EQ(c.cx, 1);
    EXPECT_EQ(c.cr, 3);
    EXPECT_EQ(c.he, 0.5);
    EXPECT_EQ(c.ka, 10);
    EXPECT_EQ(c.sa, 20);
    EXPECT_EQ(c.da, 30);
    EXPECT_EQ(c.fl, 7);
    ASSERT_EQ(d->EntSldEN, 1);
    EXPECT_EQ(d->EntSldE[0].fl, 8);
    EXPECT_EQ(d->EntSldE[0].att.Attr, 0);
    ASSERT_EQ(d->EntSldON, 1);
    EXPECT_EQ(d->EntSldO[0].ri, 1.5);
    ASSERT_EQ(d->EntSldGN, 1);
    EXPECT_EQ(d->EntSldG[0].ri, 2.5);
    EXPECT_EQ(d->EntSldG[0].da, 30);
    const int32_t kinds[] = {kKindSldC, kKindSldE, kKindSldO, kKindSldG};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d->EntNo[i].yn, kinds[i]);
}

// Plain lines: exactly four fields make a line, however they are spaced.
TEST(ReaderRules, PlainLineShapes) {
    struct Case {
        const char* text;
        int32_t lines;
        double x2;  // of the line, when there is one
    };
    const Case cases[] = {
        {" 1 2 3 4\n", 1, 3},   {"1  2   3 4\r\n", 1, 3},
        {"1\t2 3\t4\r", 1, 3},  {"-1 +2 -0 .5\n", 1, -0.0},
        {"1 2 3e1 4\n", 1, 30}, {"1 2 3 4", 1, 3},  // the last line, without a line end
        {"1 2 3 4 \n", 0, 0},                       // a trailing space starts a fifth, empty field
        {"1 2 3\n", 0, 0},      {"1 2 3 4 5\n", 0, 0},
        {"1 2 \"3 4\n", 0, 0},  // three fields: the quote joins the rest
    };
    for (const Case& c : cases) {
        const Store d = Read(c.text);
        EXPECT_EQ(c.lines, d->EntLineN) << c.text;
        if (c.lines == 1 && d->EntLineN == 1) {
            EXPECT_EQ(c.x2, d->EntLine[0].x2) << c.text;
            EXPECT_EQ(std::signbit(c.x2), std::signbit(d->EntLine[0].x2)) << c.text;
        }
    }
}

// A plain line that starts where the one before ended takes its numbers
// from its own text, whatever the text before it was.
TEST(ReaderRules, PlainLinesThatShareTheirEnds) {
    const char* const pairs[][2] = {
        {" 0 0 12 34\n", " 12 34 5 6\n"},        // the same text
        {" 0 0 12 34\n", " 123 345 5 6\n"},      // longer numbers
        {" 0 0 12 34\n", " 1 3 5 6\n"},          // shorter ones
        {" 0 0 1.5 2\n", " 1.50 2.0 5 6\n"},     // the same values, other text
        {" 0 0 1.5 2\r\n", " 1.5 2e1 5 6\r\n"},  // a form that is not plain
        {" 0 0 -7 8\n", "-7  8 5 6\n"},          // other spacing
        {" 0 0 7 8\n", " 7 8\n"},                // too few fields
    };
    for (const auto& p : pairs) {
        const Store d = Read(std::string(p[0]) + p[1]);
        const Store second = Read(p[1]);
        SCOPED_TRACE(p[1]);
        ASSERT_EQ(d->EntLineN, 1 + second->EntLineN);
        if (second->EntLineN == 1) {
            EXPECT_EQ(d->EntLine[1].x1, second->EntLine[0].x1);
            EXPECT_EQ(d->EntLine[1].y1, second->EntLine[0].y1);
        }
    }
}

// A keyword field of any length is read whole, also where it is too long
// for what the reader keeps of a line it reads ahead.
TEST(ReaderRules, LongKeywordFieldIsReadWhole) {
    for (const size_t zeros : {size_t{65530}, size_t{65533}, size_t{70000}}) {
        const Store d = Read("lc" + std::string(zeros, '0') + "5 1\n 0 0 10 10\n");
        ASSERT_EQ(d->EntLineN, 1);
        EXPECT_EQ(d->EntLine[0].att.Col, 5) << zeros;
    }
}

// The reader's numbers are exactly TextToFloat's, bit for bit, in every form.
TEST(ReaderRules, RealsAreExactlyTextToFloat) {
    std::vector<std::string> nums = {
        "0", "-0", "+0", "-0.0", "5.", ".5", "-.5", "1e3", "1E-3", "1.5e+2", "-1234.56789012345",
        "0.1", "0.3", "123456789012345678", "9007199254740993", "9007199254740992",
        "0.0000000000000000000001", "0.00000000000000000000001", "1.7976931348623157",
        "12345678901234567890", "00000000000000000001.5", "1,5", "1.2.3", "--1", "+-1", "x", "4.35",
        "2.675", "0.1234567890123456789", "1e400", "1e-400", "-", "+", ".",
        // eight digits and more at a time
        "12345678", "-12345678.87654321", "1234567890123456789", "12345678901234567.89",
        "0.12345678901234567890", "99999999.99999999", "123456781234567812345678", "1234567x"};
    uint64_t x = 88172645463325252ull;  // xorshift, the same cases on every run
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string n = (next() % 3 == 0) ? "-" : "";
        const int intDigits = static_cast<int>(next() % 12);
        const int fracDigits = static_cast<int>(next() % 18);
        for (int k = 0; k < intDigits; ++k) n += static_cast<char>('0' + next() % 10);
        if (intDigits == 0) n += '0';
        if (fracDigits > 0) n += '.';
        for (int k = 0; k < fracDigits; ++k) n += static_cast<char>('0' + next() % 10);
        nums.push_back(n);
    }
    // A number as a field of a keyword line, and in a plain line of four.
    std::string text;
    for (const std::string& n : nums) text += "ci 0 0 " + n + "\n" + n + " 0 0 " + n + "\r\n";
    Store d = Read(text);
    ASSERT_EQ(d->EntCircN, static_cast<int32_t>(nums.size()));
    ASSERT_EQ(d->EntLineN, static_cast<int32_t>(nums.size()));
    for (size_t i = 0; i < nums.size(); ++i) {
        const double want = TextToFloat(platform::Utf8Decode(nums[i]));
        for (const double got : {d->EntCirc[i].cr, d->EntLine[i].x1, d->EntLine[i].y2})
            EXPECT_EQ(std::memcmp(&want, &got, sizeof got), 0) << nums[i];
    }
}

// ---------------------------------------------------------------------------
// Tokenizer.

struct TokenCase {
    const char* line;  // a "ch" line: the text (field 5) shows the tokenizing
    std::u16string st;
};

TEST(ReaderTokenizer, QuotesSeparatorsAndControlCharacters) {
    const TokenCase cases[] = {
        {"ch 1 2 3 4 \"a  b \"c", u"a  b \"c"},
        {"ch\t1\t2 3 4 x", u"x"},
        {"   ch   1 2  3 4   x  ", u"x"},
        {"ch 1 2 3 4 \"a\tb", u"ab"},
        {"ch 1 2 3 4 a\x01\x1F"
         "b",
         u"ab"},
        {"ch 1 2 3 4 x=y z \"w", u"x=y z \"w"},
        {"ch 1 2 3 4 a\xE3\x80\x80"
         "b c",
         u"a\u3000b"},  // full-width space is not a separator
        {"ch 1 2 3 4 \xF0\xA0\x80\x8B", u"\U0002000B"},
        {"ch 1 2 3 4 \"", u""},
        {"ch 1 2 3 4 \"\xE6\x96\x87\xE5\xAD\x97 \xEF\xBD\xB1", u"文字 ｱ"},
    };
    // Alone, a line is split as it lies; after a long line of spaces, which
    // gives the block room for it, it is read ahead.
    for (const std::string& before : {std::string(), std::string(400, ' ') + "\n"}) {
        for (const TokenCase& c : cases) {
            Store d = Read(before + c.line + "\n");
            ASSERT_EQ(d->EntTextN, 1) << c.line;
            EXPECT_EQ(d->EntText[0].st, c.st) << c.line;
        }
    }
    // "=" switches splitting off: the line is one field.
    Store e = Read("ci=1 0 0 5\nBL 1 2 a b\n");
    EXPECT_EQ(e->EntN, 1);
    EXPECT_EQ(e->EntBlk[0].nam, u"a");
}

TEST(ReaderTokenizer, FieldsBeyondTheFourHundredthAreDropped) {
    std::string lyn = "lynX";
    std::u16string want = u"X";
    for (int k = 1; k <= 450; ++k) {
        lyn += " v";
        if (k < 400) want += u" v";
    }
    std::string rgb = "hrgb";
    for (int k = 1; k <= 500; ++k) (rgb += ' ') += std::to_string(k);
    Store d = Read(lyn + "\n" + rgb + "\n");
    EXPECT_EQ(d->LayName[0], want);
    EXPECT_EQ(d->RGB[0], 1);
    EXPECT_EQ(d->RGB[355], 356);
}

TEST(ReaderTokenizer, MillionCharacterLine) {
    const std::string body(1000000, 'a');
    for (size_t block : {size_t{0}, size_t{4096}}) {
        TJGdata d;
        d.ReadTempText("ch 0 0 1 0 \"" + body + "\nci 0 0 1", block);
        ASSERT_EQ(d.EntTextN, 1);
        EXPECT_EQ(d.EntText[0].st.size(), body.size());
        EXPECT_EQ(d.EntCircN, 1);
    }
}

// ---------------------------------------------------------------------------
// Encodings and line ends.

TEST(ReaderEncoding, ByteOrderMarkDecides) {
    const std::u16string text = u"ch 0 0 1 0 テキスト\r\nci 0 0 1\n";
    TJGdata le, be, u8, ansi;
    le.ReadTempText(Utf16(text, true));
    be.ReadTempText(Utf16(text, false));
    u8.ReadTempText(kBom + platform::Utf8Encode(text));
    ansi.ReadTempText("ch 0 0 1 0 \x83\x65\x83\x4C\x83\x58\x83\x67\r\nci 0 0 1\n");  // CP932
    for (TJGdata* d : {&le, &be, &u8, &ansi}) {
        ASSERT_EQ(d->EntTextN, 1);
        EXPECT_EQ(d->EntText[0].st, u"テキスト");
        EXPECT_EQ(d->EntCircN, 1);
    }
    EXPECT_TRUE(u8.MojiCode);
    EXPECT_FALSE(le.MojiCode);
    EXPECT_FALSE(be.MojiCode);
    EXPECT_FALSE(ansi.MojiCode);

    // The same UTF-8 bytes without the mark are read in the ANSI code page.
    TJGdata nomark;
    nomark.ReadTempText(platform::Utf8Encode(text));
    EXPECT_FALSE(nomark.MojiCode);
    ASSERT_EQ(nomark.EntTextN, 1);
    EXPECT_EQ(nomark.EntText[0].st, platform::AnsiDecode(platform::Utf8Encode(u"テキスト")));
}

TEST(ReaderEncoding, InvalidBytesDecodeAsTheUtilDecodersDo) {
    struct Case {
        std::string bytes;  // the text field
        bool utf8;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         true},
        {"\xC3\x28\xE2\x82", true},
        {"\xED\xA0\x80z", true},     // an encoded surrogate
        {"\xF4\x90\x80\x80", true},  // beyond U+10FFFF
        {"\xE0\x80\x80", true},      // overlong
        {"\x81\x20x", false},        // lead byte, bad trail
        {"\x85\x41\xA0\xFD\xB1", false},
        {"\x83", false},  // a lead byte at the end of the text
    };
    for (const Case& c : cases) {
        TJGdata d;
        d.ReadTempText((c.utf8 ? kBom : "") + "ch 0 0 1 0 \"" + c.bytes);
        const std::u16string want =
            c.utf8 ? platform::Utf8Decode(c.bytes) : platform::AnsiDecode(c.bytes);
        std::u16string kept;
        for (char16_t u : want)
            if (u >= 0x20) kept += u;
        ASSERT_EQ(d.EntTextN, 1);
        EXPECT_EQ(d.EntText[0].st, kept);
    }
}

// Code page 932: a lead byte takes the byte after it as its trail byte, a
// space, tab, quote or "=" included, but never a line end or NUL, so a stray
// lead byte changes the fields of its own line only, wherever blocks are cut.
TEST(ReaderEncoding, StrayLeadBytesKeepTheLines) {
    struct Case {
        std::string bytes;
        int32_t lines, circles;
        std::u16string text;  // the one text, if any
    };
    const Case cases[] = {
        {"1 2 3\x81 4\n", 0, 0, u""},  // "3・4": three fields
        {"1 2 3\x81 4 5\n", 1, 0, u""},
        {"ch 0 0 1 0 \"a\x81\tb\nci 0 0 2\n", 0, 1, u"a・b"},
        {"ch 0 0 1 0 \"ab\x81\nci 0 0 2\n", 0, 1, u"ab・"},
        {"ch 0 0 1 0 \"ab\x81\r\nci 0 0 2\r\n", 0, 1, u"ab・"},
        {"ch 0 0 1 0 \"ab\x81\rci 0 0 2\r", 0, 1, u"ab・"},
        {std::string("ch 0 0 1 0 \"ab\x81\0", 16) + "\nci 0 0 2\n", 0, 0, u"ab・"},
        {"ci 0 0 2\nch 0 0 1 0 \"ab\x81", 0, 1, u"ab・"},
        {"ch 0 0 1 0 \"\x85\x40\x82\xA0\x81\x81\nci 0 0 2\n", 0, 1, u"・あ＝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        TJGdata whole;
        whole.ReadTempText(c.bytes);
        EXPECT_EQ(whole.EntLineN, c.lines);
        EXPECT_EQ(whole.EntCircN, c.circles);
        EXPECT_EQ(whole.EntTextN, c.text.empty() ? 0 : 1);
        if (whole.EntTextN == 1) {
            EXPECT_EQ(whole.EntText[0].st, c.text);
        }
        for (size_t block = 1; block <= 8; ++block) {
            TJGdata pieces;
            pieces.ReadTempText(c.bytes, block);
            EXPECT_EQ(Digest(pieces), Digest(whole)) << "block " << block;
        }
    }
}

TEST(ReaderEncoding, Utf16OddLengthAndLoneSurrogates) {
    std::string le = Utf16(
        u"ch 0 0 1 0 a\xD800"
        u"b\xDC00\nci 0 0 7",
        true);
    le += 'x';  // odd length: the last byte is dropped
    TJGdata d;
    d.ReadTempText(le);
    ASSERT_EQ(d.EntTextN, 1);
    EXPECT_EQ(d.EntText[0].st,
              u"a\xD800"
              u"b\xDC00");
    ASSERT_EQ(d.EntCircN, 1);
    EXPECT_EQ(d.EntCirc[0].cr, 7);
}

TEST(ReaderEncoding, LineEnds) {
    Store d = Read("ci 0 0 1\r\nci 0 0 2\rci 0 0 3\nci 0 0 4\r\r\n\nci 0 0 5");
    ASSERT_EQ(d->EntCircN, 5);
    EXPECT_EQ(d->EntCirc[4].cr, 5);
    Store cr = Read("pl\r0 0 1 1\r#\r");
    ASSERT_EQ(cr->EntLineN, 1);
    EXPECT_EQ(cr->EntLine[0].CrvNo, 1);
}

TEST(ReaderEncoding, NulEndsTheText) {
    Store d = Read(std::string("ci 0 0 1\nci 0 0 2\0 9\nci 0 0 3\n", 30));
    ASSERT_EQ(d->EntCircN, 2);
    EXPECT_EQ(d->EntCirc[1].cr, 2);
    TJGdata u16;
    u16.ReadTempText(Utf16(std::u16string(u"ci 0 0 1\n\0ci 0 0 2\n", 19), true));
    EXPECT_EQ(u16.EntCircN, 1);
}

TEST(ReaderEncoding, EmptyTexts) {
    for (const std::string& t : {std::string(), kBom, std::string("\xFF\xFE"),
                                 std::string("\xFE\xFF\x00", 3), std::string("\xEF\xBB")}) {
        TJGdata d;
        EXPECT_TRUE(d.ReadTempText(t));
        EXPECT_EQ(d.EntN, 0);
        EXPECT_EQ(d.MojiCode, t == kBom);
    }
}

// Reading in blocks of any size gives the same store as reading at once.
TEST(ReaderEncoding, BlockCutsChangeNothing) {
    const std::string body =
        "lg1 2\nlgn名前\nlc10 255\npl\n0 0 1 1\r\n1 1 2 2\r#\nch 0 0 1 0 \"テ キ\n"
        "msg\n0 0 5 0\ncs 1 1 1 0 5\nsl 0 0 5 0 5 5 0 5\nci 0 0 1 0 90 1 0\nz1\n"
        // plain lines after a CR-only line end, ended by LF, CR LF and CR
        "lc3\r 3 3 4 4\nlc4\r5 5 6 6\r\nlc5\r7 7 8 8\r 9 9 1 1\nlc6\n";
    const std::u16string body16 = platform::Utf8Decode(body);
    const std::string variants[] = {
        kBom + body,
        platform::AnsiEncode(body16) + "\x81\n\x85\x41 1 2 3\n",
        Utf16(body16, true),
        Utf16(body16, false),
        kBom + body + "\xE3\x81\n\xFF",
    };
    for (const std::string& v : variants) {
        TJGdata whole;
        whole.ReadTempText(v);
        ASSERT_GT(whole.EntN, 5);
        // Blocks from one byte, where nothing is read ahead, to blocks that
        // hold a few lines read ahead.
        std::vector<size_t> blocks;
        for (size_t block = 1; block <= 17; ++block) blocks.push_back(block);
        for (size_t block = 40; block <= 200; block += 9) blocks.push_back(block);
        for (const size_t block : blocks) {
            TJGdata pieces;
            pieces.ReadTempText(v, block);
            EXPECT_EQ(Digest(pieces), Digest(whole)) << "block " << block;
        }
    }
}

// The lines the first stage reads ahead, text lines up to their quote
// among them, are stored as the rules store them: as from UTF-16, where
// nothing is read ahead.
TEST(ReaderEncoding, LinesReadAheadGiveTheSameStore) {
    std::string body;
    for (int k = 0; k < 40; ++k)
        body +=
            "lc" + std::to_string(k % 9) + "\npl\n 0 0 1.5 -2\n1.5 -2 " + std::to_string(k) +
            " 7\r\n#\nch 1 2 3 0 \"テキスト" + std::to_string(k) +
            "\nci 0 0 5 0 90 1 0\ncs 1 1 1 0 \"a\tb\nBL 1 2 名前\nsl 0 0 5 0 5 5 0 5\r 3 3 4 4\n";
    const std::string variants[] = {kBom + body, platform::AnsiEncode(platform::Utf8Decode(body))};
    for (const std::string& v : variants) {
        const ByteOrderMark bom = DetectBom(v);
        TJGdata rules;
        rules.ReadTempText(Utf16(platform::Utf8Decode(body), true));
        ASSERT_EQ(rules.EntTextN, 80);
        rules.MojiCode = bom.encoding == TextEncoding::Utf8;
        for (const size_t block : {size_t{300}, size_t{4096}}) {
            TJGdata d;
            d.MojiCode = rules.MojiCode;
            reader::BlockCutter cutter;
            cutter.SetEncoding(bom.encoding);
            TempFileReader r(d);
            r.SetEncoding(bom.encoding);
            reader::Block b;
            for (size_t at = bom.length; at < v.size();) {
                const size_t len = std::min(block, v.size() - at);
                const size_t took = cutter.Cut(b, v.data() + at, len, at + len == v.size());
                ASSERT_GT(took, 0u);
                if (block == 4096) {
                    EXPECT_FALSE(b.plains.empty() && b.numbers.empty());
                }
                r.Read(b);
                at += took;
            }
            EXPECT_EQ(Digest(d), Digest(rules)) << "block " << block;
        }
    }
}

// ---------------------------------------------------------------------------
// ReadTempLine: one line given without its line end.

TEST(ReaderLine, ReadTempLineReadsAsTheTextReaderDoes) {
    const std::u16string lines[] = {
        u"file=C:\\a b.jww", u"lg2 1", u"ly3 1", u"lc10 255", u"cn0 2 2 0 5", u"cn$Font", u"z1",
        u"hhp4ln", u"hp5ci 1 2", u"pl", u"0 0 1 1", u"1 1 2 2", u"#", u"msg", u"0 0 100 0",
        u"cs 50 5 1 0 \"100", u"ci 0 0 5", u"sl 0 0 5 0 5 5 0 5", u"", u"ch 0 0 1 0 \"a\tb c",
        u"pt 1 2",
        // keyword lines of numbers, in every spacing
        u"sl 0  0 5 0   5 5", u"sl 0\t0 5 0 5 5", u"sc 1 2 3 0.5 10 20 30 7",
        u"se 1 2 3 0.5 10 20 30 7.9", u"pt 1 2 1 45 12", u"pt 1 2 1 45 0x7", u"pt 1 2 ",
        u"lc10  4953463", u"lc10 1.5", u"lg1!x 1", u"BL -1 2.5 300", u"ci 0 0 12345678901234567890",
        u"ci 0 0 1e3",
        u"hrgb 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 "
        u"25 26 27 28 29 30 31 32 33 34 35",
        u"hk 2.5", u"1 2 3"};
    TJGdata byLine, byText;
    std::u16string text;
    for (const std::u16string& l : lines) {
        TempFileReader::ReadTempLine(byLine, l);
        text += l + u"\r\n";
    }
    byText.ReadTempText(platform::Utf8Encode(text));
    EXPECT_GT(byLine.EntN, 5);
    EXPECT_EQ(Digest(byLine), Digest(byText));

    // A line end inside the line is a control character like any other.
    TJGdata d;
    TempFileReader::ReadTempLine(d, u"ci 0 0 1\n5");
    TempFileReader::ReadTempLine(d, std::u16string(u"ci 0 0 \r\0002", 10));
    ASSERT_EQ(d.EntCircN, 2);
    EXPECT_EQ(d.EntCirc[0].cr, 15.0);
    EXPECT_EQ(d.EntCirc[1].cr, 2.0);
    EXPECT_EQ(d.EntCirc[1].cy, 0.0);
}

// ---------------------------------------------------------------------------
// OpenTempFile.

std::u16string DataFile(const char* name) {
    const char* dir = std::getenv("JW_TESTDATA");
    const std::filesystem::path p =
        std::filesystem::path(dir ? dir : "tests/data") / "hostdata" / name;
    return p.u16string();
}

std::filesystem::path TempPath(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

TEST(ReaderFile, FixturesInUtf8AndCp932) {
    TJGdata u8, ansi;
    ASSERT_TRUE(u8.OpenTempFile(DataFile("jwc_temp_utf8.txt")));
    ASSERT_TRUE(ansi.OpenTempFile(DataFile("jwc_temp_cp932.txt")));
    EXPECT_TRUE(u8.MojiCode);
    EXPECT_FALSE(ansi.MojiCode);
    for (TJGdata* d : {&u8, &ansi}) {
        EXPECT_EQ(d->ZumenFile, u"C:\\jww\\図面 1.jww");
        EXPECT_EQ(d->LGrpName[1], u"基本 図");
        EXPECT_EQ(d->LayName[18], u"壁 A");
        ASSERT_EQ(d->EntN, 4);
        EXPECT_EQ(d->EntLine[0].x1, -1234.56789012345);
        EXPECT_EQ(d->EntLine[0].att.Col, 3);
        EXPECT_EQ(d->EntLine[0].att.LGrp, 1);
        EXPECT_EQ(d->EntLine[0].att.Lay, 2);
        EXPECT_EQ(d->EntCirc[0].cr, 50);
        EXPECT_EQ(d->EntText[0].st, u"テキスト ｱｲｳ");
        EXPECT_EQ(d->EntText[0].att.Col, 2);
        EXPECT_EQ(d->EntBlk[0].nam, u"ドア");
    }
    u8.MojiCode = ansi.MojiCode;
    EXPECT_EQ(Digest(u8), Digest(ansi));
}

TEST(ReaderFile, MissingFileLeavesTheStoreAsItWas) {
    Store d = Read("ci 0 0 1\n");
    ASSERT_TRUE(d->MojiCode);
    const std::string before = Digest(*d);
    EXPECT_FALSE(d->OpenTempFile(DataFile("no_such_file.txt")));
    EXPECT_FALSE(d->MojiCode);
    d->MojiCode = true;
    EXPECT_EQ(Digest(*d), before);
    EXPECT_FALSE(d->OpenTempFile(u""));
    EXPECT_FALSE(d->OpenTempFile(std::filesystem::temp_directory_path().u16string()));
    EXPECT_EQ(d->EntN, 1);
}

// A read error after `failAt` bytes; the bytes come in small pieces.
class FailingSource final : public reader::ByteSource {
  public:
    FailingSource(std::string bytes, size_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
    size_t Read(char* buf, size_t cap) override {
        const size_t end = std::min(bytes_.size(), failAt_);
        const size_t n = std::min({cap, size_t{50}, end - at_});
        std::memcpy(buf, bytes_.data() + at_, n);
        at_ += n;
        failed_ = n == 0 && at_ == failAt_;
        return n;
    }
    bool Failed() const override { return failed_; }
    size_t Size() const override { return bytes_.size(); }

  private:
    std::string bytes_;
    size_t failAt_;
    size_t at_ = 0;
    bool failed_ = false;
};

// A failed read keeps nothing of the file: before the first line the store
// stays as it was; part-way it returns to its created state, with the RGB
// values it had before the call.
TEST(ReaderFile, ReadErrorKeepsNothingOfTheFile) {
    std::string file = kBom + "hrgb 1 2 3 4 5 6 7 8\nlg2 1\nlynWall\n";
    for (int i = 0; i < 100; ++i) file += "ci 0 0 " + std::to_string(i) + "\n";
    const std::string before = "hrgb 9 9 9 9 9 9 9 9\nlc3\npl\n0 0 1 1\n";

    const Store whole = Read(before);
    whole->ReadTempText(file);
    const Store previous = Read(before);
    previous->MojiCode = false;
    TJGdata created;
    created.RGB = previous->RGB;

    struct Case {
        size_t failAt;
        bool result;
        const TJGdata& want;
    } const cases[] = {
        {std::string::npos, true, *whole},  // no error: the whole file
        {0, false, *previous},              // at once: the store as it was
        {40, false, *previous},             // within the first block
        {64, false, created},               // the first block read, the second fails
        {200, false, created},              // part-way
        {file.size() - 1, false, created},  // before the last byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fail at " + std::to_string(c.failAt));
        Store d = Read(before);
        FailingSource src(file, c.failAt);
        EXPECT_EQ(reader::ReadTempSource(*d, src, 64), c.result);
        EXPECT_EQ(Digest(*d), Digest(c.want));
    }
}

// A file of several blocks, a line longer than a block, and a cut inside a
// CR LF pair: the file reader agrees with the in-memory reader.
TEST(ReaderFile, LargeFileReadsAsInMemory) {
    std::string text = kBom;
    for (int i = 0; i < 60000; ++i) {
        text += "lc" + std::to_string(i % 9 + 1) + "\r\n -1234.56789012345 " + std::to_string(i) +
                " 100 0.5\r\nch 0 0 1 0 \"文字 " + std::to_string(i) + "\r\n";
        if (i == 30000) text += "ch 0 0 1 0 \"" + std::string(3000000, 'x') + "\r\n";
    }
    const std::u16string text16 = platform::Utf8Decode(text.substr(3));
    for (const std::string& bytes : {text, Utf16(text16, true)}) {
        const std::filesystem::path p = TempPath("jw_hostdata_large.txt");
        {
            std::ofstream f(p, std::ios::binary);
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        TJGdata file, memory;
        ASSERT_TRUE(file.OpenTempFile(p.u16string()));
        memory.ReadTempText(bytes);
        EXPECT_EQ(file.EntN, 120001);
        EXPECT_EQ(file.EntText[30001].st.size(), 3000000u);
        EXPECT_EQ(Digest(file), Digest(memory));
        std::filesystem::remove(p);
    }
}

// ---------------------------------------------------------------------------
// Hostile shapes: the memory the reader holds is bounded by the store it
// fills and its longest line, never by how the bytes are laid out.

// Bytes made on the fly: each segment's pattern repeated, without the whole
// input ever being in memory. Counts what it delivered.
class Pattern final : public reader::ByteSource {
  public:
    struct Segment {
        std::string unit;
        size_t times;
    };
    explicit Pattern(std::vector<Segment> segs) : segs_(std::move(segs)) {
        for (const Segment& s : segs_) size_ += s.unit.size() * s.times;
    }
    size_t Read(char* buf, size_t cap) override {
        size_t got = 0;
        while (got < cap && seg_ < segs_.size()) {
            const Segment& s = segs_[seg_];
            if (rep_ == s.times || s.unit.empty()) {
                ++seg_, rep_ = 0, off_ = 0;
                continue;
            }
            const size_t n = std::min(cap - got, s.unit.size() - off_);
            std::memcpy(buf + got, s.unit.data() + off_, n);
            got += n;
            if ((off_ += n) == s.unit.size()) ++rep_, off_ = 0;
        }
        delivered_ += got;
        return got;
    }
    bool Failed() const override { return false; }
    size_t Size() const override { return size_; }
    size_t Delivered() const { return delivered_; }

  private:
    std::vector<Segment> segs_;
    size_t seg_ = 0, rep_ = 0, off_ = 0, delivered_ = 0, size_ = 0;
};

TEST(ReaderMemory, BoundedByTheLongestLineWhateverTheLineEnds) {
    constexpr size_t kMiB = size_t{1} << 20;
    const std::string line16 = Utf16(u"x", true).substr(2);
    struct Case {
        const char* what;
        std::vector<Pattern::Segment> input;
        size_t longestLine;  // bytes
        int32_t lines, circles, texts;
        size_t textUnits;         // of the one text
        size_t maxDelivered = 0;  // bytes pulled from the source, 0: all
    };
    const Case cases[] = {
        {"CR line ends", {{"1 2 3 4\r", 2 * kMiB}}, 8, 2 * 1024 * 1024, 0, 0, 0},
        {"CR line ends, UTF-16",
         {{"\xFF\xFE", 1}, {Utf16(u"1 2 3 4\r", true).substr(2), kMiB}},
         16,
         1024 * 1024,
         0,
         0,
         0},
        {"NUL bytes", {{std::string(1, '\0'), 64 * kMiB}}, 0, 0, 0, 0, 0, 2 * kMiB},
        {"NUL after a line",
         {{"ci 0 0 1\n", 1}, {std::string(1, '\0'), 64 * kMiB}, {"ci 0 0 2\n", 1}},
         9,
         0,
         1,
         0,
         0,
         2 * kMiB},
        {"one long text line",
         {{"ch 0 0 1 0 \"", 1}, {"x", 24 * kMiB}, {"\r\nci 0 0 1\r\n", 1}},
         24 * kMiB + 12,
         0,
         1,
         1,
         24 * kMiB},
        {"one long line of code page 932 text",
         {{"ch 0 0 1 0 ", 1}, {"\x82\xA0", 12 * kMiB}, {"\nci 0 0 1\n", 1}},
         24 * kMiB + 11,
         0,
         1,
         1,
         12 * kMiB},
        {"one long line of UTF-8 text",
         {{kBom + "ch 0 0 1 0 \"", 1}, {"\xE3\x81\x82 ", 6 * kMiB}, {"\nci 0 0 1", 1}},
         24 * kMiB + 12,
         0,
         1,
         1,
         12 * kMiB},
        {"one long UTF-16 line",
         {{"\xFF\xFE", 1}, {line16, 12 * kMiB}, {Utf16(u"\nci 0 0 1\n", true).substr(2), 1}},
         24 * kMiB,
         0,
         1,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pattern src(c.input);
        TJGdata d;
        size_t peak = 0;
        ASSERT_TRUE(reader::ReadTempSource(d, src, kMiB, &peak));
        EXPECT_EQ(d.EntLineN, c.lines);
        EXPECT_EQ(d.EntCircN, c.circles);
        ASSERT_EQ(d.EntTextN, c.texts);
        if (c.texts == 1) {
            EXPECT_EQ(d.EntText[0].st.size(), c.textUnits);
        }
        // The input buffer, the block being read, its decoded text and the
        // fields of the longest line (two bytes a unit, room for a quarter
        // more), and the blocks cut ahead with what was read ahead of their
        // lines (each at most twice the block).
        EXPECT_LE(peak, 10 * kMiB + c.longestLine * 5 / 2) << peak;
        if (c.maxDelivered > 0) {
            EXPECT_LE(src.Delivered(), c.maxDelivered);
        }
    }
}

// The lists grow geometrically from what they hold: a front dense with
// entities does not make them reserve for a whole file of the same.
TEST(ReaderMemory, ListsReserveAtMostTwiceWhatTheyHold) {
    Pattern src({{"ch 1 2 3 4 a\n", 20000}, {std::string(999, 'f') + "\n", 40000}});
    TJGdata d;
    ASSERT_TRUE(reader::ReadTempSource(d, src, size_t{1} << 20));
    ASSERT_EQ(d.EntTextN, 20000);
    EXPECT_LE(d.EntText.capacity(), 2u * 20000 + 1000);
    EXPECT_LE(d.EntNo.capacity(), 2u * 20000 + 1000);
}

// A file that ends before the size it had when it was opened was cut short
// while it was read: a failed read, and nothing of it is kept.
TEST(ReaderFile, FileThatShrinksWhileReadFails) {
    const std::filesystem::path p = TempPath("jw_hostdata_shrinks.txt");
    std::string text;
    while (text.size() < (size_t{3} << 20)) text += "ci 0 0 1\n";
    for (size_t keep : {size_t{0}, size_t{9} << 17, text.size() - 1}) {
        {
            std::ofstream f(p, std::ios::binary | std::ios::trunc);
            f.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        const std::unique_ptr<reader::ByteSource> src = reader::OpenFileSource(p.u16string());
        ASSERT_TRUE(src);
        std::filesystem::resize_file(p, keep);
        TJGdata d;
        EXPECT_FALSE(reader::ReadTempSource(d, *src, size_t{1} << 20)) << keep;
        EXPECT_EQ(d.EntN, 0) << keep;
    }
    std::filesystem::remove(p);
}

}  // namespace
}  // namespace jw
