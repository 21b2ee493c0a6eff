// The panel's tool modes: what leaving and entering each mode does, the steps of the drags
// (band, move, point and segment, resize and create, pan), the resize handles, the rubber band,
// the frozen pan picture and the two commands the gestures drive (move and resize).
#include "VelaBase/Panel.h"

#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"
#include "platform/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void TVelaPanel::SetCreatingControlClass(TVelaControlClass controlClass)
{
    int cursor = 0;
    bool connector = false;
    if (controlClass) {
        // The class's own answers, from an instance that belongs to no panel. A class that cannot
        // be made raises here and leaves the setting as it was.
        TControlPtr<TVelaControl> probe = controlClass(nullptr, nullptr, nullptr);
        cursor = probe->CreationCursor();
        connector = probe->IsConnectorClass();
    }
    FCreatingClass = controlClass;
    FCreatingCursor = cursor;
    FCreatingConnector = connector;
    UpdateCursor();
}

void TVelaPanel::SetToolMode(TVelaToolMode mode)
{
    if (mode == FToolMode)
        return;
    if (mode == tmSegmentMoving && !FSegmentBezier && !FSegmentHit)
        return;
    TPoint p = ClientToDoc(FLastMouse);
    LeaveToolMode(FToolMode);
    FToolMode = mode;
    EnterToolMode(mode, p);
    UpdateCursor();
    if (OnToolMode)
        OnToolMode(this);
}

void TVelaPanel::LeaveToolMode(TVelaToolMode mode)
{
    switch (mode) {
    case tmSelecting:
        if (!EditPointControl && FActiveScheme) {
            const TRect& band = FRubberBand;
            for (int i = 0; i < FActiveScheme->ChildCount(); ++i) {
                TVelaControl* c = FActiveScheme->Children(i);
                TRect d = c->DocRect(), inter;
                bool inside = d.Left >= band.Left && d.Top >= band.Top && d.Right <= band.Right && d.Bottom <= band.Bottom;
                if (inside || (SelectPartialOverlapped && IntersectRect(inter, d, band)))
                    c->SetSelected(!c->Selected());
            }
        }
        break;
    case tmZooming: {
        int32_t wpx = MulDiv(FRubberBand.Width(), FScale, 100000);
        int32_t hpx = MulDiv(FRubberBand.Height(), FScale, 100000);
        int dx = std::abs(FLastMouse.X - FZoomPress.X), dy = std::abs(FLastMouse.Y - FZoomPress.Y);
        int32_t newScale;
        if ((dx < 3 && dy < 3) || !FZoomIn) {
            newScale = FZoomIn ? FScale * 2 : FScale / 2;
        } else {
            double kx = wpx > 0 ? double(ClientRect().Width()) / wpx : 1.0;
            double ky = hpx > 0 ? double(ClientRect().Height()) / hpx : 1.0;
            // The scale is at most 50000: anything larger is clamped by SetScale anyway.
            newScale = RoundHalfEven(std::min(double(FScale) * std::min(kx, ky), 1e6));
        }
        TRect band = FRubberBand;
        ZoomTo(newScale, &band);
        break;
    }
    case tmMoving:
        FCreating = false;
        break;
    case tmResizing:
    case tmCreating:
        for (TVelaControl* c : std::vector<TVelaControl*>(FSelection))
            c->EndResizeSnapshot();
        FResizeStart.clear();
        FCreating = false;
        break;
    case tmPointMoving:
    case tmSegmentMoving:
        if (EditPointControl)
            EditPointControl->EndPointEditing();
        if (mode == tmPointMoving)
            DraggedPoint = -1;
        FCreating = false;
        break;
    case tmPanning:
        FPanSnapshot.reset();
        InvalidateControl(nullptr);
        break;
    default:
        break;
    }
}

