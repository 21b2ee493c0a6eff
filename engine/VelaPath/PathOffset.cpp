/*
 * Adds the offset in 64 bits, so that a coordinate changed by the clamping shows as a difference.
 */
#include "VelaPath/PathOffset.h"

#include "VelaUtils/Units.h"

bool OffsetPathPoints(TPointArray& Points, int64_t Dx, int64_t Dy)
{
    bool saturated = false;
    for (TPoint& p : Points) {
        const int64_t x = p.X + Dx, y = p.Y + Dy;
        p = {SaturateToInt32(x), SaturateToInt32(y)};
        saturated = saturated || p.X != x || p.Y != y;
    }
    return saturated;
}
