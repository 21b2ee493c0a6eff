// The property actions: one property's value saved as its statement of the document format
// before a change, undone by reading that statement back and redone by the statement saved just
// before the undo; and the group that holds several property changes as one step.
#pragma once

#include "VelaActions/IdAction.h"

class TPropHistoryAction : public TIdHistoryAction {
public:
    using TIdHistoryAction::TIdHistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }

protected:
    bool ProcessStream(TStream& stream, const THistorySource& source, bool isLoad) override;
};

// Several property changes as one step; it has no source and is always enabled.
class TPropHistoryGroup : public THistoryGroup {
public:
    TPropHistoryGroup(THistory& history, THistoryGroup* parent) : THistoryGroup(history, parent)
    {
        DestroyIfEmpty = true;
    }
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
};
