// TVelaSelection: the panel's selected controls in the order they were selected, the updates that
// bracket changes to them (nested; the selection's rectangle and markers are worked out once at
// the outermost end, and the outermost update may open a history group of the panel), the markers
// region the mouse hit-tests, and the point selection of the one control whose points are edited.
// Only direct children of the panel's schemes are selected.
#pragma once

#include "VelaBase/Control.h"
#include "VelaBase/OrderedControlSet.h"
#include "VelaHistory/History.h"
#include "VelaUtils/FlagScope.h"
#include "platform/Region.h"

#include <memory>
#include <vector>

class TVelaPanel;

class TVelaSelection {
public:
    explicit TVelaSelection(TVelaPanel& panel);
    ~TVelaSelection();
    TVelaSelection(const TVelaSelection&) = delete;
    TVelaSelection& operator=(const TVelaSelection&) = delete;

    const std::vector<TVelaControl*>& Controls() const { return FSelected.List(); }
    bool IsSelected(const TVelaControl* control) const { return FSelected.Contains(control); }
    // Only selectable controls whose parent is a scheme of this panel join; each change is
    // notified. False when nothing changed.
    bool Select(TVelaControl* control);
    bool Unselect(TVelaControl* control);
    // Unselects from the last selected to the first, inside one selection update.
    void UnselectAll();
    // The union of the selected controls' rectangles (document units), empty without selection.
    // Kept as controls join; worked out again after one leaves or a selected one moves.
    TRect SelectionRect() const;

    // --- selection updates -------------------------------------------------------------------
    // Updates nest. The outermost begin lets each selected control note its bounds (with
    // notifySelected) and opens a panel history group of groupClass when one is given and no
    // group is open; the outermost end works out the selection once and ends that group.
    void BeginSelectionUpdate(bool notifySelected, THistoryActionClass groupClass = nullptr);
    void EndSelectionUpdate(bool notifySelected, THistoryActionClass groupClass = nullptr);
    int UpdateLevel() const { return FUpdateLevel; }
    // Works out the selection's rectangle, its handles, the control whose points are edited and
    // the markers; inside an update only notes that this is due.
    void UpdateSelection();
    // A selected control moved or changed its points.
    void SelectedChanged() { ForgetRect(); UpdateSelection(); }

    // --- markers -----------------------------------------------------------------------------
    // The marker squares in client pixels: the selected controls' anchors, or in point editing
    // the edited control's points. Up to 20 markers form their exact union, more one bounding
    // rectangle. Rebuilt by UpdateMarkers; nullptr when there are none.
    const TRegion* MarkersRegion() const { return FMarkers.get(); }
    bool MarkersExact() const { return FMarkersExact; }
    void UpdateMarkers();
    static constexpr int kExactMarkers = 20;

    // --- point editing -----------------------------------------------------------------------
    // The control whose points are edited: the one selected control while it has points.
    TVelaControl* EditPointControl() const { return FEditPointControl; }
    // A control without points counts as none; a change rebuilds the markers.
    void SetEditPointControl(TVelaControl* control);
    // One flag per point of the edited control. Its length follows the control's point count:
    // whenever that changes the flags are cleared and resized (UpdateMarkers, and every read of
    // a flag checks the index).
    const TSelectedArray& PointSelection() const { return FPointSelection; }
    int SelectedPointCount() const { return FSelectedPointCount; }
    bool IsPointSelected(int index) const
    {
        return index >= 0 && index < int(FPointSelection.size()) && FPointSelection[size_t(index)] != 0;
    }
    // Sets one flag; an index outside the edited control's points is ignored. A connector's points
    // are selected one at a time.
    void SetPointSelected(int index, bool value);
    void UnselectAllPoints();
    // The flags sized to the edited control's point count (cleared when the count changed).
    void FitPointSelection();
    // The Bezier handles shown in point editing, in client pixels: with one node selected (and
    // Ctrl not held for an insertion), the lines node to control point of the curve segments on
    // either side of it, and those control points. Empty otherwise.
    struct THandleLines {
        std::vector<std::pair<TPoint, TPoint>> Lines;
        std::vector<TPoint> Controls;
    };
    THandleLines HandleLines() const;
    // The insertion guide's points in client pixels (empty without a guide to show).
    TPointArray GuideClientPoints() const;
    int DraggedPoint() const { return FDraggedPoint; }
    void SetDraggedPoint(int index) { FDraggedPoint = index; }

    // A control is being freed: it leaves the selection's books, and point editing ends with the
    // control whose points it edits.
    void ForgetControl(TVelaControl* control);
    // The control's parent changed: a control that no longer sits on a scheme is unselected.
    void ParentChanged(TVelaControl* control);

private:
    void InvalidateHandles();
    void ForgetRect() { FRectKnown = false; }
    void InvalidatePointMarker(int index);

    TVelaPanel& FPanel;
    TOrderedControlSet FSelected;
    int FUpdateLevel = 0;
    bool FPending = false;
    THistoryGroup* FUpdateGroup = nullptr;
    TRect FShownRect{};  // the rectangle the handles were last drawn around
    mutable TRect FRect{};
    mutable bool FRectKnown = true;
    // The control that joined last, while its markers are still to be added to the region.
    TVelaControl* FJoined = nullptr;
    std::unique_ptr<TRegion> FMarkers;
    bool FMarkersExact = true;
    TVelaControl* FEditPointControl = nullptr;
    TSelectedArray FPointSelection;
    int FSelectedPointCount = 0;
    int FDraggedPoint = -1;
};

// A selection update for a scope: begun as it is made, ended when the scope ends (also on an
// error), with the same arguments.
class TSelectionUpdateScope {
public:
    TSelectionUpdateScope(TVelaSelection& selection, bool notifySelected, THistoryActionClass groupClass = nullptr)
        : FSelection(selection), FNotify(notifySelected), FGroup(groupClass)
    {
        FSelection.BeginSelectionUpdate(FNotify, FGroup);
    }
    ~TSelectionUpdateScope() noexcept(false)
    {
        CloseAtScopeEnd([this] { FSelection.EndSelectionUpdate(FNotify, FGroup); });
    }
    TSelectionUpdateScope(const TSelectionUpdateScope&) = delete;
    TSelectionUpdateScope& operator=(const TSelectionUpdateScope&) = delete;

private:
    TVelaSelection& FSelection;
    bool FNotify;
    THistoryActionClass FGroup;
};
