// The scheme tree: the container "Document" and its schemes, the pages of a document.
#pragma once

#include "VelaBase/Layers.h"
#include "VelaBase/PaintIndex.h"

class TBrushProp;
class TPictureProp;
class TBackgroundOptionsProp;

#include <vector>

// The order in which a scheme's controls are painted and hit-tested: layer by layer, and within
// a layer in child order, as one linked list per layer.
struct TPaintOrder {
    // The ends of one layer's list, as indexes into Items. Both are -1 for a layer without
    // controls.
    struct TLayerRef {
        int First = -1;
        int Last = -1;
    };
    // Entry i stands for child i of the scheme. Next leads to the control painted after it on the
    // same layer, Prev to the one before, and -1 ends the list either way.
    struct TItem {
        int Next = -1;
        int Prev = -1;
        TVelaControl* Control = nullptr;
    };
    // Indexed by the layer's position in the panel's layers. The indexes and control pointers are
    // a snapshot: after children or layers are added, removed or moved, the order must be built
    // again.
    std::vector<TLayerRef> LayerRefs;
    std::vector<TItem> Items;
    void Clear()
    {
        LayerRefs.clear();
        Items.clear();
    }
};

// What all pages share: the default flag, the size taken from the document, painting by layers and
// finding the control under the mouse. It draws no background of its own.
class TVelaCustomScheme : public TVelaListItem {
public:
    const char* ClassName() const override { return "TVelaCustomScheme"; }
    bool Default() const { return FDefault->Value(); }
    // Setting false on the only default has no lasting effect, as PropUpdated turns it back on.
    void SetDefault(bool v) { FDefault->SetValue(v); }

    void PaintTree(TCanvas* canvas, int32_t paintX, int32_t paintY) override;
    TVelaControl* ChildAt(int x, int y) override;
    // Where the children paint (see PaintIndex.h).
    TPaintIndex& PaintIndex() { return FPaintIndex; }
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    // Discards what order held before, so one object can be used again. The result is true even
    // without a panel or layers; the lists are then empty.
    bool BuildPaintOrder(TPaintOrder& order);

protected:
    friend class TVelaControl;
    using TVelaListItem::TVelaListItem;
    void MakeProps() override;
    void AfterCreate() override;
    void BeforeFree() override;

private:
    // Null until MakeProps has run, so Default and SetDefault may not be called before that.
    TBoolProp* FDefault = nullptr;
    // Shared by PaintTree, which asks for the children meeting an area, and ChildAt, which asks
    // for those near a point on one layer.
    TPaintIndex FPaintIndex;
};

// A page with a visible background. Brush, picture and background options are not painted one by
// one: PaintSelf hands the first two to the third.
class TVelaScheme : public TVelaCustomScheme {
public:
    const char* ClassName() const override { return "TVelaScheme"; }
    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;
    void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    TBrushProp* Brush() const { return FBrush; }
    TPictureProp* Picture() const { return FPicture; }
    TBackgroundOptionsProp* Background() const { return FBackground; }

protected:
    friend class TVelaControl;
    using TVelaCustomScheme::TVelaCustomScheme;
    void MakeProps() override;
    void AfterCreate() override;

private:
    TBrushProp* FBrush = nullptr;
    TPictureProp* FPicture = nullptr;
    TBackgroundOptionsProp* FBackground = nullptr;
};

// The casts to TVelaCustomScheme in this class rely on Holds, which accepts no other kind of
// child.
class TVelaSchemes : public TVelaItemList {
public:
    // Reading the Version property gives this number, even after a document with another one has
    // been loaded.
    static constexpr int32_t kVersion = 170;
    const char* ClassName() const override { return "TVelaSchemes"; }
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    TVelaCustomScheme* Schemes(int index) const { return static_cast<TVelaCustomScheme*>(Children(index)); }
    TVelaCustomScheme* SchemeByName(std::string_view name) const
    {
        return static_cast<TVelaCustomScheme*>(ItemByName(name));
    }
    TIntProp* ConnectorsMinGapProp() const { return FConnectorsMinGap; }
    bool ConnectorLinkToPoint() const { return FConnectorLinkToPoint->Value(); }

protected:
    friend class TVelaControl;
    using TVelaItemList::TVelaItemList;
    void MakeProps() override;
    void AfterCreate() override;
    bool Holds(const TVelaControl& child) const override
    {
        return dynamic_cast<const TVelaCustomScheme*>(&child) != nullptr;
    }
    TVelaNotify ListChangedKind() const override { return nkSchemeListChanged; }
    TVelaControl* ActiveItem() const override;
    void SetActiveItem(TVelaControl* item) override;

private:
    TIntProp* FVersion = nullptr;
    TIntProp* FConnectorsMinGap = nullptr;
    TBoolProp* FConnectorLinkToPoint = nullptr;
};
