// The panel's view: scale and zoom, the origin and scroll bars with extra space, the paint
// pipeline through an off-screen bitmap, frame, shadow, space fill, overlays and invalidation.
#include "VelaBase/Panel.h"

#include "VelaAlpha/AlphaBuffer.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"
#include "platform/Region.h"

#include <algorithm>

// --- scale, origin, scrolling ----------------------------------------------------------------

void TVelaPanel::SetScale(int32_t v)
{
    if (InPaint)
        return;
    if (FAutoZoom) {
        int32_t dw = FDocWidth / 1000, dh = FDocHeight / 1000;
        if (dw != 0 && dh != 0)
            v = std::min(ClientRect().Width() * 100 / dw, ClientRect().Height() * 100 / dh);
    }
    v = std::clamp<int32_t>(v, 1, 50000);
    if (v == FScale)
        return;
    FScale = v;
    UpdateScrollBars();
    InvalidateControl(nullptr);
    DoNotify(nullptr, nkScaleChanged);
}

void TVelaPanel::SetAutoZoom(bool v)
{
    if (v == FAutoZoom)
        return;
    FAutoZoom = v;
    if (v)
        SetScale(FScale - 1);  // the automatic value replaces it
}

void TVelaPanel::ZoomTo(int32_t newScale, const TRect* r)
{
    TPoint c;
    if (r)
        c = {r->Left + (r->Right - r->Left) / 2, r->Top + (r->Bottom - r->Top) / 2};
    else
        c = ClientToDoc({ClientRect().Width() / 2, ClientRect().Height() / 2});
    SetScale(newScale);
    int32_t cx = MulDiv(c.X, FScale, 100000), cy = MulDiv(c.Y, FScale, 100000);
    SetScrollPos(true, FHorzExtraSpace + cx - ClientRect().Width() / 2);
    SetScrollPos(false, FVertExtraSpace + cy - ClientRect().Height() / 2);
    UpdateOrigin();
    InvalidateControl(nullptr);
}

void TVelaPanel::FitClientToDocument()
{
    if (!HandleAllocated())
        return;
    SetScrollBarsShown(false);
    SetClientSize(FDocWidth / 1000, FDocHeight / 1000);
    SetScrollBarsShown(true);
}

void TVelaPanel::UpdateScrollBars()
{
    if (InPaint)
        return;
    int32_t w = MulDiv(FDocWidth, FScale, 100000), h = MulDiv(FDocHeight, FScale, 100000);
    SetScrollRange(true, w + 2 * FHorzExtraSpace, 10);
    SetScrollRange(false, h + 2 * FVertExtraSpace, 10);
    UpdateOrigin();
}

void TVelaPanel::UpdateOrigin()
{
    if (InPaint)
        return;
    int32_t w = MulDiv(FDocWidth, FScale, 100000), h = MulDiv(FDocHeight, FScale, 100000);
    TRect client = ClientRect();
    if (HandleAllocated()) {
        OriginX = ScrollBarVisible(true) ? ScrollPos(true) - FHorzExtraSpace : (w - client.Width()) / 2;
        OriginY = ScrollBarVisible(false) ? ScrollPos(false) - FVertExtraSpace : (h - client.Height()) / 2;
    }
    TRect v;
    v.Left = MulDiv(OriginX, 100000, FScale);
    v.Top = MulDiv(OriginY, 100000, FScale);
    v.Right = v.Left + MulDiv(client.Width(), 100000, FScale);
    v.Bottom = v.Top + MulDiv(client.Height(), 100000, FScale);
    if (v != FVisibleDocRect) {
        FVisibleDocRect = v;
        DoNotify(nullptr, nkViewMoved);
    }
}

void TVelaPanel::SetHorzExtraSpace(int32_t v)
{
    if (v == FHorzExtraSpace)
        return;
    FHorzExtraSpace = v;
    UpdateScrollBars();
}

void TVelaPanel::SetVertExtraSpace(int32_t v)
{
    if (v == FVertExtraSpace)
        return;
    FVertExtraSpace = v;
    UpdateScrollBars();
}

