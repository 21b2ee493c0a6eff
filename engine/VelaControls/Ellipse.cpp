// The ellipse's geometry: angles, edit points, the arc mode with its axes, fitting the bounds to
// what is drawn, resizing, transforms and the history's view of it all.
#include "VelaControls/Ellipse.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Panel.h"
#include "VelaControls/CurveCopy.h"
#include "VelaHistory/HistoryLink.h"
#include "VelaPath/ArcBounds.h"
#include "VelaPath/EllipseAngles.h"
#include "VelaPath/EllipsePath.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"
#include "VelaUtils/Variant.h"

#include <string_view>

// ArcAxes: its value is made from the geometry whenever it is read; a text set to it places the
// whole geometry at once and is not kept. So every text set runs the setter protocol (the
// history saves the geometry before it), and no stale text is ever written.
class TArcAxesProp : public TStrProp {
public:
    using TStrProp::TStrProp;
    void SetValue(const std::string& s) override
    {
        if (s.empty() || IsReadOnlyNow())
            return;
        TValueScope<std::string> applying(FApplying, s);
        Change([] {});
    }
    // The text being set, while its change is announced.
    const std::string& Applying() const { return FApplying; }

private:
    std::string FApplying;
};

void RegisterEllipseShapes()
{
    RegisterControlClass<TVelaEllipse>("TVelaEllipse", {crCreateEllipse});
    RegisterControlClass<TVelaArc>("TVelaArc", {crCreateEllipse});
}

// --- properties ----------------------------------------------------------------------------------

void TVelaEllipse::MakeProps()
{
    TVelaControl::MakeProps();
    FBrush = new TBrushProp(&Props(), "Brush");
    FPen = new TPenProp(&Props(), "Pen");
    FBeginAngle = new TIntProp(&Props(), "BeginAngle");
    FBeginAngle->Options |= poDocUnits;
    FEndAngle = new TIntProp(&Props(), "EndAngle");
    FEndAngle->Options |= poDocUnits;
    FArcAxes = new TArcAxesProp(&Props(), "ArcAxes");
    FArcAxes->SetOnGetValue([this](TStrProp*, std::string& text) { GetArcAxesText(text); });
    FPoints.assign(2, TPoint{});
    FTypes = {ptNode, ptEndNode};
    BuildPathInfo(FPoints, FTypes, FPathInfo);
}

void TVelaEllipse::AfterCreate()
{
    FFresh = true;
    SetWidth(1);
    SetHeight(1);
    TVelaControl::AfterCreate();
    SetVisible(true);
}

std::string TVelaEllipse::ArcAxes() const { return FArcAxes->GetValue(); }
void TVelaEllipse::SetArcAxes(const std::string& text) { FArcAxes->SetValue(text); }
TStrProp* TVelaEllipse::ArcAxesProp() const { return FArcAxes; }
TCustomProp* TVelaEllipse::GeometryProp() const { return FArcAxes; }

bool TVelaEllipse::IsPie() const { return BeginAngle() != EndAngle() && !FBrush->IsClear(); }

TPoint TVelaEllipse::AngleToPoint(int32_t a, const TRect& r) { return ArcAngleToPoint(a, r); }
int32_t TVelaEllipse::PointToAngle(const TPoint& p, const TRect& r) { return ArcPointToAngle(p, r); }

TRect TVelaEllipse::FullEllipse() const { return FArcMode ? FAxesRect : TRect{0, 0, Width(), Height()}; }

TRect TVelaEllipse::AbsoluteAxes() const
{
    const TRect d = DocRect();
    if (!FArcMode)
        return d;
    const TPoint o = FAxesOrigin.value_or(d.TopLeft());
    return {SaturateToInt32(int64_t(FAxesRect.Left) + o.X), SaturateToInt32(int64_t(FAxesRect.Top) + o.Y),
            SaturateToInt32(int64_t(FAxesRect.Right) + o.X), SaturateToInt32(int64_t(FAxesRect.Bottom) + o.Y)};
}

bool TVelaEllipse::AffectsArc(TCustomProp* prop)
{
    if (prop == WidthProp() || prop == HeightProp())
        return !FArcMode;
    if (prop == FBeginAngle || prop == FEndAngle)
        return true;
    return prop == FBrush && FArcMode;  // a fill takes in the centre
}

