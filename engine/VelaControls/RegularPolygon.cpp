/*
 * Keeps a polygon's corners in step with its size, angle and side count. A change of sides or
 * angle rebuilds FUnit, while a change of width or height only refits it; both end in
 * UpdateCorners, which rewrites FPoints and FTypes together. Hit testing, link points, the anchor
 * and the curve copy read those stored corners. Painting instead fits FUnit afresh to the
 * rectangle it is given.
 */
#include "VelaControls/RegularPolygon.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaControls/CurveCopy.h"
#include "VelaControls/ShapeFill.h"
#include "VelaPath/MiterReach.h"
#include "VelaPath/PathHitTest.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/Units.h"
#include "platform/Graphics.h"
#include "platform/Region.h"
#include "platform/SysUtils.h"

#include <cmath>
#include <string>

// The number of corners: whatever sets it, from code, a document or the history, is checked
// against the upper bound before it is stored.
class TSidesProp : public TIntProp {
public:
    using TIntProp::TIntProp;
    void SetPropValue(const std::string&, const TVariant& value) override { SetSides(value.AsInteger()); }
    void SetSides(int32_t v)
    {
        // Only the upper bound is checked here; a count below 3 is stored first and then raised by
        // PropUpdated.
        if (v > TVelaRegularPolygon::kMaxSides)
            throw Exception("A regular polygon has at most " + std::to_string(TVelaRegularPolygon::kMaxSides) +
                            " sides; " + std::to_string(v) + " were asked for");
        SetValue(v);
    }
};

void RegisterRegularPolygonShape() { RegisterControlClass<TVelaRegularPolygon>("TVelaRegularPolygon"); }

int32_t TVelaRegularPolygon::Sides() const { return FSides->Value(); }

void TVelaRegularPolygon::SetSides(int32_t v) { FSides->SetSides(v); }

void TVelaRegularPolygon::MakeProps()
{
    TVelaControl::MakeProps();
    FBrush = new TBrushProp(&Props(), "Brush");
    FPen = new TPenProp(&Props(), "Pen");
    FAngle = new TIntProp(&Props(), "Angle");
    FSides = new TSidesProp(&Props(), "Sides");
}

void TVelaRegularPolygon::AfterCreate()
{
    SetWidth(1);
    SetHeight(1);
    FBrush->SetColor(clNone);
    FBrush->SetStyle(bsSolid);
    SetSides(4);  // a square standing on a corner
    TVelaControl::AfterCreate();
    SetVisible(true);
}

void TVelaRegularPolygon::UpdateCorners()
{
    FitPolygon(FUnit, {0, 0, Width(), Height()}, FPoints);
    FTypes.assign(FPoints.size(), ptNode);
    if (!FTypes.empty())
        FTypes.back() = ptEndNodeClose;
}

bool TVelaRegularPolygon::RestoringStoredShape() const
{
    return Props().Mode() == lmLoading || Props().HistoryState == hsUndo || Props().HistoryState == hsRedo ||
           IsRestoredByHistory();
}

void TVelaRegularPolygon::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    // Storing 3 sends a second change through this method, so this one stops before building
    // anything from an invalid count.
    if (prop == FSides && Sides() < 3) {
        FSides->SetValue(3);  // the new change does the rest
        return;
    }
    if (prop == FSides || prop == FAngle) {
        // Read before BuildUnitPolygon overwrites FUnit, because the rescaling needs the old and
        // the new proportions.
        const double w0 = FUnit.Width, h0 = FUnit.Height;
        BuildUnitPolygon(Sides(), Angle(), FUnit);
        const double w1 = FUnit.Width, h1 = FUnit.Height;
        // A new number of sides keeps the polygon's scale rather than squeezing it into the old
        // proportions; a stored shape already has the height its sides need.
        if (prop == FSides && w0 > 0 && h0 > 0 && w1 > 0 && h1 > 0 && !RestoringStoredShape()) {
            THistorySuspension suspended(Owner() ? Owner()->History() : nullptr);
            // The width stays and the height follows the unit outlines: at height 1000, going from
            // an outline 2 by 2 to one 2 wide and 1.5 high gives 1000 * 1 * 0.75 = 750.
            SetHeight(RoundHalfEven(double(Height()) * (w0 / h0) * (h1 / w1)));
        }
        UpdateCorners();
    } else if (prop == WidthProp() || prop == HeightProp()) {
        UpdateCorners();
    }
    TVelaControl::PropUpdated(sender, prop);
}

