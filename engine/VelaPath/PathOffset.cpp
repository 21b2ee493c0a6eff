#include "VelaPath/PathOffset.h"

#include "VelaUtils/Units.h"

void OffsetPathPoints(TPointArray& Points, int64_t Dx, int64_t Dy)
{
    for (TPoint& p : Points)
        p = {SaturateToInt32(p.X + Dx), SaturateToInt32(p.Y + Dy)};
}
