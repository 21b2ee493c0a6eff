// The interaction's tool modes: what leaving and entering each mode does, the steps of the drags
// (band, move, point and segment, resize and create, pan), the resize handles, the rubber band,
// the frozen pan picture and the start of a point drag.
#include "VelaBase/PanelInteraction.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"
#include "platform/Region.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdlib>

// Works as a state machine for the mouse tools. SetToolMode first leaves the old mode, which
// applies its result (toggles the banded controls, zooms, closes the history group), then enters
// the new one, which notes the start values. The drag steps compare the mouse with those values,
// so FAnchor and FDragOrigin mean something different in each mode and are valid just for the mode
// that set them. Gestures that change controls run inside a history group opened on entry and
// ended on leaving, and FGestureStepped tells the later steps that the first one has been
// recorded.
void TVelaInteraction::SetCreatingControlClass(TVelaControlClass controlClass)
{
    FCreatingClass = controlClass;
    FCreatingTraits = controlClass ? ControlClassTraits(controlClass) : TVelaClassTraits{0, false};
    FPanel.UpdateCursor();
}

// Leaving runs while FToolMode still names the old mode, entering after it names the new one; code
// called from either side can rely on that.
void TVelaInteraction::SetToolMode(TVelaToolMode mode)
{
    if (mode == FToolMode)
        return;
    // A segment drag needs a segment found beforehand. Without one the request is dropped and the
    // old mode stays, with nothing left or entered.
    if (mode == tmSegmentMoving && !FSegmentBezier && !FSegmentHit)
        return;
    // Taken before the old mode is left: leaving tmZooming changes scale and origin, after which
    // the same mouse pixel would stand for another document point.
    TPoint p = FPanel.ClientToDoc(FLastMouse);
    LeaveToolMode(FToolMode);
    FToolMode = mode;
    EnterToolMode(mode, p);
    FPanel.UpdateCursor();
    if (FPanel.OnToolMode)
        FPanel.OnToolMode(&FPanel);
}

void TVelaInteraction::LeaveToolMode(TVelaToolMode mode)
{
    switch (mode) {
    case tmSelecting:
        // While a control's points are being edited, the band leaves the selection of controls
        // alone.
        if (!FPanel.EditPointControl() && FPanel.ActiveScheme()) {
            const TRect& band = FRubberBand;
            for (int i = 0; i < FPanel.ActiveScheme()->ChildCount(); ++i) {
                TVelaControl* c = FPanel.ActiveScheme()->Children(i);
                TRect d = c->DocRect(), inter;
                // Touching edges count as inside. A control that qualifies is toggled, not just
                // selected, so a band drawn over a selected control deselects it.
                bool inside = d.Left >= band.Left && d.Top >= band.Top && d.Right <= band.Right && d.Bottom <= band.Bottom;
                if (inside || (FPanel.SelectPartialOverlapped && IntersectRect(inter, d, band)))
                    c->SetSelected(!c->Selected());
            }
        }
        break;
    case tmZooming: {
        const int32_t scale = FPanel.Scale();
        // The band is kept in document units; its size in pixels at the present scale is what can
        // be compared with the window.
        int32_t wpx = ScaleValue(FRubberBand.Width(), scale);
        int32_t hpx = ScaleValue(FRubberBand.Height(), scale);
        int dx = std::abs(FLastMouse.X - FZoomPress.X), dy = std::abs(FLastMouse.Y - FZoomPress.Y);
        int32_t newScale;
        // A press that hardly moved on both axes counts as a click and doubles or halves the
        // scale: 100 becomes 200 or 50. Zooming out halves it whatever the size of the band.
        if ((dx < kZoomClickSize && dy < kZoomClickSize) || !FZoomIn) {
            newScale = FZoomIn ? scale * 2 : scale / 2;
        } else {
            // The smaller factor wins, so that the whole band fits. With a window of 800 x 600 and
            // a band of 200 x 300 pixels the factors are 4 and 2, and a scale of 100 becomes 200.
            // A side of no pixels gives 1.0 instead of a division by zero.
            double kx = wpx > 0 ? double(FPanel.ClientRect().Width()) / wpx : 1.0;
            double ky = hpx > 0 ? double(FPanel.ClientRect().Height()) / hpx : 1.0;
            // The scale is at most 50000: anything larger is clamped by SetScale anyway.
            newScale = RoundHalfEven(std::min(double(scale) * std::min(kx, ky), 1e6));
        }
        TRect band = FRubberBand;
        FPanel.ZoomTo(newScale, &band);
        break;
    }
    case tmMoving:
        EndGestureGroup();
        break;
    case tmResizing:
    case tmCreating:
        // Pairs with BeginResize in EnterToolMode. The group is still open here, so whatever this
        // call records belongs to the gesture's step.
        FPanel.Commands().EndResize();
        EndGestureGroup();
        break;
    case tmPointSelecting:
        FPanel.PointEditing().BandEnded(FRubberBand);
        break;
    case tmPointMoving:
    case tmSegmentMoving:
        if (TVelaControl* edited = FPanel.EditPointControl())
            edited->EndPointEditing();
        // No point is dragged any more; DragStep refuses a negative index.
        if (mode == tmPointMoving)
            FPanel.SelectionPart().SetDraggedPoint(-1);
        EndGestureGroup();
        break;
    case tmPanning:
        // The mode is still tmPanning at this moment, but without the picture PaintPanSnapshot
        // declines and the repaint shows the live document.
        FPanSnapshot.reset();
        FPanel.InvalidateControl(nullptr);
        break;
    default:
        break;
    }
}

