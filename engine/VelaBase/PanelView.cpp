// The panel's view: scale and zoom, the origin and scroll bars with extra space, the paint
// pipeline through an off-screen bitmap, frame, shadow, space fill, overlays and invalidation.
#include "VelaBase/PanelView.h"

#include "VelaAlpha/AlphaBuffer.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"
#include "platform/Region.h"

#include <algorithm>

// Maps the document to window pixels through a scale and an origin, and paints it. Changes of
// scale, extra space or window size run through UpdateScrollBars to UpdateOrigin, which derives
// the origin and the visible document rectangle. PaintWindow has PaintTo draw into an off-screen
// bitmap. PaintTo puts its own origin and scale into the same fields that the conversions read,
// paints background, frame, document and marks, and restores the fields afterwards. For this
// reason FInPaint holds off changes of scale and origin while the window is painted. Invalidation
// goes the other way and turns document rectangles into window areas.
TVelaView::TVelaView(TVelaPanel& panel) : FPanel(panel)
{
    // FAlphaBuffer is a plain pointer for use; the ownership stays with FOwnAlphaBuffer.
    FOwnAlphaBuffer = std::make_unique<TAlphaBuffer>();
    FAlphaBuffer = FOwnAlphaBuffer.get();
}

TVelaView::~TVelaView() = default;

// --- scale, origin, scrolling ----------------------------------------------------------------

void TVelaView::SetScale(int32_t v)
{
    // During a window paint FScale holds the value of the paint and is put back at its end, so a
    // change made here would be lost.
    if (FInPaint)
        return;
    // With automatic zoom the passed value is replaced by the largest scale at which both sides
    // fit. A document of 210000 x 297000 in a window of 420 x 297 pixels gives 200 and 100, so 100
    // is used. A side below 1000 units would divide by zero, and the passed value stays.
    if (FAutoZoom) {
        int32_t dw = FPanel.DocWidth() / 1000, dh = FPanel.DocHeight() / 1000;
        if (dw != 0 && dh != 0)
            v = std::min(FPanel.ClientRect().Width() * 100 / dw, FPanel.ClientRect().Height() * 100 / dh);
    }
    v = std::clamp<int32_t>(v, 1, 50000);
    if (v == FScale)
        return;
    FScale = v;
    // The scroll ranges and the origin depend on the new scale, so they are brought up to date
    // before the listeners are told.
    UpdateScrollBars();
    FPanel.InvalidateControl(nullptr);
    FPanel.DoNotify(nullptr, nkScaleChanged);
}

void TVelaView::SetAutoZoom(bool v)
{
    if (v == FAutoZoom)
        return;
    FAutoZoom = v;
    if (v)
        SetScale(FScale - 1);  // the automatic value replaces it
}

// Sets the scale and puts the middle of r, or without r the middle of the window, back in the
// middle of the window.
void TVelaView::ZoomTo(int32_t newScale, const TRect* r)
{
    // The centre is worked out before SetScale, as ClientToDoc needs the old scale and origin.
    TPoint c;
    if (r)
        c = {r->Left + (r->Right - r->Left) / 2, r->Top + (r->Bottom - r->Top) / 2};
    else
        c = ClientToDoc({FPanel.ClientRect().Width() / 2, FPanel.ClientRect().Height() / 2});
    SetScale(newScale);
    // FScale and not newScale: SetScale may have clamped the value or replaced it by the automatic
    // one.
    int32_t cx = ScaleValue(c.X, FScale), cy = ScaleValue(c.Y, FScale);
    // With an extra space of 50, the centre at pixel 1000 and a window 800 wide, the position is
    // 650. The origin is then 600, and pixel 1000 falls on 400, the middle.
    FPanel.SetScrollPos(true, FHorzExtraSpace + cx - FPanel.ClientRect().Width() / 2);
    FPanel.SetScrollPos(false, FVertExtraSpace + cy - FPanel.ClientRect().Height() / 2);
    UpdateOrigin();
    FPanel.InvalidateControl(nullptr);
}

