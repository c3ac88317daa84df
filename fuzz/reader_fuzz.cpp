// Fuzz target for the JWC_TEMP.TXT reader: any bytes, read as a whole file.
// Beyond what the sanitizers catch, it checks the store's invariants and that
// reading in small blocks (the cuts of the streaming reader) gives the same
// store as reading in one block.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hostdata/JwwGaibu.hpp"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

int32_t KindCount(const jw::TJGdata& d, int32_t yn) {
    const int32_t counts[16] = {0,          d.EntLineN,  d.EntCircN,  d.EntArcN,  d.EntTextN,
                                d.EntPntN,  d.EntMarkN,  d.EntDimN,   d.EntBlkN,  d.EntSld2N,
                                d.EntSld3N, d.EntSld4N,  d.EntSldCN, d.EntSldEN, d.EntSldON,
                                d.EntSldGN};
    return yn >= 1 && yn <= 15 ? counts[yn] : -1;
}

void CheckInvariants(const jw::TJGdata& d) {
    int32_t sum = 0;
    for (int32_t k = 1; k <= 15; ++k) sum += KindCount(d, k);
    Check(sum == d.EntN);
    Check(d.EntNo.size() % 1000 == 0 && d.EntNo.size() >= static_cast<size_t>(d.EntN));
    Check(d.EntNo.size() < static_cast<size_t>(d.EntN) + 1000);
    int32_t seen[16] = {};
    for (int32_t i = 0; i < d.EntN; ++i) {
        const jw::TJwwEntNo& e = d.EntNo[static_cast<size_t>(i)];
        Check(e.yn >= 1 && e.yn <= 15);
        Check(e.no == seen[e.yn]++);  // reading order within each kind
        Check(d.EntAttrOf(e) != nullptr);
        const jw::TJwwEntAttr& a = *d.EntAttrOf(e);
        Check(a.LGrp >= 0 && a.LGrp <= 15 && a.Lay >= 0 && a.Lay <= 15);
        Check(a.Attr >= 0 && a.Attr <= 31);
    }
    for (int32_t k = 1; k <= 15; ++k) Check(seen[k] == KindCount(d, k));
    Check(d.IPoints.size() == 100 && d.LayName.size() == 256 && d.LGrpName.size() == 16);
}

bool SameStore(const jw::TJGdata& a, const jw::TJGdata& b) {
    if (a.EntN != b.EntN || a.MojiCode != b.MojiCode || a.ZumenFile != b.ZumenFile ||
        a.IPointN != b.IPointN || a.CurFont != b.CurFont || a.RGB != b.RGB)
        return false;
    for (int32_t k = 1; k <= 15; ++k)
        if (KindCount(a, k) != KindCount(b, k)) return false;
    for (int32_t i = 0; i < a.EntTextN; ++i)
        if (a.EntText[static_cast<size_t>(i)].st != b.EntText[static_cast<size_t>(i)].st)
            return false;
    for (size_t i = 0; i < 256; ++i)
        if (a.LayName[i] != b.LayName[i]) return false;
    const auto sa = a.State(), sb = b.State();
    return sa.Font == sb.Font && sa.Attr == sb.Attr && sa.CrvNo == sb.CrvNo &&
           sa.IPNo == sb.IPNo && sa.Col == sb.Col && sa.DimFl == sb.DimFl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    jw::TJGdata whole;
    Check(whole.ReadTempText(bytes));
    CheckInvariants(whole);

    // The same bytes in small blocks: 1 to 64 bytes, chosen by the input.
    const size_t block = size == 0 ? 1 : 1 + data[size - 1] % 64;
    jw::TJGdata pieces;
    pieces.ReadTempText(bytes, block);
    Check(SameStore(whole, pieces));

    // DataInit after a read returns to the created state.
    whole.DataInit();
    Check(whole.EntN == 0 && whole.EntLine.empty() && whole.State().Attr == 0);
    return 0;
}
