// The undo history. Moving 10 000 selected boxes as one recorded step, beside the same move with
// the history off (the floor), with the oldest steps dropped as the limit is reached and without; undoing and redoing that step, each beside the forward move; the
// memory one recorded rectangle action takes; and the undo of one property change in a document
// of 100 000 controls (the lookup by ID must not walk the tree).
#include "BenchUtil.h"
#include "VelaActions/RectActions.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaUtils/BlockPool.h"
#include "Velart.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

int Boxes() { return BenchTiny() ? 100 : 10000; }
int BigDocument() { return BenchTiny() ? 1000 : 100000; }

size_t HeapBytes() { return mallinfo2().uordblks + BlockPool::BytesInUse(); }

// count boxes of 10 x 10 pixels on a grid, all selected; the history on or off.
std::unique_ptr<TVelaPanel> BoxesPanel(int count, bool history, bool select)
{
    auto panel = std::make_unique<TVelaPanel>();
    for (int i = 0; i < count; ++i) {
        auto* b = TVelaControl::Create<TVelaBox>(panel.get(), panel->ActiveScheme(), panel->ActiveLayer());
        b->PlaceAt(Bounds((i % 100) * 12000, (i / 100) * 12000, 10000, 10000));
        if (select)
            panel->Select(b);
    }
    panel->History()->SetActive(history);
    return panel;
}

// One step of a drag: the selection moves by 1000 units, to and fro.
void Move(TVelaPanel& panel, int step)
{
    const int32_t d = (step % 2) ? -1000 : 1000;
    TPanelHistoryGroupScope move(*panel.History(), TPanelSizeMoveHistoryGroup::Class());
    panel.Commands().MoveSelected(d, d);
}

void BM_MoveHistoryOff(benchmark::State& state)
{
    auto panel = BoxesPanel(Boxes(), false, true);
    int step = 0;
    for (auto _ : state)
        Move(*panel, step++);
}

void BM_MoveHistoryOn(benchmark::State& state)
{
    auto panel = BoxesPanel(Boxes(), true, true);
    int step = 0;
    for (auto _ : state)
        Move(*panel, step++);
}

// The same, the history cleared (untimed) before it is full: the recording alone, without the
// dropping of the oldest steps that a long session also pays.
void BM_MoveHistoryOnUnderLimit(benchmark::State& state)
{
    auto panel = BoxesPanel(Boxes(), true, true);
    int step = 0;
    for (auto _ : state) {
        if (panel->History()->ActionCount() == panel->History()->ActionLimit()) {
            state.PauseTiming();
            panel->History()->Clear();
            state.ResumeTiming();
        }
        Move(*panel, step++);
    }
}

void BM_UndoMove(benchmark::State& state)
{
    auto panel = BoxesPanel(Boxes(), true, true);
    Move(*panel, 0);
    for (auto _ : state) {
        panel->History()->Undo();
        state.PauseTiming();
        panel->History()->Redo();
        state.ResumeTiming();
    }
}

void BM_RedoMove(benchmark::State& state)
{
    auto panel = BoxesPanel(Boxes(), true, true);
    Move(*panel, 0);
    for (auto _ : state) {
        state.PauseTiming();
        panel->History()->Undo();
        state.ResumeTiming();
        panel->History()->Redo();
    }
}

// The bytes one recorded rectangle takes, from the heap before and after a recorded move.
double BytesPerRectAction()
{
    auto panel = BoxesPanel(Boxes(), true, true);
    const size_t before = HeapBytes();
    Move(*panel, 0);
    const size_t after = HeapBytes();
    return double(after - before) / Boxes();
}

void BM_UndoOnePropertyIn100000(benchmark::State& state)
{
    auto panel = BoxesPanel(BigDocument(), true, false);
    TVelaControl* middle = panel->ActiveScheme()->Children(BigDocument() / 2);
    middle->SetTag(7);
    for (auto _ : state) {
        panel->History()->Undo();
        state.PauseTiming();
        panel->History()->Redo();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_MoveHistoryOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveHistoryOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveHistoryOnUnderLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOnePropertyIn100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    TMeasureLines lines;
    const double off = reporter.Time("BM_MoveHistoryOff");
    lines.Add("move of the selection with the history on", reporter.Time("BM_MoveHistoryOn"), "the move with it off",
              off, "ms", "<= 1.5");
    lines.Add("move of the selection with the history on, no step dropped", reporter.Time("BM_MoveHistoryOnUnderLimit"),
              "the move with it off", off, "ms", "<= 1.5");
    lines.Add("undo of the move", reporter.Time("BM_UndoMove"), "the move with the history off", off, "ms", "<= 1.5");
    lines.Add("redo of the move", reporter.Time("BM_RedoMove"), "the move with the history off", off, "ms", "<= 1.5");
    // The rectangles of the move share one action: the bytes per rectangle are its share of it.
    std::printf("memory per recorded rectangle: %.0f bytes (goal <= 200; the shared action is %zu)\n",
                BytesPerRectAction(), sizeof(TDocRectHistoryAction));
    if (const double t = reporter.Time("BM_UndoOnePropertyIn100000"); t > 0)
        std::printf("undo of one property in a document of %d controls: %.1f us (goal < 1000)\n", BigDocument(), t);
    lines.Print();
    benchmark::Shutdown();
    return 0;
}
