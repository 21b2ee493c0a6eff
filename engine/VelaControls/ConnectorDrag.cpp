// Shaping a connector by hand: dragging a point or a segment so that an orthogonal route stays
// orthogonal, snapping to straight lines. A hand edit keeps the shape: "Always" becomes "Never".
#include "VelaControls/Connector.h"

#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"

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

int32_t TVelaConnector::SnapDistance() const { return UnscaleValue(kHitTolerance, ViewScale()); }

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
