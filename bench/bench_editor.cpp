// The editor's frame while dragging: 1 000 selected boxes of a document of 10 000 are dragged in
// the editor's window, from the mouse move to the painted frame (the panel's step, the window's
// paint of the view, the docks' refresh), beside the panel's own drag step on the same document
// without a window. The goal is a frame under 16 ms.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaControls/Box.h"
#include "VelaProps/BrushProp.h"
#include "Velart.h"
#include "apps/editor/EditorWindow.h"
#include "platform/SyntheticInput.h"
#include "platform/forms/Forms.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

int Shapes() { return BenchTiny() ? 200 : 10000; }
int Dragged() { return BenchTiny() ? 20 : 1000; }

// 10 000 boxes in a grid of 100 columns of 20 px; the first 1 000 (the top rows) selected.
void Fill(TVelaPanel& panel)
{
    THistorySuspension quiet(panel.History());
    panel.SetDocWidth(2000 * 1000);
    panel.SetDocHeight((Shapes() / 100 + 1) * 20 * 1000);
    for (int i = 0; i < Shapes(); ++i) {
        auto* b = panel.CreateControl<TVelaBox>((i % 100) * 20000 + 2000, (i / 100) * 20000 + 2000, 15000, 15000);
        b->Brush()->SetColor(clYellow);
        if (i < Dragged())
            panel.Select(b);
    }
}

void BM_EditorDragFrame(benchmark::State& state)
{
    TEditorWindow w;
    w.AskSave = [](const QString&) { return saDiscard; };
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    TVelaPanel& panel = w.Panel();
    Fill(panel);
    QApplication::processEvents();
    const TPoint at = panel.DocToClient({9500, 9500});  // inside the first box
    SendMouseMove(panel, at.X, at.Y);
    SendMousePress(panel, at.X, at.Y);
    int x = at.X;
    for (auto _ : state) {
        x = x == at.X ? at.X + 1 : at.X;
        SendMouseMove(panel, x, at.Y, ssLeft);
        QApplication::processEvents();  // the docks' refresh and the paint the move asked for
        panel.Repaint();
    }
    SendMouseRelease(panel, x, at.Y);
    if (panel.History()->ActionCount() != 1)
        state.SkipWithError("the drag was not one step");
}

void BM_PanelDragStep(benchmark::State& state)
{
    TVelaPanel panel;
    panel.SetClientRect({0, 0, 1280, 800});
    panel.EditingEnabled = true;
    panel.History()->SetActive(true);
    Fill(panel);
    const TPoint at = panel.DocToClient({9500, 9500});
    panel.DoMouseMove(0, at.X, at.Y);
    panel.DoMouseDown(mbLeft, ssLeft, at.X, at.Y);
    int x = at.X;
    for (auto _ : state) {
        x = x == at.X ? at.X + 1 : at.X;
        panel.DoMouseMove(ssLeft, x, at.Y);
    }
    panel.DoMouseUp(mbLeft, 0, x, at.Y);
    if (panel.History()->ActionCount() != 1)
        state.SkipWithError("the drag was not one step");
}

}  // namespace

BENCHMARK(BM_EditorDragFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelDragStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    EnsureWidgetApplication();
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.Time("BM_EditorDragFrame"), step = reporter.Time("BM_PanelDragStep");
    if (frame > 0 && step > 0)
        std::printf("dragging %d of %d boxes: %.3f ms per painted frame in the editor (goal < 16), "
                    "%.3f ms for the panel's own step; frame / step = %.2fx\n",
                    Dragged(), Shapes(), frame, step, frame / step);
    benchmark::Shutdown();
    return 0;
}
