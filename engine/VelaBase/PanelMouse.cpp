// The panel's interaction: the control under the mouse, hints, clicks that follow scheme
// references, cursors, tool modes with their gestures (select, move, zoom, pan), keys and wheel.
#include "VelaBase/Panel.h"

#include "VelaBase/Grid.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"
#include "platform/Region.h"

#include <cmath>
#include <cstdlib>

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

void TVelaPanel::UpdateHover()
{
    switch (FToolMode) {
    case tmSelecting:
    case tmZooming:
    case tmMoving:
    case tmResizing:
    case tmCreating:
    case tmPointMoving:
    case tmSegmentMoving:
    case tmPanning:
        return;  // the mouse control stays as it was during a drag
    default:
        break;
    }
    TVelaControl* top = ControlAt(FLastMouse.X, FLastMouse.Y);
    TVelaControl* sub = top;
    if (top)
        for (int i = top->ChildCount() - 1; i >= 0; --i) {
            TVelaControl* c = top->Children(i);
            if (c->Visible() && c->ContainsPoint(FLastMouse.X, FLastMouse.Y)) {
                sub = c;
                break;
            }
        }
    SetMouseControl(top, sub);
}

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

// The hint of the control under the mouse: the nearest control from the sub-control up to the
// mouse control that has a hint, or the scheme itself.
static void UpdateHint(TVelaPanel& panel, TVelaControl*& hintControl, TPoint mouse, bool& changed)
{
    TVelaControl* h = panel.MouseSubControl;
    while (h && h != panel.MouseControl && h->Hint().empty())
        h = h->Parent();
    if (!h && panel.ActiveScheme()) {
        TPoint d = panel.ClientToDoc(mouse);
        TRect s{0, 0, panel.DocWidth(), panel.DocHeight()};
        if (PtInRect(s, d))
            h = panel.ActiveScheme();
    }
    if (h && !h->ShowHint())
        h = nullptr;
    changed = h != hintControl;
    hintControl = h;
}

void TVelaPanel::SetToolMode(TVelaToolMode mode)
{
    if (mode == FToolMode)
        return;
    TPoint p = ClientToDoc(FLastMouse);
    // Leave the current mode.
    switch (FToolMode) {
    case tmSelecting:
        if (!EditPointControl && FActiveScheme) {
            for (int i = 0; i < FActiveScheme->ChildCount(); ++i) {
                TVelaControl* c = FActiveScheme->Children(i);
                TRect d = c->DocRect(), inter;
                bool inside = d.Left >= RubberBand.Left && d.Top >= RubberBand.Top && d.Right <= RubberBand.Right &&
                              d.Bottom <= RubberBand.Bottom;
                if (inside || (SelectPartialOverlapped && IntersectRect(inter, d, RubberBand)))
                    c->SetSelected(!c->Selected());
            }
        }
        break;
    case tmZooming: {
        int32_t wpx = MulDiv(RubberBand.Width(), FScale, 100000), hpx = MulDiv(RubberBand.Height(), FScale, 100000);
        int dx = std::abs(FLastMouse.X - FPressPoint.X), dy = std::abs(FLastMouse.Y - FPressPoint.Y);
        int32_t newScale;
        bool zoomIn = !(KeyState() & ssCtrl) && !(FLastShift & ssCtrl);
        if ((dx < 3 && dy < 3) || !zoomIn) {
            newScale = zoomIn ? FScale * 2 : FScale / 2;
        } else {
            double kx = wpx > 0 ? double(ClientRect().Width()) / wpx : 1.0;
            double ky = hpx > 0 ? double(ClientRect().Height()) / hpx : 1.0;
            newScale = RoundHalfEven(FScale * std::min(kx, ky));
        }
        TRect band = RubberBand;
        RubberBand = {};
        ZoomTo(newScale, &band);
        break;
    }
    case tmPanning:
        InvalidateControl(nullptr);
        break;
    default:
        break;
    }
    FToolMode = mode;
    // Enter the new one.
    switch (mode) {
    case tmSelect:
        FBaseToolMode = tmSelect;
        RubberBand = {};
        break;
    case tmZoom:
        RubberBand = {};
        break;
    case tmSelecting:
    case tmPointSelecting:
        FPressPoint = FLastMouse;
        RubberBand = {p.X, p.Y, p.X, p.Y};
        break;
    case tmZooming:
        FPressPoint = FLastMouse;
        RubberBand = {p.X, p.Y, p.X, p.Y};
        break;
    case tmMoving:
        FPressPoint = FLastMouse;
        break;
    case tmPanning:
        FPanStartH = OriginX + FHorzExtraSpace;
        FPanStartV = OriginY + FVertExtraSpace;
        FPressPoint = FLastMouse;
        break;
    case tmPointEdit:
        FBaseToolMode = tmPointEdit;
        break;
    default:
        break;
    }
    UpdateCursor();
    if (OnToolMode)
        OnToolMode(this);
}

void TVelaPanel::UpdateCursor()
{
    int cursor = crDefault;
    switch (FToolMode) {
    case tmSelect:
    case tmCreating:
        if (!EditingEnabled && MouseControl && MouseControl->Reference())
            cursor = crHandPoint;
        break;
    case tmZoom:
    case tmZooming:
        cursor = (KeyState() & ssCtrl) ? 14 : 13;
        break;
    case tmMoveReady:
    case tmMoving:
        cursor = crSizeAll;
        break;
    case tmPan:
        cursor = 15;
        break;
    case tmPanning:
        cursor = 16;
        break;
    case tmCurveContinue:
        cursor = 17;
        break;
    case tmPointEdit:
    case tmPointSelecting:
        cursor = 1;
        break;
    case tmPointMoving:
    case tmSegmentMoving:
        cursor = 5;
        break;
    default:
        break;
    }
    if (OnUpdateCursor)
        OnUpdateCursor(this, cursor);
    if (cursor != Cursor())
        SetCursor(cursor);
}

