// TVelaPanelHistory: the history a panel owns. It gives each document action its source as a
// control ID and property name and finds that source again by ID at undo time, decides which
// changes may be recorded, recognises a change already recorded in the open group, and offers the
// panel groups that bracket the panel's commands ("Create control(s)", "Size/move control(s)"
// and so on). It is created inactive; an application that wants undo sets Active.
#pragma once

#include "VelaHistory/History.h"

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

// Registers the document actions and the panel groups, in their order (start-up does it).
void RegisterHistoryActions();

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
    // Records the creation of the selected controls, in paint order, as one "Create control(s)"
    // group; false when nothing is selected.
    bool RecordSelectionCreation();

    void DoChange() override;
    THistorySource GetActionSource(THistoryAction* action, bool& enabled) override;
    void SetActionSource(THistoryAction* action, const THistorySource& source) override;
    void GetActionCaption(THistoryAction* action, const THistorySource& source, std::string& caption) override;
    bool IsRecordable(THistoryActionClass& cls, THistorySource& source, THistoryGroup* parentGroup) override;
    bool IsSame(THistoryAction* existing, THistoryActionClass newClass, const THistorySource& newSource) override;
    // A document action is keyed by its class, its control's ID and its property's name.
    uint64_t SameKey(THistoryActionClass cls, const THistorySource& source) const override;
    int SameKeyCount(const THistoryAction* action) const override;
    uint64_t SameKey(const THistoryAction* action, int index) const override;
    bool Undo() override;
    bool Redo() override;

    // The document model's side.
    void RecordPropChange(TCustomProp* prop, THistoryActionClass cls) override;
    bool OpenCreateGroup(TVelaControl* control) override;
    bool OpenDestroyGroup(TVelaControl* control) override;
    bool ReopenCreateGroup(TVelaControl* control) override;
    void RecordOrder(TVelaControl* control) override;
    void RecordBounds(TVelaControl* control, const TRect& before) override;
    void RecordPoints(TVelaControl* control) override;
    bool IsRestoringSource(const TVelaControl* control) const override;

    // A control's ID changed (not while a document loads): the actions that name it follow, so
    // that its history stays usable.
    void ControlIdChanged(uint32_t oldId, uint32_t newId);

    // The panel is going: nothing is announced any more.
    void PanelDestroying() { FPanelDestroying = true; }

private:
    void RecordGeometry(TVelaControl* control, const TRect& before);
    // Adds the rectangle of control to the rectangle action the open group ended last; false
    // when there is none to join (the caller begins one).
    bool JoinRects(TVelaControl* control, const TRect& before);

    TVelaPanel& FPanel;
    bool FPanelDestroying = false;
};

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
