// What the document model needs from the undo history: where the property system records a value
// before it changes, and where controls open and close the groups of their creation, destruction,
// moves and reorderings. The panel's history implements it; a bare link records nothing.
#pragma once

#include "VelaUtils/FlagScope.h"
#include "platform/Types.h"

#include <exception>

class TCustomProp;
class TVelaControl;

enum TVelaHistoryState { hsIdle, hsRecording, hsUndo, hsRedo };

// The group a history opens on a control: its creation, its destruction, or the creation record
// of a control just created, reopened so that what follows joins it.
enum THistoryGroupKind { hgCreate, hgDestroy, hgReopenedCreate };

// What becomes of a control's history group when an exception leaves its scope: cancelled, as
// for a creation or destruction that failed, or ended, keeping what was recorded up to the error.
enum THistoryGroupUnwind { guCancel, guEnd };

// A class of history action: its descriptor lives with the class (VelaHistory/History.h). The
// property system only passes one along (nullptr means "record nothing").
struct THistoryActionKind;
using THistoryActionClass = const THistoryActionKind*;

// The action that saves one property's value before a change.
extern const THistoryActionKind kPropHistoryAction;

class THistoryLink {
public:
    virtual ~THistoryLink() = default;
    // Records an action of the given class for prop, saving its value as it is now.
    virtual void RecordPropChange(TCustomProp* prop, THistoryActionClass actionClass) = 0;
    virtual TVelaHistoryState State() const = 0;

    // Whether changes are being recorded now (active, not suspended, not restoring).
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
    // Records a shape's path points and types, with its rectangle, before they change.
    virtual void RecordPoints(TVelaControl*) {}
    // Whether the history is undoing or redoing an action whose source is control: the one
    // question a control asks to leave alone what the history puts back itself.
    virtual bool IsRestoringSource(const TVelaControl*) const { return false; }
};

// Suspends a history's recording for a scope.
class THistorySuspension {
public:
    explicit THistorySuspension(THistoryLink* h) : FHistory(h) { if (FHistory) FHistory->Suspend(); }
    ~THistorySuspension() { if (FHistory) FHistory->Resume(); }
    THistorySuspension(const THistorySuspension&) = delete;
    THistorySuspension& operator=(const THistorySuspension&) = delete;

private:
    THistoryLink* FHistory;
};

// A control's history group, open for a scope. The scope either opens it at once or, made empty,
// is handed to the code that decides whether to open it (a control's AfterCreate and BeforeFree).
// The normal way out ends the group; an exception leaving the scope ends or cancels it as the
// scope was told, and an error while doing so is dropped in favour of the one on its way out.
class THistoryGroupScope {
public:
    explicit THistoryGroupScope(THistoryGroupUnwind unwind) : FUnwind(unwind) {}
    THistoryGroupScope(THistoryLink* history, TVelaControl* control, THistoryGroupKind kind, THistoryGroupUnwind unwind)
        : THistoryGroupScope(unwind)
    {
        Open(history, control, kind);
    }
    ~THistoryGroupScope() noexcept(false)
    {
        if (!FHistory)
            return;
        const bool failed = std::uncaught_exceptions() > 0;
        CloseAtScopeEnd([this, failed] {
            if (failed && FUnwind == guCancel)
                FHistory->CancelGroup();
            else
                FHistory->EndGroup();
        });
    }
    THistoryGroupScope(const THistoryGroupScope&) = delete;
    THistoryGroupScope& operator=(const THistoryGroupScope&) = delete;

    // Opens the group of kind for control in history, unless the scope holds one already; false
    // when none was opened (no history, or the history declined).
    bool Open(THistoryLink* history, TVelaControl* control, THistoryGroupKind kind)
    {
        if (FHistory || !history)
            return false;
        bool opened = false;
        switch (kind) {
        case hgCreate: opened = history->OpenCreateGroup(control); break;
        case hgDestroy: opened = history->OpenDestroyGroup(control); break;
        case hgReopenedCreate: opened = history->ReopenCreateGroup(control); break;
        }
        if (opened)
            FHistory = history;
        return opened;
    }
    bool IsOpen() const { return FHistory != nullptr; }

private:
    THistoryLink* FHistory = nullptr;  // where the group is open; nullptr while none is
    THistoryGroupUnwind FUnwind;
};
