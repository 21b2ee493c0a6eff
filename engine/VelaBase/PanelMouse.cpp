// The interaction and the mouse: the control under the mouse, the markers and segment under it,
// hints, clicks that follow scheme references, presses, moves,
// releases, keys and the wheel. The modes the gestures pass through are in PanelTools.cpp, the
// connector link target in PanelLinkTarget.cpp.
#include "VelaBase/PanelInteraction.h"

#include "VelaBase/Grid.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cstdlib>

// Turns mouse, key and wheel input into mode changes and edits on the panel. Presses, moves and
// releases first store the position and shift state, because UpdateHover and SetToolMode read
// FLastMouse instead of taking coordinates. UpdateHover then records what lies under the mouse
// (marker, point, segment, control, link target), and MouseMove picks the next mode from that
// record. While a drag mode is active the moves go to DragStep, ResizeStep or PanStep, and the
// release returns to a resting mode. ForgetControl drops the pointers kept between events when a
// control goes away.
TVelaInteraction::TVelaInteraction(TVelaPanel& panel) : FPanel(panel) {}

TVelaInteraction::~TVelaInteraction() = default;

// --- the control under the mouse --------------------------------------------------------------

void TVelaInteraction::SetMouseControl(TVelaControl* control, TVelaControl* subControl)
{
    // A null sub-control means the control itself, so passing (c, nullptr) after (c, c) counts as
    // no change and raises no notification.
    if (control == FMouseControl && (subControl == FMouseSubControl || (!subControl && control == FMouseSubControl)))
        return;
    FMouseControl = control;
    // The sub-control is null exactly when the mouse control is, so readers such as UpdateHint can
    // start from it alone.
    FMouseSubControl = control && subControl ? subControl : control;
    FPanel.DoMouseControlChange();
}

TVelaControl* TVelaInteraction::ControlAt(int x, int y)
{
    TVelaCustomScheme* scheme = FPanel.ActiveScheme();
    return scheme ? scheme->ChildAt(x, y) : nullptr;
}

void TVelaInteraction::ForgetControl(TVelaControl* control)
{
    // Losing the mouse control loses the sub-control with it, while losing only the sub-control
    // falls back to the control around it. DoMouseControlChange is not called for either.
    if (control == FMouseControl) {
        FMouseControl = nullptr;
        FMouseSubControl = nullptr;
    } else if (control == FMouseSubControl) {
        FMouseSubControl = FMouseControl;
    }
    if (control == FHintControl) {
        FHintControl = nullptr;
        FPanel.CancelHint();
    }
    // The index goes to -1 together with the pointer, because MouseDown and MouseUp test only the
    // index before they link a connector to the control.
    if (control == FLinkTarget.Control) {
        FLinkTarget.Control = nullptr;
        FLinkTarget.Index = -1;
    }
    // The panel must still name the edited control at this point; once the point selection has
    // forgotten it, the comparison fails and the segment flags stay set.
    if (control == FPanel.EditPointControl())
        FSegmentHit = FSegmentBezier = false;
}