void TVelaPanel::EnterToolMode(TVelaToolMode mode, TPoint p)
{
    switch (mode) {
    case tmSelect:
        SetRubberBand({});
        FBaseToolMode = tmSelect;
        UpdateMarkers();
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
        FZoomPress = FLastMouse;
        SetRubberBand({p.X, p.Y, p.X, p.Y});
        break;
    case tmMoving:
        FAnchor = SelectionRect().TopLeft();
        FMoveAcc = p;
        FDragOrigin = {p.X - FAnchor.X, p.Y - FAnchor.Y};
        break;
    case tmResizing:
    case tmCreating: {
        TRect sel = SelectionRect();
        FResizeStart.clear();
        for (TVelaControl* c : FSelection) {
            c->BeginResizeSnapshot(sel.TopLeft());
            FResizeStart.emplace_back(c, c->DocRect());
        }
        FResizeRect = sel;
        FResizeOrigin = sel.TopLeft();
        FDragOrigin = mode == tmResizing ? p : TPoint{p.X + sel.Width(), p.Y + sel.Height()};
        break;
    }
    case tmPointEdit:
        SetRubberBand({});
        FBaseToolMode = tmPointEdit;
        if (FSelection.size() == 1 && FSelection.front()->PointTotal() > 0) {
            EditPointControl = FSelection.front();
            UpdateMarkers();
        } else {
            UnselectAll();
        }
        break;
    case tmPointMoving:
        if (EditPointControl)
            EditPointControl->BeginPointEditing();
        break;
    case tmSegmentMoving:
        FAnchor = p;
        FDragOrigin = {p.X - FSegmentPos.X, p.Y - FSegmentPos.Y};
        FSegmentPos0 = FSegmentPos;
        if (EditPointControl)
            EditPointControl->BeginPointEditing();
        break;
    case tmPanning:
        FPanStartH = OriginX + FHorzExtraSpace;
        FPanStartV = OriginY + FVertExtraSpace;
        FPanPress = FLastMouse;
        if (FFrostPan) {
            auto snapshot = std::make_unique<TBitmap>();
            if (FrostPanFullDoc) {
                int32_t w = MulDiv(FDocWidth, FScale, 100000) + 2 * FHorzExtraSpace;
                int32_t h = MulDiv(FDocHeight, FScale, 100000) + 2 * FVertExtraSpace;
                snapshot->SetSize(w, h);
                PaintTo(&snapshot->Canvas(), {0, 0, w, h}, {-FHorzExtraSpace, -FVertExtraSpace}, FScale, nullptr,
                        false, false, false, false);
            } else {
                TRect client = ClientRect();
                snapshot->SetSize(client.Width(), client.Height());
                PaintTo(&snapshot->Canvas(), client, {OriginX, OriginY}, FScale, nullptr, false, false, false, false);
            }
            FPanSnapshot = std::move(snapshot);
        }
        break;
    default:
        break;
    }
}

void TVelaPanel::SetFrostPan(bool v)
{
    if (FToolMode != tmPanning)
        FFrostPan = v;
}

bool TVelaPanel::PaintPanSnapshot(TCanvas* canvas, const TRect& paintRect)
{
    if (FToolMode != tmPanning || !FPanSnapshot)
        return false;
    int32_t x = -OriginX - FHorzExtraSpace, y = -OriginY - FVertExtraSpace;
    if (!FrostPanFullDoc) {
        x += FPanStartH;
        y += FPanStartV;
    }
    canvas->Draw(x, y, *FPanSnapshot);
    if (!FrostPanFullDoc) {
        // What the picture does not cover is the panel's own colour.
        const TRect& p = paintRect;
        int32_t r = x + FPanSnapshot->Width(), b = y + FPanSnapshot->Height();
        canvas->Brush.Color = Color;
        canvas->Brush.Style = bsSolid;
        for (const TRect& part : {TRect{p.Left, p.Top, p.Right, y}, TRect{p.Left, y, x, b}, TRect{r, y, p.Right, b},
                                  TRect{p.Left, b, p.Right, p.Bottom}})
            if (!IsRectEmpty(part))
                canvas->FillRect(part);
    }
    return true;
}

