// Point editing: presses on points and segments, the point band, inserting, removing and closing
// with Ctrl, continuing an open figure, and the insertion guide.
#include "VelaBase/PanelPointEdit.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaUtils/Units.h"

#include <algorithm>

namespace {

// The figures of c's points: its own record when it keeps one, else worked out from its points.
TPathInfo FiguresOf(TVelaControl* c)
{
    // The control's own record is taken only when its point count matches, because a record for
    // another number of points could name node indices that no longer exist.
    if (const TPathInfo* info = c->PathFigures(); info && info->PointCount == c->PointTotal())
        return *info;
    // A negative count is raised to zero here, since converting it to size_t would ask for an
    // enormous array.
    TPointArray points(size_t(std::max(0, c->PointTotal())));
    TPointTypeArray types(points.size());
    for (int i = 0; i < int(points.size()); ++i) {
        c->ReadPoint(i, points[size_t(i)]);
        types[size_t(i)] = c->ReadPointType(i);
    }
    TPathInfo info;
    BuildPathInfo(points, types, info);
    return info;
}

// The result points into info, so the caller has to keep that TPathInfo alive while it uses the
// figure. It is null when the index belongs to no figure.
const TPathFigureInfo* FigureAt(const TPathInfo& info, int index)
{
    const int32_t f = FigureOfPoint(info, index);
    return f < 0 ? nullptr : &info.Figures[size_t(f)];
}

// Point editing calls on a control, paired also when the control raises.
class TPointEditingScope {
public:
    explicit TPointEditingScope(TVelaControl& c) : FControl(c) { FControl.BeginPointEditing(); }
    ~TPointEditingScope() { FControl.EndPointEditing(); }
    TPointEditingScope(const TPointEditingScope&) = delete;
    TPointEditingScope& operator=(const TPointEditingScope&) = delete;

private:
    TVelaControl& FControl;
};

}  // namespace

TVelaControl* TVelaPointEditing::Edited() const { return FPanel.EditPointControl(); }

bool TVelaPointEditing::CanChangePoints() const
{
    TVelaControl* c = Edited();
    return c && (!c->Layer() || c->Layer()->Moveable());
}

void TVelaPointEditing::ForgetControl(TVelaControl* control)
{
    // The comparison works while the panel still reports this control as the edited one, so this
    // call has to come before that record is cleared.
    if (control == Edited())
        ClearGuide();
}

int TVelaPointEditing::PointAtMouse() const
{
    TVelaControl* c = Edited();
    if (!c)
        return -1;
    // The test is made in client pixels: each point is shifted from the control's coordinates to
    // the document's and then converted, so the reach around a marker does not shrink or grow with
    // the zoom.
    const TPoint m = FPanel.LastMouse();
    const TRect d = c->DocRect();
    for (int i = 0, n = c->PointTotal(); i < n; ++i) {
        TPoint pt;
        c->ReadPoint(i, pt);
        TPoint s = FPanel.DocToClient({pt.X + d.Left, pt.Y + d.Top});
        if (PtInRect(MarkSquare(s, kMarkerReachSize), m))
            return i;
    }
    return -1;
}

int TVelaPointEditing::FigureEnd(int index) const
{
    TVelaControl* c = Edited();
    if (!c || index < 0 || index >= c->PointTotal())
        return -1;
    // FiguresOf returns by value, so f below refers to this local copy and not to the control's
    // own record.
    const TPathInfo info = FiguresOf(c);
    const TPathFigureInfo* f = FigureAt(info, index);
    if (!f || f->IsClosed || f->LastNode < 0)
        return -1;
    TPoint at;
    c->ReadPoint(index, at);
    auto same = [&](int i) {
        TPoint p;
        c->ReadPoint(i, p);
        return p == at;
    };
    int i = index;
    // Walks back over nodes lying on the same spot. With points A, A, B, C and index 1, the walk
    // reaches 0, the first node, and 0 is returned.
    while (i > f->FirstNode && c->ReadPointType(i - 1) == ptNode && same(i - 1))
        --i;
    if (i == f->FirstNode)
        return i;
    i = index;
    // The walk forward accepts everything but control points, because the last node carries an end
    // type and a test for ptNode would stop just before it. With nodes 3 and 4 coincident and 4
    // the last, index 3 gives 4, while a separate node 2 gives -1.
    while (i < f->LastNode && c->ReadPointType(i + 1) != ptControl && same(i + 1))
        ++i;
    return i == f->LastNode ? i : -1;
}

