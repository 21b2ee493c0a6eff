// The panel as the owner of a document: roots, active objects, creation, identifiers, names,
// lookups, the loading state and the notifications it relays.
#include "VelaBase/Panel.h"

#include "VelaAlpha/AlphaBuffer.h"
#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Schemes.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <set>

TVelaPanel::TVelaPanel(const std::string& name) : ComponentName(name)
{
    FOwnAlphaBuffer = std::make_unique<TAlphaBuffer>();
    FAlphaBuffer = FOwnAlphaBuffer.get();
    FLayers = TVelaControl::Create<TVelaLayers>(this, nullptr, nullptr);
    FSchemes = TVelaControl::Create<TVelaSchemes>(this, nullptr, nullptr);
    FSchemes->SetWidth(FDocWidth);
    FSchemes->SetHeight(FDocHeight);
    FGrid = TVelaControl::Create<TVelaGrid>(this, nullptr, nullptr);
    FGrid->SetHorzSize(10000);
    FGrid->SetVertSize(10000);
    NewDocument();
    Modified = false;
}

TVelaPanel::~TVelaPanel()
{
    FDestroying = true;
    if (FNotifyLink)
        FNotifyLink->BeginDestroy();
    ClearDocument();
    OnNotify = nullptr;
    FRefList.Clear();
    // Detached controls belong to whoever detached them; the ones still here go with the panel
    // so that nothing outlives its owner.
    while (!FRootList.empty())
        FRootList.back()->Free();
    FSchemes->Free();
    FSchemes = nullptr;
    FLayers->Free();
    FLayers = nullptr;
    FGrid->Free();
    FGrid = nullptr;
}

void TVelaPanel::SetActiveScheme(TVelaCustomScheme* scheme)
{
    if (scheme == FActiveScheme)
        return;
    UnselectAll();
    FActiveScheme = scheme;
    DoNotify(nullptr, nkSchemeListChanged);
    InvalidateControl(nullptr);
}

void TVelaPanel::SetActiveLayer(TVelaLayer* layer)
{
    if (layer == FActiveLayer)
        return;
    FActiveLayer = layer;
    DoNotify(nullptr, nkLayerListChanged);
}

void TVelaPanel::ClearDocument()
{
    THistorySuspension suspend(FHistory);
    // Rebuilt by the next lookup; the controls that go need not leave it one by one.
    FIdIndex.reset();
    FSharedIds.clear();
    UnselectAll();
    FActiveScheme = nullptr;
    FSchemes->DropAllChildren();
    FActiveLayer = nullptr;
    FLayers->DropAllChildren();
}

void TVelaPanel::NewDocument()
{
    THistorySuspension suspend(FHistory);
    ClearDocument();
    TVelaCustomScheme* scheme = FSchemes->ChildCount() > 0 ? FSchemes->Schemes(0) : nullptr;
    if (!scheme)
        scheme = TVelaControl::Create<TVelaScheme>(this, FSchemes, nullptr);
    FActiveScheme = scheme;
    TVelaLayer* layer = FLayers->ChildCount() > 0 ? FLayers->Layers(0) : nullptr;
    if (!layer)
        layer = TVelaControl::Create<TVelaLayer>(this, FLayers, nullptr);
    FActiveLayer = layer;
}

void TVelaPanel::SetDocWidth(int32_t v)
{
    if (InPaint || v == FDocWidth)
        return;
    FDocWidth = v;
    if (FSchemes && FSchemes->Width() != v)
        FSchemes->SetWidth(v);
    InvalidateControl(nullptr);
}

void TVelaPanel::SetDocHeight(int32_t v)
{
    if (InPaint || v == FDocHeight)
        return;
    FDocHeight = v;
    if (FSchemes && FSchemes->Height() != v)
        FSchemes->SetHeight(v);
    InvalidateControl(nullptr);
}

void TVelaPanel::SetConnectorsMinGap(int32_t v)
{
    if (v == FConnectorsMinGap || v <= 0)
        return;
    FConnectorsMinGap = v;
    FSchemes->ConnectorsMinGapProp()->SetValue(v);
    TPassControlRec pass;
    for (TVelaControl* c = FirstControl(FSchemes, pass); c; c = NextControl(pass))
        if (c->IsConnectorClass())
            c->UpdateRoute();
}

