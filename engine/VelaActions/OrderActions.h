// TOrderHistoryAction: where a control stood: its parent, its layer and its place among the
// parent's children; undo puts it back there, redo where it was before the undo. A control that
// changes parents keeps its place on the page, as it did when it moved.
#pragma once

#include "VelaActions/IdAction.h"
#include "platform/Types.h"

struct TOrderHistoryInfo {
    bool Saved = false;
    uint32_t ParentID = 0;  // 0: no parent
    uint32_t LayerID = 0;   // 0: no layer
    int Index = -1;         // among the parent's children; -1: none
    TRect Rect{};           // the document rectangle: a move between parents keeps it
};

class TOrderHistoryAction : public TIdHistoryAction {
public:
    using TIdHistoryAction::TIdHistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
    const TOrderHistoryInfo& UndoInfo() const { return FUndo; }

    void DoRecord(const THistorySource& source) override;
    bool Undo(const THistorySource& source) override;
    bool Redo(const THistorySource& source) override;
    void RenameId(uint32_t from, uint32_t to) override
    {
        TIdHistoryAction::RenameId(from, to);
        for (TOrderHistoryInfo* i : {&FUndo, &FRedo}) {
            if (i->ParentID == from)
                i->ParentID = to;
            if (i->LayerID == from)
                i->LayerID = to;
        }
    }

private:
    TOrderHistoryInfo FUndo, FRedo;
};
