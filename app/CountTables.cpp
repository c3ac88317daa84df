/*
 * Supplies the entry totals behind the summary labels, the map from kind codes to columns, and the
 * title column of each kind table. The title writers are reached through kKindTables, and their
 * row numbers repeat the arithmetic of the inline row maps such as LayerRow and ColourRow. If one
 * side changes without the other, counts stand beside the wrong title.
 */
#include "app/CountTables.hpp"

#include <string>

#include "hostdata/EntityKinds.hpp"
#include "util/MyFunc.hpp"

namespace jw::app {

using namespace tables;

// Indexes follow the order of kSummaryCaptions; 12 and anything out of range fall to the ring
// solids.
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

// Codes after the arc move down by one: 4 gives column 3 and 14 gives 13, where 15 joins it.
int32_t KindColumn(int32_t yn) {
    if (yn < kKindLine || yn > kKindSldG) return 0;
    if (yn <= kKindCircle) return yn;    // line 1, circle 2
    if (yn <= kKindSldO) return yn - 1;  // arc shares the circles' column
    return 13;                           // both ring-solid lists
}

namespace tables {

// Layer 3 of group 2 is titled at row 2 * 18 + 3 + 1 = 40, its group's subtotal at row 53;
// separator row 54 gets no title.
void LayerTitles(TStringGrid& g) {
    for (int32_t grp = 0; grp < 16; ++grp) {
        const int32_t base = grp * kGroupBlock;
        for (int32_t lay = 0; lay < 16; ++lay) {
            g.Cells(0, base + lay + 1) = {HexDigitChar(grp), u'-', HexDigitChar(lay)};
        }
        g.Cells(0, base + 17) = std::u16string{HexDigitChar(grp)} + u"－計";
    }
    g.Cells(0, kSg1TotalRow) = u"合計";
}

void GroupTitles(TStringGrid& g) {
    for (int32_t grp = 0; grp < 16; ++grp) g.Cells(0, grp + 1) = {u'[', HexDigitChar(grp), u']'};
    g.Cells(0, kSg2TotalRow) = u"合計";
}

void ColourTitles(TStringGrid& g) {
    for (int32_t r = 1; r <= 10; ++r) g.Cells(0, r) = u"線色" + IntToText(r);
    // Row 11 counts colour 101 and reads SXF1; row 266 counts colour 356 and reads SXF256.
    for (int32_t r = 11; r <= 266; ++r) g.Cells(0, r) = u"SXF" + IntToText(r - 10);
    g.Cells(0, kSg3OtherRow) = u"？";
    g.Cells(0, kSg3OtherRow + 1) = u"合計";
}

void LineTypeTitles(TStringGrid& g) {
    for (int32_t r = 1; r <= 19; ++r) g.Cells(0, r) = u"線種" + IntToText(r);
    for (int32_t r = 20; r <= 51; ++r) g.Cells(0, r) = u"SXF" + IntToText(r - 19);
    g.Cells(0, kSg4OtherRow) = u"？";
    g.Cells(0, kSg4OtherRow + 1) = u"合計";
}

void WidthTitles(TStringGrid& g) {
    g.Cells(0, 0) = u"線幅";
    // Width 0 has a row of its own, so each title is one less than its row.
    for (int32_t r = 1; r <= kMaxWidth + 1; ++r) g.Cells(0, r) = IntToText(r - 1);
    g.Cells(0, kSg5OtherRow) = u"？";
    g.Cells(0, kSg5OtherRow + 1) = u"合計";
}

}  // namespace tables

}  // namespace jw::app
