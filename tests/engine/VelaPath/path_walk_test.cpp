// Bounds, flattening and drawing-path building: the operations that share the segment walker.
#include "PathTestUtil.h"

#include "VelaPath/PathBounds.h"
#include "VelaPath/PathDraw.h"
#include "VelaPath/PathFlatten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The two ends of the 32-bit range serve as extreme coordinates. Their difference, 4294967295,
// does not fit in int32_t, so paths built from them show whether widths and midpoints are computed
// in a wider type.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Records the builder calls as text.
class TRecordingBuilder : public TPathBuilder {
public:
    // Tokens are separated by a space, but EndPath and AbortPath add none, so a finished log ends
    // exactly in E or A and can be compared as a whole.
    std::string Log;
    // Counts every LineTo, including those the log leaves out.
    int Lines = 0;
    void BeginPath() override { Log += "B "; }
    void MoveTo(const TPoint& p) override { Log += "M" + Pt(p) + " "; }
    void LineTo(const TPoint& p) override
    {
        ++Lines;
        // The log takes the first eight lines only, which keeps flattened curves readable. The
        // ninth and later ones show up in Lines alone.
        if (Lines <= 8)
            Log += "L" + Pt(p) + " ";
    }
    void PolyBezierTo(const TPoint& c1, const TPoint& c2, const TPoint& p) override
    {
        Log += "C" + Pt(c1) + Pt(c2) + Pt(p) + " ";
    }
    void CloseFigure() override { Log += "Z "; }
    void EndPath() override { Log += "E"; }
    void AbortPath() override { Log += "A"; }

private:
    static std::string Pt(const TPoint& p) { return "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")"; }
};

// The arch (0,0) (0,100) (100,100) (100,0): its highest point is (50,75) at t = 0.5.
TTestPath Arch() { return MakePath({{0, 0, 0}, {0, 100, 3}, {100, 100, 3}, {100, 0, 1}}); }

// Evaluates one coordinate of a cubic Bezier in Bernstein form, so callers run it once for X and
// once for Y. For the arch's Y at t = 0.5 it gives 0.375 * 100 + 0.375 * 100 = 75.
double Bez(double a, double b, double c, double d, double t)
{
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// Projects the point onto each segment in turn and keeps the smallest distance. It needs at least
// two points; with fewer the loop does not run and 1e300 comes back, which would fail any
// tolerance check.
double DistToPolyline(double x, double y, const TPointArray& p)
{
    double best = 1e300;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        // The coordinates become doubles before they are subtracted, so long segments cannot
        // overflow integer arithmetic.
        const double ax = p[i].X, ay = p[i].Y, bx = p[i + 1].X, by = p[i + 1].Y;
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        // A segment of zero length has no direction to project on. With k = 0 the distance is
        // taken to its start point and the division by zero is avoided.
        double k = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
        // Without the clamp the foot of the perpendicular could lie beyond an end of the segment,
        // and the distance would come out too small.
        k = std::clamp(k, 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - k * dx, y - ay - k * dy));
    }
    return best;
}

}  // namespace

