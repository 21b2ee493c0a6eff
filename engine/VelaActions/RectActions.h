// TDocRectHistoryAction: a control's document rectangle (absolute) from before a move or resize,
// put back by undo, and the rectangle it had then put back by redo.
#pragma once

#include "VelaActions/IdAction.h"
#include "platform/Types.h"

class TDocRectHistoryAction : public TIdHistoryAction {
public:
    using TIdHistoryAction::TIdHistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }

    // Only for a control inside a geometry update (or below one whose update records its
    // subtree), and not beside a points action or a whole-geometry value (an arc's ArcAxes) of
    // the same control in the group: those cover the rectangle too.
    static bool DoIsRecordable(const THistorySource& source, THistoryGroup* parentGroup);
    // The rectangle from before the update began, absolute. An action whose rectangle is the
    // control's present one changed nothing and is dropped as it ends.
    void SetUndoRect(const TRect& r, const TRect& now);
    const TRect& UndoRect() const { return FUndoRect; }

    void DoRecord(const THistorySource& source) override;
    bool Undo(const THistorySource& source) override;
    bool Redo(const THistorySource& source) override;

private:
    TRect FUndoRect{}, FRedoRect{};
    bool FUndoSet = false, FRedoSet = false;
};

// Whether a control is inside a geometry update: locked, or in its final unlock.
bool InGeometryUpdate(const TVelaControl* control);

// Places a control at r as the history restores it: its children stay where they are on the page
// (each is restored by an action of its own, recorded with the parent's).
void RestoreRect(TVelaControl& control, const TRect& r);
