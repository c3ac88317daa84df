// The drawing data store: what Jw_cad hands to an external transformation in
// JWC_TEMP.TXT, read into one growable list per entity kind plus the entity
// order list, and the state the reader and writer share.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostdata/TLineBuffer.hpp"
#include "util/GrowArray.hpp"

namespace jw {

struct TJwwEntAttr {
    int32_t IPNo = 0;
    int32_t LGrp = 0;
    int32_t Lay = 0;
    int32_t Col = 0;
    int32_t Ltp = 0;
    int32_t Wid = 0;
    int32_t Attr = 0;
};

struct TJwwEntLine {
    TJwwEntAttr att;
    int32_t CrvNo = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TJwwEntCircle {
    TJwwEntAttr att;
    double cx = 0, cy = 0, cr = 0;
};

struct TJwwEntArc {
    TJwwEntAttr att;
    double cx = 0, cy = 0, cr = 0, sa = 0, ea = 0, he = 0, ka = 0;
};

struct TJwwEntText {
    TJwwEntAttr att;
    int32_t no = 0, cc = 0, cn = 0;
    double mw = 0, mh = 0, md = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::u16string fo, st;
};

struct TJwwEntPnt {
    TJwwEntAttr att;
    double px = 0, py = 0;
};

struct TJwwEntMark {
    TJwwEntAttr att;
    double px = 0, py = 0, bai = 0, ang = 0;
    int32_t cod = 0;
};

struct TJwwEntDim {
    TJwwEntAttr att;
    TJwwEntLine lin;
    TJwwEntText txt;
};

struct TJwwEntBlk {
    TJwwEntAttr att;
    double px = 0, py = 0;
    std::u16string nam;
};

struct TJwwEntSld2 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TJwwEntSld3 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

struct TJwwEntSld4 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

struct TJwwEntSldC {
    TJwwEntAttr att;
    int32_t Color = 0;
    double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
    int32_t fl = 0;
};

struct TJwwEntSldD {
    TJwwEntAttr att;
    int32_t Color = 0;
    double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
    double ri = 0;
};

struct TJwwEntNo {
    int32_t yn = 0;
    int32_t no = 0;
};

struct TJwwIndPoint {
    bool flg = false;
    double x = 0, y = 0;
    int32_t sta = 0;
};

struct TJwwPLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TJwwMojisyu {
    double mw = 0, mh = 0, md = 0;
    int32_t mc = 0;
};

// Kind codes of the entity order list.
enum : int32_t {
    kKindLine = 1,
    kKindCircle = 2,
    kKindArc = 3,
    kKindText = 4,
    kKindPoint = 5,
    kKindMark = 6,
    kKindDim = 7,
    kKindBlock = 8,
    kKindSld2 = 9,
    kKindSld3 = 10,
    kKindSld4 = 11,
    kKindSldC = 12,
    kKindSldE = 13,
    kKindSldO = 14,
    kKindSldG = 15,
};

class TempFileReader;  // the temp-file reader (hostdata/TempReader.hpp)

class TJGdata {
  public:
    TJGdata();           // Create: constructs and runs DataInit
    virtual ~TJGdata();  // Destroy: runs DataFree

    TJGdata(const TJGdata&) = delete;
    TJGdata& operator=(const TJGdata&) = delete;

    void DataInit();
    void DataFree();
    void SetEntNo(int32_t a_yn, int32_t a_no);

    // Moves at every change the store's own functions make to the entity
    // lists: by one for each entity stored (SetEntNo, which every appender
    // and the reader go through), and at DataInit and DataFree. A store
    // starts where no earlier store of the process reached, so one made
    // where another lay is not taken for it. Code that writes the public
    // lists directly does not move it.
    uint64_t Generation() const noexcept { return generation_; }
    void SetEntAttr(TJwwEntAttr& at) const;
    static void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);
    void S_Init();

    // Loads the temp file and reads every line. Returns true when the file
    // was read to its end. Returns false, with MojiCode false and nothing of
    // the file in the store, when it is missing or cannot be read: a failure
    // before the first line leaves the store as it was; a failure part-way
    // returns the store to its created state (DataInit), RGB keeping the
    // values it had before the call. `afterBlock`, when given, is called on
    // the calling thread each time a block of the file has been read into
    // the store, which then holds whole entities only (a caller can look at
    // the entities just stored while they are still in the cache).
    bool OpenTempFile(const std::u16string& fn,
                      const std::function<void(const TJGdata&)>& afterBlock = {});

