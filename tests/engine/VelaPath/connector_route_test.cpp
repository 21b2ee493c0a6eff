// Connector routes: the shapes of the routes between two boxes, keeping a hand-made route, the
// refusals, and properties that hold for every pair of rectangles and sides.
#include "PathTestUtil.h"

#include "VelaPath/ConnectorRoute.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Describe(const TPointArray& p)
{
    std::string s;
    for (const TPoint& q : p)
        s += "(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ") ";
    return s;
}

TConnectorRoute Between(TRect a, TRect b, TPoint pa, TPoint pb, int32_t gap = 10)
{
    TConnectorRoute r;
    r.RectA = a;
    r.RectB = b;
    r.PtA = pa;
    r.PtB = pb;
    r.Gap = gap;
    return r;
}

TPointArray Route(const TConnectorRoute& r, TPointArray points = {}, TPointTypeArray types = {})
{
    if (types.empty() && !points.empty()) {
        types.assign(points.size(), ptNode);
        types.back() = ptEndNode;
    }
    EXPECT_TRUE(RouteConnector(points, types, r));
    return points;
}

}  // namespace

TEST(ConnectorRoute, RoutesBetweenTwoBoxes)
{
    const TRect left{0, 0, 100, 100}, right{200, 0, 300, 100}, below{0, 300, 100, 400};
    struct Case {
        const char* what;
        TConnectorRoute route;
        TPointArray want;
    } cases[] = {
        {"facing sides at one height: straight", Between(left, right, {100, 50}, {200, 50}), {{100, 50}, {200, 50}}},
        {"facing sides at different heights: the vertical segment in the middle of the gap",
         Between(left, {200, 40, 300, 140}, {100, 30}, {200, 90}), {{100, 30}, {150, 30}, {150, 90}, {200, 90}}},
        {"both on the right sides, one box above the other: around the larger right edge",
         Between(left, {0, 300, 150, 400}, {100, 50}, {150, 350}),
         {{100, 50}, {160, 50}, {160, 350}, {150, 350}}},
        {"right side to top side: one bend", Between(left, {200, 200, 300, 300}, {100, 50}, {250, 200}),
         {{100, 50}, {250, 50}, {250, 200}}},
        {"bottom to top straight down", Between(left, below, {50, 100}, {50, 300}), {{50, 100}, {50, 300}}},
        {"top of the lower box to the bottom of the upper one, shifted", Between(below, left, {70, 300}, {30, 100}),
         {{70, 300}, {70, 200}, {30, 200}, {30, 100}}},
        {"areas that touch, both ends on the top sides: around the far box, never through it",
         Between({274, 283, 316, 408}, {258, 18, 516, 255}, {311, 283}, {357, 18}, 14),
         {{311, 283}, {311, 269}, {244, 269}, {244, 4}, {357, 4}, {357, 18}}},
        {"free ends: one bend", Between({0, 0, 0, 0}, {50, 80, 50, 80}, {0, 0}, {50, 80}, 0),
         {{0, 0}, {50, 0}, {50, 80}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Route(c.route, {{0, 0}, {0, 0}, {0, 0}})), Describe(c.want)) << c.what;
}

TEST(ConnectorRoute, NotOrthogonalIsAStraightLine)
{
    TConnectorRoute r = Between({0, 0, 100, 100}, {200, 200, 300, 300}, {100, 50}, {250, 200});
    r.Orthogonal = false;
    EXPECT_EQ(Describe(Route(r, {{0, 0}, {1, 1}, {2, 2}, {3, 3}})), "(100,50) (250,200) ");
}

TEST(ConnectorRoute, SameControl)
{
    // Both ends on the right side: out to the area's edge and back, two bends.
    TConnectorRoute r = Between({0, 0, 100, 100}, {0, 0, 100, 100}, {100, 20}, {100, 80});
    r.SameControl = true;
    EXPECT_EQ(Describe(Route(r)), "(100,20) (110,20) (110,80) (100,80) ");
    // Right side to bottom: three bends around the corner of the area.
    r.PtB = {50, 100};
    EXPECT_EQ(Describe(Route(r)), "(100,20) (110,20) (110,110) (50,110) (50,100) ");
    // Right side to left side: around the bottom, the nearer way.
    r.PtB = {0, 80};
    EXPECT_EQ(Describe(Route(r)), "(100,20) (110,20) (110,110) (-10,110) (-10,80) (0,80) ");
}

TEST(ConnectorRoute, AsNeededKeepsAHandShapedRoute)
{
    // A route shaped by hand: down, right, down. Its controls move a little apart.
    TConnectorRoute r = Between({0, 0, 100, 100}, {200, 300, 300, 400}, {50, 100}, {250, 300});
    r.Mode = rmAsNeeded;
    TPointArray kept = Route(r, {{40, 100}, {40, 200}, {240, 200}, {240, 300}});
    EXPECT_EQ(Describe(kept), "(50,100) (50,200) (250,200) (250,300) ") << "only the end segments follow";
    // A control moved across the middle segment: rebuilt.
    r.RectB = {200, 150, 300, 250};
    r.PtB = {250, 150};
    TPointArray rebuilt = Route(r, kept);
    EXPECT_NE(Describe(rebuilt), "(50,100) (50,200) (250,200) (250,150) ");
    EXPECT_EQ(rebuilt.front(), (TPoint{50, 100}));
    EXPECT_EQ(rebuilt.back(), (TPoint{250, 150}));
    // A diagonal segment is no orthogonal route: rebuilt too.
    r = Between({0, 0, 100, 100}, {200, 0, 300, 100}, {100, 50}, {200, 50});
    r.Mode = rmAsNeeded;
    EXPECT_EQ(Describe(Route(r, {{100, 50}, {150, 70}, {200, 50}})), "(100,50) (200,50) ");
}

TEST(ConnectorRoute, NeverOnlyMovesTheEnds)
{
    TConnectorRoute r = Between({0, 0, 100, 100}, {200, 0, 300, 100}, {100, 60}, {200, 40});
    r.Mode = rmNever;
    EXPECT_EQ(Describe(Route(r, {{100, 50}, {150, 50}, {150, 50}, {200, 50}})), "(100,60) (150,60) (150,40) (200,40) ");
    // An empty or one-point path still becomes a line between the ends.
    EXPECT_EQ(Describe(Route(r, {})), "(100,60) (200,40) ");
    EXPECT_EQ(Describe(Route(r, {{7, 7}})), "(100,60) (200,40) ");
    // All points equal (a new connector): the first segment runs the way the ends lie apart most.
    EXPECT_EQ(Describe(Route(r, {{0, 0}, {0, 0}, {0, 0}})), "(100,60) (200,60) (200,40) ");
}

TEST(ConnectorRoute, RefusesWhatIsNoOpenPolyline)
{
    const TConnectorRoute r = Between({0, 0, 100, 100}, {200, 0, 300, 100}, {100, 50}, {200, 50});
    struct Case {
        const char* what;
        const char* types;
    } cases[] = {
        {"a curve", "0 3 3 1"},
        {"two figures", "0 1 0 1"},
        {"a closed figure", "0 0 2"},
        {"no end node", "0 0 0"},
    };
    for (const Case& c : cases) {
        TTestPath p;
        p.T = ParseTypes(c.types);
        p.P.assign(p.T.size(), TPoint{5, 5});
        const TTestPath before = p;
        EXPECT_FALSE(RouteConnector(p.P, p.T, r)) << c.what;
        EXPECT_EQ(p.P, before.P) << c.what;
        EXPECT_EQ(p.T, before.T) << c.what;
    }
    TPointArray points{{0, 0}, {1, 1}};
    TPointTypeArray types{ptEndNode};
    EXPECT_FALSE(RouteConnector(points, types, r)) << "arrays of different lengths";
}

TEST(ConnectorRoute, HugeCoordinatesAndGapsStayInRange)
{
    const int32_t big = INT32_MAX - 5;
    TConnectorRoute r = Between({big - 10, big - 10, big, big}, {-big, -big, -big + 10, -big + 10}, {big, big - 5},
                                {-big, -big + 5}, INT32_MAX);
    TPointArray p = Route(r);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front(), r.PtA);
    EXPECT_EQ(p.back(), r.PtB);
    for (size_t i = 0; i + 1 < p.size(); ++i)
        EXPECT_TRUE(p[i].X == p[i + 1].X || p[i].Y == p[i + 1].Y) << Describe(p);
}

