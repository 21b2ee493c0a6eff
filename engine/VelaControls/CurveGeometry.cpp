// How the curve's points follow its rectangle: resizing (from the resize snapshot while one is
// active), rotation and mirroring, and the fit after an update lock.
#include "VelaControls/Curve.h"

#include "VelaBase/Panel.h"
#include "VelaPath/PathScale.h"
#include "VelaProps/BrushProp.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

bool TVelaCurve::UnlockUpdate()
{
    const bool outermost = TVelaControl::UnlockUpdate();
    if (outermost && !FUpdatingBounds)
        PointsChanged();
    return outermost;
}

void TVelaCurve::SendNotify(TVelaNotify kind)
{
    // Inside an update lock the notification waits for the unlock, and so does the resize: it
    // then maps the points once, from the rectangle the lock began with. A load brings points and
    // rectangle that fit each other already.
    if (kind == nkBoundsChanged && UpdateCount() == 0 && !FPoints.empty() && !FTransforming && !FUpdatingBounds &&
        !HasState(csDestroying) && !(Owner() && Owner()->IsLoading()) && !IsRestoredByHistory()) {
        // The points' own update inside takes the bounds again; the history is told of the ones
        // from before this change.
        const TRect before = FBoundsBefore;
        FollowBounds();
        FBoundsBefore = before;
    }
    TVelaControl::SendNotify(kind);
}

void TVelaCurve::FollowBounds()
{
    const int32_t w = Width(), h = Height();
    if (FNewCurve && w > 0 && h > 0) {
        // A curve created by dragging out a rectangle becomes the line across it.
        TVelaCreationInfo info;
        info.PointIndex = PointTotal() - 1;
        GetCreationInfo(info);
        if (info.PointIndex >= 0 && info.PointIndex < PointTotal() && FPoints[size_t(info.PointIndex)] == TPoint{})
            DragPoint(info.PointIndex, {w, h}, nullptr, false, false);
        FNewCurve = false;
        return;
    }
    auto ratio = [](int64_t now, int64_t before) { return before == 0 ? 0.0 : double(now) / double(before); };
    if (HasState(csResizeSnapshot) && FSnapshotPoints.size() == FPoints.size()) {
        // Every step of a drag maps the snapshot, so no rounding builds up.
        const double kx = FSnapshotWidth < 1 ? 0.0 : ratio(w, FSnapshotWidth);
        const double ky = FSnapshotHeight < 1 ? 0.0 : ratio(h, FSnapshotHeight);
        TPointsEdit edit(*this);
        ScalePathPoints(FSnapshotPoints, kx, ky, FPoints);
        PointsChanged();
        return;
    }
    const TRect before = FBoundsBefore, now = DocRect();
    if (IsRectEmpty(before) || before == now)
        return;
    const double kx = ratio(int64_t(now.Right) - now.Left, int64_t(before.Right) - before.Left);
    const double ky = ratio(int64_t(now.Bottom) - now.Top, int64_t(before.Bottom) - before.Top);
    if (kx == 1 && ky == 1)
        return;
    TPointsEdit edit(*this);
    ScalePathPoints(FPoints, kx, ky, FPoints);
    PointsChanged();
}

void TVelaCurve::BeginResizeSnapshot(TPoint origin)
{
    const bool taking = !HasState(csResizeSnapshot);
    TVelaControl::BeginResizeSnapshot(origin);
    if (!taking)
        return;
    FSnapshotPoints = FPoints;
    FSnapshotWidth = Width();
    FSnapshotHeight = Height();
}

void TVelaCurve::EndResizeSnapshot()
{
    TVelaControl::EndResizeSnapshot();
    FSnapshotPoints.clear();
}

void TVelaCurve::FlipSnapshot(bool horz, bool vert)
{
    TVelaControl::FlipSnapshot(horz, vert);
    if (!HasState(csResizeSnapshot))
        return;
    for (TPoint& p : FSnapshotPoints) {
        if (horz)
            p.X = SaturateToInt32(int64_t(FSnapshotWidth) - p.X);
        if (vert)
            p.Y = SaturateToInt32(int64_t(FSnapshotHeight) - p.Y);
    }
}

void TVelaCurve::ApplyTransform(const TVelaTransform& t)
{
    // The linked points turn with the transform itself; the bounds that follow must not move them
    // again.
    auto holdLinkedPoints = HoldLinkedPoints();
    {
        TFlagScope transforming(FTransforming);
        RotateLinkedPoints(t);
        if (!FPoints.empty()) {
            NotePointsChanging();
            const TRect d = DocRect();
            TVelaTransform local = t;
            local.Center = {SaturateToInt32(int64_t(t.Center.X) - d.Left), SaturateToInt32(int64_t(t.Center.Y) - d.Top)};
            RotatePoints(FPoints, local);
            FPathInfoStale = true;
        }
    }
    // Now that the transform is done the rectangle fits itself to the turned points.
    if (!FPoints.empty())
        PointsChanged();
    FBrush->Translate(t);
}