void TVelaView::FitClientToDocument()
{
    if (!FPanel.HandleAllocated())
        return;
    // The bars are hidden while the size is set, so that they take no room from the client area.
    // One pixel for 1000 units is the size that automatic zoom counts as scale 100.
    FPanel.SetScrollBarsShown(false);
    FPanel.SetClientSize(FPanel.DocWidth() / 1000, FPanel.DocHeight() / 1000);
    FPanel.SetScrollBarsShown(true);
}

void TVelaView::UpdateScrollBars()
{
    if (FInPaint)
        return;
    int32_t w = ScaleValue(FPanel.DocWidth(), FScale), h = ScaleValue(FPanel.DocHeight(), FScale);
    // The extra space counts twice, before and after the document.
    FPanel.SetScrollRange(true, w + 2 * FHorzExtraSpace, 10);
    FPanel.SetScrollRange(false, h + 2 * FVertExtraSpace, 10);
    UpdateOrigin();
}

void TVelaView::UpdateOrigin()
{
    if (FInPaint)
        return;
    int32_t w = ScaleValue(FPanel.DocWidth(), FScale), h = ScaleValue(FPanel.DocHeight(), FScale);
    TRect client = FPanel.ClientRect();
    if (TVelaPanel& p = FPanel; p.HandleAllocated()) {
        // With a scroll bar the origin follows it and is negative inside the leading extra space.
        // Without one the document is centred: 400 pixels in a window of 600 give an origin of
        // -100, so it starts at pixel 100. Before the window exists the origin is left alone.
        FOriginX = p.ScrollBarVisible(true) ? p.ScrollPos(true) - FHorzExtraSpace : (w - client.Width()) / 2;
        FOriginY = p.ScrollBarVisible(false) ? p.ScrollPos(false) - FVertExtraSpace : (h - client.Height()) / 2;
    }
    TRect v;
    v.Left = UnscaleValue(FOriginX, FScale);
    v.Top = UnscaleValue(FOriginY, FScale);
    v.Right = v.Left + UnscaleValue(client.Width(), FScale);
    v.Bottom = v.Top + UnscaleValue(client.Height(), FScale);
    // Callers may run this as often as they like; listeners hear of it only when the visible part
    // has changed.
    if (v != FVisibleDocRect) {
        FVisibleDocRect = v;
        FPanel.DoNotify(nullptr, nkViewMoved);
    }
}

void TVelaView::SetHorzExtraSpace(int32_t v)
{
    if (v == FHorzExtraSpace)
        return;
    // Both the scroll range and the origin contain the extra space, so both are derived again.
    FHorzExtraSpace = v;
    UpdateScrollBars();
}

void TVelaView::SetVertExtraSpace(int32_t v)
{
    if (v == FVertExtraSpace)
        return;
    FVertExtraSpace = v;
    UpdateScrollBars();
}

void TVelaView::WindowResized()
{
    // The zero is only a placeholder that automatic zoom replaces. The scroll bars are updated in
    // any case, since the window can change its size without changing the scale.
    if (FAutoZoom)
        SetScale(0);
    UpdateScrollBars();
}

// --- conversions -------------------------------------------------------------------------------

// Beyond the 32-bit range the conversions saturate: at a high zoom a far corner of a control stays
// far outside the window instead of folding onto -1 (MulDiv's answer to an overflow).
static int32_t DocToClientValue(int32_t v, int32_t scale, int32_t origin)
{
    // Scaled and shifted in 64 bits and narrowed once at the end, so a large value that the origin
    // brings back into range is still exact.
    return SaturateToInt32(ScaleValueWide(v, scale) - origin);
}

static int32_t ClientToDocValue(int32_t v, int32_t origin, int32_t scale)
{
    return SaturateToInt32(UnscaleValueWide(SaturateToInt32(int64_t(v) + origin), scale));
}

