/*
 * Draws a rectangle with sharp or rounded corners and answers where it can be hit, anchored and
 * linked. Most methods branch on Roundness, the full width of the corner ellipse, so the corner
 * radius is half of it; zero means sharp. Position, size and roundness are in document units,
 * while painting and hit regions are in client pixels, so values are scaled on the way. Painting
 * and hit testing build their regions in the same method, and the pen decides how far the box
 * reaches beyond its rectangle.
 */
#include "VelaControls/Box.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Panel.h"
#include "VelaControls/CurveCopy.h"
#include "VelaControls/ShapeFill.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/Units.h"
#include "platform/Graphics.h"
#include "platform/Region.h"

#include <algorithm>

void RegisterBoxShape() { RegisterControlClass<TVelaBox>("TVelaBox", {crCreateRect}); }

void TVelaBox::MakeProps()
{
    TVelaControl::MakeProps();
    FBrush = new TBrushProp(&Props(), "Brush");
    FPen = new TPenProp(&Props(), "Pen");
    FRoundness = new TIntProp(&Props(), "Roundness");
    FRoundness->Options |= poDocUnits;
}

void TVelaBox::AfterCreate()
{
    SetWidth(1);
    SetHeight(1);
    TVelaControl::AfterCreate();
    SetVisible(true);
}

void TVelaBox::ApplyTransform(const TVelaTransform& t)
{
    TVelaControl::ApplyTransform(t);
    FBrush->Translate(t);
}

void TVelaBox::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaControl::PropUpdated(sender, prop);
    if (prop == FRoundness)
        SendNotify(nkAnchorMoved);  // the anchor sits where the rounded corner ends
}

void TVelaBox::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == FRoundness)
        isStored = Roundness() != 0;
    else
        TVelaControl::QueryPropStored(sender, prop, propName, isStored);
}

void TVelaBox::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    TVelaControl::GetPaintBounds(paintX, paintY, r);
    int pw;
    TPenStyle style;
    bool geometric;
    FPen->PenParams(ViewScale(), pw, style, geometric);
    // Such pens add nothing outside the rectangle that needs room in the bounds.
    if (style == psInsideFrame || style == psClear || pw < 2)
        return;
    // The pen is centred on the edge, so half its width lies outside: a width of 6 adds 3, or the
    // full 6 for a geometric pen with square caps. The bounds are in document units, hence Width()
    // and not the pixel width pw.
    int32_t grow = FPen->EndCap() == pecSquare && geometric ? FPen->Width() : FPen->Width() / 2;
    r = InflateRect(r, grow, grow);
}

// r is in client pixels. Widening is done for hit tests only; painting needs the region to match
// the shape.
TRegion TVelaBox::MakeRegion(const TRect& r, bool forHitTest)
{
    TRect a = r;
    int pw;
    TPenStyle style;
    bool geometric;
    FPen->PenParams(ViewScale(), pw, style, geometric);
    int32_t rp = ScaleValue(Roundness(), ViewScale());
    int c = pw;
    if (forHitTest) {
        // d is the extra tolerance, at most 2 pixels. A pen of 6 pixels gives d = 2 and grow = 2 +
        // 3 = 5, so the region starts 5 pixels outside the edge. c keeps d for the way back in.
        int d = std::min(pw, 2);
        int grow = (style == psInsideFrame || style == psClear || pw < 2) ? d : d + pw / 2;
        a = InflateRect(a, grow, grow);
        c = d;
    }
    TRegion outer = Roundness() != 0
                        ? (pw > 1 ? TRegion::FromRoundRect({a.Left + 1, a.Top + 1, a.Right, a.Bottom}, rp, rp)
                                  : TRegion::FromRoundRect({a.Left, a.Top, a.Right + 1, a.Bottom + 1}, rp, rp))
                        : TRegion::FromRect(a);
    bool selectAsFilled = Owner() && Owner()->SelectAsFilled;
    if (HitAsFilled || selectAsFilled || !forHitTest || !FBrush->IsClear())
        return outer;
    // A hollow box is hit only within a band along its outline.
    pw = std::max(pw, 3);
    // Undoes the tolerance and goes on inwards. In the example the inset is 2 + 6 = 8, which ends
    // 3 pixels inside the edge, the inner side of the pen. The minimum of 3 for pw gives thin
    // outlines a band wide enough to hit.
    a = InflateRect(a, -(c + pw), -(c + pw));
    TRegion inner = rp <= 0 ? TRegion::FromRect({a.Left, a.Top, a.Right - 1, a.Bottom - 1})
                            : TRegion::FromRoundRect({a.Left, a.Top, a.Right + 1, a.Bottom + 1}, rp - pw, rp - pw);
    // With inner lying inside outer, the exclusive or removes it and leaves the band.
    outer.Combine(inner, RGN_XOR);
    return outer;
}

