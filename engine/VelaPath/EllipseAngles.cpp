#include "VelaPath/EllipseAngles.h"

#include "VelaUtils/Units.h"

#include <cmath>
#include <numbers>

namespace {

// The cosine and sine of multiples of 90 degrees come out a rounding error away from 0 and 1,
// which can tip a halfway coordinate the wrong way: they are taken exactly.
void CosSin(int32_t angle, double& c, double& s)
{
    switch (angle) {
    case 0: c = 1, s = 0; return;
    case 90000: c = 0, s = 1; return;
    case 180000: c = -1, s = 0; return;
    case 270000: c = 0, s = -1; return;
    default: {
        const double t = double(angle) * std::numbers::pi / 180000.0;
        c = std::cos(t);
        s = std::sin(t);
    }
    }
}

}  // namespace

int32_t NormalizeArcAngle(int64_t Angle)
{
    int64_t a = Angle % kArcFullTurn;
    return int32_t(a < 0 ? a + kArcFullTurn : a);
}

TPoint ArcAngleToPoint(int32_t Angle, const TRect& R)
{
    const int32_t a = NormalizeArcAngle(Angle);
    // Measured from the top, like every other coordinate here, so that the point moves with the
    // rectangle: halving the sum would round towards 0 and move it by one above the origin.
    const int32_t midY = int32_t(R.Top + (int64_t(R.Bottom) - R.Top) / 2);
    if (a == 0)
        return {R.Right, midY};
    if (a == 180000)
        return {R.Left, midY};
    const double hw = (double(R.Right) - R.Left) / 2, hh = (double(R.Bottom) - R.Top) / 2;
    double c, s;
    CosSin(a, c, s);
    return {RoundHalfEven(double(R.Left) + double(RoundHalfEven64(hw + hw * c))),
            RoundHalfEven(double(R.Top) + double(RoundHalfEven64(hh - hh * s)))};
}

int32_t ArcPointToAngle(const TPoint& Pt, const TRect& R)
{
    const double hw = (double(R.Right) - R.Left) / 2, hh = (double(R.Bottom) - R.Top) / 2;
    const double cx = double(R.Left) + hw, cy = double(R.Top) + hh;
    const double k = hh == 0 ? 0.0 : hw / hh;
    const double u = double(Pt.X) - cx, v = (cy - double(Pt.Y)) * k;
    if (u == 0)
        return v > 0 ? 90000 : 270000;
    double deg = std::atan2(v, u) * 180.0 / std::numbers::pi;
    if (deg < 0)
        deg += 360;
    // Just below a full turn rounds to 360 000, which is 0 again.
    return NormalizeArcAngle(RoundHalfEven64(deg * 1000));
}

bool ArcAngleInSweep(int32_t Angle, int32_t Begin, int32_t End)
{
    const int32_t a = NormalizeArcAngle(Angle), b = NormalizeArcAngle(Begin), e = NormalizeArcAngle(End);
    if (b == e)
        return true;
    return b < e ? (a >= b && a <= e) : (a >= b || a <= e);
}
