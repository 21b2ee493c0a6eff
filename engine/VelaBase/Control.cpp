// Creation, destruction and the tree operations of controls.
#include "VelaBase/Control.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"
#include "platform/SysUtils.h"

#include <algorithm>

namespace {

// The control that InitControl is making, and the scope its AfterCreate opens the creation group
// into (nullptr outside InitControl). A creation inside another sets its own and gives the outer
// one back as it ends.
struct TCreationGroup {
    const TVelaControl* Control = nullptr;
    THistoryGroupScope* Group = nullptr;
};
TCreationGroup g_creationGroup;

}  // namespace

void TVelaControlDeleter::operator()(TVelaControl* c) const
{
    if (c)
        c->Free();
}

TVelaControl::TVelaControl(TVelaPanel* owner) : FOwner(owner), FProps(this)
{
    FState = csCreating;
}

TVelaControl::~TVelaControl() = default;

void TVelaControl::InitControl(TVelaControl* parent, TVelaLayer* layer, TPropTable& table)
{
    try {
        FAlphaMode = amWhenTranslucent;
        // The property list calls this control's PropUpdated, PropChanging, QueryPropStored,
        // QueryPropReadOnly and (when the class overrides it) QueryPropHistoryAction.
        {
            TPropList::TClassScope making(FProps, table);
            MakeProps();
        }
        AnchorVisible = true;
        SetParent(parent);
        if (!FParent && FOwner && !IsDocumentRoot())
            FOwner->Document().AddToRootList(this);
        FLayer = layer;
        // AfterCreate opens the creation group here; it is cancelled when the creation fails.
        THistoryGroupScope createGroup(guCancel);
        {
            TValueScope<TCreationGroup> opening(g_creationGroup, {this, &createGroup});
            AfterCreate();
        }
        SetStateFlag(csCreating, false);
    } catch (...) {
        // A constructor that raises frees what it built, as the object model does.
        SetStateFlag(csCreating, false);
        Free();
        throw;
    }
}

void TVelaControl::Free()
{
    if (HasState(csDestroying))
        return;
    FState |= csDestroying;
    TScopeEnd deleteAtEnd([this] { delete this; });  // however the clean-up ends
    DoneControl();
}

void TVelaControl::DoneControl()
{
    if (!HasState(csDestroying))
        return;
    {
        // The destruction group opens here, before the links hear that the control goes, so that
        // its record keeps the control's block as it stands, links included; it is cancelled when
        // the clean-up fails.
        THistoryGroupScope destroyGroup(guCancel);
        if (FOwner)
            destroyGroup.Open(FOwner->History(), this, hgDestroy);
        if (FNotifyLink)
            FNotifyLink->BeginDestroy();
        BeforeFree();
        DropAllChildren();
        SetParent(nullptr);
        if (FOwner) {
            FOwner->Document().UnindexControlId(this);
            if (ID() != 0)
                FOwner->IdPool().Release(int32_t(ID()));
            FOwner->Document().RemoveFromRootList(this);
            FOwner->Unselect(this);
        }
    }
    // Values of this control still waiting for the end of a load must not outlive it.
    if (FOwner && FOwner->RefList().Count() > 0)
        for (int i = 0; i < FProps.Count(); ++i)
            FOwner->RefList().RemoveProp(FProps.Props(i));
    FProps.Clear();
    if (FOwner && !FChildren.empty())
        FOwner->Document().NoteChildListChanged();
    FChildren.clear();
    FNotifyLink.reset();
    FLinkedPoints.reset();
}

