// The small operations with which a shape keeps its path in its rectangle: the box of the points,
// moving and scaling them, and opening or closing the last figure.
#include "PathTestUtil.h"

#include "VelaPath/PathBounds.h"
#include "VelaPath/PathClose.h"
#include "VelaPath/PathOffset.h"
#include "VelaPath/PathScale.h"

#include <gtest/gtest.h>

#include <limits>

TEST(PathShape, TheBoxOfThePointsHoldsTheControlPointsToo)
{
    TRect r{1, 1, 1, 1};
    PointArrayBounds({}, r);
    EXPECT_EQ(r, TRect{});
    PointArrayBounds({{5, -3}, {-2, 8}, {4, 4}}, r);
    EXPECT_EQ(r, (TRect{-2, -3, 5, 8}));
}

TEST(PathShape, OffsettingSaturatesAndScalingRoundsHalfToEven)
{
    const int32_t big = std::numeric_limits<int32_t>::max();
    TPointArray p{{10, 20}, {big - 5, std::numeric_limits<int32_t>::min() + 5}};
    OffsetPathPoints(p, 10, -10);
    EXPECT_EQ(p, (TPointArray{{20, 10}, {big, std::numeric_limits<int32_t>::min()}}));
    TPointArray q;
    ScalePathPoints({{5, 3}, {7, -5}, {big, 1}}, 0.5, 2.5, q);
    EXPECT_EQ(q, (TPointArray{{2, 8}, {4, -12}, {1073741824, 2}}));  // 2.5, 7.5, 3.5, -12.5 to even
    ScalePathPoints({{big, 0}}, 4, 0, q);
    EXPECT_EQ(q, (TPointArray{{big, 0}}));
}

TEST(PathShape, TheLastFigureTakesTheEndAskedFor)
{
    TTestPath p = PathOfTypes("0 0 2 0 0 1");
    TPathInfo info;
    BuildPathInfo(p.P, p.T, info);
    EXPECT_FALSE(SetLastFigureClosed(p.T, info, false)) << "open already";
    EXPECT_TRUE(SetLastFigureClosed(p.T, info, true));
    EXPECT_EQ(TypesText(p.T), "0 0 2 0 0 2");
    // A closing curve keeps its handles while open, for closing again.
    p = PathOfTypes("0 3 3 2 3 3");
    BuildPathInfo(p.P, p.T, info);
    EXPECT_TRUE(SetLastFigureClosed(p.T, info, false));
    EXPECT_EQ(TypesText(p.T), "0 3 3 1 3 3");
    // Without an end node, or with a record of other arrays, nothing changes.
    p = PathOfTypes("0 1 0 0");
    BuildPathInfo(p.P, p.T, info);
    EXPECT_FALSE(SetLastFigureClosed(p.T, info, true));
    TTestPath other = PathOfTypes("0 0 1 0 1");
    EXPECT_FALSE(SetLastFigureClosed(other.T, info, true));
    EXPECT_EQ(TypesText(other.T), "0 0 1 0 1");
}
