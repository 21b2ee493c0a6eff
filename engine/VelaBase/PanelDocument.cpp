// The panel's document: roots, active objects, creation, identifiers, names, lookups and the
// loading state.
#include "VelaBase/PanelDocument.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <set>

// Holds the roots, the active scheme and layer, the ID pool and the loading state behind a panel's
// document. New controls hang under a scheme and take a layer, and their IDs come from one pool,
// with FIdGuard marking the control whose ID the document itself is setting. Lookups by ID go
// through an index built on first use and fall back to walking the trees where it cannot answer.
// BeginLoading and EndLoading nest and must pair up: the outermost end applies the values deferred
// in FRefList and then asks for a single repaint. Clearing, starting anew and filling in missing
// IDs run with the history suspended.
TVelaDocument::TVelaDocument(TVelaPanel& panel) : FPanel(panel)
{
    FLayers = TVelaControl::Create<TVelaLayers>(&panel, nullptr, nullptr);
    FSchemes = TVelaControl::Create<TVelaSchemes>(&panel, nullptr, nullptr);
    FGrid = TVelaControl::Create<TVelaGrid>(&panel, nullptr, nullptr);
    FGrid->SetHorzSize(10000);
    FGrid->SetVertSize(10000);
    // Needs the scheme and layer roots made above, since clearing and ProvideActive both go
    // straight through them.
    NewDocument();
    // Creating the first scheme and layer counts as a change in NoteNotification, so the flag is
    // reset last: a new document starts unmodified.
    FModified = false;
}

TVelaDocument::~TVelaDocument()
{
    // Deferred values go first, so none is left waiting while the controls are freed.
    FRefList.Clear();
    // Detached controls belong to whoever detached them; the ones still here go with the panel.
    while (!FRootList.Empty())
        FRootList.Back()->Free();
    FSchemes->Free();
    // Each pointer is nulled as its root goes; DocWidth, DocHeight and ConnectorsMinGap test
    // FSchemes and answer with the defaults from then on.
    FSchemes = nullptr;
    FLayers->Free();
    FLayers = nullptr;
    FGrid->Free();
    FGrid = nullptr;
}

void TVelaDocument::SetActiveScheme(TVelaCustomScheme* scheme)
{
    if (scheme == FActiveScheme)
        return;
    // The selection is dropped while the old scheme is still the active one, so nothing selected
    // there stays selected behind the new scheme.
    FPanel.UnselectAll();
    FActiveScheme = scheme;
    FPanel.DoNotify(nullptr, nkSchemeListChanged);
    FPanel.InvalidateControl(nullptr);
}

// Unlike a change of scheme, this keeps the selection and asks for no repaint; it only announces
// the change, and setting the same layer again announces nothing.
void TVelaDocument::SetActiveLayer(TVelaLayer* layer)
{
    if (layer == FActiveLayer)
        return;
    FActiveLayer = layer;
    FPanel.DoNotify(nullptr, nkLayerListChanged);
}

// Leaves the document without schemes and layers, so a caller that goes on using it follows with
// ProvideActive, as NewDocument does. The grid and the detached controls in FRootList are not
// touched.
void TVelaDocument::ClearDocument()
{
    THistorySuspension suspend(FPanel.History());
    // Rebuilt by the next lookup; the controls that go need not leave it one by one.
    FIdIndex.reset();
    FSharedIds.clear();
    FPanel.UnselectAll();
    // The active pointer is nulled before the children are dropped, so it does not point at a
    // scheme being freed; the layer is handled the same way below.
    FActiveScheme = nullptr;
    FSchemes->DropAllChildren();
    FActiveLayer = nullptr;
    FLayers->DropAllChildren();
}

void TVelaDocument::NewDocument()
{
    // ClearDocument's own suspension ends when it returns; this one also covers the scheme and
    // layer that ProvideActive makes.
    THistorySuspension suspend(FPanel.History());
    ClearDocument();
    ProvideActive();
}

void TVelaDocument::ProvideActive()
{
    if (!FActiveScheme)
        FActiveScheme = FSchemes->ChildCount() > 0 ? FSchemes->Schemes(0)
                                                    : TVelaControl::Create<TVelaScheme>(&FPanel, FSchemes, nullptr);
    if (!FActiveLayer)
        FActiveLayer = FLayers->ChildCount() > 0 ? FLayers->Layers(0)
                                                  : TVelaControl::Create<TVelaLayer>(&FPanel, FLayers, nullptr);
}

int32_t TVelaDocument::DocWidth() const { return FSchemes ? FSchemes->Width() : DefaultDocWidth; }

int32_t TVelaDocument::DocHeight() const { return FSchemes ? FSchemes->Height() : DefaultDocHeight; }

