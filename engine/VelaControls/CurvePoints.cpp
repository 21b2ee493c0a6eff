// The curve's points through the control's point interface: reading and writing them, inserting
// and removing nodes, the point functions, flattening, nearest points and dragging. Every change
// is worked out first and then made as one recorded and fitted change.
#include "VelaControls/Curve.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaPath/PathEdit.h"
#include "VelaPath/PathFlatten.h"
#include "VelaPath/PathHitTest.h"
#include "VelaPath/PathInsert.h"
#include "VelaPath/PathRemove.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>

// A curve without a layer counts as movable.
bool TVelaCurve::IsPointMovable() const { return !Layer() || Layer()->Moveable(); }

void TVelaCurve::ReadPoint(int index, TPoint& pt)
{
    pt = index >= 0 && index < PointTotal() ? FPoints[size_t(index)] : TPoint{};
}

TPointType TVelaCurve::ReadPointType(int index)
{
    // An index past the end reads as ptNode, which is how the insert methods can accept index ==
    // PointTotal() while refusing control points.
    return index >= 0 && index < PointTotal() ? FTypes[size_t(index)] : ptNode;
}

void TVelaCurve::WritePoint(int index, TPoint pt)
{
    // Writing the value already there returns before anything is recorded, so it causes neither a
    // history entry nor a fit.
    if (!IsPointMovable() || index < 0 || index >= PointTotal() || FPoints[size_t(index)] == pt)
        return;
    NotePointsChanging();
    FPoints[size_t(index)] = pt;
    PointsChanged();
}

void TVelaCurve::WritePointType(int index, TPointType type)
{
    if (!IsPointMovable() || index < 0 || index >= PointTotal() || type > ptControl || FTypes[size_t(index)] == type)
        return;
    NotePointsChanging();
    FTypes[size_t(index)] = type;
    PointsChanged();
}

int TVelaCurve::InsertPointAt(int index, TPoint pt)
{
    // The end of the arrays is a place to insert at; a control point is not.
    if (index < 0 || index > PointTotal() || ReadPointType(index) == ptControl)
        return -1;
    Redraw();
    NotePointsChanging();
    if (!InsertPoints(FPoints, FTypes, index, 1))
        return -1;
    // The new slot must hold its point and type before PointsChanged, which fits the rectangle to
    // all points. That fit moves the points so that the bounds start at (0, 0): a point inserted
    // at (-10, 0) as the leftmost one reads back with X = 0, while its index stays valid.
    FPoints[size_t(index)] = pt;
    FTypes[size_t(index)] = ptNode;
    PointsChanged();
    return index;
}

int TVelaCurve::InsertCurveAt(int index, TPoint pt, TPoint ctrl1, TPoint ctrl2)
{
    if (index < 0 || index > PointTotal() || ReadPointType(index) == ptControl)
        return -1;
    Redraw();
    NotePointsChanging();
    if (!InsertPoints(FPoints, FTypes, index, 3))
        return -1;
    const size_t i = size_t(index);
    // A node and the two control points after it form a segment towards the node that was at
    // index: inserting at 3 fills 3, 4 and 5, and the old node 3 becomes node 6.
    FPoints[i] = pt;
    FPoints[i + 1] = ctrl1;
    FPoints[i + 2] = ctrl2;
    FTypes[i] = ptNode;
    FTypes[i + 1] = ptControl;
    FTypes[i + 2] = ptControl;
    PointsChanged();
    return index;
}

void TVelaCurve::RemovePointAt(int index)
{
    // The removal works on copies because PathFigures() describes the current points; a refused
    // removal leaves the curve and its history untouched.
    TPointArray points = FPoints;
    TPointTypeArray types = FTypes;
    if (!RemovePathNode(points, types, PathFigures(), index))
        return;
    Redraw();
    ReplacePoints(std::move(points), std::move(types));
}

int TVelaCurve::InsertPointAtNearest(TPoint pt)
{
    TPointArray points = FPoints;
    TPointTypeArray types = FTypes;
    // The reach is the hit tolerance in document units without the half pen width that
    // HitTolerance() adds. A negative index means nothing was inserted and is passed on to the
    // caller.
    const int32_t index = InsertPointNear(points, types, pt, PathFigures(), UnscaleValue(kHitTolerance, ViewScale()));
    if (index >= 0) {
        Redraw();
        ReplacePoints(std::move(points), std::move(types));
    }
    return index;
}