void TVelaPanel::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    SetFocus();
    FLastMouse = {x, y};
    if ((shift & ssDouble) || button == mbMiddle) {
        TScrollingWinControl::DoMouseDown(button, shift, x, y);
        return;
    }
    if (button == mbLeft) {
        switch (FToolMode) {
        case tmSelect:
            if (EditingEnabled) {
                TVelaControl* c = (shift & ssCtrl) ? nullptr : ControlAt(x, y);
                if (shift & ssShift) {
                    if (c)
                        c->SetSelected(!c->Selected());
                    else
                        SetToolMode(tmSelecting);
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
            FLastShift = shift;
            SetToolMode(tmZooming);
            break;
        case tmMoveReady:
            if (!FSelection.empty())
                SetToolMode(tmMoving);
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
    TPoint prev = FLastMouse;
    FLastMouse = {x, y};
    TPoint p = ClientToDoc(FLastMouse);
    UpdateHover();
    // Hints.
    bool needHint = FToolMode == tmSelect;
    DoNeedHint(needHint);
    if (needHint) {
        bool changed = false;
        UpdateHint(*this, FHintControl, FLastMouse, changed);
        if (changed)
            CancelHint();
    } else {
        CancelHint();
    }
    switch (FToolMode) {
    case tmSelecting:
    case tmZooming:
    case tmPointSelecting: {
        TPoint o = ClientToDoc(FPressPoint);
        TRect old = RubberBand;
        RubberBand = NormalizeRect({o.X, o.Y, p.X, p.Y});
        if (RubberBand.Right > RubberBand.Left || true)
            ++RubberBand.Right;
        ++RubberBand.Bottom;
        InvalidateDocRect(InflateRect(old, MulDiv(2, 100000, FScale), MulDiv(2, 100000, FScale)));
        InvalidateDocRect(InflateRect(RubberBand, MulDiv(2, 100000, FScale), MulDiv(2, 100000, FScale)));
        break;
    }
    case tmMoving: {
        TPoint a = ClientToDoc(prev), b = p;
        TPoint d{b.X - a.X, b.Y - a.Y};
        if (d.X != 0 || d.Y != 0)
            for (TVelaControl* c : std::vector<TVelaControl*>(FSelection)) {
                c->LockUpdate();
                c->SetLeft(c->Left() + d.X);
                c->SetTop(c->Top() + d.Y);
                c->UnlockUpdate();
            }
        break;
    }
    case tmPanning:
        if (ScrollBarVisible(true) || ScrollBarVisible(false)) {
            int dx = x - FPressPoint.X, dy = y - FPressPoint.Y;
            if (shift & ssCtrl) {
                if (std::abs(dy) < std::abs(dx))
                    dy = 0;
                else
                    dx = 0;
            }
            SetScrollPos(true, FPanStartH - dx);
            SetScrollPos(false, FPanStartV - dy);
            UpdateOrigin();
            InvalidateControl(nullptr);
        }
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
    switch (FToolMode) {
    case tmSelecting:
    case tmMoving:
    case tmResizing:
    case tmCreating:
    case tmPointSelecting:
    case tmPointMoving:
    case tmSegmentMoving:
        SetToolMode(FBaseToolMode);
        break;
    case tmZooming:
        FLastShift = shift;
        SetToolMode(tmZoom);
        break;
    case tmPanning:
        SetToolMode(tmPan);
        break;
    default:
        break;
    }
    UpdateHover();
    TScrollingWinControl::DoMouseUp(button, shift, x, y);
}

bool TVelaPanel::DoMouseWheel(TShiftState shift, int delta, int x, int y)
{
    if (OnMouseWheel && OnMouseWheel(shift, delta, x, y))
        return true;
    if (shift & ssCtrl) {
        // Zoom about the point under the mouse: it stays where it is.
        TPoint d = ClientToDoc({x, y});
        int32_t newScale = delta > 0 ? FScale * 5 / 4 + 1 : FScale * 4 / 5;
        SetScale(newScale);
        TPoint c = DocToClient(d);
        SetScrollPos(true, ScrollPos(true) + (c.X - x));
        SetScrollPos(false, ScrollPos(false) + (c.Y - y));
        UpdateOrigin();
        InvalidateControl(nullptr);
        return true;
    }
    return false;  // the scroll area scrolls
}

void TVelaPanel::DoKeyDown(int& key, TShiftState shift)
{
    if (shift != FLastShift) {
        FLastShift = shift;
        DoMouseMove(shift, FLastMouse.X, FLastMouse.Y);
    }
    TScrollingWinControl::DoKeyDown(key, shift);
}

void TVelaPanel::DoKeyUp(int& key, TShiftState shift)
{
    if (shift != FLastShift) {
        FLastShift = shift;
        DoMouseMove(shift, FLastMouse.X, FLastMouse.Y);
    }
    TScrollingWinControl::DoKeyUp(key, shift);
}

void TVelaPanel::DoClick()
{
    if (!EditingEnabled && FToolMode == tmSelect && MouseControl && MouseControl->Reference())
        SetActiveScheme(MouseControl->Reference());
    TScrollingWinControl::DoClick();
}
