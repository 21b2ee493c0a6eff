// TIdHistoryAction: the base of the document actions. It names its source by the control's ID and
// the property's name, never by pointer, so it finds its control again after the control was
// freed and re-created by other actions.
#pragma once

#include "VelaHistory/History.h"

#include <cstdint>
#include <string>
#include <string_view>

class TIdHistoryAction : public THistoryStreamAction {
public:
    using THistoryStreamAction::THistoryStreamAction;
    static THistoryActionClass Class();

    uint32_t SourceID() const { return FSourceID; }
    // Empty for a control source.
    const std::string& SourcePropName() const;
    void SetSource(uint32_t id, std::string_view propName);
    void SetSourceID(uint32_t id) { FSourceID = id; }
    // The small number that stands for SourcePropName (0 for none), the same for every action.
    uint32_t SourcePropIndex() const { return FPropName; }
    static uint32_t PropNameIndex(std::string_view propName);

    // The controls the action records a change of: its source, or more (a rectangle action
    // holds a run of controls), first the source.
    virtual int SourceCount() const { return 1; }
    virtual uint32_t SourceIdAt(int /*index*/) const { return FSourceID; }
    // Whether the action records a change of the control id.
    bool Names(uint32_t id) const;
    // The control with ID from now has ID to: every ID the action keeps follows.
    virtual void RenameId(uint32_t from, uint32_t to)
    {
        if (FSourceID == from)
            FSourceID = to;
    }

    // An action whose source has no ID could never be found again: it goes back to idle, which
    // makes the history drop it.
    void BeginRecord(const THistorySource& source) override;

protected:
    // Stream actions that keep their state in fields need no stream.
    bool ProcessStream(TStream&, const THistorySource&, bool) override { return false; }

private:
    uint32_t FSourceID = 0;
    uint32_t FPropName = 0;  // interned: actions by the thousand share a few names
};

// The control an action's source stands for: the control itself, or the one whose list holds the
// property; nullptr for anything else.
TVelaControl* SourceControl(const THistorySource& source);