TPoint TVelaView::DocToClient(TPoint p) const
{
    return {DocToClientValue(p.X, FScale, FOriginX), DocToClientValue(p.Y, FScale, FOriginY)};
}

TPoint TVelaView::ClientToDoc(TPoint p) const
{
    return {ClientToDocValue(p.X, FOriginX, FScale), ClientToDocValue(p.Y, FOriginY, FScale)};
}

TRect TVelaView::DocToClientRect(const TRect& r) const
{
    // Each edge is converted by itself, not as a position and a size. Two rectangles that share an
    // edge in the document therefore share it in pixels too.
    return {DocToClientValue(r.Left, FScale, FOriginX), DocToClientValue(r.Top, FScale, FOriginY),
            DocToClientValue(r.Right, FScale, FOriginX), DocToClientValue(r.Bottom, FScale, FOriginY)};
}

// The document area behind the pixels being painted, made rather too large than too small: two
// pixels are added on each side before the conversion.
TRect TVelaView::CurrentPaintDocRect() const
{
    // Truncated, so within one unit of the exact value: a unit of room is kept on the far sides.
    const int32_t scale = std::max<int32_t>(FScale, 1);
    // The pixel value comes in as 64 bits, since it is multiplied before the division. The scale
    // was raised to at least 1, so it cannot divide by zero.
    auto toDoc = [scale](int64_t pixels) { return SaturateToInt32(pixels * kScaleDivisor / scale); };
    const TRect& a = FCurrentPaintRect;
    return {toDoc(int64_t(a.Left) + FOriginX - 2), toDoc(int64_t(a.Top) + FOriginY - 2),
            SaturateToInt32(int64_t(toDoc(int64_t(a.Right) + FOriginX + 2)) + 1),
            SaturateToInt32(int64_t(toDoc(int64_t(a.Bottom) + FOriginY + 2)) + 1)};
}

TRect TVelaView::ClientToDocRect(const TRect& r) const
{
    TPoint a = ClientToDoc(r.TopLeft()), b = ClientToDoc(r.BottomRight());
    return {a.X, a.Y, b.X, b.Y};
}

// Copies the paint state that SetPaintContext writes back. A field added to one must be added to
// the other, or a nested paint would leave it changed.
TVelaPaintContext TVelaView::GetPaintContext() const
{
    TVelaPaintContext c;
    c.Canvas = FPaintCanvas;
    c.OriginX = FOriginX;
    c.OriginY = FOriginY;
    c.Scale = FScale;
    c.PaintRect = FCurrentPaintRect;
    c.PaintWidth = FPaintWidth;
    c.PaintHeight = FPaintHeight;
    c.ForExport = FForExport;
    c.DeviceFlag1 = FDeviceFlag1;
    c.DeviceFlag2 = FDeviceFlag2;
    return c;
}

// Moves the paint state so that the painted area starts at (0, 0) of another canvas. With the
// origin at 100 and the area's left at 40 the origin becomes 140: document pixel 200, so far at
// 100, lands on 60. FSaved keeps the state from before.
TVelaView::TAreaAtCorner::TAreaAtCorner(TVelaView& view, TCanvas* canvas) : FView(view), FSaved(view.GetPaintContext())
{
    TVelaPaintContext c = FSaved;
    const int32_t dx = c.PaintRect.Left, dy = c.PaintRect.Top;
    c.Canvas = canvas;
    c.OriginX = SaturateToInt32(int64_t(c.OriginX) + dx);
    c.OriginY = SaturateToInt32(int64_t(c.OriginY) + dy);
    c.PaintRect = OffsetRect(c.PaintRect, -dx, -dy);
    view.SetPaintContext(c);
    // Patterns keep lining up with those painted on the target.
    if (canvas)
        canvas->SetBrushOrigin({-c.OriginX, -c.OriginY});
}

