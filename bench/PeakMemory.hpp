// Peak resident memory of the benchmark process, for the figures the
// benchmarks print.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace jw::bench {

// Peak resident memory of this process so far, in bytes (VmHWM); -1 where
// the system does not tell.
inline long long PeakBytes() {
#if defined(__linux__)
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atoll(line + 6);
    }
    std::fclose(f);
    return kb * 1024;
#else
    return -1;
#endif
}

}  // namespace jw::bench
