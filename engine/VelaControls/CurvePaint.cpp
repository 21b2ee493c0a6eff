// Painting the curve, its paint bounds and its hit test.
#include "VelaControls/Curve.h"

#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaControls/LineCaps.h"
#include "VelaPath/CanvasPathBuilder.h"
#include "VelaPath/PathHitTest.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/DrawHelpers.h"
#include "VelaUtils/Units.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>

int32_t TVelaCurve::HitTolerance() const
{
    return SaturateToInt32(int64_t(UnscaleValue(kHitTolerance, ViewScale())) + FPen->ActualWidth() / 2);
}

namespace {

// How far a cap's symbol reaches from its node, in document units: the larger side of its box, or
// the distance to the box's farthest corner when that is farther (a symbol turned along a slanting
// line reaches it).
int64_t CapReach(const TLineCapProp& cap, int32_t penWidth)
{
    TLineCapData data;
    if (!GetLineCapBox(cap.CapStyle(), cap.ActualSize(penWidth, 1000), data))
        return 0;
    const TRect& b = data.Box;
    const double w = double(b.Right) - b.Left, h = double(b.Bottom) - b.Top;
    const double x = std::max(std::abs(double(b.Left)), std::abs(double(b.Right)));
    const double y = std::max(std::abs(double(b.Top)), std::abs(double(b.Bottom)));
    return std::max<int64_t>(int64_t(std::ceil(std::max({w, h, std::hypot(x, y)}))), 0);
}

// One end's symbol as the curve paints it: its colours, or the line's where they are not fixed,
// and its size for the pen, in pixels.
TLineCapPaint CapPaint(const TLineCapProp& cap, TColor penColor, int32_t penWidth, int32_t scale)
{
    TLineCapPaint p;
    p.Style = cap.CapStyle();
    p.OutlineColor = cap.FixedOutlineColor() ? cap.OutlineColor() : penColor;
    p.FillColor = cap.FixedFillColor() ? cap.FillColor() : penColor;
    p.Size = SaturateToInt32(ScaleValueWide(cap.ActualSize(penWidth, 1000), scale));
    return p;
}

}  // namespace

void TVelaCurve::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    int64_t m = 1000;
    int pw;
    TPenStyle style;
    bool geometric;
    FPen->PenParams(100, pw, style, geometric);
    if (pw > 0)
        m = geometric && FPen->Join() == pjMiter ? int64_t(FPen->Width()) * 5 : int64_t(FPen->Width()) + 2000;
    if (IsLineCapStyle(FBeginCap->CapStyle()) || IsLineCapStyle(FEndCap->CapStyle())) {
        const int32_t penWidth = FPen->ActualWidth();
        m += std::max(CapReach(*FBeginCap, penWidth), CapReach(*FEndCap, penWidth));
    }
    r = {SaturateToInt32(paintX - m), SaturateToInt32(paintY - m), SaturateToInt32(int64_t(paintX) + Width() + m),
         SaturateToInt32(int64_t(paintY) + Height() + m)};
}

bool TVelaCurve::ContainsPoint(int x, int y)
{
    const TPoint p = ClientToLocal({x, y});
    const int64_t tol = HitTolerance();
    if (p.X < -tol || p.Y < -tol || p.X > Width() + tol || p.Y > Height() + tol)
        return false;
    const bool fill = !FBrush->IsClear() || (Owner() && Owner()->SelectAsFilled);
    const bool stroke = FPen->ActualWidth() > 0;
    return PointOnPath(FPoints, FTypes, p, PathFigures(), nullptr, int32_t(tol), fill, stroke);
}

