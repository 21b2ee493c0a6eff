// The work of hit tests and of drawing on hostile paths: curves far larger than what is looked at
// cost the pieces near the point tested or inside what is shown, not their size.
#include "PathTestUtil.h"

#include "VelaPath/PathBounds.h"
#include "VelaPath/PathDraw.h"
#include "VelaPath/PathFlatten.h"
#include "VelaPath/PathHitTest.h"
#include "platform/LineWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

constexpr int kSegments = 10000;
constexpr int32_t kTol = 4000;  // four pixels at 100 %

class TCountingBuilder : public TPathBuilder {
public:
    int64_t Lines = 0, Curves = 0;
    // What a one-pixel pen does with the lines on a bitmap of Shown: the pixels it walks, and the
    // pixels the lines hold whole.
    TRect Shown{};
    int64_t Walked = 0, Whole = 0;
    void BeginPath() override {}
    void MoveTo(const TPoint& p) override { FAt = p; }
    void LineTo(const TPoint& p) override
    {
        ++Lines;
        Whole += std::max(std::llabs(int64_t(p.X) - FAt.X), std::llabs(int64_t(p.Y) - FAt.Y));
        WalkLineIn(FAt.X, FAt.Y, p.X, p.Y, Shown.Left, Shown.Top, Shown.Right - 1, Shown.Bottom - 1,
                   [&](int, int) { ++Walked; }, [](int64_t) {});
        FAt = p;
    }
    void PolyBezierTo(const TPoint&, const TPoint&, const TPoint&) override { ++Curves; }
    void CloseFigure() override {}
    void EndPath() override {}
    void AbortPath() override {}

private:
    TPoint FAt{};
};

int64_t FlattenedPieces(const TTestPath& path, float curvature)
{
    TTestPath flat = path;
    EXPECT_TRUE(FlattenPath(flat.P, flat.T, nullptr, curvature));
    return int64_t(flat.P.size());
}

}  // namespace

TEST(PathBoundedWork, HitTestsVisitThePiecesNearThePoint)
{
    const TTestPath path = HugeBeziers(kSegments);
    // One such segment flattened whole to the unit, as hit tests did: tens of thousands of pieces.
    ASSERT_GT(FlattenedPieces(HugeBeziers(1), 1.0f), 50000);
    const TPoint points[] = {{0, 0}, {12345, -678901}, {1999999990, 1999999990}, {2100000000, 0},
                             {-1500000000, 1700000000}};
    for (const TPoint& pt : points) {
        struct Mode {
            bool fill, stroke;
        } modes[] = {{true, false}, {false, true}, {true, true}};
        for (const Mode& m : modes) {
            TPathWork work;
            PointOnPath(path.P, path.T, pt, nullptr, nullptr, kTol, m.fill, m.stroke, &work);
            // Each segment is looked at, and split only down the few parts that reach the point or
            // cross its row: a handful of pieces per segment, not the thousands of a flattening.
            EXPECT_GT(work.Pieces, 0);
            EXPECT_LE(work.Pieces, 10 * kSegments) << pt.X << "," << pt.Y << " fill " << m.fill << " stroke " << m.stroke;
        }
        // The nearest point is searched to the unit in every segment that passes near: about two
        // pieces for each halving of a segment's 4e9 units, where the old search flattened whole.
        TPathNearest n;
        TPathWork work;
        PointOnPath(path.P, path.T, pt, nullptr, &n, 0, false, true, &work);
        EXPECT_GE(n.Index, 0);
        EXPECT_LE(work.Pieces, 128 * kSegments) << pt.X << "," << pt.Y;
    }
}

TEST(PathBoundedWork, HitTestsAgreeWithAFineFlatteningAwayFromTheToleranceEdge)
{
    // Curves of a few hundred pixels at 100 %, tested on a grid across them: the answer is that of
    // the path flattened to the unit, except for points within a 32nd of the tolerance of where
    // a hit ends.
    const TTestPath path = MakePath({{0, 0, 0}, {300000, -200000, 3}, {500000, 600000, 3}, {800000, 100000, 0},
                                     {700000, 900000, 3}, {-100000, 700000, 3}, {50000, 300000, 2}});
    TTestPath flat = path;
    ASSERT_TRUE(FlattenPath(flat.P, flat.T, nullptr, 1.0f));
    int differ = 0, tested = 0;
    for (int32_t y = -50000; y <= 950000; y += 15887) {
        for (int32_t x = -150000; x <= 850000; x += 15391) {
            const TPoint pt{x, y};
            for (bool fill : {false, true}) {
                const bool got = PointOnPath(path.P, path.T, pt, nullptr, nullptr, kTol, fill, true);
                const bool want = PointOnPath(flat.P, flat.T, pt, nullptr, nullptr, kTol, fill, true);
                ++tested;
                if (got == want)
                    continue;
                ++differ;
                TPathNearest n;
                PointOnPath(flat.P, flat.T, pt, nullptr, &n, 0, false, true);
                EXPECT_NEAR(std::sqrt(n.Dist2), kTol, kTol / 32.0 + 1) << x << "," << y;
            }
        }
    }
    EXPECT_GT(tested, 7000);
    EXPECT_LT(differ, tested / 100);
}

