// The curve's properties, its life, and the protocol every change of its points goes through:
// recorded before (PointsChanging), fitted and announced after (PointsChanged).
#include "VelaControls/Curve.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Panel.h"
#include "VelaPath/PathBounds.h"
#include "VelaPath/PathClose.h"
#include "VelaPath/PathData.h"
#include "VelaPath/PathOffset.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <algorithm>

void RegisterCurveShape() { RegisterControlClass<TVelaCurve>("TVelaCurve", {crCreatePoly}); }

void TVelaCurve::MakeProps()
{
    TVelaControl::MakeProps();
    TPropList* l = &Props();
    FBrush = new TBrushProp(l, "Brush");
    FPen = new TPenProp(l, "Pen");
    FBeginCap = new TLineCapProp(l, "BeginCap");
    FEndCap = new TLineCapProp(l, "EndCap");
    FIsSolid = new TBoolProp(l, "IsSolid");
    FLegacyPoints = new TDataProp(l, "Points");
    FLegacyPoints->OnSetData = [this](TDataProp*, const TVariant& v) { SetLegacyPointsValue(v); };
    FPathPoints = new TDataProp(l, "PathPoints");
    // Also a curve without points writes its path (a count of 0): without one it would load
    // back as a new curve's two points.
    FPathPoints->OnGetData = [this](TDataProp*, TVariant& v) { v = TVariant(EncodePathPoints(FPoints, FTypes)); };
    FPathPoints->OnSetData = [this](TDataProp*, const TVariant& v) { SetPathPointsValue(v); };
}

void TVelaCurve::AfterCreate()
{
    FPathInfoStale = true;
    FPoints = {{0, 0}, {0, 0}};
    FTypes = {ptNode, ptEndNode};
    FNewCurve = true;
    TVelaControl::AfterCreate();
    SetVisible(true);
}

void TVelaCurve::StartWithPoints(TPointArray points, TPointTypeArray types)
{
    if (points.size() != types.size())
        return;
    FPoints = std::move(points);
    FTypes = std::move(types);
    FPathInfoStale = true;
    FNewCurve = false;
}

void TVelaCurve::BeforeFree()
{
    TVelaControl::BeforeFree();
    FPoints.clear();
    FTypes.clear();
    FSnapshotPoints.clear();
}

void TVelaCurve::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    // IsSolid and the path are always written (the base's answer for them); the legacy form never.
    if (prop == FLegacyPoints)
        isStored = false;
    else
        TVelaControl::QueryPropStored(sender, prop, propName, isStored);
}

void TVelaCurve::PropChanging(TPropList* sender, TCustomProp* prop)
{
    // The resize scales the points from the rectangle before the change, so the curve needs it
    // for every change of its bounds (the update lock takes it for the changes inside it).
    if (UpdateCount() == 0 &&
        (prop == LeftProp() || prop == TopProp() || prop == WidthProp() || prop == HeightProp()))
        FBoundsBefore = DocRect();
    TVelaControl::PropChanging(sender, prop);
}

void TVelaCurve::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaControl::PropUpdated(sender, prop);
    if (prop != FIsSolid || FUpdatingBounds || FPoints.empty())
        return;
    // The last figure takes the state asked for (a path whose last figure has no end node keeps it).
    TPointTypeArray types = FTypes;
    if (!SetLastFigureClosed(types, *PathFigures(), IsSolid()))
        return;
    ReplacePoints(FPoints, std::move(types));
}

// --- the stored forms of the points ------------------------------------------------------------

namespace {

// The bytes of a data value: none for an empty value (the text form reads "{ }" as one), nullptr
// for a value that is no data at all.
const std::vector<uint8_t>* DataBytes(const TVariant& value)
{
    static const std::vector<uint8_t> none;
    if (value.IsEmpty())
        return &none;
    return value.Type() == TVarType::varByteArray ? &value.AsByteArray() : nullptr;
}

}  // namespace

void TVelaCurve::SetPathPointsValue(const TVariant& value)
{
    const std::vector<uint8_t>* bytes = DataBytes(value);
    TPointArray points;
    TPointTypeArray types;
    if (!bytes || !DecodePathPoints(bytes->data(), bytes->size(), points, types))
        return;
    FPathPointsRead = HasState(csLoading);
    FNewCurve = false;
    ReplacePoints(std::move(points), std::move(types));
}

