// The ellipse on the screen: painting the full ellipse, an arc or a pie, its paint bounds, hit
// tests on its ring or area, its anchor and its link points.
#include "VelaControls/Ellipse.h"

#include "VelaBase/Panel.h"
#include "VelaControls/ShapeFill.h"
#include "VelaPath/EllipseAngles.h"
#include "VelaPath/EllipseHitTest.h"
#include "VelaPath/MiterReach.h"
#include "VelaPath/PathHitTest.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/Units.h"
#include "platform/Graphics.h"
#include "platform/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void TVelaEllipse::PaintSelf(TCanvas* canvas, TRect& paintRect)
{
    if (BeginAngle() == EndAngle())
        PaintFull(canvas, paintRect);
    else
        PaintPart(canvas, paintRect);
}

void TVelaEllipse::PaintFull(TCanvas* canvas, const TRect& paintRect)
{
    const int32_t scale = ViewScale();
    FPen->Setup(canvas, scale);
    FBrush->Setup(canvas, scale);
    TRect r = paintRect;
    if (FPen->ActualWidth() == 0) {
        // No outline: the fill covers the same pixels as an outlined ellipse would.
        r.Right += 1;
        r.Bottom += 1;
    }
    if (FBrush->IsPaintAlternate()) {
        int pw;
        TPenStyle style;
        bool geometric;
        FPen->PenParams(scale, pw, style, geometric);
        // The pixels the ellipse's own fill covers (a wide outline is laid over the top and left
        // ones); the outline drawn next covers the rest, so the brush shows nowhere a plain
        // colour would not.
        TRect e = r;
        if (pw > 1) {
            e.Left += 1;
            e.Top += 1;
        }
        TRegion region = TRegion::FromEllipse(e, canvas->DeviceRect());
        PaintShapeFill(*canvas, *this, *FBrush, *FPen, paintRect, &region);
    }
    canvas->Ellipse(r);
}

void TVelaEllipse::ClientArc(const TRect& paintRect, TPoint& start, TPoint& finish, TRect& ellipse)
{
    const int32_t scale = ViewScale();
    TPointArray pts;
    GetScaledPoints(paintRect.Left, paintRect.Top, pts, scale);
    start = pts[0];
    finish = pts[1];
    ellipse = paintRect;
    if (FArcMode) {
        // Where the full ellipse lies for this paint: a clone paints the control elsewhere.
        const TRect own = PaintRect();
        const TRect axes = Owner() ? Owner()->DocToClientRect(AbsoluteAxes()) : AbsoluteAxes();
        ellipse = OffsetRect(axes, paintRect.Left - own.Left, paintRect.Top - own.Top);
    }
    if (FPoints[0] == FPoints[1] || std::abs(finish.X - start.X) > 1 || std::abs(finish.Y - start.Y) > 1)
        return;
    // Two ends within a pixel would be taken for the whole ellipse: they move apart along their
    // rays from the centre, which keeps the arc, until they lie two pixels apart.
    const TRect full = FullEllipse();
    const double cx = (double(full.Left) + full.Right) / 2, cy = (double(full.Top) + full.Bottom) / 2;
    const double dx = double(FPoints[1].X) - FPoints[0].X, dy = double(FPoints[1].Y) - FPoints[0].Y;
    const double k = 200000.0 / scale / std::max(std::abs(dx), std::abs(dy));
    const TRect d = DocRect();
    const int32_t ox = ScaleValue(d.Left, scale), oy = ScaleValue(d.Top, scale);
    auto spread = [&](const TPoint& p) {
        const int32_t x = SaturateToInt32(RoundHalfEven64(cx + (p.X - cx) * k));
        const int32_t y = SaturateToInt32(RoundHalfEven64(cy + (p.Y - cy) * k));
        return TPoint{paintRect.Left + ScaleValue(SaturateToInt32(int64_t(x) + d.Left), scale) - ox,
                      paintRect.Top + ScaleValue(SaturateToInt32(int64_t(y) + d.Top), scale) - oy};
    };
    start = spread(FPoints[0]);
    finish = spread(FPoints[1]);
}

