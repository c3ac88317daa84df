// The drawing data store: its lifecycle, its defaults and the small
// operations that store one entity. The reader is in TempReader.cpp and
// TempReaderRules.cpp.
#include "hostdata/JwwGaibu.hpp"

#include <atomic>

#include "hostdata/EntityKinds.hpp"

namespace jw {

namespace {

constexpr char16_t kDefaultFont[] = u"<ＭＳ ゴシック>";

// Swapping with an empty temporary hands the old storage to that temporary, which frees it at the
// end of the statement; clear() on a vector would keep the capacity.
template <class List>
void Release(List& v) {
    List().swap(v);
}

// The first generation of a new store: each store has 2^40 values to
// itself, more than its changes could ever use.
uint64_t FirstGeneration() {
    // The first store gets 1 << 40 and the second 2 << 40. Relaxed order is enough because the
    // counter only has to give distinct numbers and guards no other data.
    static std::atomic<uint64_t> stores{0};
    return (stores.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
}

}  // namespace

// generation_ has no default initialiser and DataInit increments it, so it must be set in the
// initialiser list, before the body runs.
TJGdata::TJGdata() : generation_(FirstGeneration()) {
    DataInit();
}

TJGdata::~TJGdata() {
    DataFree();
}

void TJGdata::DataInit() {
    ++generation_;
    S_Init();
    w_IPNo = 0;
    w_Attr = 0;
    w_CrvNo = 0;
    w_CrvFl = false;
    w_DimFl = false;

    MojiCode = false;
    Jikukaku = 0.0;
    ZumenFile.clear();
    LGrpScale.fill(1.0);
    ZumenXsize = 1189.0;
    ZumenYsize = 841.0;
    for (auto& m : Mojisyu) m = TJwwMojisyu{3.0, 3.0, 0.0, 2};
    Zusun = false;
    AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;
    // Before any line is read, the drawing's current settings are the
    // writer's defaults that S_Init has just set.
    CurLGrp = w_LGrp;
    CurLay = w_Lay;
    CurCol = w_Col;
    CurLtp = w_Ltp;
    CurWid = w_Wid;
    CurMjs = w_Mjs;
    CurMjsW = w_MjsW;
    CurMjsH = w_MjsH;
    CurMjsD = w_MjsD;
    CurMjsC = w_MjsC;
    // Unlike the settings copied above, the font starts empty and does not take the default held
    // in w_Font.
    CurFont.clear();
    IPoints.assign(100, TJwwIndPoint{});
    IPointN = 0;
    WidF = false;
    LGrpStat.assign(16, 0);
    LGrpName.assign(16, std::u16string());
    LayStat.assign(256, 0);
    LayName.assign(256, std::u16string());

    EntN = 0;
    Release(EntNo);
    // Count and list are reset together because appenders find the newest entity at index count -
    // 1. k() yields the kind code as a constant, so it can serve as a template argument.
    kinds::ForEachKind([this](auto k) {
        kinds::Count<k()>(*this) = 0;
        Release(kinds::List<k()>(*this));
    });
    EntSunLine = TJwwEntLine{};
    EntSunLine.att.Col = 1;
    EntSunLine.att.Ltp = 1;
    EntSunLine.x2 = 1.0;
    // Commands still buffered and not yet saved are dropped here.
    t_MemN = 0;
    t_Mem.Release();
    t_PLineN = 0;
    Release(t_PLine);
    aCol = 0;
    aSCol = 0;
}

// The counts, such as EntN, keep their values while the lists become empty, so DataInit must run
// before the store is used again.
void TJGdata::DataFree() {
    ++generation_;
    Release(LGrpStat);
    Release(LGrpName);
    Release(LayStat);
    Release(LayName);
    Release(IPoints);
    Release(EntNo);
    kinds::ForEachKind([this](auto k) { Release(kinds::List<k()>(*this)); });
    t_Mem.Release();
    Release(t_PLine);
}

void TJGdata::SetEntNo(int32_t a_yn, int32_t a_no) {
    ++generation_;
    TJwwEntNo& e = kinds::Grow(EntNo, EntN);
    e.yn = a_yn;
    e.no = a_no;
}

// Col receives the line colour; appenders for points, marks and texts overwrite it afterwards with
// their own.
void TJGdata::SetEntAttr(TJwwEntAttr& at) const {
    at.IPNo = w_IPNo;
    at.LGrp = w_LGrp;
    at.Lay = w_Lay;
    at.Col = w_Col;
    at.Ltp = w_Ltp;
    at.Wid = w_Wid;
    at.Attr = w_Attr;
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) {
    a1 = a2;
}

// The writer's defaults, which are also the reader's starting attributes.
void TJGdata::S_Init() {
    // A raised flag makes the matching attribute command write its next line. The entity state
    // (w_IPNo, w_Attr, w_CrvNo, w_CrvFl, w_DimFl) is not reset here; DataInit does that itself.
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
    w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
    w_LGrp = 0;
    w_Lay = 0;
    w_Col = 1;
    w_Ltp = 1;
    w_Wid = 0;
    // With kind 1, appended text takes its size and colour from Mojisyu[1], which DataInit sets to
    // 3.0 by 3.0 and colour 2. The 2.0 sizes below apply only to a kind outside 1 to 10.
    w_Mjs = 1;
    w_MjsW = 2.0;
    w_MjsH = 2.0;
    w_MjsD = 0.0;
    w_MjsC = 1;
    w_Mbs = 0;
    w_Font = kDefaultFont;
    w_PtCol = 1;
    w_SlCol = 0;
}

// Designated initialisers must follow the declaration order of WState, so a new field goes in the
// same place in both.
TJGdata::WState TJGdata::State() const {
    return WState{
        .FlgLGrp = w_FlgLGrp,
        .FlgLay = w_FlgLay,
        .FlgCol = w_FlgCol,
        .FlgLtp = w_FlgLtp,
        .FlgWid = w_FlgWid,
        .FlgMjs = w_FlgMjs,
        .FlgMbs = w_FlgMbs,
        .FlgFont = w_FlgFont,
        .FlgPCol = w_FlgPCol,
        .FlgSCol = w_FlgSCol,
        .IPNo = w_IPNo,
        .LGrp = w_LGrp,
        .Lay = w_Lay,
        .Col = w_Col,
        .Ltp = w_Ltp,
        .Wid = w_Wid,
        .Mjs = w_Mjs,
        .MjsW = w_MjsW,
        .MjsH = w_MjsH,
        .MjsD = w_MjsD,
        .MjsC = w_MjsC,
        .Mbs = w_Mbs,
        .Font = w_Font,
        .Attr = w_Attr,
        .CrvNo = w_CrvNo,
        .CrvFl = w_CrvFl,
        .DimFl = w_DimFl,
        .PtCol = w_PtCol,
        .SlCol = w_SlCol,
    };
}

const TJwwEntAttr* TJGdata::EntAttrOf(const TJwwEntNo& e) const {
    return kinds::AttrOf(*this, e);
}

}  // namespace jw
