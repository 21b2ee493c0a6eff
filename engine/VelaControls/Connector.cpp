// The connector's properties and life, which targets its ends accept, the lock on its rectangle
// while it is linked, and moving rigidly with a selection that holds every control it is linked to.
#include "VelaControls/Connector.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Clone.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaUtils/FlagScope.h"

#include <unordered_set>

void RegisterConnectorShape()
{
    RegisterControlClass<TVelaConnector>("TVelaConnector", {crCreatePoly, true});
}

void TVelaConnector::MakeProps()
{
    TVelaCurve::MakeProps();
    TPropList* l = &Props();
    FRerouteMode = new TEnumProp(l, "RerouteMode");
    for (const char* n : {"Always", "AsNeeded", "Never"})
        FRerouteMode->AddName(n);
    FOrtogonal = new TBoolProp(l, "Ortogonal");
    FLinkA = new TLinkPointProp(l, "LinkA");
    FLinkB = new TLinkPointProp(l, "LinkB");
    for (TLinkPointProp* link : {FLinkA, FLinkB}) {
        link->OnLinkNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) { LinkNotify(info); };
        link->OnAcceptLink = [this](TVelaControl* control, TCustomProp* prop) {
            return !prop && AcceptsLinkTarget(control);
        };
    }
    FMinimalGap = new TIntProp(l, "MinimalGap");
    FMinimalGap->Options |= poNoRepaint | poDocUnits;
}

void TVelaConnector::AfterCreate()
{
    TVelaCurve::AfterCreate();
    StartWithPoints({{0, 0}, {0, 0}, {0, 0}}, {ptNode, ptNode, ptEndNode});
    SetOrtogonal(true);
    WriteLinkPoints();  // the free ends are where the connector is
}

void TVelaConnector::BeforeFree()
{
    FLinkA->SetLinkedControl(nullptr);
    FLinkB->SetLinkedControl(nullptr);
    TVelaCurve::BeforeFree();
}

TRerouteMode TVelaConnector::RerouteMode() const { return TRerouteMode(FRerouteMode->EnumIndex()); }

void TVelaConnector::SetRerouteMode(TRerouteMode mode) { FRerouteMode->SetEnumIndex(int32_t(mode)); }

int32_t TVelaConnector::EffectiveGap() const
{
    if (MinimalGap() > 0)
        return MinimalGap();
    return Owner() ? Owner()->ConnectorsMinGap() : TVelaDocument::DefaultConnectorsMinGap;
}

bool TVelaConnector::IsLinked() const { return FLinkA->LinkedControl() || FLinkB->LinkedControl(); }

void TVelaConnector::GetConnectorLinks(TLinkPointProp*& linkA, TLinkPointProp*& linkB)
{
    linkA = FLinkA;
    linkB = FLinkB;
}

void TVelaConnector::GetCreationInfo(TVelaCreationInfo& info)
{
    TVelaCurve::GetCreationInfo(info);
    const int last = PointTotal() - 1;
    const bool endFree = info.AskIndex == 0 ? !FLinkA->LinkedControl()
                         : info.AskIndex == last ? !FLinkB->LinkedControl()
                                                 : false;
    info.PointFree = endFree || RerouteMode() != rmAlways;
}

void TVelaConnector::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == FRerouteMode)
        isStored = RerouteMode() != rmAlways;
    else if (prop == FOrtogonal)
        isStored = !Ortogonal();
    else if (prop == FLinkA || prop == FLinkB)
        isStored = static_cast<TLinkPointProp*>(prop)->LinkedControl() != nullptr;
    else if (prop == FMinimalGap)
        isStored = MinimalGap() > 0;
    else
        TVelaCurve::QueryPropStored(sender, prop, propName, isStored);
}

void TVelaConnector::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    if (prop == FMinimalGap) {
        if (MinimalGap() < 0)
            SetMinimalGap(0);  // runs the protocol again, which reroutes
        else if (RerouteMode() != rmNever && !HasState(csDestroying))
            Reroute();
    } else if (!FMovingWithLinks) {
        if (prop == FLinkA || prop == FLinkB)
            SetGeometryLocked(IsLinked());
        else if ((prop == FRerouteMode || prop == FOrtogonal) && RerouteMode() != rmNever)
            Reroute();
    }
    TVelaCurve::PropUpdated(sender, prop);
}

// --- the targets an end accepts ------------------------------------------------------------------

