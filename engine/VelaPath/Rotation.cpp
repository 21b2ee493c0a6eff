/*
 * Mirrors a point about the centre, turns it and rounds the offset to whole units; the rectangle
 * and point list versions both go through that one function.
 */
#include "VelaPath/Rotation.h"

#include "VelaUtils/Units.h"

#include <cmath>

TPoint RotatePoint(TPoint p, const TVelaTransform& t)
{
    double a = -double(t.Angle) * M_PI / 180.0;
    double s = std::sin(a), c = std::cos(a);
    // Multiples of 90 degrees are exact: sin and cos of them are taken as 0 and ±1.
    if (t.Angle % 90 == 0) {
        s = std::round(s);
        c = std::round(c);
    }
    double x = double(p.X) - t.Center.X;
    if (t.Mirror)
        x = -x;
    double y = double(p.Y) - t.Center.Y;
    // With centre (0, 0) and Angle 90, s is -1 and c is 0, so (10, 0) goes to (0, -10).
    return {RoundHalfEven(t.Center.X + RoundHalfEven64(c * x - s * y)),
            RoundHalfEven(t.Center.Y + RoundHalfEven64(s * x + c * y))};
}

TRect RotateRect(const TRect& r, const TVelaTransform& t)
{
    TPoint a = RotatePoint(r.TopLeft(), t);
    TPoint b = RotatePoint(r.BottomRight(), t);
    // Two opposite corners describe the result only for quarter turns, which may swap its sides.
    return NormalizeRect({a.X, a.Y, b.X, b.Y});
}

void RotatePoints(TPointArray& points, const TVelaTransform& t)
{
    for (TPoint& p : points)
        p = RotatePoint(p, t);
}
