// Vector export of the view's benchmark scene (10 000 filled and outlined boxes on 1920 x 1080):
// the SVG's size per box beside its floor, one <rect> element with its fill and stroke per box
// written by plain formatting; and the time to write the PDF beside Qt's QPainter drawing the
// same rectangles straight into a QPdfWriter (the peer).
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelExport.h"
#include "VelaControls/Box.h"
#include "VelaProps/BrushProp.h"
#include "Velart.h"
#include "platform/GuiApp.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

const int kW = 1920, kH = 1080;
int Boxes() { return BenchTiny() ? 100 : 10000; }

// R is in pixels. MakePanel multiplies it by 1000 for document units, while the SVG floor and the
// QPainter peer use it as it stands.
struct TBoxSpec {
    TRect R;
    TColor Color;
};

// Built on the first call and then shared, so every benchmark here draws the same boxes in the
// same order. The seed is fixed, and sides run from 8 to 60 pixels. Left stops at kW - 60 = 1860,
// so even the widest box ends at 1920, the page's right edge.
const std::vector<TBoxSpec>& TheBoxes()
{
    static std::vector<TBoxSpec> boxes = [] {
        std::vector<TBoxSpec> r;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, kW - 60), y(0, kH - 30), s(8, 60);
        for (int i = 0; i < Boxes(); ++i) {
            int px = x(rng), py = y(rng);
            // The casts keep each channel modulo 256, so neighbouring boxes get different fills:
            // box 7 has 7 * 37 = 259, which wraps to 3, then 637, which wraps to 125, and 91.
            r.push_back({Bounds(px, py, s(rng), s(rng)), RGB(uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 13))});
        }
        return r;
    }();
    return boxes;
}

// The benchmarks call this before their timing loops, so creating 10 000 controls does not count
// as export time.
std::unique_ptr<TVelaPanel> MakePanel()
{
    auto panel = std::make_unique<TVelaPanel>();
    panel->SetDocWidth(kW * 1000);
    panel->SetDocHeight(kH * 1000);
    for (const TBoxSpec& b : TheBoxes()) {
        auto* box = panel->CreateControl<TVelaBox>(b.R.Left * 1000, b.R.Top * 1000, b.R.Width() * 1000, b.R.Height() * 1000);
        box->Brush()->SetColor(b.Color);
    }
    return panel;
}

// Each stays 0 until its benchmark has finished. A run filtered down to one of them therefore
// leaves the other at 0, and main prints no ratio.
double g_svgBytesPerBox = 0, g_floorBytesPerBox = 0;

void BM_VelartSvg(benchmark::State& state)
{
    auto panel = MakePanel();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = ExportVector(*panel, vfSvg, 100).size();
    // The size is that of the whole export, so whatever is written once per file is spread over
    // the boxes too.
    g_svgBytesPerBox = double(bytes) / Boxes();
    state.counters["bytes_per_box"] = g_svgBytesPerBox;
}

// Writes the elements alone, with no enclosing svg element or header, which makes this a lower
// bound rather than a usable file.
void BM_SvgRectFloor(benchmark::State& state)
{
    size_t bytes = 0;
    // The longest line these boxes give, with four-digit positions and two-digit sides, is about
    // 85 characters. A longer format must still fit, because snprintf would cut it off and the
    // floor would look too small.
    char line[160];
    for (auto _ : state) {
        std::string out;
        for (const TBoxSpec& b : TheBoxes()) {
            // An outline one pixel wide is centred on its path, hence the half pixel and the side
            // less one. A box at 10 of width 20 becomes x = 10.5, width 19, and its stroke covers
            // 10 to 30.
            std::snprintf(line, sizeof line, "<rect x=\"%d.5\" y=\"%d.5\" width=\"%d\" height=\"%d\" fill=\"#%06x\" stroke=\"#000000\"/>\n",
                          b.R.Left, b.R.Top, b.R.Width() - 1, b.R.Height() - 1, unsigned(ColorToRGB(b.Color)));
            out += line;
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    g_floorBytesPerBox = double(bytes) / Boxes();
    state.counters["bytes_per_box"] = g_floorBytesPerBox;
}

void BM_VelartPdf(benchmark::State& state)
{
    auto panel = MakePanel();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = ExportVector(*panel, vfPdf, 100).size();
    state.counters["bytes_per_box"] = double(bytes) / Boxes();
}

void BM_QPainterPdf(benchmark::State& state)
{
    EnsureGuiApplication();
    size_t bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so the pixel coordinates fill a page
        // of kW x kH points unscaled.
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // ExactMatch keeps Qt from replacing the size with a standard paper size close to it.
        writer.setPageSize(QPageSize(QSizeF(kW, kH), QPageSize::Point, QString(), QPageSize::ExactMatch));
        // The page setup comes before the painter, since beginning to paint opens the first page
        // with the layout set by then.
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, kW, kH), Qt::white);
        for (const TBoxSpec& b : TheBoxes()) {
            const TColor c = ColorToRGB(b.Color);
            p.fillRect(QRect(b.R.Left, b.R.Top, b.R.Width() - 1, b.R.Height() - 1), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(b.R.Left + 0.5, b.R.Top + 0.5, b.R.Width() - 1, b.R.Height() - 1));
        }
        // Ending the painter completes the PDF in the buffer. Read before this, the size would
        // miss the end of the file.
        p.end();
        bytes = size_t(buffer.size());
    }
    state.counters["bytes_per_box"] = double(bytes) / Boxes();
}

}  // namespace

BENCHMARK(BM_VelartSvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgRectFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelartPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_svgBytesPerBox > 0 && g_floorBytesPerBox > 0)
        std::printf("SVG bytes per box: ours %.0f, one <rect> a box %.0f: %.2fx\n", g_svgBytesPerBox, g_floorBytesPerBox,
                    g_svgBytesPerBox / g_floorBytesPerBox);
    const double ours = reporter.Time("BM_VelartPdf"), peer = reporter.Time("BM_QPainterPdf");
    // Both times must be positive, which also keeps the ratio from dividing by zero.
    if (ours > 0 && peer > 0)
        std::printf("PDF write: ours %.0f ms / QPainter into QPdfWriter %.0f ms = %.2fx\n", ours, peer, ours / peer);
    benchmark::Shutdown();
    return 0;
}
