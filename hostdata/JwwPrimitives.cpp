// The primitive output commands: one drawing primitive becomes its command
// line(s) in the output buffer. Degenerate geometry writes nothing; the
// attribute lines the caller sent before stay.
#include <algorithm>
#include <cmath>
#include <string>

#include "hostdata/JwwGaibu.hpp"
#include "hostdata/LineText.hpp"
#include "util/MyFunc.hpp"

namespace jw {

using linetext::AppendInt;
using linetext::AppendItem;
using linetext::AppendReal;
using linetext::StartLine;

namespace {

// One tolerance serves for coinciding points, vanishing radii and flattening, and is also the
// rounding step for measured lengths, so changing it affects them all.
constexpr double kTol = 1e-10;

bool Coincide(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) < kTol && std::fabs(y1 - y2) < kTol;
}

// kw, then x y r h ka sa da (the round solids' common items).
std::u16string& RoundSolid(std::u16string_view kw, double x, double y, double r, double h,
                           double ka, double sa, double da) {
    // The keyword brings its own trailing space because the first number is appended without a
    // separator. The line is returned unsent so that the caller can add the eighth item.
    std::u16string& line = StartLine(kw);
    AppendReal(line, x);
    AppendItem(line, y);
    AppendItem(line, r);
    AppendItem(line, h);
    AppendItem(line, ka);
    AppendItem(line, sa);
    AppendItem(line, da);
    return line;
}

std::u16string_view TextKeyword(int32_t no) {
    static constexpr std::u16string_view kKeywords[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                        u"cp", u"ct", u"ck", u"cz", u"c2"};
    // A number outside 0 to 9 does not suppress the text; it is written with "ch".
    return (no >= 0 && no <= 9) ? kKeywords[no] : kKeywords[0];
}

// kw x1 y1 x2 y2 "m  (no closing quote: the quote makes the rest one item)
std::u16string& TextLine(std::u16string_view kw, double x1, double y1, double x2, double y2,
                         std::u16string_view m) {
    std::u16string& line = StartLine(kw);
    AppendItem(line, x1);
    AppendItem(line, y1);
    AppendItem(line, x2);
    AppendItem(line, y2);
    line += u" \"";
    line.append(m);
    return line;
}

bool IsBlank(std::u16string_view m) {
    for (char16_t c : m) {
        // Control characters below 0x20 and the ideographic space count as blank, so a tab
        // followed by U+3000 is blank too. An empty text passes the loop and is blank as well.
        if (c != u' ' && c != u'\u3000' && c >= 0x20) return false;
    }
    return true;  // what StripSpaces leaves is empty
}

}  // namespace

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
    // A segment whose ends coincide is skipped. Otherwise the line starts directly with a number,
    // which is how the reader tells it from keyword lines.
    if (Coincide(x1, y1, x2, y2)) return;
    std::u16string& line = StartLine(u"");
    AppendReal(line, x1);
    AppendItem(line, y1);
    AppendItem(line, x2);
    AppendItem(line, y2);
    SendMem(line);
}

void TJGdata::S_PLineStart() {
    SendMem(u"pl");
}

void TJGdata::S_PLineEnd() {
    SendMem(u"#");
}

void TJGdata::S_PLineReset() {
    t_PLineN = 0;
    // Swapping with a temporary releases the memory, whereas clear() would keep the capacity.
    std::vector<TJwwPLine>().swap(t_PLine);
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
    // The count rules over the vector: with a count of 2 and five stored segments, three are cut
    // off before the new one becomes the third. The count must not be negative, since the cast
    // would make it a huge length.
    t_PLine.resize(static_cast<size_t>(t_PLineN));  // the length equals the count
    t_PLine.push_back(TJwwPLine{px1, py1, px2, py2});
    ++t_PLineN;
}

