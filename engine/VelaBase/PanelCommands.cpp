// The commands on the selection: moving, resizing by a handle, turning and mirroring, grouping
// and ungrouping, the z-order and deleting.
#include "VelaBase/PanelCommands.h"

#include "VelaBase/Grid.h"
#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The selection's geometry changes for a scope: every selected control hears of it as it begins
// and as it ends (a connector moving with all its linked controls keeps its shape).
class TSelGeometryUpdate {
public:
    explicit TSelGeometryUpdate(const std::vector<TVelaControl*>& selection) : FControls(selection)
    {
        for (TVelaControl* c : FControls)
            c->BeginSelUpdate();
    }
    ~TSelGeometryUpdate()
    {
        for (TVelaControl* c : FControls)
            c->EndSelUpdate();
    }
    void Forget(TVelaControl* control) { std::erase(FControls, control); }
    TSelGeometryUpdate(const TSelGeometryUpdate&) = delete;
    TSelGeometryUpdate& operator=(const TSelGeometryUpdate&) = delete;

private:
    std::vector<TVelaControl*> FControls;
};

// The rectangles a resize works from, taken as it begins: the selection's and each selected
// control's, with the control's resize snapshot held until the session ends.
class TVelaCommands::TResizeSession {
public:
    explicit TResizeSession(const TVelaSelection& selection)
        : Rect(selection.SelectionRect()), Origin(Rect.TopLeft()), Update(selection.Controls())
    {
        for (TVelaControl* c : selection.Controls()) {
            c->BeginResizeSnapshot(Origin);
            Start.emplace_back(c, c->DocRect());
        }
    }
    ~TResizeSession()
    {
        for (const auto& [c, rect] : Start)
            c->EndResizeSnapshot();
    }
    TResizeSession(const TResizeSession&) = delete;
    TResizeSession& operator=(const TResizeSession&) = delete;

    // The resize rectangle; a handle dragged past the opposite edge turns it over, and the steps
    // that follow keep that turn.
    TRect Rect;
    TPoint Origin;
    TSelGeometryUpdate Update;
    std::vector<std::pair<TVelaControl*, TRect>> Start;
};

TVelaCommands::TVelaCommands(TVelaPanel& panel) : FPanel(panel) {}

TVelaCommands::~TVelaCommands() = default;

void TVelaCommands::BeginResize()
{
    // The session before ends first: the new one takes fresh snapshots.
    FResize.reset();
    FResize = std::make_unique<TResizeSession>(FPanel.SelectionPart());
}

void TVelaCommands::EndResize() { FResize.reset(); }

void TVelaCommands::ForgetControl(TVelaControl* control)
{
    if (FResize) {
        std::erase_if(FResize->Start, [control](const auto& e) { return e.first == control; });
        FResize->Update.Forget(control);
    }
}

void TVelaCommands::MoveSelected(int32_t dx, int32_t dy)
{
    const std::vector<TVelaControl*>& selection = FPanel.Selection();
    if ((dx == 0 && dy == 0) || selection.empty())
        return;
    // A move gesture has its group open already; the update then opens none. The selected
    // controls hear of the move as it begins and ends (a connector moving with all its linked
    // controls keeps its shape).
    TSelectionUpdateScope update(FPanel.SelectionPart(), true, TPanelSizeMoveHistoryGroup::Class());
    for (TVelaControl* c : std::vector<TVelaControl*>(selection)) {
        if (!dynamic_cast<TVelaCustomScheme*>(c->Parent()))
            continue;
        TControlUpdateLock lock(*c);
        c->SetLeft(c->Left() + dx);
        c->SetTop(c->Top() + dy);
    }
}

