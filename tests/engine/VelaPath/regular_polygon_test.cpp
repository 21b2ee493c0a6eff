// Corners of regular polygons fitted to a rectangle, and how far mitred corners reach.
#include "VelaPath/MiterReach.h"
#include "VelaPath/RegularPolygon.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TPointArray Fit(int32_t sides, int32_t angle, const TRect& r)
{
    TUnitPolygon u;
    BuildUnitPolygon(sides, angle, u);
    TPointArray pts;
    FitPolygon(u, r, pts);
    return pts;
}

}  // namespace

TEST(RegularPolygon, CornersStartAtTheTopAndTurnCounterClockwiseFillingTheBox)
{
    // A square stands on a corner, a diamond filling its box exactly.
    EXPECT_EQ(Fit(4, 0, {0, 0, 1000, 1000}), (TPointArray{{500, 0}, {0, 500}, {500, 1000}, {1000, 500}}));
    // Turned by 45 degrees it is an upright square.
    EXPECT_EQ(Fit(4, 45, {10, 20, 110, 220}), (TPointArray{{10, 20}, {10, 220}, {110, 220}, {110, 20}}));
    // A triangle points up at 0 and down at 180, its tip in the middle of an edge of the box.
    TPointArray up = Fit(3, 0, {0, 0, 1000, 750});
    EXPECT_EQ(up[0], (TPoint{500, 0}));
    EXPECT_EQ(up[1].Y, 750);
    EXPECT_EQ(up[2].Y, 750);
    TPointArray down = Fit(3, 180, {0, 0, 1000, 750});
    EXPECT_EQ(down[0], (TPoint{500, 750}));
    // Any number of sides: each corner lies on the box, and the box is touched on every side.
    for (int sides = 3; sides <= 12; ++sides)
        for (int angle : {0, 17, 90, 200, 359}) {
            TPointArray p = Fit(sides, angle, {0, 0, 9000, 7000});
            ASSERT_EQ(p.size(), size_t(sides));
            int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
            for (const TPoint& c : p) {
                minX = std::min(minX, c.X), maxX = std::max(maxX, c.X);
                minY = std::min(minY, c.Y), maxY = std::max(maxY, c.Y);
            }
            EXPECT_EQ((TRect{minX, minY, maxX, maxY}), (TRect{0, 0, 9000, 7000})) << sides << " sides at " << angle;
        }
}

TEST(RegularPolygon, DegenerateInputsGiveNoCornersOrFlatOnes)
{
    TUnitPolygon u;
    BuildUnitPolygon(2, 0, u);
    EXPECT_TRUE(u.X.empty());
    EXPECT_EQ(u.Width, 0);
    EXPECT_TRUE(Fit(-5, 0, {0, 0, 10, 10}).empty());
    // Stored angles far outside a turn give the corners of their angle modulo 360.
    EXPECT_EQ(Fit(5, INT32_MAX, {0, 0, 1000, 1000}), Fit(5, INT32_MAX % 360, {0, 0, 1000, 1000}));
    EXPECT_EQ(Fit(5, INT32_MIN, {0, 0, 1000, 1000}), Fit(5, INT32_MIN % 360 + 360, {0, 0, 1000, 1000}));
    // A box of no height puts every corner on its top edge.
    for (const TPoint& c : Fit(6, 0, {5, 5, 105, 5}))
        EXPECT_EQ(c.Y, 5);
}

TEST(MiterReach, SharperCornersReachFartherUpToTheMiterLimit)
{
    EXPECT_DOUBLE_EQ(MiterReach({{0, 0}, {10, 0}}), 1.0);
    EXPECT_NEAR(MiterReach({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(MiterReach(Fit(3, 0, {0, 0, 100000, 86603})), 2.0, 1e-3);  // 60 degrees: 1 / sin 30
    // A needle of a triangle is bevelled by the window system: no farther than the limit.
    EXPECT_DOUBLE_EQ(MiterReach({{0, 0}, {1000, 1}, {0, 2}}), 10.0);
    // Corners on top of each other turn nowhere.
    EXPECT_DOUBLE_EQ(MiterReach({{5, 5}, {5, 5}, {5, 5}}), 1.0);
}