void TJGdata::S_PLine() {
    // Taking the smaller of count and length keeps the loop inside the vector even if the two
    // disagree, and a negative count is treated as none. The segments stay stored afterwards, so
    // S_PLineReset is needed before collecting a new polyline.
    const size_t n = std::min(static_cast<size_t>(t_PLineN > 0 ? t_PLineN : 0), t_PLine.size());
    if (n == 0) return;
    // A single segment needs no grouping and goes out as an ordinary line without the "pl" and "#"
    // pair.
    if (n == 1) {
        const TJwwPLine p = t_PLine[0];
        S_Line(p.x1, p.y1, p.x2, p.y2);
        return;
    }
    S_PLineStart();
    for (size_t k = 0; k < n; ++k) {
        const TJwwPLine p = t_PLine[k];
        S_Line(p.x1, p.y1, p.x2, p.y2);
    }
    S_PLineEnd();
}

void TJGdata::S_Ten(double x, double y) {
    std::u16string& line = StartLine(u"pt ");
    AppendReal(line, x);
    AppendItem(line, y);
    SendMem(line);
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
    // Bad values are replaced here, not refused: a code outside -7 to 11 becomes -3 and a factor
    // near zero becomes 1. The output has six fields, which is how the reader tells a mark from a
    // three-field point.
    if (cod < -7 || cod > 11) cod = -3;
    if (std::fabs(bai) <= kTol) bai = 1.0;
    std::u16string& line = StartLine(u"pt ");
    AppendReal(line, x);
    AppendItem(line, y);
    AppendItem(line, bai);
    AppendItem(line, ang);
    line.push_back(u' ');
    AppendInt(line, cod);
    SendMem(line);
}

