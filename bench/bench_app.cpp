// The browser window on a generated table of a million records in each format: open to the
// first painted frame, then "Last", then "First" (each with its repaint). The peer is the table
// engine alone doing the same moves on the same file, so the ratio shows what the window adds.
// Peak memory is printed for the big table and for one of a thousand records.
// VELA_BENCH_TINY=1 uses 2000 records.
#include "Velart.h"
#include "apps/rowscope/fMain.h"
#include "platform/Graphics.h"
#include "platform/db/TableWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int RecordCount() { return std::getenv("VELA_BENCH_TINY") ? 2000 : 1000000; }

const std::vector<TWriteField> kFields = {{"NAME", 'C', 30, 0}, {"CITY", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2},
                                          {"VISITS", 'N', 5, 0}, {"SINCE", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0}};

std::string Table(const char* ext, int count)
{
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("vela-bench-app-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    std::string file = dir + "/t" + std::to_string(count) + ext;
    if (std::filesystem::exists(file))
        return file;
    auto row = [](int i, std::vector<std::string>& v) {
        v = {"Customer number " + std::to_string(i), i % 2 ? "Malm\xC3\xB6" : "Lyon", std::to_string(i % 9999) + ".25",
             std::to_string(i % 1000), "2020-01-1" + std::to_string(i % 9), i % 2 ? "True" : "False"};
    };
    if (std::string(ext) == ".dbf")
        WriteDbfTable(file, kFields, count, row);
    else
        WriteParadoxTable(file, kFields, count, row);
    return file;
}

long PeakKB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct TTimes { double Open = 0, Last = 0, First = 0; };

TTimes RunWindow(TfmMain& w, const std::string& file)
{
    using clock = std::chrono::steady_clock;
    TBitmap frame;
    TTimes t;
    auto a = clock::now();
    w.OpenTableFile(file);
    frame.SetSize(w.fpView.ClientWidth(), w.fpView.ClientHeight());
    w.PaintView(frame);
    auto b = clock::now();
    w.tblView.Last();
    w.fpViewMouseMove(0, 0, 0);
    w.PaintView(frame);
    auto c = clock::now();
    w.tblView.First();
    w.PaintView(frame);
    auto d = clock::now();
    t.Open = Ms(b - a);
    t.Last = Ms(c - b);
    t.First = Ms(d - c);
    return t;
}

TTimes RunEngine(const std::string& file)
{
    using clock = std::chrono::steady_clock;
    TTimes t;
    auto a = clock::now();
    TTable table;
    table.SetTableName(file);
    table.Open();
    for (int i = 0; i < table.Fields().Count(); ++i)
        benchmark::DoNotOptimize(table.Fields()[i].AsString());
    auto b = clock::now();
    table.Last();
    for (int i = 0; i < table.Fields().Count(); ++i)
        benchmark::DoNotOptimize(table.Fields()[i].AsString());
    auto c = clock::now();
    table.First();
    auto d = clock::now();
    t.Open = Ms(b - a);
    t.Last = Ms(c - b);
    t.First = Ms(d - c);
    return t;
}

void BM_Window(benchmark::State& state, const char* ext)
{
    EnsureWidgetApplication();
    std::string file = Table(ext, RecordCount());
    TfmMain w(std::string(ROWSCOPE_SOURCE_DIR) + "/apps/rowscope/DbTable.vld");
    TTimes win, eng;
    for (auto _ : state) {
        win = RunWindow(w, file);
        eng = RunEngine(file);
    }
    state.counters["open_ms"] = win.Open;
    state.counters["last_ms"] = win.Last;
    state.counters["first_ms"] = win.First;
    state.counters["open_vs_engine"] = eng.Open > 0 ? win.Open / eng.Open : 0;
    std::printf("%s: open to first frame %.2f ms (engine alone %.2f ms, ratio %.1f), Last %.2f ms, First %.2f ms\n",
                ext, win.Open, eng.Open, eng.Open > 0 ? win.Open / eng.Open : 0.0, win.Last, win.First);
}

void BM_Memory(benchmark::State& state)
{
    EnsureWidgetApplication();
    for (auto _ : state) {
        TfmMain w(std::string(ROWSCOPE_SOURCE_DIR) + "/apps/rowscope/DbTable.vld");
        RunWindow(w, Table(".db", 1000));
        long small = PeakKB();
        RunWindow(w, Table(".db", RecordCount()));
        RunWindow(w, Table(".dbf", RecordCount()));
        long big = PeakKB();
        std::printf("peak memory: %ld KB after 1000 records, %ld KB after %d records (growth %ld KB)\n", small, big,
                    RecordCount(), big - small);
        state.counters["peak_growth_kb"] = double(big - small);
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Window, paradox, ".db")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, dbase, ".dbf")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