namespace {

bool IsAncestorOf(const TVelaControl* ancestor, const TVelaControl* c)
{
    for (const TVelaControl* p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (p == ancestor)
            return true;
    return false;
}

// Whether target's geometry changes when connector's does: it is the connector, holds it (a
// group re-fits to its children) or is held by it (a child moves with its parent), or it holds a
// connector with an end on something that does, or a clone that takes its size from something
// that does.
bool FollowsConnector(TVelaControl* target, const TVelaControl* connector, std::unordered_set<TVelaControl*>& seen)
{
    if (!seen.insert(target).second)
        return false;
    if (target == connector || IsAncestorOf(target, connector) || IsAncestorOf(connector, target))
        return true;
    TPassControlRec pass;
    TScopeEnd close([&pass] { ClosePass(pass); });
    for (TVelaControl* c = FirstControl(target, pass); c; c = NextControl(pass)) {
        TLinkPointProp *a = nullptr, *b = nullptr;
        c->GetConnectorLinks(a, b);
        for (TLinkPointProp* link : {a, b})
            if (link && link->LinkedControl() && FollowsConnector(link->LinkedControl(), connector, seen))
                return true;
        const auto* clone = dynamic_cast<const TVelaClone*>(c);
        if (clone && clone->AutoSize() && clone->Source() && FollowsConnector(clone->Source(), connector, seen))
            return true;
    }
    return false;
}

}  // namespace

bool TVelaConnector::AcceptsLinkTarget(TVelaControl* control) const
{
    std::unordered_set<TVelaControl*> seen;
    return !FollowsConnector(control, this, seen);
}

// --- the geometry lock ---------------------------------------------------------------------------

void TVelaConnector::SetGeometryLocked(bool value)
{
    if (FMovingWithLinks)
        value = false;
    if (value == FGeometryLocked)
        return;
    FGeometryLocked = value;
    for (TCustomProp* p : {static_cast<TCustomProp*>(LeftProp()), static_cast<TCustomProp*>(TopProp()),
                           static_cast<TCustomProp*>(WidthProp()), static_cast<TCustomProp*>(HeightProp())}) {
        if (value)
            p->Options |= poReadOnly;
        else
            p->Options &= TPropOptions(~poReadOnly);
    }
}

TVelaConnector::TGeometryChange::TGeometryChange(TVelaConnector& c) : FConnector(c)
{
    if (c.FLockCount == 0 && c.IsLinked())
        c.SetGeometryLocked(false);
    ++c.FLockCount;
}

TVelaConnector::TGeometryChange::~TGeometryChange() noexcept(false)
{
    if (FConnector.FLockCount > 0 && --FConnector.FLockCount == 0 && FConnector.IsLinked())
        FConnector.SetGeometryLocked(true);
}

void TVelaConnector::PlaceAt(const TRect& docRect)
{
    // Linked, the connector's rectangle follows its route; the history puts back both.
    if (FGeometryLocked && !IsRestoredByHistory())
        return;
    TGeometryChange change(*this);
    TVelaCurve::PlaceAt(docRect);
}

void TVelaConnector::FlipSnapshot(bool horz, bool vert)
{
    if (!FGeometryLocked)
        TVelaCurve::FlipSnapshot(horz, vert);
}

void TVelaConnector::ApplyTransform(const TVelaTransform& t)
{
    if (!FGeometryLocked)
        TVelaCurve::ApplyTransform(t);
}

// --- moving with the selection -------------------------------------------------------------------

void TVelaConnector::BeginSelUpdate()
{
    TVelaCurve::BeginSelUpdate();
    if (FMovingWithLinks || !Owner())
        return;
    // A control moves with the selection when it or a group holding it is selected.
    auto moves = [this](TVelaControl* c) {
        for (; c; c = c->Parent())
            if (Owner()->IsSelected(c))
                return true;
        return false;
    };
    TVelaControl *a = FLinkA->LinkedControl(), *b = FLinkB->LinkedControl();
    if ((a && !moves(a)) || (b && !moves(b)))
        return;
    FMovingWithLinks = true;
    SetGeometryLocked(false);
}

void TVelaConnector::EndSelUpdate()
{
    TVelaCurve::EndSelUpdate();
    if (!FMovingWithLinks)
        return;
    FMovingWithLinks = false;
    SetGeometryLocked(IsLinked());
    // A free end moved with the rest: its link keeps the new place.
    WriteLinkPoints();
}
