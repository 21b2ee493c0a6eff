// The control's side of the property protocol, update locking and notifications.
#include "VelaBase/Control.h"

#include "VelaBase/CloneSources.h"
#include "VelaBase/Layers.h"
#include "VelaBase/PaintIndex.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"

void TVelaControl::PropChanging(TPropList*, TCustomProp* prop)
{
    if (ChangesGoUnheard()) {
        if (prop == IDProp())
            FOldID = ID();
        return;
    }
    if (prop == LeftProp() || prop == TopProp() || prop == WidthProp() || prop == HeightProp()) {
        // The bounds before the change are read by the history and by linked points only (a
        // document being loaded has neither at work: that is most bounds changes).
        if (FUpdateCount == 0 && (FLinkedPoints || IsHistoryRecording())) {
            FBoundsBefore = DocRect();
            if (FLinkedPoints)
                FLinkedPoints->Rect = FBoundsBefore;
        }
    } else if (prop == IDProp()) {
        FOldID = ID();
    }
    if (!prop->HasOption(poNoRepaint))
        Redraw();
    if (FOwner)
        FOwner->DoPropBeforeChanged(this, prop);
    if (FNotifyLink)
        FNotifyLink->NotifyProp(prop, true);
}

void TVelaControl::PropUpdated(TPropList*, TCustomProp* prop)
{
    // A value read from a document while nothing listens changes what it must (IDs, the
    // minimal size) and leaves the announcements out.
    const bool heard = !ChangesGoUnheard();
    if (prop == LeftProp() || prop == TopProp() || prop == WidthProp() || prop == HeightProp()) {
        if (prop == WidthProp() && WidthProp()->Value() <= 0)
            WidthProp()->SetValue(1);  // runs the protocol again, which notifies
        else if (prop == HeightProp() && HeightProp()->Value() <= 0)
            HeightProp()->SetValue(1);
        else if (heard)
            SendNotify(nkBoundsChanged);
    } else if (prop == NameProp()) {
        if (heard)
            SendNotify(nkNameChanged);
    } else if (prop == IDProp()) {
        KeepIdBooks(FOldID, heard);
    } else if (prop == SelectableProp()) {
        if (!Selectable() && FOwner && FOwner->IsSelected(this))
            FOwner->Unselect(this);
    }
    if (!heard) {
        FOwner->Document().NoteUnheardChange();
        return;
    }
    if (!prop->HasOption(poNoRepaint))
        Redraw();
    if (FOwner)
        FOwner->DoPropChanged(this, prop);
    if (FNotifyLink)
        FNotifyLink->NotifyProp(prop, false);
}

void TVelaControl::KeepIdBooks(uint32_t oldId, bool heard)
{
    if (!FOwner)
        return;
    if (ID() != oldId && FOwner->IdChanged(this, oldId) && heard)
        SendNotify(nkIdChanged);
    FOwner->Document().IndexControlId(this);
}

void TVelaControl::QueryPropStored(TPropList*, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == IDProp() || prop == LeftProp() || prop == TopProp() || prop == WidthProp() || prop == HeightProp() || prop == LayerProp())
        isStored = true;
    else if (prop == TagProp())
        isStored = Tag() != 0;
    else if (prop == NameProp() || prop == VisibleProp())
        isStored = false;
    else if (prop == HintProp())
        isStored = HintProp()->Count() > 0;
    else if (prop == ShowHintProp())
        isStored = !ShowHint();
    else if (prop == ReferenceProp())
        isStored = Reference() != nullptr;
    else if (prop == UserDataProp())
        isStored = UserDataProp()->Count() > 0;
    else if (prop == TransparencyProp())
        isStored = Transparency() > 0;
    else if (prop == SelectableProp())
        isStored = !Selectable();
    else if (!propName.empty() && prop->GetSubPropTable())
        isStored = prop->IsSubPropStored(propName);
    else
        isStored = true;
}

void TVelaControl::QueryPropReadOnly(TPropList*, TCustomProp* prop, bool& isReadOnly)
{
    if (!FLayer)
        return;
    if (FLayer->ReadOnly()) {
        isReadOnly = true;
    } else if (!FLayer->Moveable()) {
        isReadOnly = prop == LeftProp() || prop == TopProp();
    } else if (!FLayer->Resizable()) {
        isReadOnly = prop == WidthProp() || prop == HeightProp();
    }
}

