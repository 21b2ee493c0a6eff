/*
 * Checks how a path is cut into figures from its point types, how points are opened and removed in
 * the two parallel arrays, and how a point list grows. BuildPathInfo turns points and types into a
 * list of figures, and FigureOfPoint then answers from that list alone, so the list has to be
 * rebuilt after the arrays change. InsertPoints must keep points and types the same length and
 * leave them untouched when it refuses. The list test follows capacity and growth step together,
 * across a Clear as well.
 */
#include "PathTestUtil.h"

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointList.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct TFig {
    // LastNode is the end node and LastPoint also takes in the controls after it: in "0 3 3 2 3 3"
    // they are 3 and 5. Both are -1 for a figure that has no end node.
    int32_t First, LastNode, LastPoint;
    bool Closed, Curve;
};

}  // namespace

// Covers finished figures, figures of a single node and types that break off before an end node. A
// trailing unfinished figure is still listed, so "0 1 0 0" gives two.
TEST(PathInfo, FiguresFromTypes)
{
    struct Case {
        const char* types;
        bool pathCurve;
        std::vector<TFig> figs;
    } cases[] = {
        {"0 0 1 0 0 2", false, {{0, 2, 2, false, false}, {3, 5, 5, true, false}}},
        {"0 3 3 2 3 3", true, {{0, 3, 5, true, true}}},
        {"0 3 3 1 3 3", true, {{0, 3, 5, false, true}}},  // open end node carrying control points
        {"1", false, {{0, 0, 0, false, false}}},
        {"2", false, {{0, 0, 0, true, false}}},
        // A single control point at the very end is no closing curve; it starts a figure of its own.
        {"0 0 2 3", false, {{0, 2, 2, true, false}, {3, -1, -1, false, true}}},
        {"0 0", false, {{0, -1, -1, false, false}}},
        {"0 1 0 0", false, {{0, 1, 1, false, false}, {2, -1, -1, false, false}}},
    };
    for (const Case& c : cases) {
        TTestPath p = PathOfTypes(c.types);
        TPathInfo info;
        BuildPathInfo(p.P, p.T, info);
        SCOPED_TRACE(c.types);
        EXPECT_EQ(info.PointCount, int32_t(p.T.size()));
        EXPECT_EQ(info.IsCurve, c.pathCurve);
        // Stops the test on a wrong count, since the loop below indexes both lists by the same i.
        ASSERT_EQ(info.Figures.size(), c.figs.size());
        for (size_t i = 0; i < c.figs.size(); ++i) {
            const TPathFigureInfo& f = info.Figures[i];
            EXPECT_EQ(f.FirstNode, c.figs[i].First) << i;
            EXPECT_EQ(f.LastNode, c.figs[i].LastNode) << i;
            EXPECT_EQ(f.LastPoint, c.figs[i].LastPoint) << i;
            EXPECT_EQ(f.IsClosed, c.figs[i].Closed) << i;
            EXPECT_EQ(f.IsCurve, c.figs[i].Curve) << i;
        }
    }
}

TEST(PathInfo, EmptyAndMismatchedArraysGiveNoFiguresAndNeverAStaleCount)
{
    TTestPath p = PathOfTypes("0 0 2");
    TPathInfo info;
    BuildPathInfo(p.P, p.T, info);
    ASSERT_EQ(info.Figures.size(), 1u);

    // The same info is passed again while it still holds the figure found before, so a refusal has
    // to clear it and not just return.
    p.T.pop_back();
    BuildPathInfo(p.P, p.T, info);
    EXPECT_TRUE(info.Figures.empty());
    EXPECT_EQ(info.PointCount, -1);  // matches no array length

    BuildPathInfo(TPointArray{}, TPointTypeArray{}, info);
    EXPECT_TRUE(info.Figures.empty());
    EXPECT_EQ(info.PointCount, 0);
}

TEST(PathInfo, FigureOfPoint)
{
    TTestPath p = PathOfTypes("0 0 1 0 2 3 3");
    TPathInfo info;
    BuildPathInfo(p.P, p.T, info);
    // The figures cover points 0 to 2 and 3 to 6; the two controls after the closing node at 4
    // belong to the second.
    const int32_t want[] = {0, 0, 0, 1, 1, 1, 1};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(FigureOfPoint(info, i), want[i]) << i;
    EXPECT_EQ(FigureOfPoint(info, -1), -1);
    EXPECT_EQ(FigureOfPoint(info, 7), -1);
}