TEST(PathBounds, MainCasesAndEdges)
{
    // The third number of each point is its type: 0 is a node, 1 ends an open figure, 2 ends a
    // closed one and 3 is a control point. Control points that follow a closing node in a pair
    // describe the curve back to the start; a single one does not, so (50,50) is counted as a
    // separate figure.
    struct Case {
        const char* name;
        TTestPath path;
        bool ok;
        TRect want;
    } cases[] = {
        {"single point", MakePath({{5, 7, 1}}), true, {5, 7, 5, 7}},
        {"closed one-node figure", MakePath({{-3, 4, 2}}), true, {-3, 4, -3, 4}},
        {"curve bounds are the outline's, not the controls'", Arch(), true, {0, 0, 100, 75}},
        {"open and closed figures both count",
         MakePath({{0, 0, 0}, {10, 10, 1}, {-5, 20, 0}, {3, 30, 2}}), true, {-5, 0, 10, 30}},
        {"degenerate curve", MakePath({{5, 5, 0}, {5, 5, 3}, {5, 5, 3}, {5, 5, 1}}), true, {5, 5, 5, 5}},
        {"huge S-curve",
         MakePath({{kMin, kMin, 0}, {kMin, kMax, 3}, {kMax, kMin, 3}, {kMax, kMax, 1}}), true,
         {kMin, kMin, kMax, kMax}},
        {"trailing lone control point starts a figure of its own",
         MakePath({{0, 0, 0}, {10, 0, 2}, {50, 50, 3}}), true, {0, 0, 50, 50}},
        {"control point where a node must be", MakePath({{0, 0, 3}, {10, 0, 1}}), false, {}},
    };
    for (Case& c : cases) {
        // The odd starting value makes a call that returns true without writing the rectangle fail
        // the comparison below.
        TRect r{1, 1, 1, 1};
        EXPECT_EQ(PathBounds(c.path.P, c.path.T, r, nullptr), c.ok) << c.name;
        // For refused paths only the return value is checked; their expected rectangle is just a
        // filler.
        if (c.ok) {
            EXPECT_EQ(r, c.want) << c.name;
        }
    }
    // An empty path is a failure too, but the rectangle must still be overwritten with zeros
    // rather than keep 1, 2, 3, 4.
    TRect r{1, 2, 3, 4};
    EXPECT_FALSE(PathBounds(TPointArray{}, TPointTypeArray{}, r, nullptr));
    EXPECT_EQ(r, TRect{});
}

// Samples the exact curve and measures how far it strays from the lines that replaced it. This
// checks the result by geometry, so the number of pieces and where they are split may change
// freely.
TEST(PathFlatten, CurvesBecomeLinesWithinTheTolerance)
{
    const TTestPath curves[] = {
        Arch(),
        MakePath({{0, 0, 0}, {1000, -800, 3}, {-400, 900, 3}, {700, 300, 1}}),  // a loop
        MakePath({{-50000, 20000, 0}, {90000, 60000, 3}, {-20000, -70000, 3}, {40000, 10000, 1}}),
    };
    // A larger factor asks for a finer result, since the tolerance is its reciprocal: 4 allows a
    // quarter of a unit and 0.25 allows four units.
    for (float curvature : {1.0f, 4.0f, 0.25f}) {
        for (const TTestPath& c : curves) {
            // Flattening rewrites the arrays in place, so it works on a copy and c keeps the
            // control points that the exact curve is computed from.
            TTestPath f = c;
            ASSERT_TRUE(FlattenPath(f.P, f.T, nullptr, curvature));
            // Stops here if fewer than two points are left, because front, back and the segment
            // distances below depend on them.
            ASSERT_GE(f.P.size(), 2u);
            EXPECT_EQ(f.P.front(), c.P.front());
            EXPECT_EQ(f.P.back(), c.P.back());
            for (size_t i = 0; i + 1 < f.T.size(); ++i)
                EXPECT_EQ(f.T[i], ptNode);
            EXPECT_EQ(f.T.back(), ptEndNode);
            // Every point of the true curve lies within the tolerance (plus rounding) of the lines.
            const double tol = 1.0 / curvature + 1.0;
            double worst = 0;
            // Takes 2001 samples, with both ends included.
            for (int s = 0; s <= 2000; ++s) {
                const double t = s / 2000.0;
                const double x = Bez(c.P[0].X, c.P[1].X, c.P[2].X, c.P[3].X, t);
                const double y = Bez(c.P[0].Y, c.P[1].Y, c.P[2].Y, c.P[3].Y, t);
                worst = std::max(worst, DistToPolyline(x, y, f.P));
            }
            EXPECT_LE(worst, tol) << "curvature " << curvature << " from " << PointsText(c.P);
        }
    }
}

