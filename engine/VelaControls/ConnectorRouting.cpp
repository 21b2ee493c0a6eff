// Routing glue: the route input built from the links, rerouting when a linked control moves,
// resizes or turns, and the end points written back into the links so that the linked controls
// carry them along.
#include "VelaControls/Connector.h"

#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <optional>
#include <vector>

namespace {

TPoint Offset(TPoint p, TPoint by)
{
    return {SaturateToInt32(int64_t(p.X) - by.X), SaturateToInt32(int64_t(p.Y) - by.Y)};
}

TRect Offset(const TRect& r, TPoint by)
{
    const TPoint tl = Offset(r.TopLeft(), by), br = Offset(r.BottomRight(), by);
    return {tl.X, tl.Y, br.X, br.Y};
}

bool IsAncestorOf(const TVelaControl* ancestor, const TVelaControl* c)
{
    for (const TVelaControl* p = c->Parent(); p; p = p->Parent())
        if (p == ancestor)
            return true;
    return false;
}

// The index of the last node (the end the second link holds); -1 without one.
int LastNode(const TPointTypeArray& types)
{
    for (int i = int(types.size()) - 1; i >= 0; --i)
        if (types[size_t(i)] != ptControl)
            return i;
    return -1;
}

}  // namespace

TConnectorRoute TVelaConnector::RouteInput() const
{
    const TPoint origin = DocRect().TopLeft();
    TConnectorRoute r;
    r.Mode = RerouteMode();
    r.Orthogonal = Ortogonal();
    r.Gap = EffectiveGap();
    r.PtA = Offset(FLinkA->LinkPoint(), origin);
    r.PtB = Offset(FLinkB->LinkPoint(), origin);
    // A group that holds the connector is no obstacle: a route around it would grow it, and the
    // grown group would ask for a wider route.
    auto obstacle = [this](TLinkPointProp* link) {
        TVelaControl* c = link->LinkedControl();
        return c && !IsAncestorOf(c, this) ? c : nullptr;
    };
    TVelaControl *a = obstacle(FLinkA), *b = obstacle(FLinkB);
    r.RectA = a ? Offset(a->DocRect(), origin) : TRect{r.PtA.X, r.PtA.Y, r.PtA.X, r.PtA.Y};
    r.RectB = b ? Offset(b->DocRect(), origin) : TRect{r.PtB.X, r.PtB.Y, r.PtB.X, r.PtB.Y};
    r.SameControl = a && a == b;
    return r;
}

void TVelaConnector::Reroute()
{
    // A connector being made has no ends yet; a document being read keeps its routes; a route
    // that comes back to the connector while it routes (links made into a loop) stops here.
    if (FRerouting || HasState(csCreating) || HasState(csDestroying) || (Owner() && Owner()->IsLoading()))
        return;
    // Every change of a route is recorded, so while the history undoes or redoes a step it puts
    // back the connector's points itself (also where a linked control comes back).
    if (Owner() && (Owner()->History()->State() == hsUndo || Owner()->History()->State() == hsRedo))
        return;
    TFlagScope rerouting(FRerouting);
    const TConnectorRoute input = RouteInput();
    TPointArray points = Points();
    TPointTypeArray types = Types();
    if (IsLinked()) {
        if (!RouteConnector(points, types, input)) {
            // A path no route is made of (curves, several figures) still keeps its ends on the links.
            const int last = LastNode(types);
            if (last < 0)
                return;
            points.front() = input.PtA;
            points[size_t(last)] = input.PtB;
        }
    } else {
        if (points.size() < 2) {
            points.resize(2);
            types = {ptNode, ptEndNode};
        }
        const bool isNew = points.size() == 3 && points[0] == points[1] && points[1] == points[2];
        points.front() = input.PtA;
        if (isNew)
            points[1] = input.PtA;
        points[size_t(LastNode(types))] = input.PtB;
    }
    if (points == Points() && types == Types())
        return;
    // A step of its own, unless it follows a command's step (a move of a linked box) into it.
    std::optional<TPanelHistoryGroupScope> step;
    if (Owner())
        step.emplace(*Owner()->History(), TPanelRerouteHistoryGroup::Class());
    const TRect before = DocRect();
    ReplacePoints(std::move(points), std::move(types));
    if (DocRect() != before)
        RerouteCarriedConnectors();
}

