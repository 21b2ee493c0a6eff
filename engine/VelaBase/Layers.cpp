/*
 * Gives the items of a document's structural lists their names, keeps one item of each list
 * active, and settles what a layer's changes mean for the controls on it. A rename runs through
 * PropChanging, which notes the old name, and then PropUpdated, which checks the new one and may
 * put the old one back. The containers let the base class change the list first and then work from
 * the list as it has become. A layer that is freed first deals with the controls that refer to it
 * and only then goes on to the inherited step.
 */
#include "VelaBase/Layers.h"

#include "VelaBase/CloneSources.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"

#include <utility>

void FixProp(TCustomProp* prop) { prop->Options |= poReadOnly | poNotStored | poNoRepaint; }

// --- item --------------------------------------------------------------------------------------

void TVelaListItem::MakeProps()
{
    TVelaServiceControl::MakeProps();
    for (TCustomProp* p : {(TCustomProp*)LeftProp(), (TCustomProp*)TopProp(), (TCustomProp*)WidthProp(),
                           (TCustomProp*)HeightProp(), (TCustomProp*)LayerProp()})
        FixProp(p);
}

void TVelaListItem::AfterCreate()
{
    if (Owner())
        SetName(Owner()->MakeControlName(this, nullptr, true));
    TVelaServiceControl::AfterCreate();
}

void TVelaListItem::PropChanging(TPropList* sender, TCustomProp* prop)
{
    // Only the first change of a rename in progress is noted: if the name goes from A to B to C
    // before PropUpdated runs, A is kept. The restoring step is not noted, or it would leave a
    // rejected name behind as the one to return to.
    if (prop == NameProp() && FNameBefore.empty() && !FRestoringName)
        FNameBefore = Name();
    TVelaServiceControl::PropChanging(sender, prop);
}

void TVelaListItem::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaServiceControl::PropUpdated(sender, prop);
    if (prop != NameProp() || FRestoringName)
        return;
    // When the name before is not valid either (possible after merging documents), it is kept
    // all the same: the check must come to an end.
    const std::string before = std::exchange(FNameBefore, std::string());
    // With siblings A and B, renaming B to A fails the check and sets B again. The flag makes the
    // nested PropUpdated return at once, so the restored name is not checked a second time.
    if (!CheckName(true, true) && Name() != before) {
        TFlagScope restoring(FRestoringName);
        SetName(before);
    }
}

// --- container ---------------------------------------------------------------------------------

int TVelaItemList::AttachChild(TVelaControl* child)
{
    if (!child || !Holds(*child))
        return -1;
    int r = TVelaServiceControl::AttachChild(child);
    // The list change is announced before the active item is set, so a listener told of the first
    // item may still find none active.
    if (Owner()) {
        Owner()->DoNotify(this, ListChangedKind());
        if (!ActiveItem())
            SetActiveItem(child);
    }
    return r;
}

void TVelaItemList::DropChild(int index)
{
    // Taken before the drop, because afterwards the index means the next sibling or nothing.
    TVelaControl* dropped = Children(index);
    TVelaServiceControl::DropChild(index);
    if (!Owner())
        return;
    // Dropping B from A, B, C leaves C at index 1, and C becomes active; dropping C at index 2
    // falls back to the last one, B. Listeners are told afterwards and so see the new active item.
    if (ChildIndex(dropped) < 0 && ActiveItem() == dropped) {
        TVelaControl* next = index < ChildCount() ? Children(index)
                                                  : ChildCount() > 0 ? Children(ChildCount() - 1) : nullptr;
        SetActiveItem(next);
    }
    Owner()->DoNotify(this, ListChangedKind());
}

void TVelaItemList::MoveChild(int curIndex, int newIndex)
{
    TVelaServiceControl::MoveChild(curIndex, newIndex);
    if (Owner())
        Owner()->DoNotify(this, ListChangedKind());
}

TVelaListItem* TVelaItemList::ItemByName(std::string_view name) const
{
    for (int i = 0; i < ChildCount(); ++i) {
        const TStrProp* n = Children(i)->NameProp();
        // A name with a get handler may differ from the stored one, so the handler has to be
        // asked.
        if (n->HasOnGetValue() ? n->GetValue() == name : std::string_view(n->StoredValue()) == name)
            return static_cast<TVelaListItem*>(Children(i));
    }
    return nullptr;
}