bool TVelaPointEditing::IsClosableEnd(int index) const
{
    TVelaControl* c = Edited();
    if (!c || c->IsConnectorClass() || index < 0 || index >= c->PointTotal())
        return false;
    const TPathInfo info = FiguresOf(c);
    const TPathFigureInfo* f = FigureAt(info, index);
    return f && !f->IsClosed && f->LastNode >= 0 && (index == f->FirstNode || index == f->LastNode);
}

bool TVelaPointEditing::CloseFigureAt(int index)
{
    TVelaControl* c = Edited();
    if (!c || index < 0 || index >= c->PointTotal())
        return false;
    const TPathInfo info = FiguresOf(c);
    const TPathFigureInfo* f = FigureAt(info, index);
    // The closed state lives in the type of the last node, so closing rewrites that one type and
    // neither adds nor moves a point. A figure closed already has another type there and is
    // refused.
    if (!f || f->LastNode < 0 || c->ReadPointType(f->LastNode) != ptEndNode)
        return false;
    TPointEditingScope editing(*c);
    c->WritePointType(f->LastNode, ptEndNodeClose);
    return true;
}

bool TVelaPointEditing::RemovePoint(int index)
{
    TVelaControl* c = Edited();
    // An index of -1, which PointAtMouse gives for a miss, ends here too. Control points cannot be
    // removed by themselves.
    if (!c || index < 0 || index >= c->PointTotal() || c->ReadPointType(index) == ptControl)
        return false;
    // A figure keeps at least two nodes: one node alone draws nothing and cannot be edited back.
    const TPathInfo info = FiguresOf(c);
    const TPathFigureInfo* f = FigureAt(info, index);
    if (!f || f->LastNode < 0)
        return false;
    // Control points are left out of the count: a single curve of node, control, control, node has
    // four points but two nodes, so neither of its nodes can go. With three nodes one may be
    // removed.
    int nodes = 0;
    for (int i = f->FirstNode; i <= f->LastNode; ++i)
        if (c->ReadPointType(i) != ptControl)
            ++nodes;
    if (nodes <= 2)
        return false;
    const int before = c->PointTotal();
    {
        // The inner block ends the editing bracket before the counts are compared, so the answer
        // reflects the points as they stand once the edit is finished.
        TPointEditingScope editing(*c);
        c->RemovePointAt(index);
    }
    return c->PointTotal() != before;
}

int TVelaPointEditing::InsertPoint(TPoint p)
{
    TVelaControl* c = Edited();
    if (!c)
        return -1;
    TPointEditingScope editing(*c);
    return c->InsertPointAtNearest(p);
}

void TVelaPointEditing::UpdateGuide(TPoint p)
{
    TVelaControl* c = Edited();
    // The old guide goes first, so that none is left behind when no control is being edited.
    ClearGuide();
    if (!c)
        return;
    if (TVelaGrid* grid = FPanel.Grid(); grid->SnapToGrid()) {
        TPoint delta{0, 0};
        // A rectangle without extent stands for the point, which makes delta the shift of the
        // point itself: a delta of {3, -2} takes (10, 10) to (13, 8).
        grid->Snap({p.X, p.Y, p.X, p.Y}, delta, 0);
        p = {p.X + delta.X, p.Y + delta.Y};
    }
    TRect d = c->DocRect();
    c->BuildPointGuide({p.X - d.Left, p.Y - d.Top}, FGuide);
}