void TVelaDocument::SetDocWidth(int32_t v)
{
    if (FSchemes && !FPanel.View().InPaint())
        FSchemes->SetWidth(v);
}

void TVelaDocument::SetDocHeight(int32_t v)
{
    if (FSchemes && !FPanel.View().InPaint())
        FSchemes->SetHeight(v);
}

void TVelaDocument::DocSizeChanged()
{
    // A stale origin would show the document displaced, with parts out of reach.
    FPanel.UpdateScrollBars();
    FPanel.InvalidateControl(nullptr);
}

int32_t TVelaDocument::ConnectorsMinGap() const
{
    return FSchemes ? FSchemes->ConnectorsMinGapProp()->Value() : DefaultConnectorsMinGap;
}

void TVelaDocument::SetConnectorsMinGap(int32_t v)
{
    if (v > 0 && FSchemes)
        FSchemes->ConnectorsMinGapProp()->SetValue(v);
}

// Walks the whole scheme tree and calls UpdateRoute on each control, without testing here which of
// them are connectors.
void TVelaDocument::ConnectorsMinGapChanged()
{
    // A document being read keeps the routes it brings.
    if (!FSchemes || IsLoading())
        return;
    TPassControlRec pass;
    for (TVelaControl* c = FirstControl(FSchemes, pass); c; c = NextControl(pass))
        c->UpdateRoute();
    ClosePass(pass);
}

// Creates a control on the given or active scheme and layer. The checks all come before the
// creation, so a refusal by exception leaves no half-made control behind.
TVelaControl* TVelaDocument::CreateControl(TVelaControlClass controlClass, int32_t left, int32_t top, int32_t width,
                                        int32_t height, TVelaCustomScheme* scheme, TVelaLayer* layer, bool snapToGrid)
{
    if (!scheme)
        scheme = FActiveScheme;
    if (!layer)
        layer = FActiveLayer;
    if (!scheme)
        throw Exception("Scheme must exist");
    if (!layer)
        throw Exception("Layer must exist");
    if (!layer->Visible() || !layer->Selectable() || layer->ReadOnly() || !layer->Moveable())
        throw Exception("Can't create control on invisible or disabled layer");
    TVelaControl* c = controlClass(&FPanel, scheme, layer).release();  // the scheme keeps it
    // The placement joins the record of the creation.
    THistoryGroupScope createGroup(FPanel.History(), c, hgReopenedCreate, guEnd);
    // A width or height of 0 keeps the size the new control already has: with left 100, width 0
    // and a control 500 wide, the right edge is 600.
    TRect r{left, top, left + (width != 0 ? width : c->Width()), top + (height != 0 ? height : c->Height())};
    if (snapToGrid && FGrid->SnapToGrid()) {
        TPoint d{0, 0};
        // Snap works out a shift in d, and the whole rectangle is moved by it, so snapping changes
        // the position but not the size.
        FGrid->Snap(r, d, 0);
        r = OffsetRect(r, d.X, d.Y);
    }
    // The handler runs before PlaceAt, so the control does not have its final place yet; the
    // rectangle is passed along for that reason.
    if (FPanel.OnControlCreate)
        FPanel.OnControlCreate(&FPanel, c, r);
    c->PlaceAt(r);
    return c;
}

void TVelaDocument::GenerateID(TVelaControl* control)
{
    // Does nothing while another ID is being assigned, or when the ID property is read-only, as
    // for the group that carries a drag.
    if (FIdGuard || control->IDProp()->HasOption(poReadOnly))
        return;
    // With the guard set, a report of this SetID that comes back to IdChanged is ignored, so the
    // number is not claimed from the pool a second time.
    TValueScope<TVelaControl*> guard(FIdGuard, control);
    control->SetID(uint32_t(FIdPool.GetFree()));
}

void TVelaDocument::GenerateMissingIDs()
{
    THistorySuspension suspend(FPanel.History());
    // Layers are numbered before the controls of the schemes. Detached controls and the grid are
    // not visited.
    for (TVelaControl* root : {static_cast<TVelaControl*>(Layers()), static_cast<TVelaControl*>(Schemes())}) {
        if (!root)
            continue;
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
            if (c->ID() == 0 && !c->IsDocumentRoot())
                GenerateID(c);
        ClosePass(pass);
    }
}

