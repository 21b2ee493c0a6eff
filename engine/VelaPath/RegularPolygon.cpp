#include "VelaPath/RegularPolygon.h"

#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Sines and cosines of multiples of 90 degrees come out a rounding error away from 0; taken as 0,
// the corners of squares and diamonds sit exactly on their box and fit without a stray unit.
double Clean(double v) { return std::abs(v) < 1e-12 ? 0.0 : v; }

}  // namespace

void BuildUnitPolygon(int32_t Sides, int32_t Angle, TUnitPolygon& Polygon)
{
    Polygon.X.clear();
    Polygon.Y.clear();
    Polygon.Width = Polygon.Height = 0;
    if (Sides < 3)
        return;
    const size_t n = size_t(Sides);
    Polygon.X.resize(n);
    Polygon.Y.resize(n);
    // The turn is taken modulo a full circle first, so that any stored angle gives its corners.
    const double start = (double(Angle % 360) + 90.0) * std::numbers::pi / 180.0;
    const double step = 2.0 * std::numbers::pi / double(Sides);
    // The centre lies inside every regular polygon: the box starts from it.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < n; ++i) {
        const double a = start + step * double(i);
        const double x = Clean(std::cos(a)), y = Clean(-std::sin(a));
        Polygon.X[i] = x;
        Polygon.Y[i] = y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    for (size_t i = 0; i < n; ++i) {
        Polygon.X[i] -= minX;
        Polygon.Y[i] -= minY;
    }
    Polygon.Width = maxX - minX;
    Polygon.Height = maxY - minY;
}

void FitPolygon(const TUnitPolygon& Polygon, const TRect& R, TPointArray& Points)
{
    const double kx = Polygon.Width > 0 ? (double(R.Right) - R.Left) / Polygon.Width : 0.0;
    const double ky = Polygon.Height > 0 ? (double(R.Bottom) - R.Top) / Polygon.Height : 0.0;
    Points.resize(Polygon.X.size());
    for (size_t i = 0; i < Points.size(); ++i)
        Points[i] = {RoundHalfEven(double(RoundHalfEven64(kx * Polygon.X[i])) + R.Left),
                     RoundHalfEven(double(RoundHalfEven64(ky * Polygon.Y[i])) + R.Top)};
}
