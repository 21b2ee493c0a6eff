// What the property system needs from the undo history: a place to record the value of a
// property before it changes, and the history's state while it restores values.
#pragma once

class TCustomProp;

enum TVelaHistoryState { hsIdle, hsRecording, hsUndo, hsRedo };

// A kind of history action. The history maps each kind to the action it records; properties only
// pass it along (nullptr means "record nothing").
struct THistoryActionKind {
    const char* Name;
};
using THistoryActionClass = const THistoryActionKind*;

// The action that saves one property's value before a change.
extern const THistoryActionKind TPropHistoryAction;

class THistory {
public:
    virtual ~THistory() = default;
    // Records an action of the given kind for prop, saving its value as it is now.
    virtual void RecordPropChange(TCustomProp* prop, THistoryActionClass actionClass) = 0;
    virtual TVelaHistoryState State() const = 0;
};