// --- resize handles and the rubber band -----------------------------------------------------------

int TVelaPanel::ResizeHandleAt(int x, int y)
{
    std::unique_ptr<TRegion> handles = SelectionMarksRegion();
    if (!handles || !handles->Contains(x, y))
        return 0;
    TRect r = InflateRect(DocToClientRect(SelectionRect()), 6, 6);
    int a = (r.Bottom - r.Top) / 3, b = (r.Right - r.Left) / 3;
    bool notLeft = x >= r.Left + b, notRight = x <= r.Right - b;
    if (y < r.Top + a)
        return !notLeft ? 1 : notRight ? 2 : 3;
    if (y > r.Bottom - a)
        return !notLeft ? 6 : notRight ? 7 : 8;
    return !notLeft ? 4 : !notRight ? 5 : 0;
}

void TVelaPanel::SetRubberBand(const TRect& r)
{
    if (r == FRubberBand)
        return;
    // The band is drawn on its edge pixels; a pixel more around covers the rounding.
    int32_t px = MulDiv(1, 100000, FScale) + 1;
    InvalidateDocRect(InflateRect(FRubberBand, px, px));
    FRubberBand = r;
    InvalidateDocRect(InflateRect(FRubberBand, px, px));
}

// --- drag steps ---------------------------------------------------------------------------------

void TVelaPanel::DragStep(TPoint p, TShiftState shift)
{
    TPoint base;
    switch (FToolMode) {
    case tmPointMoving: {
        if (!EditPointControl || DraggedPoint < 0 || DraggedPoint >= EditPointControl->PointTotal())
            return;
        TRect d = EditPointControl->DocRect();
        EditPointControl->ReadPoint(DraggedPoint, base);
        base = {base.X + d.Left, base.Y + d.Top};
        break;
    }
    case tmSegmentMoving:
        if (!EditPointControl)
            return;
        base = FSegmentPos0;
        break;
    default:
        if (FSelection.empty())
            return;
        base = SelectionRect().TopLeft();
        break;
    }
    TPoint delta = FToolMode == tmMoving ? TPoint{p.X - FMoveAcc.X, p.Y - FMoveAcc.Y}
                                         : TPoint{p.X - FDragOrigin.X - base.X, p.Y - FDragOrigin.Y - base.Y};
    if (FGrid->SnapToGrid()) {
        TRect r = FToolMode == tmMoving ? SelectionRect() : TRect{base.X, base.Y, base.X, base.Y};
        FGrid->Snap(r, delta, 0);
    }
    if (shift & ssCtrl) {
        // One axis only: the one the mouse has gone further along since the gesture began.
        int64_t dy = int64_t(delta.Y) + base.Y - FAnchor.Y, dx = int64_t(delta.X) + base.X - FAnchor.X;
        if (std::llabs(dy) < std::llabs(dx))
            delta.Y = FAnchor.Y - base.Y;
        else
            delta.X = FAnchor.X - base.X;
    }
    if (delta.X == 0 && delta.Y == 0)
        return;
    switch (FToolMode) {
    case tmPointMoving:
        EditPointControl->DragPoint(DraggedPoint, delta, &PointSelection, (shift & ssShift) != 0,
                                    (shift & ssShift) && (shift & ssAlt));
        break;
    case tmSegmentMoving: {
        TPoint d{delta.X + FAnchor.X - FSegmentPos.X, delta.Y + FAnchor.Y - FSegmentPos.Y};
        EditPointControl->DragSegment(FSegmentStart, FSegmentEnd, FSegmentT, d);
        FSegmentPos = {FSegmentPos.X + d.X, FSegmentPos.Y + d.Y};
        break;
    }
    default:
        MoveSelected(delta.X, delta.Y);
        FMoveAcc = {FMoveAcc.X + delta.X, FMoveAcc.Y + delta.Y};
        break;
    }
}

