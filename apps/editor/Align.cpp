// Align and Distribute: the selected controls of the page moved so that an edge or a centre
// lines up with the selection's bounds, or spread so that the gaps between them are equal.
#include "apps/editor/EditorWindow.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Schemes.h"

#include <algorithm>

namespace {

// The controls that may move: on the page itself and on a layer that is not read-only.
std::vector<TVelaControl*> Movable(TVelaPanel& panel)
{
    std::vector<TVelaControl*> out;
    for (TVelaControl* c : panel.Selection())
        if (dynamic_cast<TVelaCustomScheme*>(c->Parent()) && !(c->Layer() && c->Layer()->ReadOnly()))
            out.push_back(c);
    return out;
}

// The move that lines r up with bounds.
TPoint AlignDelta(TAlignKind kind, const TRect& r, const TRect& bounds)
{
    switch (kind) {
    case akLeft: return {bounds.Left - r.Left, 0};
    case akRight: return {bounds.Right - r.Right, 0};
    case akCentres: return {(bounds.Left + bounds.Right) / 2 - (r.Left + r.Right) / 2, 0};
    case akTop: return {0, bounds.Top - r.Top};
    case akBottom: return {0, bounds.Bottom - r.Bottom};
    case akMiddles: return {0, (bounds.Top + bounds.Bottom) / 2 - (r.Top + r.Bottom) / 2};
    default: return {0, 0};
    }
}

}  // namespace

bool AlignControls(TVelaPanel& panel, TAlignKind kind)
{
    std::vector<TVelaControl*> controls = Movable(panel);
    const bool spread = kind == akDistributeHorz || kind == akDistributeVert;
    if (controls.size() < (spread ? 3u : 2u))
        return false;
    std::vector<TPoint> moves(controls.size());
    if (!spread) {
        TRect bounds = controls.front()->DocRect();
        for (TVelaControl* c : controls) {
            const TRect r = c->DocRect();
            bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top), std::max(bounds.Right, r.Right),
                      std::max(bounds.Bottom, r.Bottom)};
        }
        for (size_t i = 0; i < controls.size(); ++i)
            moves[i] = AlignDelta(kind, controls[i]->DocRect(), bounds);
    } else {
        // In order along the axis; the first and the last stay, the others take equal gaps.
        const bool horz = kind == akDistributeHorz;
        std::vector<size_t> order(controls.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        auto lo = [&](size_t i) { const TRect r = controls[i]->DocRect(); return horz ? r.Left : r.Top; };
        auto len = [&](size_t i) { const TRect r = controls[i]->DocRect(); return horz ? r.Width() : r.Height(); };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lo(a) < lo(b); });
        int64_t total = 0;
        for (size_t i : order)
            total += len(i);
        const int64_t span = int64_t(lo(order.back())) + len(order.back()) - lo(order.front());
        const int64_t gaps = int64_t(order.size()) - 1;
        int64_t at = lo(order.front());
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t i = order[k];
            // Spread the remainder so that the last one stays where it is.
            const int64_t gapBefore = k == 0 ? 0 : ((span - total) * int64_t(k)) / gaps - ((span - total) * int64_t(k - 1)) / gaps;
            at += gapBefore;
            const int32_t d = int32_t(at - lo(i));
            moves[i] = horz ? TPoint{d, 0} : TPoint{0, d};
            at += len(i);
        }
    }
    if (std::all_of(moves.begin(), moves.end(), [](TPoint p) { return p.X == 0 && p.Y == 0; }))
        return false;
    TSelectionUpdateScope update(panel.SelectionPart(), true, TPanelAlignHistoryGroup::Class());
    for (size_t i = 0; i < controls.size(); ++i) {
        if (moves[i].X == 0 && moves[i].Y == 0)
            continue;
        TVelaControl* c = controls[i];
        TControlUpdateLock lock(*c);
        c->SetLeft(c->Left() + moves[i].X);
        c->SetTop(c->Top() + moves[i].Y);
    }
    return true;
}
