// The undo engine on its own: a history of actions that set one integer each, found by a hook.
#include "VelaHistory/History.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The document of these tests: one integer; a step sets it. The source is unused (a history
// without a source hook answers "not found"; these tests give one).
struct TValueAction : THistoryAction {
    using THistoryAction::THistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
    static inline int Value = 0;
    static inline bool FailUndo = false;
    int Before = 0, After = 0;
    void DoRecord(const THistorySource&) override { Before = Value; }
    bool Undo(const THistorySource&) override
    {
        if (FailUndo)
            throw std::runtime_error("undo failed");
        After = Value;
        Value = Before;
        return true;
    }
    bool Redo(const THistorySource&) override
    {
        Value = After;
        return true;
    }
};
constexpr THistoryActionKind kValue = MakeActionKind<TValueAction>("TValueAction", &THistoryAction::Class);
THistoryActionClass TValueAction::Class() { return &kValue; }

// Never registered.
struct TStrayAction : TValueAction {
    using TValueAction::TValueAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
};
constexpr THistoryActionKind kStray = MakeActionKind<TStrayAction>("TStrayAction", &TValueAction::Class);
THistoryActionClass TStrayAction::Class() { return &kStray; }

struct TEmptyingGroup : THistoryGroup {
    TEmptyingGroup(THistory& h, THistoryGroup* p) : THistoryGroup(h, p) { DestroyIfEmpty = true; }
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
};
constexpr THistoryActionKind kEmptying = MakeActionKind<TEmptyingGroup>("TEmptyingGroup", &THistoryGroup::Class);
THistoryActionClass TEmptyingGroup::Class() { return &kEmptying; }

struct HistoryEngine : ::testing::Test {
    THistory h;
    int changes = 0;
    bool found = true;
    HistoryEngine()
    {
        THistory::RegisterAction(TValueAction::Class());
        THistory::RegisterAction(TEmptyingGroup::Class());
        h.SetActive(true);
        h.OnChange = [this](THistory*) { ++changes; };
        h.OnGetActionSource = [this](THistory*, THistoryAction*, THistorySource&, bool& enabled) { enabled = found; };
        TValueAction::Value = 0;
    }
    void Set(int v)
    {
        ASSERT_NE(h.RecordAction(TValueAction::Class(), {}), nullptr);
        TValueAction::Value = v;
    }
};

}  // namespace

TEST_F(HistoryEngine, TheLimitDropsTheOldestAndUndoneStepsGoWithANewOne)
{
    for (int i = 1; i <= 101; ++i)
        Set(i);
    EXPECT_EQ(h.ActionCount(), 100);
    EXPECT_EQ(h.ActionIndex(), 99);
    int undone = 0;
    while (h.Undo())
        ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(TValueAction::Value, 1);  // the first step is gone
    EXPECT_EQ(h.ActionIndex(), -1);
    EXPECT_FALSE(h.Undo());
    EXPECT_EQ(h.LastOutcome(), hoNothing);

    ASSERT_TRUE(h.Redo());
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(TValueAction::Value, 3);
    Set(50);  // the 98 undone steps cannot be redone any more
    EXPECT_EQ(h.ActionCount(), 3);
    EXPECT_FALSE(h.Redo());
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(TValueAction::Value, 3);
}

TEST_F(HistoryEngine, UndoAndRedoTellOnChangeAndGiveTheCaptions)
{
    h.OnGetActionCaption = [](THistory*, THistoryAction*, const THistorySource&, std::string& c) { c = "Set value"; };
    Set(1);
    EXPECT_EQ(h.UndoCaption(), "Set value");
    EXPECT_EQ(h.RedoCaption(), "");
    changes = 0;
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(h.RedoCaption(), "Set value");
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(changes, 2);
}

TEST_F(HistoryEngine, AStepWhoseSourceIsGoneIsPassedOverAndTheCallerIsTold)
{
    Set(1);
    Set(2);
    found = false;
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(h.LastOutcome(), hoSkipped);
    EXPECT_EQ(TValueAction::Value, 2);  // not replayed
    EXPECT_EQ(h.ActionIndex(), 0);      // but the next one is within reach
    found = true;
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(h.LastOutcome(), hoDone);
    EXPECT_EQ(TValueAction::Value, 0);
}

TEST_F(HistoryEngine, NothingIsRecordedWhileInactiveSuspendedOrRestoringOrForAStrayClass)
{
    EXPECT_EQ(h.RecordAction(TStrayAction::Class(), {}), nullptr);
    h.DisableRecording();
    EXPECT_EQ(h.RecordAction(TValueAction::Class(), {}), nullptr);
    EXPECT_FALSE(h.EnableRecording());
    EXPECT_TRUE(h.EnableRecording());  // nothing left to enable
    Set(1);
    // While undoing, nothing is recorded and the history cannot be switched off or cleared.
    h.OnGetActionSource = [this](THistory*, THistoryAction*, THistorySource&, bool&) {
        EXPECT_EQ(h.RecordAction(TValueAction::Class(), {}), nullptr);
        h.SetActive(false);
        EXPECT_FALSE(h.Clear());
    };
    ASSERT_TRUE(h.Undo());
    EXPECT_TRUE(h.Active());
    EXPECT_EQ(h.ActionCount(), 1);
    h.SetActive(false);
    EXPECT_EQ(h.ActionCount(), 0);
    EXPECT_EQ(h.RecordAction(TValueAction::Class(), {}), nullptr);
    EXPECT_FALSE(h.Undo());
}

