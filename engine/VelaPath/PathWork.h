// The work a path operation did, for callers that measure it (benchmarks, and tests that bound
// the work on hostile paths).
#pragma once

#include <cstdint>

struct TPathWork {
    // Straight pieces examined: lines, flat parts of curves and parts passed over whole. Every
    // part of a curve is a piece or was split into two, so the pieces bound all the work.
    int64_t Pieces = 0;
};
