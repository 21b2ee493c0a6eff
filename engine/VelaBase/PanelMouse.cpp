// The panel and the mouse: the control under the mouse, the markers and segment under it, the
// connector link target, hints, clicks that follow scheme references, presses, moves, releases,
// keys and the wheel. The modes the gestures pass through are in PanelTools.cpp.
#include "VelaBase/Panel.h"

#include "VelaBase/Grid.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cstdlib>

// --- the control under the mouse --------------------------------------------------------------

void TVelaPanel::SetMouseControl(TVelaControl* control, TVelaControl* subControl)
{
    if (control == MouseControl && (subControl == MouseSubControl || (!subControl && control == MouseSubControl)))
        return;
    MouseControl = control;
    MouseSubControl = control && subControl ? subControl : control;
    DoMouseControlChange();
}

void TVelaPanel::DoMouseControlChange()
{
    if (OnMouseControlChange)
        OnMouseControlChange(this);
}

TVelaControl* TVelaPanel::ControlAt(int x, int y) { return FActiveScheme ? FActiveScheme->ChildAt(x, y) : nullptr; }

void TVelaPanel::ForgetInteractionControl(TVelaControl* control)
{
    if (control == MouseControl) {
        MouseControl = nullptr;
        MouseSubControl = nullptr;
    } else if (control == MouseSubControl) {
        MouseSubControl = MouseControl;
    }
    if (control == FHintControl) {
        FHintControl = nullptr;
        CancelHint();
    }
    if (control == LinkTarget.Control) {
        LinkTarget.Control = nullptr;
        LinkTarget.Index = -1;
    }
    if (control == EditPointControl) {
        EditPointControl = nullptr;
        PointSelection.clear();
        DraggedPoint = -1;
        FSegmentHit = FSegmentBezier = false;
    }
    std::erase_if(FResizeStart, [control](const auto& e) { return e.first == control; });
}

namespace {

bool IsDragMode(TVelaToolMode m)
{
    switch (m) {
    case tmSelecting:
    case tmZooming:
    case tmMoving:
    case tmResizing:
    case tmCreating:
    case tmPointMoving:
    case tmSegmentMoving:
    case tmPanning:
        return true;
    default:
        return false;
    }
}

// Whether (x, y) lies in the marker square around c: from c - 4 to c + 5, right and bottom
// edges excluded.
bool InMarker(TPoint c, int x, int y) { return x >= c.X - 4 && x < c.X + 5 && y >= c.Y - 4 && y < c.Y + 5; }

}  // namespace

