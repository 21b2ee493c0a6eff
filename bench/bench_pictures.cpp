// Translucent pictures: 20 picture controls of 512 x 512 pixels at transparency 30, painted at
// 200 % through the alpha buffer, beside QPainter drawing the same images stretched with
// setOpacity(0.7) + drawImage into the same size of image (the peer). Both stretch by the
// nearest pixel. Both are timed by the wall clock and by the CPU time of all the process's threads
// (Qt may spread drawing over its own). Timed as well: the same pictures with their fast buffer on, copied scaled
// straight into the alpha buffer.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaControls/Picture.h"
#include "VelaProps/PictureProp.h"
#include "Velart.h"
#include "platform/GuiApp.h"
#include "platform/graphics/PngExport.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

int Count() { return BenchTiny() ? 2 : 20; }
int Side() { return BenchTiny() ? 64 : 512; }
constexpr int kScale = 200;
// The pictures overlap on a grid of five columns; the paint covers all of them.
int Step() { return Side() * 3 / 16; }
int AreaW() { return (4 * Step() + Side()) * kScale / 100; }
int AreaH() { return (3 * Step() + Side()) * kScale / 100; }
TPoint Place(int i) { return {(i % 5) * Step(), (i / 5) * Step()}; }

// A different opaque pattern per picture.
uint32_t PatternPixel(int i, int x, int y)
{
    return 0xFF000000u | uint32_t((x * (i + 3)) & 0xFF) << 16 | uint32_t((y * 5 + i * 40) & 0xFF) << 8 |
           uint32_t(((x ^ y) + i * 17) & 0xFF);
}

std::unique_ptr<TBitmap> MakeBitmap(int i)
{
    auto b = std::make_unique<TBitmap>(Side(), Side());
    for (int y = 0; y < Side(); ++y) {
        uint32_t* row = b->ScanLine(y);
        for (int x = 0; x < Side(); ++x)
            row[x] = PatternPixel(i, x, y);
    }
    return b;
}

std::unique_ptr<TVelaPanel> MakePanel(bool fastBuffer)
{
    auto panel = std::make_unique<TVelaPanel>();
    panel->SetDocWidth(AreaW() * 1000);
    panel->SetDocHeight(AreaH() * 1000);
    for (int i = 0; i < Count(); ++i) {
        TPoint at = Place(i);
        auto* p = panel->CreateControl<TVelaPicture>(at.X * 1000, at.Y * 1000, Side() * 1000, Side() * 1000);
        auto bmp = MakeBitmap(i);
        p->Picture()->SetGraphic(bmp.get());
        p->Picture()->SetFastBuffer(fastBuffer);
        p->SetTransparency(30);
    }
    return panel;
}

// VELA_BENCH_PNG=<folder> keeps the last frame of each side as a PNG there, to look at.
std::string PngPath(const char* name)
{
    const char* dir = std::getenv("VELA_BENCH_PNG");
    return dir && *dir ? std::string(dir) + "/" + name : std::string();
}

void VelartPictures(benchmark::State& state, bool fastBuffer, const char* png)
{
    auto panel = MakePanel(fastBuffer);
    TBitmap bmp(AreaW(), AreaH());
    const TRect area{0, 0, AreaW(), AreaH()};
    panel->PaintTo(&bmp.Canvas(), area, {0, 0}, kScale, nullptr, false, false, false, false);
    for (auto _ : state)
        panel->PaintTo(&bmp.Canvas(), area, {0, 0}, kScale, nullptr, false, false, false, false);
    if (std::string path = PngPath(png); !path.empty())
        SaveBitmapAsPng(bmp, path);
}

void BM_VelartPictures(benchmark::State& state) { VelartPictures(state, false, "pictures_ours.png"); }
void BM_VelartPicturesFastBuffer(benchmark::State& state) { VelartPictures(state, true, "pictures_fast.png"); }

void BM_QPainterOpacityDrawImage(benchmark::State& state)
{
    EnsureGuiApplication();
    std::vector<QImage> images;
    for (int i = 0; i < Count(); ++i) {
        QImage img(Side(), Side(), QImage::Format_RGB32);
        for (int y = 0; y < Side(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
            for (int x = 0; x < Side(); ++x)
                row[x] = PatternPixel(i, x, y);
        }
        images.push_back(img);
    }
    QImage target(AreaW(), AreaH(), QImage::Format_RGB32);
    const int side = Side() * kScale / 100;
    auto paint = [&] {
        // The view fills the area with the window colour first; so does the peer.
        target.fill(Qt::white);
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setOpacity(0.7);
        for (int i = 0; i < Count(); ++i) {
            TPoint at = Place(i);
            p.drawImage(QRect(at.X * kScale / 100, at.Y * kScale / 100, side, side), images[size_t(i)]);
        }
    };
    paint();
    for (auto _ : state)
        paint();
    if (std::string path = PngPath("pictures_peer.png"); !path.empty())
        target.save(QString::fromStdString(path), "PNG");
}

}  // namespace

// Qt may draw images on its own threads: wall time and the CPU time of all threads, both sides.
BENCHMARK(BM_VelartPictures)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_VelartPicturesFastBuffer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_QPainterOpacityDrawImage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    TMeasureLines lines;
    const char* peer = "BM_QPainterOpacityDrawImage";
    lines.Add("translucent pictures, wall time", reporter.Time("BM_VelartPictures"), "QPainter setOpacity + drawImage",
              reporter.Time(peer), "ms", "<= 1.5");
    lines.Add("translucent pictures, CPU time of all threads", reporter.CpuTime("BM_VelartPictures"),
              "QPainter setOpacity + drawImage", reporter.CpuTime(peer), "ms", "<= 1.5");
    lines.Add("translucent pictures with the fast buffer, wall time", reporter.Time("BM_VelartPicturesFastBuffer"),
              "QPainter setOpacity + drawImage", reporter.Time(peer), "ms");
    lines.Add("translucent pictures with the fast buffer, CPU time of all threads",
              reporter.CpuTime("BM_VelartPicturesFastBuffer"), "QPainter setOpacity + drawImage",
              reporter.CpuTime(peer), "ms");
    lines.Print();
    benchmark::Shutdown();
    return 0;
}