void TVelaEllipse::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaControl::PropUpdated(sender, prop);
    // A value the history puts back is read as a statement, but it is a change like any other.
    const bool loading = Props().Mode() == lmLoading && Props().HistoryState == hsIdle;
    if (FFresh && loading) {
        // The first value of a document: unless ArcAxes follows, the angles apply to the
        // control's rectangle as it is stored.
        FAnglesOnly = true;
        FFresh = false;
    }
    if (prop == FBeginAngle || prop == FEndAngle) {
        auto* angle = static_cast<TIntProp*>(prop);
        const int32_t normal = NormalizeArcAngle(angle->Value());
        if (normal != angle->Value()) {
            angle->SetValue(normal);  // the new change does the rest
            return;
        }
    }
    if (FBusy)
        return;
    if (prop == FArcAxes) {
        SetArcAxesText(FArcAxes->Applying());
        return;
    }
    if ((prop == WidthProp() || prop == HeightProp()) && FArcMode && ChangesGoUnheard()) {
        // Unheard, a size change sends no bounds notification: the axes follow it here.
        FollowSize();
        return;
    }
    if (AffectsArc(prop)) {
        if ((prop == FBeginAngle || prop == FEndAngle) && !loading)
            FAnglesOnly = false;
        UpdateArc();
    }
}

void TVelaEllipse::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == FBeginAngle)
        isStored = BeginAngle() != 0;
    else if (prop == FEndAngle)
        isStored = EndAngle() != 0;
    else if (prop == FArcAxes)
        isStored = FArcMode && !FAnglesOnly;
    else
        TVelaControl::QueryPropStored(sender, prop, propName, isStored);
}

void TVelaEllipse::RecordArcAxes()
{
    THistoryLink* history = FArcAxes->NoHistory ? nullptr : Props().History();
    if (!history || !history->IsRecording())
        return;
    if (!FArcMode || !HasState(csResizeSnapshot)) {
        history->RecordPropChange(FArcAxes, &kPropHistoryAction);
        return;
    }
    // During a resize the geometry before it is the snapshot's (a parent may have moved already).
    TValueScope<std::optional<TPoint>> origin(FAxesOrigin, SnapshotDocRect().TopLeft());
    TValueScope<TRect> axes(FAxesRect, FSnapshotAxes);
    history->RecordPropChange(FArcAxes, &kPropHistoryAction);
}

void TVelaEllipse::QueryPropHistoryAction(TPropList*, TCustomProp* prop, THistoryActionClass& actionClass)
{
    // One undo step must give back the whole geometry: the ArcAxes value holds it.
    if (prop == FBeginAngle || prop == FEndAngle || (FArcMode && (prop == WidthProp() || prop == HeightProp()))) {
        actionClass = nullptr;
        RecordArcAxes();
    }
}

// --- ArcAxes ---------------------------------------------------------------------------------------

void TVelaEllipse::GetArcAxesText(std::string& text)
{
    const TRect a = AbsoluteAxes();
    text = std::to_string(a.Left) + ";" + std::to_string(a.Top) + ";" + std::to_string(a.Right) + ";" +
           std::to_string(a.Bottom) + ";" + std::to_string(BeginAngle()) + ";" + std::to_string(EndAngle());
}