// Sets the fields directly: no limits, scroll bars or notices, because these values belong to a
// paint and not to the view the user sees.
void TVelaView::SetPaintContext(const TVelaPaintContext& c)
{
    FPaintCanvas = c.Canvas;
    FOriginX = c.OriginX;
    FOriginY = c.OriginY;
    FScale = c.Scale;
    FCurrentPaintRect = c.PaintRect;
    FPaintWidth = c.PaintWidth;
    FPaintHeight = c.PaintHeight;
    FForExport = c.ForExport != 0;
    FDeviceFlag1 = c.DeviceFlag1;
    FDeviceFlag2 = c.DeviceFlag2;
}

// --- painting ------------------------------------------------------------------------------------

void TVelaView::PaintWindow(const TRect& u)
{
    // The bitmap is only as large as the part to be repainted needs, not as large as the window.
    int w = u.Width(), h = u.Height();
    if (w <= 0 || h <= 0)
        return;
    if (!FOffscreen || FOffscreenMaxW < w || FOffscreenMaxH < h) {
        // The bitmap grows and is kept for the next paint.
        FOffscreenMaxW = std::max(FOffscreenMaxW, w);
        FOffscreenMaxH = std::max(FOffscreenMaxH, h);
        FOffscreen = std::make_unique<TBitmap>(FOffscreenMaxW, FOffscreenMaxH);
    }
    TFlagScope inPaint(FInPaint);
    TCanvas& canvas = FOffscreen->Canvas();
    TRect area{0, 0, w, h};
    canvas.SelectClipRgn(nullptr);
    // The kept bitmap can be larger than this area, and painting outside it would be wasted.
    canvas.IntersectClipRect(area);
    // The origin is moved by the area's corner, so that bitmap pixel (0, 0) shows what belongs at
    // the corner of u.
    PaintTo(&canvas, area, {FOriginX + u.Left, FOriginY + u.Top}, FScale, nullptr, false, false, false, false);
    canvas.SelectClipRgn(nullptr);
    FPanel.DrawToWindow(*FOffscreen, area, u.TopLeft());
}

bool TVelaView::NeedDocFrame() const
{
    if (!FPanel.ShowDocFrame)
        return false;
    // While PaintTo runs, FOriginX and FOriginY describe the painted area; whether the document's
    // edge is in view depends on the saved origin of the window.
    bool painting = FPaintList.InUse();
    int32_t ox = painting ? FSavedOriginX : FOriginX, oy = painting ? FSavedOriginY : FOriginY;
    // A window paint needs the frame when there is extra space or a negative origin, as it lies
    // just outside the document. Other paints get it whenever ShowDocFrame is set.
    return !FInPaint || FHorzExtraSpace > 0 || FVertExtraSpace > 0 || ox < 0 || oy < 0;
}

