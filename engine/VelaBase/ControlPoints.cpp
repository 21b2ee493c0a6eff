// The path-point interface of controls and the point-editing algorithms built on it.
#include "VelaBase/Control.h"

#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaPath/PathInsert.h"
#include "VelaUtils/Units.h"

#include <cmath>

void TVelaControl::GetCreationInfo(TVelaCreationInfo& info)
{
    info.IsPointEnd = false;
    info.PointFree = false;
}

void TVelaControl::GetConnectorLinks(TLinkPointProp*& linkA, TLinkPointProp*& linkB)
{
    linkA = nullptr;
    linkB = nullptr;
}

void TVelaControl::GetLinkPointPos(int, TPoint& pt) { pt = {0, 0}; }

void TVelaControl::ReadPoint(int, TPoint& pt) { pt = {0, 0}; }

void TVelaControl::WritePoint(int, TPoint) {}

// By default a path has no control points, and its last point tells whether it is closed.
TPointType TVelaControl::ReadPointType(int index)
{
    if (index == PointTotal() - 1)
        return IsClosedPath() ? ptEndNodeClose : ptEndNode;
    return ptNode;
}

void TVelaControl::WritePointType(int, TPointType) {}

// Counts the nodes before point n. For node, control, control, node, point 3 is node 1 and point 1
// gives -1. An n equal to the total is allowed and yields the number of nodes, which NodeCount
// relies on.
int TVelaControl::NodeOfPoint(int n)
{
    int total = PointTotal();
    if (n < total && n >= 0 && ReadPointType(n) == ptControl)
        return -1;
    int count = 0;
    for (int i = 0; i < n && i < total; ++i)
        if (ReadPointType(i) != ptControl)
            ++count;
    return count;
}

int TVelaControl::PointOfNode(int k)
{
    int total = PointTotal();
    // The counter advances only on nodes, since the && skips it for control points. In node,
    // control, control, node, k = 1 finds point 3.
    for (int i = 0, seen = 0; i < total; ++i)
        if (ReadPointType(i) != ptControl && seen++ == k)
            return i;
    return -1;
}

void TVelaControl::EndFigure(bool closed)
{
    // Searches backwards because a closed curve can have control points after its last node, and
    // the end mark belongs on the node.
    for (int i = PointTotal() - 1; i >= 0; --i)
        if (ReadPointType(i) != ptControl) {
            WritePointType(i, closed ? ptEndNodeClose : ptEndNode);
            return;
        }
}

int TVelaControl::NodeCount()
{
    int total = PointTotal();
    return total <= 0 ? total : NodeOfPoint(total);
}

// Subtracting the scaled corner puts the result relative to x and y. At a scale that doubles, with
// Left 10, a point at 5 and x 300, the result is 300 - 20 + 30 = 310.
void TVelaControl::GetScaledPoints(int32_t x, int32_t y, TPointArray& points, int32_t scale)
{
    TRect r = DocRect();
    int total = PointTotal();
    points.resize(size_t(std::max(total, 0)));
    // Through absolute coordinates, so that rounding matches that of every other control.
    // 64-bit and saturated: at large scales pixels of far points leave the 32-bit range.
    const int64_t ox = x - ScaleValueWide(r.Left, scale), oy = y - ScaleValueWide(r.Top, scale);
    for (int i = 0; i < total; ++i) {
        TPoint p;
        ReadPoint(i, p);
        points[size_t(i)] = {SaturateToInt32(ox + ScaleValueWide(int64_t(p.X) + r.Left, scale)),
                             SaturateToInt32(oy + ScaleValueWide(int64_t(p.Y) + r.Top, scale))};
    }
}

void TVelaControl::OffsetPoint(int index, TPoint delta)
{
    TPoint p;
    ReadPoint(index, p);
    WritePoint(index, {SaturateToInt32(int64_t(p.X) + delta.X), SaturateToInt32(int64_t(p.Y) + delta.Y)});
}