void TVelaPanel::UpdateHover()
{
    if (IsDragMode(FToolMode)) {
        // The mouse control stays as it was during a drag; the link target follows the mouse.
        UpdateLinkTarget();
        return;
    }
    const int x = FLastMouse.X, y = FLastMouse.Y;
    // Markers. Up to 20 of them count exactly; beyond that they form one bounding rectangle,
    // refined here to the marker itself only when the mouse is inside it.
    FOverMarker = false;
    FHoverPoint = -1;
    FSegmentHit = FSegmentBezier = false;
    if (EditPointControl) {
        TVelaControl* c = EditPointControl;
        TRect d = c->DocRect();
        TPoint local = ClientToDoc(FLastMouse);
        local = {local.X - d.Left, local.Y - d.Top};
        int n = c->PointTotal(), markers = 0;
        TRect bounds{};
        for (int i = 0; i < n; ++i) {
            if (c->ReadPointType(i) == ptControl)
                continue;
            TPoint pt;
            c->ReadPoint(i, pt);
            TPoint cp = DocToClient({pt.X + d.Left, pt.Y + d.Top});
            ++markers;
            UnionRect(bounds, bounds, {cp.X - 4, cp.Y - 4, cp.X + 5, cp.Y + 5});
            if (!FOverMarker && InMarker(cp, x, y)) {
                FOverMarker = true;
                FHoverPoint = i;
            }
        }
        if (markers > 20 && PtInRect(bounds, FLastMouse)) {
            int32_t h = MulDiv(5, 100000, FScale) / 2;
            FOverMarker = false;
            FHoverPoint = -1;
            for (int i = 0; i < n && !FOverMarker; ++i) {
                if (c->ReadPointType(i) == ptControl)
                    continue;
                TPoint pt;
                c->ReadPoint(i, pt);
                FOverMarker = std::abs(local.X - pt.X) <= h && std::abs(local.Y - pt.Y) <= h;
                FHoverPoint = FOverMarker ? i : -1;
            }
        }
        if (FToolMode == tmPointEdit) {
            TPoint nearest;
            FSegmentHit = c->NearestPathSegment(local, FSegmentStart, FSegmentEnd, FSegmentT, nearest);
            FSegmentBezier = FSegmentHit && FSegmentStart >= 0 && FSegmentStart < n - 1 &&
                             c->ReadPointType(FSegmentStart + 1) == ptControl;
            FSegmentPos = {nearest.X + d.Left, nearest.Y + d.Top};
        }
    } else if (!FSelection.empty()) {
        const bool exact = FSelection.size() <= 20;
        for (TVelaControl* c : FSelection) {
            if (!c->AnchorVisible)
                continue;
            TPoint a;
            c->GetAnchor(a);
            // Edges included in the refined square (anchor - 2 .. anchor + 3).
            if (exact ? InMarker(a, x, y) : (x >= a.X - 2 && x <= a.X + 3 && y >= a.Y - 2 && y <= a.Y + 3)) {
                FOverMarker = true;
                break;
            }
        }
    }
    // The mouse control and, inside it, the direct child under the mouse.
    TVelaControl* top = ControlAt(x, y);
    TVelaControl* sub = top;
    if (top)
        for (int i = top->ChildCount() - 1; i >= 0; --i) {
            TVelaControl* c = top->Children(i);
            if (c->Visible() && c->ContainsPoint(x, y)) {
                sub = c;
                break;
            }
        }
    SetMouseControl(top, sub);
    UpdateLinkTarget();
}

// The connector link point under the mouse, while a connector end is being placed.
void TVelaPanel::UpdateLinkTarget()
{
    bool search = false;
    if (FCreatingClass && FCreatingConnector)
        search = true;
    else if (FToolMode == tmCreating && !FSelection.empty() && FSelection.front()->IsConnectorClass())
        search = true;
    else if (FToolMode == tmPointMoving && EditPointControl && EditPointControl->IsConnectorClass()) {
        int n = EditPointControl->PointTotal(), selected = 0, which = -1;
        for (int i = 0; i < int(PointSelection.size()); ++i)
            if (PointSelection[size_t(i)]) {
                ++selected;
                which = i;
            }
        search = selected == 1 && (which == 0 || which == n - 1);
    }
    TVelaControl* found = nullptr;
    int foundIndex = -1;
    TPoint foundPoint;
    if (search && FActiveScheme) {
        TRect s = FActiveScheme->DocRect();
        TPoint m = ClientToDoc(FLastMouse);
        m = {m.X - s.Left, m.Y - s.Top};
        int32_t half = MulDiv(16, 100000, FScale) / 2;
        TRect square{m.X - half, m.Y - half, m.X + half, m.Y + half};
        int64_t best = 0;
        for (int i = 0; i < FActiveScheme->ChildCount(); ++i) {
            TVelaControl* c = FActiveScheme->Children(i);
            if (c->IsConnectorClass() || c == EditPointControl || c->LinkPointPosCount() <= 0)
                continue;
            TRect b, inter;
            c->GetPaintBounds(c->Left(), c->Top(), b);
            if (!IntersectRect(inter, NormalizeRect(b), square))
                continue;
            for (int k = 0; k < c->LinkPointPosCount(); ++k) {
                TPoint lp;
                c->GetLinkPointPos(k, lp);
                lp = {lp.X + c->Left(), lp.Y + c->Top()};
                if (lp.X < square.Left || lp.X > square.Right || lp.Y < square.Top || lp.Y > square.Bottom)
                    continue;
                int64_t dx = int64_t(lp.X) - m.X, dy = int64_t(lp.Y) - m.Y, d2 = dx * dx + dy * dy;
                if (!found || d2 < best) {
                    found = c;
                    foundIndex = k;
                    foundPoint = {lp.X + s.Left, lp.Y + s.Top};
                    best = d2;
                }
            }
        }
    }
    if (foundIndex == LinkTarget.Index && found == LinkTarget.Control)
        return;
    auto invalidateMarker = [this] {
        if (LinkTarget.Index < 0 || !HasWindow())
            return;
        TPoint c = DocToClient(LinkTarget.Point);
        InvalidateRect({c.X - 4, c.Y - 4, c.X + 5, c.Y + 5});
    };
    invalidateMarker();
    LinkTarget.Control = found;
    LinkTarget.Index = foundIndex;
    LinkTarget.Point = foundPoint;
    invalidateMarker();
}

