// Shared bits of the benchmark programs.
#pragma once

#include "VelaUtils/BlockPool.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

// The one rule for the tiny run that CI makes of every benchmark: VELA_BENCH_TINY set to anything
// but "0" (or empty) asks for it.
inline bool BenchTiny()
{
    const char* v = std::getenv("VELA_BENCH_TINY");
    return v && *v && std::strcmp(v, "0") != 0;
}

// The CPU time of the whole process, all its threads, in nanoseconds: Qt spreads some of its
// drawing over a thread pool, which a wall clock alone would hide.
inline double ProcessCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// The bytes the C heap has handed out: from its arenas and as blocks mapped apart (large ones).
inline size_t MallocBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The bytes our objects hold: the C heap's, where the block pool's regions count by the blocks
// handed out from them.
inline size_t HeldHeapBytes() { return MallocBytes() + BlockPool::BytesInUse() - BlockPool::BytesReserved(); }

// The console report, keeping each benchmark's time per iteration (in its own unit) so that a
// program can print its ratios after the run: the wall time, and the CPU time (of all threads for
// a benchmark registered with MeasureProcessCPUTime).
class TTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) {
                FTimes[Plain(r.benchmark_name())] = r.GetAdjustedRealTime();
                FCpuTimes[Plain(r.benchmark_name())] = r.GetAdjustedCPUTime();
            }
    }
    // 0 for a benchmark that did not run (filtered out or skipped).
    double Time(const std::string& name) const { return Find(FTimes, name); }
    double CpuTime(const std::string& name) const { return Find(FCpuTimes, name); }

private:
    // The name without the parts the options add ("/process_time", "/real_time", ...).
    static std::string Plain(std::string name)
    {
        for (const char* option : {"/process_time", "/real_time", "/manual_time"})
            for (size_t at; (at = name.find(option)) != std::string::npos;)
                name.erase(at, std::strlen(option));
        return name;
    }
    static double Find(const std::map<std::string, double>& m, const std::string& name)
    {
        auto it = m.find(name);
        return it == m.end() ? 0 : it->second;
    }
    std::map<std::string, double> FTimes;
    std::map<std::string, double> FCpuTimes;
};

// What every program prints last: one line per measure with our figure, the peer's (or the
// floor's, named by the work it does) and their ratio, ours / peer.
class TMeasureLines {
public:
    // unit says what the figures are ("ms", "us per move", "MB"); a figure of 0 is one that was not
    // measured in this run, and its line says so.
    void Add(const std::string& measure, double ours, const std::string& peer, double theirs, const std::string& unit,
             const std::string& goal = "")
    {
        FLines.push_back({measure, ours, peer, theirs, unit, goal});
    }
    void Print() const
    {
        std::printf("\n");
        for (const TLine& l : FLines) {
            if (l.Ours <= 0 || l.Theirs <= 0) {
                std::printf("%s: not measured in this run\n", l.Measure.c_str());
                continue;
            }
            std::printf("%s: ours %s %s, %s %s %s, ratio %.3f%s%s\n", l.Measure.c_str(), Figure(l.Ours).c_str(),
                        l.Unit.c_str(), l.Peer.c_str(), Figure(l.Theirs).c_str(), l.Unit.c_str(), l.Ours / l.Theirs,
                        l.Goal.empty() ? "" : " (goal ", l.Goal.empty() ? "" : (l.Goal + ")").c_str());
        }
    }

private:
    // Four significant digits, without an exponent.
    static std::string Figure(double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, v >= 1000 ? "%.0f" : v >= 100 ? "%.1f" : v >= 10 ? "%.2f" : "%.3f", v);
        return buf;
    }
    struct TLine {
        std::string Measure;
        double Ours;
        std::string Peer;
        double Theirs;
        std::string Unit;
        std::string Goal;
    };
    std::vector<TLine> FLines;
};
