// The panel's selection and the point selection of point editing.
#include "VelaBase/PanelSelection.h"

#include "VelaBase/Panel.h"

// Keeps the ordered selection and notifies the panel of real changes only, so a refused or
// repeated Select and an Unselect of an unselected control pass silently.
void TVelaSelection::Select(TVelaControl* control)
{
    if (!control || control->Owner() != &FPanel || IsSelected(control) || !control->CanSelect())
        return;
    FSelected.Add(control);
    FPanel.DoNotify(control, nkSelectionChanged);
}

void TVelaSelection::Unselect(TVelaControl* control)
{
    if (!FSelected.Remove(control))
        return;
    FPanel.DoNotify(control, nkSelectionChanged);
}

void TVelaSelection::UnselectAll()
{
    // Back() is read afresh each round, so the loop holds no stale position if a notification
    // changes the list.
    while (!FSelected.Empty())
        Unselect(FSelected.Back());
}

TRect TVelaSelection::SelectionRect() const
{
    TRect r{};
    for (TVelaControl* c : FSelected.List())
        UnionRect(r, r, c->DocRect());
    return r;
}

void TVelaSelection::ForgetControl(TVelaControl* control)
{
    if (control != FEditPointControl)
        return;
    FEditPointControl = nullptr;
    FPointSelection.clear();
    FDraggedPoint = -1;
}
