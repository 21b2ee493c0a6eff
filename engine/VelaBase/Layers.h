// The layer tree: the container "Layers" and its layers, which decide visibility, selectability,
// transparency and editability of the controls that lie on them. Also what the layer tree and the
// scheme tree share: the base of their containers and of their items.
#pragma once

#include "VelaBase/Control.h"

#include <string>
#include <string_view>
#include <vector>

// The common base of the structural controls; the panel recognises them by it.
class TVelaServiceControl : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaServiceControl"; }
    // Layers, pages and the document act on their names and sizes.
    bool LoadsQuietly() const override { return false; }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
};

// An item of a structural container (a layer, a scheme): it takes a numbered automatic name as
// it is made, sits fixed at the document's origin, and keeps its name valid among its siblings:
// an empty name, or one a sibling has, is replaced by the name before the change.
class TVelaListItem : public TVelaServiceControl {
public:
    void PropChanging(TPropList* sender, TCustomProp* prop) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;

protected:
    friend class TVelaControl;
    using TVelaServiceControl::TVelaServiceControl;
    void MakeProps() override;
    void AfterCreate() override;

private:
    std::string FNameBefore;  // the name before a rename in progress
    bool FRestoringName = false;
};

// A structural container (the layers, the schemes): an ordered list of items of one class, of
// which the document keeps one active. Any other child is refused (-1); the first item that comes
// becomes active; when the active item leaves, the one now at its place does, else the last one,
// else none; every change of the list is announced with the container's own notification.
class TVelaItemList : public TVelaServiceControl {
public:
    bool IsDocumentRoot() const override { return true; }
    int AttachChild(TVelaControl* child) override;
    void DropChild(int index) override;
    void MoveChild(int curIndex, int newIndex) override;
    // The first item with the name (case-sensitive), or none. Asked once for every control a
    // document loads: the stored name is compared in place.
    TVelaListItem* ItemByName(std::string_view name) const;
    // The items' names in list order, appended.
    void AddItemNames(std::vector<std::string>& names) const;

protected:
    friend class TVelaControl;
    using TVelaServiceControl::TVelaServiceControl;
    virtual bool Holds(const TVelaControl& child) const = 0;
    virtual TVelaNotify ListChangedKind() const = 0;
    // The document's active item of the container's class; called with an owner only.
    virtual TVelaControl* ActiveItem() const = 0;
    virtual void SetActiveItem(TVelaControl* item) = 0;
};

class TVelaLayer : public TVelaListItem {
public:
    const char* ClassName() const override { return "TVelaLayer"; }
    bool Moveable() const { return FMoveable->Value(); }
    void SetMoveable(bool v) { FMoveable->SetValue(v); }
    bool Resizable() const { return FResizable->Value(); }
    void SetResizable(bool v) { FResizable->SetValue(v); }
    bool ReadOnly() const { return FReadOnly->Value(); }
    void SetReadOnly(bool v) { FReadOnly->SetValue(v); }

    void Redraw() override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;

protected:
    friend class TVelaControl;
    using TVelaListItem::TVelaListItem;
    void MakeProps() override;
    void AfterCreate() override;
    void BeforeFree() override;

private:
    TBoolProp* FMoveable = nullptr;
    TBoolProp* FResizable = nullptr;
    TBoolProp* FReadOnly = nullptr;
};

class TVelaLayers : public TVelaItemList {
public:
    const char* ClassName() const override { return "TVelaLayers"; }
    TVelaLayer* NewLayer();
    TVelaLayer* Layers(int index) const { return static_cast<TVelaLayer*>(Children(index)); }
    TVelaLayer* LayerByName(std::string_view name) const { return static_cast<TVelaLayer*>(ItemByName(name)); }
    int IndexOfLayer(const TVelaLayer* layer) const { return ChildIndex(layer); }

protected:
    friend class TVelaControl;
    using TVelaItemList::TVelaItemList;
    void AfterCreate() override;
    bool Holds(const TVelaControl& child) const override { return dynamic_cast<const TVelaLayer*>(&child) != nullptr; }
    TVelaNotify ListChangedKind() const override { return nkLayerListChanged; }
    TVelaControl* ActiveItem() const override;
    void SetActiveItem(TVelaControl* item) override;
};

// Properties that a structural control keeps fixed: read-only, not stored, no repaint.
void FixProp(TCustomProp* prop);
