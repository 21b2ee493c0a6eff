// Rowscope on a generated dBase table of a million records (75 bytes each), and the window on a
// Paradox one of the same size:
// - open: the table engine opening the table (its header, and one pass over the records for
//   the deleted ones), against the floor of reading the file once in large blocks;
// - window: open to the first painted frame, then "Last" and "First" with their repaints;
// - find: text that is in no record, searched in every field of every record, in MB of table
//   a second, against the floor of a byte search (memmem) over the file's bytes;
// - sort: the index of record numbers by a character field, with the bytes it takes beside the
//   table (counted by the program's own allocator, at the peak; the file stays as it was),
//   against the plain program: every value read into a vector of (text, record) and sorted
//   with std::sort.
// Every case repeats; the table is written, read once and the engine warmed before the first
// measured run, and the tables are removed at the end. VELA_BENCH_TINY=1 uses 2000 records.
#include "BenchUtil.h"
#include "Velart.h"
#include "apps/rowscope/fMain.h"
#include "platform/Graphics.h"
#include "platform/db/Table.h"
#include "platform/db/TableWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <malloc.h>
#include <new>
#include <unistd.h>

// ---- the allocator counts: bytes held now and at the peak ---------------------------------------

namespace {
std::atomic<int64_t> g_heldBytes{0};
std::atomic<int64_t> g_peakBytes{0};

void* Counted(void* p)
{
    if (!p)
        throw std::bad_alloc();
    int64_t now = g_heldBytes += int64_t(malloc_usable_size(p));
    int64_t peak = g_peakBytes.load();
    while (now > peak && !g_peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Uncount(void* p)
{
    if (p)
        g_heldBytes -= int64_t(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(size_t n) { return Counted(std::malloc(n ? n : 1)); }
void* operator new[](size_t n) { return Counted(std::malloc(n ? n : 1)); }
void operator delete(void* p) noexcept { Uncount(p); }
void operator delete[](void* p) noexcept { Uncount(p); }
void operator delete(void* p, size_t) noexcept { Uncount(p); }
void operator delete[](void* p, size_t) noexcept { Uncount(p); }

namespace {

int RecordCount() { return BenchTiny() ? 2000 : 1000000; }

// The row function in Table fills its values in this same order, so a field added, dropped or
// moved here needs the same change there.
const std::vector<TWriteField> kFields = {{"NAME", 'C', 30, 0}, {"CITY", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2},
                                          {"VISITS", 'N', 5, 0}, {"SINCE", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0}};

// The tables live in a folder of their own, removed when the program ends.
struct TScratch {
    std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("vela-bench-app-" + std::to_string(getpid()));
    TScratch() { std::filesystem::create_directories(Dir); }
    ~TScratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
};

TScratch& Scratch()
{
    static TScratch s;
    return s;
}

std::string ReadFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Table(const char* ext)
{
    const std::string file = (Scratch().Dir / ("t" + std::to_string(RecordCount()) + ext)).string();
    if (std::filesystem::exists(file))
        return file;
    // Names in a shuffled order, so that sorting them has work to do; all share their first 16
    // bytes, as real names and codes often do.
    auto row = [](int i, std::vector<std::string>& v) {
        const unsigned key = unsigned(i) * 2654435761u % 1000003u;
        v = {"Customer number " + std::to_string(key), i % 2 ? "Malm\xC3\xB6" : "Lyon", std::to_string(i % 9999) + ".25",
             std::to_string(i % 1000), "2020-01-1" + std::to_string(i % 9), i % 2 ? "True" : "False"};
    };
    if (std::string(ext) == ".dbf")
        WriteDbfTable(file, kFields, RecordCount(), row);
    else
        WriteParadoxTable(file, kFields, RecordCount(), row);
    // First use: the file in the page cache, the code page's decoder built.
    benchmark::DoNotOptimize(ReadFile(file).size());
    TTable warm;
    warm.SetTableName(file);
    warm.Open();
    benchmark::DoNotOptimize(warm.Fields()[0].AsString());
    return file;
}

int64_t FileBytes(const std::string& file) { return int64_t(std::filesystem::file_size(file)); }

constexpr const char* kMissing = "no such text";

// ---- open ------------------------------------------------------------------------------------

void BM_Open(benchmark::State& state)
{
    const std::string file = Table(".dbf");
    for (auto _ : state) {
        TTable t;
        t.SetTableName(file);
        t.Open();
        benchmark::DoNotOptimize(t.RecordCount());
    }
}

void BM_OpenFloor_ReadFileOnce(benchmark::State& state)
{
    const std::string file = Table(".dbf");
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        size_t n, total = 0;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0)
            total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
}

// ---- the window ------------------------------------------------------------------------------

void BM_Window(benchmark::State& state, const char* ext)
{
    EnsureWidgetApplication();
    const std::string file = Table(ext);
    TfmMain w(std::string(ROWSCOPE_SOURCE_DIR) + "/apps/rowscope/DbTable.vld");
    TBitmap frame;
    for (auto _ : state) {
        w.OpenTableFile(file);
        frame.SetSize(w.fpView.ClientWidth(), w.fpView.ClientHeight());
        w.PaintView(frame);
        w.Navigate(nvLast);
        w.PaintView(frame);
        w.Navigate(nvFirst);
        w.PaintView(frame);
    }
}

// ---- find ------------------------------------------------------------------------------------

void BM_Find(benchmark::State& state)
{
    const std::string file = Table(".dbf");
    TTable t;
    t.SetTableName(file);
    t.Open();
    for (auto _ : state) {
        TFindHit hit = FindInTable(t, kMissing, 1);
        if (hit)
            state.SkipWithError("found text that is in no record");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FileBytes(file));
}

void BM_FindFloor_Memmem(benchmark::State& state)
{
    const std::string file = Table(".dbf");
    const std::string bytes = ReadFile(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(bytes.data(), bytes.size(), kMissing, std::strlen(kMissing)));
    state.SetBytesProcessed(int64_t(state.iterations()) * FileBytes(file));
}

// ---- sort ------------------------------------------------------------------------------------

void BM_Sort(benchmark::State& state)
{
    const std::string file = Table(".dbf");
    TTable t;
    t.SetTableName(file);
    t.Open();
    int64_t extra = 0;
    const auto written = std::filesystem::last_write_time(file);
    const std::string before = BenchTiny() ? ReadFile(file) : std::string();
    for (auto _ : state) {
        state.PauseTiming();
        t.SortBy(0, TSortDirection::sdNone);
        const int64_t before = g_heldBytes;
        g_peakBytes = before;
        state.ResumeTiming();
        t.SortBy(0, TSortDirection::sdAscending);
        extra = std::max(extra, g_peakBytes - before);
    }
    state.counters["bytes_per_record"] = double(extra) / t.RecordCount();
    state.counters["kept_per_record"] = double(t.OrderBytes()) / t.RecordCount();
    t.First();
    if (t.Fields()[0].AsString() != "Customer number 0" && !BenchTiny())
        state.SkipWithError("the first record in order is not the smallest");
    // The order lives beside the table: the file is as it was.
    if (std::filesystem::last_write_time(file) != written || (BenchTiny() && ReadFile(file) != before))
        state.SkipWithError("sorting changed the table's file");
}

void BM_SortPeer_StdSortOfValues(benchmark::State& state)
{
    const std::string file = Table(".dbf");
    TTable t;
    t.SetTableName(file);
    t.Open();
    int64_t extra = 0;
    for (auto _ : state) {
        const int64_t before = g_heldBytes;
        g_peakBytes = before;
        std::vector<std::pair<std::string, int>> values;
        values.reserve(size_t(t.RecordCount()));
        int i = 0;
        for (t.First(); !t.EOF(); t.Next())
            values.emplace_back(t.Fields()[0].AsString(), i++);
        std::sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
        extra = std::max(extra, g_peakBytes - before);
    }
    state.counters["bytes_per_record"] = double(extra) / t.RecordCount();
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Each case repeats for at least the time given; a tiny run does each once. The report
    // names a run by its name and that setting.
    std::map<std::string, std::string> runNames;
    auto add = [&runNames](const char* name, double seconds, auto fn) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, BenchTiny() ? "/iterations:1" : "/min_time:%.3f", seconds);
        runNames[name] = std::string(name) + suffix;
        auto* b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
        if (BenchTiny())
            b->Iterations(1);
        else
            b->MinTime(seconds);
    };
    add("BM_Open", 0.5, BM_Open);
    add("BM_OpenFloor_ReadFileOnce", 0.5, BM_OpenFloor_ReadFileOnce);
    add("BM_Window/paradox", 0.5, [](benchmark::State& s) { BM_Window(s, ".db"); });
    add("BM_Window/dbase", 0.5, [](benchmark::State& s) { BM_Window(s, ".dbf"); });
    add("BM_Find", 1.0, BM_Find);
    add("BM_FindFloor_Memmem", 0.5, BM_FindFloor_Memmem);
    add("BM_Sort", 1.0, BM_Sort);
    add("BM_SortPeer_StdSortOfValues", 1.0, BM_SortPeer_StdSortOfValues);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const std::string& ours, const std::string& peer) {
        const double a = reporter.Time(runNames[ours]), b = reporter.Time(runNames[peer]);
        if (a > 0 && b > 0)
            std::printf("%s: %.2f ms vs %.2f ms (ratio %.2f)\n", what, a, b, a / b);
    };
    ratio("open vs reading the file once", "BM_Open", "BM_OpenFloor_ReadFileOnce");
    ratio("find vs memmem over the bytes", "BM_Find", "BM_FindFloor_Memmem");
    ratio("sort vs std::sort of the values", "BM_Sort", "BM_SortPeer_StdSortOfValues");
    const double find = reporter.Time(runNames["BM_Find"]);
    if (find > 0)
        std::printf("find: %.0f MB/s of table\n", double(FileBytes(Table(".dbf"))) / 1e6 / (find / 1000));
    benchmark::Shutdown();
    return 0;
}
