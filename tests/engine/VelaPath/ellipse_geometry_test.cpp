// Ellipse geometry: angles and points, the box of an arc, arcs as Bezier paths, and hits on an
// ellipse's ring or area.
#include "VelaPath/ArcBounds.h"
#include "VelaPath/EllipseAngles.h"
#include "VelaPath/EllipseHitTest.h"
#include "VelaPath/EllipsePath.h"
#include "VelaPath/PathBounds.h"
#include "VelaPath/PathInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

TEST(EllipseAngles, AnglesAreBroughtIntoOneTurn)
{
    const struct {
        int64_t in;
        int32_t out;
    } cases[] = {{0, 0}, {359999, 359999}, {360000, 0}, {-1, 359999}, {-360000, 0}, {720001, 1},
                 {INT32_MAX, INT32_MAX % 360000}, {INT64_MIN, int32_t(INT64_MIN % 360000 + 360000)}};
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeArcAngle(c.in), c.out) << c.in;
}

TEST(EllipseAngles, PointsAndAnglesMatchOnAStretchedEllipse)
{
    const TRect r{1000, 2000, 5000, 4000};  // 4000 x 2000
    EXPECT_EQ(ArcAngleToPoint(0, r), (TPoint{5000, 3000}));
    EXPECT_EQ(ArcAngleToPoint(90000, r), (TPoint{3000, 2000}));
    EXPECT_EQ(ArcAngleToPoint(180000, r), (TPoint{1000, 3000}));
    EXPECT_EQ(ArcAngleToPoint(270000, r), (TPoint{3000, 4000}));
    EXPECT_EQ(ArcAngleToPoint(-90000, r), ArcAngleToPoint(270000, r));
    // The quarter points are exact: a halfway middle rounds to even, not by a rounding error.
    EXPECT_EQ(ArcAngleToPoint(90000, {0, 0, 1001, 1001}), (TPoint{500, 0}));
    EXPECT_EQ(ArcAngleToPoint(270000, {0, 0, 1003, 1003}), (TPoint{502, 1003}));
    // The angle is the ellipse's parameter: it comes back from its point.
    for (int32_t a = 0; a < 360000; a += 7919) {
        const int32_t back = ArcPointToAngle(ArcAngleToPoint(a, r), r);
        EXPECT_LE(std::abs(back - a), 40) << a;
    }
    EXPECT_EQ(ArcPointToAngle({3000, 100}, r), 90000);
    EXPECT_EQ(ArcPointToAngle({3000, 3000}, r), 270000);  // the centre itself
    // Just below a full turn rounds to 0, never to 360 000.
    EXPECT_EQ(ArcPointToAngle({1000000, 7}, {-1000000, -1000000, 1000000, 1000000}), 0);
    // An ellipse of no height has angles 0 and 180 only.
    EXPECT_EQ(ArcPointToAngle({15, 5}, {0, 0, 20, 0}), 0);
    EXPECT_EQ(ArcPointToAngle({3, -5}, {0, 0, 20, 0}), 180000);
}

TEST(EllipseAngles, PointsMoveWithTheEllipse)
{
    // Above and left of the origin too: a middle that is a half rounds the same way everywhere.
    const TRect r{0, 0, 7, 2147483645};
    for (const int32_t a : {0, 180000, 359995, 90000, 123456})
        for (const int32_t dy : {-1073741824, -1073741823, -7, -1, 1}) {
            const TPoint p = ArcAngleToPoint(a, r);
            const TPoint q = ArcAngleToPoint(a, {r.Left, r.Top + dy, r.Right, int32_t(int64_t(r.Bottom) + dy)});
            EXPECT_EQ(q, (TPoint{p.X, p.Y + dy})) << a << " " << dy;
        }
}

TEST(EllipseAngles, TheSweepRunsCounterClockwiseAndMayWrap)
{
    EXPECT_TRUE(ArcAngleInSweep(45000, 0, 90000));
    EXPECT_TRUE(ArcAngleInSweep(90000, 0, 90000));
    EXPECT_FALSE(ArcAngleInSweep(100000, 0, 90000));
    EXPECT_TRUE(ArcAngleInSweep(10000, 270000, 90000));
    EXPECT_FALSE(ArcAngleInSweep(180000, 270000, 90000));
    EXPECT_TRUE(ArcAngleInSweep(123456, 5000, 5000));  // the whole ellipse
}

