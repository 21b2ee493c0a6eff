// Path geometry speed: flattening cubic Beziers beside Qt's own flattening of the same curves,
// and the nearest-segment search over a long path.
//
// Peer: QPainterPath::toSubpathPolygons on the same curves, in the same run. Qt flattens with a
// fixed tolerance of 0.5 unit, so ours is set against it at 0.5 unit too (curvature 2); ours at the
// engine's usual 1 unit is timed for information. Both sides' point counts and their largest
// deviation from the true curves (measured on a sample of the segments) are printed beside the
// times. The search has no peer; its floor is one distance test per point of the path.
#include "BenchUtil.h"
#include "VelaPath/PathFlatten.h"
#include "VelaPath/PathHitTest.h"
#include "VelaPath/PathInfo.h"

#include <QPainterPath>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Small deterministic generator, so every run measures the same curves.
struct TRandom {
    uint64_t S = 0x9E3779B97F4A7C15ull;
    int32_t Next(int32_t lo, int32_t hi)
    {
        S = S * 6364136223846793005ull + 1442695040888963407ull;
        return lo + int32_t((S >> 33) % uint64_t(hi - lo + 1));
    }
};

struct TCurves {
    TPointArray P;
    TPointTypeArray T;
    TPathInfo Info;
    QPainterPath Qt;
    int Segments = 0;
};

// Open figures of 100 cubic segments each, every segment 20 to 200 units long with control points
// off the chord, the size of curves drawn on screen at a typical zoom.
TCurves MakeCurves(int segments)
{
    TCurves c;
    TRandom r;
    const int perFigure = 100;
    int done = 0;
    while (done < segments) {
        const int n = std::min(perFigure, segments - done);
        int32_t x = r.Next(0, 4000), y = r.Next(0, 4000);
        c.P.push_back({x, y});
        c.T.push_back(ptNode);
        c.Qt.moveTo(x, y);
        for (int i = 0; i < n; ++i) {
            const int32_t ex = x + r.Next(-150, 150), ey = y + r.Next(-150, 150);
            const TPoint c1{x + r.Next(-120, 120), y + r.Next(-120, 120)};
            const TPoint c2{ex + r.Next(-120, 120), ey + r.Next(-120, 120)};
            c.P.push_back(c1);
            c.T.push_back(ptControl);
            c.P.push_back(c2);
            c.T.push_back(ptControl);
            c.P.push_back({ex, ey});
            c.T.push_back(i + 1 == n ? ptEndNode : ptNode);
            c.Qt.cubicTo(c1.X, c1.Y, c2.X, c2.Y, ex, ey);
            x = ex;
            y = ey;
        }
        done += n;
    }
    c.Segments = segments;
    BuildPathInfo(c.P, c.T, c.Info);
    return c;
}

// One closed figure of 10 000 nodes on a wobbly ring; every other segment is a curve.
struct TRing {
    TPointArray P;
    TPointTypeArray T;
    TPathInfo Info;
    std::vector<TPoint> Queries;
};

TRing MakeRing(int nodes)
{
    TRing g;
    TRandom r;
    const double radius = 1e6;
    for (int i = 0; i < nodes; ++i) {
        const double a = 2 * 3.14159265358979 * i / nodes;
        const TPoint p{int32_t(radius * std::cos(a)) + r.Next(-300, 300), int32_t(radius * std::sin(a)) + r.Next(-300, 300)};
        g.P.push_back(p);
        g.T.push_back(i + 1 == nodes ? ptEndNodeClose : ptNode);
        if (i % 2 == 0) {
            g.P.push_back({p.X + r.Next(-400, 400), p.Y + r.Next(-400, 400)});
            g.T.push_back(ptControl);
            g.P.push_back({p.X + r.Next(-400, 400), p.Y + r.Next(-400, 400)});
            g.T.push_back(ptControl);
        }
    }
    BuildPathInfo(g.P, g.T, g.Info);
    for (int i = 0; i < 1024; ++i)
        g.Queries.push_back({r.Next(-1200000, 1200000), r.Next(-1200000, 1200000)});
    return g;
}

void FlattenOurs(benchmark::State& state, const TCurves* c, float curvature)
{
    size_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TPointArray p = c->P;  // flattening replaces the arrays: give it fresh ones each time
        TPointTypeArray t = c->T;
        state.ResumeTiming();
        if (!FlattenPath(p, t, &c->Info, curvature))
            state.SkipWithError("flattening failed");
        points = p.size();
        benchmark::DoNotOptimize(p.data());
    }
    state.counters["points"] = double(points);
    state.counters["segments/s"] = benchmark::Counter(double(c->Segments), benchmark::Counter::kIsIterationInvariantRate);
}

void FlattenQt(benchmark::State& state, const TCurves* c)
{
    size_t points = 0;
    for (auto _ : state) {
        QList<QPolygonF> polys = c->Qt.toSubpathPolygons();
        points = 0;
        for (const QPolygonF& poly : polys)
            points += size_t(poly.size());
        benchmark::DoNotOptimize(polys.data());
    }
    state.counters["points"] = double(points);
    state.counters["segments/s"] = benchmark::Counter(double(c->Segments), benchmark::Counter::kIsIterationInvariantRate);
}

void NearestSegment(benchmark::State& state, const TRing* g)
{
    size_t q = 0;
    int32_t segStart = 0, segEnd = 0;
    for (auto _ : state) {
        const bool ok = FindNearestSegment(g->P, g->T, g->Queries[q], false, &g->Info, nullptr, segEnd, segStart);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(segStart);
        q = (q + 1) % g->Queries.size();
    }
}