void TVelaControl::MakeProps()
{
    // In the order of the accessors (IDProp ... SelectableProp), which find them by it.
    TPropList* l = &FProps;
    (new TLongWordProp(l, "ID"))->Options |= poNoRepaint | poQuietLoad;
    (new TIntProp(l, "Tag"))->Options |= poNoRepaint | poQuietLoad;
    (new TStrProp(l, "Name"))->Options |= poNoRepaint | poNotStored | poQuietLoad;
    (new TIntProp(l, "Left"))->Options |= poDocUnits | poQuietLoad;
    (new TIntProp(l, "Top"))->Options |= poDocUnits | poQuietLoad;
    (new TIntProp(l, "Width"))->Options |= poDocUnits | poQuietLoad;
    (new TIntProp(l, "Height"))->Options |= poDocUnits | poQuietLoad;
    (new TBoolProp(l, "Visible"))->Options |= poNotStored;
    (new TStrListProp(l, "Hint"))->Options |= poNoRepaint | poQuietLoad;
    (new TBoolProp(l, "ShowHint"))->Options |= poNoRepaint | poQuietLoad;
    (new TLayerProp(l, "Layer"))->Options |= poQuietLoad;
    (new TSchemeRefProp(l, "Reference"))->Options |= poNoRepaint;
    new TUserDataProp(l, "UserData");
    (new TIntProp(l, "Transparency"))->Options |= poQuietLoad;
    (new TBoolProp(l, "Selectable"))->Options |= poNoRepaint | poQuietLoad;
}

TLayerProp* TVelaControl::LayerProp() const { return static_cast<TLayerProp*>(FProps.Added(10)); }
TSchemeRefProp* TVelaControl::ReferenceProp() const { return static_cast<TSchemeRefProp*>(FProps.Added(11)); }

void TVelaControl::AfterCreate()
{
    if (FOwner) {
        if (!FOwner->IsLoading()) {
            FOwner->GenerateID(this);
            if (FOwner->AutoNames && Name().empty())
                SetName(FOwner->MakeControlName(this, nullptr, FOwner->AutoNameNumbs));
        }
        if (g_creationGroup.Control == this)
            g_creationGroup.Group->Open(FOwner->History(), this, hgCreate);
    }
    {
        TQuietLoad quiet(*this);
        SetShowHint(true);
        SetSelectable(true);
        quiet.End();
    }
    SendNotify(nkControlCreated);
}

void TVelaControl::BeforeFree() { SendNotify(nkControlDestroying); }

// --- tree ----------------------------------------------------------------------------------------

void TVelaControl::SetParent(TVelaControl* parent)
{
    if (parent == FParent)
        return;
    if (parent)
        parent->AttachChild(this);
    else
        FParent->DetachChild(this);
}

int TVelaControl::ChildIndex(const TVelaControl* child) const
{
    // From the back: children leave last first when a parent is freed, and the newest child is
    // the one most often asked about, so large sibling lists stay linear overall.
    for (size_t i = FChildren.size(); i-- > 0;)
        if (FChildren[i] == child)
            return int(i);
    return -1;
}

void TVelaControl::RemoveChild(TVelaControl* child)
{
    int i = ChildIndex(child);
    if (i >= 0)
        DropChild(i);
}

int TVelaControl::AttachChild(TVelaControl* c)
{
    if (c->FParent == this)
        return ChildIndex(c);
    // A control cannot become a child of itself or of one of its own descendants.
    for (TVelaControl* a = this; a; a = a->FParent)
        if (a == c)
            return -1;
    THistoryLink* history = FOwner ? FOwner->History() : nullptr;
    const bool sameOwner = c->FOwner == FOwner;
    TVelaLayer* oldLayer = nullptr;
    if (sameOwner) {
        oldLayer = c->FLayer;
        if (history)
            history->RecordOrder(c);
    }
    {
        // Between panels the move is recorded as the control's destruction in the history it
        // leaves and its creation in the one it joins; that one records nothing while it moves in.
        THistoryGroupScope destroyGroup(sameOwner || !c->FOwner ? nullptr : c->FOwner->History(), c, hgDestroy, guEnd);
        {
            THistorySuspension suspension(sameOwner ? nullptr : history);
            {
                TStateFlagScope reparenting(*c, csReparenting);
                if (c->FParent)
                    c->FParent->DetachChild(c);
                if (!sameOwner)
                    c->MoveToPanel(FOwner);
                FChildren.push_back(c);
                if (FOwner)
                    FOwner->Document().NoteChildListChanged();
                // Detaching from the old parent put C on the root list (as every detached control
                // is); with a parent again it leaves it, or a control moved on to another panel
                // later would stay listed here after that panel freed it.
                if (FOwner)
                    FOwner->Document().RemoveFromRootList(c);
                c->FParent = this;
            }
            if (FLayer && FLayer != c->FLayer)
                c->SetLayer(FLayer);
            else if (oldLayer && dynamic_cast<TVelaCustomScheme*>(this))
                c->SetLayer(oldLayer);
            else
                c->Redraw();
        }
        if (!sameOwner) {
            THistoryGroupScope createGroup(history, c, hgCreate, guEnd);
        }
    }
    c->SendNotify(nkParentChanged);
    SendNotify(nkChildrenChanged);
    return c->FParent == this ? ChildIndex(c) : -1;
}

