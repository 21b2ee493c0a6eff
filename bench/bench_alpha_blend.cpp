// EndPaint blending a full-HD buffer at transparency 50, beside memcpy of the same bytes (the
// floor) and QPainter drawing the same ARGB image source-over at opacity 0.5 onto the same RGB32
// target (the peer). The peer is given its best case: a premultiplied source, the form its
// raster engine blends without converting, and one painter kept open; the straight-alpha
// source is timed as well. Also timed, for information: a buffer painted on a tenth of its
// area, where the blend skips the untouched blocks.
#include "BenchUtil.h"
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

int W() { return BenchTiny() ? 64 : 1920; }
int H() { return BenchTiny() ? 36 : 1080; }

std::map<std::string, double> gBest;  // best nanoseconds per iteration
std::map<std::string, double> gCpu;   // best process CPU nanoseconds (all threads) per iteration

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

void RecordCpu(const char* name, double ns)
{
    auto it = gCpu.find(name);
    if (it == gCpu.end() || ns < it->second)
        gCpu[name] = ns;
}

// Paints the whole buffer, or only a rectangle of a tenth of its area in the middle.
void EndPaintCase(benchmark::State& state, bool whole, const char* name)
{
    TBitmap target(W(), H());
    target.Fill(0x00336699);
    TAlphaBuffer buf;
    const int pw = whole ? W() : W() / 4, ph = whole ? H() : H() * 2 / 5;
    const int px = (W() - pw) / 2, py = (H() - ph) / 2;
    for (auto _ : state) {
        state.PauseTiming();
        buf.BeginPaint(&target.Canvas(), {0, 0, W(), H()});
        TBitmap* b = buf.Canvas()->Bitmap();
        for (int y = py; y < py + ph; ++y) {
            uint32_t* row = b->ScanLine(y);
            for (int x = px; x < px + pw; ++x)
                row[x] = SourcePixel(x, y);
        }
        state.ResumeTiming();
        Timer t;
        double cpu0 = ProcessCpuNs();
        buf.EndPaint(50);
        Record(name, t.Ns());
        RecordCpu(name, ProcessCpuNs() - cpu0);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(W()) * H() * 4);
}

void BM_EndPaint(benchmark::State& state) { EndPaintCase(state, true, "EndPaint"); }
void BM_EndPaintTenthPainted(benchmark::State& state) { EndPaintCase(state, false, "EndPaint, a tenth painted"); }
BENCHMARK(BM_EndPaintTenthPainted)->Unit(benchmark::kMillisecond);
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
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(0.5);
    for (auto _ : state) {
        Timer t;
        double cpu0 = ProcessCpuNs();
        p.drawImage(0, 0, src);
        Record(name, t.Ns());
        RecordCpu(name, ProcessCpuNs() - cpu0);
    }
    p.end();
    benchmark::DoNotOptimize(target.constBits());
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
    const double ours = gBest["EndPaint"];
    std::printf("\n%d x %d, transparency 50, best times (the machine may be shared: compare ratios of one run):\n", W(), H());
    for (const auto& [name, ns] : gBest)
        std::printf("  %-32s %8.3f ms wall%s\n", name.c_str(), ns / 1e6,
                    gCpu.count(name) ? (", " + std::to_string(gCpu[name] / 1e6).substr(0, 5) + " ms CPU in all threads").c_str() : "");
    const char* peer = gBest["QPainter ARGB32 premultiplied"] <= gBest["QPainter ARGB32"] ? "QPainter ARGB32 premultiplied" : "QPainter ARGB32";
    TMeasureLines lines;
    lines.Add("blend, wall time", ours / 1e6, std::string(peer) + " (the faster peer)", gBest[peer] / 1e6, "ms", "<= 1");
    lines.Add("blend, CPU time of all threads", gCpu["EndPaint"] / 1e6, peer, gCpu[peer] / 1e6, "ms", "<= 1");
    lines.Add("blend, wall time", ours / 1e6, "memcpy of the same bytes (floor)", gBest["memcpy"] / 1e6, "ms", "<= 4");
    lines.Print();
    return 0;
}