void TVelaPanel::ResizeStep(TPoint p, TShiftState shift)
{
    int handle = FToolMode == tmCreating ? 8 : FResizeHandle;
    int32_t dx = p.X - FDragOrigin.X, dy = p.Y - FDragOrigin.Y;
    // A drag to the right or down covers the pixel under the mouse too.
    if (dx > 0)
        dx += 1000;
    if (dy > 0)
        dy += 1000;
    ResizeSelected(dx, dy, (shift & ssCtrl) != 0, true, handle, true, false);
}

void TVelaPanel::PanStep(int x, int y, TShiftState shift)
{
    if (!ScrollBarVisible(true) && !ScrollBarVisible(false))
        return;
    int dx = x - FPanPress.X, dy = y - FPanPress.Y;
    if (shift & ssCtrl) {
        if (std::abs(dy) < std::abs(dx))
            dy = 0;
        else
            dx = 0;
    }
    SetScrollPos(true, FPanStartH - dx);
    SetScrollPos(false, FPanStartV - dy);
    UpdateOrigin();
}

// --- commands -------------------------------------------------------------------------------------

namespace {

// Closes an update lock on every path.
struct TUpdateLock {
    explicit TUpdateLock(TVelaControl* c) : C(c) { C->LockUpdate(); }
    ~TUpdateLock() { C->UnlockUpdate(); }
    TUpdateLock(const TUpdateLock&) = delete;
    TUpdateLock& operator=(const TUpdateLock&) = delete;
    TVelaControl* C;
};

}  // namespace

void TVelaPanel::MoveSelected(int32_t dx, int32_t dy)
{
    if ((dx == 0 && dy == 0) || FSelection.empty())
        return;
    for (TVelaControl* c : std::vector<TVelaControl*>(FSelection)) {
        if (!dynamic_cast<TVelaCustomScheme*>(c->Parent()))
            continue;
        TUpdateLock lock(c);
        c->SetLeft(c->Left() + dx);
        c->SetTop(c->Top() + dy);
    }
}

