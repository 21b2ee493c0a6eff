// What the document model needs from the undo history: where the property system records a value
// before it changes, and where controls open and close the groups of their creation, destruction,
// moves and reorderings. The history engine implements it; without one nothing is recorded.
#pragma once

#include "platform/Types.h"

class TCustomProp;
class TVelaControl;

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

    // Whether changes are being recorded now (not suspended, not restoring).
    virtual bool IsRecording() const { return false; }
    // Suspends recording; calls nest and every Suspend is paired with a Resume.
    virtual void Suspend() {}
    virtual void Resume() {}
    // Opens the group that records a control's creation or destruction; false when none opened.
    virtual bool OpenCreateGroup(TVelaControl*) { return false; }
    virtual bool OpenDestroyGroup(TVelaControl*) { return false; }
    // Reopens the creation record of a control just created, so that its placement joins it.
    virtual bool ReopenCreateGroup(TVelaControl*) { return false; }
    virtual void EndGroup() {}
    virtual void CancelGroup() {}
    // Records where a child stood among its siblings, before it moves.
    virtual void RecordOrder(TVelaControl*) {}
    // Records a control's geometry before a bounds change (before: its document rectangle then).
    virtual void RecordBounds(TVelaControl*, const TRect& /*before*/) {}
    // Whether the history is undoing or redoing an action whose source is control.
    virtual bool IsRestoringSource(const TVelaControl*) const { return false; }
};

// Suspends a history's recording for a scope.
class THistorySuspension {
public:
    explicit THistorySuspension(THistory* h) : FHistory(h) { if (FHistory) FHistory->Suspend(); }
    ~THistorySuspension() { if (FHistory) FHistory->Resume(); }
    THistorySuspension(const THistorySuspension&) = delete;
    THistorySuspension& operator=(const THistorySuspension&) = delete;

private:
    THistory* FHistory;
};