void TVelaCommands::ResizeSelected(int32_t dx, int32_t dy, bool keepProportions, bool snap, TVelaResizeHandle handle,
                                   bool snapAllSides, bool preferLarger)
{
    if (FPanel.Selection().empty() || handle < rhTopLeft || handle > rhBottomRight)
        return;
    // Every control needs its starting rectangle: outside a resize session, one is held for this
    // call.
    const bool ownSession = !Resizing();
    if (ownSession)
        BeginResize();
    TScopeEnd endSession([this, ownSession] {
        if (ownSession)
            EndResize();
    });
    TVelaGrid* grid = FPanel.Grid();
    TRect& r = FResize->Rect;
    int32_t w0 = r.Right - r.Left, h0 = r.Bottom - r.Top;
    if (snap && grid->SnapToGrid()) {
        const TVelaSnaps sides = SnapBit(snLeft) | SnapBit(snTop) | SnapBit(snRight) | SnapBit(snBottom);
        TVelaSnaps snaps = grid->SnapStyle();
        if (snapAllSides)
            snaps = (snaps & SnapBit(snCenter)) ? TVelaSnaps(sides | SnapBit(snCenter)) : (snaps & sides) ? sides : snaps;
        TPoint d{dx, dy};
        grid->DoSnap(NormalizeRect(r), d, grid->HorzSize(), grid->VertSize(), 0, 0, handle, snaps);
        dx = d.X;
        dy = d.Y;
    }
    if (handle == rhTop || handle == rhBottom)
        dx = 0;
    if (handle == rhLeft || handle == rhRight)
        dy = 0;
    const int sx = (handle == rhTopLeft || handle == rhLeft || handle == rhBottomLeft) ? -1 : 1;
    const int sy = handle <= rhTopRight ? -1 : 1;
    int64_t W = std::llabs(w0) + int64_t(dx) * sx, H = std::llabs(h0) + int64_t(dy) * sy;
    if (keepProportions) {
        int64_t wp = h0 == 0 ? H : std::llabs(RoundHalfEven64(double(w0) / h0 * double(H)));
        int64_t hp = w0 == 0 ? W : std::llabs(RoundHalfEven64(double(h0) / w0 * double(W)));
        if (preferLarger == (std::llabs(H) < hp)) {
            H = H < 0 ? -hp : hp;
            dy = int32_t((H - std::llabs(h0)) * sy);
        } else {
            W = W < 0 ? -wp : wp;
            dx = int32_t((W - std::llabs(w0)) * sx);
        }
    }
    // A handle dragged past the opposite edge turns the rectangle over; the stored rectangle keeps
    // that turn for the following steps.
    if ((W < 0) != (w0 < 0)) {
        std::swap(r.Left, r.Right);
        w0 = -w0;
    }
    if ((H < 0) != (h0 < 0)) {
        std::swap(r.Top, r.Bottom);
        h0 = -h0;
    }
    TRect n;
    if (W >= 0) {
        n.Left = r.Left + (sx == -1 ? dx : 0);
    } else {
        W = -W;
        n.Left = int32_t(r.Right + (sx == -1 ? std::llabs(w0) : -W));
    }
    n.Right = int32_t(n.Left + W);
    if (H >= 0) {
        n.Top = r.Top + (sy == -1 ? dy : 0);
    } else {
        H = -H;
        n.Top = int32_t(r.Bottom + (sy == -1 ? std::llabs(h0) : -H));
    }
    n.Bottom = int32_t(n.Top + H);
    const double kx = w0 == 0 ? 1.0 : double(n.Right - n.Left) / std::llabs(w0);
    const double ky = h0 == 0 ? 1.0 : double(n.Bottom - n.Top) / std::llabs(h0);
    const int32_t refW = std::abs(w0), refH = std::abs(h0);
    const TPoint origin = FResize->Origin;
    // The resize session tells the selected controls as it begins and ends.
    TSelectionUpdateScope update(FPanel.SelectionPart(), false, TPanelSizeMoveHistoryGroup::Class());
    for (auto it = FResize->Start.rbegin(); it != FResize->Start.rend(); ++it) {
        TVelaControl* c = it->first;
        if (c->Layer() && c->Layer()->ReadOnly())
            continue;
        TRect s = OffsetRect(it->second, -origin.X, -origin.Y);
        if (w0 < 0) {
            int32_t sw = s.Width();
            s.Right = refW - s.Left;
            s.Left = s.Right - sw;
        }
        if (h0 < 0) {
            int32_t sh = s.Height();
            s.Bottom = refH - s.Top;
            s.Top = s.Bottom - sh;
        }
        TRect placed{RoundHalfEven(s.Left * kx) + n.Left, RoundHalfEven(s.Top * ky) + n.Top,
                     RoundHalfEven(s.Right * kx) + n.Left, RoundHalfEven(s.Bottom * ky) + n.Top};
        c->PlaceAt(placed);
    }
}