// Paints the document so that the pixel given by origin falls on the upper left corner of
// paintRect. Calls may be nested: each saves the state it finds, and the outermost one also keeps
// the view's own origin and scale.
void TVelaView::PaintTo(TCanvas* canvas, const TRect& paintRect, TPoint origin, int32_t scale, TVelaControl* control,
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
    // The canvas and the view get back their state on every way out.
    TScopeEnd restore([&] {
        // Touched only if this call has set a clip. Without an earlier region, null removes the
        // clipping again.
        if (clipped)
            canvas->SelectClipRgn(oldClip.get());
        canvas->SetBrushOrigin(oldBrushOrigin);
        FPaintList.Restore(entry);
        // Comes after Restore, so that the view's own values are the ones that remain.
        if (outermost) {
            FOriginX = FSavedOriginX;
            FOriginY = FSavedOriginY;
            FScale = FSavedScale;
            FCurrentPaintRect = {};
            FPaintWidth = FPaintHeight = 0;
            FForExport = false;
            FDeviceFlag1 = FDeviceFlag2 = 0;
        }
    });
    FForExport = forExport;
    if (outermost) {
        // Only the outermost call may save these; a nested one would store the values of the paint
        // around it as the view's own.
        FSavedOriginX = FOriginX;
        FSavedOriginY = FOriginY;
        FSavedScale = FScale;
    }
    FPaintCanvas = canvas;
    FCurrentPaintRect = paintRect;
    FPaintWidth = paintRect.Width();
    FPaintHeight = paintRect.Height();
    FDeviceFlag1 = deviceFlag1;
    FDeviceFlag2 = deviceFlag2;
    // With origin 100 and the area starting at 40 this gives 60, and document pixel 100 is drawn
    // at 40.
    FOriginX = origin.X - paintRect.Left;
    FOriginY = origin.Y - paintRect.Top;
    // Not through SetScale, which would change the scroll bars and send notices for what may be a
    // picture at another scale.
    FScale = std::clamp<int32_t>(scale, 1, 50000);
    // Brush patterns are tied to the document, so neighbouring areas painted at different times
    // meet without a seam.
    canvas->SetBrushOrigin({-FOriginX, -FOriginY});
    int32_t docW = ScaleValue(FPanel.DocWidth(), FScale), docH = ScaleValue(FPanel.DocHeight(), FScale);
    // The frozen picture stands in only for an outermost paint that is not an export. The early
    // return still runs the restoring above.
    if (!forExport && outermost && FPanel.Interaction().PaintPanSnapshot(canvas, paintRect))
        return;
    bool frame = !FPanel.SchemeBkStretch && NeedDocFrame();
    // An export gets no background, frame, shadow or space fill; what is on the canvas stays
    // there.
    if (!forExport) {
        canvas->Brush.Color = FPanel.Color;
        canvas->Brush.Style = bsSolid;
        canvas->FillRect(paintRect);
    }
    TRect clipRect;
    bool useClip = false;
    if (FPanel.DocClipping) {
        clipRect = OffsetRect({0, 0, docW, docH}, -FOriginX, -FOriginY);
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
        // The new clip can only narrow the earlier one, so a nested paint stays inside the area of
        // the paint around it.
        if (oldClip)
            r.Combine(*oldClip, RGN_AND);
        canvas->SelectClipRgn(&r);
    }
    if (!forExport && frame) {
        // The shadow is two strips five pixels thick, below and to the right, each starting five
        // pixels in so that it looks shifted. For a width of 100 the right strip covers 101 to
        // 105.
        if (FPanel.DocShadowColor != clNone) {
            canvas->Brush.Color = FPanel.DocShadowColor;
            canvas->Brush.Style = bsSolid;
            canvas->FillRect(OffsetRect({5, docH + 1, docW + 6, docH + 6}, -FOriginX, -FOriginY));
            canvas->FillRect(OffsetRect({docW + 1, 5, docW + 6, docH + 6}, -FOriginX, -FOriginY));
        }
        if (FPanel.DocFrameColor != clNone) {
            canvas->Pen.Color = FPanel.DocFrameColor;
            canvas->Pen.Style = psSolid;
            canvas->Pen.Width = 1;
            canvas->Pen.Mode = pmCopy;
            canvas->Brush.Style = bsClear;
            // The outline runs one pixel outside the document, at -1 and at docW and docH, and
            // covers none of its content.
            canvas->Rectangle(OffsetRect({-1, -1, docW + 1, docH + 1}, -FOriginX, -FOriginY));
        }
    }
    FPanel.PaintDocument(canvas, control, childrenOnly, selectedOnly);
    // Comes after the document, so it also hides what controls have painted beyond the document's
    // edges. The strips lie above, left, right and below.
    if (!forExport && FPanel.DocSpaceFill) {
        canvas->Brush = FPanel.DocSpaceBrush;
        canvas->Pen.Style = psClear;
        canvas->Pen.Mode = pmCopy;
        const TRect& p = paintRect;
        int32_t docRight = docW - FOriginX, docBottom = docH - FOriginY;
        for (const TRect& r : {TRect{p.Left, p.Top, p.Right + 1, 1 - FOriginY},
                               TRect{p.Left, -FOriginY, 1 - FOriginX, docBottom + 1},
                               TRect{docRight, -FOriginY, p.Right + 1, docBottom + 1},
                               TRect{p.Left, docBottom, p.Right + 1, p.Bottom + 1}})
            canvas->FillRect(r);
    }
}

