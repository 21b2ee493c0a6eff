// TVelaPanelHistory: the history a panel owns, as the panel and its parts see it. It offers the
// groups that bracket the panel's commands ("Create control(s)", "Size/move control(s)" and so
// on) and the few records the commands ask for. It is created inactive; an application that
// wants undo sets Active. The document actions and the hooks that tie them to the panel live
// above the control model (VelaActions/DocumentHistory.h).
#pragma once

#include "VelaHistory/History.h"

#include <cstdint>
#include <memory>

class TVelaPanel;

// A group that brackets one of the panel's commands. It disappears when it ends empty. The twelve
// kinds below name their step themselves; this class itself brackets a command whose step is
// named by the record that marks it (a grouping is "Group controls").
class TVelaPanelHistoryGroup : public THistoryGroup {
public:
    TVelaPanelHistoryGroup(THistory& history, THistoryGroup* parent) : THistoryGroup(history, parent)
    {
        DestroyIfEmpty = true;
    }
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
    TVelaPanel* Panel = nullptr;
};

// The twelve panel groups, in the order they are registered; each adds nothing but its class,
// which selects its caption.
enum TPanelGroupKind {
    pgSizeMove, pgAlign, pgCreateControls, pgDestroyControls, pgUngroupControls, pgDuplicate, pgClone, pgOrder,
    pgPoints, pgReroute, pgColor, pgProps
};
constexpr int kPanelGroupKinds = pgProps + 1;

template <TPanelGroupKind Kind>
class TPanelHistoryGroup : public TVelaPanelHistoryGroup {
public:
    using TVelaPanelHistoryGroup::TVelaPanelHistoryGroup;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
};

using TPanelSizeMoveHistoryGroup = TPanelHistoryGroup<pgSizeMove>;
using TPanelAlignHistoryGroup = TPanelHistoryGroup<pgAlign>;
using TPanelCreateControlsHistoryGroup = TPanelHistoryGroup<pgCreateControls>;
using TPanelDestroyControlsHistoryGroup = TPanelHistoryGroup<pgDestroyControls>;
using TPanelUngroupControlsHistoryGroup = TPanelHistoryGroup<pgUngroupControls>;
using TPanelDuplicateHistoryGroup = TPanelHistoryGroup<pgDuplicate>;
using TPanelCloneHistoryGroup = TPanelHistoryGroup<pgClone>;
using TPanelOrderHistoryGroup = TPanelHistoryGroup<pgOrder>;
using TPanelPointsHistoryGroup = TPanelHistoryGroup<pgPoints>;
using TPanelRerouteHistoryGroup = TPanelHistoryGroup<pgReroute>;
using TPanelColorHistoryGroup = TPanelHistoryGroup<pgColor>;
using TPanelPropsHistoryGroup = TPanelHistoryGroup<pgProps>;

// The class and the caption of a panel group.
THistoryActionClass PanelGroupClass(TPanelGroupKind kind);
const char* PanelGroupCaption(TPanelGroupKind kind);

class TVelaPanelHistory : public THistory {
public:
    explicit TVelaPanelHistory(TVelaPanel& panel) : FPanel(panel) {}
    TVelaPanel& Panel() const { return FPanel; }

    // Opens a panel group; nullptr while any group is being recorded (panel groups never nest)
    // or while nothing may be recorded.
    THistoryGroup* BeginPanelGroup(THistoryActionClass groupClass);
    // Ends group, which BeginPanelGroup returned, when it is still the group being recorded;
    // nothing otherwise, so the end of a gesture ends only what that gesture began.
    bool EndPanelGroup(THistoryGroup* group);
    // Ends the group being recorded when it is of groupClass (or derives from it).
    bool EndPanelGroup(THistoryActionClass groupClass);

    // What the panel's commands record; a history without the document actions records none.
    // The creation of the selected controls, in paint order, as one "Create control(s)" group;
    // false when nothing is selected.
    virtual bool RecordSelectionCreation() { return false; }
    // Marks the step of a grouping (after it; group is the new group) or of an ungrouping (before
    // the group dissolves), so that undo and redo give back the selection it had.
    virtual void RecordGrouping(TVelaControl* /*group*/) {}
    virtual void RecordUngrouping(TVelaControl* /*group*/) {}
    // A control's ID changed (not while a document loads): the actions that name it follow, so
    // that its history stays usable.
    virtual void ControlIdChanged(uint32_t /*oldId*/, uint32_t /*newId*/) {}

    void DoChange() override;
    // The panel is going: nothing is announced any more.
    void PanelDestroying() { FPanelDestroying = true; }

private:
    TVelaPanel& FPanel;
    bool FPanelDestroying = false;
};

// The history each panel starts with, and gets again when its history is reset. The document
// actions register theirs as the engine starts (RegisterHistoryActions); without it a panel's
// history records no document action.
using TPanelHistoryMaker = std::unique_ptr<TVelaPanelHistory> (*)(TVelaPanel& panel);
void RegisterPanelHistory(TPanelHistoryMaker maker);
std::unique_ptr<TVelaPanelHistory> MakePanelHistory(TVelaPanel& panel);

// A panel group open for a scope: begun as the scope starts, ended as it ends (also when an
// error leaves it, keeping what was recorded up to there). A scope that could not begin its group
// (another one was open) ends nothing.
class TPanelHistoryGroupScope {
public:
    TPanelHistoryGroupScope(TVelaPanelHistory& history, THistoryActionClass groupClass)
        : FHistory(history), FGroup(history.BeginPanelGroup(groupClass))
    {
    }
    ~TPanelHistoryGroupScope() noexcept(false)
    {
        if (FGroup)
            CloseAtScopeEnd([this] { FHistory.EndPanelGroup(FGroup); });
    }
    TPanelHistoryGroupScope(const TPanelHistoryGroupScope&) = delete;
    TPanelHistoryGroupScope& operator=(const TPanelHistoryGroupScope&) = delete;
    THistoryGroup* Group() const { return FGroup; }

private:
    TVelaPanelHistory& FHistory;
    THistoryGroup* FGroup;
};