TEST(ArcBounds, TheBoxHoldsTheEndsAndEveryExtremePassed)
{
    const TRect axes{0, 0, 1000, 1000};
    auto at = [&](int32_t a) { return ArcAngleToPoint(a, axes); };
    EXPECT_EQ(ArcBounds(axes, 0, 90000, at(0), at(90000), false), (TRect{500, 0, 1000, 500}));
    // The centre lies on the corner of that quarter: the pie's box is the same.
    EXPECT_EQ(ArcBounds(axes, 0, 90000, at(0), at(90000), true), (TRect{500, 0, 1000, 500}));
    // Three quarters pass the top, the left and the bottom.
    EXPECT_EQ(ArcBounds(axes, 0, 270000, at(0), at(270000), false), (TRect{0, 0, 1000, 1000}));
    // A small arc inside one quadrant, and the same with the centre.
    const TRect small = ArcBounds(axes, 10000, 30000, at(10000), at(30000), false);
    EXPECT_EQ(small, (TRect{at(30000).X, at(30000).Y, at(10000).X, at(10000).Y}));
    EXPECT_EQ(ArcBounds(axes, 10000, 30000, at(10000), at(30000), true).Left, 500);
    // From late in a quadrant round to early in the same one: everything.
    EXPECT_EQ(ArcBounds(axes, 80000, 10000, at(80000), at(10000), false), axes);
    // Wrapping past 0 passes the right extreme.
    EXPECT_EQ(ArcBounds(axes, 300000, 60000, at(300000), at(60000), false).Right, 1000);
}

TEST(EllipsePath, TheFullEllipseIsFourQuarters)
{
    TPointArray p;
    TPointTypeArray t;
    EllipseToPath(100000, 50000, p, t);
    ASSERT_EQ(p.size(), 12u);
    // a = round(100000 x 0.4477 / 2), b = round(50000 x 0.4477 / 2)
    EXPECT_EQ(p[0], (TPoint{50000, 0}));
    EXPECT_EQ(p[1], (TPoint{100000 - 22386, 0}));
    EXPECT_EQ(p[2], (TPoint{100000, 11193}));
    EXPECT_EQ(p[9], (TPoint{0, 25000}));
    EXPECT_EQ(p[11], (TPoint{22386, 0}));
    EXPECT_EQ(t[9], ptEndNodeClose);
    TRect b;
    ASSERT_TRUE(PathBounds(p, t, b, nullptr));
    EXPECT_EQ(b, (TRect{0, 0, 100000, 50000}));
}

TEST(EllipsePath, ArcsArePiecesOfAtMostAQuarterOpenOrThroughTheCentre)
{
    const TRect axes{0, 0, 2000, 2000};
    TPointArray p;
    TPointTypeArray t;
    ArcToPath(axes, 0, 90000, false, p, t);
    EXPECT_EQ(p, (TPointArray{{2000, 1000}, {2000, 448}, {1552, 0}, {1000, 0}}));
    EXPECT_EQ(t, (TPointTypeArray{ptNode, ptControl, ptControl, ptEndNode}));

    struct Case {
        int32_t begin, end;
        bool closed;
        size_t pieces;
    } cases[] = {
        {0, 90000, true, 1},       {90000, 180000, false, 1}, {45000, 135000, false, 2},
        {315000, 45000, false, 2}, {1, 0, false, 4},          {45000, 44999, false, 5}, {0, 0, false, 4},
        {-90000, 90000, true, 2},  {359999, 0, false, 1},
    };
    for (const Case& c : cases) {
        ArcToPath(axes, c.begin, c.end, c.closed, p, t);
        const size_t n = 3 * c.pieces + 1 + (c.closed ? 1 : 0);
        ASSERT_EQ(p.size(), n) << c.begin << " to " << c.end;
        ASSERT_EQ(t.size(), n);
        EXPECT_EQ(t.back(), c.closed ? ptEndNodeClose : ptEndNode);
        if (c.closed) {
            EXPECT_EQ(p.back(), (TPoint{1000, 1000}));
        }
        // Both ends lie on the ellipse at their angles, give or take a unit of rounding.
        const TPoint s = ArcAngleToPoint(c.begin, axes), e = ArcAngleToPoint(c.end, axes);
        const TPoint last = p[n - 1 - (c.closed ? 1 : 0)];
        EXPECT_LE(std::abs(p[0].X - s.X) + std::abs(p[0].Y - s.Y), 1) << c.begin;
        EXPECT_LE(std::abs(last.X - e.X) + std::abs(last.Y - e.Y), 1) << c.end;
        TRect b;
        EXPECT_TRUE(PathBounds(p, t, b, nullptr));
        EXPECT_GE(b.Left, -1);
        EXPECT_LE(b.Right, 2001);
    }
}

TEST(EllipseHitTest, ARingAlongTheOutlineOrTheWholeArea)
{
    const TRect e{0, 0, 100, 60};
    EXPECT_TRUE(PointInEllipse({2, 30}, e, 4, 8));     // on the outline at the left
    EXPECT_TRUE(PointInEllipse({-3, 30}, e, 4, 8));    // just outside, within the margin
    EXPECT_FALSE(PointInEllipse({-5, 30}, e, 4, 8));   // beyond it
    EXPECT_FALSE(PointInEllipse({50, 30}, e, 4, 8));   // the hollow middle
    EXPECT_TRUE(PointInEllipse({50, 30}, e, 4, -1));   // the area
    EXPECT_FALSE(PointInEllipse({3, 3}, e, 4, -1));    // the box's corner is outside the ellipse
    EXPECT_TRUE(PointInEllipse({50, 1}, e, 4, 8));     // the top
    // A band wider than the ellipse leaves it whole.
    EXPECT_TRUE(PointInEllipse({5, 3}, {0, 0, 10, 6}, 4, 30));
}