// --- hints ---------------------------------------------------------------------------------------

void TVelaPanel::DoNeedHint(bool& isNeedHint)
{
    if (OnNeedHint)
        OnNeedHint(this, isNeedHint);
}

void TVelaPanel::DoShowHint(TVelaControl* hintControl, THintInfo& hintInfo, bool& isShowHint)
{
    if (OnShowHint)
        OnShowHint(this, hintControl, hintInfo, isShowHint);
}

namespace {

// Whether a control has hint text, without building the text.
bool HasHint(const TVelaControl* c)
{
    const std::vector<std::string>& lines = c->HintProp()->Lines();
    return lines.size() > 1 || (lines.size() == 1 && !lines.front().empty());
}

}  // namespace

// The hint control: from the sub-control up to the mouse control, the first with a hint; the
// page itself when nothing is under the mouse.
void TVelaPanel::UpdateHint()
{
    bool needHint = FToolMode == tmSelect;
    DoNeedHint(needHint);
    if (!needHint) {
        CancelHint();
        return;
    }
    TVelaControl* h = MouseSubControl;
    while (h && h != MouseControl && !HasHint(h))
        h = h->Parent();
    if (!h && FActiveScheme && FActiveScheme->ContainsPoint(FLastMouse.X, FLastMouse.Y))
        h = FActiveScheme;
    if (h && !h->ShowHint())
        h = nullptr;
    if (h != FHintControl) {
        FHintControl = h;
        CancelHint();
    }
}

bool TVelaPanel::DoHintQuery(int x, int y, std::string& text)
{
    (void)x, (void)y;
    bool isShowHint = ShowHint();
    THintInfo info;
    if (FHintControl)
        FHintControl->FillHint(info, isShowHint);
    DoShowHint(FHintControl, info, isShowHint);
    text = info.HintStr;
    return isShowHint;
}

// --- presses, moves, releases --------------------------------------------------------------------