void TVelaEllipse::SetArcAxesText(const std::string& text)
{
    if (FBusy || text.empty())
        return;
    FAnglesOnly = false;
    FFresh = false;
    int32_t v[6];
    int n = 0;
    for (std::string_view rest = text; n < 6;) {
        const size_t cut = rest.find(';');
        int64_t value;
        if (!TextToInt64(rest.substr(0, cut), value) || value != int64_t(SaturateToInt32(value)))
            break;
        v[n++] = int32_t(value);
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    if (n < 6)
        return;
    TControlUpdateLock lock(*this);
    {
        TFlagScope busy(FBusy);
        FArcMode = false;
        FAxesRect = {};
        PlaceAt({v[0], v[1], v[2], v[3]});
        SetBeginAngle(NormalizeArcAngle(v[4]));
        SetEndAngle(NormalizeArcAngle(v[5]));
    }
    UpdateArc();
}

// --- geometry -----------------------------------------------------------------------------------

void TVelaEllipse::SetArcMode(bool value)
{
    if (value == FArcMode)
        return;
    if (value) {
        FAxesRect = {0, 0, Width(), Height()};
        FAxesFor = {Width(), Height()};
        FArcMode = true;
        return;
    }
    // The control becomes the full ellipse again.
    const TRect full = AbsoluteAxes();
    {
        TFlagScope busy(FBusy);
        TControlUpdateLock lock(*this);
        PlaceAt(full);
    }
    FAxesRect = {};
    FArcMode = false;
}

void TVelaEllipse::UpdateArc()
{
    if (FBusy || FPoints.size() != 2)
        return;
    TFlagScope busy(FBusy);
    if (!FInTransform && FLoadDone) {
        FAnglesOnly = false;
        FLoadDone = false;
    }
    SetArcMode(!FAnglesOnly && BeginAngle() != EndAngle());
    const TRect r = FullEllipse();
    FPoints[0] = AngleToPoint(BeginAngle(), r);
    if (BeginAngle() == EndAngle()) {
        FPoints[1] = FPoints[0];
    } else {
        FPoints[1] = AngleToPoint(EndAngle(), r);
        FitArcBounds();
    }
    if (FArcMode)
        FAxesFor = {Width(), Height()};
    SendNotify(nkPointsChanged);
}

void TVelaEllipse::FitArcBounds()
{
    if (!FArcMode || FFittingArc || FAnglesOnly)
        return;
    TFlagScope fitting(FFittingArc);
    RecordArcAxes();
    const TRect b = ArcBounds(FAxesRect, BeginAngle(), EndAngle(), FPoints[0], FPoints[1], IsPie());
    const int32_t dx = b.Left, dy = b.Top;
    const bool change = dx != 0 || dy != 0 || Width() != b.Width() || Height() != b.Height();
    if (dx != 0 || dy != 0) {
        FAxesRect = OffsetRect(FAxesRect, -dx, -dy);
        for (TPoint& p : FPoints)
            p = {p.X - dx, p.Y - dy};
    }
    if (change) {
        const TRect d = DocRect();
        const int32_t left = SaturateToInt32(int64_t(d.Left) + dx), top = SaturateToInt32(int64_t(d.Top) + dy);
        TControlUpdateLock lock(*this);
        PlaceAt({left, top, SaturateToInt32(int64_t(left) + b.Width()), SaturateToInt32(int64_t(top) + b.Height())});
    }
}

void TVelaEllipse::FollowSize()
{
    const TSize now{Width(), Height()};
    if (now == FAxesFor)
        return;
    // During a drag every step scales the axes as they were when it began, free of rounding.
    const bool snapshot = HasState(csResizeSnapshot);
    const TSize from = snapshot ? FSnapshotSize : FAxesFor;
    const TRect& a = snapshot ? FSnapshotAxes : FAxesRect;
    const double kx = from.cx > 0 ? double(now.cx) / from.cx : 0.0;
    const double ky = from.cy > 0 ? double(now.cy) / from.cy : 0.0;
    const int32_t left = RoundHalfEven(a.Left * kx), top = RoundHalfEven(a.Top * ky);
    FAxesRect = {left, top, SaturateToInt32(int64_t(left) + RoundHalfEven(double(a.Width()) * kx)),
                 SaturateToInt32(int64_t(top) + RoundHalfEven(double(a.Height()) * ky))};
    FAxesFor = now;
    // The new rectangle is the box of the part already: the points follow, the bounds stay.
    TFlagScope fitting(FFittingArc);
    UpdateArc();
}

void TVelaEllipse::SendNotify(TVelaNotify kind)
{
    if (kind == nkBoundsChanged && !FBusy && !FInTransform && FArcMode)
        FollowSize();
    else if (kind == nkLoadDone)
        LoadDone();
    TVelaControl::SendNotify(kind);
}

void TVelaEllipse::LoadDone()
{
    FLoadDone = true;
    if (!FArcMode || FAnglesOnly || FBusy)
        return;
    // ArcAxes has the last word on the geometry, but the sizes read after it may disagree with
    // it (a document edited by hand) and have scaled the axes: the rectangle is fitted to the
    // arc again, so that what is saved loads back the same.
    TFlagScope busy(FBusy);
    FitArcBounds();
    FAxesFor = {Width(), Height()};
}

void TVelaEllipse::BeginResizeSnapshot(TPoint origin)
{
    const bool active = HasState(csResizeSnapshot);
    TVelaControl::BeginResizeSnapshot(origin);
    if (!active) {
        FSnapshotAxes = FAxesRect;
        FSnapshotSize = {Width(), Height()};
    }
}

void TVelaEllipse::FlipSnapshot(bool horz, bool vert)
{
    TVelaControl::FlipSnapshot(horz, vert);
    if (!FArcMode || !HasState(csResizeSnapshot))
        return;
    TRect& a = FSnapshotAxes;
    if (horz) {
        const int32_t w = a.Width();
        a.Left = FSnapshotSize.cx - w - a.Left;
        a.Right = a.Left + w;
    }
    if (vert) {
        const int32_t h = a.Height();
        a.Top = FSnapshotSize.cy - h - a.Top;
        a.Bottom = a.Top + h;
    }
}

void TVelaEllipse::ApplyTransform(const TVelaTransform& t)
{
    {
        TFlagScope busy(FBusy);
        TFlagScope transform(FInTransform);
        const TRect before = DocRect();
        {
            // ArcAxes read while the rectangle moves (the history saves it) uses the old place.
            TValueScope<std::optional<TPoint>> origin(FAxesOrigin, before.TopLeft());
            TVelaControl::ApplyTransform(t);
        }
        FBrush->Translate(t);
        auto turn = [&](int32_t a) {
            int64_t v = t.Mirror ? 180000 - int64_t(a) : a;
            return NormalizeArcAngle(v + int64_t(t.Angle) * 1000);
        };
        int32_t begin = turn(BeginAngle()), end = turn(EndAngle());
        if (t.Mirror)
            std::swap(begin, end);  // a mirrored arc runs the other way round
        if (FArcMode) {
            const TRect full = RotateRect(OffsetRect(FAxesRect, before.Left, before.Top), t);
            const TRect now = DocRect();
            FAxesRect = OffsetRect(full, -now.Left, -now.Top);
            FAxesFor = {Width(), Height()};
        }
        SetBeginAngle(begin);
        SetEndAngle(end);
    }
    // Outside the busy scope, so that it takes effect: the edit points back on the turned
    // ellipse and the bounds fitted to the turned part.
    TFlagScope transform(FInTransform);
    UpdateArc();
}

// --- edit points ---------------------------------------------------------------------------------

void TVelaEllipse::AnglesFromPoints()
{
    if (FBusy)
        return;
    TControlUpdateLock lock(*this);
    TFlagScope busy(FBusy);
    const TRect r = FullEllipse();
    SetBeginAngle(PointToAngle(FPoints[0], r));
    SetEndAngle(PointToAngle(FPoints[1], r));
}

void TVelaEllipse::ReadPoint(int index, TPoint& pt)
{
    if (index >= 0 && index < int(FPoints.size()))
        pt = FPoints[size_t(index)];
}

void TVelaEllipse::WritePoint(int index, TPoint pt)
{
    if (index < 0 || index >= int(FPoints.size()) || FPoints[size_t(index)] == pt)
        return;
    FPoints[size_t(index)] = pt;
    AnglesFromPoints();
    // The point slides back onto the ellipse at its new angle, and the bounds fit the new part.
    UpdateArc();
}

bool TVelaEllipse::ApplyPointsFunc(TPathEditFunc func, const TSelectedArray& selected, const TPathEditParams& params)
{
    if (func != pfOffset || !ExecPointsFunc(FPoints, FTypes, selected, params, func))
        return false;
    AnglesFromPoints();
    UpdateArc();
    return true;
}

TPathEditFuncs TVelaEllipse::PointsFuncCaps(const TSelectedArray& selected)
{
    TPathEditFuncs caps;
    if (CalcPointsFuncCaps(FPoints, FTypes, selected).Contains(pfOffset))
        caps.Include(pfOffset);
    return caps;
}

// --- conversion ----------------------------------------------------------------------------------

TControlPtr<TVelaControl> TVelaEllipse::MakeCurveCopy()
{
    TPointArray points;
    TPointTypeArray types;
    if (BeginAngle() == EndAngle())
        EllipseToPath(Width(), Height(), points, types);
    else
        // The full ellipse as the shape draws it: for an arc read without its axes, that is the
        // control's own rectangle.
        ArcToPath(FullEllipse(), BeginAngle(), EndAngle(), !FBrush->IsClear(), points, types);
    return MakeCurveWithPoints(*this, points, types);
}
