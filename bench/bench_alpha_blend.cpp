// EndPaint blending a full-HD buffer at transparency 50, beside memcpy of the same bytes (the
// floor) and QPainter drawing the same ARGB image source-over at opacity 0.5 (the peer).
#include "VelaAlpha/AlphaBuffer.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

int W() { return std::getenv("VELA_BENCH_TINY") ? 64 : 1920; }
int H() { return std::getenv("VELA_BENCH_TINY") ? 36 : 1080; }

std::map<std::string, double> gBest;  // best nanoseconds per iteration
std::map<std::string, double> gCpu;   // best process CPU nanoseconds (all threads) per iteration

double ProcessCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

struct Timer {
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    double Ns() const
    {
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - Start).count();
    }
};

void Record(const char* name, double ns)
{
    auto it = gBest.find(name);
    if (it == gBest.end() || ns < it->second)
        gBest[name] = ns;
}

// Opaque, varied source colours (fully painted buffer: the worst case).
uint32_t SourcePixel(int x, int y) { return 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | uint32_t((x + y) & 0xFF); }

void BM_EndPaint(benchmark::State& state)
{
    TBitmap target(W(), H());
    target.Fill(0x00336699);
    TAlphaBuffer buf;
    for (auto _ : state) {
        state.PauseTiming();
        buf.BeginPaint(&target.Canvas(), {0, 0, W(), H()});
        TBitmap* b = buf.Canvas()->Bitmap();
        for (int y = 0; y < H(); ++y) {
            uint32_t* row = b->ScanLine(y);
            for (int x = 0; x < W(); ++x)
                row[x] = SourcePixel(x, y);
        }
        state.ResumeTiming();
        Timer t;
        double cpu0 = ProcessCpuNs();
        buf.EndPaint(50);
        Record("EndPaint", t.Ns());
        double cpu = ProcessCpuNs() - cpu0;
        if (!gCpu.count("EndPaint") || cpu < gCpu["EndPaint"])
            gCpu["EndPaint"] = cpu;
    }
    state.SetBytesProcessed(state.iterations() * int64_t(W()) * H() * 4);
}
BENCHMARK(BM_EndPaint)->Unit(benchmark::kMillisecond);

void BM_MemcpyFloor(benchmark::State& state)
{
    std::vector<uint32_t> a(size_t(W()) * H(), 0x12345678u), b(a.size());
    for (auto _ : state) {
        Timer t;
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        Record("memcpy", t.Ns());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(a.size()) * 4);
}
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMillisecond);

void QPainterPeer(benchmark::State& state, QImage::Format format, const char* name)
{
    QImage src(W(), H(), QImage::Format_ARGB32);
    for (int y = 0; y < H(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(src.scanLine(y));
        for (int x = 0; x < W(); ++x)
            row[x] = SourcePixel(x, y);
    }
    src = src.convertToFormat(format);
    QImage target(W(), H(), QImage::Format_RGB32);
    target.fill(0xFF336699u);
    for (auto _ : state) {
        Timer t;
        double cpu0 = ProcessCpuNs();
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(0.5);
        p.drawImage(0, 0, src);
        p.end();
        Record(name, t.Ns());
        double cpu = ProcessCpuNs() - cpu0;
        if (!gCpu.count(name) || cpu < gCpu[name])
            gCpu[name] = cpu;
    }
    state.SetBytesProcessed(state.iterations() * int64_t(W()) * H() * 4);
}

void BM_QPainterPeerArgb32(benchmark::State& state) { QPainterPeer(state, QImage::Format_ARGB32, "QPainter ARGB32"); }
void BM_QPainterPeerPremultiplied(benchmark::State& state)
{
    QPainterPeer(state, QImage::Format_ARGB32_Premultiplied, "QPainter ARGB32 premultiplied");
}
BENCHMARK(BM_QPainterPeerArgb32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPeerPremultiplied)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double ours = gBest["EndPaint"];
    std::printf("\n%d x %d, transparency 50, best times:\n", W(), H());
    for (const auto& [name, ns] : gBest)
        std::printf("  %-32s %8.3f ms wall%s\n", name.c_str(), ns / 1e6,
                    gCpu.count(name) ? (", " + std::to_string(gCpu[name] / 1e6).substr(0, 5) + " ms CPU in all threads").c_str() : "");
    if (ours > 0) {
        std::printf("EndPaint / memcpy (floor, goal <= 4):          %.2f\n", ours / gBest["memcpy"]);
        std::printf("EndPaint / QPainter ARGB32 (peer, goal <= 1):  %.2f\n", ours / gBest["QPainter ARGB32"]);
        std::printf("EndPaint / QPainter premultiplied:             %.2f\n", ours / gBest["QPainter ARGB32 premultiplied"]);
        std::printf("EndPaint / QPainter ARGB32, CPU time:          %.2f\n", gCpu["EndPaint"] / gCpu["QPainter ARGB32"]);
    }
    return 0;
}