void TVelaEllipse::PaintPart(TCanvas* canvas, const TRect& paintRect)
{
    const int32_t scale = ViewScale();
    FBrush->Setup(canvas, scale);
    FPen->Setup(canvas, scale);
    TPoint s, f;
    TRect e;
    ClientArc(paintRect, s, f, e);
    if (FBrush->IsPaintAlternate()) {
        canvas->BeginPath();
        canvas->Pie(e.Left, e.Top, e.Right, e.Bottom, s.X, s.Y, f.X, f.Y);
        canvas->EndPath();
        PaintShapeFill(*canvas, *this, *FBrush, *FPen, paintRect, nullptr);
        canvas->BeginPath();
        canvas->Pie(e.Left, e.Top, e.Right, e.Bottom, s.X, s.Y, f.X, f.Y);
        canvas->EndPath();
        canvas->StrokePath();
    } else if (IsPie()) {
        canvas->Pie(e.Left, e.Top, e.Right, e.Bottom, s.X, s.Y, f.X, f.Y);
    } else {
        canvas->Arc(e.Left, e.Top, e.Right, e.Bottom, s.X, s.Y, f.X, f.Y);
    }
}

void TVelaEllipse::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    TVelaControl::GetPaintBounds(paintX, paintY, r);
    int pw;
    TPenStyle style;
    bool geometric;
    FPen->PenParams(ViewScale(), pw, style, geometric);
    int64_t grow = 0;
    if (FArcMode) {
        grow = int64_t(FPen->Width()) + 2000;
        if (IsPie() && geometric && FPen->Join() == pjMiter) {
            // The pie's corner at the centre may be sharp, and its miter reaches far.
            const TRect full = FullEllipse();
            const TPoint centre{int32_t(full.Left + (int64_t(full.Right) - full.Left) / 2),
                                int32_t(full.Top + (int64_t(full.Bottom) - full.Top) / 2)};
            const double reach = MiterReach({FPoints[0], centre, FPoints[1]});
            grow = std::max<int64_t>(grow, int64_t(std::ceil(FPen->Width() / 2.0 * reach)) + 2000);
        }
    } else if (style != psInsideFrame && style != psClear && pw >= 2) {
        grow = FPen->Width() / 2 + 1000;
    }
    const int32_t g = SaturateToInt32(grow);
    r = InflateRect(r, g, g);
}

bool TVelaEllipse::ContainsPoint(int x, int y)
{
    const int32_t scale = ViewScale();
    const TPoint p{x, y};
    const TRect e = FArcMode ? (Owner() ? Owner()->DocToClientRect(AbsoluteAxes()) : AbsoluteAxes()) : PaintRect();
    int pw;
    TPenStyle style;
    bool geometric;
    FPen->PenParams(scale, pw, style, geometric);
    const int32_t m = (style == psClear || style == psInsideFrame || pw < 2) ? 4 : pw / 2 + 4;
    const bool area = (Owner() && Owner()->SelectAsFilled) || !FBrush->IsClear();
    const int32_t band = area ? -1 : pw + 8;
    if (BeginAngle() == EndAngle())
        return PointInEllipse(p, e, m, band);
    const TRect own = InflateRect(PaintRect(), 4, 4);
    if (x < own.Left || x >= own.Right || y < own.Top || y >= own.Bottom)
        return false;
    // Only the drawn part is hit: the ring or area within the arc's sweep...
    if (PointInEllipse(p, e, m, band) && ArcAngleInSweep(ArcPointToAngle(p, e), BeginAngle(), EndAngle()))
        return true;
    // ... and the outline beyond it: the ends of an arc, the two radii of a pie.
    const TPoint s = LocalToClient(FPoints[0]), f = LocalToClient(FPoints[1]);
    if (IsPie() || area) {
        const TPoint c{int32_t((int64_t(e.Left) + e.Right) / 2), int32_t((int64_t(e.Top) + e.Bottom) / 2)};
        return PointOnPath({s, c, f}, {ptNode, ptNode, ptEndNode}, p, nullptr, nullptr, m, false, true);
    }
    auto near = [&](const TPoint& q) {
        const int64_t dx = int64_t(q.X) - x, dy = int64_t(q.Y) - y;
        return dx * dx + dy * dy <= int64_t(m) * m;
    };
    return near(s) || near(f);
}

void TVelaEllipse::GetAnchor(TPoint& pt)
{
    pt = BeginAngle() != EndAngle() ? LocalToClient(FPoints[0]) : LocalToClient({Width() / 2, 0});
}

void TVelaEllipse::GetLinkPointPos(int index, TPoint& pt)
{
    const int32_t w = Width(), h = Height();
    const TPoint points[5] = {{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}, {w / 2, h / 2}};
    if (index >= 0 && index < 5)
        pt = points[index];
}
