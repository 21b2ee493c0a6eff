// TPointsHistoryAction: a shape's path points and types with its document rectangle, from before
// they changed; undo puts them back, redo puts back what they were before the undo.
#pragma once

#include "VelaActions/IdAction.h"
#include "VelaPath/PointArrays.h"
#include "platform/Types.h"

struct TPointsHistoryActionInfo {
    bool Saved = false;
    TRect Rect{};
    TPointArray Points;
    TPointTypeArray Types;
};

class TPointsHistoryAction : public TIdHistoryAction {
public:
    using TIdHistoryAction::TIdHistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }

    // Not for a shape whose geometry another action records (an arc: its ArcAxes value).
    static bool DoIsRecordable(const THistorySource& source, THistoryGroup* parentGroup);
    // The rectangle the control had before its update began (absolute), taken once: the points
    // are saved as they begin to change, which may be half way through the update.
    void SetUndoRect(const TRect& r)
    {
        if (!FRectTaken)
            FUndo.Rect = r;
        FRectTaken = true;
    }
    bool RectTaken() const { return FRectTaken; }

    void DoRecord(const THistorySource& source) override;
    bool Undo(const THistorySource& source) override;
    bool Redo(const THistorySource& source) override;

private:
    TPointsHistoryActionInfo FUndo, FRedo;
    bool FRectTaken = false;
};
