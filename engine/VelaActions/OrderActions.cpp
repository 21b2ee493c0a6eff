#include "VelaActions/OrderActions.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"

#include <algorithm>

namespace {

constexpr THistoryActionKind kOrder = MakeActionKind<TOrderHistoryAction>("TOrderHistoryAction", &TIdHistoryAction::Class);

void Save(TOrderHistoryInfo& info, TVelaControl& c)
{
    info.ParentID = c.Parent() ? c.Parent()->ID() : 0;
    info.LayerID = c.Layer() ? c.Layer()->ID() : 0;
    info.Index = c.Parent() ? c.Parent()->ChildIndex(&c) : -1;
    info.Rect = c.DocRect();
    info.Saved = true;
}

// Back to the saved parent (a parent that cannot be found is left as it is), layer and place; the
// place is read after the move, among the children of the parent it then has.
bool Restore(const TOrderHistoryInfo& info, TVelaControl& c)
{
    TVelaPanel* panel = c.Owner();
    if (!info.Saved || !panel)
        return false;
    bool ok = true;
    if (info.ParentID == 0) {
        // No parent, or one without an ID (the layer container): only the former is restored.
        if (info.Index < 0)
            c.SetParent(nullptr);
    } else if (!c.Parent() || c.Parent()->ID() != info.ParentID) {
        if (TVelaControl* p = panel->FindControlByID(info.ParentID))
            c.SetParent(p);
        else
            ok = false;
    }
    if (info.LayerID == 0) {
        c.SetLayer(nullptr);
    } else if (!c.Layer() || c.Layer()->ID() != info.LayerID) {
        if (auto* l = dynamic_cast<TVelaLayer*>(panel->FindControlByID(info.LayerID, panel->Layers())))
            c.SetLayer(l);
        else
            ok = false;
    }
    if (c.DocRect() != info.Rect)
        c.PlaceAt(info.Rect);
    if (TVelaControl* p = c.Parent(); p && info.Index >= 0) {
        const int cur = p->ChildIndex(&c);
        if (cur >= 0)
            p->MoveChild(cur, std::min(info.Index, p->ChildCount() - 1));
    }
    return ok;
}

}  // namespace

THistoryActionClass TOrderHistoryAction::Class() { return &kOrder; }

void TOrderHistoryAction::DoRecord(const THistorySource& source)
{
    if (auto* c = SourceAs<TVelaControl>(source))
        Save(FUndo, *c);
}

bool TOrderHistoryAction::Undo(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c || !FUndo.Saved)
        return false;
    Save(FRedo, *c);
    return Restore(FUndo, *c);
}

bool TOrderHistoryAction::Redo(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    return c && Restore(FRedo, *c);
}
