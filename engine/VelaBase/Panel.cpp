// The panel itself: its life, the notifications it relays to the application and to its parts,
// the history link, and the window's events handed to the parts.
#include "VelaBase/Panel.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Schemes.h"

// FHistory is initialised ahead of the parts, so MakePanelHistory receives a panel whose document,
// view and selection do not exist yet: it may keep the reference but must not use them.
TVelaPanel::TVelaPanel(const std::string& name)
    : ComponentName(name), FHistory(MakePanelHistory(*this)) {}

// Clears the document while the parts, the history and OnNotify are still in place, so
// notifications raised by the clearing still reach the application. Calls to DoNotify from here on
// run this class's version, since a subclass's part of the object is already gone.
TVelaPanel::~TVelaPanel()
{
    FView.StopPainting();
    if (FNotifyLink)
        FNotifyLink->BeginDestroy();
    FHistory->PanelDestroying();
    FDocument.ClearDocument();
    FHistory->SetActive(false);
    // What goes with the document from here on is not the application's business.
    OnNotify = nullptr;
}

// --- notifications ------------------------------------------------------------------------

void TVelaPanel::DoNotify(TVelaControl* control, TVelaNotify kind)
{
    FDocument.NoteNotification(kind);
    if (kind == nkControlDestroying && control) {
        // The interaction asks whether the control is the one whose points are edited before the
        // selection lets go of it.
        FInteraction.ForgetControl(control);
        // The document forgets the control last, after each part that might still refer to it.
        FPointEditing.ForgetControl(control);
        FSelection.ForgetControl(control);
        FCommands.ForgetControl(control);
        FDocument.ForgetControl(control);
    }
    switch (kind) {
    case nkSelectionChanged:
    case nkScaleChanged:
        FSelection.UpdateSelection();
        break;
    case nkBoundsChanged:
    case nkPointsChanged:
        // A change to an unselected control leaves the selection as it was.
        if (control && FSelection.IsSelected(control))
            FSelection.SelectedChanged();
        break;
    case nkAnchorMoved:
    case nkViewMoved:
        // With no control given, the markers are refreshed whatever is selected.
        if (!control || FSelection.IsSelected(control))
            FSelection.UpdateMarkers();
        break;
    case nkParentChanged:
        if (control)
            FSelection.ParentChanged(control);
        break;
    default:
        break;
    }
    // A dying control is announced without asking whether it lies outside the document; for other
    // kinds an outside control is kept from the application.
    if (OnNotify && (kind == nkControlDestroying || !IsOutsideDocument(control)))
        OnNotify(this, control, kind);
    // The link hears every kind, outside controls included, and comes after OnNotify, so a link
    // obtained inside that handler already hears this notification.
    if (FNotifyLink)
        FNotifyLink->NotifyControl(control, kind);
}

void TVelaPanel::DoPropBeforeChanged(TVelaControl* control, TCustomProp* prop)
{
    if (OnPropBeforeChanged)
        OnPropBeforeChanged(control, prop);
}

void TVelaPanel::DoPropChanged(TVelaControl* control, TCustomProp* prop)
{
    // Noted even when no handler is set.
    FDocument.NotePropChanged();
    if (OnPropChanged)
        OnPropChanged(control, prop);
}

// Made on first request and owned by the panel. Once it exists, IsHeard is true even with no event
// set.
TNotifyLink* TVelaPanel::ObtainNotifyLink()
{
    if (!FNotifyLink)
        FNotifyLink = std::make_unique<TNotifyLink>(this);
    return FNotifyLink.get();
}

void TVelaPanel::DoMouseControlChange()
{
    if (OnMouseControlChange)
        OnMouseControlChange(this);
}

void TVelaPanel::DoNeedHint(bool& isNeedHint)
{
    // Without a handler the caller's value stands.
    if (OnNeedHint)
        OnNeedHint(this, isNeedHint);
}

void TVelaPanel::DoShowHint(TVelaControl* hintControl, THintInfo& hintInfo, bool& isShowHint)
{
    if (OnShowHint)
        OnShowHint(this, hintControl, hintInfo, isShowHint);
}

// --- history ---------------------------------------------------------------------------------

TVelaPanelHistory* TVelaPanel::SetHistory(std::unique_ptr<TVelaPanelHistory> history)
{
    // The old history is freed here, so pointers taken earlier from History() no longer hold.
    FHistory = history ? std::move(history) : MakePanelHistory(*this);
    return FHistory.get();
}

// --- the window's events: the parts first, then the platform's own events ---------------------------

void TVelaPanel::DoResize()
{
    FView.WindowResized();
    if (OnResize)
        OnResize();
}

void TVelaPanel::DoScroll(bool horz)
{
    FView.UpdateOrigin();
    TScrollingWinControl::DoScroll(horz);
}

void TVelaPanel::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FInteraction.MouseDown(button, shift, x, y);
    TScrollingWinControl::DoMouseDown(button, shift, x, y);
}

void TVelaPanel::DoMouseMove(TShiftState shift, int x, int y)
{
    FInteraction.MouseMove(shift, x, y);
    TScrollingWinControl::DoMouseMove(shift, x, y);
}

void TVelaPanel::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FInteraction.MouseUp(button, shift, x, y);
    TScrollingWinControl::DoMouseUp(button, shift, x, y);
}

bool TVelaPanel::DoMouseWheel(TShiftState shift, int delta, int x, int y)
{
    // The wheel is not passed on to the base class; the result is the interaction's alone.
    return FInteraction.MouseWheel(shift, delta, x, y);
}

void TVelaPanel::DoKeyDown(int& key, TShiftState shift)
{
    // The interaction gets only the shift state; the key itself goes to the base class, which may
    // change it through the reference.
    FInteraction.KeyChanged(shift);
    TScrollingWinControl::DoKeyDown(key, shift);
}

void TVelaPanel::DoKeyUp(int& key, TShiftState shift)
{
    FInteraction.KeyChanged(shift);
    TScrollingWinControl::DoKeyUp(key, shift);
}

void TVelaPanel::DoClick()
{
    FInteraction.Click();
    TScrollingWinControl::DoClick();
}

bool TVelaPanel::DoHintQuery(int x, int y, std::string& text)
{
    (void)x, (void)y;
    // The position plays no part: the answer rests on what the interaction already holds.
    return FInteraction.HintQuery(text);
}