TEST(PathBoundedWork, TheAreaTestIsThatOfTheWholeFlattening)
{
    // Flattened to the unit as it always was, only not where the pieces cannot change the answer:
    // the answer is exactly that of the whole flattening, on tame curves and on huge ones.
    const TTestPath tame = MakePath({{0, 0, 0}, {300000, -200000, 3}, {500000, 600000, 3}, {800000, 100000, 0},
                                     {700000, 900000, 3}, {-100000, 700000, 3}, {50000, 300000, 2}});
    const TTestPath huge = HugeBeziers(2);
    std::mt19937 rng(32);
    for (const TTestPath* path : {&tame, &huge}) {
        TTestPath flat = *path;
        ASSERT_TRUE(FlattenPath(flat.P, flat.T, nullptr, 1.0f));
        const int32_t span = path == &tame ? 1000000 : 2000000000;
        int inside = 0;
        for (int i = 0; i < 120; ++i) {
            const TPoint pt{std::uniform_int_distribution<int32_t>(-span, span)(rng),
                            std::uniform_int_distribution<int32_t>(-span, span)(rng)};
            const bool got = PointOnPath(path->P, path->T, pt, nullptr, nullptr, 0, true, false);
            ASSERT_EQ(got, PointOnPath(flat.P, flat.T, pt, nullptr, nullptr, 0, true, false)) << pt.X << "," << pt.Y;
            inside += got;
        }
        EXPECT_GT(inside, 5);
        EXPECT_LT(inside, 115);
    }
}

TEST(PathBoundedWork, DrawingFlattensOnlyWhatIsShown)
{
    // The points as pixels of a bitmap of 640 x 480 with the origin at its centre: the curves
    // reach two billion pixels beyond it.
    const TTestPath path = HugeBeziers(kSegments);
    const TRect bitmap{-320, -240, 320, 240};
    const TRect shown{bitmap.Left - 7, bitmap.Top - 7, bitmap.Right + 7, bitmap.Bottom + 7};
    struct Case {
        bool native;
        int64_t maxLines, maxCurves;
    } cases[] = {
        // Flattened: the parts outside are single lines, the parts inside a few pieces each.
        {false, 10 * kSegments, 0},
        // Native: curves far larger than what is shown are flattened the same way.
        {true, 10 * kSegments, 0},
    };
    for (const Case& c : cases) {
        TCountingBuilder dc;
        dc.Shown = bitmap;
        bool all = false;
        ASSERT_TRUE(BuildGdiPath(dc, path.P, path.T, nullptr, c.native, all, true, true, &shown));
        EXPECT_TRUE(all);
        EXPECT_LE(dc.Lines, c.maxLines) << c.native;
        EXPECT_LE(dc.Curves, c.maxCurves) << c.native;
        // The pen walks the pixels of the bitmap each line crosses, a few crossings of it per
        // segment, not the billions of pixels the lines hold.
        EXPECT_LE(dc.Walked, 3 * kSegments * int64_t(bitmap.Right - bitmap.Left)) << c.native;
        EXPECT_GT(dc.Whole, 100000 * dc.Walked) << c.native;
    }

    // A curve wholly outside what is shown is the line to its end; one inside is drawn as before.
    const TTestPath arch = MakePath({{0, 0, 0}, {0, 100, 3}, {100, 100, 3}, {100, 0, 1}});
    const TRect away{1000, 1000, 2000, 2000}, over{-10, -10, 200, 200};
    for (bool native : {false, true}) {
        TCountingBuilder outside, inside, unbounded;
        bool all = false;
        ASSERT_TRUE(BuildGdiPath(outside, arch.P, arch.T, nullptr, native, all, true, true, &away));
        ASSERT_TRUE(BuildGdiPath(inside, arch.P, arch.T, nullptr, native, all, true, true, &over));
        ASSERT_TRUE(BuildGdiPath(unbounded, arch.P, arch.T, nullptr, native, all, true, true));
        EXPECT_EQ(outside.Lines, 1);
        EXPECT_EQ(outside.Curves, 0);
        EXPECT_EQ(inside.Lines, unbounded.Lines);
        EXPECT_EQ(inside.Curves, unbounded.Curves);
    }
}

TEST(PathBoundedWork, BoundsPassOverWhatCannotWidenThemAndStayExact)
{
    // The bounds are those of every flattened piece, as before: parts of curves inside the bounds
    // found so far are not flattened, which leaves 10 000 huge segments a matter of the parts near
    // the extremes.
    std::mt19937 rng(27);
    auto any = [&](int32_t span) { return std::uniform_int_distribution<int32_t>(-span, span)(rng); };
    for (int i = 0; i < 300; ++i) {
        const int32_t span = i % 3 == 0 ? 100 : i % 3 == 1 ? 100000 : 20000000;
        TTestPath path;
        const int segments = 1 + i % 5;
        for (int s = 0; s < segments; ++s) {
            path.P.insert(path.P.end(), {{any(span), any(span)}, {any(span), any(span)}, {any(span), any(span)}});
            path.T.insert(path.T.end(), {ptNode, ptControl, ptControl});
        }
        path.P.push_back({any(span), any(span)});
        path.T.push_back(ptEndNode);
        TRect got, want;
        ASSERT_TRUE(PathBounds(path.P, path.T, got, nullptr));
        TTestPath flat = path;
        ASSERT_TRUE(FlattenPath(flat.P, flat.T, nullptr, 1.0f));
        PointArrayBounds(flat.P, want);
        ASSERT_EQ(got, want) << i;
    }
    const TTestPath huge = HugeBeziers(kSegments);
    TRect r;
    ASSERT_TRUE(PathBounds(huge.P, huge.T, r, nullptr));
    EXPECT_GE(r.Left, -2000000000);
    EXPECT_LE(r.Right, 2000000000);
    EXPECT_LT(r.Left, -1900000000);
    EXPECT_GT(r.Right, 1900000000);
}