void TVelaCurve::PaintSelf(TCanvas* canvas, TRect& paintRect)
{
    if (FPoints.empty())
        return;
    const int32_t scale = ViewScale();
    TPointArray p;
    GetScaledPoints(paintRect.Left, paintRect.Top, p, scale);
    const TPathInfo* info = PathFigures();  // the types are the same in pixels
    auto setup = [&] {
        FPen->Setup(canvas, scale);
        FBrush->Setup(canvas, scale);
    };
    setup();
    const int penWidth = canvas->Pen.Width;
    const TColor penColor = canvas->Pen.Style == psClear ? clNone : canvas->Pen.Color;
    const bool nativeCurves = Owner() && Owner()->View().DeviceFlag1() != 0;
    const TRect clip = Owner() ? Owner()->View().CurrentPaintRect() : paintRect;
    const bool clipMasked = Owner() && Owner()->View().DeviceFlag2() != 0;
    auto paintAlternate = [&] { FBrush->PaintAlternate(*canvas, paintRect, clip, scale, clipMasked); };

    if (info->IsCurve || info->Figures.size() >= 2) {
        TCanvasPathBuilder path(*canvas);
        bool all = false;
        // What the canvas shows, widened by what a stroke and its mitred joins reach beyond the
        // line: curves are flattened only there. A dashed pen's dashes follow the length of the
        // line before them, which a part drawn straight would change: its curves are flattened
        // far around what is shown (so that an update area's dashes are those of the whole
        // paint), and only beyond that drawn straight.
        const TRect shown = canvas->ClipRect();
        const bool dashed = canvas->Pen.Style == psDash || canvas->Pen.Style == psDot ||
                            canvas->Pen.Style == psDashDot || canvas->Pen.Style == psDashDotDot;
        const int64_t reach = dashed ? WholeDashReach : 5 * int64_t(std::max(penWidth, 1)) + 2;
        const TRect seen{SaturateToInt32(shown.Left - reach), SaturateToInt32(shown.Top - reach),
                         SaturateToInt32(shown.Right + reach), SaturateToInt32(shown.Bottom + reach)};
        // Pieces are rounded from the document's origin, wherever the view puts it.
        const TPoint grid = Owner() ? TPoint{SaturateToInt32(-int64_t(Owner()->View().OriginX())),
                                             SaturateToInt32(-int64_t(Owner()->View().OriginY()))}
                                    : TPoint{0, 0};
        auto build = [&](bool native, bool& included, bool open, bool closed) {
            return BuildGdiPath(path, p, FTypes, info, native, included, open, closed, &seen, grid);
        };
        if (FBrush->IsClear()) {
            if (build(false, all, true, true))
                canvas->StrokePath();
        } else if (FBrush->IsPaintAlternate()) {
            // The brush paints itself inside the closed figures; then the outline goes over it.
            bool stroked = false;
            if (build(nativeCurves, all, false, true)) {
                {
                    TClipRestorer restore(*canvas, IntersectClipPath(*canvas));
                    paintAlternate();
                }
                setup();
                if (all && build(nativeCurves, all, false, true)) {
                    canvas->StrokePath();
                    stroked = true;
                }
            }
            if (!stroked) {
                setup();
                if (build(false, all, true, true))
                    canvas->StrokePath();
            }
        } else {
            if (build(nativeCurves, all, false, true))
                canvas->StrokeAndFillPath();
            bool open = false;
            if (!all && build(nativeCurves, open, true, false))
                canvas->StrokePath();
        }
    } else if (!info->Figures.empty() && info->Figures[0].LastNode >= info->Figures[0].FirstNode) {
        // One figure of straight lines, drawn directly.
        const TPathFigureInfo& f = info->Figures[0];
        const TPoint* pts = p.data() + f.FirstNode;
        const int n = f.LastNode - f.FirstNode + 1;
        if (f.IsClosed && FBrush->IsPaintAlternate()) {
            // The polygon clips through the canvas's path, whose region never grows beyond the
            // device however far the points lie (at large scales they lie far).
            TCanvasPathBuilder path(*canvas);
            bool all;
            if (BuildGdiPath(path, p, FTypes, info, false, all, false, true)) {
                TClipRestorer restore(*canvas, IntersectClipPath(*canvas));
                paintAlternate();
            }
            setup();
        }
        if (f.IsClosed)
            canvas->Polygon(pts, n);
        else
            canvas->Polyline(pts, n);
    }

    if (IsLineCapStyle(FBeginCap->CapStyle()) || IsLineCapStyle(FEndCap->CapStyle())) {
        const int32_t width = FPen->ActualWidth();
        DrawPathCaps(*canvas, penWidth, CapPaint(*FBeginCap, penColor, width, scale),
                     CapPaint(*FEndCap, penColor, width, scale), p, FTypes, info);
    }
}