void TVelaPanel::DoResize()
{
    if (FAutoZoom)
        SetScale(0);
    UpdateScrollBars();
    if (OnResize)
        OnResize();
}

void TVelaPanel::DoScroll(bool) { UpdateOrigin(); }

// --- conversions -------------------------------------------------------------------------------

TPoint TVelaPanel::DocToClient(TPoint p) const
{
    return {MulDiv(p.X, FScale, 100000) - OriginX, MulDiv(p.Y, FScale, 100000) - OriginY};
}

TPoint TVelaPanel::ClientToDoc(TPoint p) const
{
    return {MulDiv(p.X + OriginX, 100000, FScale), MulDiv(p.Y + OriginY, 100000, FScale)};
}

TRect TVelaPanel::DocToClientRect(const TRect& r) const
{
    return {MulDiv(r.Left, FScale, 100000) - OriginX, MulDiv(r.Top, FScale, 100000) - OriginY,
            MulDiv(r.Right, FScale, 100000) - OriginX, MulDiv(r.Bottom, FScale, 100000) - OriginY};
}

TRect TVelaPanel::ClientToDocRect(const TRect& r) const
{
    TPoint a = ClientToDoc(r.TopLeft()), b = ClientToDoc(r.BottomRight());
    return {a.X, a.Y, b.X, b.Y};
}

TVelaPaintContext TVelaPanel::GetPaintContext() const
{
    TVelaPaintContext c;
    c.Canvas = PaintCanvas;
    c.OriginX = OriginX;
    c.OriginY = OriginY;
    c.Scale = FScale;
    c.PaintRect = CurrentPaintRect;
    c.PaintWidth = PaintWidth;
    c.PaintHeight = PaintHeight;
    c.ForExport = ForExport;
    c.DeviceFlag1 = DeviceFlag1;
    c.DeviceFlag2 = DeviceFlag2;
    return c;
}

void TVelaPanel::SetPaintContext(const TVelaPaintContext& c)
{
    PaintCanvas = c.Canvas;
    OriginX = c.OriginX;
    OriginY = c.OriginY;
    FScale = c.Scale;
    CurrentPaintRect = c.PaintRect;
    PaintWidth = c.PaintWidth;
    PaintHeight = c.PaintHeight;
    ForExport = c.ForExport != 0;
    DeviceFlag1 = c.DeviceFlag1;
    DeviceFlag2 = c.DeviceFlag2;
}

// --- painting ------------------------------------------------------------------------------------

void TVelaPanel::DoPaint(const TRect& u)
{
    int w = u.Width(), h = u.Height();
    if (w <= 0 || h <= 0)
        return;
    if (!FOffscreen || FOffscreenMaxW < w || FOffscreenMaxH < h) {
        // The bitmap grows and is kept for the next paint.
        FOffscreenMaxW = std::max(FOffscreenMaxW, w);
        FOffscreenMaxH = std::max(FOffscreenMaxH, h);
        FOffscreen = std::make_unique<TBitmap>(FOffscreenMaxW, FOffscreenMaxH);
    }
    InPaint = true;
    FUpdateRect = u;
    struct Guard {
        TVelaPanel* P;
        ~Guard()
        {
            P->FUpdateRect = {};
            P->InPaint = false;
        }
    } guard{this};
    TCanvas& canvas = FOffscreen->Canvas();
    TRect area{0, 0, w, h};
    canvas.SelectClipRgn(nullptr);
    canvas.IntersectClipRect(area);
    PaintTo(&canvas, area, {OriginX + u.Left, OriginY + u.Top}, FScale, nullptr, false, false, false, false);
    canvas.SelectClipRgn(nullptr);
    DrawToWindow(*FOffscreen, area, u.TopLeft());
}

bool TVelaPanel::NeedDocFrame() const
{
    if (!ShowDocFrame)
        return false;
    bool painting = FPaintList.InUse();
    int32_t ox = painting ? FSavedOriginX : OriginX, oy = painting ? FSavedOriginY : OriginY;
    return !InPaint || FHorzExtraSpace > 0 || FVertExtraSpace > 0 || ox < 0 || oy < 0;
}

