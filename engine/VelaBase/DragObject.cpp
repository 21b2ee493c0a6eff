/*
 * Carries a control from panel to panel during a drag by really attaching it to the panel under
 * the mouse. MoveInto attaches and positions it, Retract detaches it and parks it in the home
 * panel, and the destructor retracts and frees whatever ReleaseControl has not taken. Histories
 * are suspended around these steps.
 */
#include "VelaBase/DragObject.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"

TVelaDragObject::TVelaDragObject(TVelaControl* control, int32_t grabX, int32_t grabY, TVelaPanel* home)
    : FControl(control), FGrabX(grabX), FGrabY(grabY), FHome(home)
{
}

TVelaDragObject::~TVelaDragObject()
{
    // A drag that ends over a panel without a drop takes its group out of that panel first: the
    // target's document stays as it was.
    if (FControl && FControl->Owner())
        FControl->Owner()->DragDrop().ForgetDragObject(this);
    // The home panel is told separately only when it is not the owner already told above.
    if (FHome && FHome != (FControl ? FControl->Owner() : nullptr))
        FHome->DragDrop().ForgetDragObject(this);
    if (FControl && FControl->Parent())
        Retract();
    if (FControl && !FControl->Parent()) {
        THistorySuspension suspend(FControl->Owner() ? FControl->Owner()->History() : nullptr);
        FControl->Free();
    }
}

void TVelaDragObject::MoveInto(TVelaPanel* panel, int32_t x, int32_t y)
{
    if (!panel || !FControl || !panel->ActiveScheme())
        return;
    THistorySuspension suspend(panel->History());
    panel->ActiveScheme()->AttachChild(FControl);
    FControl->SetLayer(panel->ActiveLayer());
    // The grabbed spot stays under the mouse: document point (5000, 3000) with grab (200, 100)
    // gives left 4800, top 2900.
    TPoint d = panel->ClientToDoc({x, y});
    TControlUpdateLock lock(*FControl);
    FControl->SetLeft(d.X - FGrabX);
    FControl->SetTop(d.Y - FGrabY);
}

void TVelaDragObject::Retract()
{
    if (!FControl)
        return;
    THistorySuspension suspendOwner(FControl->Owner() ? FControl->Owner()->History() : nullptr);
    THistorySuspension suspendHome(FHome ? FHome->History() : nullptr);
    if (FControl->Parent())
        FControl->SetParent(nullptr);
    FControl->MoveToPanel(FHome);
    if (FHome)
        FHome->Unselect(FControl);
    FControl->SetLayer(nullptr);
    // The walk starts at the carried control itself, so the whole subtree gives up its IDs.
    TPassControlRec pass;
    for (TVelaControl* c = FirstControl(FControl, pass); c; c = NextControl(pass))
        c->SetID(0);
    FControl->SetLeft(0);
    FControl->SetTop(0);
}
