// The result record of nearest-point searches along a path.
#pragma once

#include "platform/Types.h"

#include <cstdint>

struct TPathNearest {
    TPoint Point;          // nearest point found on the path
    int32_t SegStart = 0;  // start node of the segment being examined
    int32_t SegEnd = 0;    // its end node (the figure's first point for a closing segment)
    int32_t Index = -1;    // point index the nearest point belongs to; -1 = none yet
    double Dist2 = 0;      // squared distance from the query point to Point
    double T = 0;          // curve parameter of Point when it lies on a curve segment
    bool Found = false;    // the last examined segment improved the result

    void Clear() { *this = TPathNearest{}; }
};