void TVelaControl::DropChild(int index)
{
    TVelaControl* c = FChildren.at(size_t(index));
    if (!c->HasState(csDestroying) && !HasState(csDetaching)) {
        c->Free();  // its destruction takes it out of this list
        return;
    }
    c->FParent = nullptr;
    if (!c->HasState(csDestroying) && c->FOwner)
        c->FOwner->Document().AddToRootList(c);
    if (FOwner)
        FOwner->Unselect(c);
    FChildren.erase(size_t(index));
    if (FOwner)
        FOwner->Document().NoteChildListChanged();
    if (!c->HasState(csReparenting)) {
        c->SendNotify(nkParentChanged);
        SendNotify(nkChildrenChanged);
    }
}

void TVelaControl::DetachChild(TVelaControl* c)
{
    TStateFlagScope detaching(*this, csDetaching);
    if (c->FOwner)
        c->FOwner->Unselect(c);
    c->Redraw();
    // Whether the child is gone is read at its old index: a search of the whole list for a
    // child that is no longer there would make emptying a large parent quadratic.
    int i = ChildIndex(c);
    if (i >= 0)
        DropChild(i);
    if (i < 0 || i >= ChildCount() || FChildren[size_t(i)] != c) {
        c->FParent = nullptr;
        c->FLayer = nullptr;
    }
}

void TVelaControl::DropAllChildren()
{
    for (int i = int(FChildren.size()) - 1; i >= 0; --i)
        if (i < int(FChildren.size()))
            DropChild(i);
}

void TVelaControl::MoveChild(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    int n = int(FChildren.size());
    if (curIndex < 0 || curIndex >= n || newIndex < 0 || newIndex >= n)
        throw EListError("List index out of bounds (" + std::to_string(curIndex < 0 || curIndex >= n ? curIndex : newIndex) + ")");
    if (FOwner)
        FOwner->History()->RecordOrder(FChildren[size_t(curIndex)]);
    TVelaControl* c = FChildren[size_t(curIndex)];
    FChildren.erase(size_t(curIndex));
    FChildren.insert(size_t(newIndex), c);
    if (FOwner)
        FOwner->Document().NoteChildListChanged();
    c->Redraw();
    SendNotify(nkChildrenChanged);
}

void TVelaControl::SetLayer(TVelaLayer* layer)
{
    if (layer == FLayer || !FOwner)
        return;
    if (layer && layer->Owner() != FOwner)
        return;
    if (FProps.IsReadOnly(LayerProp()))
        return;
    LayerProp()->ChangeLayer([&] { FLayer = layer; });
    if (!CanSelect())
        FOwner->Unselect(this);
    // The children follow, except while a document loads: every saved control names its own
    // layer (or none), and those values are applied in no particular order relative to the
    // parent's, so a parent's must not overwrite a child's (a saved document would not load
    // back as it was).
    // Nor while the history puts the layer back: each child that followed has its own record.
    if (!FOwner->Document().IsLoadingOrResolving() && !IsRestoredByHistory())
        for (TVelaControl* c : std::vector<TVelaControl*>(FChildren))
            c->SetLayer(layer);
    Redraw();
}

void TVelaControl::ChangeOwner(TVelaPanel* panel) { FOwner = panel; }