void TVelaRegularPolygon::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName,
                                          bool& isStored)
{
    // Must match the count AfterCreate sets, since a polygon with this count is saved without it.
    if (prop == FSides)
        isStored = Sides() != 4;
    else if (prop == FAngle)
        isStored = Angle() != 0;
    else
        TVelaControl::QueryPropStored(sender, prop, propName, isStored);
}

void TVelaRegularPolygon::ApplyTransform(const TVelaTransform& t)
{
    TVelaControl::ApplyTransform(t);
    // The remainder of a negative number is negative in C++, hence the second step: -30 becomes
    // 330. A polygon at 30 that is mirrored and turned by 90 ends at -30 + 90 = 60.
    auto circle = [](int64_t a) { return int32_t(((a % 360) + 360) % 360); };
    const int32_t a = circle(Angle());
    const int32_t b = circle((t.Mirror ? -int64_t(a) : int64_t(a)) + t.Angle);
    if (b != a)
        SetAngle(b);
    FBrush->Translate(t);
}

TControlPtr<TVelaControl> TVelaRegularPolygon::MakeCurveCopy() { return MakeCurveWithPoints(*this, FPoints, FTypes); }

void TVelaRegularPolygon::PaintSelf(TCanvas* canvas, TRect& paintRect)
{
    TPointArray pts;
    FitPolygon(FUnit, paintRect, pts);
    if (pts.empty())
        return;
    const int32_t scale = ViewScale();
    FPen->Setup(canvas, scale);
    FBrush->Setup(canvas, scale);
    if (FBrush->IsPaintAlternate()) {
        // PaintShapeFill leaves the pen set up and the brush clear, so the Polygon call below then
        // adds only the outline.
        TRegion region = TRegion::FromPolygon(pts.data(), int(pts.size()), WINDING);
        PaintShapeFill(*canvas, *this, *FBrush, *FPen, paintRect, &region);
    }
    canvas->Polygon(pts.data(), int(pts.size()));
}

void TVelaRegularPolygon::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    TVelaControl::GetPaintBounds(paintX, paintY, r);
    const int32_t w = FPen->ActualWidth();
    if (w <= 0)
        return;
    int pw;
    TPenStyle style;
    bool geometric;
    FPen->PenParams(ViewScale(), pw, style, geometric);
    // Pointed corners of a wide mitred pen reach beyond half its width.
    const double reach = geometric && FPen->Join() == pjMiter ? MiterReach(FPoints) : 1.0;
    // Half the pen lies outside the corners, more at mitred ones: a width of 3000 with a reach of
    // 2 grows the box by 3000 + 2000 = 5000.
    const int32_t grow = SaturateToInt32(std::max<int64_t>(w / 2, int64_t(std::ceil(w / 2.0 * reach))) + 2000);
    r = InflateRect(r, grow, grow);
}

bool TVelaRegularPolygon::ContainsPoint(int x, int y)
{
    const TPoint p = ClientToLocal({x, y});
    // The tolerance is converted from screen to document units, then widened by the half of the
    // pen outside the outline.
    const int64_t t = int64_t(UnscaleValue(kHitTolerance, ViewScale())) + FPen->ActualWidth() / 2;
    if (p.X < -t || p.Y < -t || p.X > int64_t(Width()) + t || p.Y > int64_t(Height()) + t)
        return false;
    // With a clear brush only the outline can be hit, unless the panel selects shapes as filled.
    const bool fill = !FBrush->IsClear() || (Owner() && Owner()->SelectAsFilled);
    const bool stroke = FPen->ActualWidth() > 0;
    return PointOnPath(FPoints, FTypes, p, nullptr, nullptr, SaturateToInt32(t), fill, stroke);
}

void TVelaRegularPolygon::GetAnchor(TPoint& pt)
{
    if (!FPoints.empty())
        pt = LocalToClient(FPoints.front());
    else
        TVelaControl::GetAnchor(pt);
}

void TVelaRegularPolygon::GetLinkPointPos(int index, TPoint& pt)
{
    // An index outside the corners leaves pt as the caller passed it.
    if (index >= 0 && index < int(FPoints.size()))
        pt = FPoints[size_t(index)];
}