void TVelaInteraction::UpdateHover()
{
    if (IsGestureMode(FToolMode) && FToolMode != tmPointSelecting) {
        // The mouse control stays as it was during a drag (a band of points excepted); the link
        // target follows the mouse.
        UpdateLinkTarget();
        return;
    }
    const int x = FLastMouse.X, y = FLastMouse.Y;
    // Markers. Up to 20 of them count exactly; beyond that they form one bounding rectangle,
    // refined here to the marker itself only when the mouse is inside it.
    FOverMarker = false;
    FHoverPoint = -1;
    FSegmentHit = FSegmentBezier = false;
    FPanel.PointEditing().ClearGuide();
    const TVelaSelection& selection = FPanel.SelectionPart();
    const TRegion* markers = selection.MarkersRegion();
    FOverMarker = markers && markers->Contains(x, y);
    if (TVelaControl* c = FPanel.EditPointControl()) {
        TRect d = c->DocRect();
        TPoint local = FPanel.ClientToDoc(FLastMouse);
        local = {local.X - d.Left, local.Y - d.Top};
        const int n = c->PointTotal();
        if (FOverMarker) {
            // Exact markers: the point whose square holds the mouse. Many markers form one
            // rectangle: the mouse must be near a point itself.
            FHoverPoint = selection.MarkersExact() ? FPanel.PointEditing().PointAtMouse() : -1;
            if (!selection.MarkersExact()) {
                const int32_t h = UnscaleValue(kPointMarkerSize, FPanel.Scale()) / 2;
                for (int i = 0; i < n && FHoverPoint < 0; ++i) {
                    if (c->ReadPointType(i) == ptControl)
                        continue;
                    TPoint pt;
                    c->ReadPoint(i, pt);
                    if (std::abs(local.X - pt.X) <= h && std::abs(local.Y - pt.Y) <= h)
                        FHoverPoint = i;
                }
            }
            FOverMarker = FHoverPoint >= 0;
        }
        if (FPanel.ShowEditPointGuide && !FOverMarker && FCtrlInPointEdit)
            FPanel.PointEditing().UpdateGuide(FPanel.ClientToDoc(FLastMouse));
        if (FToolMode == tmPointEdit) {
            TPoint nearest;
            FSegmentHit = c->NearestPathSegment(local, FSegmentStart, FSegmentEnd, true, false, FSegmentT, nearest);
            FSegmentBezier = FSegmentHit && FSegmentStart >= 0 && FSegmentStart < n - 1 &&
                             c->ReadPointType(FSegmentStart + 1) == ptControl;
            FSegmentPos = {nearest.X + d.Left, nearest.Y + d.Top};
        }
    } else if (FOverMarker && !selection.MarkersExact()) {
        // One rectangle around many anchors: the mouse must be at an anchor itself (on its
        // marker's square, edges included).
        FOverMarker = false;
        for (TVelaControl* c : selection.Controls()) {
            if (!c->AnchorVisible)
                continue;
            TPoint a;
            c->GetAnchor(a);
            const TRect s = MarkSquare(a, kPointMarkerSize);
            if (x >= s.Left && x <= s.Right && y >= s.Top && y <= s.Bottom) {
                FOverMarker = true;
                break;
            }
        }
    }
    // The mouse control and, inside it, the direct child under the mouse.
    TVelaControl* top = FPanel.ControlAt(x, y);
    TVelaControl* sub = top;
    if (top)
        for (int i = top->ChildCount() - 1; i >= 0; --i) {
            TVelaControl* c = top->Children(i);
            if (c->Visible() && c->ContainsPoint(x, y)) {
                sub = c;
                break;
            }
        }
    FPanel.SetMouseControl(top, sub);
    UpdateLinkTarget();
}

// --- hints ---------------------------------------------------------------------------------------

namespace {

// Whether a control has hint text, without building the text.
bool HasHint(const TVelaControl* c)
{
    const std::vector<std::string>& lines = c->HintProp()->Lines();
    // A single empty line counts as no hint, but two or more lines count even when they are all
    // empty.
    return lines.size() > 1 || (lines.size() == 1 && !lines.front().empty());
}

}  // namespace

// The hint control: from the sub-control up to the mouse control, the first with a hint; the
// page itself when nothing is under the mouse.
void TVelaInteraction::UpdateHint()
{
    bool needHint = FToolMode == tmSelect;
    FPanel.DoNeedHint(needHint);
    if (!needHint) {
        FPanel.CancelHint();
        return;
    }
    TVelaControl* h = FMouseSubControl;
    // The walk stops at the mouse control whether or not that has a hint. The page is therefore
    // considered only when there was no control to start from or the parents ran out.
    while (h && h != FMouseControl && !HasHint(h))
        h = h->Parent();
    if (!h && FPanel.ActiveScheme() && FPanel.ActiveScheme()->ContainsPoint(FLastMouse.X, FLastMouse.Y))
        h = FPanel.ActiveScheme();
    if (h && !h->ShowHint())
        h = nullptr;
    // Only a change of hint control cancels the hint, so moving about inside one control leaves it
    // alone.
    if (h != FHintControl) {
        FHintControl = h;
        FPanel.CancelHint();
    }
}

bool TVelaInteraction::HintQuery(std::string& text)
{
    bool isShowHint = FPanel.ShowHint();
    THintInfo info;
    // Without a hint control the default info still goes to DoShowHint, and text and result are
    // taken from whatever info and flag hold after that call.
    if (FHintControl)
        FHintControl->FillHint(info, isShowHint);
    FPanel.DoShowHint(FHintControl, info, isShowHint);
    text = info.HintStr;
    return isShowHint;
}

// --- presses, moves, releases --------------------------------------------------------------------