void TVelaView::PaintDocument(TCanvas* canvas, TVelaControl* control, bool childrenOnly, bool selectedOnly)
{
    // The handler runs first and does not replace the painting, which goes on over its result.
    if (FPanel.OnPaintScheme)
        FPanel.OnPaintScheme(&FPanel, canvas, dynamic_cast<TVelaCustomScheme*>(control), childrenOnly, selectedOnly);
    // The scheme is the control itself, else the one it belongs to, else the active one. This
    // branch ends without the editing marks.
    if (selectedOnly) {
        TVelaCustomScheme* scheme = dynamic_cast<TVelaCustomScheme*>(control);
        if (!scheme && control)
            scheme = control->ParentScheme();
        if (!scheme)
            scheme = FPanel.ActiveScheme();
        if (!scheme)
            return;
        TPaintOrder order;
        scheme->BuildPaintOrder(order);
        // Each layer is a chain through Items: First gives the start, Next the following index,
        // and a negative index ends it. Following it keeps the overlap of the controls as in a
        // full paint.
        for (const auto& ref : order.LayerRefs)
            for (int i = ref.First; i >= 0; i = order.Items[size_t(i)].Next) {
                TVelaControl* c = order.Items[size_t(i)].Control;
                if (FPanel.IsSelected(c)) {
                    TRect d = c->DocRect();
                    c->PaintTree(canvas, d.Left, d.Top);
                }
            }
        return;
    }
    // A control of another panel is not painted here; the active scheme takes its place, and
    // without one the first scheme.
    if (!control || control->Owner() != &FPanel)
        control = FPanel.ActiveScheme();
    if (!control && FPanel.Schemes()->ChildCount() > 0)
        control = FPanel.Schemes()->Children(0);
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
        // The children's positions are relative to this control, so its document corner is added.
        for (int i = 0; i < control->ChildCount(); ++i) {
            TVelaControl* c = control->Children(i);
            c->PaintTree(canvas, d.Left + c->Left(), d.Top + c->Top());
        }
    }
    // Marks are drawn over the finished document and are left out of an export. The rubber band
    // does not depend on EditingEnabled, since zooming uses it too.
    if (!FForExport) {
        if (FPanel.EditingEnabled) {
            FPanel.PaintEditPoints(canvas);
            FPanel.PaintLinkTarget(canvas);
            FPanel.PaintSelectionMarks(canvas);
        }
        FPanel.PaintRubberBand(canvas);
    }
}

