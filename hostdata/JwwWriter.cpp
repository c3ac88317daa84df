// The command writer: the output buffer, the attribute commands with their
// "write only when changed" state, the colour and line-type tables, and
// saving the buffer as the reply Jw_cad reads back.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "hostdata/JwwGaibu.hpp"
#include "hostdata/LineText.hpp"
#include "hostdata/ReplyFile.hpp"
#include "util/MyFunc.hpp"

namespace jw {

using linetext::AppendHex;
using linetext::AppendInt;
using linetext::AppendItem;
using linetext::AppendReal;
using linetext::StartLine;

namespace {

// A CR or LF would split the line in the file and a NUL would end the text
// for a reader that stops there: each becomes a space.
constexpr char16_t OnOneLine(char16_t c) {
    return c == u'\r' || c == u'\n' || c == u'\0' ? u' ' : c;
}

}  // namespace

void TJGdata::SendMem(std::u16string_view s) {
    ++t_MemN;
    if (t_MemN % 1000 == 1 || static_cast<size_t>(t_MemN) > t_Mem.size())
        t_Mem.Resize(static_cast<size_t>((t_MemN + 999) / 1000) * 1000);
    char16_t* at = t_Mem.Place(static_cast<size_t>(t_MemN - 1), s.size());
    for (const char16_t c : s) *at++ = OnOneLine(c);
}

void TJGdata::S_Comment(std::u16string_view s) {
    std::u16string line;
    line.reserve(2 + s.size());
    line += u"h#";
    line.append(s);
    SendMem(std::move(line));
}

void TJGdata::S_Area() {
    std::u16string& line = StartLine(u"hn");
    AppendItem(line, AreaX1);
    AppendItem(line, AreaY1);
    AppendItem(line, AreaX2);
    AppendItem(line, AreaY2);
    SendMem(line);
}

void TJGdata::S_LGrp(int32_t lgrp) {
    if (!w_FlgLGrp && lgrp == w_LGrp) return;
    std::u16string& line = StartLine(u"lg");
    AppendHex(line, lgrp);
    SendMem(line);
    w_LGrp = lgrp;
    w_FlgLGrp = false;
    w_FlgLay = true;  // a new layer group: the layer line follows whatever its value
}

void TJGdata::S_Lay(int32_t lay) {
    if (!w_FlgLay && lay == w_Lay) return;
    std::u16string& line = StartLine(u"ly");
    AppendHex(line, lay);
    SendMem(line);
    w_Lay = lay;
    w_FlgLay = false;
}

void TJGdata::S_Col(int32_t col, int32_t mode) {
    if (mode == 1) col = GetColorItems(col);
    if (!w_FlgCol && col == w_Col) return;
    std::u16string& line = StartLine(u"lc");
    AppendInt(line, col);
    SendMem(line);
    w_Col = col;
    w_FlgCol = false;
    w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
    if (mode == 1) ltp = GetLtypeItems(ltp);
    if (!w_FlgLtp && ltp == w_Ltp) return;
    std::u16string& line = StartLine(u"lt");
    AppendInt(line, ltp);
    SendMem(line);
    w_Ltp = ltp;
    w_FlgLtp = false;
}

void TJGdata::S_Wid(int32_t wid) {
    if (!WidF) return;  // the host gave no widths: it expects none back
    if (wid == -1) wid = CurWid;
    if (wid < 0 || wid > 30000) wid = 0;
    if (!w_FlgWid && wid == w_Wid) return;
    std::u16string& line = StartLine(u"lw");
    AppendInt(line, wid);
    SendMem(line);
    w_Wid = wid;
    w_FlgWid = false;
}

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
    if (mode == 1) col = GetColorItems(col);
    if (mjs < 0 || mjs > 10) {
        mjs = CurMjs;
        if (CurMjs == 0) {
            mw = CurMjsW;
            mh = CurMjsH;
            md = CurMjsD;
            col = CurMjsC;
        }
    }
    const bool changed =
        w_FlgMjs || mjs != w_Mjs ||
        (mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC));
    if (!changed) return;
    std::u16string& line = StartLine(u"cn");
    AppendInt(line, mjs);
    if (mjs == 0) {
        AppendItem(line, mw);
        AppendItem(line, mh);
        AppendItem(line, md);
        AppendItem(line, static_cast<double>(col));
    }
    SendMem(line);
    w_Mjs = mjs;
    w_FlgMjs = false;
    if (mjs == 0) {
        w_MjsW = mw;
        w_MjsH = mh;
        w_MjsD = md;
        w_MjsC = col;
    }
}

void TJGdata::S_Mbs(int32_t mbs) {
    if (mbs < 0 || mbs > 8) mbs = 0;
    if (!w_FlgMbs && mbs == w_Mbs) return;
    std::u16string& line = StartLine(u"cc");
    AppendInt(line, mbs);
    SendMem(line);
    w_Mbs = mbs;
    w_FlgMbs = false;
}