void TVelaCommands::DeleteSelected()
{
    // Each control leaves the selection as it is freed; one that is already on its way out is
    // only unselected.
    const std::vector<TVelaControl*>& selection = FPanel.Selection();
    if (selection.empty())
        return;
    TSelectionUpdateScope update(FPanel.SelectionPart(), false, TPanelDestroyControlsHistoryGroup::Class());
    while (!selection.empty()) {
        TVelaControl* c = selection.back();
        c->Free();
        if (!selection.empty() && selection.back() == c)
            FPanel.Unselect(c);
    }
}

void TVelaCommands::TransformSelected(const TVelaTransform& t)
{
    const std::vector<TVelaControl*>& selection = FPanel.Selection();
    if (selection.empty())
        return;
    TVelaTransform q = t;
    q.Angle = int32_t(RoundHalfEven64(double(t.Angle % 360) / 90.0)) * 90;
    if (q.Angle == 0 && !q.Mirror)
        return;
    TSelectionUpdateScope update(FPanel.SelectionPart(), true, TPanelSizeMoveHistoryGroup::Class());
    for (TVelaControl* c : std::vector<TVelaControl*>(selection))
        if (!c->Layer() || !c->Layer()->ReadOnly())
            c->TransformTree(q);
}

namespace {

// Moves c to newParent keeping its place on the page. The locks span the move and the re-basing,
// so that what follows c's bounds (the history, which records c's subtree from there, the points
// linked to c's descendants, the parent's fit) sees only where c stood before and stands after,
// never the place between; under the parent's locked fit a group takes the re-basing for no move.
void Reparent(TVelaControl* c, TVelaControl* newParent)
{
    TControlGroupFitLock fit(*newParent);
    TControlUpdateLock lock(*c);
    const TRect before = c->DocRect();
    c->SetParent(newParent);
    const TRect after = c->DocRect();
    if (before.Left != after.Left || before.Top != after.Top) {
        c->SetLeft(c->Left() + before.Left - after.Left);
        c->SetTop(c->Top() + before.Top - after.Top);
    }
}

}  // namespace

TVelaControl* TVelaCommands::GroupSelected(TVelaControlClass groupClass)
{
    const std::vector<TVelaControl*> selection = FPanel.Selection();
    if (selection.size() < 2)
        return nullptr;
    TVelaControl* first = selection.front();
    TVelaLayer* layer = first->Layer();
    TVelaControl* parent = first->Parent();
    if (!layer || layer->ReadOnly() || !parent)
        return nullptr;
    std::vector<TVelaControl*> members;
    int top = -1;
    for (TVelaControl* c : selection) {
        if (c->Layer() != layer || c->Parent() != parent)
            return nullptr;
        // Connectors follow what they link and stay outside groups; so a selected connector
        // never leaves a one-member group behind.
        if (c != first && c->IsConnectorClass())
            continue;
        members.push_back(c);
        top = std::max(top, parent->ChildIndex(c));
    }
    if (members.size() < 2)
        return nullptr;
    // The members keep the order they have among the parent's children.
    std::sort(members.begin(), members.end(),
              [parent](TVelaControl* x, TVelaControl* y) { return parent->ChildIndex(x) < parent->ChildIndex(y); });
    const TRect rect = FPanel.SelectionRect();
    // One step: the group's creation and each member's move are recorded as they happen, and the
    // grouping record marks the step ("Group controls") and gives back the selection.
    TPanelHistoryGroupScope step(*FPanel.History(), TVelaPanelHistoryGroup::Class());
    TControlPtr<TVelaControl> made = (groupClass ? groupClass : &TVelaControl::CreateInstance<TVelaGroup>)(&FPanel, parent, layer);
    TVelaControl* group = made.release();
    {
        TSelectionUpdateScope update(FPanel.SelectionPart(), false);
        TRect local = rect;
        if (TVelaControl* p = group->Parent()) {
            TRect pd = p->DocRect();
            local = OffsetRect(rect, -pd.Left, -pd.Top);
        }
        group->SetLeft(local.Left);
        group->SetTop(local.Top);
        group->SetWidth(std::max(1, local.Width()));
        group->SetHeight(std::max(1, local.Height()));
        group->SetLayer(layer);
        const int at = parent->ChildIndex(group);
        if (at >= 0 && at != top + 1 && top + 1 < parent->ChildCount())
            parent->MoveChild(at, top + 1);
        FPanel.UnselectAll();
        {
            TControlGroupFitLock fit(*group);
            for (TVelaControl* c : members)
                Reparent(c, group);
        }
        group->SetVisible(true);
        FPanel.Select(group);
    }
    FPanel.History()->RecordGrouping(group);
    return group;
}