void TVelaConnector::RerouteCarriedConnectors()
{
    // Controls held by the connector move with its rectangle, so the linked ends of a connector
    // among them leave the controls they are linked to; each routes again once this one has
    // settled, its free ends staying where they were carried. Parents come before their
    // children, so that each routes against its holders' final place.
    std::vector<TVelaConnector*> carried;
    TPassControlRec pass;
    TScopeEnd close([&pass] { ClosePass(pass); });
    FirstControl(this, pass);
    for (TVelaControl* c = NextControl(pass); c; c = NextControl(pass))
        if (c->IsConnectorClass())
            carried.push_back(static_cast<TVelaConnector*>(c));
    // One whose geometry the links of a connector holding it follow (a clone sized by it) stays
    // as carried: routing it would route its holder again in a loop.
    auto followedByLinks = [](TVelaConnector* c) {
        for (TVelaControl* p = c->Parent(); p; p = p->Parent()) {
            if (!p->IsConnectorClass())
                continue;
            const auto* holder = static_cast<TVelaConnector*>(p);
            for (TLinkPointProp* link : {holder->LinkA(), holder->LinkB()})
                if (link->LinkedControl() && !c->AcceptsLinkTarget(link->LinkedControl()))
                    return true;
        }
        return false;
    };
    for (TVelaConnector* c : carried) {
        if (!c->IsLinked() || LastNode(c->Types()) < 1 || c->FMovingWithLinks || c->FUpdatingLinks ||
            followedByLinks(c))
            continue;
        c->WriteLinkPoints(true);
        c->Reroute();
    }
}

void TVelaConnector::UpdateRoute()
{
    if (MinimalGap() == 0 && RerouteMode() != rmNever)
        Reroute();
}

void TVelaConnector::PointsChanged()
{
    TGeometryChange change(*this);
    TVelaCurve::PointsChanged();
}

void TVelaConnector::LinkNotify(const TNotifyLinkInfo& info)
{
    if (info.Code != ncControlNotify || (info.Notify != nkBoundsChanged && info.Notify != nkLinkPointsChanged))
        return;
    if (FMovingWithLinks || FUpdatingLinks || PointTotal() < 2)
        return;
    Reroute();
}

void TVelaConnector::WriteLinkPoints(bool freeEndsOnly)
{
    const int last = LastNode(Types());
    if (last < 1 || FUpdatingLinks)
        return;
    TFlagScope updating(FUpdatingLinks);
    const TPoint origin = DocRect().TopLeft();
    auto absolute = [&](TPoint p) {
        return TPoint{SaturateToInt32(int64_t(p.X) + origin.X), SaturateToInt32(int64_t(p.Y) + origin.Y)};
    };
    if (!freeEndsOnly || !FLinkA->LinkedControl())
        FLinkA->SetLinkPoint(absolute(Points().front()));
    if (!freeEndsOnly || !FLinkB->LinkedControl())
        FLinkB->SetLinkPoint(absolute(Points()[size_t(last)]));
}

void TVelaConnector::SendNotify(TVelaNotify kind)
{
    // The links always hold the end points: a linked control carries them, and a free end keeps
    // its place for the next route. Moving with the links, the links move the ends already.
    const bool inStep = !FMovingWithLinks && PointTotal() >= 2;
    if (inStep && (kind == nkPointsChanged || kind == nkLoadDone))
        WriteLinkPoints();
    TVelaCurve::SendNotify(kind);
    // A move of the connector's own rectangle (a free connector dragged) moves its ends too; inside
    // an update lock the notification waits for the unlock.
    if (inStep && kind == nkBoundsChanged && UpdateCount() == 0 && !HasState(csDestroying) &&
        !(Owner() && Owner()->IsLoading()))
        WriteLinkPoints();
}
