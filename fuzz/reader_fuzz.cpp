// Fuzz target for the JWC_TEMP.TXT reader: any bytes, read as a whole file.
// Beyond what the sanitizers catch, it checks the store's invariants and that
// reading in small blocks (the cuts of the streaming reader) gives the same
// store as reading in one block.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hostdata/EntityKinds.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "hostdata/TempReader.hpp"
#include "tests/store_digest.hpp"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckInvariants(const jw::TJGdata& d) {
    int32_t sum = 0;
    for (int32_t k = 1; k <= 15; ++k) sum += jw::kinds::KindCount(d, k);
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
    for (int32_t k = 1; k <= 15; ++k) Check(seen[k] == jw::kinds::KindCount(d, k));
    Check(d.IPoints.size() == 100 && d.LayName.size() == 256 && d.LGrpName.size() == 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    jw::TJGdata whole;
    Check(whole.ReadTempText(bytes));
    CheckInvariants(whole);

    // The same bytes in small blocks (1 to 64 bytes), on one thread or two,
    // both chosen by the input's last two bytes, so that a finding
    // reproduces.
    const size_t block = size == 0 ? 1 : 1 + data[size - 1] % 64;
    const unsigned how = size < 2 ? 0 : data[size - 2];
    jw::reader::ReadOptions options;
    options.threads = how % 2 == 0 ? jw::reader::ReadOptions::Threads::One
                                   : jw::reader::ReadOptions::Threads::Two;
    jw::TJGdata pieces;
    Check(jw::reader::ReadTempBytes(pieces, bytes, block, options));
    Check(jw::testing::Digest(whole) == jw::testing::Digest(pieces));

    // DataInit after a read returns to the created state, RGB aside.
    whole.DataInit();
    jw::TJGdata fresh;
    fresh.RGB = whole.RGB;
    Check(jw::testing::Digest(whole) == jw::testing::Digest(fresh));
    return 0;
}
