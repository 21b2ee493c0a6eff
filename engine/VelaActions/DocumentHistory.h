// TVelaDocumentHistory: the panel's history with the document actions. It gives each action its
// source as a control ID and property name and finds that source again by ID at undo time,
// decides which changes may be recorded and recognises a change already recorded in the open
// group. RegisterHistoryActions makes it the history of every panel.
#pragma once

#include "VelaBase/PanelHistory.h"

// Registers the document actions and the panel groups, in their order, and the document history
// as the panel's (start-up does it).
void RegisterHistoryActions();

class TVelaDocumentHistory : public TVelaPanelHistory {
public:
    using TVelaPanelHistory::TVelaPanelHistory;

    bool RecordSelectionCreation() override;
    void RecordGrouping(TVelaControl* group) override;
    void RecordUngrouping(TVelaControl* group) override;
    void ControlIdChanged(uint32_t oldId, uint32_t newId) override;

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

private:
    void RecordGeometry(TVelaControl* control, const TRect& before);
    // Adds the rectangle of control to the rectangle action the open group ended last; false
    // when there is none to join (the caller begins one).
    bool JoinRects(TVelaControl* control, const TRect& before);
};