void TVelaPanel::ResizeSelected(int32_t dx, int32_t dy, bool keepProportions, bool snap, int handle,
                                bool snapAllSides, bool preferLarger)
{
    if (FSelection.empty() || handle < 1 || handle > 8)
        return;
    // Every control needs its starting rectangle: outside a resize gesture, one is begun here.
    struct TModeRestore {
        TVelaPanel* P;
        TVelaToolMode Mode;
        ~TModeRestore()
        {
            if (P->FToolMode != Mode)
                P->SetToolMode(Mode);
        }
    } restore{this, FToolMode};
    if (FToolMode != tmResizing && FToolMode != tmCreating)
        SetToolMode(tmResizing);
    TRect& r = FResizeRect;
    int32_t w0 = r.Right - r.Left, h0 = r.Bottom - r.Top;
    if (snap && FGrid->SnapToGrid()) {
        const TVelaSnaps sides = SnapBit(snLeft) | SnapBit(snTop) | SnapBit(snRight) | SnapBit(snBottom);
        TVelaSnaps snaps = FGrid->SnapStyle();
        if (snapAllSides)
            snaps = (snaps & SnapBit(snCenter)) ? TVelaSnaps(sides | SnapBit(snCenter)) : (snaps & sides) ? sides : snaps;
        TPoint d{dx, dy};
        FGrid->DoSnap(NormalizeRect(r), d, FGrid->HorzSize(), FGrid->VertSize(), 0, 0, handle, snaps);
        dx = d.X;
        dy = d.Y;
    }
    if (handle == 2 || handle == 7)
        dx = 0;
    if (handle == 4 || handle == 5)
        dy = 0;
    const int sx = (handle == 1 || handle == 4 || handle == 6) ? -1 : 1;
    const int sy = handle <= 3 ? -1 : 1;
    int64_t W = std::llabs(w0) + int64_t(dx) * sx, H = std::llabs(h0) + int64_t(dy) * sy;
    if (keepProportions) {
        int64_t wp = h0 == 0 ? H : std::llabs(RoundHalfEven64(double(w0) / h0 * double(H)));
        int64_t hp = w0 == 0 ? W : std::llabs(RoundHalfEven64(double(h0) / w0 * double(W)));
        if (preferLarger == (std::llabs(H) < hp)) {
            H = H < 0 ? -hp : hp;
            dy = int32_t((H - std::llabs(h0)) * sy);
        } else {
            W = W < 0 ? -wp : wp;
            dx = int32_t((W - std::llabs(w0)) * sx);
        }
    }
    // A handle dragged past the opposite edge turns the rectangle over; the stored rectangle keeps
    // that turn for the following steps.
    if ((W < 0) != (w0 < 0)) {
        std::swap(r.Left, r.Right);
        w0 = -w0;
    }
    if ((H < 0) != (h0 < 0)) {
        std::swap(r.Top, r.Bottom);
        h0 = -h0;
    }
    TRect n;
    if (W >= 0) {
        n.Left = r.Left + (sx == -1 ? dx : 0);
    } else {
        W = -W;
        n.Left = int32_t(r.Right + (sx == -1 ? std::llabs(w0) : -W));
    }
    n.Right = int32_t(n.Left + W);
    if (H >= 0) {
        n.Top = r.Top + (sy == -1 ? dy : 0);
    } else {
        H = -H;
        n.Top = int32_t(r.Bottom + (sy == -1 ? std::llabs(h0) : -H));
    }
    n.Bottom = int32_t(n.Top + H);
    const double kx = w0 == 0 ? 1.0 : double(n.Right - n.Left) / std::llabs(w0);
    const double ky = h0 == 0 ? 1.0 : double(n.Bottom - n.Top) / std::llabs(h0);
    const int32_t refW = std::abs(w0), refH = std::abs(h0);
    for (auto it = FResizeStart.rbegin(); it != FResizeStart.rend(); ++it) {
        TVelaControl* c = it->first;
        if (c->Layer() && c->Layer()->ReadOnly())
            continue;
        TRect s = OffsetRect(it->second, -FResizeOrigin.X, -FResizeOrigin.Y);
        if (w0 < 0) {
            int32_t sw = s.Width();
            s.Right = refW - s.Left;
            s.Left = s.Right - sw;
        }
        if (h0 < 0) {
            int32_t sh = s.Height();
            s.Bottom = refH - s.Top;
            s.Top = s.Bottom - sh;
        }
        TRect placed{RoundHalfEven(s.Left * kx) + n.Left, RoundHalfEven(s.Top * ky) + n.Top,
                     RoundHalfEven(s.Right * kx) + n.Left, RoundHalfEven(s.Bottom * ky) + n.Top};
        c->PlaceAt(placed);
    }
}

void TVelaPanel::DeleteSelected()
{
    // Each control leaves the selection as it is freed; one that is already on its way out is
    // only unselected.
    while (!FSelection.empty()) {
        TVelaControl* c = FSelection.back();
        c->Free();
        if (!FSelection.empty() && FSelection.back() == c)
            Unselect(c);
    }
}

bool TVelaPanel::StartPointDrag(TVelaControl* control, int index, int32_t x, int32_t y)
{
    if (!control)
        return false;
    EditPointControl = control;
    TRect d = control->DocRect();
    TPoint pt;
    if (index >= 0 && index < control->PointTotal())
        control->ReadPoint(index, pt);
    FAnchor = {d.Left + pt.X, d.Top + pt.Y};
    FDragOrigin = {x - FAnchor.X, y - FAnchor.Y};
    DraggedPoint = index;
    if (PointSelection.size() != size_t(std::max(0, control->PointTotal())))
        PointSelection.assign(size_t(std::max(0, control->PointTotal())), 0);
    if (index >= 0 && index < int(PointSelection.size()) && control->ReadPointType(index) != ptControl)
        PointSelection[size_t(index)] = 1;
    SetToolMode(tmPointMoving);
    return true;
}