// The point p is the mouse in document units as it was before the old mode was left. The band is
// cleared on entering a resting mode, not on leaving the drag, because the leaving code still
// reads it.
void TVelaInteraction::EnterToolMode(TVelaToolMode mode, TPoint p)
{
    switch (mode) {
    case tmSelect:
        SetRubberBand({});
        FBaseToolMode = tmSelect;
        FPanel.UpdateMarkers();
        break;
    case tmZoom:
        SetRubberBand({});
        break;
    case tmSelecting:
    case tmPointSelecting:
        FDragOrigin = p;
        FAnchor = {0, 0};
        break;
    case tmZooming:
        FDragOrigin = p;
        // Kept in client pixels beside the document point, since the click test on leaving is a
        // distance on the screen.
        FZoomPress = FLastMouse;
        SetRubberBand({p.X, p.Y, p.X, p.Y});
        break;
    case tmMoving:
        // The selection's corner at the start stays in FAnchor for the one-axis rule, while
        // FMoveAcc follows the mouse movement already turned into moves.
        FAnchor = FPanel.SelectionRect().TopLeft();
        FMoveAcc = p;
        FDragOrigin = {p.X - FAnchor.X, p.Y - FAnchor.Y};
        OpenGestureGroup(TPanelSizeMoveHistoryGroup::Class());
        break;
    case tmResizing:
    case tmCreating: {
        TRect sel = FPanel.SelectionRect();
        FPanel.Commands().BeginResize();
        OpenGestureGroup(TPanelSizeMoveHistoryGroup::Class());
        // A new control already has a size, so the origin lies at its far corner as if the press
        // had been there. Pressed at 1000 with a width of 300, the origin is 1300; the mouse at
        // 1500 then gives 200 to add, before the extra pixel of ResizeStep.
        FDragOrigin = mode == tmResizing ? p : TPoint{p.X + sel.Width(), p.Y + sel.Height()};
        break;
    }
    case tmPointEdit: {
        SetRubberBand({});
        FBaseToolMode = tmPointEdit;
        const std::vector<TVelaControl*>& selection = FPanel.Selection();
        // Point editing takes exactly one control that has points. With any other selection the
        // mode still starts, but with everything deselected.
        if (selection.size() == 1 && selection.front()->PointTotal() > 0) {
            FPanel.SelectionPart().SetEditPointControl(selection.front());
            FPanel.UpdateMarkers();
        } else {
            FPanel.UnselectAll();
        }
        break;
    }
    // FAnchor and FDragOrigin are not set here: StartPointDrag has filled them before it asks for
    // this mode.
    case tmPointMoving:
        if (TVelaControl* edited = FPanel.EditPointControl())
            edited->BeginPointEditing();
        OpenGestureGroup(TPanelPointsHistoryGroup::Class());
        break;
    case tmSegmentMoving:
        FAnchor = p;
        FDragOrigin = {p.X - FSegmentPos.X, p.Y - FSegmentPos.Y};
        // FSegmentPos moves with each step, so its start is kept apart as the fixed base from
        // which DragStep measures.
        FSegmentPos0 = FSegmentPos;
        if (TVelaControl* edited = FPanel.EditPointControl())
            edited->BeginPointEditing();
        OpenGestureGroup(TPanelPointsHistoryGroup::Class());
        break;
    case tmPanning: {
        TVelaView& view = FPanel.View();
        const int32_t scale = view.Scale(), extraH = view.HorzExtraSpace(), extraV = view.VertExtraSpace();
        // A scroll position is the origin plus the extra space, the reverse of what UpdateOrigin
        // computes. PanStep subtracts the mouse's way from these two.
        FPanStartH = view.OriginX() + extraH;
        FPanStartV = view.OriginY() + extraV;
        FPanPress = FLastMouse;
        if (FFrostPan) {
            auto snapshot = std::make_unique<TBitmap>();
            if (FPanel.FrostPanFullDoc) {
                // The picture takes in the extra space on both sides: a document 2000 pixels wide
                // with 50 of extra space needs 2100. The negative origin puts the document's
                // corner at pixel 50.
                int32_t w = ScaleValue(FPanel.DocWidth(), scale) + 2 * extraH;
                int32_t h = ScaleValue(FPanel.DocHeight(), scale) + 2 * extraV;
                snapshot->SetSize(w, h);
                view.PaintTo(&snapshot->Canvas(), {0, 0, w, h}, {-extraH, -extraV}, scale, nullptr, false, false, false,
                             false);
            } else {
                TRect client = FPanel.ClientRect();
                snapshot->SetSize(client.Width(), client.Height());
                view.PaintTo(&snapshot->Canvas(), client, {view.OriginX(), view.OriginY()}, scale, nullptr, false, false,
                             false, false);
            }
            // Stored only when finished. PaintTo asks PaintPanSnapshot first, and the mode is
            // already tmPanning, so a picture stored earlier would be drawn into itself.
            FPanSnapshot = std::move(snapshot);
        }
        break;
    }
    default:
        break;
    }
}