TEST(PathFlatten, FiguresKeepTheirShape)
{
    // Expected points and types are spelled out exactly. In the case without an end node, (0,0) is
    // a complete figure by itself, while (7,7) and (8,8) run off the end of the arrays, so only
    // (7,7) survives and becomes an end node. In the last case the closing curve is straight, and
    // the implied closing line replaces it.
    struct Case {
        const char* name;
        TTestPath in;
        const char* points;
        const char* types;
    } cases[] = {
        {"closed triangle unchanged", MakePath({{0, 0, 0}, {10, 0, 0}, {0, 10, 2}}), "(0,0) (10,0) (0,10)", "0 0 2"},
        {"curve on its chord is one line", MakePath({{0, 0, 0}, {10, 0, 3}, {20, 0, 3}, {30, 0, 1}}), "(0,0) (30,0)", "0 1"},
        {"degenerate curve", MakePath({{5, 5, 0}, {5, 5, 3}, {5, 5, 3}, {5, 5, 1}}), "(5,5) (5,5)", "0 1"},
        {"one-node open figure", MakePath({{4, 4, 1}}), "(4,4)", "1"},
        {"one-node closed figure", MakePath({{4, 4, 2}}), "(4,4)", "2"},
        {"figure without end node keeps its start only", MakePath({{0, 0, 1}, {7, 7, 0}, {8, 8, 0}}), "(0,0) (7,7)", "1 1"},
        {"closing curve on its chord",
         MakePath({{0, 0, 0}, {30, 0, 2}, {20, 0, 3}, {10, 0, 3}}), "(0,0) (30,0)", "0 2"},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(FlattenPath(c.in.P, c.in.T, nullptr, 1.0f)) << c.name;
        EXPECT_EQ(PointsText(c.in.P), c.points) << c.name;
        EXPECT_EQ(TypesText(c.in.T), c.types) << c.name;
    }

    // A closed curved figure: the repeat of the first point is dropped and the last node closes.
    TTestPath closed = MakePath({{0, 0, 0}, {100, 0, 3}, {100, 100, 3}, {0, 100, 2}, {-100, 100, 3}, {-100, 0, 3}});
    ASSERT_TRUE(FlattenPath(closed.P, closed.T, nullptr, 1.0f));
    // Two curves left as single lines would give far fewer points, so this proves that both were
    // split into pieces.
    EXPECT_GT(closed.P.size(), 8u);
    EXPECT_EQ(closed.P.front(), (TPoint{0, 0}));
    // The closing curve ends on (0,0), but the closing node type already implies the return there.
    // Keeping the point would add a closing line of zero length.
    EXPECT_NE(closed.P.back(), (TPoint{0, 0}));
    EXPECT_EQ(closed.T.back(), ptEndNodeClose);
}

TEST(PathFlatten, RefusalsLeaveTheArraysAlone)
{
    // The first three paths break the rule that a curve is a node, exactly two control points and
    // a node. The last two use a valid path, so only the factor can be the reason for the refusal.
    struct Case {
        const char* name;
        TTestPath in;
        float curvature;
    } cases[] = {
        {"control where a node must be", MakePath({{0, 0, 0}, {1, 1, 3}, {2, 2, 3}, {3, 3, 3}, {4, 4, 1}}), 1},
        {"node where a control must be", MakePath({{0, 0, 0}, {1, 1, 3}, {2, 2, 0}, {3, 3, 1}}), 1},
        {"end node used as a control point", MakePath({{0, 0, 0}, {1, 1, 0}, {2, 2, 3}, {3, 3, 1}}), 1},
        {"not a number", Arch(), std::nanf("")},
        {"infinite", Arch(), std::numeric_limits<float>::infinity()},
    };
    for (Case& c : cases) {
        // Both arrays are compared with a snapshot, which catches a refusal that comes only after
        // part of the path has been rewritten.
        const TTestPath before = c.in;
        EXPECT_FALSE(FlattenPath(c.in.P, c.in.T, nullptr, c.curvature)) << c.name;
        EXPECT_EQ(c.in.P, before.P) << c.name;
        EXPECT_EQ(c.in.T, before.T) << c.name;
    }
}

