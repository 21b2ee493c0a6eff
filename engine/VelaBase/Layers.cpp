#include "VelaBase/Layers.h"

#include "VelaBase/CloneSources.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"

#include <utility>

void FixProp(TCustomProp* prop) { prop->Options |= poReadOnly | poNotStored | poNoRepaint; }

TVelaControl* NeighbourAfterDrop(const TVelaControl& container, int index)
{
    if (index < container.ChildCount())
        return container.Children(index);
    return container.ChildCount() > 0 ? container.Children(container.ChildCount() - 1) : nullptr;
}

void TRenameCheck::Changing(const TVelaControl& c)
{
    if (FNameBefore.empty() && !FRestoring)
        FNameBefore = c.Name();
}

void TRenameCheck::Changed(TVelaControl& c)
{
    if (FRestoring)
        return;
    // When the name before is not valid either (possible after merging documents), it is kept
    // all the same: the check must come to an end.
    const std::string before = std::exchange(FNameBefore, std::string());
    if (!c.CheckName(true, true) && c.Name() != before) {
        TFlagScope restoring(FRestoring);
        c.SetName(before);
    }
}

// --- layer -------------------------------------------------------------------------------------

void TVelaLayer::MakeProps()
{
    TVelaServiceControl::MakeProps();
    FMoveable = new TBoolProp(&Props(), "Moveable");
    FMoveable->Options |= poNoRepaint;
    FResizable = new TBoolProp(&Props(), "Resizable");
    FResizable->Options |= poNoRepaint;
    FReadOnly = new TBoolProp(&Props(), "ReadOnly");
    FReadOnly->Options |= poNoRepaint;
    for (TCustomProp* p : {(TCustomProp*)LeftProp(), (TCustomProp*)TopProp(), (TCustomProp*)WidthProp(),
                           (TCustomProp*)HeightProp(), (TCustomProp*)LayerProp(), (TCustomProp*)ReferenceProp()})
        FixProp(p);
    // A layer's visibility repaints and is stored.
    VisibleProp()->Options &= uint8_t(~poNotStored);
}

void TVelaLayer::AfterCreate()
{
    SetSelectable(true);
    SetMoveable(true);
    SetResizable(true);
    if (Owner())
        SetName(Owner()->MakeControlName(this, nullptr, true));
    TVelaServiceControl::AfterCreate();
    SetVisible(true);
}

void TVelaLayer::BeforeFree()
{
    if (TVelaPanel* owner = Owner()) {
        if (TVelaSchemes* schemes = owner->Schemes())
            for (int s = 0; s < schemes->ChildCount(); ++s) {
                TVelaControl* scheme = schemes->Children(s);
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
    TVelaServiceControl::BeforeFree();
}

void TVelaLayer::Redraw()
{
    // A layer change affects every control on it: the whole window repaints, and so do the
    // clones elsewhere that show any of them.
    if (!Owner() || UpdateCount() != 0)
        return;
    TCloneSources::PanelRedrawn(Owner());
    if (Owner()->HasWindow())
        Owner()->InvalidateControl(nullptr);
}

void TVelaLayer::PropChanging(TPropList* sender, TCustomProp* prop)
{
    if (prop == NameProp())
        FRename.Changing(*this);
    TVelaServiceControl::PropChanging(sender, prop);
}

void TVelaLayer::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaServiceControl::PropUpdated(sender, prop);
    if (prop == NameProp()) {
        FRename.Changed(*this);
    } else if (prop == SelectableProp() && !Selectable() && Owner()) {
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
        TVelaServiceControl::QueryPropStored(sender, prop, propName, isStored);
}

// --- layer container ------------------------------------------------------------------------

void TVelaLayers::AfterCreate()
{
    FNoPaintSelf = true;
    SetVisible(false);
    SetName("Layers");
}

int TVelaLayers::AttachChild(TVelaControl* child)
{
    auto* layer = dynamic_cast<TVelaLayer*>(child);
    if (!layer)
        return -1;
    int r = TVelaServiceControl::AttachChild(child);
    if (Owner()) {
        Owner()->DoNotify(this, nkLayerListChanged);
        if (!Owner()->ActiveLayer())
            Owner()->SetActiveLayer(layer);
    }
    return r;
}

void TVelaLayers::DropChild(int index)
{
    TVelaControl* dropped = Children(index);
    TVelaServiceControl::DropChild(index);
    if (!Owner())
        return;
    if (ChildIndex(dropped) < 0 && Owner()->ActiveLayer() == dropped)
        Owner()->SetActiveLayer(static_cast<TVelaLayer*>(NeighbourAfterDrop(*this, index)));
    Owner()->DoNotify(this, nkLayerListChanged);
}

void TVelaLayers::MoveChild(int curIndex, int newIndex)
{
    TVelaServiceControl::MoveChild(curIndex, newIndex);
    if (Owner())
        Owner()->DoNotify(this, nkLayerListChanged);
}

TVelaLayer* TVelaLayers::NewLayer() { return Create<TVelaLayer>(Owner(), this, nullptr); }

TVelaLayer* TVelaLayers::LayerByName(std::string_view name) const
{
    // Asked once for every control a document loads: the stored name is compared in place.
    for (int i = 0; i < ChildCount(); ++i) {
        const TStrProp* n = Children(i)->NameProp();
        if (n->OnGetValue ? n->GetValue() == name : std::string_view(n->StoredValue()) == name)
            return Layers(i);
    }
    return nullptr;
}