void TJGdata::S_Circle(double x, double y, double r) {
    if (r <= kTol) return;
    std::u16string& line = StartLine(u"ci ");
    AppendReal(line, x);
    AppendItem(line, y);
    AppendItem(line, r);
    SendMem(line);
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
    // The radius must be positive, but h is tested by magnitude, so a negative value is written.
    if (r <= kTol || std::fabs(h) <= kTol) return;
    std::u16string& line = StartLine(u"ci ");
    AppendReal(line, x);
    AppendItem(line, y);
    AppendItem(line, r);
    AppendItem(line, sa);
    AppendItem(line, ea);
    AppendItem(line, h);
    AppendItem(line, ka);
    SendMem(line);
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     std::u16string_view m) {
    // The second pair is compared with zero and not with the first pair, so it is an offset giving
    // the direction, not an end point.
    if (std::fabs(x2) <= kTol && std::fabs(y2) <= kTol) return;  // no direction
    if (IsBlank(m)) return;
    SendMem(TextLine(TextKeyword(no), x1, y1, x2, y2, m));
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, std::u16string_view m) {
    // All checks come before the first SendMem. A refused dimension therefore never leaves a lone
    // "msg" that would capture the next plain line.
    if (Coincide(lx1, ly1, lx2, ly2)) return;
    if (std::fabs(tx2) <= kTol && std::fabs(ty2) <= kTol) return;
    // This string lives outside the block because m becomes a view of it and is still used for the
    // final text line.
    std::u16string measured;
    if (IsBlank(m)) {
        // The measured length, made to a multiple of the tolerance. A length
        // too large for that (the quotient overflows) is written as it is.
        const double d = PointDistance(lx1, ly1, lx2, ly2);
        // Adding 0.5 before cutting off rounds to the nearest step: 2.00000000004 gives about
        // 20000000000.9, which is cut to 20000000000 and written as 2.
        const double steps = std::trunc(d / kTol + 0.5);
        AppendReal(measured, std::isfinite(steps) ? steps * kTol : d);
        m = measured;
    }
    SendMem(u"msg");
    std::u16string& line = StartLine(u"");
    AppendReal(line, lx1);
    AppendItem(line, ly1);
    AppendItem(line, lx2);
    AppendItem(line, ly2);
    SendMem(line);
    // The keyword has to be "cs", since the reader completes a dimension only with that one, and
    // it must follow the measured line.
    SendMem(TextLine(u"cs", tx1, ty1, tx2, ty2, m));
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
    if (Coincide(x1, y1, x2, y2)) return;
    std::u16string& line = StartLine(u"sl ");
    AppendReal(line, x1);
    AppendItem(line, y1);
    AppendItem(line, x2);
    AppendItem(line, y2);
    SendMem(line);
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
    // All three pairs are tested, and a triangle reduced to a line is dropped, not passed on to
    // S_Solid2.
    if (Coincide(x1, y1, x2, y2) || Coincide(x1, y1, x3, y3) || Coincide(x2, y2, x3, y3)) return;
    std::u16string& line = StartLine(u"sl ");
    AppendReal(line, x1);
    AppendItem(line, y1);
    AppendItem(line, x2);
    AppendItem(line, y2);
    AppendItem(line, x3);
    AppendItem(line, y3);
    SendMem(line);
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
    // A quadrilateral with coinciding corners is written as the triangle that
    // remains, or not at all when only a line or a point remains.
    if (Coincide(x2, y2, x1, y1)) return S_Solid3(x1, y1, x3, y3, x4, y4);
    // Corners 1 and 3 are opposite each other, so when they meet the outline folds back on itself
    // and has no area. The same holds for corners 2 and 4 below. Neighbouring corners instead
    // leave a triangle, and S_Solid3 checks that one again for further coincidences.
    if (Coincide(x3, y3, x1, y1)) return;
    if (Coincide(x4, y4, x1, y1)) return S_Solid3(x1, y1, x2, y2, x3, y3);
    if (Coincide(x3, y3, x2, y2)) return S_Solid3(x1, y1, x2, y2, x4, y4);
    if (Coincide(x4, y4, x2, y2)) return;
    if (Coincide(x4, y4, x3, y3)) return S_Solid3(x1, y1, x2, y2, x3, y3);
    std::u16string& line = StartLine(u"sl ");
    AppendReal(line, x1);
    AppendItem(line, y1);
    AppendItem(line, x2);
    AppendItem(line, y2);
    AppendItem(line, x3);
    AppendItem(line, y3);
    AppendItem(line, x4);
    AppendItem(line, y4);
    SendMem(line);
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
    if (r <= kTol || std::fabs(h) <= kTol) return;
    // Any code outside this list drops the whole solid, unlike S_Mark, which substitutes a
    // default.
    if (cod != 100 && cod != 5 && cod != 0 && cod != -1) return;
    std::u16string& line = RoundSolid(u"sc ", x, y, r, h, ka, sa, da);
    line.push_back(u' ');
    AppendInt(line, cod);
    SendMem(line);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
    if (r <= kTol || std::fabs(h) <= kTol) return;
    // This command accepts fewer codes than S_SolidC: 5 and -1 are refused here.
    if (cod != 100 && cod != 0) return;
    std::u16string& line = RoundSolid(u"se ", x, y, r, h, ka, sa, da);
    line.push_back(u' ');
    AppendInt(line, cod);
    SendMem(line);
}

namespace {
// A ring needs both radii and the inner one inside the outer one.
bool RingDegenerate(double r, double h, double ri) {
    // The ring must be wider than the tolerance: radii 10 and 4 pass, while 5 and 5 do not. Radii
    // given in the wrong order are refused, not swapped.
    return r <= kTol || ri <= kTol || ri >= r - kTol || std::fabs(h) <= kTol;
}
}  // namespace

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
    if (RingDegenerate(r, h, ri)) return;
    std::u16string& line = RoundSolid(u"so ", x, y, r, h, ka, sa, da);
    // The inner radius is the eighth item, in the place where "sc" and "se" carry their integer
    // code.
    AppendItem(line, ri);
    SendMem(line);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
    if (RingDegenerate(r, h, ri)) return;
    // Only the keyword differs from S_SolidO; the reader uses it to choose the entity kind.
    std::u16string& line = RoundSolid(u"sg ", x, y, r, h, ka, sa, da);
    AppendItem(line, ri);
    SendMem(line);
}

}  // namespace jw