void TVelaInteraction::SetFrostPan(bool v)
{
    // The choice holds for a whole pan; a change during one is ignored.
    if (FToolMode != tmPanning)
        FFrostPan = v;
}

// Returns true when the picture has replaced the normal painting, and PaintTo then stops.
bool TVelaInteraction::PaintPanSnapshot(TCanvas* canvas, const TRect& paintRect)
{
    if (FToolMode != tmPanning || !FPanSnapshot)
        return false;
    const TVelaView& view = FPanel.View();
    // The place of a full picture, whose left edge lies the extra space before the document. The
    // origin is the one PaintTo has just set for the area being painted, so the sum also holds for
    // a part of the window.
    int32_t x = -view.OriginX() - view.HorzExtraSpace(), y = -view.OriginY() - view.VertExtraSpace();
    if (!FPanel.FrostPanFullDoc) {
        // A picture of the window alone is placed by the difference of the origins: begun at 100
        // and now at 130, it is drawn at -30.
        x += FPanStartH;
        y += FPanStartV;
    }
    canvas->Draw(x, y, *FPanSnapshot);
    if (!FPanel.FrostPanFullDoc) {
        // What the picture does not cover is the panel's own colour.
        const TRect& p = paintRect;
        int32_t r = x + FPanSnapshot->Width(), b = y + FPanSnapshot->Height();
        canvas->Brush.Color = FPanel.Color;
        canvas->Brush.Style = bsSolid;
        for (const TRect& part : {TRect{p.Left, p.Top, p.Right, y}, TRect{p.Left, y, x, b}, TRect{r, y, p.Right, b},
                                  TRect{p.Left, b, p.Right, p.Bottom}})
            if (!IsRectEmpty(part))
                canvas->FillRect(part);
    }
    return true;
}

// --- resize handles and the rubber band -----------------------------------------------------------

TVelaResizeHandle TVelaInteraction::ResizeHandleAt(int x, int y)
{
    // The same region that is painted as the marks, so a handle can be hit exactly where it is
    // visible. There is none without a selection or while it is hidden.
    std::unique_ptr<TRegion> handles = FPanel.SelectionMarksRegion();
    if (!handles || !handles->Contains(x, y))
        return rhNone;
    TRect r = InflateRect(FPanel.DocToClientRect(FPanel.SelectionRect()), kHandleZoneMargin, kHandleZoneMargin);
    // The region says that some handle was hit, the thirds of the enlarged rectangle say which. In
    // a rectangle of 90 pixels starting at 0, x below 30 is left and above 60 is right.
    int a = (r.Bottom - r.Top) / 3, b = (r.Right - r.Left) / 3;
    bool notLeft = x >= r.Left + b, notRight = x <= r.Right - b;
    if (y < r.Top + a)
        return !notLeft ? rhTopLeft : notRight ? rhTop : rhTopRight;
    if (y > r.Bottom - a)
        return !notLeft ? rhBottomLeft : notRight ? rhBottom : rhBottomRight;
    return !notLeft ? rhLeft : !notRight ? rhRight : rhNone;
}