TVelaControl* TVelaPanel::CreateControl(TVelaControlClass controlClass, int32_t left, int32_t top, int32_t width,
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
    TVelaControl* c = controlClass(this, scheme, layer).release();  // the scheme keeps it
    bool reopened = FHistory && FHistory->ReopenCreateGroup(c);
    try {
        TRect r{left, top, left + (width != 0 ? width : c->Width()), top + (height != 0 ? height : c->Height())};
        if (snapToGrid && FGrid->SnapToGrid()) {
            TPoint d{0, 0};
            FGrid->Snap(r, d, 0);
            r = OffsetRect(r, d.X, d.Y);
        }
        if (OnControlCreate)
            OnControlCreate(this, c, r);
        c->PlaceAt(r);
    } catch (...) {
        if (reopened)
            FHistory->EndGroup();
        throw;
    }
    if (reopened)
        FHistory->EndGroup();
    return c;
}

void TVelaPanel::GenerateID(TVelaControl* control)
{
    if (FIdGuard || control->IDProp()->HasOption(poReadOnly))
        return;
    FIdGuard = control;
    try {
        int32_t id = FIdPool.GetFree();
        control->SetID(uint32_t(id));
    } catch (...) {
        FIdGuard = nullptr;
        throw;
    }
    FIdGuard = nullptr;
}

bool TVelaPanel::IdChanged(TVelaControl* control, uint32_t oldId)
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
        return !FIdPool.Used(int32_t(newId));
    } else {
        FIdGuard = control;
        try {
            if (!FIdPool.Used(int32_t(newId))) {
                if (oldId != 0)
                    FIdPool.Release(int32_t(oldId));
                FIdPool.Use(int32_t(newId));
            } else if (oldId != 0) {
                control->SetID(oldId);
            } else {
                control->SetID(uint32_t(FIdPool.GetFree()));
            }
        } catch (...) {
            FIdGuard = nullptr;
            throw;
        }
        FIdGuard = nullptr;
        result = true;
    }
    // References written with the ID read from the document must reach this control.
    if (IsLoading() && newId != 0 && control->ID() != newId)
        control->Props().AddIDTranslation(newId, control->ID());
    return result;
}

std::string TVelaPanel::MakeControlName(TVelaControl* control, TVelaControl* parent, bool withNumber)
{
    std::string base = control->ClassName();
    if (base.size() > 5 && base.compare(0, 5, "TVela") == 0)
        base.erase(0, 5);
    else if (!base.empty() && base[0] == 'T')
        base.erase(0, 1);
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
    int64_t n = 1;
    for (int64_t v : used) {
        if (v != n)
            break;
        ++n;
    }
    return base + std::to_string(n);
}

TVelaControl* TVelaPanel::FindControl(const std::string& name, TVelaControl* parent) const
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

void TVelaPanel::UnindexControlId(TVelaControl* control)
{
    uint32_t was = control->FIndexedID;
    control->FIndexedID = 0;
    if (!FIdIndex || was == 0)
        return;
    auto it = FIdIndex->find(was);
    if (it != FIdIndex->end() && it->second == control)
        FIdIndex->erase(it);
}

void TVelaPanel::IndexControlId(TVelaControl* control)
{
    if (!FIdIndex) {
        control->FIndexedID = 0;
        return;
    }
    uint32_t id = control->ID();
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
    if (!added && it->second != control) {
        FIdIndex->erase(it);
        FSharedIds.insert(id);
    }
}

void TVelaPanel::BuildIdIndex() const
{
    FIdIndex = std::make_unique<std::unordered_map<uint32_t, TVelaControl*>>();
    FSharedIds.clear();
    auto* self = const_cast<TVelaPanel*>(this);
    auto index = [self](TVelaControl* root) {
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
            self->IndexControlId(c);
    };
    index(FSchemes);
    index(FLayers);
    for (TVelaControl* r : FRootList)
        index(r);
}

TVelaControl* TVelaPanel::FindControlByID(uint32_t id, TVelaControl* parent) const
{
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
                for (TVelaControl* a = c; a; a = a->Parent())
                    if (a == parent)
                        return c;
                return nullptr;
            }
            TVelaControl* top = c->Root();
            return top == FSchemes || top == FLayers || FRootSet.count(top) ? c : nullptr;
        }
    }
    // A shared ID, or one the index has not seen (a control out of the document's reach when
    // the index was built): the search decides.
    return SearchControlByID(id, parent);
}

