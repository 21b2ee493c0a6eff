// Shared bits of the benchmark programs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// CI runs every benchmark once on a tiny input: VELA_BENCH_TINY=1.
inline bool BenchTiny()
{
    const char* v = std::getenv("VELA_BENCH_TINY");
    return v && std::strcmp(v, "0") != 0;
}

// The console report, keeping each benchmark's time per iteration (in its own unit) so that a
// program can print its ratios after the run.
class TTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            FTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // 0 for a benchmark that did not run (filtered out).
    double Time(const std::string& name) const
    {
        auto it = FTimes.find(name);
        return it == FTimes.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> FTimes;
};