void TVelaItemList::AddItemNames(std::vector<std::string>& names) const
{
    for (int i = 0; i < ChildCount(); ++i)
        names.push_back(Children(i)->Name());
}

// --- layer -------------------------------------------------------------------------------------

void TVelaLayer::MakeProps()
{
    TVelaListItem::MakeProps();
    FMoveable = new TBoolProp(&Props(), "Moveable");
    FMoveable->Options |= poNoRepaint;
    FResizable = new TBoolProp(&Props(), "Resizable");
    FResizable->Options |= poNoRepaint;
    FReadOnly = new TBoolProp(&Props(), "ReadOnly");
    FReadOnly->Options |= poNoRepaint;
    FixProp(ReferenceProp());
    // A layer's visibility repaints and is stored.
    VisibleProp()->Options &= uint8_t(~poNotStored);
}

void TVelaLayer::AfterCreate()
{
    // These defaults must agree with QueryPropStored, which stores the three flags only when they
    // are false: a document that leaves one out relies on the value set here.
    SetSelectable(true);
    SetMoveable(true);
    SetResizable(true);
    TVelaListItem::AfterCreate();
    SetVisible(true);
}

void TVelaLayer::BeforeFree()
{
    if (TVelaPanel* owner = Owner()) {
        if (TVelaSchemes* schemes = owner->Schemes())
            for (int s = 0; s < schemes->ChildCount(); ++s) {
                TVelaControl* scheme = schemes->Children(s);
                // Runs from the back, so that a freed child does not shift those still to be
                // visited. The index is tested again because freeing one child may take others out
                // of the list with it.
                for (int i = scheme->ChildCount() - 1; i >= 0; --i)
                    if (i < scheme->ChildCount() && scheme->Children(i)->Layer() == this)
                        scheme->Children(i)->Free();
            }
        // What else sits on the layer (a child of a group on another layer, a control a document
        // put inside a layer's block) stays, on no layer, so that nothing keeps a pointer to it.
        for (TVelaControl* root : {static_cast<TVelaControl*>(owner->Schemes()), static_cast<TVelaControl*>(owner->Layers())}) {
            TPassControlRec pass;
            for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
                if (c->FLayer == this)
                    c->FLayer = nullptr;
        }
    }
    TVelaListItem::BeforeFree();
}

void TVelaLayer::Redraw()
{
    // A layer change affects every control on it: the whole window repaints, and so do the
    // clones elsewhere that show any of them.
    if (!Owner() || UpdateCount() != 0)
        return;
    // Comes before the window test, since clones elsewhere may show these controls even when this
    // panel has no window.
    TCloneSources::PanelRedrawn(Owner());
    if (Owner()->HasWindow())
        Owner()->InvalidateControl(nullptr);
}

void TVelaLayer::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaListItem::PropUpdated(sender, prop);
    if (prop == SelectableProp() && !Selectable() && Owner()) {
        // Walks a copy, because Unselect changes the selection while the loop runs.
        for (TVelaControl* c : std::vector<TVelaControl*>(Owner()->Selection()))
            if (c->Layer() == this)
                Owner()->Unselect(c);
    }
}

void TVelaLayer::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == FMoveable)
        isStored = !Moveable();
    else if (prop == FResizable)
        isStored = !Resizable();
    else if (prop == SelectableProp())
        isStored = !Selectable();
    else if (prop == FReadOnly)
        isStored = ReadOnly();
    else if (prop == VisibleProp())
        isStored = true;
    else
        TVelaListItem::QueryPropStored(sender, prop, propName, isStored);
}

// --- layer container ------------------------------------------------------------------------

void TVelaLayers::AfterCreate()
{
    FNoPaintSelf = true;
    SetVisible(false);
    SetName("Layers");
}

TVelaControl* TVelaLayers::ActiveItem() const { return Owner()->ActiveLayer(); }

// A null item stays null through the cast; DropChild passes one when the last layer has gone.
void TVelaLayers::SetActiveItem(TVelaControl* item) { Owner()->SetActiveLayer(static_cast<TVelaLayer*>(item)); }

TVelaLayer* TVelaLayers::NewLayer() { return Create<TVelaLayer>(Owner(), this, nullptr); }
