// Stroke and fill hit tests, nearest points and nearest segments.
#include "PathTestUtil.h"

#include "VelaPath/PathHitTest.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Two coordinates this far apart differ by 4294967295, so int32_t arithmetic on them would
// overflow.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The edge from (0,100) back to (0,0) comes from the closing type 2; the first point is not
// repeated.
TTestPath Square() { return MakePath({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 2}}); }
// One cubic curve. At its middle, t = 0.5, both control points weigh 3/8, so y is 3/8 * 100 + 3/8
// * 100 = 75 and x is 50. The tests call this point (50,75) the top of the arch, although y is
// largest there.
TTestPath Arch() { return MakePath({{0, 0, 0}, {0, 100, 3}, {100, 100, 3}, {100, 0, 1}}); }
// Two lines that share node 1, open at (0,0) and (100,100).
TTestPath Corner() { return MakePath({{0, 0, 0}, {100, 0, 0}, {100, 100, 1}}); }

}  // namespace

// Pins down which borders count as inside. A point level with a crossing counts, so both the left
// and the right edge of the square are in. An edge covers its smaller y but not its larger one, so
// y = 0 is in and y = 100 is out. With nested squares the row y = 50 crosses at 0, 25, 75 and 100,
// and x = 50 lies between the second and third crossing, hence outside.
TEST(PathHitTest, FillUsesEvenOddWithHalfOpenEdges)
{
    struct Case {
        const char* name;
        TTestPath path;
        TPoint pt;
        bool inside;
    } cases[] = {
        {"centre", Square(), {50, 50}, true},
        {"right of it", Square(), {150, 50}, false},
        {"on the left edge (equals a crossing)", Square(), {0, 50}, true},
        {"on the right edge", Square(), {100, 50}, true},
        {"on the top edge: horizontal edges add no crossings", Square(), {50, 0}, true},
        {"on the bottom edge", Square(), {50, 100}, false},
        {"on a vertex that is a crossing", MakePath({{0, 0, 0}, {100, 50, 0}, {0, 100, 2}}), {100, 50}, true},
        {"open figures have no area", MakePath({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 1}}), {50, 50}, false},
        {"inside a closing curve", MakePath({{0, 0, 0}, {100, 0, 2}, {100, 100, 3}, {0, 100, 3}}), {50, 50}, true},
        {"below a closing curve", MakePath({{0, 0, 0}, {100, 0, 2}, {100, 100, 3}, {0, 100, 3}}), {50, 80}, false},
        {"hole of two nested squares",
         MakePath({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 2}, {25, 25, 0}, {75, 25, 0}, {75, 75, 0}, {25, 75, 2}}),
         {50, 50}, false},
        // Crossing products need more than 64 bits here.
        {"huge triangle, inside", MakePath({{kMin, kMin, 0}, {kMax, kMax, 0}, {kMin, kMax, 2}}), {0, 1}, true},
        {"huge triangle, on the diagonal", MakePath({{kMin, kMin, 0}, {kMax, kMax, 0}, {kMin, kMax, 2}}), {1, 1}, true},
        {"huge triangle, outside", MakePath({{kMin, kMin, 0}, {kMax, kMax, 0}, {kMin, kMax, 2}}), {2, 1}, false},
    };
    // Fill is on and stroke off, so the tolerance of 0 plays no part and the area alone decides.
    for (const Case& c : cases)
        EXPECT_EQ(PointOnPath(c.path.P, c.path.T, c.pt, nullptr, nullptr, 0, true, false), c.inside) << c.name;
}

