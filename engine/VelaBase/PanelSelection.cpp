// The panel's selection, its updates, the markers region and the point selection.
#include "VelaBase/PanelSelection.h"

#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaBase/Schemes.h"

#include <algorithm>

// Keeps the list of selected controls and derives from it the handles' rectangle, the control
// whose points are edited and the marker region. Select and Unselect change the list and notify
// the panel, but leave the deriving to UpdateSelection, which works in that order. Inside a
// Begin/End pair UpdateSelection just sets FPending, and the outermost End carries it out. The
// point flags belong to FEditPointControl and are cleared when its point count changes, so
// UpdateMarkers, which refits them first, should follow each edit that adds or removes points.
TVelaSelection::TVelaSelection(TVelaPanel& panel) : FPanel(panel) {}

TVelaSelection::~TVelaSelection() = default;

namespace {

// Whether control sits directly on one of the panel's schemes.
bool OnScheme(const TVelaPanel& panel, const TVelaControl* control)
{
    // The parent has to be a scheme and that scheme has to hang directly from the panel's
    // Schemes(), so a control nested inside another control is turned down.
    const TVelaControl* parent = control->Parent();
    return parent && dynamic_cast<const TVelaCustomScheme*>(parent) && parent->Parent() == panel.Schemes();
}

// Unselect falls back to the base tool mode from the modes listed here; in the others the mode
// survives a control leaving the selection.
bool LeavesModeOnUnselect(TVelaToolMode m)
{
    switch (m) {
    case tmMoveReady:
    case tmMoving:
    case tmResizeReady:
    case tmResizing:
    case tmCreating:
    case tmPointEdit:
    case tmPointMoving:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool TVelaSelection::Select(TVelaControl* control)
{
    if (!control || control->Owner() != &FPanel || IsSelected(control) || !control->CanSelect() ||
        !OnScheme(FPanel, control))
        return false;
    FSelected.Add(control);
    // A joining control can only widen the known rectangle, so a union is enough. When the
    // rectangle is not known, SelectionRect works it out later from the whole list.
    if (FRectKnown)
        UnionRect(FRect, FRect, control->DocRect());
    // This clears the field without SetEditPointControl, so the markers are not rebuilt here, and
    // the old point flags stay until FitPointSelection next runs.
    if (FSelected.List().size() > 1 || control != FEditPointControl)
        FEditPointControl = nullptr;
    // Set just for the length of the notification: an UpdateMarkers reached from it may then add
    // this one control's marker instead of going through the whole selection.
    FJoined = control;
    FPanel.DoNotify(control, nkSelectionChanged);
    FJoined = nullptr;
    return true;
}

bool TVelaSelection::Unselect(TVelaControl* control)
{
    if (!FSelected.Remove(control))
        return false;
    // The rectangle cannot be reduced by subtraction. With controls spanning 0 to 10 and 20 to 30
    // the union is 0 to 30, and after the second leaves, 0 to 10 is found by going through the
    // rest.
    ForgetRect();
    // The edited control stays as it is when it is the one control left; otherwise point editing
    // has no single target.
    if (!(FSelected.List().size() == 1 && FSelected.Back() == FEditPointControl))
        FEditPointControl = nullptr;
    FPanel.DoNotify(control, nkSelectionChanged);
    if (LeavesModeOnUnselect(FPanel.ToolMode()))
        FPanel.SetToolMode(FPanel.BaseToolMode());
    return true;
}

void TVelaSelection::UnselectAll()
{
    // Without a selection no update is begun, so the panel's begin and end callbacks do not run.
    if (FSelected.Empty())
        return;
    TSelectionUpdateScope update(*this, false);
    while (!FSelected.Empty())
        Unselect(FSelected.Back());
}

TRect TVelaSelection::SelectionRect() const
{
    if (!FRectKnown) {
        FRect = {};
        for (TVelaControl* c : FSelected.List())
            UnionRect(FRect, FRect, c->DocRect());
        FRectKnown = true;
    }
    return FRect;
}

// --- updates ---------------------------------------------------------------------------------

void TVelaSelection::BeginSelectionUpdate(bool notifySelected, THistoryActionClass groupClass)
{
    if (FUpdateLevel == 0) {
        FPending = false;
        if (notifySelected)
            for (TVelaControl* c : FSelected.List())
                c->BeginSelUpdate();
    }
    ++FUpdateLevel;
    // Only the outermost update opens a group; a class given to a nested one has no effect.
    if (FUpdateLevel == 1 && groupClass)
        FUpdateGroup = FPanel.History()->BeginPanelGroup(groupClass);
    // Unlike the group, this callback runs at each level of nesting.
    if (FPanel.OnBeginSelectionUpdate)
        FPanel.OnBeginSelectionUpdate(&FPanel);
}

void TVelaSelection::EndSelectionUpdate(bool notifySelected, THistoryActionClass groupClass)
{
    // An end without a begin is ignored, and the level cannot drop below zero.
    if (FUpdateLevel == 0)
        return;
    --FUpdateLevel;
    if (FUpdateLevel == 0) {
        if (notifySelected)
            for (TVelaControl* c : std::vector<TVelaControl*>(FSelected.List()))
                c->EndSelUpdate();
        // The level is already zero here, so UpdateSelection does the work instead of noting it
        // again.
        if (FPending) {
            FPending = false;
            UpdateSelection();
        }
    }
    if (FPanel.OnEndSelectionUpdate)
        FPanel.OnEndSelectionUpdate(&FPanel);
    // The group ends last, so that whatever the controls, the recalculation and the callback
    // record falls inside it. The outermost end must be given a class as its begin was, or the
    // group stays open; TSelectionUpdateScope passes the same one to both.
    if (FUpdateLevel == 0 && groupClass)
        if (THistoryGroup* group = std::exchange(FUpdateGroup, nullptr))
            FPanel.History()->EndPanelGroup(group);
}

void TVelaSelection::InvalidateHandles()
{
    if (!FPanel.HasWindow() || IsRectEmpty(FShownRect))
        return;
    // The handles, and a pixel more.
    TRect r = InflateRect(FPanel.DocToClientRect(FShownRect), kHandleOffset + 1, kHandleOffset + 1);
    FPanel.InvalidateRect(r);
}

void TVelaSelection::UpdateSelection()
{
    if (FUpdateLevel > 0) {
        FPending = true;
        return;
    }
    TRect now = SelectionRect();
    if (now != FShownRect) {
        // Called once before and once after the change, so that the area of the old handles is
        // repainted as well as that of the new.
        InvalidateHandles();
        FShownRect = now;
        InvalidateHandles();
    }
    const std::vector<TVelaControl*>& list = FSelected.List();
    if (list.size() == 1 && list.front() != FEditPointControl) {
        SetEditPointControl(list.front());
        // SetEditPointControl has rebuilt the markers when it took the control. A control without
        // points is not taken, and then UpdateMarkers below still has to run.
        if (FEditPointControl == list.front())
            return;
    } else if (list.size() != 1 && FEditPointControl) {
        SetEditPointControl(nullptr);
        return;
    }
    UpdateMarkers();
}

// --- markers ---------------------------------------------------------------------------------

void TVelaSelection::UpdateMarkers()
{
    FitPointSelection();
    // This spares a walk over the whole selection for each control that joins a large one. With a
    // visible anchor on each, 20 controls give exact squares, the 21st turns them into one
    // rectangle by the full path, and from the 22nd on the rectangle just grows.
    if (FJoined && FUpdateLevel == 0 && !FEditPointControl && FMarkers && !FMarkersExact &&
        FSelected.List().size() > size_t(kExactMarkers) + 1) {
        // One more control joined a selection whose markers are one rectangle already: the
        // rectangle grows by its marker.
        if (FJoined->AnchorVisible) {
            TPoint a;
            FJoined->GetAnchor(a);
            TRect r = FMarkers->BoundsRect();
            UnionRect(r, r, MarkSquare(a, kMarkerReachSize));
            if (r != FMarkers->BoundsRect()) {
                *FMarkers = TRegion::FromRect(r);
                if (FPanel.HasWindow())
                    FPanel.InvalidateRect(r);
            }
        }
        return;
    }
    std::vector<TRect> squares;
    TVelaControl* edited = FEditPointControl;
    const bool pointEditing = edited && FPanel.BaseToolMode() == tmPointEdit;
    // A control with editable points gets no squares while the base mode is not tmPointEdit:
    // neither branch applies then.
    if (edited && pointEditing) {
        TRect d = edited->DocRect();
        const int n = edited->PointTotal();
        for (int i = 0; i < n; ++i) {
            if (edited->ReadPointType(i) == ptControl)
                continue;
            TPoint pt;
            edited->ReadPoint(i, pt);
            TPoint c = FPanel.DocToClient({pt.X + d.Left, pt.Y + d.Top});
            squares.push_back(MarkSquare(c, kMarkerReachSize));
        }
    } else if (!edited) {
        for (TVelaControl* c : FSelected.List()) {
            if (!c->AnchorVisible)
                continue;
            TPoint a;
            c->GetAnchor(a);
            squares.push_back(MarkSquare(a, kMarkerReachSize));
        }
    }
    // With 20 squares the region is their union; with 21 it is a rectangle that also covers the
    // gaps between them, so a hit on it does not prove that a marker was hit.
    bool exact = squares.size() <= size_t(kExactMarkers);
    std::unique_ptr<TRegion> region;
    if (!squares.empty()) {
        if (exact) {
            region = std::make_unique<TRegion>(TRegion::FromRects(squares));
        } else {
            TRect bounds{};
            for (const TRect& s : squares)
                UnionRect(bounds, bounds, s);
            region = std::make_unique<TRegion>(TRegion::FromRect(bounds));
        }
    }
    if (pointEditing) {
        // The handle lines of a selected curve node and the insertion guide are drawn beside the
        // markers: their boxes join the region, which is then no longer exact.
        auto add = [&](const TRect& box) {
            if (!region)
                region = std::make_unique<TRegion>();
            region->Combine(TRegion::FromRect(box), RGN_OR);
            exact = false;
        };
        // A handle line reaches the markers at its ends.
        for (const auto& [a, b] : HandleLines().Lines) {
            TRect box;
            UnionRect(box, MarkSquare(a, kPointMarkerSize), MarkSquare(b, kPointMarkerSize));
            add(box);
        }
        const TPointArray guide = GuideClientPoints();
        if (!guide.empty()) {
            TRect box{guide[0].X, guide[0].Y, guide[0].X, guide[0].Y};
            for (const TPoint& g : guide)
                box = {std::min(box.Left, g.X), std::min(box.Top, g.Y), std::max(box.Right, g.X), std::max(box.Bottom, g.Y)};
            // The guide's markers at its corners, and a pixel more.
            UnionRect(box, MarkSquare(box.TopLeft(), kPointMarkerSize + 2), MarkSquare(box.BottomRight(), kPointMarkerSize + 2));
            add(box);
        }
    }
    // The early exit needs both regions to be exact. An inexact one is replaced and repainted even
    // with equal bounds, because a handle line or the guide may have moved inside them.
    const bool same = exact && FMarkersExact && ((!region && !FMarkers) || (region && FMarkers && region->Equals(*FMarkers)));
    if (same)
        return;
    // The old bounds are invalidated before the region is replaced, as they are lost afterwards.
    if (FPanel.HasWindow() && FMarkers)
        FPanel.InvalidateRect(FMarkers->BoundsRect());
    FMarkers = std::move(region);
    FMarkersExact = exact;
    if (FPanel.HasWindow() && FMarkers)
        FPanel.InvalidateRect(FMarkers->BoundsRect());
}

// --- point editing -----------------------------------------------------------------------------

TVelaSelection::THandleLines TVelaSelection::HandleLines() const
{
    THandleLines h;
    TVelaControl* edited = FEditPointControl;
    if (!edited || FPanel.BaseToolMode() != tmPointEdit || FSelectedPointCount != 1 ||
        FPanel.Interaction().CtrlInPointEdit())
        return h;
    const int n = edited->PointTotal();
    int node = -1;
    for (int i = 0; i < n && node < 0; ++i)
        if (IsPointSelected(i))
            node = i;
    if (node < 0 || edited->ReadPointType(node) == ptControl)
        return h;
    const TRect d = edited->DocRect();
    auto client = [&](int i) {
        TPoint pt;
        edited->ReadPoint(i, pt);
        return FPanel.DocToClient({pt.X + d.Left, pt.Y + d.Top});
    };
    auto isControl = [&](int i) { return i >= 0 && i < n && edited->ReadPointType(i) == ptControl; };
    // A curve segment is node, control, control, node: the one coming in and the one going out.
    for (int first : {node - 3, node}) {
        if (first < 0 || first + 3 >= n || !isControl(first + 1) || !isControl(first + 2))
            continue;
        h.Lines.emplace_back(client(first), client(first + 1));
        h.Lines.emplace_back(client(first + 2), client(first + 3));
        h.Controls.push_back(client(first + 1));
        h.Controls.push_back(client(first + 2));
    }
    return h;
}

TPointArray TVelaSelection::GuideClientPoints() const
{
    TPointArray pts;
    TVelaControl* edited = FEditPointControl;
    const TVelaEditPointGuide& guide = FPanel.PointEditing().Guide();
    if (!edited || FPanel.BaseToolMode() != tmPointEdit || !FPanel.ShowEditPointGuide || guide.Count <= 0)
        return pts;
    const TRect d = edited->DocRect();
    // The smaller of the stated count and the array's size keeps the loop within the points
    // present.
    const size_t n = std::min(size_t(guide.Count), guide.Points.size());
    for (size_t i = 0; i < n; ++i)
        pts.push_back(FPanel.DocToClient({guide.Points[i].X + d.Left, guide.Points[i].Y + d.Top}));
    return pts;
}

void TVelaSelection::SetEditPointControl(TVelaControl* control)
{
    // This comes before the comparison, so that a control without points is treated like null and
    // causes no rebuild when nothing was being edited.
    if (control && control->PointTotal() <= 0)
        control = nullptr;
    if (control == FEditPointControl)
        return;
    FEditPointControl = control;
    // The index referred to a point of the previous control.
    FDraggedPoint = -1;
    UpdateMarkers();
}

void TVelaSelection::FitPointSelection()
{
    const size_t n = FEditPointControl ? size_t(std::max(0, FEditPointControl->PointTotal())) : 0;
    // An equal count keeps the flags, so moving points does not lose the selection. The second
    // condition still resets a selected count left over when there are no points.
    if (FPointSelection.size() == n && (n > 0 || FSelectedPointCount == 0))
        return;
    FPointSelection.assign(n, 0);
    FSelectedPointCount = 0;
}

void TVelaSelection::InvalidatePointMarker(int index)
{
    if (!FPanel.HasWindow() || !FEditPointControl)
        return;
    TPoint pt;
    FEditPointControl->ReadPoint(index, pt);
    TRect d = FEditPointControl->DocRect();
    TPoint c = FPanel.DocToClient({pt.X + d.Left, pt.Y + d.Top});
    FPanel.InvalidateRect(MarkSquare(c, kPointMarkerSize));
}

void TVelaSelection::SetPointSelected(int index, bool value)
{
    if (!FEditPointControl)
        return;
    FitPointSelection();
    // Setting a flag to the value it has ends here, without repainting or notifying.
    if (index < 0 || index >= int(FPointSelection.size()) || IsPointSelected(index) == value)
        return;
    // A second point of a connector is refused rather than swapped for the first, so the caller
    // has to clear the old one beforehand.
    if (value && FSelectedPointCount > 0 && FEditPointControl->IsConnectorClass())
        return;
    const int before = FSelectedPointCount;
    FPointSelection[size_t(index)] = value ? 1 : 0;
    FSelectedPointCount += value ? 1 : -1;
    InvalidatePointMarker(index);
    // The handle lines show with exactly one selected node: the markers follow when that starts
    // or ends.
    if (before == 1 || FSelectedPointCount == 1)
        UpdateMarkers();
    FPanel.DoNotify(FEditPointControl, nkPointSelectionChanged);
}

void TVelaSelection::UnselectAllPoints()
{
    // The size is read on each pass because SetPointSelected may refit the flags, and the loop
    // stops as soon as none is left. Each cleared flag is notified separately.
    for (int i = 0; i < int(FPointSelection.size()) && FSelectedPointCount > 0; ++i)
        SetPointSelected(i, false);
}

void TVelaSelection::ForgetControl(TVelaControl* control)
{
    // The control is taken out directly and not through Unselect, which would notify the panel
    // about a control being freed and might change the tool mode.
    if (FSelected.Contains(control)) {
        FSelected.Remove(control);
        ForgetRect();
        // Inside an update this makes the outermost end work out the selection without the
        // control.
        FPending = true;
    }
    if (control != FEditPointControl)
        return;
    // The fields are reset by hand, and the marker region is dropped rather than rebuilt while the
    // control is going away.
    FEditPointControl = nullptr;
    FPointSelection.clear();
    FSelectedPointCount = 0;
    FDraggedPoint = -1;
    FMarkers.reset();
}

void TVelaSelection::ParentChanged(TVelaControl* control)
{
    if (IsSelected(control) && !OnScheme(FPanel, control))
        Unselect(control);
}