void TVelaPanel::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    SetFocus();
    FLastMouse = {x, y};
    FShift = shift;
    if ((shift & ssDouble) || button == mbMiddle) {
        TScrollingWinControl::DoMouseDown(button, shift, x, y);
        return;
    }
    TPoint p = ClientToDoc(FLastMouse);
    if (button == mbLeft) {
        switch (FToolMode) {
        case tmSelect:
            if (!EditingEnabled)
                break;
            if (FCreatingClass) {
                if (!FActiveScheme || !FActiveLayer)
                    break;
                FCreating = true;
                UnselectAll();
                TVelaControl* c = CreateControl(FCreatingClass, p.X, p.Y, 0, 0, nullptr, nullptr, true);
                Select(c);
                TLinkPointProp* linkA = nullptr;
                TLinkPointProp* linkB = nullptr;
                c->GetConnectorLinks(linkA, linkB);
                if (linkA && LinkTarget.Index >= 0) {
                    linkA->SetLinkPoint(LinkTarget.Point);
                    linkA->SetLinked(LinkTarget.Control, nullptr);
                }
                if (c == EditPointControl) {
                    TVelaCreationInfo info;
                    info.PointIndex = c->PointTotal() - 1;
                    info.AskIndex = info.PointIndex;
                    c->GetCreationInfo(info);
                    if (info.IsPointEnd && info.PointIndex >= 0 && info.PointIndex < c->PointTotal()) {
                        StartPointDrag(c, info.PointIndex, p.X, p.Y);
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
                TVelaControl* c = (shift & ssCtrl) ? nullptr : ControlAt(x, y);
                if (shift & ssShift) {
                    if (c)
                        c->SetSelected(!c->Selected());
                    else
                        SetToolMode(tmSelecting);  // the band then toggles what it meets
                } else if (shift & ssCtrl) {
                    UnselectAll();
                    SetToolMode(tmSelecting);
                } else if (c) {
                    if (!c->Selected()) {
                        UnselectAll();
                        Select(c);
                    }
                    if (!FSelection.empty())
                        SetToolMode(tmMoving);
                } else {
                    UnselectAll();
                    SetToolMode(tmSelecting);
                }
            }
            break;
        case tmZoom:
            SetToolMode(tmZooming);
            break;
        case tmMoveReady:
            if (!FSelection.empty())
                SetToolMode(tmMoving);
            break;
        case tmResizeReady:
            if (!FSelection.empty())
                SetToolMode(tmResizing);
            break;
        case tmPointEdit:
            PointEditPress(shift, p);
            break;
        case tmCurveContinue:
            ContinueFigure(p);
            break;
        case tmPan:
            SetToolMode(tmPanning);
            break;
        default:
            break;
        }
    }
    UpdateHover();
    TScrollingWinControl::DoMouseDown(button, shift, x, y);
}

void TVelaPanel::DoMouseMove(TShiftState shift, int x, int y)
{
    FLastMouse = {x, y};
    FShift = shift;
    TPoint p = ClientToDoc(FLastMouse);
    const bool ctrlBefore = FCtrlInPointEdit;
    FCtrlInPointEdit = FToolMode == tmPointEdit && (shift & ssCtrl);
    UpdateHover();
    UpdateHint();
    switch (FToolMode) {
    case tmSelect:
        if (!EditingEnabled)
            break;
        FResizeHandle = ResizeHandleAt(x, y);
        if (FResizeHandle)
            SetToolMode(tmResizeReady);
        else if (!EditPointControl && FOverMarker)
            SetToolMode(tmMoveReady);
        else if (CanContinueAtMouse())
            SetToolMode(tmCurveContinue);
        break;
    case tmSelecting:
    case tmZooming:
    case tmPointSelecting: {
        TRect band = NormalizeRect({FDragOrigin.X, FDragOrigin.Y, p.X, p.Y});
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
        FResizeHandle = ResizeHandleAt(x, y);
        if (!FResizeHandle)
            SetToolMode(FBaseToolMode);
        break;
    case tmResizing:
    case tmCreating:
        if (shift & ssLeft)
            ResizeStep(p, shift);
        break;
    case tmPointEdit:
        FResizeHandle = ResizeHandleAt(x, y);
        if (FResizeHandle)
            SetToolMode(tmResizeReady);
        else if (ShowEditPointGuide && (ctrlBefore != FCtrlInPointEdit || FCtrlInPointEdit))
            UpdateMarkers();
        break;
    case tmCurveContinue:
        if (!CanContinueAtMouse())
            SetToolMode(FBaseToolMode);
        break;
    case tmPanning:
        PanStep(x, y, shift);
        break;
    default:
        break;
    }
    UpdateCursor();
    TScrollingWinControl::DoMouseMove(shift, x, y);
}

void TVelaPanel::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FLastMouse = {x, y};
    FShift = shift;
    if (FToolMode == tmCreating && FSelection.size() == 1) {
        // A click without a drag creates nothing.
        TVelaControl* c = FSelection.front();
        int32_t least = MulDiv(2, 100000, FScale);
        if (c->Width() <= least || c->Height() <= least)
            DeleteSelected();
    } else if (FToolMode == tmPointMoving && EditPointControl && FSelection.size() == 1) {
        TVelaControl* c = EditPointControl;
        bool allAtZero = true;
        for (int i = 0; i < c->PointTotal() && allAtZero; ++i) {
            TPoint pt;
            c->ReadPoint(i, pt);
            allAtZero = pt.X == 0 && pt.Y == 0;
        }
        if (allAtZero) {
            DeleteSelected();
        } else if (c->IsConnectorClass() && LinkTarget.Index >= 0) {
            TLinkPointProp* linkA = nullptr;
            TLinkPointProp* linkB = nullptr;
            c->GetConnectorLinks(linkA, linkB);
            int last = c->PointTotal() - 1;
            auto selected = [this](int i) { return i >= 0 && i < int(PointSelection.size()) && PointSelection[size_t(i)]; };
            TLinkPointProp* link = selected(0) ? linkA : selected(last) ? linkB : nullptr;
            if (link) {
                link->SetLinkPoint(LinkTarget.Point);
                link->SetLinked(LinkTarget.Control, nullptr);
            }
        }
    }
    if (FToolMode == tmSelecting || (FToolMode >= tmMoving && FToolMode <= tmSegmentMoving))
        SetToolMode(FBaseToolMode);
    else if (FToolMode == tmZooming)
        SetToolMode(tmZoom);
    else if (FToolMode == tmPanning)
        SetToolMode(tmPan);
    UpdateHover();
    TScrollingWinControl::DoMouseUp(button, shift, x, y);
}

void TVelaPanel::DoClick()
{
    if (!EditingEnabled && FToolMode == tmSelect && MouseControl && MouseControl->Reference())
        SetActiveScheme(MouseControl->Reference());
    TScrollingWinControl::DoClick();
}

// --- keys and wheel ------------------------------------------------------------------------------

// Ctrl and Shift change cursors and guides without a mouse move: a new shift state replays the
// move at the last mouse position, keeping the buttons that are held.
void TVelaPanel::DoKeyDown(int& key, TShiftState shift)
{
    if (shift != FLastShift) {
        FLastShift = shift;
        DoMouseMove(TShiftState(shift | (FShift & (ssLeft | ssRight | ssMiddle))), FLastMouse.X, FLastMouse.Y);
    }
    TScrollingWinControl::DoKeyDown(key, shift);
}

void TVelaPanel::DoKeyUp(int& key, TShiftState shift)
{
    if (shift != FLastShift) {
        FLastShift = shift;
        DoMouseMove(TShiftState(shift | (FShift & (ssLeft | ssRight | ssMiddle))), FLastMouse.X, FLastMouse.Y);
    }
    TScrollingWinControl::DoKeyUp(key, shift);
}

bool TVelaPanel::DoMouseWheel(TShiftState shift, int delta, int x, int y)
{
    if (OnMouseWheel && OnMouseWheel(shift, delta, x, y))
        return true;
    if (!(shift & ssCtrl) || delta == 0)
        return false;  // the window scrolls
    // Ctrl and the wheel zoom by a quarter per notch about the point under the mouse, which stays
    // where it is.
    TPoint d = ClientToDoc({x, y});
    int32_t newScale = delta > 0 ? std::max(FScale + 1, RoundHalfEven(FScale * 1.25)) : RoundHalfEven(FScale / 1.25);
    SetScale(newScale);
    TPoint c = DocToClient(d);
    SetScrollPos(true, ScrollPos(true) + (c.X - x));
    SetScrollPos(false, ScrollPos(false) + (c.Y - y));
    UpdateOrigin();
    InvalidateControl(nullptr);
    return true;
}
