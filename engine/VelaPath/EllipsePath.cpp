#include "VelaPath/EllipsePath.h"

#include "VelaPath/EllipseAngles.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One minus the circle constant 4 (sqrt 2 - 1) / 3: where the control points of a quarter sit,
// measured from the corner of the quarter's box.
constexpr double kQuarterInset = 0.44771525017;

}  // namespace

void EllipseToPath(int32_t W, int32_t H, TPointArray& Points, TPointTypeArray& Types)
{
    const int32_t a = RoundHalfEven(double(W) * kQuarterInset / 2), b = RoundHalfEven(double(H) * kQuarterInset / 2);
    const int32_t w2 = W / 2, h2 = H / 2;
    Points = {{w2, 0}, {W - a, 0}, {W, b}, {W, h2}, {W, H - b}, {W - a, H},
              {w2, H}, {a, H},     {0, H - b}, {0, h2}, {0, b},  {a, 0}};
    Types = {ptNode, ptControl, ptControl, ptNode, ptControl, ptControl,
             ptNode, ptControl, ptControl, ptEndNodeClose, ptControl, ptControl};
}

void ArcToPath(const TRect& Axes, int32_t Begin, int32_t End, bool Closed, TPointArray& Points,
               TPointTypeArray& Types)
{
    Points.clear();
    Types.clear();
    const double rx = (double(Axes.Right) - Axes.Left) / 2, ry = (double(Axes.Bottom) - Axes.Top) / 2;
    const double cx = double(Axes.Left) + rx, cy = double(Axes.Top) + ry;
    auto map = [&](double m, double px, double py) {
        const double c = std::cos(m), s = std::sin(m);
        return TPoint{RoundHalfEven(cx + rx * (c * px - s * py)), RoundHalfEven(cy - ry * (s * px + c * py))};
    };
    // Angles as they run: the end unwrapped past the start, so that every piece goes forward and
    // the walk ends after at most five pieces.
    const int64_t begin = NormalizeArcAngle(Begin);
    int64_t end = NormalizeArcAngle(End);
    if (end <= begin)
        end += kArcFullTurn;
    TPoint last{};
    for (int64_t a1 = begin; a1 < end;) {
        const int64_t a2 = std::min<int64_t>((a1 / 90000 + 1) * 90000, end);
        // A piece always sweeps forward (a2 > a1), so its half sweep is never 0.
        const double half = double(a2 - a1) * std::numbers::pi / 360000.0;
        const double ch = std::cos(half), sh = std::sin(half);
        const double t = (1 - ch) * 4 / 3;
        const double q = sh - ch * t / sh;
        const double m = double(a1) * std::numbers::pi / 180000.0 + half;
        Points.push_back(map(m, ch, -sh));
        Points.push_back(map(m, ch + t, -q));
        Points.push_back(map(m, ch + t, q));
        Types.insert(Types.end(), {ptNode, ptControl, ptControl});
        last = map(m, ch, sh);
        a1 = a2;
    }
    Points.push_back(last);
    if (!Closed) {
        Types.push_back(ptEndNode);
        return;
    }
    Types.push_back(ptNode);
    Points.push_back({int32_t(Axes.Left + (int64_t(Axes.Right) - Axes.Left) / 2),
                      int32_t(Axes.Top + (int64_t(Axes.Bottom) - Axes.Top) / 2)});
    Types.push_back(ptEndNodeClose);
}