void TVelaPanel::PaintTo(TCanvas* canvas, const TRect& paintRect, TPoint origin, int32_t scale, TVelaControl* control,
                         bool clip, bool childrenOnly, bool selectedOnly, bool forExport, bool deviceFlag1,
                         bool deviceFlag2)
{
    if (FDestroying || !canvas)
        return;
    TVelaPaintContext* entry = FPaintList.Save(canvas);
    bool outermost = entry->Outermost != 0;
    TPoint oldBrushOrigin = canvas->BrushOrigin();
    std::unique_ptr<TRegion> oldClip;
    bool clipped = false;
    auto restore = [&] {
        if (clipped)
            canvas->SelectClipRgn(oldClip.get());
        canvas->SetBrushOrigin(oldBrushOrigin);
        FPaintList.Restore(entry);
        if (outermost) {
            OriginX = FSavedOriginX;
            OriginY = FSavedOriginY;
            FScale = FSavedScale;
            CurrentPaintRect = {};
            PaintWidth = PaintHeight = 0;
            ForExport = false;
            DeviceFlag1 = DeviceFlag2 = 0;
        }
    };
    try {
        ForExport = forExport;
        if (outermost) {
            FSavedOriginX = OriginX;
            FSavedOriginY = OriginY;
            FSavedScale = FScale;
        }
        PaintCanvas = canvas;
        CurrentPaintRect = paintRect;
        PaintWidth = paintRect.Width();
        PaintHeight = paintRect.Height();
        DeviceFlag1 = deviceFlag1;
        DeviceFlag2 = deviceFlag2;
        OriginX = origin.X - paintRect.Left;
        OriginY = origin.Y - paintRect.Top;
        FScale = std::clamp<int32_t>(scale, 1, 50000);
        canvas->SetBrushOrigin({-OriginX, -OriginY});
        int32_t docW = MulDiv(FDocWidth, FScale, 100000), docH = MulDiv(FDocHeight, FScale, 100000);
        if (!forExport && outermost && PaintPanSnapshot(canvas, paintRect)) {
            restore();
            return;
        }
        bool frame = !SchemeBkStretch && NeedDocFrame();
        if (!forExport) {
            canvas->Brush.Color = Color;
            canvas->Brush.Style = bsSolid;
            canvas->FillRect(paintRect);
        }
        TRect clipRect;
        bool useClip = false;
        if (DocClipping) {
            clipRect = OffsetRect({0, 0, docW, docH}, -OriginX, -OriginY);
            useClip = true;
        }
        if (clip) {
            if (useClip)
                IntersectRect(clipRect, clipRect, paintRect);
            else
                clipRect = paintRect;
            useClip = true;
        }
        if (useClip) {
            oldClip = canvas->GetClipRgn();
            clipped = true;
            TRegion r = TRegion::FromRect(clipRect);
            if (oldClip)
                r.Combine(*oldClip, RGN_AND);
            canvas->SelectClipRgn(&r);
        }
        if (!forExport && frame) {
            if (DocShadowColor != clNone) {
                canvas->Brush.Color = DocShadowColor;
                canvas->Brush.Style = bsSolid;
                canvas->FillRect(OffsetRect({5, docH + 1, docW + 6, docH + 6}, -OriginX, -OriginY));
                canvas->FillRect(OffsetRect({docW + 1, 5, docW + 6, docH + 6}, -OriginX, -OriginY));
            }
            if (DocFrameColor != clNone) {
                canvas->Pen.Color = DocFrameColor;
                canvas->Pen.Style = psSolid;
                canvas->Pen.Width = 1;
                canvas->Pen.Mode = pmCopy;
                canvas->Brush.Style = bsClear;
                canvas->Rectangle(OffsetRect({-1, -1, docW + 1, docH + 1}, -OriginX, -OriginY));
            }
        }
        PaintDocument(canvas, control, childrenOnly, selectedOnly);
        if (!forExport && DocSpaceFill) {
            canvas->Brush = DocSpaceBrush;
            canvas->Pen.Style = psClear;
            canvas->Pen.Mode = pmCopy;
            const TRect& p = paintRect;
            int32_t docRight = docW - OriginX, docBottom = docH - OriginY;
            for (const TRect& r : {TRect{p.Left, p.Top, p.Right + 1, 1 - OriginY},
                                   TRect{p.Left, -OriginY, 1 - OriginX, docBottom + 1},
                                   TRect{docRight, -OriginY, p.Right + 1, docBottom + 1},
                                   TRect{p.Left, docBottom, p.Right + 1, p.Bottom + 1}})
                canvas->FillRect(r);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TVelaPanel::PaintDocument(TCanvas* canvas, TVelaControl* control, bool childrenOnly, bool selectedOnly)
{
    if (OnPaintScheme)
        OnPaintScheme(this, canvas, dynamic_cast<TVelaCustomScheme*>(control), childrenOnly, selectedOnly);
    if (selectedOnly) {
        TVelaCustomScheme* scheme = dynamic_cast<TVelaCustomScheme*>(control);
        if (!scheme && control)
            scheme = control->ParentScheme();
        if (!scheme)
            scheme = FActiveScheme;
        if (!scheme)
            return;
        TPaintOrder order;
        scheme->BuildPaintOrder(order);
        for (const auto& ref : order.LayerRefs)
            for (int i = ref.First; i >= 0; i = order.Items[size_t(i)].Next) {
                TVelaControl* c = order.Items[size_t(i)].Control;
                if (IsSelected(c)) {
                    TRect d = c->DocRect();
                    c->PaintTree(canvas, d.Left, d.Top);
                }
            }
        return;
    }
    if (!control || control->Owner() != this)
        control = FActiveScheme;
    if (!control && FSchemes->ChildCount() > 0)
        control = FSchemes->Children(0);
    if (!control)
        return;
    TRect d = control->DocRect();
    if (!childrenOnly) {
        control->PaintTree(canvas, d.Left, d.Top);
    } else if (auto* scheme = dynamic_cast<TVelaCustomScheme*>(control)) {
        TPaintOrder order;
        scheme->BuildPaintOrder(order);
        for (const auto& ref : order.LayerRefs)
            for (int i = ref.First; i >= 0; i = order.Items[size_t(i)].Next) {
                TVelaControl* c = order.Items[size_t(i)].Control;
                TRect cd = c->DocRect();
                c->PaintTree(canvas, cd.Left, cd.Top);
            }
    } else {
        for (int i = 0; i < control->ChildCount(); ++i) {
            TVelaControl* c = control->Children(i);
            c->PaintTree(canvas, d.Left + c->Left(), d.Top + c->Top());
        }
    }
    if (!ForExport) {
        if (EditingEnabled) {
            PaintEditPoints(canvas);
            PaintLinkTarget(canvas);
            PaintSelectionMarks(canvas);
        }
        PaintRubberBand(canvas);
    }
}

TRect TVelaPanel::SelectionRect() const
{
    TRect r{};
    for (TVelaControl* c : FSelection)
        UnionRect(r, r, c->DocRect());
    return r;
}

void TVelaPanel::PaintEditPoints(TCanvas* canvas)
{
    canvas->Pen.Mode = pmNotXor;
    canvas->Pen.Color = clBlack;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Width = 1;
    canvas->Brush.Style = bsClear;
    if (EditPointControl) {
        TRect d = EditPointControl->DocRect();
        TPoint at = DocToClient(d.TopLeft());
        TPointArray pts;
        EditPointControl->GetScaledPoints(at.X, at.Y, pts, FScale);
        for (size_t i = 0; i < pts.size(); ++i) {
            if (EditPointControl->ReadPointType(int(i)) == ptControl)
                continue;
            canvas->Rectangle(pts[i].X - 2, pts[i].Y - 2, pts[i].X + 3, pts[i].Y + 3);
        }
    } else {
        for (TVelaControl* c : FSelection) {
            if (!c->AnchorVisible)
                continue;
            TPoint a;
            c->GetAnchor(a);
            canvas->Rectangle(a.X - 2, a.Y - 2, a.X + 3, a.Y + 3);
        }
    }
    canvas->Pen.Mode = pmCopy;
}

void TVelaPanel::PaintLinkTarget(TCanvas* canvas)
{
    if (LinkTarget.Index < 0)
        return;
    canvas->Brush.Style = bsClear;
    canvas->Pen.Mode = pmNotXor;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Color = RGB(0, 0, 255);
    canvas->Pen.Width = 1;
    TPoint p = DocToClient(LinkTarget.Point);
    const int a = 7;
    int x = p.X - a / 2, y = p.Y - a / 2;
    canvas->MoveTo(x + 1, y);
    canvas->LineTo(x + a - 1, y);
    canvas->MoveTo(x + a - 1, y + 1);
    canvas->LineTo(x + a - 1, y + a - 1);
    canvas->MoveTo(x + 1, y + a - 1);
    canvas->LineTo(x + a - 1, y + a - 1);
    canvas->MoveTo(x, y + 1);
    canvas->LineTo(x, y + a - 1);
    canvas->Pen.Mode = pmCopy;
}

std::unique_ptr<TRegion> TVelaPanel::SelectionMarksRegion()
{
    TRect sel = SelectionRect();
    if (IsRectEmpty(sel))
        return nullptr;
    if (HideSelection && !Focused())
        return nullptr;
    TRect r = InflateRect(DocToClientRect(sel), 8, 8);
    int hw = (r.Right - r.Left - 6) / 2, hh = (r.Bottom - r.Top - 6) / 2;
    const TPoint corners[8] = {{r.Left, r.Top},           {r.Left + hw, r.Top},     {r.Right - 6, r.Top},
                               {r.Left, r.Top + hh},      {r.Right - 6, r.Top + hh}, {r.Right - 6, r.Bottom - 6},
                               {r.Left + hw, r.Bottom - 6}, {r.Left, r.Bottom - 6}};
    auto region = std::make_unique<TRegion>(TRegion::FromRect({0, 0, 0, 0}));
    // Squares that overlap on a tiny selection cancel out.
    for (const TPoint& c : corners)
        region->Combine(TRegion::FromRect({c.X, c.Y, c.X + 6, c.Y + 6}), RGN_XOR);
    return region;
}

void TVelaPanel::PaintSelectionMarks(TCanvas* canvas)
{
    if (std::unique_ptr<TRegion> r = SelectionMarksRegion())
        canvas->InvertRgn(*r);
}

void TVelaPanel::PaintRubberBand(TCanvas* canvas)
{
    if (RubberBand().Width() < 2 || RubberBand().Height() < 2)
        return;
    canvas->Brush.Color = clWhite;
    canvas->Brush.Style = bsSolid;
    canvas->DrawFocusRect(DocToClientRect(RubberBand()));
}

void TVelaPanel::PaintPlaceholder(TCanvas* canvas, TVelaControl* control)
{
    canvas->Pen.Color = clBlack;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Width = 1;
    canvas->Brush.Style = bsClear;
    TRect r = control->PaintRect();
    canvas->Rectangle(r);
    if (r.Width() >= 2 && r.Height() >= 2) {
        canvas->MoveTo(r.Left, r.Top);
        canvas->LineTo(r.Right - 1, r.Bottom - 1);
        canvas->MoveTo(r.Right - 1, r.Top);
        canvas->LineTo(r.Left, r.Bottom - 1);
    }
}

// --- invalidation -----------------------------------------------------------------------------

void TVelaPanel::InvalidateDocRect(const TRect& r)
{
    if (!HandleAllocated() || IsRectEmpty(r))
        return;
    InvalidateRect(DocToClientRect(r));
}

bool TVelaPanel::InvalidateControl(TVelaControl* control)
{
    if (!HandleAllocated())
        return false;
    if (!control) {
        Invalidate();
        return true;
    }
    if (control->UpdateCount() > 0)
        return false;
    bool onShown = control->Parent() == FSchemes || (FActiveScheme && control->ParentScheme() == FActiveScheme);
    if (!onShown)
        return false;
    TRect d = control->DocRect();
    TRect b;
    control->GetPaintBounds(d.Left, d.Top, b);
    // One pixel more around: pens and antialiased text reach the edge pixels.
    InvalidateRect(InflateRect(DocToClientRect(NormalizeRect(b)), 1, 1));
    return true;
}