// For many random pairs of rectangles with the ends on random sides: the route starts and ends at
// the ends, is orthogonal, has 2 to 6 points of the right types, leaves each end perpendicular to
// its side, and keeps clear of both controls and of the rectangles widened by the gap, except
// where it leaves and reaches its ends: for every loop on one control, and for every pair whose
// widened rectangles lie apart.
TEST(ConnectorRoute, PropertiesOverRandomPairs)
{
    std::mt19937 rng(28);
    auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    auto randomRect = [&] {
        const int32_t x = uniform(-500, 500), y = uniform(-500, 500);
        return TRect{x, y, x + uniform(1, 300), y + uniform(1, 300)};
    };
    auto onSide = [&](const TRect& r, int side) -> TPoint {
        switch (side) {
        case 0: return {uniform(r.Left, r.Right), r.Top};
        case 1: return {r.Right, uniform(r.Top, r.Bottom)};
        case 2: return {uniform(r.Left, r.Right), r.Bottom};
        default: return {r.Left, uniform(r.Top, r.Bottom)};
        }
    };
    auto crosses = [](TPoint p, TPoint q, const TRect& r) {
        return std::max(p.Y, q.Y) > r.Top && std::min(p.Y, q.Y) < r.Bottom && std::min(p.X, q.X) < r.Right &&
               std::max(p.X, q.X) > r.Left;
    };
    auto widened = [](const TRect& r, int32_t g) { return TRect{r.Left - g, r.Top - g, r.Right + g, r.Bottom + g}; };
    // Whether segment p->q leaves the rectangle's side outwards.
    auto leaves = [](TPoint p, TPoint q, const TRect& r) {
        return (p.X == r.Right && q.Y == p.Y && q.X > p.X) || (p.X == r.Left && q.Y == p.Y && q.X < p.X) ||
               (p.Y == r.Bottom && q.X == p.X && q.Y > p.Y) || (p.Y == r.Top && q.X == p.X && q.Y < p.Y);
    };
    const int cases = 20000;
    int apart = 0;
    for (int n = 0; n < cases; ++n) {
        TConnectorRoute r;
        r.RectA = randomRect();
        r.RectB = randomRect();
        r.PtA = onSide(r.RectA, uniform(0, 3));
        r.PtB = onSide(r.RectB, uniform(0, 3));
        r.Gap = uniform(0, 40);
        r.SameControl = n % 10 == 0;
        if (r.SameControl) {
            r.RectB = r.RectA;
            r.PtB = onSide(r.RectA, uniform(0, 3));
        }
        TPointArray p;
        TPointTypeArray t;
        ASSERT_TRUE(RouteConnector(p, t, r));
        const std::string where = "case " + std::to_string(n) + ": " + Describe(p) + " A " +
                                  Describe({r.RectA.TopLeft(), r.RectA.BottomRight(), r.PtA}) + " B " +
                                  Describe({r.RectB.TopLeft(), r.RectB.BottomRight(), r.PtB}) + " gap " +
                                  std::to_string(r.Gap);
        ASSERT_GE(p.size(), 2u) << where;
        ASSERT_LE(p.size(), 6u) << where;
        ASSERT_EQ(t.size(), p.size());
        for (size_t i = 0; i + 1 < t.size(); ++i)
            ASSERT_EQ(t[i], ptNode) << where;
        ASSERT_EQ(t.back(), ptEndNode) << where;
        ASSERT_EQ(p.front(), r.PtA) << where;
        ASSERT_EQ(p.back(), r.PtB) << where;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            ASSERT_TRUE(p[i].X == p[i + 1].X || p[i].Y == p[i + 1].Y) << where;
        const TRect areaA = widened(r.RectA, r.Gap), areaB = widened(r.RectB, r.Gap);
        TRect inter;
        // Apart: a unit at least between them (an end on the other's very edge has no clear way out).
        const bool disjoint = !r.SameControl && !IntersectRect(inter, widened(areaA, 1), areaB);
        if (!r.SameControl && !disjoint)
            continue;
        ++apart;
        const size_t last = p.size() - 1;
        ASSERT_TRUE(p.size() == 2 || leaves(p[0], p[1], r.RectA) || p[0] == p[1]) << where;
        ASSERT_TRUE(p.size() == 2 || leaves(p[last], p[last - 1], r.RectB) || p[last] == p[last - 1]) << where;
        for (size_t i = 0; i < last; ++i) {
            ASSERT_FALSE(crosses(p[i], p[i + 1], r.RectA)) << where;
            ASSERT_FALSE(crosses(p[i], p[i + 1], r.RectB)) << where;
            // The end segments run inside their own area (one area around both ends for a loop).
            const bool first = i == 0, final = i + 1 == last;
            if (!first && !(r.SameControl && final)) {
                ASSERT_FALSE(crosses(p[i], p[i + 1], areaA)) << where << " segment " << i;
            }
            if (!final && !(r.SameControl && first)) {
                ASSERT_FALSE(crosses(p[i], p[i + 1], areaB)) << where << " segment " << i;
            }
        }
    }
    EXPECT_GT(apart, cases / 4);
}
