// The table engine on a table of a million records in each format: open, then Last, then First
// (reading every field of the record, as the window does). Peers measured on the same files:
// for dBase the floor of reading the header and the one record with plain stdio; for Paradox
// pxlib alone (open and fetch the record, no checks, no text). Prints times, ratios and the
// memory an open table holds, for the big table and for one of a thousand records: the heap bytes
// in use while it is open less those before it was, which a warm heap does not hide (resident
// memory does not grow when freed blocks are reused). The tiny run uses 2000 records.
#include "BenchUtil.h"
#include "platform/db/Table.h"
#include "platform/db/TableWriter.h"

extern "C" {
#include <paradox.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// The program counts the bytes of every block malloc hands out and takes back, its own and those of
// pxlib: malloc's statistics cannot see a table's memory in a warm heap, where blocks kept in the
// thread's cache count as in use whether or not anything holds them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELA_COUNTS_HEAP 0
#else
#define VELA_COUNTS_HEAP 1
#include <atomic>
namespace {
std::atomic<long> g_liveHeapBytes{0};
void Count(void* p, long sign)
{
    if (p)
        g_liveHeapBytes.fetch_add(sign * long(malloc_usable_size(p)), std::memory_order_relaxed);
}
}  // namespace
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    Count(p, 1);
    return p;
}
void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    Count(p, 1);
    return p;
}
void* realloc(void* old, size_t n)
{
    Count(old, -1);
    void* p = __libc_realloc(old, n);
    Count(p ? p : (n ? old : nullptr), 1);
    return p;
}
void* aligned_alloc(size_t align, size_t n)
{
    void* p = __libc_memalign(align, n);
    Count(p, 1);
    return p;
}
void* memalign(size_t align, size_t n) { return aligned_alloc(align, n); }
int posix_memalign(void** out, size_t align, size_t n)
{
    void* p = __libc_memalign(align, n);
    if (!p)
        return ENOMEM;
    Count(p, 1);
    *out = p;
    return 0;
}
void free(void* p)
{
    Count(p, -1);
    __libc_free(p);
}
}
#endif

namespace {

int RecordCount() { return BenchTiny() ? 2000 : 1000000; }

std::string Dir()
{
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("vela-bench-table-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

const std::vector<TWriteField> kFields = {{"NAME", 'C', 30, 0}, {"CITY", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2},
                                          {"VISITS", 'N', 5, 0}, {"SINCE", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0},
                                          {"NOTES", 'M', 10, 0}};

void Row(int i, std::vector<std::string>& v)
{
    v[0] = "Customer number " + std::to_string(i) + " Zoë";
    v[1] = i % 2 ? "Malmö" : "Besançon";
    v[2] = std::to_string(i % 100000) + "." + std::to_string(10 + i % 90);
    v[3] = std::to_string(i % 1000);
    v[4] = "20" + std::to_string(10 + i % 15) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 9);
    v[5] = i % 2 ? "True" : "False";
    if (i % 10000 == 0)  // a few memos: enough to need the memo file, not to fill the disk
        v[6] = "Memo of record " + std::to_string(i) + ", long enough for the blob file.";
}

std::string Table(const char* ext, int count)
{
    std::string file = Dir() + "/t" + std::to_string(count) + ext;
    if (!std::filesystem::exists(file)) {
        if (std::string(ext) == ".dbf")
            WriteDbfTable(file, kFields, count, Row);
        else
            WriteParadoxTable(file, kFields, count, Row);
    }
    return file;
}

void ReadFields(TTable& t)
{
    for (int f = 0; f < t.Fields().Count(); ++f)
        benchmark::DoNotOptimize(t.Fields()[f].AsString());
}

void BM_Open(benchmark::State& state, const char* ext)
{
    std::string file = Table(ext, RecordCount());
    for (auto _ : state) {
        TTable t;
        t.SetTableName(file);
        t.Open();
        ReadFields(t);
    }
}

void BM_LastThenFirst(benchmark::State& state, const char* ext)
{
    TTable t;
    t.SetTableName(Table(ext, RecordCount()));
    t.Open();
    for (auto _ : state) {
        t.Last();
        ReadFields(t);
        t.First();
        ReadFields(t);
    }
}

// Floor for dBase: open the file, read the header and the last record, close.
void BM_DbfStdioFloor(benchmark::State& state)
{
    std::string file = Table(".dbf", RecordCount());
    std::vector<char> buf(4096);
    for (auto _ : state) {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        std::fread(buf.data(), 1, 32 * 9, f);
        std::fseek(f, long(32 * 8 + 1) + long(RecordCount() - 1) * 85, SEEK_SET);
        std::fread(buf.data(), 1, 85, f);
        std::fclose(f);
        benchmark::DoNotOptimize(buf.data());
    }
}

// Peer for Paradox: pxlib opening the file and fetching the last record, nothing else.
void BM_ParadoxPxlibPeer(benchmark::State& state)
{
    std::string file = Table(".db", RecordCount());
    std::vector<char> rec(4096);
    for (auto _ : state) {
        pxdoc_t* doc = PX_new();
        PX_open_file(doc, file.c_str());
        PX_get_record(doc, RecordCount() - 1, rec.data());
        PX_close(doc);
        PX_delete(doc);
        benchmark::DoNotOptimize(rec.data());
    }
}

BENCHMARK_CAPTURE(BM_Open, dbf, ".dbf")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfStdioFloor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, paradox, ".db")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParadoxPxlibPeer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LastThenFirst, dbf, ".dbf")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LastThenFirst, paradox, ".db")->Unit(benchmark::kMicrosecond);

