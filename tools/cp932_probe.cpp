// Records how Windows decodes code page 932: prints MultiByteToWideChar's
// output (flags 0) for every input of one byte and of two bytes, one line
// each, "HEX: UNIT UNIT ...", for example "8140: 3000" and "8100: 30FB 0000".
// Built with MinGW-w64 and run under Wine by tools/gen_cp932_table.py.
#include <windows.h>

#include <cstdio>

namespace {

void Print(const unsigned char* bytes, int n) {
    wchar_t out[8];
    const int got = MultiByteToWideChar(932, 0, reinterpret_cast<const char*>(bytes), n, out, 8);
    for (int i = 0; i < n; ++i) std::printf("%02X", bytes[i]);
    std::printf(":");
    for (int i = 0; i < got; ++i) std::printf(" %04X", static_cast<unsigned>(out[i]));
    std::printf("\n");
}

}  // namespace

int main() {
    unsigned char b[2];
    for (int x = 0; x < 256; ++x) {
        b[0] = static_cast<unsigned char>(x);
        Print(b, 1);
    }
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            b[0] = static_cast<unsigned char>(x);
            b[1] = static_cast<unsigned char>(y);
            Print(b, 2);
        }
    }
    return 0;
}
