// Creating and freeing plain controls under one scheme: time per control, and the memory one
// control takes (heap bytes, measured with the allocators' own statistics). The floor: the same
// number of heap blocks of the size one control takes, allocated and filled with zeros, and freed.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/BlockPool.h"
#include "Velart.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

// The friend declaration lets the Create template of the base class reach the protected members
// below.
class TPlain : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaBox"; }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    // The size is set before the base handler runs and visibility after it, so the base handler
    // sees a 1 x 1 control.
    void AfterCreate() override
    {
        SetWidth(1);
        SetHeight(1);
        TVelaControl::AfterCreate();
        SetVisible(true);
    }
};

// The size one control takes, as the creation measured it.
double g_bytesPerControl = 0;

int Count() { return BenchTiny() ? 1000 : 100000; }

// Seconds and microseconds are joined into one number: 2 s and 500000 us give 2.5.
double SysSeconds(const rusage& r) { return double(r.ru_stime.tv_sec) + r.ru_stime.tv_usec / 1e6; }

// Only the creation loop counts, through the manual time; building the panel and dropping the
// controls stay outside it. Each iteration starts with a new panel, so controls do not pile up
// from one to the next.
void BM_CreateControls(benchmark::State& state)
{
    const int n = Count();
    double bytesPer = 0, faults = 0, sys = 0;
    for (auto _ : state) {
        TVelaPanel panel;
        TVelaCustomScheme* scheme = panel.ActiveScheme();
        // Read after the panel and its scheme exist, so their own memory stays out of the
        // difference.
        size_t before = HeldHeapBytes();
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
        size_t after = HeldHeapBytes();
        bytesPer = double(after - before) / n;
        // Kept for BM_AllocateFloor and main, which size and label the floor's blocks with it. The
        // last iteration run sets the final value.
        g_bytesPerControl = bytesPer;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.PauseTiming();
        scheme->DropAllChildren();
        state.ResumeTiming();
    }
    // The inverted rate turns n controls per iteration into seconds per control: 100000 controls
    // in 50 ms give 5e-7, that is 500 ns.
    state.counters["ns_per_control"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
    state.counters["bytes_per_control"] = bytesPer;
    // Faults are summed over all iterations, so they are divided by the iterations and then by the
    // controls of one iteration; bytes_per_control above is a single iteration's figure and needs
    // no such step.
    state.counters["page_faults_per_control"] = faults / double(state.iterations()) / n;
    state.counters["kernel_ns_per_control"] = sys * 1e9 / double(state.iterations()) / n;
}

// The controls are made while the clock is paused, so their creation does not count towards the
// cost of DropAllChildren.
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
    state.counters["ns_per_control"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}

// Each iteration both allocates and frees; the flag only picks which of the two intervals is
// reported. One function can therefore serve as the floor for creation and for freeing.
void BM_AllocateFloor(benchmark::State& state, bool freeing)
{
    const int n = Count();
    // The size comes from BM_CreateControls, so that has to run first. If it did not, for instance
    // because a filter left it out, 1024 bytes stand in.
    const size_t size = size_t(g_bytesPerControl > 0 ? g_bytesPerControl : 1024);
    std::vector<char*> blocks(static_cast<size_t>(n));
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (char*& b : blocks) {
            b = static_cast<char*>(std::malloc(size));
            // Writing the block touches its pages, so the floor pays for first-touch page faults
            // as the creation of controls does.
            std::memset(b, 0, size);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (char* b : blocks)
            std::free(b);
        auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(freeing ? t2 - t1 : t1 - t0).count());
    }
}

// The goal of creation, 500 ns per control, for the count made.
std::string CreationGoal()
{
    char buf[64];
    // 500 ns is 500e-6 ms, so 100000 controls give a goal of 50 ms and the tiny run's 1000 give
    // 0.5 ms.
    std::snprintf(buf, sizeof buf, "ours <= %g ms: 500 ns per control", Count() * 500e-6);
    return buf;
}

}  // namespace

// Iterations(3) adds "/iterations:3" to the benchmark's name, and the lookups in main spell that
// out. Changing the count here means changing those strings too.
BENCHMARK(BM_CreateControls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FreeControls)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The floors are registered only after the first run, because their block size is known only
    // once g_bytesPerControl has been measured.
    benchmark::RegisterBenchmark("BM_AllocateFloor", BM_AllocateFloor, false)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_FreeFloor", BM_AllocateFloor, true)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    TMeasureLines lines;
    const std::string blocks = "blocks of " + std::to_string(int(g_bytesPerControl)) + " bytes";
    lines.Add("creating " + std::to_string(Count()) + " controls", reporter.Time("BM_CreateControls/iterations:3"),
              blocks + " allocated and zeroed (floor)", reporter.Time("BM_AllocateFloor/iterations:3"), "ms",
              CreationGoal());
    lines.Add("freeing " + std::to_string(Count()) + " controls", reporter.Time("BM_FreeControls/iterations:3"),
              blocks + " freed (floor)", reporter.Time("BM_FreeFloor/iterations:3"), "ms");
    lines.Print();
    return 0;
}