// A node, or a negative index with a selection, moves the selection or just that node. A control
// point moves alone, and with smooth or symmetric the control point across its node follows. The
// result tells whether a move was made.
bool TVelaControl::DragPoint(int index, TPoint delta, const TSelectedArray* selected, bool smooth, bool symmetric)
{
    int total = PointTotal();
    if (index >= total)
        return false;
    if (index < 0 || ReadPointType(index) != ptControl) {
        if (selected) {
            TPathEditParams params;
            params.Delta = delta;
            params.SmartControls = true;
            ApplyPointsFunc(pfOffset, *selected, params);
        } else if (index >= 0) {
            OffsetPoint(index, delta);
        } else {
            return false;
        }
        return true;
    }
    OffsetPoint(index, delta);
    if (!smooth && !symmetric)
        return true;
    const TPathInfo* info = PathFigures();
    TPathFigureInfo fig;
    if (info) {
        // The dragged point has already moved, so failing to find its figure still counts as
        // success.
        int f = FigureOfPoint(*info, index);
        if (f < 0)
            return true;
        fig = info->Figures[size_t(f)];
    } else {
        // Without figure data the whole path is treated as a single figure.
        fig.FirstNode = 0;
        fig.LastNode = total - 1;
        fig.LastPoint = total - 1;
        fig.IsClosed = IsClosedPath();
    }
    int node, opposite = -1;
    // Control points come in pairs between nodes, so a control point before this one means that
    // its node follows. With nodes at 0, 3 and 6, dragging 2 gives node 3 and opposite 4, and
    // dragging 4 gives node 3 and opposite 2. In a closed figure the search wraps between the
    // first node and the last point.
    if (index > 0 && ReadPointType(index - 1) == ptControl) {
        node = index + 1 > fig.LastNode ? fig.FirstNode : index + 1;
        if (node < fig.LastPoint)
            opposite = node + 1;
    } else {
        node = index - 1;
        if (node > fig.FirstNode)
            opposite = index - 2;
        else if (node == fig.FirstNode && fig.IsClosed)
            opposite = fig.LastPoint;
    }
    // The type check leaves a straight neighbouring segment alone, as it has no control point to
    // adjust.
    if (opposite > 0 && opposite < total && ReadPointType(opposite) == ptControl) {
        TPoint n, c, o;
        ReadPoint(node, n);
        ReadPoint(index, c);
        ReadPoint(opposite, o);
        // The mirror image of the dragged point about the node: node (10, 10) and control (14, 10)
        // give (6, 10). Symmetric editing uses it as it is.
        TPoint q{SaturateToInt32(2 * int64_t(n.X) - c.X), SaturateToInt32(2 * int64_t(n.Y) - c.Y)};
        // Smooth editing takes the mirrored direction but keeps the opposite point's own distance.
        // With the node at (10, 10), the mirror at (6, 10) and the opposite at (10, 2), the
        // distances are 4 and 8, k is 2 and the result is (2, 10).
        if (smooth && !symmetric) {
            double dox = double(n.X) - o.X, doy = double(n.Y) - o.Y;
            double dqx = double(n.X) - q.X, dqy = double(n.Y) - q.Y;
            double dq2 = dqx * dqx + dqy * dqy;
            // Zero when either distance is zero, which avoids the division and puts the opposite
            // point on the node.
            double k = (dox == 0 && doy == 0) || dq2 == 0 ? 0 : std::sqrt((dox * dox + doy * doy) / dq2);
            q = {RoundHalfEven(n.X - double(RoundHalfEven64(dqx * k))), RoundHalfEven(n.Y - double(RoundHalfEven64(dqy * k)))};
        }
        WritePoint(opposite, q);
    }
    return true;
}

bool TVelaControl::DragSegment(int index, int nextIndex, double t, TPoint delta)
{
    int total = PointTotal();
    if (index == nextIndex || index < 0 || nextIndex < 0 || index >= total || nextIndex >= total)
        return false;
    if (delta.X == 0 && delta.Y == 0)
        return false;
    bool curve = index + 1 < total && ReadPointType(index + 1) == ptControl;
    // Near the ends the factor below grows without bound and would throw the control points far
    // away. The negated test also rejects a NaN.
    if (curve && !(t >= 0.00001 && t <= 0.99999))
        return false;
    TControlUpdateLock lock(*this);
    if (curve) {
        // On a cubic curve the two control points together weigh 3t(1 - t) at t, so moving both by
        // the inverse moves the curve there by delta. At t = 0.5 the factor is 4/3, and a delta of
        // 30 moves them by 40.
        double d = 1.0 / (3.0 * t * (1.0 - t));
        TPoint D{RoundHalfEven(delta.X * d), RoundHalfEven(delta.Y * d)};
        OffsetPoint(index + 1, D);
        if (index + 2 < total)
            OffsetPoint(index + 2, D);
    } else {
        OffsetPoint(index, delta);
        OffsetPoint(nextIndex, delta);
    }
    return true;
}

// Previews a point inserted near pt without changing the path, because the insertion works on
// copies held in the guide. On the early returns the guide has no points and Pos is still pt.
void TVelaControl::BuildPointGuide(TPoint pt, TVelaEditPointGuide& guide)
{
    guide = TVelaEditPointGuide{};
    guide.Pos = pt;
    int total = PointTotal();
    if (total <= 0)
        return;
    int32_t segStart = -1, segEnd = -1;
    double t = 0;
    TPoint nearest;
    if (!NearestPathSegment(pt, segStart, segEnd, false, true, t, nearest))
        return;
    const TPathInfo* info = PathFigures();
    if (!info)
        return;
    int f = FigureOfPoint(*info, segStart);
    if (f < 0)
        return;
    const TPathFigureInfo& fig = info->Figures[size_t(f)];
    auto read = [this](int i) {
        TPoint p;
        ReadPoint(i, p);
        return p;
    };
    int selectedIndex;
    // With no end node inside the figure, the guide is a plain line from the segment's start to
    // pt.
    if (segEnd < fig.FirstNode || segEnd > fig.LastNode) {
        guide.Points = {read(segStart), pt};
        guide.Types = {ptNode, ptEndNode};
        selectedIndex = 1;
    } else {
        if (segStart < fig.LastPoint && segStart + 1 < total && ReadPointType(segStart + 1) == ptControl) {
            guide.Points = {read(segStart), read(segStart + 1), read(segStart + 2), read(segEnd)};
            guide.Types = {ptNode, ptControl, ptControl, ptEndNode};
        } else {
            guide.Points = {read(segStart), read(segEnd)};
            guide.Types = {ptNode, ptEndNode};
        }
        // Divides the view scale out of the hit tolerance, so that it matches points held in
        // document units.
        int32_t tolerance = UnscaleValue(kHitTolerance, ViewScale());
        selectedIndex = InsertPathPoint(guide.Points, guide.Types, 0, nullptr, tolerance, pt,
                                        int32_t(guide.Points.size()) - 1);
        if (selectedIndex < 0) {
            guide.Points.clear();
            guide.Types.clear();
            return;
        }
    }
    guide.Count = int32_t(guide.Points.size());
    guide.Selected.assign(guide.Points.size(), 0);
    guide.Selected[size_t(selectedIndex)] = 1;
    // Reports the place the insertion settled on, which may differ from pt.
    guide.Pos = guide.Points[size_t(selectedIndex)];
}
