// Moving every point of a path by one offset.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstdint>

// Coordinates that would leave the 32-bit range saturate at its ends; the result tells whether
// any did (the path's shape then changed).
bool OffsetPathPoints(TPointArray& Points, int64_t Dx, int64_t Dy);
