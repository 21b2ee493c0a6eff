/*
 * Gives a document its pages: the schemes, which hold the controls, and the container that holds
 * the schemes. MakeProps creates the properties, AfterCreate fills in the starting values,
 * PropUpdated passes changes on to the panel or document, and QueryPropStored decides what is
 * saved. The document size is stored once, in the container, and the schemes read it through their
 * owner. Layers set the order in which a scheme's children are painted, and a mouse hit is sought
 * in the reverse of it.
 */
#include "VelaBase/Schemes.h"

#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaBase/RefProps.h"
#include "VelaProps/BackgroundProp.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PictureProp.h"
#include "VelaUtils/Units.h"

#include <vector>

// --- custom scheme -------------------------------------------------------------------------

void TVelaCustomScheme::MakeProps()
{
    FIndexesChildren = true;
    TVelaListItem::MakeProps();
    FDefault = new TBoolProp(&Props(), "Default");
    FDefault->Options |= poNoRepaint;
    FixProp(TransparencyProp());
    // Width and Height are the document's size.
    WidthProp()->SetOnGetValue([this](TIntProp*, int32_t& v) { if (Owner()) v = Owner()->DocWidth(); });
    HeightProp()->SetOnGetValue([this](TIntProp*, int32_t& v) { if (Owner()) v = Owner()->DocHeight(); });
}

// The first scheme under a parent makes itself the default, so a document has one as soon as it
// has a page.
void TVelaCustomScheme::AfterCreate()
{
    if (Parent() && Parent()->ChildCount() == 1 && Parent()->Children(0) == this)
        SetDefault(true);
    FNoCulling = true;
    TVelaListItem::AfterCreate();
    // PaintTree skips PaintSelf while this is set, so a plain custom scheme has no background.
    // TVelaScheme clears the flag again once this method has returned.
    FNoPaintSelf = true;
    SetVisible(true);
}

// Controls on any scheme may refer to this one. Their references are cleared before the base class
// takes the scheme down, so none is left pointing at a freed object. Only the direct children of
// each scheme are searched.
void TVelaCustomScheme::BeforeFree()
{
    if (TVelaPanel* owner = Owner(); owner && owner->Schemes()) {
        TVelaSchemes* schemes = owner->Schemes();
        for (int s = 0; s < schemes->ChildCount(); ++s) {
            TVelaControl* scheme = schemes->Children(s);
            for (int i = 0; i < scheme->ChildCount(); ++i)
                if (scheme->Children(i)->Reference() == this)
                    scheme->Children(i)->SetReference(nullptr);
        }
    }
    TVelaListItem::BeforeFree();
}

// Keeps exactly one default among the siblings. SetDefault leads back here for the scheme it
// changes: if B becomes the default while A is, A is set to false, finds B already true and leaves
// itself alone. If the only default is set to false, no other is found and it sets itself back to
// true.
void TVelaCustomScheme::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaListItem::PropUpdated(sender, prop);
    if (prop == FDefault && Parent()) {
        if (Default()) {
            for (int i = 0; i < Parent()->ChildCount(); ++i)
                if (auto* s = dynamic_cast<TVelaCustomScheme*>(Parent()->Children(i)); s && s != this && s->Default())
                    s->SetDefault(false);
            // A scheme already active stays so; becoming the default only fills an empty place.
            if (Owner() && !Owner()->ActiveScheme())
                Owner()->SetActiveScheme(this);
        } else {
            bool other = false;
            for (int i = 0; i < Parent()->ChildCount(); ++i)
                if (auto* s = dynamic_cast<TVelaCustomScheme*>(Parent()->Children(i)); s && s != this && s->Default())
                    other = true;
            if (!other)
                SetDefault(true);  // exactly one scheme is the default as soon as one exists
        }
    }
}

// Width and height are left out because they belong to the document and TVelaSchemes saves them.
// The default flag is saved only where it is true.
void TVelaCustomScheme::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == FDefault)
        isStored = Default();
    else if (prop == WidthProp() || prop == HeightProp() || prop == LeftProp() || prop == TopProp() ||
             prop == LayerProp() || prop == TransparencyProp())
        isStored = false;
    else
        TVelaListItem::QueryPropStored(sender, prop, propName, isStored);
}

