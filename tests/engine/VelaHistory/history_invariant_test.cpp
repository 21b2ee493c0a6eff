// The history's promise, checked on seeded random edit scripts: after every step the state is
// taken (the saved document, every control's full property dump, stored or not, and the ID pool);
// undoing the steps one by one gives back each earlier state exactly, and redoing them gives
// each later one, also past the action limit.
#include "HistoryScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Seeds and steps: many short scripts in the suite; VELA_HISTORY_SEEDS and VELA_HISTORY_STEPS
// run longer ones while working.
int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Runs one script and checks every undo and redo; returns the number of steps that recorded one.
int CheckScript(uint32_t seed, int steps, int limit)
{
    THistoryScript script(seed);
    TVelaPanelHistory& h = *script.Panel.History();
    h.SetActionLimit(limit);
    std::vector<std::string> states{script.State()};
    std::vector<std::string> done;
    for (int i = 0; i < steps; ++i) {
        const int before = h.ActionIndex();
        const auto mark = [&h] {
            return std::make_tuple(h.ActionCount(), h.ActionIndex(), h.ActionCount() ? h.Actions(0) : nullptr,
                                   h.ActionIndex() >= 0 ? h.Actions(h.ActionIndex()) : nullptr);
        };
        const auto was = mark();
        const std::string what = script.Step();
        std::string now = script.State();
        if (std::getenv("VELA_HISTORY_TRACE"))
            std::printf("seed %u step %d (%d recorded): %s %s\n", seed, i, int(done.size()), what.c_str(),
                        (script.Trace() + script.LastStep()).c_str());
        if (mark() == was) {
            // Nothing recorded: nothing may have changed.
            const std::string d = StateDifference(now, states.back());
            if (!d.empty()) ADD_FAILURE() << "seed " << seed << " step " << i << " (" << what << ") changed unrecorded" << d;
            if (!d.empty())
                return 0;
            continue;
        }
        EXPECT_EQ(h.State(), hsIdle) << what;
        EXPECT_TRUE(h.ActionIndex() == before + 1 || h.ActionCount() == limit)
            << "seed " << seed << " step " << i << " (" << what << ") made " << h.ActionIndex() - before << " steps";
        states.push_back(std::move(now));
        done.push_back(what);
    }
    const int recorded = int(done.size());
    const int undoable = std::min(recorded, limit);
    const int last = int(states.size()) - 1;
    for (int k = 0; k < undoable; ++k) {
        EXPECT_TRUE(h.Undo()) << "seed " << seed << " undo " << k;
        EXPECT_EQ(h.LastOutcome(), hoDone) << "seed " << seed << " undo of " << done[size_t(last - 1 - k)];
        const std::string d = StateDifference(script.State(), states[size_t(last - 1 - k)]);
        if (!d.empty()) ADD_FAILURE() << "seed " << seed << " undo of step " << last - 1 - k << " (" << done[size_t(last - 1 - k)]
                         << ")" << d;
        if (!d.empty())
            return 0;
    }
    EXPECT_FALSE(h.Undo()) << "seed " << seed;
    for (int k = undoable; k > 0; --k) {
        EXPECT_TRUE(h.Redo()) << "seed " << seed;
        const std::string d = StateDifference(script.State(), states[size_t(last - k + 1)]);
        if (!d.empty()) ADD_FAILURE() << "seed " << seed << " redo of step " << last - k << " (" << done[size_t(last - k)] << ")" << d;
        if (!d.empty())
            return 0;
    }
    EXPECT_FALSE(h.Redo());
    return recorded;
}

}  // namespace

TEST(HistoryInvariant, EveryUndoAndRedoGivesBackTheStateExactly)
{
    const int seeds = EnvInt("VELA_HISTORY_SEEDS", 40);
    const int steps = EnvInt("VELA_HISTORY_STEPS", 40);
    const int first = EnvInt("VELA_HISTORY_FIRST_SEED", 1);
    int recorded = 0;
    for (int seed = first; seed < first + seeds && !HasFailure(); ++seed)
        recorded += CheckScript(uint32_t(seed), steps, 100);
    EXPECT_GT(recorded, seeds * steps / 2);
    std::printf("history invariant: seeds %d..%d, %d steps each, %d recorded\n", first, first + seeds - 1, steps,
                recorded);
}

TEST(HistoryInvariant, PastTheLimitOnlyTheLastStepsCanBeUndone)
{
    for (uint32_t seed : {7u, 8u})
        if (!HasFailure())
            CheckScript(seed, 140, 100);
    // A small limit shows the same with fewer steps.
    if (!HasFailure())
        CheckScript(9, 40, 10);
}
