// A connector's points by hand: inserting and removing them in pairs so that an orthogonal route
// stays orthogonal, tidying the route when point editing ends, and the point guide.
#include "VelaControls/Connector.h"

#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"

#include <algorithm>

int TVelaConnector::InsertPointAt(int index, TPoint pt)
{
    const int r = TVelaCurve::InsertPointAt(index, pt);
    if (r >= 0 && Owner() && Owner()->ToolMode() == tmCurveContinue)
        KeepHandShape();
    return r;
}

int TVelaConnector::InsertPointAtNearest(TPoint pt)
{
    if (!Ortogonal()) {
        const int r = TVelaCurve::InsertPointAtNearest(pt);
        if (r >= 0)
            SetRerouteMode(rmNever);
        return r;
    }
    int32_t segStart = -1, segEnd = -1;
    double t = 0;
    TPoint nearest;
    const int last = PointTotal() - 1;
    if (last < 1 || !IsPointMovable() || !NearestPathSegment(pt, segStart, segEnd, false, true, t, nearest))
        return -1;
    // A zero-length segment on the route, to be pulled out into a new pair of bends. It lies on
    // the route itself, so that the route stays orthogonal; never before the first or after the
    // last point, which belong to the links.
    const int at = std::clamp(segEnd, 1, last);
    TPointArray points = Points();
    TPointTypeArray types = Types();
    if (!InsertPoints(points, types, at, 2))
        return -1;
    points[size_t(at)] = points[size_t(at) + 1] = nearest;
    types[size_t(at)] = types[size_t(at) + 1] = ptNode;
    Redraw();
    ReplacePoints(std::move(points), std::move(types));
    KeepHandShape();
    return at;
}

void TVelaConnector::RemovePointAt(int index)
{
    const int n = PointTotal(), last = n - 1;
    if (index < 0 || index >= n)
        return;
    const bool control = ReadPointType(index) == ptControl;
    TVelaPanel* owner = Owner();
    if (owner && !owner->Schemes()->ConnectorLinkToPoint() && !control && n > 2 && (index == 0 || index == last))
        (index == 0 ? FLinkA : FLinkB)->SetLinkedControl(nullptr);
    if (!Ortogonal() || control) {
        TVelaCurve::RemovePointAt(index);
    } else {
        TPointArray points = Points();
        TPointTypeArray types = Types();
        int from = index, count = 1;
        if (index > 0 && index < last) {
            // An inner point goes only with a coincident inner neighbour, so the route stays
            // orthogonal; an end is never that neighbour.
            if (index - 1 > 0 && points[size_t(index - 1)] == points[size_t(index)])
                from = index - 1;
            else if (index + 1 < last && points[size_t(index + 1)] == points[size_t(index)])
                from = index;
            else
                return;
            count = 2;
        } else if (n < 3) {
            return;
        }
        if (!InsertPoints(points, types, from, -count))
            return;
        types.back() = ptEndNode;
        Redraw();
        ReplacePoints(std::move(points), std::move(types));
    }
    KeepHandShape();
}

void TVelaConnector::EndPointEditing()
{
    if (FPointsDragged && PointEditCount() == 1 && Ortogonal()) {
        FPointsDragged = false;
        TPointArray points = Points();
        TPointTypeArray types = Types();
        const size_t before = points.size();
        if (points.size() > 4) {
            // The zero-length segments left beside the moved range go, with the bend they made.
            int first = FDragFirst, lastMoved = FDragLast;
            if (first > 1 && first < int(points.size()) && points[size_t(first)] == points[size_t(first - 1)]) {
                InsertPoints(points, types, first - 1, -2);
                lastMoved -= 2;
            }
            const int last = int(points.size()) - 1;
            if (lastMoved >= 1 && lastMoved < last - 1 && points[size_t(lastMoved)] == points[size_t(lastMoved + 1)])
                InsertPoints(points, types, lastMoved, -2);
            types.back() = ptEndNode;
        }
        if (points.size() != before)
            ReplacePoints(std::move(points), std::move(types));
        if (RerouteMode() != rmNever)
            Reroute();
    }
    TVelaCurve::EndPointEditing();
}

void TVelaConnector::BuildPointGuide(TPoint pt, TVelaEditPointGuide& guide)
{
    guide = TVelaEditPointGuide{};
    guide.Pos = pt;
    int32_t segStart = -1, segEnd = -1;
    double t = 0;
    TPoint nearest;
    const int n = PointTotal();
    if (n < 2 || !NearestPathSegment(pt, segStart, segEnd, false, false, t, nearest))
        return;
    if (segStart < 0 || segEnd < 0 || segStart >= n || segEnd >= n)
        return;
    if (segStart + 1 < n && ReadPointType(segStart + 1) == ptControl) {
        TVelaCurve::BuildPointGuide(pt, guide);  // a curve segment: the general guide
        return;
    }
    const TPoint a = Points()[size_t(segStart)], b = Points()[size_t(segEnd)];
    // Exactly on the route, and only between its points: the new point is where it will be.
    if (nearest == a || nearest == b)
        return;
    guide.Points = {a, nearest, b};
    guide.Types = {ptNode, ptNode, ptEndNode};
    guide.Selected = {0, 1, 0};
    guide.Count = 3;
    guide.Pos = nearest;
}