// Settles a new ID against the pool. Changing 5 to 9 claims 9 and releases 5; if 9 is taken, the
// control goes back to 5, or gets a free number when it had no ID before.
bool TVelaDocument::IdChanged(TVelaControl* control, uint32_t oldId)
{
    if (!control || control == FIdGuard)
        return false;
    uint32_t newId = control->ID();
    bool result;
    if (newId == 0) {
        if (oldId != 0)
            FIdPool.Release(int32_t(oldId));
        result = true;
    } else if (control->IDProp()->HasOption(poReadOnly)) {
        // Read-only IDs neither claim nor release a number, which is how two controls can come to
        // share one.
        return !FIdPool.Used(int32_t(newId));
    } else {
        // The corrections below call SetID again; the guard makes the nested report return at
        // once.
        TValueScope<TVelaControl*> guard(FIdGuard, control);
        if (FIdPool.Use(int32_t(newId))) {
            if (oldId != 0 && oldId != newId)
                FIdPool.Release(int32_t(oldId));
        } else if (oldId != 0) {
            control->SetID(oldId);
        } else {
            control->SetID(uint32_t(FIdPool.GetFree()));
        }
        result = true;
    }
    // References written with the ID read from the document must reach this control.
    if (IsLoading() && newId != 0 && control->ID() != newId)
        FRefList.AddIDTranslation(newId, control->ID());
    // The history names the control by its ID: it follows a change of it (a load gives the IDs
    // of controls the history does not know yet).
    if (!IsLoading() && control->ID() == newId)
        FPanel.History()->ControlIdChanged(oldId, newId);
    return result;
}

std::string TVelaDocument::MakeControlName(TVelaControl* control, TVelaControl* parent, bool withNumber)
{
    std::string base = control->ClassName();
    // "TVelaLayer" becomes "Layer"; other names lose just a leading T, so "TFoo" becomes "Foo".
    if (base.size() > 5 && base.compare(0, 5, "TVela") == 0)
        base.erase(0, 5);
    else if (!base.empty() && base[0] == 'T')
        base.erase(0, 1);
    // During a load the plain base is returned, which spares a walk over the trees for each
    // control read.
    if (!withNumber || IsLoading())
        return base;
    std::set<int64_t> used;
    auto scan = [&](TVelaControl* root) {
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass)) {
            if (c == control)
                continue;
            std::string n = c->Name();
            if (n.size() < base.size() || n.compare(0, base.size(), base) != 0)
                continue;
            int64_t v = 0;
            const char* b = n.data() + base.size();
            const char* e = n.data() + n.size();
            // The whole rest of the name must be a number. "Layer7" counts as 7, while "Layer",
            // "Layer2b" and a number too large for 64 bits all end as 0 and reserve nothing.
            auto r = std::from_chars(b, e, v);
            if (r.ec != std::errc() || r.ptr != e)
                v = 0;  // not a number
            if (v > 0)
                used.insert(v);
        }
    };
    if (parent) {
        scan(parent);
    } else {
        scan(FSchemes);
        scan(FLayers);
    }
    // The set is sorted, so the first gap is the lowest free number: with 1, 2 and 4 used, n stops
    // at 3.
    int64_t n = 1;
    for (int64_t v : used) {
        if (v != n)
            break;
        ++n;
    }
    return base + std::to_string(n);
}

// With duplicate names the first match in traversal order wins, schemes before layers. Without a
// parent, detached controls are not searched.
TVelaControl* TVelaDocument::FindControl(const std::string& name, TVelaControl* parent) const
{
    auto search = [&](TVelaControl* root) -> TVelaControl* {
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
            if (c->Name() == name)
                return c;
        return nullptr;
    };
    if (parent)
        return search(parent);
    if (TVelaControl* c = search(FSchemes))
        return c;
    return search(FLayers);
}

void TVelaDocument::UnindexControlId(TVelaControl* control)
{
    // FIndexedID is the key the control was filed under. It is needed because the ID may have
    // changed since, and the entry is erased only if it still points to this control.
    uint32_t was = control->FIndexedID;
    control->FIndexedID = 0;
    if (!FIdIndex || was == 0)
        return;
    auto it = FIdIndex->find(was);
    if (it != FIdIndex->end() && it->second == control)
        FIdIndex->erase(it);
}

void TVelaDocument::IndexControlId(TVelaControl* control)
{
    if (!FIdIndex) {
        control->FIndexedID = 0;
        return;
    }
    uint32_t id = control->ID();
    // FIndexedID alone proves nothing, as it can survive from an index since dropped; the map must
    // confirm it.
    if (control->FIndexedID == id && id != 0) {
        auto it = FIdIndex->find(id);
        if (it != FIdIndex->end() && it->second == control)
            return;
    }
    UnindexControlId(control);
    if (id == 0)
        return;
    control->FIndexedID = id;
    if (FSharedIds.count(id))
        return;
    auto [it, added] = FIdIndex->emplace(id, control);
    // Two controls with ID 7: the second emplace fails, the entry is erased and 7 becomes shared.
    // A third one with 7 then stops at the FSharedIds test above.
    if (!added && it->second != control) {
        FIdIndex->erase(it);
        FSharedIds.insert(id);
    }
}