TEST(PathFlatten, HugeCoordinatesStayBoundedAndInRange)
{
    TTestPath p = MakePath({{kMin, kMin, 0}, {kMin, kMax, 3}, {kMax, kMin, 3}, {kMax, kMax, 2}, {kMax, kMin, 3}, {kMin, kMax, 3}});
    ASSERT_TRUE(FlattenPath(p.P, p.T, nullptr, 1.0f));
    // The limit is 33554432 points, or 2^24 for each of the two curves, so splitting has to stop
    // even when the curves span the whole integer range.
    EXPECT_LE(p.P.size(), size_t(2) << 24);
    EXPECT_EQ(p.T.back(), ptEndNodeClose);
    // An absurd tolerance factor is held at the finest one that can show in whole units.
    TTestPath q = Arch(), r = Arch();
    // Both calls must give identical points, so raising the factor from 1024 to 1e30 may not add
    // any.
    ASSERT_TRUE(FlattenPath(q.P, q.T, nullptr, 1e30f));
    ASSERT_TRUE(FlattenPath(r.P, r.T, nullptr, 1024.0f));
    EXPECT_EQ(q.P, r.P);
}

TEST(PathFlatten, StaleOrBogusInfoIsNotTrusted)
{
    // Five points against the arch's four, so this info cannot describe the path it is passed
    // with.
    TTestPath other = PathOfTypes("0 0 0 0 1");
    TPathInfo stale;
    BuildPathInfo(other.P, other.T, stale);
    TTestPath a = Arch();
    TTestPath b = Arch();
    ASSERT_TRUE(FlattenPath(a.P, a.T, &stale, 1.0f));  // counts differ: rebuilt
    ASSERT_TRUE(FlattenPath(b.P, b.T, nullptr, 1.0f));
    EXPECT_EQ(a.P, b.P);

    TPathInfo bogus;
    // The count agrees with the arch, so comparing counts is not enough to notice the bad figure.
    // Its indexes have to be checked against the arrays as well.
    bogus.PointCount = 4;
    bogus.Figures.push_back(TPathFigureInfo{2, 9, 9, false, false});  // past the arrays
    TTestPath c = Arch();
    EXPECT_FALSE(FlattenPath(c.P, c.T, &bogus, 1.0f));
}

TEST(PathDraw, BuildsFiguresWithNativeOrFlattenedCurves)
{
    // An open polyline, then a closed figure whose closing segment is a curve.
    TTestPath p = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 10, 1},
                            {20, 0, 0}, {30, 0, 2}, {30, 10, 3}, {20, 10, 3}});
    struct Case {
        // The flags open and closed choose which figures are emitted, and all tells whether none
        // was left out. When nothing is emitted the call fails and the path is aborted, hence "B
        // A".
        bool native, open, closed, ok, all;
        const char* log;
    } cases[] = {
        {true, true, true, true, true, "B M(0,0) L(10,0) L(10,10) M(20,0) L(30,0) C(30,10)(20,10)(20,0) Z E"},
        {true, false, true, true, false, "B M(20,0) L(30,0) C(30,10)(20,10)(20,0) Z E"},
        {true, true, false, true, false, "B M(0,0) L(10,0) L(10,10) E"},
        {true, false, false, false, false, "B A"},
    };
    for (const Case& c : cases) {
        TRecordingBuilder dc;
        // Starts with the opposite of the expected value, so a call that never sets the flag is
        // caught.
        bool all = !c.all;
        EXPECT_EQ(BuildGdiPath(dc, p.P, p.T, nullptr, c.native, all, c.open, c.closed), c.ok);
        EXPECT_EQ(all, c.all);
        EXPECT_EQ(dc.Log, c.log);
    }

    TRecordingBuilder flat;
    bool all = false;
    TTestPath arch = Arch();
    ASSERT_TRUE(BuildGdiPath(flat, arch.P, arch.T, nullptr, false, all, true, true));
    EXPECT_TRUE(all);
    // The arch is a single curve, so more than four lines can only come from splitting it.
    EXPECT_GT(flat.Lines, 4);  // flattened pieces, not one Bezier
    EXPECT_EQ(flat.Log.find('C'), std::string::npos);

    TRecordingBuilder bad;
    TTestPath broken = MakePath({{0, 0, 0}, {1, 1, 0}, {2, 2, 3}, {3, 3, 1}});
    // The flag is still true from the call before, so the check below also shows that a failure
    // resets it. The path already begun has to end in an abort, not in EndPath.
    EXPECT_FALSE(BuildGdiPath(bad, broken.P, broken.T, nullptr, true, all, true, true));
    EXPECT_FALSE(all);
    EXPECT_EQ(bad.Log.back(), 'A');
}