// Heap bytes in use now (see the allocation count below; under a sanitizer, which keeps the heap
// itself, what malloc's statistics say).
long HeapBytes()
{
#if VELA_COUNTS_HEAP
    return g_liveHeapBytes.load(std::memory_order_relaxed);
#else
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
#endif
}

template <class F>
double MedianMs(F&& f, int reps = 9)
{
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void Summary(TMeasureLines& lines)
{
    std::printf("\nSummary (%d records; medians of 9):\n", RecordCount());
    std::printf("%-8s %10s %10s %10s %12s %14s %14s\n", "format", "open ms", "Last ms", "First ms",
                "peer open ms", "open/peer", "held bytes big/1k");
    for (const char* ext : {".dbf", ".db"}) {
        std::string big = Table(ext, RecordCount()), small = Table(ext, 1000);
        double open = MedianMs([&] { TTable t; t.SetTableName(big); t.Open(); ReadFields(t); });
        TTable t;
        t.SetTableName(big);
        t.Open();
        double last = MedianMs([&] { t.First(); t.Last(); ReadFields(t); });
        double first = MedianMs([&] { t.Last(); t.First(); ReadFields(t); }) ;
        t.Close();
        double peer = std::string(ext) == ".dbf" ? MedianMs([&] {
            std::vector<char> buf(4096);
            std::FILE* f = std::fopen(big.c_str(), "rb");
            std::fread(buf.data(), 1, 32 * 9, f);
            std::fseek(f, long(32 * 8 + 1) + long(RecordCount() - 1) * 85, SEEK_SET);
            std::fread(buf.data(), 1, 85, f);
            std::fclose(f);
        }) : MedianMs([&] {
            std::vector<char> rec(4096);
            pxdoc_t* doc = PX_new();
            PX_open_file(doc, big.c_str());
            PX_get_record(doc, RecordCount() - 1, rec.data());
            PX_close(doc);
            PX_delete(doc);
        });
        // Memory an open table holds after open, Last and First: the big table against a small one.
        auto held = [&](const std::string& file) {
            long before = HeapBytes();
            TTable h;
            h.SetTableName(file);
            h.Open();
            h.Last();
            ReadFields(h);
            h.First();
            ReadFields(h);
            return HeapBytes() - before;
        };
        long heldSmall = held(small), heldBig = held(big);
        std::printf("%-8s %10.3f %10.3f %10.3f %12.3f %14.2f %8ld/%ld\n", ext + 1, open, last, first, peer,
                    peer > 0 ? open / peer : 0.0, heldBig, heldSmall);
        const bool dbf = std::string(ext) == ".dbf";
        lines.Add(std::string("open ") + (dbf ? "dBase" : "Paradox") + " table", open,
                  dbf ? "header and last record read with stdio (floor)" : "pxlib alone", peer, "ms");
        lines.Add(std::string("heap held by an open ") + (dbf ? "dBase" : "Paradox") + " table of " +
                      std::to_string(RecordCount()) + " records",
                  double(heldBig), "the same of 1000 records", double(heldSmall), "bytes", "~1");
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak resident memory of the run: %ld KiB\n", ru.ru_maxrss);
    std::printf("goals: open under 300 ms, each move under 20 ms, held memory independent of the record count\n");
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Table(".dbf", RecordCount());
    Table(".db", RecordCount());
    benchmark::RunSpecifiedBenchmarks();
    TMeasureLines lines;
    Summary(lines);
    benchmark::Shutdown();
    std::filesystem::remove_all(Dir());
    lines.Print();
    return 0;
}