void TVelaCurve::SetLegacyPointsValue(const TVariant& value)
{
    if (FPathPointsRead && HasState(csLoading))
        return;
    const std::vector<uint8_t>* bytes = DataBytes(value);
    TPointArray points;
    TPointTypeArray types;
    if (!bytes || !DecodeLegacyPoints(bytes->data(), bytes->size(), IsClosedPath(), points, types))
        return;
    FNewCurve = false;
    ReplacePoints(std::move(points), std::move(types));
}

void TVelaCurve::ReadFromFiler(TVelaFiler& filer)
{
    FPathPointsRead = false;
    TVelaControl::ReadFromFiler(filer);
    FPathPointsRead = false;
}

// --- recording and fitting -----------------------------------------------------------------------

TVelaCurve::TPointsEdit::TPointsEdit(TVelaCurve& curve) : FCurve(curve)
{
    if (curve.FEditDepth == 0) {
        curve.FFitPending = false;
        curve.PointsChanging();
    }
    ++curve.FEditDepth;
}

TVelaCurve::TPointsEdit::~TPointsEdit() noexcept(false)
{
    CloseAtScopeEnd([this] {
        if (--FCurve.FEditDepth == 0 && FCurve.FFitPending) {
            FCurve.FFitPending = false;
            FCurve.PointsChanged();
        }
    });
}

void TVelaCurve::NotePointsChanging()
{
    if (FEditDepth == 0)
        PointsChanging();
}

void TVelaCurve::PointsChanging()
{
    if (Owner())
        Owner()->History()->RecordPoints(this);
}

void TVelaCurve::ReplacePoints(TPointArray points, TPointTypeArray types)
{
    if (points.size() != types.size())
        return;
    NotePointsChanging();
    FPoints = std::move(points);
    FTypes = std::move(types);
    PointsChanged();
}

const TPathInfo* TVelaCurve::PathFigures()
{
    if (FPathInfoStale || FPathInfo.PointCount != int32_t(FPoints.size())) {
        BuildPathInfo(FPoints, FTypes, FPathInfo);
        FPathInfoStale = false;
    }
    return &FPathInfo;
}

void TVelaCurve::PointsChanged()
{
    FPathInfoStale = true;
    if (FEditDepth > 0) {
        FFitPending = true;
        return;
    }
    if (FTransforming || FUpdatingBounds || (Owner() && Owner()->IsLoading()))
        return;
    TFlagScope updating(FUpdatingBounds);
    // Undo and redo put the rectangle back themselves.
    if (!IsRestoredByHistory())
        FitToPoints();
    const TPathInfo* info = PathFigures();
    SetIsSolid(!info->Figures.empty() && info->Figures.back().IsClosed);
    SendNotify(nkPointsChanged);
}

void TVelaCurve::FitToPoints()
{
    if (FPoints.empty()) {
        // Sizes below one unit become one.
        TControlUpdateLock lock(*this);
        SetWidth(0);
        SetHeight(0);
        return;
    }
    const TPathInfo* info = PathFigures();
    auto bounds = [&] {
        TRect b;
        if (!info->IsCurve || !PathBounds(FPoints, FTypes, b, info))
            PointArrayBounds(FPoints, b);
        return b;
    };
    // The points move so that the bounds start at (0, 0). A path reaching beyond the 32-bit range
    // (handles far out of a huge curve) saturates there and changes shape: its bounds are taken
    // again, a few times at most.
    int64_t left = 0, top = 0;
    TRect r = bounds();
    for (int pass = 0; pass < 3 && (r.Left != 0 || r.Top != 0); ++pass) {
        left += r.Left;
        top += r.Top;
        const bool saturated = OffsetPathPoints(FPoints, -int64_t(r.Left), -int64_t(r.Top));
        r = saturated ? bounds()
                      : TRect{0, 0, SaturateToInt32(int64_t(r.Right) - r.Left), SaturateToInt32(int64_t(r.Bottom) - r.Top)};
    }
    const int64_t width = std::max<int64_t>(int64_t(r.Right) - r.Left, 1);
    const int64_t height = std::max<int64_t>(int64_t(r.Bottom) - r.Top, 1);
    if (std::any_of(FPoints.begin(), FPoints.end(), [](const TPoint& p) { return p.X != 0 || p.Y != 0; }))
        FNewCurve = false;
    TControlUpdateLock lock(*this);
    SetLeft(SaturateToInt32(Left() + left));
    SetTop(SaturateToInt32(Top() + top));
    SetWidth(SaturateToInt32(width));
    SetHeight(SaturateToInt32(height));
}