    // The same reading from bytes in memory, as OpenTempFile does once the
    // file is open: byte-order mark, MojiCode, line splitting, every line.
    // Always true. Used by the fuzz target and the tests. `blockBytes` is the
    // size of the blocks the text is decoded in (0: the reader's 1 MiB, as
    // for a file); small blocks exercise the cuts between blocks.
    bool ReadTempText(std::string_view bytes, size_t blockBytes = 0);

    // A read-only copy of the private reader/writer state (the w_ fields),
    // for tests and diagnostics.
    struct WState {
        bool FlgLGrp, FlgLay, FlgCol, FlgLtp, FlgWid, FlgMjs, FlgMbs, FlgFont, FlgPCol, FlgSCol;
        int32_t IPNo, LGrp, Lay, Col, Ltp, Wid, Mjs;
        double MjsW, MjsH, MjsD;
        int32_t MjsC, Mbs;
        std::u16string Font;
        int32_t Attr, CrvNo;
        bool CrvFl, DimFl;
        int32_t PtCol, SlCol;
    };
    WState State() const;

    // ---- The command writer (JwwWriter.cpp) ------------------------------
    // Output commands append finished lines to t_Mem; SaveTempFile writes
    // them all at once. No command fails: arguments out of range are replaced
    // and degenerate geometry is dropped. A CR, LF or NUL inside a line is
    // buffered as a space, so every buffered line is one line of the file.

    // Appends one line. t_Mem's length grows in blocks of 1000 lines.
    void SendMem(std::u16string_view s);
    void S_Comment(std::u16string_view s);
    void S_Area();
    void S_LGrp(int32_t lgrp);
    void S_Lay(int32_t lay);
    // mode 1: `col` / `ltp` is a selection number (GetColorItems /
    // GetLtypeItems); any other mode: the host's own number.
    void S_Col(int32_t col, int32_t mode);
    void S_Ltp(int32_t ltp, int32_t mode);
    void S_Wid(int32_t wid);
    void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void S_Mbs(int32_t mbs);
    void S_Font(std::u16string_view fnt);
    void S_PCol(int32_t col, int32_t mode);
    void S_SCol(int32_t col);
    void S_SColRGB(int32_t r, int32_t g, int32_t b);
    // The z lines of the next entity, written on every call: from the bits
    // 1, 2, 4, 8, 16 of `att`, or from five switches (non-zero = on).
    void S_Attr(int32_t att);
    void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
    void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);
    int32_t GetColorItems(int32_t col) const;
    int32_t GetLtypeItems(int32_t ltp) const;
    // RGB display value of a host colour number; 0 for a number not in the table.
    static int32_t GetColorDisp(int32_t col);
    // Writes the buffer (or "hq" alone when it is empty) to `fn`, each line
    // followed by CR LF: UTF-8 with a byte-order mark when MojiCode, else the
    // ANSI code page, where a character the code page lacks becomes "?". The
    // bytes go to a temporary file beside `fn`, which replaces `fn` only when
    // all were written; on failure `fn` is left as it was, the temporary file
    // is removed and the result is false. The buffer is kept.
    bool SaveTempFile(const std::u16string& fn);
    // Discards the buffer and raises every force flag, so that each attribute
    // command writes its next line again.
    void StopJwwGaibu();

