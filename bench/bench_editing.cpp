// Dragging with the mouse: one mouse-move step of a drag of 1 000 selected boxes, and of a drag of
// one point of a curve of 100 000 points, each with the history recording (the step's group
// open, as in a real drag) and with it off, the same gesture. The goal is a step under 16 ms (a
// frame); the history's share is the ratio of the two.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaControls/Box.h"
#include "VelaControls/Curve.h"
#include "VelaProps/BrushProp.h"
#include "Velart.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

int Boxes() { return BenchTiny() ? 50 : 1000; }
int CurvePoints() { return BenchTiny() ? 1000 : 100000; }

std::unique_ptr<TVelaPanel> MakePanel(bool history)
{
    auto panel = std::make_unique<TVelaPanel>();
    panel->SetClientRect({0, 0, 1920, 1080});
    panel->SetDocWidth(1920 * 1000);
    panel->SetDocHeight(1080 * 1000);
    panel->EditingEnabled = true;
    panel->History()->SetActive(history);
    return panel;
}

// Selects boxes laid out in a grid and presses on the first: the drag is running.
void StartSelectionDrag(TVelaPanel& panel)
{
    THistorySuspension quiet(panel.History());
    for (int i = 0; i < Boxes(); ++i) {
        auto* b = panel.CreateControl<TVelaBox>((i % 40) * 40000 + 10000, (i / 40) * 40000 + 10000, 30000, 30000);
        b->Brush()->SetColor(clYellow);
        panel.Select(b);
    }
}

void BM_DragSelection(benchmark::State& state)
{
    auto panel = MakePanel(state.range(0) != 0);
    StartSelectionDrag(*panel);
    panel->DoMouseMove(0, 20, 20);
    panel->DoMouseDown(mbLeft, ssLeft, 20, 20);
    int x = 20;
    for (auto _ : state) {
        x = x == 20 ? 21 : 20;  // one pixel there and back: the group keeps one record per box
        panel->DoMouseMove(ssLeft, x, 20);
    }
    panel->DoMouseUp(mbLeft, 0, x, 20);
    if (panel->History()->Active() && panel->History()->ActionCount() != 1)
        state.SkipWithError("the drag was not one step");
}

// The first step of a drag, where the history records where every box was.
void BM_DragSelectionFirstStep(benchmark::State& state)
{
    auto panel = MakePanel(state.range(0) != 0);
    StartSelectionDrag(*panel);
    panel->DoMouseMove(0, 20, 20);
    int x = 20;
    for (auto _ : state) {
        state.PauseTiming();
        panel->DoMouseDown(mbLeft, ssLeft, x, 20);
        state.ResumeTiming();
        panel->DoMouseMove(ssLeft, x + 1, 20);
        state.PauseTiming();
        panel->DoMouseUp(mbLeft, 0, ++x, 20);
        panel->History()->Clear();
        state.ResumeTiming();
    }
}

void BM_DragCurvePoint(benchmark::State& state)
{
    auto panel = MakePanel(state.range(0) != 0);
    TVelaCurve* curve;
    {
        THistorySuspension quiet(panel->History());
        curve = panel->CreateControl<TVelaCurve>(0, 0, 0, 0);
        const int n = CurvePoints();
        const size_t count = size_t(n);
        TPointArray points(count);
        TPointTypeArray types(count, ptNode);
        for (int i = 0; i < n; ++i)
            points[size_t(i)] = TPoint{10000 + int32_t(int64_t(i) * 1800000 / n), 100000 + (i % 2) * 800000};
        types.back() = ptEndNode;
        curve->AssignPointsArrays(points, types);
    }
    panel->Select(curve);
    panel->SetToolMode(tmPointEdit);
    const int index = CurvePoints() / 2;
    TPoint p;
    curve->ReadPoint(index, p);
    TPoint at = panel->DocToClient({p.X + curve->DocRect().Left, p.Y + curve->DocRect().Top});
    panel->DoMouseMove(0, at.X, at.Y);
    panel->DoMouseDown(mbLeft, ssLeft, at.X, at.Y);
    if (panel->ToolMode() != tmPointMoving) {
        state.SkipWithError("the press did not start a point drag");
        return;
    }
    int dx = 0;
    for (auto _ : state) {
        dx = dx == 0 ? 1 : 0;
        panel->DoMouseMove(ssLeft, at.X + dx, at.Y - 1);
    }
    panel->DoMouseUp(mbLeft, 0, at.X + dx, at.Y - 1);
}

}  // namespace

BENCHMARK(BM_DragSelection)->Arg(1)->Arg(0)->ArgName("history")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragSelectionFirstStep)->Arg(1)->Arg(0)->ArgName("history")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragCurvePoint)->Arg(1)->Arg(0)->ArgName("history")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* names[3] = {"BM_DragSelection", "BM_DragSelectionFirstStep", "BM_DragCurvePoint"};
    const char* what[3] = {"drag of the selected boxes", "first step of that drag", "drag of one curve point"};
    for (int k = 0; k < 3; ++k) {
        const double on = reporter.Time(std::string(names[k]) + "/history:1");
        const double off = reporter.Time(std::string(names[k]) + "/history:0");
        if (on > 0 && off > 0)
            std::printf("%s: %.3f ms per mouse-move step with the history, %.3f ms without (goal < 16); "
                        "history on / off = %.2fx\n",
                        what[k], on, off, on / off);
    }
    benchmark::Shutdown();
    return 0;
}
