// The connector link target: while a connector is being created, or one of its ends is dragged,
// the link point of another control nearest to the mouse (within eight pixels) is shown, and the
// end is attached to it when the press or the release happens there.
#include "VelaBase/PanelInteraction.h"

#include "VelaBase/Panel.h"
#include "VelaBase/PanelMetrics.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"

namespace {

// The links of a control's two ends: both nullptr for anything that is no connector.
struct TConnectorEnds {
    TLinkPointProp* A = nullptr;
    TLinkPointProp* B = nullptr;
    explicit operator bool() const { return A && B; }
};

TConnectorEnds EndsOf(TVelaControl* c)
{
    TConnectorEnds e;
    if (c)
        c->GetConnectorLinks(e.A, e.B);
    return e;
}

}  // namespace

bool TVelaInteraction::LinkTargetWanted() const
{
    if (FCreatingClass && FCreatingTraits.IsConnector)
        return true;
    const std::vector<TVelaControl*>& selection = FPanel.Selection();
    if (FToolMode == tmCreating && !selection.empty() && EndsOf(selection.front()))
        return true;
    TVelaControl* edited = FPanel.EditPointControl();
    if (FToolMode != tmPointMoving || !EndsOf(edited))
        return false;
    // Exactly one point selected, and it is an end.
    const TSelectedArray& points = FPanel.SelectionPart().PointSelection();
    int selected = 0, which = -1;
    for (int i = 0; i < int(points.size()); ++i)
        if (points[size_t(i)]) {
            ++selected;
            which = i;
        }
    return selected == 1 && (which == 0 || which == edited->PointTotal() - 1);
}

void TVelaInteraction::UpdateLinkTarget()
{
    TVelaControl* edited = FPanel.EditPointControl();
    TVelaControl* found = nullptr;
    int foundIndex = -1;
    TPoint foundPoint;
    TVelaCustomScheme* scheme = FPanel.ActiveScheme();
    if (scheme && LinkTargetWanted()) {
        // The search works in the scheme's coordinates, in a square around the mouse.
        const TRect s = scheme->DocRect();
        TPoint m = FPanel.ClientToDoc(FLastMouse);
        m = {m.X - s.Left, m.Y - s.Top};
        const int32_t half = UnscaleValue(kLinkSearchSize, FPanel.Scale()) / 2;
        const TRect square{m.X - half, m.Y - half, m.X + half, m.Y + half};
        int64_t best = 0;
        for (int i = 0; i < scheme->ChildCount(); ++i) {
            TVelaControl* c = scheme->Children(i);
            if (c == edited || EndsOf(c) || c->LinkPointPosCount() <= 0)
                continue;
            TRect b, inter;
            c->GetPaintBounds(c->Left(), c->Top(), b);
            if (!IntersectRect(inter, NormalizeRect(b), square))
                continue;
            for (int k = 0; k < c->LinkPointPosCount(); ++k) {
                TPoint lp;
                c->GetLinkPointPos(k, lp);
                lp = {lp.X + c->Left(), lp.Y + c->Top()};
                if (lp.X < square.Left || lp.X > square.Right || lp.Y < square.Top || lp.Y > square.Bottom)
                    continue;
                const int64_t dx = int64_t(lp.X) - m.X, dy = int64_t(lp.Y) - m.Y, d2 = dx * dx + dy * dy;
                if (!found || d2 < best) {
                    found = c;
                    foundIndex = k;
                    foundPoint = {lp.X + s.Left, lp.Y + s.Top};
                    best = d2;
                }
            }
        }
    }
    if (foundIndex == FLinkTarget.Index && found == FLinkTarget.Control)
        return;
    auto invalidateMarker = [this] {
        if (FLinkTarget.Index < 0 || !FPanel.HasWindow())
            return;
        const TPoint c = FPanel.DocToClient(FLinkTarget.Point);
        FPanel.InvalidateRect(MarkSquare(c, kLinkTargetMarkerSize + 2));  // and a pixel more
    };
    invalidateMarker();
    FLinkTarget.Control = found;
    FLinkTarget.Index = foundIndex;
    FLinkTarget.Point = foundPoint;
    invalidateMarker();
}

void TVelaInteraction::LinkEndToTarget(TVelaControl* connector, int index)
{
    const TConnectorEnds ends = EndsOf(connector);
    if (!ends || FLinkTarget.Index < 0 || !FLinkTarget.Control)
        return;
    TLinkPointProp* link = index == 0 ? ends.A : index == connector->PointTotal() - 1 ? ends.B : nullptr;
    if (!link)
        return;
    // Linked first, so that the end moves as a point of its control and the route sees both ends
    // where they are. A target the connector refuses leaves the end free where it is.
    link->SetLinkedControl(FLinkTarget.Control);
    if (link->LinkedControl() == FLinkTarget.Control)
        link->SetLinkPoint(FLinkTarget.Point);
}
