// The view: a full repaint at 1920 x 1080 of 10 000 boxes and 1 000 texts beside two peers
// drawing the same rectangles and texts into the same size of image: a plain QPainter loop
// (fillRect, drawRect, drawText), and Qt's QGraphicsScene; the headline ratio is to the faster
// of the two. And one frame of scrolling by 10 pixels (only the uncovered strip is painted),
// beside the full repaint of the same scene. The mouse over the same document is measured in
// bench_mouse.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Text.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "Velart.h"
#include "platform/GuiApp.h"
#include "platform/graphics/PngExport.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <random>

namespace {

const int kW = 1920, kH = 1080;
int Boxes() { return BenchTiny() ? 100 : 10000; }
int Texts() { return BenchTiny() ? 10 : 1000; }

struct Layout {
    std::vector<TRect> boxes, texts;
};

const Layout& TheLayout()
{
    static Layout l = [] {
        Layout r;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, kW - 60), y(0, kH - 30), s(8, 60);
        for (int i = 0; i < Boxes(); ++i) {
            int px = x(rng), py = y(rng);
            r.boxes.push_back(Bounds(px, py, s(rng), s(rng)));
        }
        for (int i = 0; i < Texts(); ++i)
            r.texts.push_back(Bounds(x(rng), y(rng), 80, 20));
        return r;
    }();
    return l;
}

std::unique_ptr<TVelaPanel> MakePanel()
{
    auto panel = std::make_unique<TVelaPanel>();
    panel->SetDocWidth(kW * 1000);
    panel->SetDocHeight(kH * 1000);
    int i = 0;
    for (const TRect& r : TheLayout().boxes) {
        auto* b = panel->CreateControl<TVelaBox>(r.Left * 1000, r.Top * 1000, r.Width() * 1000, r.Height() * 1000);
        b->Brush()->SetColor(RGB(uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 13)));
        ++i;
    }
    for (const TRect& r : TheLayout().texts) {
        auto* t = panel->CreateControl<TVelaText>(r.Left * 1000, r.Top * 1000, r.Width() * 1000, r.Height() * 1000);
        t->SetText("Cell text");
    }
    return panel;
}


// VELA_BENCH_PNG=<folder> keeps the last frame of each side as a PNG there, to look at.
std::string PngPath(const char* name)
{
    const char* dir = std::getenv("VELA_BENCH_PNG");
    return dir && *dir ? std::string(dir) + "/" + name : std::string();
}

void BM_VelartFullRepaint(benchmark::State& state)
{
    auto panel = MakePanel();
    TBitmap bmp(kW, kH);
    // The first paint loads the fonts; a window has done that long before it scrolls or repaints.
    panel->PaintTo(&bmp.Canvas(), Rect(0, 0, kW, kH), {0, 0}, 100, nullptr, false, false, false, false);
    for (auto _ : state)
        panel->PaintTo(&bmp.Canvas(), Rect(0, 0, kW, kH), {0, 0}, 100, nullptr, false, false, false, false);
    if (std::string png = PngPath("view_ours.png"); !png.empty())
        SaveBitmapAsPng(bmp, png);
}

// The text shape's default font: Arial with an 11-pixel character height, unhinted and without
// kerning, as the document draws it.
QFont TextFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QColor BoxColor(int i) { return QColor(uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 13)); }

// What a program drawing the scene itself would do: one painter, a fill and an outline per box
// (Qt's outline of a w x h rectangle inks (w + 1) x (h + 1): it is given w - 1 x h - 1), a text
// at each text's top-left.
void BM_QPainterLoop(benchmark::State& state)
{
    EnsureGuiApplication();
    const QFont font = TextFont();
    const QString text = QStringLiteral("Cell text");
    const qreal ascent = QFontMetricsF(font).ascent();
    QImage img(kW, kH, QImage::Format_RGB32);
    auto paint = [&] {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 0));
        int i = 0;
        for (const TRect& r : TheLayout().boxes) {
            p.setBrush(BoxColor(i++));
            p.drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
        }
        p.setFont(font);
        for (const TRect& r : TheLayout().texts)
            p.drawText(QPointF(r.Left, r.Top + ascent), text);
    };
    paint();
    for (auto _ : state)
        paint();
    if (std::string png = PngPath("view_qpainter.png"); !png.empty())
        img.save(QString::fromStdString(png), "PNG");
}