TVelaControl* TVelaPanel::SearchControlByID(uint32_t id, TVelaControl* parent) const
{
    if (TVelaControl* c = (parent ? parent : FSchemes)->FindByID(id))
        return c;
    if (parent)
        return nullptr;
    if (TVelaControl* c = FLayers->FindByID(id))
        return c;
    for (TVelaControl* r : FRootList)
        if (TVelaControl* c = r->FindByID(id))
            return c;
    return nullptr;
}

bool TVelaPanel::IsOutsideDocument(TVelaControl* control) const
{
    if (!control)
        return false;
    TVelaControl* top = control->Root();
    return top != FSchemes && top != FLayers;
}

void TVelaPanel::BeginLoading()
{
    if (FLoadingCount++ == 0 && !FResolvingLoad)
        FUnheardLoad = !OnNotify && !OnPropBeforeChanged && !OnPropChanged && !FNotifyLink;
}

void TVelaPanel::EndLoading()
{
    if (FLoadingCount > 0 && --FLoadingCount == 0) {
        // Applying the deferred values ends the load: controls still only note a repaint, and
        // the view is repainted once afterwards, also when a value fails.
        struct TResolving {
            TVelaPanel& P;
            bool Saved;
            explicit TResolving(TVelaPanel& p) : P(p), Saved(p.FResolvingLoad) { P.FResolvingLoad = true; }
            ~TResolving()
            {
                P.FResolvingLoad = Saved;
                if (P.FRedrawAfterLoading && !P.IsLoadingOrResolving()) {
                    P.FRedrawAfterLoading = false;
                    P.InvalidateControl(nullptr);
                }
            }
        } resolving(*this);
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

void TVelaPanel::AddToRootList(TVelaControl* control)
{
    if (FRootSet.insert(control).second)
        FRootList.push_back(control);
}

// Searched from the back: detached controls are mostly freed newest first.
template <class List>
static void EraseFromBack(List& list, const TVelaControl* control)
{
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == control) {
            list.erase(list.begin() + long(i));
            return;
        }
}

void TVelaPanel::RemoveFromRootList(TVelaControl* control)
{
    if (FRootSet.erase(control))
        EraseFromBack(FRootList, control);
}

// --- selection ---------------------------------------------------------------------------------

bool TVelaPanel::IsSelected(const TVelaControl* control) const { return FSelectedSet.count(control) != 0; }

void TVelaPanel::Select(TVelaControl* control)
{
    if (!control || control->Owner() != this || IsSelected(control) || !control->CanSelect())
        return;
    FSelection.push_back(control);
    FSelectedSet.insert(control);
    DoNotify(control, nkSelectionChanged);
}

void TVelaPanel::Unselect(TVelaControl* control)
{
    if (!FSelectedSet.erase(control))
        return;
    EraseFromBack(FSelection, control);
    DoNotify(control, nkSelectionChanged);
}

void TVelaPanel::UnselectAll()
{
    while (!FSelection.empty())
        Unselect(FSelection.back());
}

// --- notifications ------------------------------------------------------------------------

void TVelaPanel::DoNotify(TVelaControl* control, TVelaNotify kind)
{
    NoteNotification(kind);
    if (kind == nkControlDestroying && control) {
        ForgetInteractionControl(control);
        // A scheme or layer that became active outside its root (a misplaced one that a load
        // creates and then refuses) must not stay active once freed. Inside the roots, their
        // containers choose the next active one as it leaves.
        if (control == FActiveScheme && control->Parent() != FSchemes)
            FActiveScheme = nullptr;
        if (control == FActiveLayer && control->Parent() != FLayers)
            FActiveLayer = nullptr;
    }
    if (OnNotify && (kind == nkControlDestroying || !IsOutsideDocument(control)))
        OnNotify(this, control, kind);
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
    ++FGeometryStamp;
    Modified = true;
    if (OnPropChanged)
        OnPropChanged(control, prop);
}

TNotifyLink* TVelaPanel::ObtainNotifyLink()
{
    if (!FNotifyLink)
        FNotifyLink = std::make_unique<TNotifyLink>(this);
    return FNotifyLink.get();
}

void TVelaPanel::SetHistory(THistory* history)
{
    FHistory = history;
    TPassControlRec pass;
    for (TVelaControl* root : {(TVelaControl*)FSchemes, (TVelaControl*)FLayers})
        for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
            c->Props().History = history;
    for (TVelaControl* r : FRootList)
        for (TVelaControl* c = FirstControl(r, pass); c; c = NextControl(pass))
            c->Props().History = history;
}