void TVelaInteraction::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FPanel.SetFocus();
    FLastMouse = {x, y};
    FShift = shift;
    if ((shift & ssDouble) || button == mbMiddle)
        return;
    TPoint p = FPanel.ClientToDoc(FLastMouse);
    if (button == mbLeft) {
        switch (FToolMode) {
        case tmSelect:
            if (!FPanel.EditingEnabled)
                break;
            if (FCreatingClass) {
                if (!FPanel.ActiveScheme() || !FPanel.ActiveLayer())
                    break;
                // The creation and the sizing or point drag that follows are one step; the
                // gesture that follows ends the group (the release does when the press failed).
                if (!FCreationGroup)
                    FCreationGroup = FPanel.History()->BeginPanelGroup(TPanelCreateControlsHistoryGroup::Class());
                FPanel.UnselectAll();
                TVelaControl* c = FPanel.CreateControl(FCreatingClass, p.X, p.Y, 0, 0, nullptr, nullptr, true);
                FPanel.Select(c);
                UpdateLinkTarget();  // where the press is, whatever the last move found
                LinkEndToTarget(c, 0);
                // A connector is drawn by dragging its far end, whatever the point editing.
                if (c == FPanel.EditPointControl() || FCreatingTraits.IsConnector) {
                    TVelaCreationInfo info;
                    info.PointIndex = c->PointTotal() - 1;
                    info.AskIndex = info.PointIndex;
                    c->GetCreationInfo(info);
                    if (info.IsPointEnd && info.PointIndex >= 0 && info.PointIndex < c->PointTotal()) {
                        FPanel.StartPointDrag(c, info.PointIndex, p.X, p.Y);
                        break;
                    }
                }
                if (c->Props().IsReadOnly(c->WidthProp()) && c->Props().IsReadOnly(c->HeightProp()))
                    SetToolMode(tmMoving);
                else
                    SetToolMode(tmCreating);
                break;
            }
            {
                TVelaControl* c = (shift & ssCtrl) ? nullptr : FPanel.ControlAt(x, y);
                if (shift & ssShift) {
                    if (c)
                        c->SetSelected(!c->Selected());
                    else
                        SetToolMode(tmSelecting);  // the band then toggles what it meets
                } else if (shift & ssCtrl) {
                    FPanel.UnselectAll();
                    SetToolMode(tmSelecting);
                } else if (c) {
                    if (!c->Selected()) {
                        FPanel.UnselectAll();
                        FPanel.Select(c);
                    }
                    if (!FPanel.Selection().empty())
                        SetToolMode(tmMoving);
                } else {
                    FPanel.UnselectAll();
                    SetToolMode(tmSelecting);
                }
            }
            break;
        case tmZoom:
            SetToolMode(tmZooming);
            break;
        case tmMoveReady:
            if (!FPanel.Selection().empty())
                SetToolMode(tmMoving);
            break;
        case tmResizeReady:
            if (!FPanel.Selection().empty())
                SetToolMode(tmResizing);
            break;
        case tmPointEdit:
            FPanel.PointEditPress(shift, p);
            break;
        case tmCurveContinue:
            FPanel.ContinueFigure(p);
            break;
        case tmPan:
            SetToolMode(tmPanning);
            break;
        default:
            break;
        }
    }
    UpdateHover();
}

void TVelaInteraction::MouseMove(TShiftState shift, int x, int y)
{
    FLastMouse = {x, y};
    FShift = shift;
    TPoint p = FPanel.ClientToDoc(FLastMouse);
    // The previous state is kept so that the first move after Ctrl is released still refreshes the
    // guide once.
    const bool ctrlBefore = FCtrlInPointEdit;
    FCtrlInPointEdit = FToolMode == tmPointEdit && (shift & ssCtrl);
    // This has to come before the switch, whose cases decide on the marker state found here.
    UpdateHover();
    UpdateHint();
    switch (FToolMode) {
    case tmSelect:
        if (!FPanel.EditingEnabled)
            break;
        // Resize handles win over markers, and markers over continuing a figure. While points are
        // edited a marker belongs to a point, so it does not lead to moving the control.
        FResizeHandle = FPanel.ResizeHandleAt(x, y);
        if (FResizeHandle)
            SetToolMode(tmResizeReady);
        else if (!FPanel.EditPointControl() && FOverMarker)
            SetToolMode(tmMoveReady);
        else if (FPanel.CanContinueAtMouse())
            SetToolMode(tmCurveContinue);
        break;
    case tmSelecting:
    case tmZooming:
    case tmPointSelecting: {
        TRect band = NormalizeRect({FDragOrigin.X, FDragOrigin.Y, p.X, p.Y});
        // The right and bottom edges are exclusive, so they grow by one to take in the end point:
        // from (500, 800) to (200, 300) gives 200, 300, 501, 801.
        ++band.Right;
        ++band.Bottom;
        SetRubberBand(band);
        break;
    }
    case tmMoveReady:
        if (!FOverMarker)
            SetToolMode(tmSelect);
        break;
    case tmMoving:
    case tmPointMoving:
    case tmSegmentMoving:
        DragStep(p, shift);
        break;
    case tmResizeReady:
        FResizeHandle = FPanel.ResizeHandleAt(x, y);
        // The handle may have been reached from tmSelect or from tmPointEdit, and the base mode
        // remembers which.
        if (!FResizeHandle)
            SetToolMode(FBaseToolMode);
        break;
    case tmResizing:
    case tmCreating:
        if (shift & ssLeft)
            ResizeStep(p, shift);
        break;
    case tmPointEdit:
        FResizeHandle = FPanel.ResizeHandleAt(x, y);
        if (FResizeHandle)
            SetToolMode(tmResizeReady);
        else if (FPanel.ShowEditPointGuide && (ctrlBefore != FCtrlInPointEdit || FCtrlInPointEdit))
            FPanel.UpdateMarkers();
        break;
    case tmCurveContinue:
        if (!FPanel.CanContinueAtMouse())
            SetToolMode(FBaseToolMode);
        break;
    case tmPanning:
        PanStep(x, y, shift);
        break;
    default:
        break;
    }
    FPanel.UpdateCursor();
}