void TVelaControl::MoveToPanel(TVelaPanel* panel)
{
    if (panel == FOwner)
        return;
    Redraw();
    TVelaPanel* old = FOwner;
    // Every group opened here is ended on the way out, whichever way that is.
    THistoryGroupScope destroyGroup(old ? old->History() : nullptr, this, hgDestroy, guEnd);
    THistoryGroupScope createGroup(guEnd);
    if (old) {
        if (FParent && FParent->FOwner != panel)
            FParent->DetachChild(this);
        old->Document().RemoveFromRootList(this);
        old->Document().UnindexControlId(this);
        if (ID() != 0)
            old->IdPool().Release(int32_t(ID()));
        old->Unselect(this);
    }
    FOwner = panel;
    if (panel) {
        if (!panel->IdPool().Use(int32_t(ID()))) {
            // ID 0, or taken there: a fresh one. The guard-free path assigns it silently.
            panel->GenerateID(this);
        }
        panel->Document().IndexControlId(this);
        if (!FParent)
            panel->Document().AddToRootList(this);
        createGroup.Open(panel->History(), this, hgCreate);
    }
    for (TVelaControl* c : std::vector<TVelaControl*>(FChildren))
        c->MoveToPanel(panel);
    Redraw();
}

TVelaCustomScheme* TVelaControl::ParentScheme() const
{
    for (TVelaControl* p = FParent; p; p = p->FParent)
        if (auto* s = dynamic_cast<TVelaCustomScheme*>(p))
            return s;
    return nullptr;
}

TVelaControl* TVelaControl::FindByID(uint32_t id)
{
    if (id == 0)
        return nullptr;
    TPassControlRec pass;
    for (TVelaControl* c = FirstControl(this, pass); c; c = NextControl(pass))
        if (c->ID() == id)
            return c;
    return nullptr;
}

TVelaControl* TVelaControl::Root()
{
    TVelaControl* c = this;
    while (c->FParent)
        c = c->FParent;
    return c;
}

TVelaCustomScheme* TVelaControl::Reference() const { return ReferenceProp()->Scheme(); }
void TVelaControl::SetReference(TVelaCustomScheme* s) { ReferenceProp()->SetScheme(s); }

bool TVelaControl::Selected() const { return FOwner && FOwner->IsSelected(this); }

void TVelaControl::SetSelected(bool v)
{
    if (!FOwner)
        return;
    if (v)
        FOwner->Select(this);
    else
        FOwner->Unselect(this);
}

bool TVelaControl::CanSelect()
{
    if (!Selectable())
        return false;
    if (FLayer && !FLayer->Selectable())
        return false;
    for (TVelaControl* p = FParent; p; p = p->FParent)
        if (!p->Selectable())
            return false;
    return true;
}

bool TVelaControl::CheckName(bool nonEmpty, bool unique)
{
    bool result = true;
    if (nonEmpty)
        result = !Name().empty();
    if (result && unique && FParent) {
        std::string n = Name();
        for (TVelaControl* c : FParent->FChildren)
            if (c != this && c->Name() == n)
                return false;
    }
    return result;
}

void TVelaControl::FillHint(THintInfo& hintInfo, bool& isShowHint)
{
    if (isShowHint && ShowHint())
        hintInfo.HintStr = Hint();
}

TNotifyLink* TVelaControl::ObtainNotifyLink()
{
    if (!FNotifyLink && !HasState(csDestroying))
        FNotifyLink = std::make_unique<TNotifyLink>(this);
    return FNotifyLink.get();
}

// --- subtree walk ------------------------------------------------------------------------------

TVelaControl* FirstControl(TVelaControl* root, TPassControlRec& pass)
{
    pass.Current = root;
    pass.Path.clear();
    if (root)
        pass.Path.push_back(0);
    return root;
}

TVelaControl* NextControl(TPassControlRec& pass, bool skipChildren)
{
    TVelaControl* cur = pass.Current;
    if (!cur)
        return nullptr;
    if (!skipChildren && cur->ChildCount() > 0) {
        pass.Path.push_back(0);
        pass.Current = cur->Children(0);
        return pass.Current;
    }
    for (;;) {
        if (pass.Path.size() <= 1) {
            ClosePass(pass);
            return nullptr;
        }
        TVelaControl* parent = pass.Current->Parent();
        int next = pass.Path.back() + 1;
        if (parent && next < parent->ChildCount()) {
            pass.Path.back() = next;
            pass.Current = parent->Children(next);
            return pass.Current;
        }
        pass.Path.pop_back();
        pass.Current = parent;
    }
}

void ClosePass(TPassControlRec& pass)
{
    pass.Current = nullptr;
    pass.Path.clear();
}