bool TVelaBox::ContainsPoint(int x, int y)
{
    // Rounded corners and hollow boxes need the exact region. A sharp, filled box is settled by
    // the cheaper rectangle test below.
    if (Roundness() != 0 || FBrush->IsClear())
        return MakeRegion(PaintRect(), true).Contains(x, y);
    TRect d = DocRect();
    TRect b;
    GetPaintBounds(d.Left, d.Top, b);
    TRect c = Owner() ? Owner()->DocToClientRect(b) : b;
    // Left and top edges belong to the box, right and bottom do not, so boxes side by side do not
    // share a pixel.
    return x >= c.Left && x < c.Right && y >= c.Top && y < c.Bottom;
}

void TVelaBox::PaintSelf(TCanvas* canvas, TRect& paintRect)
{
    int32_t scale = ViewScale();
    FPen->Setup(canvas, scale);
    FBrush->Setup(canvas, scale);
    // The alternate fill goes first, so the outline drawn further down lies over it.
    if (FBrush->IsPaintAlternate()) {
        TRegion region = MakeRegion(paintRect, false);
        PaintShapeFill(*canvas, *this, *FBrush, *FPen, paintRect, &region);
    }
    TRect r = paintRect;
    if (FPen->ActualWidth() == 0) {
        // No outline: the fill covers the same pixels as an outlined box would.
        r.Right += 1;
        r.Bottom += 1;
    }
    if (Roundness() != 0) {
        int32_t rp = ScaleValue(Roundness(), scale);
        canvas->RoundRect(r.Left, r.Top, r.Right, r.Bottom, rp, rp);
    } else {
        canvas->Rectangle(r);
    }
}

// The anchor is on the top edge at the end of the left corner's curve: with roundness 20 and width
// 100 it is 10 from the left, on a sharp box 0. A roundness above the width counts as the width,
// which puts the anchor at the middle.
void TVelaBox::GetAnchor(TPoint& pt)
{
    TRect d = DocRect();
    TPoint p{d.Left + std::min(Width(), Roundness()) / 2, d.Top};
    pt = Owner() ? Owner()->DocToClient(p) : p;
}

// Points are relative to the box, clockwise from the top left with the centre last. The array
// sizes must agree with LinkPointPosCount; an index outside them leaves pt unchanged.
void TVelaBox::GetLinkPointPos(int index, TPoint& pt)
{
    int32_t w = Width(), h = Height(), r = Roundness();
    if (r == 0) {
        const TPoint sharp[9] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}, {w / 2, h / 2}};
        if (index >= 0 && index < 9)
            pt = sharp[index];
        return;
    }
    int32_t b = r / 2;
    // The corners then take up more than the width and their ends would cross: with w = 30 and r =
    // 40, b is 20 but w - b is 10. Both ends give way to the middle point at 15. The height is
    // treated likewise below.
    if (w < r) {
        if (index == 0 || index == 2)
            index = 1;
        else if (index == 6 || index == 8)
            index = 7;
    }
    if (h < r) {
        if (index == 3 || index == 5)
            index = 4;
        else if (index == 9 || index == 11)
            index = 10;
    }
    const TPoint round[13] = {{b, 0},     {w / 2, 0}, {w - b, 0}, {w, b},     {w, h / 2}, {w, h - b}, {w - b, h},
                              {w / 2, h}, {b, h},     {0, h - b}, {0, h / 2}, {0, b},     {w / 2, h / 2}};
    if (index >= 0 && index < 13)
        pt = round[index];
}

TControlPtr<TVelaControl> TVelaBox::MakeCurveCopy()
{
    int32_t w = Width(), h = Height(), r = Roundness();
    TPointArray pts;
    TPointTypeArray types;
    if (r == 0) {
        pts = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        types = {ptNode, ptNode, ptNode, ptEndNodeClose};
    } else {
        int32_t e = r / 2;
        // Distance of a control point from the box's corner. For r = 40, e is 20 and k is 9, so
        // the control point lies 11 from its node, about 0.5523 of the radius, the usual Bezier
        // approximation of a quarter circle.
        int32_t k = RoundHalfEven(r * 0.44771525017 / 2);
        // Nodes and the two control points before each following node, in drawing order.
        pts = {{e, 0}, {w - e, 0}, {w - k, 0}, {w, k}, {w, e}, {w, h - e}, {w, h - k}, {w - k, h}, {w - e, h},
               {e, h}, {k, h},     {0, h - k}, {0, h - e}, {0, e}, {0, k}, {k, 0}};
        // Must match pts entry by entry. The closing node is not the last entry: the two control
        // points after it shape the segment back to the first node.
        types = {ptNode, ptNode, ptControl, ptControl, ptNode, ptNode, ptControl, ptControl,
                 ptNode, ptNode, ptControl, ptControl, ptNode, ptEndNodeClose, ptControl, ptControl};
    }
    return MakeCurveWithPoints(*this, pts, types);
}
