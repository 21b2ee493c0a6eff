/*
 * Takes down which controls a group holds and later turns that list, or the group's own ID, back
 * into the panel's selection. DoRecord needs the group to still have its children; SelectAfterStep
 * then picks SelectMembers or SelectGroup once the step has been replayed.
 */
#include "VelaActions/GroupActions.h"

#include "VelaBase/Panel.h"

namespace {
constexpr THistoryActionKind kGroupUngroup =
    MakeActionKind<TGroupUngroupHistoryAction>("TGroupUngroupHistoryAction", &TIdHistoryAction::Class);
constexpr THistoryActionKind kGroup =
    MakeActionKind<TControlGroupHistoryAction>("TControlGroupHistoryAction", &TGroupUngroupHistoryAction::Class);
constexpr THistoryActionKind kUngroup =
    MakeActionKind<TControlUngroupHistoryAction>("TControlUngroupHistoryAction", &TGroupUngroupHistoryAction::Class);
}  // namespace

THistoryActionClass TGroupUngroupHistoryAction::Class() { return &kGroupUngroup; }
THistoryActionClass TControlGroupHistoryAction::Class() { return &kGroup; }
THistoryActionClass TControlUngroupHistoryAction::Class() { return &kUngroup; }

void TGroupUngroupHistoryAction::DoRecord(const THistorySource& source)
{
    auto* g = SourceAs<TVelaControl>(source);
    if (!g || !g->Owner())
        return;
    // An early return above leaves Panel null, which makes both select methods do nothing.
    Panel = g->Owner();
    GroupClass = g->ClassName();
    MemberIDs.clear();
    for (int i = 0; i < g->ChildCount(); ++i)
        MemberIDs.push_back(g->Children(i)->ID());
}

void TGroupUngroupHistoryAction::SelectMembers()
{
    if (!Panel)
        return;
    Panel->UnselectAll();
    // The IDs are looked up afresh, since replay may have re-created the controls; one not found
    // is left out of the selection.
    for (uint32_t id : MemberIDs)
        if (TVelaControl* c = Panel->FindControlByID(id))
            Panel->Select(c);
}

void TGroupUngroupHistoryAction::SelectGroup()
{
    if (!Panel)
        return;
    Panel->UnselectAll();
    if (TVelaControl* g = Panel->FindControlByID(SourceID()))
        Panel->Select(g);
}
