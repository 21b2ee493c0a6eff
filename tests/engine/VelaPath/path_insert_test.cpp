/*
 * Checks the insertion of a new node into a path, on lines, curves, closing segments and beyond
 * open ends. InsertPointNear picks the segment from the position, while InsertPathPoint is told
 * its two nodes; both edit the arrays in place and return the index of the new node, or -1. A
 * successful call shifts the points behind it, so the cases start from fresh paths. The refusal
 * cases also require that path and types stay exactly as they were.
 */
#include "PathTestUtil.h"

#include "VelaPath/PathInsert.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TTestPath Corner() { return MakePath({{0, 0, 0}, {100, 0, 0}, {100, 100, 1}}); }
TTestPath Triangle() { return MakePath({{0, 0, 0}, {100, 0, 0}, {0, 100, 2}}); }
TTestPath Arch() { return MakePath({{0, 0, 0}, {0, 100, 3}, {100, 100, 3}, {100, 0, 1}}); }

}  // namespace

// The tolerance decides whether the new node snaps to the path or stays at the given point. With
// (50,40) the squared distance is 1600, so tolerance 1 keeps the point and 2 moves it to (50,0).
TEST(PathInsert, NearAPoint)
{
    struct Case {
        const char* name;
        TTestPath path;
        TPoint pt;
        int32_t tol;
        // Splitting a curve puts two control points ahead of the new node, so in the arch it lands
        // at 3, where in a line starting at 0 it would be 1.
        int32_t index;
        // The split of the arch at its middle comes from repeated halving: (0,50), (50,100) and
        // (100,50), then (25,75) and (75,75), then the node (50,75). For the far point (50,85) the
        // node and its two neighbouring controls move by the full 10, the outer controls by only
        // 6.
        const char* points;
        const char* types;
    } cases[] = {
        {"snaps onto the line", Corner(), {50, 10}, 1, 1, "(0,0) (50,0) (100,0) (100,100)", "0 0 0 1"},
        {"tolerance zero keeps the point", Corner(), {50, 10}, 0, 1, "(0,0) (50,10) (100,0) (100,100)", "0 0 0 1"},
        // Lines compare the squared distance with 1000 times the tolerance.
        {"1600 > 1000 * 1", Corner(), {50, 40}, 1, 1, "(0,0) (50,40) (100,0) (100,100)", "0 0 0 1"},
        {"1600 <= 1000 * 2", Corner(), {50, 40}, 2, 1, "(0,0) (50,0) (100,0) (100,100)", "0 0 0 1"},
        {"prepends before the first node", Corner(), {-10, 0}, 5, 0, "(-10,0) (0,0) (100,0) (100,100)", "0 0 0 1"},
        {"appends after the end", Corner(), {100, 120}, 5, 3, "(0,0) (100,0) (100,100) (100,120)", "0 0 0 1"},
        {"closing segment of a closed polygon", Triangle(), {-5, 50}, 10, 3, "(0,0) (100,0) (0,100) (0,50)", "0 0 0 2"},
        {"splits a curve at its nearest point", Arch(), {50, 75}, 5, 3,
         "(0,0) (0,50) (25,75) (50,75) (75,75) (100,50) (100,0)", "0 3 3 0 3 3 1"},
        // Too far from the curve: the curve is pulled through the new node.
        {"pulls a curve through a far point", Arch(), {50, 85}, 5, 3,
         "(0,0) (0,56) (25,85) (50,85) (75,85) (100,56) (100,0)", "0 3 3 0 3 3 1"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(InsertPointNear(c.path.P, c.path.T, c.pt, nullptr, c.tol), c.index) << c.name;
        EXPECT_EQ(PointsText(c.path.P), c.points) << c.name;
        EXPECT_EQ(TypesText(c.path.T), c.types) << c.name;
    }
}

TEST(PathInsert, IntoAGivenSegment)
{
    // The closing segment may be named end node first or first point first.
    for (auto [s, e] : {std::pair{2, 0}, std::pair{0, 2}}) {
        // A new triangle for each order of the indices, since the insertion changes it.
        TTestPath t = Triangle();
        // The new node goes to the end of the array and takes over the closing type 2; the old
        // closing node becomes an ordinary 0.
        EXPECT_EQ(InsertPathPoint(t.P, t.T, s, nullptr, 10, {-5, 50}, e), 3);
        EXPECT_EQ(TypesText(t.T), "0 0 0 2");
    }
    // An ordinary segment given end first.
    TTestPath c = Corner();
    // Nodes 2 and 1 name the same segment as 1 and 2, so the new node goes between them, at index
    // 2.
    EXPECT_EQ(InsertPathPoint(c.P, c.T, 2, nullptr, 10, {95, 50}, 1), 2);
    EXPECT_EQ(PointsText(c.P), "(0,0) (100,0) (100,50) (100,100)");

    // A closing curve: the new node becomes the closing end node, followed by the closing controls.
    TTestPath closed = MakePath({{0, 0, 0}, {100, 0, 2}, {100, 100, 3}, {0, 100, 3}});
    // Index 4, because the first half of the curve now needs its two controls between node 1 and
    // the new node.
    EXPECT_EQ(InsertPathPoint(closed.P, closed.T, 1, nullptr, 5, {50, 75}, 0), 4);
    EXPECT_EQ(PointsText(closed.P), "(0,0) (100,0) (100,50) (75,75) (50,75) (25,75) (0,50)");
    EXPECT_EQ(TypesText(closed.T), "0 0 3 3 2 3 3");

    // A figure after another one.
    TTestPath two = MakePath({{0, 0, 0}, {10, 0, 1}, {0, 50, 0}, {10, 50, 1}});
    EXPECT_EQ(InsertPathPoint(two.P, two.T, 2, nullptr, 5, {5, 51}, 3), 3);
    EXPECT_EQ(PointsText(two.P), "(0,0) (10,0) (0,50) (5,50) (10,50)");
    EXPECT_EQ(TypesText(two.T), "0 1 0 0 1");

    // A huge line: the nearest point is found without overflow.
    const int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    TTestPath huge = MakePath({{kMin, 0, 0}, {kMax, 0, 1}});
    EXPECT_EQ(InsertPathPoint(huge.P, huge.T, 0, nullptr, 1, {0, 3}, 1), 1);
    // The squared distance is 9, within 1000 * 1, so the node snaps from (0,3) onto the line.
    EXPECT_EQ(huge.P[1], (TPoint{0, 0}));
}

TEST(PathInsert, Refusals)
{
    struct Case {
        const char* name;
        TTestPath path;
        // An end of -1 or of the point count means outside the figure and is valid only from an
        // open end. So (1, -1) fails on the corner, and (2, 3) fails on the triangle, which is
        // closed.
        int32_t segStart, segEnd;
    } cases[] = {
        {"same index", Corner(), 1, 1},
        {"start outside the arrays", Corner(), 3, 2},
        {"start negative", Corner(), -1, 0},
        {"end below -1", Corner(), 0, -2},
        {"end beyond the length", Corner(), 2, 4},
        {"not neighbours", MakePath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 1}}), 0, 2},
        {"closing segment of an open figure", Corner(), 2, 0},
        {"outside a closed figure", Triangle(), 2, 3},
        {"outside but not from an end", Corner(), 1, -1},
        {"control point as start", Arch(), 1, 3},
        {"control point as end", Arch(), 0, 1},
        {"past the figure's own end", MakePath({{0, 0, 0}, {10, 0, 1}, {0, 50, 0}, {10, 50, 1}}), 1, 3},
    };
    for (Case& c : cases) {
        // Kept to prove that a refused call changed neither array; a return of -1 alone would not
        // show it.
        const TTestPath before = c.path;
        EXPECT_EQ(InsertPathPoint(c.path.P, c.path.T, c.segStart, nullptr, 5, {1, 1}, c.segEnd), -1) << c.name;
        EXPECT_EQ(c.path.P, before.P) << c.name;
        EXPECT_EQ(c.path.T, before.T) << c.name;
    }
    TTestPath c = Corner();
    c.T.pop_back();
    EXPECT_EQ(InsertPathPoint(c.P, c.T, 0, nullptr, 5, {1, 1}, 1), -1);
    EXPECT_EQ(InsertPointNear(c.P, c.T, {1, 1}, nullptr, 5), -1);
    // A single node has no segment to insert into, and it is not extended to a line either.
    TTestPath single = MakePath({{3, 3, 1}});
    EXPECT_EQ(InsertPointNear(single.P, single.T, {1, 1}, nullptr, 5), -1);
}