TEST(PointArrays, InsertPointsOpensAndRemoves)
{
    TTestPath p = MakePath({{1, 1, 0}, {2, 2, 0}, {3, 3, 3}, {4, 4, 1}});
    // Opens two entries at index 1. The old entries 1 to 3 move to 3 to 5, and slots 1 and 2 still
    // read (2,2) and (3,3).
    ASSERT_TRUE(InsertPoints(p.P, p.T, 1, 2));
    // The opened entries keep what was stored there.
    EXPECT_EQ(PointsText(p.P), "(1,1) (2,2) (3,3) (2,2) (3,3) (4,4)");
    EXPECT_EQ(TypesText(p.T), "0 0 3 0 3 1");

    // A negative count removes that many entries from the index on, which here undoes the
    // insertion exactly.
    ASSERT_TRUE(InsertPoints(p.P, p.T, 1, -2));
    EXPECT_EQ(PointsText(p.P), "(1,1) (2,2) (3,3) (4,4)");
    EXPECT_EQ(TypesText(p.T), "0 0 3 1");

    ASSERT_TRUE(InsertPoints(p.P, p.T, 4, 1));  // at the very end: new storage reads as zero
    EXPECT_EQ(PointsText(p.P), "(1,1) (2,2) (3,3) (4,4) (0,0)");
    ASSERT_TRUE(InsertPoints(p.P, p.T, 0, 0));
    EXPECT_EQ(p.P.size(), 5u);
}

TEST(PointArrays, InsertPointsRefusals)
{
    TTestPath p = PathOfTypes("0 0 1");
    const TTestPath before = p;
    EXPECT_FALSE(InsertPoints(p.P, p.T, -1, 1));
    // With three points, index 3 is the last place to insert at; 4 would leave a gap.
    EXPECT_FALSE(InsertPoints(p.P, p.T, 4, 1));
    EXPECT_FALSE(InsertPoints(p.P, p.T, 2, -2));  // would run past the end
    EXPECT_FALSE(InsertPoints(p.P, p.T, 0, -4));
    TPointTypeArray shortTypes = ParseTypes("0 1");
    EXPECT_FALSE(InsertPoints(p.P, shortTypes, 0, 1));
    EXPECT_EQ(p.P, before.P);
    EXPECT_EQ(p.T, before.T);
    EXPECT_EQ(shortTypes.size(), 2u);
}

// Capacity grows by Delta, and Delta then takes the new capacity. From 2 and 2 the third Add gives
// 4 and 4, the fifth 8 and 8.
TEST(PointList, GrowsGeometricallyAndClears)
{
    TPointList list(2);
    EXPECT_EQ(list.Capacity(), 2);
    EXPECT_EQ(list.Delta(), 2);
    for (int i = 0; i < 3; ++i)
        list.Add(i, -i, ptNode);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.Delta(), 4);
    list.Add(3, -3, ptNode);
    list.Add(4, -4, ptControl);
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(list.Delta(), 8);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Item(4).X, 4);
    EXPECT_EQ(list.Item(4).Y, -4);
    EXPECT_EQ(list.Item(4).Kind, ptControl);
    EXPECT_THROW(list.Item(5), EListError);
    EXPECT_THROW(list.Item(-1), EListError);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    list.Add(7, 7, ptEndNode);
    // Clear gave the storage back but not the growth step, so the first Add afterwards reserves 8
    // at once rather than starting again from 2.
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(list.Item(0).Kind, ptEndNode);

    TPointList empty(0);  // a zero start still grows
    for (int i = 0; i < 10; ++i)
        empty.Add(i, i, ptNode);
    EXPECT_EQ(empty.Count(), 10);
    TPointArray pts;
    TPointTypeArray types;
    empty.CopyTo(pts, types);
    EXPECT_EQ(pts.size(), 10u);
    EXPECT_EQ(pts[9], (TPoint{9, 9}));
}
