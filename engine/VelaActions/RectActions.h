// TDocRectHistoryAction: the document rectangles (absolute) of controls from before a move or
// resize, put back by undo, and the rectangles they had then put back by redo. The controls moved
// one after another in a group share one action: a move of 10 000 controls keeps 10 000 small
// entries in one list instead of 10 000 actions, and replays them in one pass.
#pragma once

#include "VelaActions/IdAction.h"
#include "VelaUtils/PoolAllocator.h"
#include "platform/Types.h"

#include <deque>
#include <optional>
#include <vector>

class TVelaPanel;
class TVelaControl;

class TDocRectHistoryAction : public TIdHistoryAction {
public:
    using TIdHistoryAction::TIdHistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }

    // Only for a control inside a geometry update (or below one whose update records its
    // subtree), and not beside a points action or a whole-geometry value (an arc's ArcAxes) of
    // the same control in the group: those cover the rectangle too.
    static bool DoIsRecordable(const THistorySource& source, THistoryGroup* parentGroup);
    // The rectangle of the action's own control (its source) from before the update began,
    // absolute. An action whose rectangle is the control's present one changed nothing and is
    // dropped as it ends.
    void SetUndoRect(TVelaControl& control, const TRect& r);
    const TRect& UndoRect() const;
    // Adds the rectangle another control of the same panel had before its update, recorded after
    // this action ended; false (nothing added) when the control did not move.
    bool Add(TVelaControl& control, const TRect& before);
    int SourceCount() const override { return int(FEntries.size()); }
    uint32_t SourceIdAt(int index) const override { return FEntries[size_t(index)].ID; }
    // Drops the entries of the control id; true when none is left.
    bool Forget(uint32_t id);
    void RenameId(uint32_t from, uint32_t to) override;

    void DoRecord(const THistorySource& source) override;
    bool Undo(const THistorySource& source) override;
    bool Redo(const THistorySource& source) override;

private:
    struct TEntry {
        uint32_t ID;
        TRect Before;
    };
    bool Replay(bool undo);

    TVelaPanel* FPanel = nullptr;
    // In blocks from the document pool: a step of thousands grows without copying and without
    // fresh memory from the system.
    std::deque<TEntry, TPoolAllocator<TEntry>> FEntries;
    // The rectangles redo puts back, taken by the first undo (none for a control gone then).
    std::vector<std::optional<TRect>> FAfter;
};

// Whether a control is inside a geometry update: locked, or in its final unlock.
bool InGeometryUpdate(const TVelaControl* control);

// Places a control at r as the history restores it: its children stay where they are on the page
// (each is restored by an entry of its own, recorded with the parent's).
void RestoreRect(TVelaControl& control, const TRect& r);
