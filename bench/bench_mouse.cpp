// The mouse over a document of 10 000 boxes and 1 000 texts at 1920 x 1080: one move is a hit
// test of the active scheme plus the mouse-control, hint and cursor update. Two kinds of move:
// at random points, where the walk from the top stops at the first control hit, and over an
// empty strip below the controls, where every control is passed. The floor is the same walk over
// the same rectangles held in one plain array, a point-in-rectangle test each.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaControls/Box.h"
#include "VelaControls/Text.h"
#include "VelaProps/BrushProp.h"
#include "Velart.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int kW = 1920, kH = 1080, kStrip = 100;  // the empty strip below the controls
int Boxes() { return BenchTiny() ? 100 : 10000; }
int Texts() { return BenchTiny() ? 10 : 1000; }

// The controls' rectangles in client pixels, in creation (paint) order.
const std::vector<TRect>& Rects()
{
    static std::vector<TRect> r = [] {
        std::vector<TRect> v;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, kW - 60), y(0, kH - 60), s(8, 60);
        for (int i = 0; i < Boxes(); ++i) {
            int px = x(rng), py = y(rng);
            v.push_back(Bounds(px, py, s(rng), s(rng)));
        }
        for (int i = 0; i < Texts(); ++i)
            v.push_back(Bounds(x(rng), y(rng), 80, 20));
        return v;
    }();
    return r;
}

std::unique_ptr<TVelaPanel> MakePanel()
{
    auto panel = std::make_unique<TVelaPanel>();
    panel->SetDocWidth(kW * 1000);
    panel->SetDocHeight((kH + kStrip) * 1000);
    const std::vector<TRect>& rects = Rects();
    for (int i = 0; i < int(rects.size()); ++i) {
        const TRect& r = rects[size_t(i)];
        if (i < Boxes()) {
            auto* b = panel->CreateControl<TVelaBox>(r.Left * 1000, r.Top * 1000, r.Width() * 1000, r.Height() * 1000);
            b->Brush()->SetColor(RGB(uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 13)));
        } else {
            auto* t = panel->CreateControl<TVelaText>(r.Left * 1000, r.Top * 1000, r.Width() * 1000, r.Height() * 1000);
            t->SetText("Cell text");
        }
    }
    return panel;
}

// The mouse positions: anywhere over the controls, or in the empty strip.
std::vector<TPoint> Points(bool empty)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1), ys(kH + 20, kH + kStrip - 1);
    std::vector<TPoint> v(4096);
    for (TPoint& p : v)
        p = {x(rng), empty ? ys(rng) : y(rng)};
    return v;
}

void MouseMoves(benchmark::State& state, bool empty)
{
    auto panel = MakePanel();
    std::vector<TPoint> pts = Points(empty);
    size_t i = 0;
    for (auto _ : state) {
        const TPoint& p = pts[i++ & 4095];
        panel->DoMouseMove(0, p.X, p.Y);
    }
    if (!empty && panel->MouseControl() == nullptr && !BenchTiny())
        state.SkipWithError("the random points should end over a control");
}

// The floor: the same walk from the top over a plain array of rectangles.
void FloorWalk(benchmark::State& state, bool empty)
{
    const std::vector<TRect>& rects = Rects();
    std::vector<TPoint> pts = Points(empty);
    size_t i = 0;
    for (auto _ : state) {
        const TPoint& p = pts[i++ & 4095];
        int hit = -1;
        for (int k = int(rects.size()) - 1; k >= 0; --k)
            if (PtInRect(rects[size_t(k)], p)) {
                hit = k;
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
}

void BM_MouseMove(benchmark::State& state) { MouseMoves(state, false); }
void BM_MouseMoveOverEmptyStrip(benchmark::State& state) { MouseMoves(state, true); }
void BM_FloorWalk(benchmark::State& state) { FloorWalk(state, false); }
void BM_FloorWalkOverEmptyStrip(benchmark::State& state) { FloorWalk(state, true); }

}  // namespace

BENCHMARK(BM_MouseMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveOverEmptyStrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorWalkOverEmptyStrip)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    TMeasureLines lines;
    lines.Add("mouse move at random points", reporter.Time("BM_MouseMove"), "the plain walk over the rectangles",
              reporter.Time("BM_FloorWalk"), "us per move", "< 1, under 3 us");
    lines.Add("mouse move over the empty strip", reporter.Time("BM_MouseMoveOverEmptyStrip"),
              "the plain walk over the rectangles", reporter.Time("BM_FloorWalkOverEmptyStrip"), "us per move",
              "< 1, under 3 us");
    lines.Print();
    return 0;
}