void TVelaView::PaintEditPoints(TCanvas* canvas)
{
    // In this mode a black pen inverts what lies below, so the markers show on any colour, but a
    // pixel drawn twice returns to its old value.
    canvas->Pen.Mode = pmNotXor;
    canvas->Pen.Color = clBlack;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Width = 1;
    canvas->Brush.Style = bsClear;
    const TVelaSelection& selection = FPanel.SelectionPart();
    // A point's marker inverts the square of 5 x 5 pixels centred on it: its outline, and for a
    // selected point the whole square.
    auto marker = [canvas](TPoint p, bool selected) {
        // The figures must not overlap, or the inversion would cancel out. For a size of 5 they
        // are the outline of 5, the outline of 3 inside it and the single pixel in the middle.
        canvas->Rectangle(MarkSquare(p, kPointMarkerSize));
        if (selected) {
            canvas->Rectangle(MarkSquare(p, kPointMarkerSize - 2));
            canvas->MoveTo(p.X, p.Y);  // the centre: a line of one pixel
            canvas->LineTo(p.X + 1, p.Y);
        }
    };
    if (TVelaControl* edited = selection.EditPointControl()) {
        // The lines and their control points go first. The loop over all points below skips
        // control points, so none is marked twice.
        const TVelaSelection::THandleLines handles = selection.HandleLines();  // in point editing
        if (!handles.Lines.empty()) {
            canvas->Pen.Color = clBlue;
            canvas->Pen.Style = psDot;
            for (const auto& [a, b] : handles.Lines) {
                canvas->MoveTo(a.X, a.Y);
                canvas->LineTo(b.X, b.Y);
            }
            canvas->Pen.Color = clBlack;
            canvas->Pen.Style = psSolid;
            for (TPoint c : handles.Controls)
                marker(c, false);
        }
        TRect d = edited->DocRect();
        TPoint at = DocToClient(d.TopLeft());
        TPointArray pts;
        edited->GetScaledPoints(at.X, at.Y, pts, FScale);
        for (size_t i = 0; i < pts.size(); ++i)
            if (edited->ReadPointType(int(i)) != ptControl)
                marker(pts[i], selection.IsPointSelected(int(i)));
        const TPointArray guide = selection.GuideClientPoints();  // in point editing
        if (!guide.empty()) {
            const TVelaEditPointGuide& g = FPanel.PointEditing().Guide();
            canvas->Pen.Color = clBlue;
            canvas->Pen.Style = psDot;
            // Its segments: a curve where two control points follow a node, a line otherwise.
            for (size_t i = 0; i + 1 < guide.size();) {
                // A curve needs four points from i on. For node, control, control, node it is
                // drawn at 0 and i goes to 3, so the end node also begins the next segment.
                const bool curve = i + 3 < guide.size() && i + 2 < g.Types.size() && g.Types[i + 1] == ptControl &&
                                   g.Types[i + 2] == ptControl;
                if (curve) {
                    canvas->PolyBezier(&guide[i], 4);
                    i += 3;
                } else {
                    canvas->MoveTo(guide[i].X, guide[i].Y);
                    canvas->LineTo(guide[i + 1].X, guide[i + 1].Y);
                    i += 1;
                }
            }
            canvas->Pen.Style = psSolid;
            for (size_t i = 0; i < guide.size(); ++i)
                if (i < g.Selected.size() && g.Selected[i])
                    canvas->Rectangle(MarkSquare(guide[i], kPointMarkerSize));
            canvas->Pen.Color = clBlack;
        }
    } else {
        // Without a control in point editing, the selected controls show their anchors instead,
        // where they are set visible.
        for (TVelaControl* c : FPanel.Selection()) {
            if (!c->AnchorVisible)
                continue;
            TPoint a;
            c->GetAnchor(a);
            canvas->Rectangle(MarkSquare(a, kPointMarkerSize));
        }
    }
    // Put back because later painting on this canvas would otherwise invert as well.
    canvas->Pen.Mode = pmCopy;
}

