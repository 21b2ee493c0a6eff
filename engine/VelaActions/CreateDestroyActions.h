// The records of a control's creation and destruction: groups that keep the control's whole
// object block (every property, its children with theirs) and its place, and replace their own
// undo and redo: the control is simply freed, or read back from the block with the ID it had.
// What was recorded inside them (the placement of a new control, the changes made while it is
// being freed) stays in the group but is not replayed.
#pragma once

#include "VelaHistory/History.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>

class TMemoryStream;

class TCreateDestroyHistoryGroup : public THistoryGroup {
public:
    TCreateDestroyHistoryGroup(THistory& history, THistoryGroup* parent);
    ~TCreateDestroyHistoryGroup() override;
    static THistoryActionClass Class();

    // The source must be a control, and not inside one whose creation or destruction record is
    // open around it: the children of a control created or freed are in its block.
    static bool DoIsRecordable(const THistorySource& source, THistoryGroup* parentGroup);

    TVelaPanel* Panel = nullptr;
    uint32_t ControlID = 0;
    uint32_t ParentID = 0;  // 0: none
    int Index = -1;         // among the parent's children; -1: none
    TRect Rect{};           // the document rectangle it had, absolute
    const TMemoryStream* Stream() const { return FStream.get(); }

protected:
    // Of what was recorded inside, only the changes of other controls are replayed (a group that
    // fitted itself to a child that came or went); the control itself comes from its block.
    bool Replays(THistoryAction* child) const override;
    void SaveInfo(TVelaControl& control);
    void SaveStream(TVelaControl& control);
    // Reads the control back from the block; false when it could not be.
    bool LoadStream();
    bool FreeControl(const THistorySource& source);

private:
    std::unique_ptr<TMemoryStream> FStream;
};

class TControlCreateHistoryGroup : public TCreateDestroyHistoryGroup {
public:
    using TCreateDestroyHistoryGroup::TCreateDestroyHistoryGroup;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
    void DoRecord(const THistorySource& source) override;
    bool Undo(const THistorySource& source) override;
    bool Redo(const THistorySource& source) override;
};

class TControlDestroyHistoryGroup : public TCreateDestroyHistoryGroup {
public:
    using TCreateDestroyHistoryGroup::TCreateDestroyHistoryGroup;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
    void DoRecord(const THistorySource& source) override;
    bool Undo(const THistorySource& source) override;
    bool Redo(const THistorySource& source) override;
};