void TVelaInteraction::SetRubberBand(const TRect& r)
{
    if (r == FRubberBand)
        return;
    // The band is drawn on its edge pixels; a pixel more around covers the rounding.
    int32_t px = UnscaleValue(1, FPanel.Scale()) + 1;
    // Both places need repainting, the old one to erase the band and the new one to show it.
    FPanel.InvalidateDocRect(InflateRect(FRubberBand, px, px));
    FRubberBand = r;
    FPanel.InvalidateDocRect(InflateRect(FRubberBand, px, px));
}

// --- drag steps ---------------------------------------------------------------------------------

void TVelaInteraction::DragStep(TPoint p, TShiftState shift)
{
    TVelaSelection& selection = FPanel.SelectionPart();
    TVelaControl* edited = selection.EditPointControl();
    const int dragged = selection.DraggedPoint();
    TPoint base;
    switch (FToolMode) {
    case tmPointMoving: {
        // The index is checked at each step, since the control may have fewer points than when the
        // drag began.
        if (!edited || dragged < 0 || dragged >= edited->PointTotal())
            return;
        TRect d = edited->DocRect();
        edited->ReadPoint(dragged, base);
        // Points are stored relative to their control, the mouse comes in document units.
        base = {base.X + d.Left, base.Y + d.Top};
        break;
    }
    case tmSegmentMoving:
        if (!edited)
            return;
        base = FSegmentPos0;
        break;
    default:
        if (selection.Controls().empty())
            return;
        base = FPanel.SelectionRect().TopLeft();
        break;
    }
    // A move counts from FMoveAcc, so movement not yet applied stays for the next step. The other
    // modes compare the wanted position, the mouse less the grip offset, with the base.
    TPoint delta = FToolMode == tmMoving ? TPoint{p.X - FMoveAcc.X, p.Y - FMoveAcc.Y}
                                         : TPoint{p.X - FDragOrigin.X - base.X, p.Y - FDragOrigin.Y - base.Y};
    if (TVelaGrid* grid = FPanel.Grid(); grid->SnapToGrid()) {
        // A move offers the grid the whole selection rectangle; a point or segment is offered as a
        // rectangle without size.
        TRect r = FToolMode == tmMoving ? FPanel.SelectionRect() : TRect{base.X, base.Y, base.X, base.Y};
        grid->Snap(r, delta, 0);
    }
    if (shift & ssCtrl) {
        // One axis only: the one the mouse has gone further along since the gesture began.
        int64_t dy = int64_t(delta.Y) + base.Y - FAnchor.Y, dx = int64_t(delta.X) + base.X - FAnchor.X;
        // The held axis returns to its start instead of merely stopping. Moving from Y 100 and now
        // at 105, delta.Y becomes -5. On a tie the vertical movement is kept.
        if (std::llabs(dy) < std::llabs(dx))
            delta.Y = FAnchor.Y - base.Y;
        else
            delta.X = FAnchor.X - base.X;
    }
    if (delta.X == 0 && delta.Y == 0)
        return;
    switch (FToolMode) {
    case tmPointMoving:
        edited->DragPoint(dragged, delta, &selection.PointSelection(), (shift & ssShift) != 0,
                          (shift & ssShift) && (shift & ssAlt));
        break;
    case tmSegmentMoving: {
        // Here delta leads from the anchor, while DragSegment gets just the part not yet done.
        // With the anchor at 100, delta 30 and the segment at 120, d is 10 and FSegmentPos ends at
        // 130.
        TPoint d{delta.X + FAnchor.X - FSegmentPos.X, delta.Y + FAnchor.Y - FSegmentPos.Y};
        edited->DragSegment(FSegmentStart, FSegmentEnd, FSegmentT, d);
        FSegmentPos = {FSegmentPos.X + d.X, FSegmentPos.Y + d.Y};
        break;
    }
    default: {
        {
            // The first step of the gesture records where everything was; the step's group
            // then holds it, and the later steps need not be offered to it again.
            std::optional<THistorySuspension> recorded;
            // Suspended for this one call only: the inner block ends before a drag and drop
            // starts, so the history is recording again by then.
            if (FGestureStepped)
                recorded.emplace(FPanel.History());
            FPanel.MoveSelected(delta.X, delta.Y);
            // Without an open group nothing would hold the first record, so in that case each step
            // goes on recording for itself.
            FGestureStepped = FGestureGroup || FCreationGroup;
        }
        // Advanced by the applied delta and not to p, or the part that snapping or the one-axis
        // rule held back would be lost.
        FMoveAcc = {FMoveAcc.X + delta.X, FMoveAcc.Y + delta.Y};
        const TRect client = FPanel.ClientRect();
        const bool outside = FLastMouse.X < 0 || FLastMouse.X > client.Width() || FLastMouse.Y < 0 ||
                             FLastMouse.Y > client.Height();
        // FDragging keeps a step that arrives during the drag from starting a second one.
        if (outside && FPanel.AutoDragEnabled && !FDragging) {
            // The selection leaves by drag and drop; it is deleted here only once it was
            // dropped somewhere (EndDrag).
            TFlagScope dragging(FDragging);
            if (FPanel.OnDragStart) {
                if (std::unique_ptr<TVelaDragObject> object = FPanel.DragDrop().StartDrag(true))
                    FPanel.OnDragStart(&FPanel, std::move(object));
            } else {
                // The window system's drag takes the mouse until the drop and the button's
                // release with it: the move ends first, so that its step is closed before the
                // carried controls are deleted as a step of their own.
                const TPoint last = FLastMouse;
                FPanel.DragDrop().RunDrag(true, [&] { MouseUp(mbLeft, 0, last.X, last.Y); });
            }
        }
        break;
    }
    }
}

