// Curves: a full repaint at 1920 x 1080 of 1 000 open curves (ten cubic segments each, a 2-pixel
// pen, a circle at the start and a filled arrow at the end) and 200 closed filled curves, beside
// the same paths, symbols included, drawn by QPainter::drawPath into a QImage of the same size and
// format (the peer). And a mouse move over the same scene with the pointer on empty canvas, where
// every curve is hit-tested.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaControls/Curve.h"
#include "VelaControls/LineCaps.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "Velart.h"
#include "platform/GuiApp.h"
#include "platform/graphics/PngExport.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int kW = 1920, kH = 1080, kStrip = 100;  // the empty strip below the curves
int OpenCurves() { return BenchTiny() ? 50 : 1000; }
int ClosedCurves() { return BenchTiny() ? 10 : 200; }
const int kSegments = 10;

struct TCurveShape {
    TPointArray Points;  // pixels
    TPointTypeArray Types;
    TColor Color = 0;
};

// An open run of ten cubic segments going right, and closed blobs of four.
const std::vector<TCurveShape>& Shapes()
{
    static std::vector<TCurveShape> shapes = [] {
        std::vector<TCurveShape> v;
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> x0(10, kW - 330), y0(60, kH - 60), step(15, 30), wave(-40, 40);
        std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
        for (int i = 0; i < OpenCurves(); ++i) {
            TCurveShape s;
            TPoint p{x0(rng), y0(rng)};
            s.Points.push_back(p);
            s.Types.push_back(ptNode);
            for (int k = 0; k < kSegments; ++k) {
                const int dx = step(rng);
                TPoint n{p.X + dx, std::clamp(p.Y + wave(rng), 20, kH - 20)};
                s.Points.push_back({p.X + dx / 3, std::clamp(p.Y + wave(rng), 10, kH - 10)});
                s.Points.push_back({n.X - dx / 3, std::clamp(n.Y + wave(rng), 10, kH - 10)});
                s.Points.push_back(n);
                s.Types.insert(s.Types.end(), {ptControl, ptControl, k + 1 == kSegments ? ptEndNode : ptNode});
                p = n;
            }
            s.Color = colour(rng) & 0x7F7F7F;
            v.push_back(std::move(s));
        }
        std::uniform_int_distribution<int> cx(60, kW - 60), cy(60, kH - 60), radius(15, 40), wobble(70, 130);
        for (int i = 0; i < ClosedCurves(); ++i) {
            TCurveShape s;
            const TPoint c{cx(rng), cy(rng)};
            const int r = radius(rng);
            TPoint nodes[4];
            int radii[4];
            for (int k = 0; k < 4; ++k) {
                radii[k] = r * wobble(rng) / 100;
                const double a = k * M_PI / 2;
                nodes[k] = {c.X + int(std::lround(radii[k] * std::cos(a))), c.Y + int(std::lround(radii[k] * std::sin(a)))};
            }
            for (int k = 0; k < 4; ++k) {
                const TPoint a = nodes[k], b = nodes[(k + 1) % 4];
                const double ta = k * M_PI / 2 + M_PI / 2, tb = (k + 1) * M_PI / 2 - M_PI / 2;
                const double la = radii[k] * 0.55, lb = radii[(k + 1) % 4] * 0.55;
                s.Points.push_back(a);
                s.Points.push_back({a.X + int(std::lround(la * std::cos(ta))), a.Y + int(std::lround(la * std::sin(ta)))});
                s.Points.push_back({b.X + int(std::lround(lb * std::cos(tb))), b.Y + int(std::lround(lb * std::sin(tb)))});
                s.Types.insert(s.Types.end(), {k == 3 ? ptEndNodeClose : ptNode, ptControl, ptControl});
            }
            s.Color = colour(rng) | 0x404040;
            v.push_back(std::move(s));
        }
        return v;
    }();
    return shapes;
}

std::unique_ptr<TVelaPanel> MakePanel()
{
    auto panel = std::make_unique<TVelaPanel>();
    panel->SetDocWidth(kW * 1000);
    panel->SetDocHeight((kH + kStrip) * 1000);
    for (const TCurveShape& s : Shapes()) {
        TPointArray doc;
        for (const TPoint& p : s.Points)
            doc.push_back({p.X * 1000, p.Y * 1000});
        auto* c = panel->CreateControl<TVelaCurve>(0, 0, 0, 0);
        c->AssignPointsArrays(doc, s.Types);
        if (c->IsSolid()) {
            c->Brush()->SetColor(s.Color);
        } else {
            c->Pen()->SetWidth(2000);
            c->Pen()->SetColor(s.Color);
            c->BeginCap()->SetCapStyle(lcCircle);
            c->EndCap()->SetCapStyle(lcLongFilledArrow);
        }
    }
    return panel;
}