void TVelaControl::QueryPropHistoryAction(TPropList*, TCustomProp*, THistoryActionClass&) {}

bool TVelaControl::LockUpdate()
{
    bool outermost = FUpdateCount == 0;
    if (outermost) {
        Redraw();
        FLinkPointsPending = false;
        FBoundsPending = false;
        FBoundsBefore = DocRect();
        if (FLinkedPoints && !HasState(csUnlocking))
            FLinkedPoints->Rect = FBoundsBefore;
    }
    ++FUpdateCount;
    return outermost;
}

bool TVelaControl::UnlockUpdate()
{
    if (FUpdateCount == 0)
        return false;
    TStateFlagScope unlocking(*this, csUnlocking);
    if (--FUpdateCount != 0)
        return false;
    if (FBoundsPending) {
        FBoundsPending = false;
        SendNotify(nkBoundsChanged);
    }
    if (FLinkPointsPending) {
        FLinkPointsPending = false;
        SendNotify(nkLinkPointsChanged);
    }
    Redraw();
    return true;
}

bool TVelaControl::LockGroupFit() { return FGroupFitCount++ == 0; }

bool TVelaControl::UnlockGroupFit()
{
    if (FGroupFitCount > 0 && --FGroupFitCount == 0)
        return true;
    return false;
}

void TVelaControl::Redraw()
{
    // Clones that show the control elsewhere repaint with it.
    TCloneSources::Redrawn(this);
    // While a document loads, controls come by the thousand: the view is repainted once when
    // the load ends instead of control by control.
    if (FOwner && FOwner->Document().IsLoadingOrResolving()) {
        FOwner->Document().NoteRedrawWhileLoading();
        return;
    }
    TPaintIndex::ControlRedrawn(*this);
    if (FOwner && FOwner->InvalidateControl(this)) {
        TCloneSources::TSubtreeRedraw subtree;
        for (TVelaControl* c : FChildren)
            c->Redraw();
    }
}

void TVelaControl::SendNotify(TVelaNotify kind)
{
    // A load nobody hears makes and links controls by the thousand: of those notifications the
    // panel only notes what they change there. Bounds, linked points and a parent change outside
    // the loading itself still take the whole way (they move other controls).
    if (kind != nkBoundsChanged && kind != nkLinkPointsChanged && kind != nkControlDestroying &&
        (kind != nkParentChanged || (FOwner && FOwner->IsLoading())) && ChangesGoUnheard()) {
        FOwner->Document().NoteNotification(kind);
        return;
    }
    if (kind == nkBoundsChanged && FUpdateCount > 0) {
        FBoundsPending = true;
        return;
    }
    if (kind == nkLinkPointsChanged && FUpdateCount > 0) {
        FLinkPointsPending = true;
        return;
    }
    if (kind == nkBoundsChanged && IsHistoryRecording())
        RecordBoundsHistory();
    if (kind == nkBoundsChanged || kind == nkParentChanged) {
        // The parent hears of it (a group re-fits itself to its children), except while the
        // control keeps a resize snapshot or its owner loads.
        if (FParent && !HasState(csResizeSnapshot) && !(FOwner && FOwner->IsLoading()))
            FParent->ChildBoundsChanged(this);
        if (FLinkedPointsLock == 0 && FLinkedPoints) {
            TRect now = DocRect();
            ScaleLinkedPoints(FLinkedPoints->Rect, now);
            if (FLinkedPoints)  // a listener may have taken the last one away meanwhile
                FLinkedPoints->Rect = now;
        }
    }
    if (FOwner)
        FOwner->DoNotify(this, kind);
    if (FNotifyLink)
        FNotifyLink->NotifyControl(this, kind);
}

void TVelaControl::ChildBoundsChanged(TVelaControl*) {}

bool TVelaControl::IsHistoryRecording() const
{
    return FOwner && FOwner->History()->IsRecording();
}

bool TVelaControl::IsRestoredByHistory() const { return FOwner && FOwner->History()->IsRestoringSource(this); }

THistoryLink* TVelaControl::PropHistory() { return FOwner ? FOwner->History() : nullptr; }

void TVelaControl::RecordBoundsHistory()
{
    // The history records the geometry before the change; it walks the children itself so that
    // undo restores the whole subtree.
    FOwner->History()->RecordBounds(this, FBoundsBefore);
}
