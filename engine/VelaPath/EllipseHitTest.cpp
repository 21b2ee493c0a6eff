#include "VelaPath/EllipseHitTest.h"

#include <cmath>

namespace {

// Half the width of the ellipse inscribed in (l, t, r, b) at height dy from its centre: 0 above
// or below it, the half width itself for an ellipse of no height.
double HalfWidthAt(int64_t l, int64_t t, int64_t r, int64_t b, double dy)
{
    const double a = double((r - l) / 2), h = double((b - t) / 2);
    if (h * h <= dy * dy)
        return h == 0 ? a : 0.0;
    return std::sqrt(h * h - dy * dy) * a / h;
}

}  // namespace

bool PointInEllipse(const TPoint& Pt, const TRect& E, int32_t Margin, int32_t Band)
{
    const int64_t l = int64_t(E.Left) - Margin, t = int64_t(E.Top) - Margin;
    const int64_t r = int64_t(E.Right) + Margin, b = int64_t(E.Bottom) + Margin;
    if (Pt.X < l || Pt.X >= r || Pt.Y < t || Pt.Y >= b)
        return false;
    const double dx = double(Pt.X - (l + r) / 2), dy = double(Pt.Y - (t + b) / 2);
    const double outer = HalfWidthAt(l, t, r, b, dy);
    if (outer == 0)
        return false;
    double inner = 0;
    // A band wider than half the ellipse leaves no hole.
    if (Band >= 0 && r - l > 2 * int64_t(Band) && b - t > 2 * int64_t(Band))
        inner = HalfWidthAt(l + Band, t + Band, r - Band, b - Band, dy);
    const double d = std::abs(dx);
    return d >= inner && d <= outer;
}