void BM_QGraphicsSceneRender(benchmark::State& state)
{
    EnsureGuiApplication();
    QGraphicsScene scene(0, 0, kW, kH);
    int i = 0;
    // The same pixels as the document: a one-pixel outline of a w x h box inks w x h pixels
    // there, while Qt's outline of a w x h rectangle inks (w + 1) x (h + 1).
    for (const TRect& r : TheLayout().boxes) {
        auto* item = scene.addRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1, QPen(Qt::black), QBrush(BoxColor(i)));
        (void)item;
        ++i;
    }
    const QFont font = TextFont();
    for (const TRect& r : TheLayout().texts) {
        auto* t = scene.addSimpleText("Cell text", font);
        t->setPos(r.Left, r.Top);
    }
    QImage img(kW, kH, QImage::Format_RGB32);
    {
        QPainter p(&img);
        scene.render(&p, QRectF(0, 0, kW, kH), QRectF(0, 0, kW, kH));
    }
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        scene.render(&p, QRectF(0, 0, kW, kH), QRectF(0, 0, kW, kH));
    }
    if (std::string png = PngPath("view_peer.png"); !png.empty())
        img.save(QString::fromStdString(png), "PNG");
}

void BM_VelartScrollStrip(benchmark::State& state)
{
    auto panel = MakePanel();
    TBitmap bmp(kW, 10);
    panel->PaintTo(&bmp.Canvas(), Rect(0, 0, kW, 10), {0, 0}, 100, nullptr, false, false, false, false);
    int y = 0;
    for (auto _ : state) {
        // The strip a scroll by 10 pixels uncovers.
        panel->PaintTo(&bmp.Canvas(), Rect(0, 0, kW, 10), {0, y}, 100, nullptr, false, false, false, false);
        y = (y + 10) % (kH - 10);
    }
}

// One frame of scrolling a window by 10 pixels: the window moves the pixels it shows, the view
// paints the uncovered strip into its off-screen bitmap and copies it in. The document is
// taller than the window; each frame scrolls 10 pixels down, or up once the end is reached.
void BM_VelartScrollWindow(benchmark::State& state)
{
    auto panel = MakePanel();
    double paintedPixels = 0;
    int paints = 0;
    panel->OnPaintScheme = [&](TVelaPanel* p, TCanvas*, TVelaCustomScheme* scheme, bool, bool) {
        if (scheme) {
            paintedPixels += double(p->View().CurrentPaintRect().Width()) * p->View().CurrentPaintRect().Height();
            ++paints;
        }
    };
    panel->CreateWindowIn(nullptr);
    panel->SetClientSize(kW, kH - 180);
    panel->UpdateScrollBars();
    auto* area = static_cast<QAbstractScrollArea*>(panel->Widget());
    area->viewport()->repaint();
    QCoreApplication::processEvents();
    const int last = area->verticalScrollBar()->maximum();
    int step = 10;
    paintedPixels = 0;
    paints = 0;
    for (auto _ : state) {
        int pos = panel->ScrollPos(false);
        if (pos + step > last || pos + step < 0)
            step = -step;
        panel->SetScrollPos(false, pos + step);
        QCoreApplication::processEvents();
    }
    state.counters["painted_px_per_frame"] = paints ? paintedPixels / double(state.iterations()) : 0;
    state.counters["paints_per_frame"] = double(paints) / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_VelartFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QGraphicsSceneRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelartScrollStrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VelartScrollWindow)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_VelartFullRepaint"), loop = reporter.Time("BM_QPainterLoop"),
                 scene = reporter.Time("BM_QGraphicsSceneRender");
    benchmark::Shutdown();
    TMeasureLines lines;
    // The headline: the faster of the two peers.
    if (loop > 0 && (scene <= 0 || loop <= scene))
        lines.Add("full repaint", ours, "plain QPainter loop (the faster peer)", loop, "ms", "<= 0.6");
    else
        lines.Add("full repaint", ours, "QGraphicsScene (the faster peer)", scene, "ms", "<= 0.6");
    lines.Add("full repaint", ours, "QGraphicsScene", scene, "ms");
    lines.Add("10-pixel scroll strip", reporter.Time("BM_VelartScrollStrip") / 1000, "our full repaint of the scene",
              ours, "ms", "<= 0.02");
    lines.Print();
    return 0;
}
