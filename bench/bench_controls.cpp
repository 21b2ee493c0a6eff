// Creating and freeing plain controls under one scheme: time per control, and the memory one
// control takes (heap bytes, measured with the allocators' own statistics).
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/BlockPool.h"
#include "Velart.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace {

// The least a control can be for this measurement: one unit by one, visible, and reporting the
// class name TVelaBox.
class TPlain : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaBox"; }

protected:
    // Create is a member of TVelaControl, so this friendship lets it reach the protected members
    // of TPlain.
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    // The size is set before the inherited step runs and the control is shown after it, so the
    // base class already finds the final width and height.
    void AfterCreate() override
    {
        SetWidth(1);
        SetHeight(1);
        TVelaControl::AfterCreate();
        SetVisible(true);
    }
};

int Count() { return BenchTiny() ? 1000 : 100000; }

// Both the ordinary heap and the pool that controls come from.
size_t HeapBytes() { return mallinfo2().uordblks + BlockPool::BytesInUse(); }

double SysSeconds(const rusage& r) { return double(r.ru_stime.tv_sec) + r.ru_stime.tv_usec / 1e6; }

// Only the creation loop between t0 and t1 is reported, through SetIterationTime. Building the
// panel and dropping the controls fall outside it.
void BM_CreateControls(benchmark::State& state)
{
    const int n = Count();
    double bytesPer = 0, faults = 0, sys = 0;
    for (auto _ : state) {
        TVelaPanel panel;
        TVelaCustomScheme* scheme = panel.ActiveScheme();
        // Read after the panel exists, so the panel's own memory is not charged to the controls.
        size_t before = HeapBytes();
        rusage r0{}, r1{};
        getrusage(RUSAGE_SELF, &r0);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            TVelaControl::Create<TPlain>(&panel, scheme, panel.ActiveLayer());
        auto t1 = std::chrono::steady_clock::now();
        getrusage(RUSAGE_SELF, &r1);
        // Fresh memory costs the kernel a page fault per page on first touch: shown apart, as
        // it depends on the machine more than on the code.
        faults += double(r1.ru_minflt - r0.ru_minflt);
        sys += SysSeconds(r1) - SysSeconds(r0);
        size_t after = HeapBytes();
        // Overwritten in each pass, so the counter shows the last one, while faults and sys add up
        // over the passes and are averaged at the end.
        bytesPer = double(after - before) / n;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.PauseTiming();
        // Must follow the second HeapBytes reading, or the controls to be measured would already
        // be gone.
        scheme->DropAllChildren();
        state.ResumeTiming();
    }
    // The library multiplies n by the iterations, divides by the measured time and inverts, which
    // leaves seconds per control: 100000 controls in 50 ms give 5e-7, shown as 500n.
    state.counters["ns_per_control"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
    state.counters["bytes_per_control"] = bytesPer;
    // For example, 75000 faults over 3 passes of 100000 controls come to 0.25 per control.
    state.counters["page_faults_per_control"] = faults / double(state.iterations()) / n;
    state.counters["kernel_ns_per_control"] = sys * 1e9 / double(state.iterations()) / n;
}

// Building is paused out and dropping the children is timed. The emptied panel is destroyed at the
// end of the loop body, after timing has resumed, so that small part is included.
void BM_FreeControls(benchmark::State& state)
{
    const int n = Count();
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<TVelaPanel>();
        TVelaCustomScheme* scheme = panel->ActiveScheme();
        for (int i = 0; i < n; ++i)
            TVelaControl::Create<TPlain>(panel.get(), scheme, panel->ActiveLayer());
        state.ResumeTiming();
        scheme->DropAllChildren();
    }
    // With no manual time on this benchmark, the rate is taken from CPU time.
    state.counters["ns_per_control"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_CreateControls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FreeControls)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv)
{
    // Comes before the benchmarks run, since they build panels.
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
