// The history groups a control opens for its creation, its destruction and a move between
// panels, and how they close on the normal way out and when an error leaves them.
#include "VelaActions/DocumentHistory.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A history that writes down the groups opened and closed and the suspensions.
class TGroupLog : public TVelaDocumentHistory {
public:
    using TVelaDocumentHistory::TVelaDocumentHistory;
    void RecordPropChange(TCustomProp*, THistoryActionClass) override {}
    TVelaHistoryState State() const override { return hsIdle; }
    void Suspend() override
    {
        ++FSuspended;
        Log.push_back("suspend");
    }
    void Resume() override
    {
        --FSuspended;
        Log.push_back("resume");
    }
    bool OpenCreateGroup(TVelaControl* c) override { return Open("create ", c); }
    bool OpenDestroyGroup(TVelaControl* c) override { return Open("destroy ", c); }
    bool ReopenCreateGroup(TVelaControl* c) override { return Open("reopen ", c); }
    void EndGroup() override { Close("end"); }
    void CancelGroup() override
    {
        Close("cancel");
        if (FailCancel)
            throw Exception("cancel failed");
    }

    bool Accepts = true;
    bool FailCancel = false;
    std::vector<std::string> Log;

private:
    // As a real history: creation and destruction records do not nest, and a suspended
    // history records nothing. Only the groups opened are written down.
    bool Open(const char* what, TVelaControl* c)
    {
        if (!Accepts || FSuspended > 0 || FOpen > 0)
            return false;
        ++FOpen;
        Log.push_back(what + c->Name());
        return true;
    }
    void Close(const char* how)
    {
        --FOpen;
        Log.push_back(how);
    }

    int FOpen = 0;
    int FSuspended = 0;
};

// A control that can be told to fail at the end of its creation, or when its layer is about to
// change.
class TFailingBox : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaBox"; }
    static inline bool FailCreation = false;
    bool FailLayerChange = false;

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void AfterCreate() override
    {
        TVelaControl::AfterCreate();
        if (FailCreation)
            throw Exception("creation failed");
    }
    void PropChanging(TPropList* sender, TCustomProp* prop) override
    {
        if (FailLayerChange && prop == LayerProp())
            throw Exception("layer change failed");
        TVelaControl::PropChanging(sender, prop);
    }
};

using TLog = std::vector<std::string>;

}  // namespace

TEST(HistoryGroups, CreationAndFreeingCloseTheirGroups)
{
    TVelaPanel panel;
    auto& history = panel.MakeHistory<TGroupLog>();
    auto* box = panel.CreateControl<TFailingBox>(0, 0, 1000, 1000);
    // The creation group ends with the creation; the placement reopens it.
    EXPECT_EQ(history.Log, (TLog{"create Box", "end", "reopen Box", "end"}));
    EXPECT_EQ(box->State(), 0);  // no state flag left behind

    history.Log.clear();
    box->Free();
    EXPECT_EQ(history.Log, (TLog{"destroy Box", "end"}));

    // A group the history declines is never closed.
    history.Accepts = false;
    history.Log.clear();
    panel.CreateControl<TFailingBox>(0, 0, 1000, 1000)->Free();
    EXPECT_TRUE(history.Log.empty());
}

TEST(HistoryGroups, AFailedCreationCancelsItsGroup)
{
    TVelaPanel panel;
    auto& history = panel.MakeHistory<TGroupLog>();
    TFailingBox::FailCreation = true;
    EXPECT_THROW(panel.CreateControl<TFailingBox>(0, 0, 1000, 1000), Exception);
    TFailingBox::FailCreation = false;
    // The failed control is freed as it raises, and its destruction is recorded as usual.
    EXPECT_EQ(history.Log, (TLog{"create Box", "cancel", "destroy Box", "end"}));
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);
}

TEST(HistoryGroups, AScopeLeftByAnErrorCancelsOrEndsAsItWasTold)
{
    TVelaPanel panel;
    TGroupLog history(panel);
    auto* box = panel.CreateControl<TFailingBox>(0, 0, 1000, 1000);
    struct TCase {
        THistoryGroupUnwind Unwind;
        bool FailCancel;
        TLog Log;
    };
    for (const TCase& c : {TCase{guCancel, false, {"destroy Box", "cancel"}}, TCase{guEnd, false, {"destroy Box", "end"}},
                           TCase{guCancel, true, {"destroy Box", "cancel"}}}) {
        history.Log.clear();
        history.FailCancel = c.FailCancel;
        try {
            THistoryGroupScope group(&history, box, hgDestroy, c.Unwind);
            EXPECT_TRUE(group.IsOpen());
            throw std::runtime_error("inside");
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "inside");  // an error while closing gives way to this one
        }
        EXPECT_EQ(history.Log, c.Log);
    }
    // The normal way out ends the group; a scope holds one group at most.
    history.Log.clear();
    {
        THistoryGroupScope group(&history, box, hgCreate, guCancel);
        EXPECT_FALSE(group.Open(&history, box, hgDestroy));  // one group per scope
    }
    EXPECT_EQ(history.Log, (TLog{"create Box", "end"}));
}

TEST(HistoryGroups, AMoveBetweenPanelsEndsItsGroupsAlsoOnError)
{
    TVelaPanel from, to;
    auto& fromHistory = from.MakeHistory<TGroupLog>();
    auto& toHistory = to.MakeHistory<TGroupLog>();
    auto* box = from.CreateControl<TFailingBox>(0, 0, 1000, 1000);
    fromHistory.Log.clear();

    box->SetParent(to.ActiveScheme());
    EXPECT_EQ(box->Owner(), &to);
    // The leaving panel records a destruction; the joining one, suspended while the control
    // moves in, records its creation afterwards.
    EXPECT_EQ(fromHistory.Log, (TLog{"destroy Box", "end"}));
    EXPECT_EQ(toHistory.Log, (TLog{"suspend", "resume", "create Box", "end"}));

    // Into a control on a layer of the first panel: the layer change fails after the move.
    auto* target = from.CreateControl<TFailingBox>(0, 0, 5000, 5000);
    fromHistory.Log.clear();
    toHistory.Log.clear();
    box->FailLayerChange = true;
    EXPECT_THROW(box->SetParent(target), Exception);
    EXPECT_EQ(box->Parent(), target);
    EXPECT_EQ(box->State(), 0);
    EXPECT_EQ(toHistory.Log, (TLog{"destroy Box", "end"}));
    EXPECT_EQ(fromHistory.Log, (TLog{"suspend", "resume"}));
    box->FailLayerChange = false;
}
