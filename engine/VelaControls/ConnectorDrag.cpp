// Shaping a connector by hand: dragging a point or a segment so that an orthogonal route stays
// orthogonal (with snapping to straight lines), inserting and removing points in pairs, tidying
// the route when point editing ends, and the point guide. A hand edit keeps the shape: "Always"
// becomes "Never".
#include "VelaControls/Connector.h"

#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Whether the segment that ends at point index runs horizontally. Segments alternate, so the
// first one with length tells; for the first point this is the segment before it, which does
// not exist but alternates all the same. Without any length the first segment is horizontal.
bool SegmentIntoHorizontal(const TPointArray& p, int index)
{
    for (size_t k = 0; k + 1 < p.size(); ++k)
        if (p[k] != p[k + 1]) {
            const bool h = p[k].Y == p[k + 1].Y;
            return (std::llabs(int64_t(index) - 1 - int64_t(k)) % 2 == 0) == h;
        }
    return index % 2 == 1;
}

int64_t Wide(int32_t v) { return v; }

}  // namespace

int32_t TVelaConnector::SnapDistance() const { return UnscaleValue(4, ViewScale()); }

void TVelaConnector::KeepHandShape()
{
    if (RerouteMode() == rmAlways)
        SetRerouteMode(rmNever);
}

void TVelaConnector::UnlinkDraggedEnd(int index)
{
    TVelaPanel* owner = Owner();
    if (!owner || owner->Schemes()->ConnectorLinkToPoint() || owner->Interaction().LinkTarget().Index >= 0)
        return;
    if (index == 0)
        FLinkA->SetLinkedControl(nullptr);
    else if (index == PointTotal() - 1)
        FLinkB->SetLinkedControl(nullptr);
}

bool TVelaConnector::DragPoint(int index, TPoint delta, const TSelectedArray* selected, bool smooth, bool symmetric)
{
    const int n = PointTotal();
    bool moved;
    if (!Ortogonal() || index < 0 || index >= n || n < 2) {
        moved = TVelaCurve::DragPoint(index, delta, selected, smooth, symmetric);
    } else {
        if (!IsPointMovable() || (n == 3 && index == 1))
            return false;  // the bend of a three-point route is where its ends put it
        const int last = n - 1;
        TPointArray p = Points();
        const bool h = SegmentIntoHorizontal(p, index);  // the segment into index; the one out of it is the other way
        TPoint d = delta;
        const bool inner = index > 0 && index < last;
        if (inner && index == 1)
            (h ? d.Y : d.X) = 0;  // the first segment keeps its direction
        if (inner && index == last - 1)
            (h ? d.X : d.Y) = 0;  // and so does the last
        const int32_t g = SnapDistance();
        const TPoint& q = p[size_t(index)];
        if (index > 1) {
            const TPoint& prev = p[size_t(index - 1)];
            if (h && std::llabs(Wide(q.X) + d.X - prev.X) < g)
                d.X = SaturateToInt32(Wide(prev.X) - q.X);
            else if (!h && std::llabs(Wide(q.Y) + d.Y - prev.Y) < g)
                d.Y = SaturateToInt32(Wide(prev.Y) - q.Y);
        }
        if (index < last - 1) {
            const TPoint& next = p[size_t(index + 1)];
            if (h && std::llabs(Wide(q.Y) + d.Y - next.Y) < g)
                d.Y = SaturateToInt32(Wide(next.Y) - q.Y);
            else if (!h && std::llabs(Wide(q.X) + d.X - next.X) < g)
                d.X = SaturateToInt32(Wide(next.X) - q.X);
        }
        const TPoint to{SaturateToInt32(Wide(q.X) + d.X), SaturateToInt32(Wide(q.Y) + d.Y)};
        p[size_t(index)] = to;
        // The neighbours follow so that both segments keep their direction; an end never moves
        // another end.
        if (index > 0 && !(index == last && index - 1 == 0))
            (h ? p[size_t(index - 1)].Y : p[size_t(index - 1)].X) = h ? to.Y : to.X;
        if (index < last && !(index == 0 && index + 1 == last))
            (h ? p[size_t(index + 1)].X : p[size_t(index + 1)].Y) = h ? to.X : to.Y;
        if (inner)
            KeepHandShape();
        if (p != Points())
            ReplacePoints(std::move(p), Types());
        moved = true;
    }
    if (moved && PointEditCount() > 0) {
        FPointsDragged = true;
        FDragFirst = FDragLast = index;
        UnlinkDraggedEnd(index);
    }
    return moved;
}

bool TVelaConnector::DragSegment(int index, int nextIndex, double t, TPoint delta)
{
    const int last = PointTotal() - 1;
    if ((index == 0 && FLinkA->LinkedControl()) || (nextIndex == last && FLinkB->LinkedControl()))
        return false;
    bool moved;
    if (Ortogonal() && index >= 0 && nextIndex == index + 1 && nextIndex <= last) {
        TPointsEdit edit(*this);
        const TPointArray& p = Points();
        const TPoint a = p[size_t(index)], b = p[size_t(nextIndex)];
        const bool h = a == b ? SegmentIntoHorizontal(p, nextIndex) : a.Y == b.Y;
        TPoint d = delta;
        (h ? d.X : d.Y) = 0;  // a segment moves across itself only
        const int32_t g = SnapDistance();
        auto snap = [&](TPoint from, TPoint to) {
            // The perpendicular segment from 'from' to 'to' (which moves) becomes straight when short.
            int32_t& k = h ? d.Y : d.X;
            const int64_t len = h ? Wide(to.Y) + k - from.Y : Wide(to.X) + k - from.X;
            if (std::llabs(len) < g)
                k = SaturateToInt32(h ? Wide(from.Y) - to.Y : Wide(from.X) - to.X);
        };
        if (index > 1)
            snap(p[size_t(index - 1)], a);
        if (nextIndex < last - 1)
            snap(p[size_t(nextIndex + 1)], b);
        moved = TVelaCurve::DragSegment(index, nextIndex, t, d);
    } else {
        moved = TVelaCurve::DragSegment(index, nextIndex, t, delta);
    }
    if (moved && PointEditCount() > 0) {
        FPointsDragged = true;
        FDragFirst = index;
        FDragLast = nextIndex;
        KeepHandShape();
    }
    return moved;
}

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