void TVelaInteraction::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    (void)button;
    FLastMouse = {x, y};
    FShift = shift;
    const std::vector<TVelaControl*>& selection = FPanel.Selection();
    if (FToolMode == tmCreating && selection.size() == 1) {
        // A click without a drag creates nothing.
        TVelaControl* c = selection.front();
        int32_t least = UnscaleValue(kCreateClickSize, FPanel.Scale());
        if (c->Width() <= least || c->Height() <= least)
            FPanel.DeleteSelected();
    } else if (TVelaControl* c = FPanel.EditPointControl(); FToolMode == tmPointMoving && c && selection.size() == 1) {
        bool allAtZero = true;
        for (int i = 0; i < c->PointTotal() && allAtZero; ++i) {
            TPoint pt;
            c->ReadPoint(i, pt);
            allAtZero = pt.X == 0 && pt.Y == 0;
        }
        if (allAtZero) {
            FPanel.DeleteSelected();
        } else {
            const TSelectedArray& points = FPanel.SelectionPart().PointSelection();
            auto selected = [&points](int i) { return i >= 0 && i < int(points.size()) && points[size_t(i)]; };
            const int last = c->PointTotal() - 1;
            if (selected(0) || selected(last))
                LinkEndToTarget(c, selected(0) ? 0 : last);
        }
    }
    if (FToolMode == tmSelecting || (FToolMode >= tmMoving && FToolMode <= tmSegmentMoving))
        SetToolMode(FBaseToolMode);
    if (FCreationGroup && FToolMode == FBaseToolMode)
        EndGestureGroup();
    else if (FToolMode == tmZooming)
        SetToolMode(tmZoom);
    else if (FToolMode == tmPanning)
        SetToolMode(tmPan);
    UpdateHover();
}

void TVelaInteraction::Click()
{
    // With editing off a press leaves tmSelect unchanged, so the mode test still passes after an
    // ordinary left press.
    if (!FPanel.EditingEnabled && FToolMode == tmSelect && FMouseControl && FMouseControl->Reference())
        FPanel.SetActiveScheme(FMouseControl->Reference());
}

// --- keys and wheel ------------------------------------------------------------------------------

// Ctrl and Shift change cursors and guides without a mouse move: a new shift state replays the
// move at the last mouse position, keeping the buttons that are held.
void TVelaInteraction::KeyChanged(TShiftState shift)
{
    // A repeated key event with the same state stops here and does not replay the move.
    if (shift == FLastShift)
        return;
    // The held buttons are added from the last mouse event, because ResizeStep runs only with
    // ssLeft set: Ctrl pressed during a left drag replays as Ctrl plus left.
    FLastShift = shift;
    // The panel's own move, so that the application hears it as any other.
    FPanel.DoMouseMove(TShiftState(shift | (FShift & (ssLeft | ssRight | ssMiddle))), FLastMouse.X, FLastMouse.Y);
}

bool TVelaInteraction::MouseWheel(TShiftState shift, int delta, int x, int y)
{
    // The application's handler comes first, and true from it suppresses both zooming and
    // scrolling.
    if (FPanel.OnMouseWheel && FPanel.OnMouseWheel(shift, delta, x, y))
        return true;
    if (!(shift & ssCtrl) || delta == 0)
        return false;  // the window scrolls
    // Ctrl and the wheel zoom by a quarter per notch about the point under the mouse, which stays
    // where it is.
    TPoint d = FPanel.ClientToDoc({x, y});
    const int32_t scale = FPanel.Scale();
    // Rounding alone could stall at small scales: 2 * 1.25 is 2.5, which rounds to the even 2, so
    // scale + 1 makes it 3.
    int32_t newScale = delta > 0 ? std::max(scale + 1, RoundHalfEven(scale * 1.25)) : RoundHalfEven(scale / 1.25);
    FPanel.SetScale(newScale);
    // The document point was taken at the old scale. If it now lands at X 120 with the mouse at
    // 100, scrolling 20 further brings it back under the mouse.
    TPoint c = FPanel.DocToClient(d);
    FPanel.SetScrollPos(true, FPanel.ScrollPos(true) + (c.X - x));
    FPanel.SetScrollPos(false, FPanel.ScrollPos(false) + (c.Y - y));
    FPanel.UpdateOrigin();
    FPanel.InvalidateControl(nullptr);
    return true;
}