void TVelaInteraction::ResizeStep(TPoint p, TShiftState shift)
{
    // A control being created is pulled by its lower right corner, whatever handle was used last.
    TVelaResizeHandle handle = FToolMode == tmCreating ? rhBottomRight : FResizeHandle;
    // These are totals since the start of the gesture, not increments as in a move.
    int32_t dx = p.X - FDragOrigin.X, dy = p.Y - FDragOrigin.Y;
    // A drag to the right or down covers the pixel under the mouse too.
    if (dx > 0)
        dx += PixelToDoc(1);
    if (dy > 0)
        dy += PixelToDoc(1);
    // As for moving: the first step records, the group holds it for the rest of the gesture.
    std::optional<THistorySuspension> recorded;
    if (FGestureStepped)
        recorded.emplace(FPanel.History());
    FPanel.ResizeSelected(dx, dy, (shift & ssCtrl) != 0, true, handle, true, false);
    FGestureStepped = FGestureGroup || FCreationGroup;
}

void TVelaInteraction::PanStep(int x, int y, TShiftState shift)
{
    // With no scroll bar visible the document is centred, and there is nothing to pan.
    if (!FPanel.ScrollBarVisible(true) && !FPanel.ScrollBarVisible(false))
        return;
    int dx = x - FPanPress.X, dy = y - FPanPress.Y;
    if (shift & ssCtrl) {
        if (std::abs(dy) < std::abs(dx))
            dy = 0;
        else
            dx = 0;
    }
    // The content follows the mouse: begun at 200 and dragged 30 to the right, the position
    // becomes 170. UpdateOrigin must follow, because the origin is derived from the scroll
    // positions.
    FPanel.SetScrollPos(true, FPanStartH - dx);
    FPanel.SetScrollPos(false, FPanStartV - dy);
    FPanel.UpdateOrigin();
}

// --- point editing ----------------------------------------------------------------------------

bool TVelaInteraction::StartPointDrag(TVelaControl* control, int index, int32_t x, int32_t y)
{
    if (!control)
        return false;
    TVelaSelection& selection = FPanel.SelectionPart();
    // Must come before SetToolMode, whose entry code begins the editing on this control.
    selection.SetEditPointControl(control);
    TRect d = control->DocRect();
    TPoint pt;
    if (index >= 0 && index < control->PointTotal())
        control->ReadPoint(index, pt);
    FAnchor = {d.Left + pt.X, d.Top + pt.Y};
    // Where the mouse grips the point. DragStep subtracts it, so a press slightly beside the point
    // does not make it jump.
    FDragOrigin = {x - FAnchor.X, y - FAnchor.Y};
    selection.SetDraggedPoint(index);
    selection.FitPointSelection();
    // Control points of a curve can be dragged but are not selected by it.
    if (index >= 0 && index < control->PointTotal() && control->ReadPointType(index) != ptControl)
        selection.SetPointSelected(index, true);
    SetToolMode(tmPointMoving);
    return true;
}

// --- the gestures' history groups ------------------------------------------------------------

// A gesture records one step: its own group, unless the press before it created a control and
// opened the creation group, which then takes the gesture's changes and ends with it.
void TVelaInteraction::OpenGestureGroup(THistoryActionClass groupClass)
{
    FGestureStepped = false;
    if (FCreationGroup || FGestureGroup)
        return;
    FGestureGroup = FPanel.History()->BeginPanelGroup(groupClass);
}

void TVelaInteraction::EndGestureGroup()
{
    // The member is cleared before the group ends, so code run by the ending finds no open group
    // in it.
    THistoryGroup* group = FCreationGroup ? std::exchange(FCreationGroup, nullptr) : std::exchange(FGestureGroup, nullptr);
    FPanel.History()->EndPanelGroup(group);
}