// The floor of the search: the distance from the query to every point of the path, the least kept.
void NearestPointFloor(benchmark::State& state, const TRing* g)
{
    size_t q = 0;
    for (auto _ : state) {
        const TPoint& m = g->Queries[q];
        int64_t best = INT64_MAX;
        for (const TPoint& p : g->P) {
            const int64_t dx = int64_t(p.X) - m.X, dy = int64_t(p.Y) - m.Y;
            best = std::min(best, dx * dx + dy * dy);
        }
        benchmark::DoNotOptimize(best);
        q = (q + 1) % g->Queries.size();
    }
}

struct TPointD {
    double X, Y;
};
using TPolyline = std::vector<TPointD>;

double SegmentDistance(TPointD p, TPointD a, TPointD b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y, len = dx * dx + dy * dy;
    double t = len > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy);
}

// The largest distance from the true curves to the polylines that flatten them: the first segments
// of the first figures are each sampled 64 times, and each sample's distance to its figure's
// polyline is taken.
double MaxDeviation(const TCurves& c, const std::vector<TPolyline>& polys, int segmentsPerFigure, size_t figures)
{
    double worst = 0;
    size_t figure = 0, i = 0;
    while (i < c.P.size() && figure < std::min(polys.size(), figures)) {
        const TPolyline& poly = polys[figure];
        int segment = 0;
        for (; i + 3 < c.P.size() && c.T[i] != ptEndNode; i += 3) {
            if (segment++ >= segmentsPerFigure)
                continue;
            const TPoint p0 = c.P[i], p1 = c.P[i + 1], p2 = c.P[i + 2], p3 = c.P[i + 3];
            for (int k = 0; k <= 64; ++k) {
                const double t = k / 64.0, u = 1 - t;
                const TPointD s{u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X,
                                u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y};
                double d = 1e300;
                for (size_t j = 0; j + 1 < poly.size(); ++j)
                    d = std::min(d, SegmentDistance(s, poly[j], poly[j + 1]));
                worst = std::max(worst, d);
            }
        }
        i += 1;
        ++figure;
    }
    return worst;
}

// Our flattening of the curves at a curvature, as polylines, one per figure.
std::vector<TPolyline> OurPolylines(const TCurves& c, float curvature, size_t& points)
{
    TPointArray p = c.P;
    TPointTypeArray t = c.T;
    FlattenPath(p, t, &c.Info, curvature);
    points = p.size();
    std::vector<TPolyline> v(1);
    for (size_t i = 0; i < p.size(); ++i) {
        v.back().push_back({double(p[i].X), double(p[i].Y)});
        if (t[i] == ptEndNode || t[i] == ptEndNodeClose)
            v.emplace_back();
    }
    if (v.back().empty())
        v.pop_back();
    return v;
}

std::vector<TPolyline> QtPolylines(const TCurves& c, size_t& points)
{
    std::vector<TPolyline> v;
    points = 0;
    for (const QPolygonF& poly : c.Qt.toSubpathPolygons()) {
        v.emplace_back();
        for (const QPointF& q : poly)
            v.back().push_back({q.x(), q.y()});
        points += size_t(poly.size());
    }
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const bool tiny = BenchTiny();
    const TCurves curves = MakeCurves(tiny ? 100 : 100000);
    const TRing ring = MakeRing(tiny ? 100 : 10000);

    benchmark::RegisterBenchmark("FlattenPath/tol0.5", FlattenOurs, &curves, 2.0f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("QtToSubpathPolygons", FlattenQt, &curves)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FlattenPath/tol1", FlattenOurs, &curves, 1.0f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FindNearestSegment", NearestSegment, &ring)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("NearestPointFloor", NearestPointFloor, &ring)->Unit(benchmark::kMicrosecond);

    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    size_t ourPoints = 0, ourPoints1 = 0, qtPoints = 0;
    const double ourDev = MaxDeviation(curves, OurPolylines(curves, 2.0f, ourPoints), 10, 100);
    const double ourDev1 = MaxDeviation(curves, OurPolylines(curves, 1.0f, ourPoints1), 10, 100);
    const double qtDev = MaxDeviation(curves, QtPolylines(curves, qtPoints), 10, 100);
    std::printf("\n%d segments; points and largest deviation from the true curves (the first 10 segments of 100 figures):\n",
                curves.Segments);
    std::printf("  ours at tolerance 0.5: %zu points, %.3f units\n", ourPoints, ourDev);
    std::printf("  Qt (its tolerance 0.5): %zu points, %.3f units\n", qtPoints, qtDev);
    std::printf("  ours at tolerance 1:   %zu points, %.3f units\n", ourPoints1, ourDev1);
    TMeasureLines lines;
    lines.Add("flattening at tolerance 0.5", reporter.Time("FlattenPath/tol0.5"), "QPainterPath::toSubpathPolygons",
              reporter.Time("QtToSubpathPolygons"), "ms", "<= 1");
    lines.Add("flattened points at tolerance 0.5", double(ourPoints), "Qt's", double(qtPoints), "points");
    lines.Add("largest deviation at tolerance 0.5", ourDev, "Qt's", qtDev, "units");
    lines.Add("nearest segment of a " + std::to_string(ring.P.size()) + "-point path",
              reporter.Time("FindNearestSegment"), "nearest point scan (floor)", reporter.Time("NearestPointFloor"),
              "us per query");
    lines.Print();
    return 0;
}
