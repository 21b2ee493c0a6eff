#include "VelaPath/ArcBounds.h"

#include "VelaPath/EllipseAngles.h"

#include <algorithm>

namespace {

void Include(TRect& r, const TPoint& p)
{
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
}

}  // namespace

TRect ArcBounds(const TRect& Axes, int32_t Begin, int32_t End, const TPoint& Start, const TPoint& Finish,
                bool ThroughCentre)
{
    const int32_t b = NormalizeArcAngle(Begin), e = NormalizeArcAngle(End);
    const int qb = b / 90000, qe = e / 90000;
    TRect r{Start.X, Start.Y, Start.X, Start.Y};
    if (qb == qe && e < b) {
        // Nearly all the way round: past every extreme.
        r = Axes;
    } else {
        // Leaving a quadrant passes the extreme between it and the next one (at most three).
        for (int q = qb; q != qe; q = (q + 1) % 4) {
            switch (q) {
            case 0: r.Top = Axes.Top; break;
            case 1: r.Left = Axes.Left; break;
            case 2: r.Bottom = Axes.Bottom; break;
            default: r.Right = Axes.Right; break;
            }
        }
    }
    Include(r, Finish);
    if (ThroughCentre)
        Include(r, {int32_t(Axes.Left + (int64_t(Axes.Right) - Axes.Left) / 2),
                    int32_t(Axes.Top + (int64_t(Axes.Bottom) - Axes.Top) / 2)});
    return r;
}