// VELA_BENCH_PNG=<folder> keeps the last frame of each side as a PNG there, to look at.
std::string PngPath(const char* name)
{
    const char* dir = std::getenv("VELA_BENCH_PNG");
    return dir && *dir ? std::string(dir) + "/" + name : std::string();
}

void BM_VelartCurvesRepaint(benchmark::State& state)
{
    auto panel = MakePanel();
    TBitmap bmp(kW, kH);
    for (auto _ : state)
        panel->PaintTo(&bmp.Canvas(), Rect(0, 0, kW, kH), {0, 0}, 100, nullptr, false, false, false, false);
    if (std::string png = PngPath("curves_ours.png"); !png.empty())
        SaveBitmapAsPng(bmp, png);
}

QColor ToQt(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The peer's paths: the curves themselves and their symbols, built once, drawn every frame.
struct TPeerShape {
    QPainterPath Path;
    QPainterPath Start, End;  // the symbols of an open curve
    QColor Color;
    bool Closed;
};

QPainterPath CurvePath(const TPointArray& p, bool closed)
{
    QPainterPath path;
    path.moveTo(p[0].X, p[0].Y);
    const size_t n = p.size();
    for (size_t i = 1; i + 2 < n + (closed ? 1 : 0); i += 3) {
        const TPoint& end = i + 2 < n ? p[i + 2] : p[0];
        path.cubicTo(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, end.X, end.Y);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

std::vector<TPeerShape> PeerShapes()
{
    std::vector<TPeerShape> v;
    const int capSize = 10;  // the caps' size for a 2-pixel pen
    for (const TCurveShape& s : Shapes()) {
        TPeerShape ps;
        ps.Closed = s.Types.back() == ptControl;
        ps.Color = ToQt(s.Color);
        if (ps.Closed) {
            ps.Path = CurvePath(s.Points, true);
        } else {
            ps.Path = CurvePath(s.Points, false);
            const TPoint& a = s.Points.front();
            ps.Start.addEllipse(QRectF(a.X - capSize / 2, a.Y - capSize / 2, capSize, capSize));
            TLineCapData arrow;
            BuildLineCap(lcLongFilledArrow, s.Points[s.Points.size() - 2], s.Points.back(), capSize, arrow);
            ps.End.moveTo(arrow.Points[0].X, arrow.Points[0].Y);
            for (size_t i = 1; i < arrow.Points.size(); ++i)
                ps.End.lineTo(arrow.Points[i].X, arrow.Points[i].Y);
            ps.End.closeSubpath();
        }
        v.push_back(std::move(ps));
    }
    return v;
}

void BM_QPainterDrawPath(benchmark::State& state)
{
    EnsureGuiApplication();
    const std::vector<TPeerShape> shapes = PeerShapes();
    QImage img(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        for (const TPeerShape& s : shapes) {
            if (s.Closed) {
                p.setPen(QPen(Qt::black, 0));
                p.setBrush(s.Color);
                p.drawPath(s.Path);
                continue;
            }
            p.setPen(QPen(s.Color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(s.Path);
            p.setBrush(s.Color);
            p.drawPath(s.Start);
            p.drawPath(s.End);
        }
    }
    if (std::string png = PngPath("curves_peer.png"); !png.empty())
        img.save(QString::fromStdString(png), "PNG");
}

void BM_MouseMoveOverEmptyCanvas(benchmark::State& state)
{
    auto panel = MakePanel();
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, kW - 1), y(kH + 20, kH + kStrip - 1);
    std::vector<TPoint> pts(4096);
    for (TPoint& p : pts)
        p = {x(rng), y(rng)};
    size_t i = 0;
    for (auto _ : state) {
        const TPoint& p = pts[i++ & 4095];
        panel->DoMouseMove(0, p.X, p.Y);
    }
    if (panel->MouseControl() != nullptr)
        state.SkipWithError("the strip below the curves should be empty");
}

}  // namespace

BENCHMARK(BM_VelartCurvesRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseMoveOverEmptyCanvas)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_VelartCurvesRepaint"), peer = reporter.Time("BM_QPainterDrawPath");
    if (ours > 0 && peer > 0)
        std::printf("curves repaint: ours / QPainter::drawPath = %.2fx (goal < 1)\n", ours / peer);
    if (const double move = reporter.Time("BM_MouseMoveOverEmptyCanvas"); move > 0)
        std::printf("mouse move over empty canvas: %.1f us per move (goal < 100)\n", move);
    benchmark::Shutdown();
    return 0;
}