void TJGdata::S_Font(std::u16string_view fnt) {
    const std::u16string_view name =
        (fnt.empty() || fnt == u"<>") ? std::u16string_view(CurFont) : fnt;
    if (!w_FlgFont && name == w_Font) return;
    // The quote makes the reader take the rest of the line, spaces included,
    // as one item.
    std::u16string line;
    line.reserve(4 + name.size());
    line += u"cn\"$";
    line.append(name);
    w_Font.assign(name);
    SendMem(std::move(line));
    w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
    if (mode == 1) col = GetColorItems(col);
    if (!w_FlgPCol && col == w_PtCol) return;
    std::u16string& line = StartLine(u"pn");
    AppendInt(line, col);
    SendMem(line);
    w_PtCol = col;
    w_FlgPCol = false;
}

void TJGdata::S_SCol(int32_t col) {
    if (col < 0 || col > 0xFFFFFF) col = 0;
    if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && col == w_SlCol) return;
    std::u16string& line = StartLine(u"lc10 ");
    AppendInt(line, col);
    SendMem(line);
    w_SlCol = col;
    w_FlgSCol = false;
    w_Col = 10;
    w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
    const auto component = [](int32_t c) { return (c < 0 || c > 255) ? 0 : c; };
    S_SCol(MakeRGB(component(r), component(g), component(b)));
}

void TJGdata::S_Attr(int32_t att) {
    S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
    if (at1) SendMem(u"z1");
    if (at2) SendMem(u"z2");
    if (at3) SendMem(u"z3");
    if (at4 && !at5) SendMem(u"z4");  // "z5" includes what "z4" says
    if (at5) SendMem(u"z5");
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
    S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

// Selection numbers close the host's gaps: colours 1-9, then 101 upwards.
// Additions wrap like the host's 32-bit integers instead of overflowing.
int32_t TJGdata::GetColorItems(int32_t col) const {
    if (col <= 0) return CurCol;
    if (col <= 9) return col;
    return static_cast<int32_t>(static_cast<uint32_t>(col) + 91u);
}

// Line types 1-9, 11-19, then 31 upwards (10 and 20-30 are never produced).
int32_t TJGdata::GetLtypeItems(int32_t ltp) const {
    if (ltp <= 0) return CurLtp;
    if (ltp <= 9) return ltp;
    if (ltp <= 18) return ltp + 1;
    return static_cast<int32_t>(static_cast<uint32_t>(ltp) + 12u);
}

int32_t TJGdata::GetColorDisp(int32_t col) {
    static constexpr std::array<int32_t, 10> kStandard = {
        0,  // unused
        MakeRGB(0, 192, 192),
        MakeRGB(0, 0, 0),
        MakeRGB(0, 192, 0),
        MakeRGB(192, 192, 0),
        MakeRGB(192, 0, 192),
        MakeRGB(0, 0, 255),
        MakeRGB(0, 128, 128),
        MakeRGB(255, 0, 128),
        MakeRGB(255, 128, 255),
    };
    static constexpr std::array<int32_t, 16> kSxf = {
        MakeRGB(0, 0, 0),     MakeRGB(255, 0, 0),    MakeRGB(0, 255, 0),     MakeRGB(0, 0, 255),
        MakeRGB(255, 255, 0), MakeRGB(255, 0, 255),  MakeRGB(0, 255, 255),   MakeRGB(0, 0, 0),
        MakeRGB(192, 0, 128), MakeRGB(192, 128, 64), MakeRGB(255, 128, 0),   MakeRGB(128, 192, 128),
        MakeRGB(0, 128, 255), MakeRGB(128, 64, 255), MakeRGB(192, 192, 192), MakeRGB(128, 128, 128),
    };
    if (col >= 1 && col <= 9) return kStandard[static_cast<size_t>(col)];
    if (col >= 101 && col <= 116) return kSxf[static_cast<size_t>(col - 101)];
    return 0;
}

bool TJGdata::SaveTempFile(const std::u16string& fn) {
    const size_t n = std::min(t_MemN > 0 ? static_cast<size_t>(t_MemN) : 0, t_Mem.size());
    if (n == 0) {
        TLineBuffer empty;
        empty.Resize(1);
        empty.Set(0, u"hq");
        return reply::WriteLines(fn, empty, 1, MojiCode);
    }
    return reply::WriteLines(fn, t_Mem, n, MojiCode);
}

void TJGdata::StopJwwGaibu() {
    t_MemN = 0;
    t_Mem.Release();
    // The host never received the discarded lines: every attribute must be
    // sent again before the next entity.
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
    w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
}

}  // namespace jw
