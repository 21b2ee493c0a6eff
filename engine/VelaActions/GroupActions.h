// The records of grouping and ungrouping. The structure itself is recorded as it changes: the
// group's creation or destruction and each member's move are actions of their own in the same
// step (open a panel group around the command). These mark the step with its caption and give
// back the selection it had: undoing a grouping selects the former members, redoing it selects
// the group again, and the other way round for an ungrouping.
#pragma once

#include "VelaActions/IdAction.h"

#include <cstdint>
#include <vector>

class TGroupUngroupHistoryAction : public TIdHistoryAction {
public:
    using TIdHistoryAction::TIdHistoryAction;
    static THistoryActionClass Class();

    TVelaPanel* Panel = nullptr;
    const char* GroupClass = nullptr;  // the class name of the group
    std::vector<uint32_t> MemberIDs;   // in child order

    void DoRecord(const THistorySource& source) override;
    bool Undo(const THistorySource&) override { return true; }
    bool Redo(const THistorySource&) override { return true; }
    void RenameId(uint32_t from, uint32_t to) override
    {
        TIdHistoryAction::RenameId(from, to);
        for (uint32_t& id : MemberIDs)
            if (id == from)
                id = to;
    }
    // The selection once the whole step was undone (undo) or redone.
    virtual void SelectAfterStep(bool undo) = 0;

protected:
    void SelectMembers();
    void SelectGroup();
};

// Recorded after the members were grouped; its source is the new group.
class TControlGroupHistoryAction : public TGroupUngroupHistoryAction {
public:
    using TGroupUngroupHistoryAction::TGroupUngroupHistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
    void SelectAfterStep(bool undo) override { undo ? SelectMembers() : SelectGroup(); }
};

// Recorded before the group dissolves; its source is the group.
class TControlUngroupHistoryAction : public TGroupUngroupHistoryAction {
public:
    using TGroupUngroupHistoryAction::TGroupUngroupHistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
    void SelectAfterStep(bool undo) override { undo ? SelectGroup() : SelectMembers(); }
};