    // ---- Primitive output commands (JwwPrimitives.cpp) --------------------
    void S_Line(double x1, double y1, double x2, double y2);
    void S_PLineStart();
    void S_PLineEnd();
    void S_PLineReset();
    void S_PLineSet(double px1, double py1, double px2, double py2);
    void S_PLine();
    void S_Ten(double x, double y);
    void S_Mark(double x, double y, double bai, double ang, int32_t cod);
    void S_Circle(double x, double y, double r);
    void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
    void S_Text(int32_t no, double x1, double y1, double x2, double y2, std::u16string_view m);
    void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, std::u16string_view m);
    void S_Solid2(double x1, double y1, double x2, double y2);
    void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
    void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4);
    void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);
    void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);

    // ---- Appenders (JwwAppend.cpp) --------------------------------------
    // The attribute setters change the current attributes the next appended
    // entities receive; they write no command and leave the force flags
    // alone. mode 1: the colour / line type is a selection number
    // (GetColorItems / GetLtypeItems); any other mode: the host's number.
    // aCol / aSCol receive the display colour of what was set.
    void A_LGrp(int32_t lgrp);
    void A_Lay(int32_t lay);
    void A_Col(int32_t col, int32_t mode);
    void A_Ltp(int32_t ltp, int32_t mode);
    void A_Wid(int32_t wid);
    void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void A_Mbs(int32_t mbs);
    void A_Font(std::u16string_view fnt);
    void A_PCol(int32_t col, int32_t mode);
    // `col` is a packed RGB value (red in the low byte), as for A_SColRGB.
    void A_SCol(int32_t col);
    void A_SColRGB(int32_t r, int32_t g, int32_t b);
    void A_Attr(int32_t att);

    // The entity appenders add one element to their kind's list and its
    // entry to the order list, or nothing when the geometry is degenerate
    // (tolerance 1e-10). The first overload stamps the element with the
    // current attributes, the second with `at`.
    void A_Line(double ax1, double ay1, double ax2, double ay2);
    void A_Line(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2);
    void A_Ten(double ax, double ay);
    void A_Ten(TJwwEntAttr at, double ax, double ay);
    void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
    void A_Mark(TJwwEntAttr at, double ax, double ay, double abai, double aang, int32_t acod);
    void A_Circle(double ax, double ay, double ar);
    void A_Circle(TJwwEntAttr at, double ax, double ay, double ar);
    void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
    void A_Arc(TJwwEntAttr at, double ax, double ay, double ar, double asa, double aea, double ah,
               double aka);
    void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                std::u16string_view am);
    void A_Text(TJwwEntAttr at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                std::u16string_view am);
    void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, std::u16string_view m);
    void A_Dim(TJwwEntAttr at, double lx1, double ly1, double lx2, double ly2, double tx1,
               double ty1, double tx2, double ty2, std::u16string_view m);
    void A_Solid2(double ax1, double ay1, double ax2, double ay2);
    void A_Solid2(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2);
    void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
    void A_Solid3(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3);
    // A quadrilateral with two coinciding corners is appended as the
    // triangle of the other three, or not at all (see JwwAppend.cpp); the
    // second overload stamps whichever solid is stored with `at`.
    void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                  double ax4, double ay4);
    void A_Solid4(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3, double ax4, double ay4);
    void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  int32_t acod);
    void A_SolidC(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, int32_t acod);
    void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  int32_t acod);
    void A_SolidD(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, int32_t acod);
    void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  double ari);
    void A_SolidO(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, double ari);
    void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  double ari);
    void A_SolidG(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, double ari);

    // ---- Re-emission of stored entities (JwwWalks.cpp) ---------------------
    // One command per kind writes element `i` of its list: its attributes
    // through the attribute commands, then its geometry through a primitive.
    // A layer group or layer argument outside 0 to 15 keeps the entity's own;
    // every other argument keeps the entity's own when it is -1. An `i`
    // outside the list writes nothing. The z lines of an entity whose
    // primitive writes nothing (degenerate geometry) are taken back, so they
    // cannot land on the next entity.
    void S_EntLine(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    // Grouping form: `cn` is the curve number of the polyline now open (0 when
    // none); "pl" opens a polyline and "#" closes it unless position j + 1 of
    // the order list holds the next segment of the same polyline. A `j` below
    // -1 closes it like a position past the end.
    void S_EntLine(int32_t i, int32_t j, int32_t& cn, int32_t a1, int32_t a2, int32_t a3,
                   int32_t a4, int32_t a5);
    void S_EntCircle(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    void S_EntArc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    void S_EntTen(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5);
    void S_EntMark(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5);
    // A text colour other than -1 writes the text as the free kind 0 with its
    // own sizes and the new colour.
    void S_EntText(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
    // The z lines carry the bits of the dimension and of its measure line (a
    // reader puts those given before "msg" on the measure line).
    void S_EntDim(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                  int32_t a7);
    // Solids: colour `a3` = 10 writes the RGB value `a4` with it; -1 keeps the
    // entity's colour (its own RGB value when that colour is 10).
    void S_EntSolid2(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    void S_EntSolid3(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
    void S_EntSolid4(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
    void S_EntSolidC(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
    void S_EntSolidD(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    void S_EntSolidO(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
    void S_EntSolidG(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
    // The walks write every stored entity except block references in the
    // order of EntNo ("bz" first when Zusun), then return to CurLGrp and
    // CurLay. a1 layer group, a2 layer, a3 colour, a4 line type, a5 width,
    // a6 text colour, a7 text setting, a8 the RGB value solids get when a3 is
    // 10. Escape is polled at every 100th entry; a stop discards the buffer
    // (StopJwwGaibu). S_EntAll writes every segment on its own; S_EntAllp
    // writes the other entities first, then each polyline between "pl" and
    // "#" by increasing curve number, polling Escape once per curve number
    // from 1 to the highest.
    void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                  int32_t a7, int32_t a8);
    void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                   int32_t a7, int32_t a8);

  private:
    friend class TempFileReader;
    // Tokenizes one line (without its line end) and applies the first rule
    // that matches.
    void ReadTempLine(std::u16string_view line);
    // The text fields an appended text or dimension text takes from the
    // current text settings: code, "cc", kind, sizes, colour, font.
    void FillAppendedText(TJwwEntText& t, int32_t no, double x1, double y1, double x2, double y2,
                          std::u16string_view st) const;

    // The defaults of these fields and of the public ones below are set in
    // one place, DataInit (the writer's part through S_Init), which the
    // constructor runs.
    bool w_FlgLGrp{}, w_FlgLay{}, w_FlgCol{}, w_FlgLtp{}, w_FlgWid{}, w_FlgMjs{}, w_FlgMbs{},
        w_FlgFont{}, w_FlgPCol{}, w_FlgSCol{};
    int32_t w_IPNo{};
    int32_t w_LGrp{}, w_Lay{};
    int32_t w_Col{}, w_Ltp{}, w_Wid{};
    int32_t w_Mjs{};
    double w_MjsW{}, w_MjsH{}, w_MjsD{};
    int32_t w_MjsC{};
    int32_t w_Mbs{};
    std::u16string w_Font;
    int32_t w_Attr{};
    int32_t w_CrvNo{};
    bool w_CrvFl{};
    bool w_DimFl{};
    int32_t w_PtCol{};
    int32_t w_SlCol{};
    uint64_t generation_;

  public:
    bool MojiCode{};
    double Jikukaku{};
    std::u16string ZumenFile;
    std::array<double, 16> LGrpScale{};
    double ZumenXsize{}, ZumenYsize{};
    std::array<TJwwMojisyu, 11> Mojisyu{};  // indexes 1 to 10; 0 unused
    std::array<int32_t, 356> RGB{};         // 0 when created; DataInit leaves it alone
    bool Zusun{};
    double AreaX1{}, AreaY1{}, AreaX2{}, AreaY2{};
    int32_t CurLGrp{}, CurLay{};
    int32_t CurCol{}, CurLtp{}, CurWid{};
    int32_t CurMjs{};
    double CurMjsW{}, CurMjsH{}, CurMjsD{};
    int32_t CurMjsC{};
    std::u16string CurFont;
    std::vector<TJwwIndPoint> IPoints;
    int32_t IPointN = 0;
    bool WidF{};
    std::vector<int32_t> LGrpStat;
    std::vector<std::u16string> LGrpName;
    std::vector<int32_t> LayStat;
    std::vector<std::u16string> LayName;
    int32_t EntN = 0;
    GrowArray<TJwwEntNo> EntNo;
    int32_t EntLineN = 0;
    GrowArray<TJwwEntLine> EntLine;
    TJwwEntLine EntSunLine;
    int32_t EntCircN = 0;
    GrowArray<TJwwEntCircle> EntCirc;
    int32_t EntArcN = 0;
    GrowArray<TJwwEntArc> EntArc;
    int32_t EntTextN = 0;
    GrowArray<TJwwEntText> EntText;
    int32_t EntPntN = 0;
    GrowArray<TJwwEntPnt> EntPnt;
    int32_t EntMarkN = 0;
    GrowArray<TJwwEntMark> EntMark;
    int32_t EntDimN = 0;
    GrowArray<TJwwEntDim> EntDim;
    int32_t EntBlkN = 0;
    GrowArray<TJwwEntBlk> EntBlk;
    int32_t EntSld2N = 0;
    GrowArray<TJwwEntSld2> EntSld2;
    int32_t EntSld3N = 0;
    GrowArray<TJwwEntSld3> EntSld3;
    int32_t EntSld4N = 0;
    GrowArray<TJwwEntSld4> EntSld4;
    int32_t EntSldCN = 0;
    GrowArray<TJwwEntSldC> EntSldC;
    int32_t EntSldEN = 0;
    GrowArray<TJwwEntSldC> EntSldE;
    int32_t EntSldON = 0;
    GrowArray<TJwwEntSldD> EntSldO;
    int32_t EntSldGN = 0;
    GrowArray<TJwwEntSldD> EntSldG;
    int32_t t_MemN = 0;
    TLineBuffer t_Mem;
    int32_t t_PLineN = 0;
    std::vector<TJwwPLine> t_PLine;
    int32_t aCol = 0, aSCol = 0;

    // The attributes of entity order entry `e` (its kind's list element), or
    // nullptr when the entry names no stored entity.
    const TJwwEntAttr* EntAttrOf(const TJwwEntNo& e) const;
};

}  // namespace jw