// Without an edited control a press selects what is under the mouse. Otherwise Ctrl edits the
// outline at once, and a press without it starts a drag of a point, a segment or a band, tried in
// that order.
void TVelaPointEditing::Press(TShiftState shift, TPoint p)
{
    TVelaSelection& selection = FPanel.SelectionPart();
    TVelaControl* c = Edited();
    if (!c) {
        FPanel.UnselectAll();
        FPanel.Select(FPanel.MouseControl());
        return;
    }
    if (!CanChangePoints())
        return;
    const TRect d = c->DocRect();
    if (shift & ssCtrl) {
        if (FPanel.Interaction().OverMarker()) {
            // The marker region can be one rectangle around many markers, so the mouse may be over
            // it and still miss each point. The index is then -1, which both calls below refuse,
            // and nothing changes.
            const int index = PointAtMouse();
            // The end of an open figure is closed rather than removed. Once the figure is closed
            // the same press removes the node, as it does at once for a connector.
            if (IsClosableEnd(index))
                CloseFigureAt(index);
            else
                RemovePoint(index);
        } else {
            TPoint at;
            if (FGuide.Count > 0) {
                // The guide's position is already snapped and in the control's coordinates, so the
                // point goes in where the preview showed it.
                at = FGuide.Pos;
            } else {
                TPoint q = p;
                if (TVelaGrid* grid = FPanel.Grid(); grid->SnapToGrid()) {
                    TPoint delta{0, 0};
                    grid->Snap({q.X, q.Y, q.X, q.Y}, delta, 0);
                    q = {q.X + delta.X, q.Y + delta.Y};
                }
                at = {q.X - d.Left, q.Y - d.Top};
            }
            InsertPoint(at);
        }
        // An insertion or removal changes the point count, so the point flags and marker squares
        // have to be fitted to it again.
        selection.UpdateMarkers();
        return;
    }
    const int index = PointAtMouse();
    if (index >= 0) {
        const bool node = c->ReadPointType(index) != ptControl;
        // A node that is already selected leaves the selection alone, so a press on one of several
        // selected nodes keeps them all. A control point is dragged without being selected, which
        // keeps its node selected and the handle lines showing.
        if (!selection.IsPointSelected(index) && node) {
            if (!(shift & ssShift))
                selection.UnselectAllPoints();
            selection.SetPointSelected(index, true);
        }
        FPanel.StartPointDrag(c, index, p.X, p.Y);
        return;
    }
    if (FPanel.Interaction().OverSegment()) {
        FPanel.SetToolMode(tmSegmentMoving);
        return;
    }
    if (!(shift & ssShift))
        selection.UnselectAllPoints();
    FPanel.SetToolMode(tmPointSelecting);
}

void TVelaPointEditing::BandEnded(const TRect& band)
{
    TVelaControl* c = Edited();
    const int32_t least = UnscaleValue(kBandClickSize, FPanel.Scale());
    // Both sides must be small for a click: a band 2 pixels wide and 50 high still selects points.
    if (band.Width() < least && band.Height() < least) {
        // A click.
        if (c != FPanel.MouseControl()) {
            FPanel.UnselectAll();
            FPanel.Select(FPanel.MouseControl());
        }
        return;
    }
    if (!c)
        return;
    TVelaSelection& selection = FPanel.SelectionPart();
    TSelectionUpdateScope update(selection, false);
    const TRect d = c->DocRect();
    const TRect local = OffsetRect(band, -d.Left, -d.Top);
    for (int i = 0, n = c->PointTotal(); i < n; ++i) {
        if (c->ReadPointType(i) == ptControl)
            continue;
        TPoint pt;
        c->ReadPoint(i, pt);
        // Points on the band's edge count as inside. Press has cleared the flags unless Shift was
        // held, so a plain band selects and a Shift band inverts. On a connector SetPointSelected
        // refuses a second point.
        if (pt.X >= local.Left && pt.X <= local.Right && pt.Y >= local.Top && pt.Y <= local.Bottom)
            selection.SetPointSelected(i, !selection.IsPointSelected(i));
    }
}

