// The layer tree: the container "Layers" and its layers, which decide visibility, selectability,
// transparency and editability of the controls that lie on them.
#pragma once

#include "VelaBase/Control.h"

// The rename check of layers and schemes: an empty name, or one a sibling has, is replaced by
// the name before the change.
class TRenameCheck {
public:
    void Changing(const TVelaControl& c);
    void Changed(TVelaControl& c);

private:
    std::string FNameBefore;
    bool FRestoring = false;
};

// The common base of the structural controls; the panel recognises them by it.
class TVelaServiceControl : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaServiceControl"; }
    // Layers, pages and the document act on their names and sizes.

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
};

class TVelaLayer : public TVelaServiceControl {
public:
    const char* ClassName() const override { return "TVelaLayer"; }
    bool Moveable() const { return FMoveable->Value(); }
    void SetMoveable(bool v) { FMoveable->SetValue(v); }
    bool Resizable() const { return FResizable->Value(); }
    void SetResizable(bool v) { FResizable->SetValue(v); }
    bool ReadOnly() const { return FReadOnly->Value(); }
    void SetReadOnly(bool v) { FReadOnly->SetValue(v); }

    void Redraw() override;
    void PropChanging(TPropList* sender, TCustomProp* prop) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;

protected:
    friend class TVelaControl;
    using TVelaServiceControl::TVelaServiceControl;
    void MakeProps() override;
    void AfterCreate() override;
    void BeforeFree() override;

private:
    TBoolProp* FMoveable = nullptr;
    TBoolProp* FResizable = nullptr;
    TBoolProp* FReadOnly = nullptr;
    TRenameCheck FRename;
};

class TVelaLayers : public TVelaServiceControl {
public:
    const char* ClassName() const override { return "TVelaLayers"; }
    bool IsDocumentRoot() const override { return true; }
    int AttachChild(TVelaControl* child) override;
    void DropChild(int index) override;
    void MoveChild(int curIndex, int newIndex) override;
    TVelaLayer* NewLayer();
    TVelaLayer* Layers(int index) const { return static_cast<TVelaLayer*>(Children(index)); }
    TVelaLayer* LayerByName(std::string_view name) const;
    int IndexOfLayer(const TVelaLayer* layer) const { return ChildIndex(layer); }

protected:
    friend class TVelaControl;
    using TVelaServiceControl::TVelaServiceControl;
    void AfterCreate() override;
};

// Properties that a structural control keeps fixed: read-only, not stored, no repaint.
void FixProp(TCustomProp* prop);

// The child of a container that becomes active when the active one, at index, went: the one now
// at index, else the last one, else none.
TVelaControl* NeighbourAfterDrop(const TVelaControl& container, int index);

