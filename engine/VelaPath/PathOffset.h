// Moving every point of a path by one offset.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstdint>

// Coordinates that would leave the 32-bit range saturate at its ends.
void OffsetPathPoints(TPointArray& Points, int64_t Dx, int64_t Dy);