TEST_F(HistoryEngine, GroupsNestRecordOnceAndVanishWhenEmpty)
{
    // The same change twice in one group is recorded once.
    h.OnIsSame = [](THistory*, THistoryAction* a, THistoryActionClass c, const THistorySource&, bool& same) {
        same = a->ClassType() == c && c == TValueAction::Class();
    };
    THistoryAction* g = h.BeginAction(TEmptyingGroup::Class(), {});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(h.State(), hsRecording);
    EXPECT_EQ(h.Undo(), false);  // not while recording
    Set(1);
    EXPECT_EQ(h.RecordAction(TValueAction::Class(), {}), nullptr);
    TValueAction::Value = 2;
    THistoryAction* inner = h.BeginAction(THistoryGroup::Class(), {});
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(h.GroupLevel(), 2);
    EXPECT_TRUE(h.EndAction());
    EXPECT_TRUE(h.EndAction());
    EXPECT_EQ(h.State(), hsIdle);
    EXPECT_EQ(static_cast<THistoryGroup*>(g)->ActionCount(), 2);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(TValueAction::Value, 0);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(TValueAction::Value, 2);

    // An empty group that asks to vanish does; a plain one stays.
    ASSERT_NE(h.BeginAction(TEmptyingGroup::Class(), {}), nullptr);
    EXPECT_TRUE(h.EndAction());
    EXPECT_EQ(h.ActionCount(), 1);
    ASSERT_NE(h.BeginAction(THistoryGroup::Class(), {}), nullptr);
    EXPECT_TRUE(h.EndAction());
    EXPECT_EQ(h.ActionCount(), 2);
}

TEST_F(HistoryEngine, CancelTakesTheInnermostGroupWholeAndARefusalDropsNothing)
{
    Set(1);
    Set(2);
    ASSERT_TRUE(h.Undo());
    ASSERT_NE(h.BeginAction(THistoryGroup::Class(), {}), nullptr);
    Set(3);  // an ended child
    ASSERT_NE(h.BeginAction(THistoryGroup::Class(), {}), nullptr);
    Set(4);
    EXPECT_TRUE(h.CancelAction());  // the inner group, with its ended child
    EXPECT_EQ(h.GroupLevel(), 1);
    EXPECT_TRUE(h.CancelAction());  // the outer one
    EXPECT_EQ(h.State(), hsIdle);
    EXPECT_EQ(h.ActionCount(), 2);  // the undone step is still there to redo
    EXPECT_EQ(h.ActionIndex(), 0);
    EXPECT_FALSE(h.CancelAction());

    // A class that refuses as it begins leaves the list (and the redo step) as they were.
    Set(5);
    ASSERT_TRUE(h.Undo());
    h.OnIsRecordable = [](THistory*, THistoryActionClass&, THistorySource&, THistoryGroup*, bool& r) { r = false; };
    EXPECT_EQ(h.RecordAction(TValueAction::Class(), {}), nullptr);
    EXPECT_EQ(h.ActionCount(), 2);
    EXPECT_TRUE(h.Redo());
}

TEST_F(HistoryEngine, AnErrorInUndoLeavesTheHistoryIdleWithItsIndex)
{
    Set(1);
    TValueAction::FailUndo = true;
    EXPECT_THROW(h.Undo(), std::runtime_error);
    TValueAction::FailUndo = false;
    EXPECT_EQ(h.State(), hsIdle);
    EXPECT_EQ(h.ActionIndex(), 0);
    EXPECT_TRUE(h.InProcessSource().index() == 0);
    EXPECT_TRUE(h.Undo());
}

TEST_F(HistoryEngine, ReopenLastGroupLetsMoreJoinTheLastStep)
{
    EXPECT_EQ(h.ReopenLastGroup(), nullptr);  // nothing to reopen
    ASSERT_NE(h.BeginAction(THistoryGroup::Class(), {}), nullptr);
    Set(1);
    ASSERT_TRUE(h.EndAction());
    THistoryGroup* g = h.ReopenLastGroup();
    ASSERT_NE(g, nullptr);
    Set(2);
    ASSERT_TRUE(h.EndAction());
    EXPECT_EQ(g->ActionCount(), 2);
    EXPECT_EQ(h.ActionCount(), 1);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(TValueAction::Value, 0);
    EXPECT_EQ(h.ReopenLastGroup(), nullptr);  // an undone step stays closed
}

namespace {

// A stream action over the integer whose read back fails once told to.
struct TStreamValueAction : THistoryStreamAction {
    using THistoryStreamAction::THistoryStreamAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }
    static inline bool FailLoad = false;
    bool ProcessStream(TStream& stream, const THistorySource&, bool isLoad) override
    {
        if (!isLoad) {
            stream.WriteBuffer(&TValueAction::Value, sizeof(int));
            return true;
        }
        int v = 0;
        if (FailLoad || stream.Read(&v, sizeof v) != sizeof v)
            return false;
        TValueAction::Value = v;
        return true;
    }
};
constexpr THistoryActionKind kStreamValue =
    MakeActionKind<TStreamValueAction>("TStreamValueAction", &THistoryStreamAction::Class);
THistoryActionClass TStreamValueAction::Class() { return &kStreamValue; }

}  // namespace

TEST_F(HistoryEngine, AStreamThatCannotBeReadBackIsReportedAsFailed)
{
    THistory::RegisterAction(TStreamValueAction::Class());
    TValueAction::Value = 1;
    ASSERT_NE(h.RecordAction(TStreamValueAction::Class(), {}), nullptr);
    TValueAction::Value = 2;
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(h.LastOutcome(), hoDone);
    EXPECT_EQ(TValueAction::Value, 1);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(TValueAction::Value, 2);
    TStreamValueAction::FailLoad = true;
    EXPECT_TRUE(h.Undo());  // the index moves past it,
    EXPECT_EQ(h.LastOutcome(), hoFailed);  // and the caller is told it failed
    EXPECT_EQ(h.ActionCount(), 1);  // it stays in the list
    TStreamValueAction::FailLoad = false;
}