void TVelaCurve::AssignPointsArrays(const TPointArray& points, const TPointTypeArray& types)
{
    // Arrays of different lengths are no path: the point interface could not read them.
    if (points.size() != types.size())
        return;
    Redraw();
    ReplacePoints(points, types);
}

void TVelaCurve::CopyPointsArrays(TPointArray& points, TPointTypeArray& types)
{
    points = FPoints;
    types = FTypes;
}

TPathEditFuncs TVelaCurve::PointsFuncCaps(const TSelectedArray& selected)
{
    return CalcPointsFuncCaps(FPoints, FTypes, selected);
}

bool TVelaCurve::ApplyPointsFunc(TPathEditFunc func, const TSelectedArray& selected, const TPathEditParams& params)
{
    TPointArray points = FPoints;
    TPointTypeArray types = FTypes;
    if (!ExecPointsFunc(points, types, selected, params, func))
        return false;
    ReplacePoints(std::move(points), std::move(types));
    return true;
}

bool TVelaCurve::FlattenToLines(float curvature)
{
    // No factor, or a negative one, flattens every curve into its chord.
    if (!std::isfinite(curvature))
        return false;
    TPointArray points = FPoints;
    TPointTypeArray types = FTypes;
    if (!FlattenPath(points, types, PathFigures(), std::max(curvature, 0.0f)))
        return false;
    // A path that flattening leaves as it was still counts as success, but is not recorded as a
    // change.
    if (points != FPoints || types != FTypes)
        ReplacePoints(std::move(points), std::move(types));
    return true;
}

bool TVelaCurve::NearestPathPoint(TPoint pt, TPoint& nearest)
{
    TPathNearest n;
    // Only the nearest point in n matters here, so the hit result for zero tolerance is ignored; a
    // negative n.Index means none was found.
    PointOnPath(FPoints, FTypes, pt, PathFigures(), &n, 0, false, true);
    if (n.Index < 0)
        return false;
    nearest = n.Point;
    return true;
}

bool TVelaCurve::NearestPathSegment(TPoint pt, int32_t& segStart, int32_t& segEnd, bool check, bool allowOutside,
                                    double& t, TPoint& nearest)
{
    TPathNearest n;
    int32_t s = -1, e = -1;
    if (!FindNearestSegment(FPoints, FTypes, pt, allowOutside, PathFigures(), &n, e, s))
        return false;
    if (check) {
        // Dist2 is a squared distance, so the tolerance is squared too: 50 accepts up to 2500,
        // inclusive. In double the square cannot overflow as it would in int32_t from 46341 on.
        const double tol = HitTolerance();
        if (tol * tol < n.Dist2)
            return false;
    }
    // The caller's variables are written only on success; a false return leaves them as they were.
    segStart = s;
    segEnd = e;
    t = n.T;
    nearest = n.Point;
    return true;
}

bool TVelaCurve::DragPoint(int index, TPoint delta, const TSelectedArray* selected, bool smooth, bool symmetric)
{
    // Holds the fit back until the base method has returned. A fit in the middle of the drag could
    // shift the origin that the remaining points are measured from.
    TPointsEdit edit(*this);
    return TVelaControl::DragPoint(index, delta, selected, smooth, symmetric);
}

bool TVelaCurve::DragSegment(int index, int nextIndex, double t, TPoint delta)
{
    TPointsEdit edit(*this);
    return TVelaControl::DragSegment(index, nextIndex, t, delta);
}

void TVelaCurve::GetCreationInfo(TVelaCreationInfo& info)
{
    TVelaControl::GetCreationInfo(info);
    info.IsPointEnd = true;
    // The last point is the one a creating drag moves; with no points this is -1, which
    // FollowBounds checks for.
    info.PointIndex = PointTotal() - 1;
    info.PointFree = true;
}

void TVelaCurve::GetAnchor(TPoint& pt)
{
    if (FPoints.empty())
        TVelaControl::GetAnchor(pt);
    else
        pt = LocalToClient(FPoints[0]);
}

void TVelaCurve::GetLinkPointPos(int index, TPoint& pt)
{
    // The index counts nodes, not array entries: in node, control, control, node, the second node
    // is entry 3. An unknown node leaves pt unchanged. Unlike GetAnchor, the result stays relative
    // to the curve's top-left corner.
    const int p = PointOfNode(index);
    if (p >= 0)
        pt = FPoints[size_t(p)];
}
