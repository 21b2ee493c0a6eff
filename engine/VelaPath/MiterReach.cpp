#include "VelaPath/MiterReach.h"

#include <algorithm>
#include <cmath>

namespace {

// The miter length limit of the window system's pens (miter length over pen width); the miter
// reaches half of it beyond the corner.
constexpr double kMiterLimit = 10.0;

}  // namespace

double MiterReach(const TPointArray& Points)
{
    const size_t n = Points.size();
    double reach = 1.0;
    if (n < 3)
        return reach;
    const double cap = kMiterLimit;
    for (size_t i = 0; i < n; ++i) {
        const TPoint& p = Points[i];
        const TPoint& a = Points[(i + n - 1) % n];
        const TPoint& b = Points[(i + 1) % n];
        const double ax = double(a.X) - p.X, ay = double(a.Y) - p.Y;
        const double bx = double(b.X) - p.X, by = double(b.Y) - p.Y;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la == 0 || lb == 0)
            continue;  // a corner on top of its neighbour turns nowhere
        const double cosAngle = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
        // sin(a / 2) from cos(a); a corner folding back on itself has none and is bevelled.
        const double sinHalf = std::sqrt((1.0 - cosAngle) / 2.0);
        reach = std::max(reach, sinHalf > 1.0 / cap ? 1.0 / sinHalf : cap);
    }
    return reach;
}