// Tolerance is not a round distance at the ends of a line. (104,4) is about 5.66 from the end
// (100,0), yet it hits with tolerance 5, being 4 off the line's direction and inside the bounding
// box widened by 5.
TEST(PathHitTest, StrokeWithinTolerance)
{
    const TTestPath line = MakePath({{0, 0, 0}, {100, 0, 1}});
    // All four points coincide, so the curve has no length and no direction to measure against.
    // Tolerance 1 accepts (6,4), one step away on both axes, and rejects (7,5), two steps away on
    // one.
    const TTestPath dot = MakePath({{5, 5, 0}, {5, 5, 3}, {5, 5, 3}, {5, 5, 1}});
    // The line is 4294967295 long, yet one unit must still decide: 5 away hits with tolerance 5
    // and 6 away does not.
    const TTestPath hugeLine = MakePath({{kMin, 0, 0}, {kMax, 0, 1}});
    struct Case {
        const char* name;
        // A reference, bound in some rows to the temporaries that Arch() and Square() return.
        // Initialising the aggregate with braces keeps those alive as long as the array; a
        // constructor taking the path by reference would leave them dangling.
        const TTestPath& path;
        TPoint pt;
        // Has to be at least 1 for a hit: with 0 even (50,0), exactly on the line, is refused.
        int32_t tol;
        bool hit;
    } cases[] = {
        {"beside the line", line, {50, 3}, 5, true},
        {"beyond the tolerance", line, {50, 3}, 2, false},
        {"tolerance below one never hits", line, {50, 0}, 0, false},
        {"past the end, inside the widened box", line, {104, 4}, 5, true},
        {"on the arch's top", Arch(), {50, 75}, 1, true},
        {"below the arch's top", Arch(), {50, 80}, 2, false},
        {"inside a square is no stroke hit", Square(), {50, 50}, 5, false},
        {"on the closing edge", Square(), {2, 50}, 3, true},
        {"degenerate curve", dot, {6, 4}, 1, true},
        {"beside a degenerate curve", dot, {7, 5}, 1, false},
        {"huge line", hugeLine, {0, 5}, 5, true},
        {"beside a huge line", hugeLine, {0, 6}, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointOnPath(c.path.P, c.path.T, c.pt, nullptr, nullptr, c.tol, false, true), c.hit) << c.name;
    // Fill and stroke together: a stroke hit outside the area still counts.
    const TTestPath sq = Square();
    // 3 to the right of the edge x = 100: outside the area but within the tolerance of 5.
    EXPECT_TRUE(PointOnPath(sq.P, sq.T, {103, 50}, nullptr, nullptr, 5, true, true));
    // 50 away from every edge, so only the area can account for this hit.
    EXPECT_TRUE(PointOnPath(sq.P, sq.T, {50, 50}, nullptr, nullptr, 5, true, true));
}

// Searches for the nearest point with tolerance 0, where no stroke hit is possible. The result
// must be filled in all the same, which is why the return value is not looked at.
TEST(PathHitTest, NearestPoint)
{
    struct Case {
        const char* name;
        TTestPath path;
        TPoint pt;
        TPoint want;
        // The node that starts the nearest segment, so 3 for the closing edge of the square. A
        // nearest point at a segment's end takes the index of the end node instead.
        int32_t index;
        // Squared distance: from (120,-20) to (100,0) it is 20 * 20 + 20 * 20 = 800.
        double dist2;
    } cases[] = {
        {"above the first segment", Corner(), {50, 10}, {50, 0}, 0, 100},
        {"right of the second segment", Corner(), {110, 50}, {100, 50}, 1, 100},
        // Equally near as the end of the first segment and the start of the second: the first wins.
        {"off the corner", Corner(), {120, -20}, {100, 0}, 1, 800},
        {"before the start", Corner(), {-10, 0}, {0, 0}, 0, 100},
        {"top of the arch", Arch(), {50, 90}, {50, 75}, 0, 225},
        {"closing segment", Square(), {-5, 50}, {0, 50}, 3, 25},
        {"huge line", MakePath({{kMin, 0, 0}, {kMax, 0, 1}}), {0, 5}, {0, 0}, 0, 25},
    };
    for (Case& c : cases) {
        TPathNearest n;
        // A leftover from an earlier search must not survive or take part in the comparison.
        n.Index = 77;  // cleared by the search
        PointOnPath(c.path.P, c.path.T, c.pt, nullptr, &n, 0, false, true);
        EXPECT_EQ(n.Point, c.want) << c.name;
        EXPECT_EQ(n.Index, c.index) << c.name;
        EXPECT_DOUBLE_EQ(n.Dist2, c.dist2) << c.name;
    }
    TTestPath arch = Arch();
    TPathNearest n;
    PointOnPath(arch.P, arch.T, {50, 90}, nullptr, &n, 0, false, true);
    // The arch is symmetric about x = 50, so a point on that axis above the top is nearest to the
    // middle of the curve.
    EXPECT_DOUBLE_EQ(n.T, 0.5);
    // Near the curve's end the point belongs to the end node.
    PointOnPath(arch.P, arch.T, {110, -10}, nullptr, &n, 0, false, true);
    // The same n is used again, so the result of the search before must be replaced, although its
    // distance was 225 and this one is 200.
    EXPECT_EQ(n.Point, (TPoint{100, 0}));
    EXPECT_EQ(n.Index, 3);
}

// Checks the pair of nodes around the nearest segment. Control points are skipped, so a curve
// stored at 0 to 3 gives 0 and 3, and the closing segment of the square gives 3 and 0.
TEST(PathHitTest, NearestSegment)
{
    struct Case {
        const char* name;
        TTestPath path;
        TPoint pt;
        // Lets an open figure be extended beyond its ends. Without it, a point before the start
        // makes the call return false, though the indices are still set to 0 and -1.
        bool allowOutside;
        bool ok;
        // Beyond an open end, segEnd is no real point: -1 before the first node and, after the
        // last node of the corner, 3, one past its index.
        int32_t segStart, segEnd;
    } cases[] = {
        {"inner segment", Corner(), {50, 10}, false, true, 0, 1},
        {"before the start of an open figure", Corner(), {-10, 0}, false, false, 0, -1},
        {"before the start, allowed", Corner(), {-10, 0}, true, true, 0, -1},
        {"after the end of an open figure", Corner(), {100, 120}, true, true, 2, 3},
        {"closing segment", Square(), {-5, 50}, false, true, 3, 0},
        {"curve then line", MakePath({{0, 0, 0}, {0, 100, 3}, {100, 100, 3}, {100, 0, 0}, {200, 0, 1}}), {50, 70}, false, true, 0, 3},
        {"second figure", MakePath({{0, 0, 0}, {10, 0, 1}, {0, 50, 0}, {10, 50, 0}, {20, 50, 1}}), {15, 52}, false, true, 3, 4},
    };
    for (Case& c : cases) {
        // -9 is wanted by no row, so an output that was never written shows up.
        int32_t segStart = -9, segEnd = -9;
        // The end index comes before the start index in this argument list. Both are int32_t, so
        // swapping them would compile.
        EXPECT_EQ(FindNearestSegment(c.path.P, c.path.T, c.pt, c.allowOutside, nullptr, nullptr, segEnd, segStart), c.ok) << c.name;
        EXPECT_EQ(segStart, c.segStart) << c.name;
        EXPECT_EQ(segEnd, c.segEnd) << c.name;
    }
    int32_t s = -9, e = -9;
    const TTestPath single = MakePath({{3, 3, 1}});
    // One node makes no segment, and allowing the outside does not change that.
    EXPECT_FALSE(FindNearestSegment(single.P, single.T, {0, 0}, true, nullptr, nullptr, e, s));
}

TEST(PathHitTest, MalformedPathsAreRefused)
{
    const TTestPath bad[] = {
        MakePath({{0, 0, 3}, {10, 0, 1}}),                          // control where a node must be
        MakePath({{0, 0, 0}, {5, 5, 3}, {10, 0, 0}, {20, 0, 1}}),   // node where a control must be
    };
    // (0,0) is the first point of both paths and the tolerance is 5, so a check that came only
    // after the first segment could already have reported a hit.
    for (const TTestPath& p : bad) {
        TPathNearest n;
        EXPECT_FALSE(PointOnPath(p.P, p.T, {0, 0}, nullptr, &n, 5, true, true));
    }
    TTestPath sq = Square();
    sq.T.pop_back();  // arrays of different lengths
    int32_t s, e;
    // (50,50) is inside the full square, so false can only come from the missing type.
    EXPECT_FALSE(PointOnPath(sq.P, sq.T, {50, 50}, nullptr, nullptr, 5, true, true));
    EXPECT_FALSE(FindNearestSegment(sq.P, sq.T, {50, 50}, true, nullptr, nullptr, e, s));
}

// Far segments are passed over cheaply during a nearest search; that must never change the
// answer: the whole path gives the first of the nearest segments examined one by one.
TEST(PathHitTest, NearestOverAPathMatchesItsSegmentsOneByOne)
{
    // A fixed seed gives the same paths and queries on every run, so a failure can be repeated.
    uint64_t seed = 12345;
    // Both bounds are included: rnd(-80, 80) takes the remainder by 161, 0 to 160, and adds -80.
    // The multiplication wraps in uint64_t, which is well defined. The upper bits are used because
    // the low bits of such a generator repeat after short periods.
    auto rnd = [&](int32_t lo, int32_t hi) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return lo + int32_t((seed >> 33) % uint64_t(hi - lo + 1));
    };
    for (int round = 0; round < 20; ++round) {
        // One open figure of 30 segments, lines and curves mixed.
        TTestPath path;
        // Holds each segment again as an open path of its own, in path order, for the search one
        // by one.
        std::vector<TTestPath> pieces;
        // Braces evaluate their elements from left to right, so the order of the random draws, and
        // with it the path, does not depend on the compiler.
        TPoint cur{rnd(-500, 500), rnd(-500, 500)};
        path.P.push_back(cur);
        path.T.push_back(ptNode);
        for (int i = 0; i < 30; ++i) {
            const TPoint end{cur.X + rnd(-80, 80), cur.Y + rnd(-80, 80)};
            TTestPath piece;
            piece.P.push_back(cur);
            piece.T.push_back(ptNode);
            if (rnd(0, 1)) {
                const TPoint c1{cur.X + rnd(-60, 60), cur.Y + rnd(-60, 60)}, c2{end.X + rnd(-60, 60), end.Y + rnd(-60, 60)};
                // Both controls go into the path and the piece alike, between the two nodes, as a
                // curve needs exactly two.
                for (const TPoint& c : {c1, c2}) {
                    path.P.push_back(c);
                    path.T.push_back(ptControl);
                    piece.P.push_back(c);
                    piece.T.push_back(ptControl);
                }
            }
            path.P.push_back(end);
            // Only the last of the 30 segments ends the figure; an earlier end node would split
            // the path. Each piece, in contrast, ends after its single segment.
            path.T.push_back(i == 29 ? ptEndNode : ptNode);
            piece.P.push_back(end);
            piece.T.push_back(ptEndNode);
            pieces.push_back(piece);
            cur = end;
        }
        for (int q = 0; q < 20; ++q) {
            // The range reaches well past the first node's, so that queries fall near the path as
            // well as far from it, where many segments can be passed over.
            const TPoint pt{rnd(-1500, 1500), rnd(-1500, 1500)};
            TPathNearest whole;
            PointOnPath(path.P, path.T, pt, nullptr, &whole, 0, false, true);
            TPathNearest best;
            for (const TTestPath& piece : pieces) {
                TPathNearest n;
                PointOnPath(piece.P, piece.T, pt, nullptr, &n, 0, false, true);
                // The strict comparison keeps the earlier piece on a tie, as the search over the
                // whole path does. The first test relies on a fresh TPathNearest having a negative
                // Index.
                if (best.Index < 0 || n.Dist2 < best.Dist2)
                    best = n;
            }
            // Index is left out of the comparison because in a piece it counts from that piece's
            // own first point.
            EXPECT_EQ(whole.Point, best.Point) << round << "/" << q;
            EXPECT_DOUBLE_EQ(whole.Dist2, best.Dist2) << round << "/" << q;
        }
    }
}
