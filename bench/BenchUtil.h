// Shared bits of the benchmark programs.
#pragma once

#include <cstdlib>
#include <cstring>

// CI runs every benchmark once on a tiny input: VELA_BENCH_TINY=1.
inline bool BenchTiny()
{
    const char* v = std::getenv("VELA_BENCH_TINY");
    return v && std::strcmp(v, "0") != 0;
}
