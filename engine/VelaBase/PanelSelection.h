// TVelaSelection: the panel's selected controls in the order they were selected, and the point
// selection of the one control whose points are edited.
#pragma once

#include "VelaBase/Control.h"
#include "VelaBase/OrderedControlSet.h"

#include <vector>

class TVelaPanel;

class TVelaSelection {
public:
    explicit TVelaSelection(TVelaPanel& panel) : FPanel(panel) {}
    TVelaSelection(const TVelaSelection&) = delete;
    TVelaSelection& operator=(const TVelaSelection&) = delete;

    const std::vector<TVelaControl*>& Controls() const { return FSelected.List(); }
    bool IsSelected(const TVelaControl* control) const { return FSelected.Contains(control); }
    // Only controls of this panel that can be selected join; each change is notified.
    void Select(TVelaControl* control);
    void Unselect(TVelaControl* control);
    // Unselects from the last selected to the first.
    void UnselectAll();
    // The union of the selected controls' rectangles (document units), empty without selection.
    TRect SelectionRect() const;

    // Point editing: the control whose points are edited, one selection flag per point of it, and
    // the point being dragged or pressed (-1 for none).
    TVelaControl* EditPointControl() const { return FEditPointControl; }
    void SetEditPointControl(TVelaControl* control) { FEditPointControl = control; }
    TSelectedArray& PointSelection() { return FPointSelection; }
    const TSelectedArray& PointSelection() const { return FPointSelection; }
    int DraggedPoint() const { return FDraggedPoint; }
    void SetDraggedPoint(int index) { FDraggedPoint = index; }

    // A control is being freed: point editing ends with the control whose points it edits.
    void ForgetControl(TVelaControl* control);

private:
    TVelaPanel& FPanel;
    TOrderedControlSet FSelected;
    TVelaControl* FEditPointControl = nullptr;
    TSelectedArray FPointSelection;
    int FDraggedPoint = -1;
};