// Links the children into one list per layer in a single pass. With children 0 to 3 on layers 0,
// 1, 0, 1, layer 0 gets First 0 and Last 2, Items[0].Next is 2 and Items[2].Prev is 0. Appending
// at Last keeps child order within each layer.
bool TVelaCustomScheme::BuildPaintOrder(TPaintOrder& order)
{
    order.Clear();
    TVelaLayers* layers = Owner() ? Owner()->Layers() : nullptr;
    order.LayerRefs.assign(size_t(layers ? layers->ChildCount() : 0), {});
    order.Items.assign(size_t(ChildCount()), {});
    for (int i = 0; i < ChildCount(); ++i) {
        TVelaControl* c = Children(i);
        order.Items[size_t(i)].Control = c;
        int li = layers && c->Layer() ? layers->IndexOfLayer(c->Layer()) : -1;
        // A child without a known layer still has its entry in Items, so indexes keep matching the
        // children, but no list leads to it.
        if (li < 0)
            continue;
        TPaintOrder::TLayerRef& ref = order.LayerRefs[size_t(li)];
        if (ref.First < 0) {
            ref.First = ref.Last = i;
        } else {
            order.Items[size_t(ref.Last)].Next = i;
            order.Items[size_t(i)].Prev = ref.Last;
            ref.Last = i;
        }
    }
    return true;
}

// A control is hit, if at all, inside its paint bounds widened by the hit tolerance of the shapes
// (taken twice here). Only there is its own, precise test asked.
static constexpr int kHitSlopPixels = 2 * kHitTolerance;

TVelaControl* TVelaCustomScheme::ChildAt(int x, int y)
{
    // The paint order read from the top: layers from the last to the first (selectable and
    // visible ones only), within a layer the children from the last to the first. The paint index
    // gives each layer's children near the mouse in that order.
    TVelaPanel* owner = Owner();
    TVelaLayers* layers = owner ? owner->Layers() : nullptr;
    if (!layers)
        return nullptr;
    // The mouse, once, in this scheme's document coordinates.
    const TRect me = DocRect();
    const TPoint m = owner->ClientToDoc({x, y});
    const TPoint p{SaturateToInt32(int64_t(m.X) - me.Left), SaturateToInt32(int64_t(m.Y) - me.Top)};
    // The tolerance is given in pixels and the index works in document units, so it depends on the
    // zoom. The added unit leaves room for rounding, which matters most when zoomed in far enough
    // for the tolerance to shrink to nothing.
    const int32_t slop = SaturateToInt32(int64_t(UnscaleValue(kHitSlopPixels, owner->Scale())) + 1);
    std::vector<TVelaControl*> near;
    for (int li = layers->ChildCount() - 1; li >= 0; --li) {
        TVelaLayer* l = layers->Layers(li);
        // A hidden layer's controls are not seen, so they are not under the mouse either.
        if (!l->Selectable() || !l->Visible())
            continue;
        FPaintIndex.Around(*this, l, p, slop, near);
        // The first match is the topmost, so the search ends there. ContainsPoint gets the client
        // coordinates x and y, not the document point p used for the index.
        for (TVelaControl* c : near)
            if (c->Visible() && c->ContainsPoint(x, y))
                return c;
    }
    return nullptr;
}

// --- scheme ------------------------------------------------------------------------------------

void TVelaScheme::MakeProps()
{
    TVelaCustomScheme::MakeProps();
    FBrush = new TBrushProp(&Props(), "Brush");
    FPicture = new TPictureProp(&Props(), "Picture");
    FBackground = new TBackgroundOptionsProp(&Props(), "Background");
}

void TVelaScheme::AfterCreate()
{
    // Must come first: it sets FNoPaintSelf, and clearing the flag below is what makes the page
    // paint its background.
    TVelaCustomScheme::AfterCreate();
    FBrush->SetColor(clWhite);
    FNoPaintSelf = false;
}

void TVelaScheme::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    // A page is white unless the document says otherwise.
    if (prop == FBrush && SameText(propName, "Color"))
        isStored = FBrush->Color() != clWhite;
    else
        TVelaCustomScheme::QueryPropStored(sender, prop, propName, isStored);
}