void TVelaDocument::BuildIdIndex() const
{
    // The empty map must exist first, because IndexControlId files nothing without one.
    FIdIndex = std::make_unique<std::unordered_map<uint32_t, TVelaControl*>>();
    FSharedIds.clear();
    auto* self = const_cast<TVelaDocument*>(this);
    auto index = [self](TVelaControl* root) {
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
            self->IndexControlId(c);
    };
    index(FSchemes);
    index(FLayers);
    for (TVelaControl* r : FRootList.List())
        index(r);
}

TVelaControl* TVelaDocument::FindControlByID(uint32_t id, TVelaControl* parent) const
{
    // An ID the pool does not have in use is answered without building the index.
    if (!FIdPool.Used(int32_t(id)))
        return nullptr;
    if (!FIdIndex)
        BuildIdIndex();
    if (!FSharedIds.count(id)) {
        auto it = FIdIndex->find(id);
        if (it != FIdIndex->end() && it->second->ID() == id) {
            // The one control with this ID; the answer when it lies where the search would go.
            TVelaControl* c = it->second;
            if (parent) {
                // The walk starts at the control itself, so a parent that carries the ID is found
                // too.
                for (TVelaControl* a = c; a; a = a->Parent())
                    if (a == parent)
                        return c;
                return nullptr;
            }
            TVelaControl* top = c->Root();
            return top == FSchemes || top == FLayers || FRootList.Contains(top) ? c : nullptr;
        }
    }
    // A shared ID, or one the index has not seen (a control out of the document's reach when
    // the index was built): the search decides.
    return SearchControlByID(id, parent);
}

// Searches schemes, then layers, then detached controls, and returns the first match, which
// decides between controls sharing an ID. A given parent limits the search to its subtree.
TVelaControl* TVelaDocument::SearchControlByID(uint32_t id, TVelaControl* parent) const
{
    if (TVelaControl* c = (parent ? parent : FSchemes)->FindByID(id))
        return c;
    if (parent)
        return nullptr;
    if (TVelaControl* c = FLayers->FindByID(id))
        return c;
    for (TVelaControl* r : FRootList.List())
        if (TVelaControl* c = r->FindByID(id))
            return c;
    return nullptr;
}

// Detached controls count as outside even though FindControlByID can return them; null counts as
// not outside.
bool TVelaDocument::IsOutsideDocument(TVelaControl* control) const
{
    if (!control)
        return false;
    TVelaControl* top = control->Root();
    return top != FSchemes && top != FLayers;
}

void TVelaDocument::BeginLoading()
{
    ++FPaintBoundsEpoch;  // a load changes what it likes; the paint indexes are built again after it
    // Only the outermost load looks for listeners; one begun while deferred values are applied
    // keeps the earlier answer.
    if (FLoadingCount++ == 0 && !FResolvingLoad)
        FUnheardLoad = !FPanel.IsHeard();
}

void TVelaDocument::EndLoading()
{
    ++FPaintBoundsEpoch;
    // An end without a matching begin cannot take the count below zero.
    if (FLoadingCount > 0 && --FLoadingCount == 0) {
        // Applying the deferred values ends the load: controls still only note a repaint, and
        // the view is repainted once afterwards, also when a value fails.
        TScopeEnd redraw([this] {
            if (FRedrawAfterLoading && !IsLoadingOrResolving()) {
                FRedrawAfterLoading = false;
                FPanel.InvalidateControl(nullptr);
            }
        });
        // Declared after redraw and so destroyed before it: the flag is down again when redraw
        // tests IsLoadingOrResolving, and the repaint is not held back.
        TFlagScope resolving(FResolvingLoad);
        try {
            FRefList.ResolveAll();
        } catch (...) {
            // The load has ended: values left after the one that failed have nothing to wait for
            // and must not be applied at the end of some later load.
            FRefList.Clear();
            throw;
        }
    }
}

void TVelaDocument::AddToRootList(TVelaControl* control) { FRootList.Add(control); }

void TVelaDocument::RemoveFromRootList(TVelaControl* control) { FRootList.Remove(control); }

// An active scheme or layer still under its root is left alone here, since its container picks the
// successor.
void TVelaDocument::ForgetControl(TVelaControl* control)
{
    if (control == FActiveScheme && control->Parent() != FSchemes)
        FActiveScheme = nullptr;
    if (control == FActiveLayer && control->Parent() != FLayers)
        FActiveLayer = nullptr;
}