bool TVelaPointEditing::CanContinueAtMouse()
{
    TVelaControl* c = Edited();
    TVelaControlClass creating = FPanel.CreatingControlClass();
    if (!creating || !c || c != FPanel.MouseControl())
        return false;
    // The control must be of the class being created, as the registry names it.
    const auto& classes = ControlClasses();
    auto entry = std::find_if(classes.begin(), classes.end(), [creating](const auto& e) { return e.Create == creating; });
    if (entry == classes.end() || entry->Name != c->ClassName())
        return false;
    const TRect d = c->DocRect();
    TPoint m = FPanel.ClientToDoc(FPanel.LastMouse());
    m = {m.X - d.Left, m.Y - d.Top};
    // The marker size is converted to document units because the points are compared in the
    // control's coordinates here, unlike in PointAtMouse.
    const int32_t half = UnscaleValue(kPointMarkerSize, FPanel.Scale()) / 2;
    for (int i = 0, n = c->PointTotal(); i < n; ++i) {
        if (c->ReadPointType(i) == ptControl)
            continue;
        TPoint pt;
        c->ReadPoint(i, pt);
        if (pt.X < m.X - half || pt.X > m.X + half || pt.Y < m.Y - half || pt.Y > m.Y + half)
            continue;
        // The first node under the mouse decides: if it does not stand for an open end, later
        // points are not tried.
        const int end = FigureEnd(i);
        if (end < 0)
            return false;
        TVelaCreationInfo info;
        info.PointIndex = end;
        info.AskIndex = end;
        c->GetCreationInfo(info);
        // The control has the last word on whether a figure may grow from this end.
        if (!info.IsPointEnd)
            return false;
        // ContinueFigure reads the end back from here, so this check has to precede it.
        FPanel.SelectionPart().SetDraggedPoint(end);
        return true;
    }
    return false;
}

void TVelaPointEditing::ContinueFigure(TPoint p)
{
    TVelaControl* c = Edited();
    if (!c)
        return;
    // The end is checked again rather than taken on trust from the stored index, which is -1 after
    // the edited control has changed.
    const int end = FigureEnd(FPanel.SelectionPart().DraggedPoint());
    if (end < 0)
        return;
    const TRect d = c->DocRect();
    const TPoint q{p.X - d.Left, p.Y - d.Top};
    int at = end;
    // A first node is a plain node and the new point takes its index; a last node has an end type
    // and the new point goes after it. In a figure of points 0 to 3, end 0 gives 0 and end 3 gives
    // 4.
    if (at < c->PointTotal() && c->ReadPointType(at) != ptNode)
        ++at;
    const TPointType endType = c->ReadPointType(end);
    // The new point and its drag are one step.
    THistoryGroup* step = FPanel.History()->BeginPanelGroup(TPanelPointsHistoryGroup::Class());
    int added;
    {
        TControlUpdateLock lock(*c);
        added = c->InsertPointAt(at, q);
        if (added < 0) {
            // When the control refuses the point no drag follows, so the group is ended here.
            FPanel.History()->EndPanelGroup(step);
            return;
        }
        if (end < added) {
            // The new point takes over as the last node and the old one becomes an inner node.
            // With end 3 and added 4, point 4 gets the end type and 3 becomes ptNode. A point put
            // in front of the first node needs no change.
            c->WritePointType(added, endType);
            c->WritePointType(end, ptNode);
        }
    }
    // The old end, where it is now (an insertion before it moved it one on).
    TPoint endPos;
    c->ReadPoint(end < added ? end : end + 1, endPos);
    // The rectangle is read again because the insertion may have changed the control's bounds, and
    // endPos is relative to the new ones.
    const TRect now = c->DocRect();
    // The group passes to the interaction before the drag starts and is not ended here, so the
    // insertion and the drag stay together.
    FPanel.Interaction().AdoptGestureGroup(step);
    FPanel.StartPointDrag(c, added, p.X, p.Y);
    // Ctrl keeps the new segment on an axis through the old end.
    FPanel.Interaction().SetAnchor({now.Left + endPos.X, now.Top + endPos.Y});
}
