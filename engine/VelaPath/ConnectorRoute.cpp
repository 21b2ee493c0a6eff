// RouteConnector: whether the route is rebuilt or kept, keeping a route (its ends moved, its end
// segments dragged along so that they stay horizontal or vertical), and writing a new route out.
#include "VelaPath/ConnectorRoute.h"

#include "VelaPath/ConnectorRouteBuild.h"
#include "VelaUtils/Units.h"

#include <cstdlib>

namespace {

bool IsOpenPolyline(const TPointArray& points, const TPointTypeArray& types)
{
    if (points.size() != types.size())
        return false;
    for (size_t i = 0; i + 1 < types.size(); ++i)
        if (types[i] != ptNode)
            return false;
    return types.empty() || types.back() == ptEndNode;
}

bool IsDiagonal(TPoint p, TPoint q) { return p.X != q.X && p.Y != q.Y; }

bool NeedsReroute(const TPointArray& points, const TConnectorRoute& route)
{
    switch (route.Mode) {
    case rmAlways: return true;
    case rmNever: return false;
    default: break;
    }
    if (points.size() < 2)
        return true;
    if (route.Orthogonal)
        for (size_t i = 0; i + 1 < points.size(); ++i)
            if (IsDiagonal(points[i], points[i + 1]))
                return true;
    return false;
}

TRoutePoint Wide(TPoint p) { return {p.X, p.Y}; }

void WriteRoute(TPointArray& points, TPointTypeArray& types, const TRoutePoint* route, int count)
{
    points.resize(size_t(count));
    types.assign(size_t(count), ptNode);
    types.back() = ptEndNode;
    for (int i = 0; i < count; ++i)
        points[size_t(i)] = {SaturateToInt32(route[i].X), SaturateToInt32(route[i].Y)};
}

// Whether the first segment of an orthogonal route runs horizontally. Segments alternate, so the
// first one that has length tells; a route without one runs the way the ends lie apart most.
bool FirstSegmentHorizontal(const TPointArray& points, TPoint a, TPoint b)
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i] != points[i + 1])
            return (points[i].Y == points[i + 1].Y) == (i % 2 == 0);
    return std::llabs(int64_t(b.X) - a.X) >= std::llabs(int64_t(b.Y) - a.Y);
}

bool LastSegmentHorizontal(const TPointArray& points, TPoint a, TPoint b)
{
    for (size_t i = points.size() - 1; i > 0; --i)
        if (points[i] != points[i - 1])
            return (points[i].Y == points[i - 1].Y) == ((points.size() - 1 - i) % 2 == 0);
    return FirstSegmentHorizontal(points, a, b) == (points.size() % 2 == 0);
}

// Moves the ends of a kept route to the new end points.
void KeepRoute(TPointArray& points, TPointTypeArray& types, const TConnectorRoute& route)
{
    if (points.size() < 2) {
        // Nothing to keep: the two ends make the route.
        const TRoutePoint line[2] = {Wide(route.PtA), Wide(route.PtB)};
        WriteRoute(points, types, line, 2);
        return;
    }
    const size_t last = points.size() - 1;
    const bool atEnds = points.front() == route.PtA && points.back() == route.PtB;
    if (!route.Orthogonal || atEnds || points.size() == 2) {
        points.front() = route.PtA;
        points.back() = route.PtB;
        return;
    }
    // Both decided before either end moves, from the route as it was.
    const bool firstH = FirstSegmentHorizontal(points, route.PtA, route.PtB);
    const bool lastH = LastSegmentHorizontal(points, route.PtA, route.PtB);
    points.front() = route.PtA;
    if (firstH)
        points[1].Y = route.PtA.Y;
    else
        points[1].X = route.PtA.X;
    points[last] = route.PtB;
    if (lastH)
        points[last - 1].Y = route.PtB.Y;
    else
        points[last - 1].X = route.PtB.X;
}

// Whether a kept route passes through a control's area: its first segment is only held off A's
// control itself, and its last off B's.
bool KeptRouteCrosses(const TPointArray& points, const TRouteAreas& areas)
{
    const size_t segments = points.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const TRoutePoint p = Wide(points[i]), q = Wide(points[i + 1]);
        if (SegmentCrosses(p, q, i == 0 ? areas.RectA : areas.AreaA) ||
            SegmentCrosses(p, q, i + 1 == segments ? areas.RectB : areas.AreaB))
            return true;
    }
    return false;
}

}  // namespace

bool RouteConnector(TPointArray& Points, TPointTypeArray& Types, const TConnectorRoute& Route)
{
    if (!IsOpenPolyline(Points, Types))
        return false;
    const TRouteAreas areas = MakeRouteAreas(Route);
    if (!NeedsReroute(Points, Route)) {
        KeepRoute(Points, Types, Route);
        if (Route.Mode != rmAsNeeded || !KeptRouteCrosses(Points, areas))
            return true;
    }
    if (!Route.Orthogonal) {
        const TRoutePoint line[2] = {areas.A, areas.B};
        WriteRoute(Points, Types, line, 2);
        return true;
    }
    TRouteLine line;
    BuildOrthogonalRoute(areas, line);
    WriteRoute(Points, Types, line.Points, line.Count);
    return true;
}