void TVelaView::PaintLinkTarget(TCanvas* canvas)
{
    const TVelaLinkTarget& target = FPanel.Interaction().LinkTarget();
    if (target.Index < 0)
        return;
    canvas->Brush.Style = bsClear;
    canvas->Pen.Mode = pmNotXor;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Color = RGB(0, 0, 255);
    canvas->Pen.Width = 1;
    TPoint p = DocToClient(target.Point);
    const int a = kLinkTargetMarkerSize;
    int x = p.X - a / 2, y = p.Y - a / 2;
    // LineTo leaves out its last pixel, and each side stops short of the corners. No pixel is
    // inverted twice; with a size of 10 the upper side covers x + 1 to x + 8.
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

// Serves both the painting of the marks and the hit test for resizing. The result is null when
// nothing is selected, or when the selection is to be hidden without the focus.
std::unique_ptr<TRegion> TVelaView::SelectionMarksRegion()
{
    TRect sel = FPanel.SelectionRect();
    if (IsRectEmpty(sel))
        return nullptr;
    if (FPanel.HideSelection && !FPanel.Focused())
        return nullptr;
    const TRect r = InflateRect(DocToClientRect(sel), kHandleOffset, kHandleOffset);
    // The middle squares are centred by halving the free room: with a width of 100 and squares of
    // 6, hw is 47 and the square covers 47 to 52.
    const int32_t s = kHandleSize, hw = (r.Right - r.Left - s) / 2, hh = (r.Bottom - r.Top - s) / 2;
    const TPoint corners[8] = {{r.Left, r.Top},           {r.Left + hw, r.Top},     {r.Right - s, r.Top},
                               {r.Left, r.Top + hh},      {r.Right - s, r.Top + hh}, {r.Right - s, r.Bottom - s},
                               {r.Left + hw, r.Bottom - s}, {r.Left, r.Bottom - s}};
    auto region = std::make_unique<TRegion>(TRegion::FromRect({0, 0, 0, 0}));
    // Squares that overlap on a tiny selection cancel out.
    for (const TPoint& c : corners)
        region->Combine(TRegion::FromRect({c.X, c.Y, c.X + s, c.Y + s}), RGN_XOR);
    return region;
}

void TVelaView::PaintSelectionMarks(TCanvas* canvas)
{
    if (std::unique_ptr<TRegion> r = SelectionMarksRegion())
        canvas->InvertRgn(*r);
}

void TVelaView::PaintRubberBand(TCanvas* canvas)
{
    const TRect& band = FPanel.Interaction().RubberBand();
    // The limit is in document units. A band without a real extent, as after a mere press, is not
    // drawn.
    if (band.Width() < 2 || band.Height() < 2)
        return;
    canvas->Brush.Color = clWhite;
    canvas->Brush.Style = bsSolid;
    canvas->DrawFocusRect(DocToClientRect(band));
}

void TVelaView::PaintPlaceholder(TCanvas* canvas, const TRect& paintRect)
{
    canvas->Pen.Color = clBlack;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Width = 1;
    canvas->Brush.Style = bsClear;
    const TRect& r = paintRect;
    canvas->Rectangle(r);
    // The diagonals need at least two pixels each way. LineTo omits the end pixel, which the
    // outline already covers.
    if (r.Width() >= 2 && r.Height() >= 2) {
        canvas->MoveTo(r.Left, r.Top);
        canvas->LineTo(r.Right - 1, r.Bottom - 1);
        canvas->MoveTo(r.Right - 1, r.Top);
        canvas->LineTo(r.Left, r.Bottom - 1);
    }
}

// --- invalidation -----------------------------------------------------------------------------

void TVelaView::InvalidateDocRect(const TRect& r)
{
    // Before the window exists there is nothing to repaint; the first paint shows the current
    // state anyway.
    if (!FPanel.HandleAllocated() || IsRectEmpty(r))
        return;
    FPanel.InvalidateRect(DocToClientRect(r));
}

// The result tells whether a repaint was asked for. Null stands for the whole panel.
bool TVelaView::InvalidateControl(TVelaControl* control)
{
    if (!FPanel.HandleAllocated())
        return false;
    if (!control) {
        FPanel.Invalidate();
        return true;
    }
    // A control in the middle of a batch of updates asks for no repaint of its own.
    if (control->UpdateCount() > 0)
        return false;
    TVelaCustomScheme* shown = FPanel.ActiveScheme();
    // A scheme itself passes this test even when it is not the active one; a control inside a
    // scheme passes only if that scheme is active.
    bool onShown = control->Parent() == FPanel.Schemes() || (shown && control->ParentScheme() == shown);
    if (!onShown)
        return false;
    TRect d = control->DocRect();
    TRect b;
    // The area painted can differ from the control's own rectangle, so its paint bounds are used.
    // They are normalized below because their edges may come in reverse order.
    control->GetPaintBounds(d.Left, d.Top, b);
    // One pixel more around: pens and antialiased text reach the edge pixels.
    FPanel.InvalidateRect(InflateRect(DocToClientRect(NormalizeRect(b)), 1, 1));
    return true;
}
