// Connectors. One drag step of a box that 100 connectors are linked to (their reroutes, the
// notifications and the invalidation; nothing painted) beside the floor: the same step of the
// same box with no connector on it. A change of the document's ConnectorsMinGap that reroutes
// 10 000 linked connectors, beside the floor of routing the same 10 000 pairs on plain arrays.
// And routing one pair, in routes per second.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaPath/ConnectorRoute.h"
#include "Velart.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

int StepConnectors() { return BenchTiny() ? 10 : 100; }
int GapConnectors() { return BenchTiny() ? 100 : 10000; }

void Link(TLinkPointProp* link, TVelaControl* target, int k)
{
    TPoint p;
    target->GetLinkPointPos(k, p);
    const TRect d = target->DocRect();
    link->SetLinkedControl(target);
    link->SetLinkPoint({d.Left + p.X, d.Top + p.Y});
}

// A hub box in the middle of a ring of boxes; with connectors, one from the hub to each ring box.
struct THub {
    std::unique_ptr<TVelaPanel> Panel = std::make_unique<TVelaPanel>();
    TVelaBox* Hub = nullptr;

    explicit THub(bool connected)
    {
        Panel->CreateWindowIn(nullptr);
        Panel->SetClientSize(1600, 1000);
        Panel->SetDocWidth(1600000);
        Panel->SetDocHeight(1000000);
        Panel->UpdateScrollBars();
        Hub = Panel->CreateControl<TVelaBox>(750000, 450000, 100000, 100000);
        const int n = StepConnectors();
        for (int i = 0; i < n; ++i) {
            // Ten rows of ten boxes around the edges of the page.
            const int32_t x = (i % 10) * 150000 + 50000, y = (i / 10) * 90000 + 20000;
            auto* box = Panel->CreateControl<TVelaBox>(x, y, 60000, 40000);
            if (!connected)
                continue;
            auto* c = Panel->CreateControl<TVelaConnector>(0, 0, 0, 0);
            Link(c->LinkA(), Hub, i % 8);
            Link(c->LinkB(), box, (i * 3) % 8);
        }
        Panel->Select(Hub);
    }
};

// Each step moves by a pixel, to and fro, as a drag does.
void DragSteps(benchmark::State& state, bool connected)
{
    THub doc(connected);
    int step = 0;
    for (auto _ : state) {
        const int32_t d = (step++ % 2) ? -1000 : 1000;
        doc.Panel->MoveSelected(d, d);
    }
}

void BM_DragStepWith100Connectors(benchmark::State& state) { DragSteps(state, true); }
void BM_DragStepFloorNoConnectors(benchmark::State& state) { DragSteps(state, false); }

// Pairs of boxes in a grid, each pair joined by a connector from the right side of the first to
// the top of the second, which sits lower and to the right.
struct TGapDocument {
    TVelaPanel Panel;
    std::vector<TConnectorRoute> Routes;

    TGapDocument()
    {
        const int n = GapConnectors();
        Panel.SetDocWidth(100 * 300000);
        Panel.SetDocHeight((n / 100 + 1) * 300000);
        for (int i = 0; i < n; ++i) {
            const int32_t x = (i % 100) * 300000, y = (i / 100) * 300000;
            auto* a = Panel.CreateControl<TVelaBox>(x, y, 100000, 60000);
            auto* b = Panel.CreateControl<TVelaBox>(x + 160000, y + 150000, 100000, 60000);
            auto* c = Panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
            Link(c->LinkA(), a, 3);
            Link(c->LinkB(), b, 1);
            TConnectorRoute r;
            r.RectA = a->DocRect();
            r.RectB = b->DocRect();
            r.PtA = c->LinkA()->LinkPoint();
            r.PtB = c->LinkB()->LinkPoint();
            Routes.push_back(r);
        }
    }
};

void BM_GapChangeReroutes10000(benchmark::State& state)
{
    TGapDocument doc;
    int step = 0;
    for (auto _ : state)
        doc.Panel.SetConnectorsMinGap((step++ % 2) ? 8000 : 12000);
}

// The floor: the same routes on plain arrays, with the same two gaps in turn.
void BM_GapChangeFloorRoutesOnArrays(benchmark::State& state)
{
    TGapDocument doc;
    TPointArray points;
    TPointTypeArray types;
    int step = 0;
    for (auto _ : state) {
        const int32_t gap = (step++ % 2) ? 8000 : 12000;
        for (TConnectorRoute r : doc.Routes) {
            r.Gap = gap;
            points.clear();
            types.clear();
            RouteConnector(points, types, r);
            benchmark::DoNotOptimize(points.data());
        }
    }
}

// One pair whose route takes the most candidates: both ends on the right sides of boxes one above
// the other (two bends round the outside), and a pair whose areas overlap (four bends).
void BM_RouteOnePair(benchmark::State& state)
{
    TConnectorRoute r;
    r.Gap = 8000;
    if (state.range(0) == 0) {
        r.RectA = {0, 0, 100000, 60000};
        r.RectB = {0, 200000, 150000, 260000};
        r.PtA = {100000, 30000};
        r.PtB = {150000, 230000};
    } else {
        r.RectA = {0, 0, 100000, 60000};
        r.RectB = {50000, 40000, 150000, 100000};
        r.PtA = {100000, 30000};
        r.PtB = {50000, 70000};
    }
    TPointArray points;
    TPointTypeArray types;
    for (auto _ : state) {
        points.clear();
        types.clear();
        RouteConnector(points, types, r);
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_DragStepWith100Connectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepFloorNoConnectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GapChangeReroutes10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GapChangeFloorRoutesOnArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteOnePair)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* pair : {"BM_RouteOnePair/0", "BM_RouteOnePair/1"})
        if (const double ns = reporter.Time(pair); ns > 0)
            std::printf("%s: %.0f routes per second\n", pair, 1e9 / ns);
    TMeasureLines lines;
    lines.Add("drag step with 100 linked connectors", reporter.Time("BM_DragStepWith100Connectors"),
              "the same step without connectors", reporter.Time("BM_DragStepFloorNoConnectors"), "us",
              "the step under 1 ms");
    lines.Add("gap change rerouting 10 000 connectors", reporter.Time("BM_GapChangeReroutes10000"),
              "the same pairs routed on arrays", reporter.Time("BM_GapChangeFloorRoutesOnArrays"), "ms",
              "the change under 50 ms");
    lines.Print();
    benchmark::Shutdown();
    return 0;
}