void TVelaScheme::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    // A stretched background can cover the whole client area, so the bounds are that area in local
    // coordinates, whatever the page's size. paintX and paintY play no part then.
    if (Owner() && Owner()->SchemeBkStretch) {
        TRect c = Owner()->ClientRect();
        TPoint a = ClientToLocal(c.TopLeft()), b = ClientToLocal(c.BottomRight());
        r = {a.X, a.Y, b.X, b.Y};
        return;
    }
    TVelaCustomScheme::GetPaintBounds(paintX, paintY, r);
}

// --- scheme container ----------------------------------------------------------------------

void TVelaSchemes::MakeProps()
{
    TVelaItemList::MakeProps();
    FVersion = new TIntProp(&Props(), "Version");
    FVersion->Options |= poReadOnly | poNoRepaint;
    FConnectorsMinGap = new TIntProp(&Props(), "ConnectorsMinGap");
    FConnectorsMinGap->Options |= poDocUnits | poNoRepaint;
    FConnectorLinkToPoint = new TBoolProp(&Props(), "ConnectorLinkToPoint");
    FConnectorLinkToPoint->Options |= poNoRepaint;
    for (TCustomProp* p : {(TCustomProp*)LeftProp(), (TCustomProp*)TopProp(), (TCustomProp*)VisibleProp(),
                           (TCustomProp*)LayerProp(), (TCustomProp*)ReferenceProp(), (TCustomProp*)TransparencyProp()})
        FixProp(p);
    // The version is the engine's, whatever a document says.
    FVersion->SetOnGetValue([](TIntProp*, int32_t& v) { v = kVersion; });
}

// The base class's AfterCreate is not called. The creation notice is sent from here instead, last,
// when name, size and gap are already in place.
void TVelaSchemes::AfterCreate()
{
    FNoCulling = true;
    SetName("Document");
    SetID(1);
    // The flags are fixed properties; they are set past the read-only test.
    VisibleProp()->Options &= uint8_t(~poReadOnly);
    SetVisible(true);
    VisibleProp()->Options |= poReadOnly;
    SetShowHint(true);
    SetSelectable(true);
    // Width and Height are the document's size, the one place that holds it.
    SetWidth(TVelaDocument::DefaultDocWidth);
    SetHeight(TVelaDocument::DefaultDocHeight);
    FConnectorsMinGap->SetValue(TVelaDocument::DefaultConnectorsMinGap);
    SendNotify(nkControlCreated);
}

TVelaControl* TVelaSchemes::ActiveItem() const { return Owner()->ActiveScheme(); }

// The cast is unchecked: item must be a custom scheme or null, and the container must have an
// owner.
void TVelaSchemes::SetActiveItem(TVelaControl* item)
{
    Owner()->SetActiveScheme(static_cast<TVelaCustomScheme*>(item));
}

void TVelaSchemes::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaItemList::PropUpdated(sender, prop);
    TVelaPanel* owner = Owner();
    if (!owner)
        return;
    if (prop == WidthProp() || prop == HeightProp())
        owner->Document().DocSizeChanged();
    else if (prop == FConnectorsMinGap) {
        // A gap of zero or less is replaced by 1, and that assignment comes back through here: -5
        // becomes 1, and only the second pass tells the document. The document thus hears of
        // positive gaps only.
        if (FConnectorsMinGap->Value() > 0)
            owner->Document().ConnectorsMinGapChanged();
        else
            FConnectorsMinGap->SetValue(1);
    }
}

void TVelaSchemes::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    // Saved even when they equal the defaults; the gap and the link flag below are saved only when
    // they differ from theirs.
    if (prop == FVersion || prop == WidthProp() || prop == HeightProp())
        isStored = true;
    else if (prop == FConnectorsMinGap)
        isStored = FConnectorsMinGap->Value() != TVelaDocument::DefaultConnectorsMinGap;
    else if (prop == FConnectorLinkToPoint)
        isStored = ConnectorLinkToPoint();
    else
        TVelaItemList::QueryPropStored(sender, prop, propName, isStored);
}