bool TVelaCommands::UngroupSelected()
{
    bool done = false;
    std::vector<TVelaControl*> groups;
    for (TVelaControl* c : FPanel.Selection())
        if (c->CanUngroup() && c->Layer() && c->Parent())
            groups.push_back(c);
    // A step begun for nothing would still drop what could be redone.
    if (groups.empty())
        return false;
    TSelectionUpdateScope update(FPanel.SelectionPart(), false, TPanelUngroupControlsHistoryGroup::Class());
    for (TVelaControl* g : groups) {
        TVelaControl* parent = g->Parent();
        if (!g->Layer() || !parent || parent->ChildIndex(g) < 0)
            continue;
        FPanel.History()->RecordUngrouping(g);
        FPanel.Unselect(g);
        {
            TControlGroupFitLock fit(*g);
            // The last member first, each put at the index the group had: every one goes in front
            // of the one before, so they end up in their order where the group stood.
            const int at = parent->ChildIndex(g);
            while (g->ChildCount() > 0) {
                TVelaControl* c = g->Children(g->ChildCount() - 1);
                Reparent(c, parent);
                c->SetLayer(g->Layer());
                const int from = parent->ChildIndex(c);
                if (from >= 0 && from != at)
                    parent->MoveChild(from, at);
                FPanel.Select(c);
            }
        }
        g->Free();
        done = true;
    }
    return done;
}

bool TVelaCommands::OrderSelected(TOrderMove move)
{
    const std::vector<TVelaControl*>& selection = FPanel.Selection();
    if (selection.empty())
        return false;
    // The parents of the selection, each with its selected children in their present order.
    std::vector<TVelaControl*> parents;
    for (TVelaControl* c : selection)
        if (c->Parent() && std::find(parents.begin(), parents.end(), c->Parent()) == parents.end())
            parents.push_back(c->Parent());
    // Whether anything is to move at all: a step begun for nothing would still drop what could
    // be redone.
    auto anyMove = [&] {
        for (TVelaControl* p : parents) {
            const int n = p->ChildCount();
            int selectedCount = 0, firstUnselected = -1, lastSelected = -1, lastUnselected = -1, firstSelected = -1;
            for (int i = 0; i < n; ++i) {
                if (FPanel.IsSelected(p->Children(i))) {
                    ++selectedCount;
                    lastSelected = i;
                    if (firstSelected < 0)
                        firstSelected = i;
                } else {
                    lastUnselected = i;
                    if (firstUnselected < 0)
                        firstUnselected = i;
                }
            }
            if (selectedCount == 0 || selectedCount == n)
                continue;
            const bool up = move == omToFront || move == omForward;
            if (up ? firstSelected < lastUnselected : lastSelected > firstUnselected)
                return true;
        }
        return false;
    };
    if (!anyMove())
        return false;
    bool moved = false;
    TSelectionUpdateScope update(FPanel.SelectionPart(), false, TPanelOrderHistoryGroup::Class());
    for (TVelaControl* p : parents) {
        const int n = p->ChildCount();
        auto selected = [&](int i) { return FPanel.IsSelected(p->Children(i)); };
        switch (move) {
        case omToFront: {
            // From the top down, each selected child goes just below the ones already moved.
            int slot = n - 1;
            for (int i = n - 1; i >= 0; --i)
                if (selected(i)) {
                    if (i != slot) {
                        p->MoveChild(i, slot);
                        moved = true;
                    }
                    --slot;
                }
            break;
        }
        case omToBack: {
            int slot = 0;
            for (int i = 0; i < n; ++i)
                if (selected(i)) {
                    if (i != slot) {
                        p->MoveChild(i, slot);
                        moved = true;
                    }
                    ++slot;
                }
            break;
        }
        case omForward:
            for (int i = n - 2; i >= 0; --i)
                if (selected(i) && !selected(i + 1)) {
                    p->MoveChild(i, i + 1);
                    moved = true;
                }
            break;
        case omBackward:
            for (int i = 1; i < n; ++i)
                if (selected(i) && !selected(i - 1)) {
                    p->MoveChild(i, i - 1);
                    moved = true;
                }
            break;
        }
    }
    return moved;
}
