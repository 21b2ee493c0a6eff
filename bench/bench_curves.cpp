// Curves: a full repaint at 1920 x 1080 of 1 000 open curves (ten cubic segments each, a 2-pixel
// pen, a circle at the start and a filled arrow at the end), 200 closed filled curves, 200 filled
// pies and 200 filled hexagons, beside the same paths, symbols, pies and polygons drawn by QPainter
// (drawPath, drawPie, drawPolygon) into a QImage of the same size and format (the peer); the
// curves alone and the pies and hexagons alone are timed apart, each beside its peer. And a
// mouse move over the same scene with the pointer on empty canvas, where every shape is
// hit-tested.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaControls/Curve.h"
#include "VelaControls/Ellipse.h"
#include "VelaControls/LineCaps.h"
#include "VelaControls/RegularPolygon.h"
#include "VelaPath/RegularPolygon.h"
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

// The shapes are kept within kW x kH, so the strip from y = 1080 to 1179 stays free for the mouse
// benchmark. The repaints cover only the first kH rows.
const int kW = 1920, kH = 1080, kStrip = 100;  // the empty strip below the curves
int OpenCurves() { return BenchTiny() ? 50 : 1000; }
int ClosedCurves() { return BenchTiny() ? 10 : 200; }
int Pies() { return BenchTiny() ? 10 : 200; }
int Hexagons() { return BenchTiny() ? 10 : 200; }
const int kSegments = 10;

// Points and Types run in parallel, one type per point. An open curve holds a start node and then
// two controls and a node per segment; a closed one holds a node and two controls per segment and
// does not repeat its first node at the end.
struct TCurveShape {
    TPointArray Points;  // pixels
    TPointTypeArray Types;
    TColor Color = 0;
};

// An open run of ten cubic segments going right, and closed blobs of four.
const std::vector<TCurveShape>& Shapes()
{
    // Built once, on first use, from a fixed seed, so our panel and the QPainter peer draw exactly
    // the same curves. The order of the random draws is part of the scene: an added draw changes
    // every shape after it.
    static std::vector<TCurveShape> shapes = [] {
        std::vector<TCurveShape> v;
        std::mt19937 rng(11);
        // A run starts at x = 1590 at most and takes ten steps of up to 30 pixels, so it ends by
        // 1890, inside the 1920-pixel width.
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
                // The two controls sit a third of the step in from each end. With dx = 24 they are
                // 8 pixels right of p and 8 pixels left of n. Their heights may go 10 pixels
                // nearer the edge than the nodes' may.
                s.Points.push_back({p.X + dx / 3, std::clamp(p.Y + wave(rng), 10, kH - 10)});
                s.Points.push_back({n.X - dx / 3, std::clamp(n.Y + wave(rng), 10, kH - 10)});
                s.Points.push_back(n);
                // Only the tenth segment ends in ptEndNode, so an open curve has 1 + 3 * 10 = 31
                // points and its last type is a node.
                s.Types.insert(s.Types.end(), {ptControl, ptControl, k + 1 == kSegments ? ptEndNode : ptNode});
                p = n;
            }
            // Clearing the top bit of each channel keeps it at 127 or below, so the open curves
            // are dark against the background.
            s.Color = colour(rng) & 0x7F7F7F;
            v.push_back(std::move(s));
        }
        // The largest radius is 40 * 130 / 100 = 52, less than the 60-pixel margin of the centre,
        // so no blob leaves the page.
        std::uniform_int_distribution<int> cx(60, kW - 60), cy(60, kH - 60), radius(15, 40), wobble(70, 130);
        for (int i = 0; i < ClosedCurves(); ++i) {
            TCurveShape s;
            const TPoint c{cx(rng), cy(rng)};
            const int r = radius(rng);
            TPoint nodes[4];
            int radii[4];
            for (int k = 0; k < 4; ++k) {
                // Integer division rounds down: 15 * 70 / 100 gives 10.
                radii[k] = r * wobble(rng) / 100;
                const double a = k * M_PI / 2;
                // The four nodes stand at quarter turns round the centre: right, below, left and
                // above, as y grows downwards.
                nodes[k] = {c.X + int(std::lround(radii[k] * std::cos(a))), c.Y + int(std::lround(radii[k] * std::sin(a)))};
            }
            for (int k = 0; k < 4; ++k) {
                const TPoint a = nodes[k], b = nodes[(k + 1) % 4];
                // ta and tb are the tangent directions at the two ends of the quarter, the second
                // pointing back along the curve. For k = 0 they are 90 and 0 degrees. At a shared
                // node the incoming and outgoing handles are opposite and equally long, so the
                // outline has no corner there apart from rounding.
                const double ta = k * M_PI / 2 + M_PI / 2, tb = (k + 1) * M_PI / 2 - M_PI / 2;
                // A handle of about 0.55 of the radius makes a cubic segment follow a quarter
                // circle closely.
                const double la = radii[k] * 0.55, lb = radii[(k + 1) % 4] * 0.55;
                s.Points.push_back(a);
                s.Points.push_back({a.X + int(std::lround(la * std::cos(ta))), a.Y + int(std::lround(la * std::sin(ta)))});
                s.Points.push_back({b.X + int(std::lround(lb * std::cos(tb))), b.Y + int(std::lround(lb * std::sin(tb)))});
                // The end-and-close mark goes on the fourth node, but its two controls still
                // follow, so the list of 12 points ends in ptControl. PeerShapes recognises a
                // closed curve by that.
                s.Types.insert(s.Types.end(), {k == 3 ? ptEndNodeClose : ptNode, ptControl, ptControl});
            }
            // Setting bit 6 of each channel keeps it at 64 or above, so a fill never comes near
            // the black of its outline.
            s.Color = colour(rng) | 0x404040;
            v.push_back(std::move(s));
        }
        return v;
    }();
    return shapes;
}

// Pies (a full ellipse in pixels and two angles in thousandths of a degree) and hexagons (a box
// in pixels and a turn in degrees).
struct TPieShape {
    TRect Full;
    int32_t Begin = 0, End = 0;
    TColor Color = 0;
};
struct THexagonShape {
    TRect Box;
    int32_t Angle = 0;
    TColor Color = 0;
};

const std::vector<TPieShape>& PieShapes()
{
    static std::vector<TPieShape> v = [] {
        std::vector<TPieShape> r;
        std::mt19937 rng(13);
        std::uniform_int_distribution<int> x(0, kW - 90), y(0, kH - 90), size(20, 80), angle(0, 359), sweep(30, 300);
        std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
        for (int i = 0; i < Pies(); ++i) {
            TPieShape p;
            p.Full = Bounds(x(rng), y(rng), size(rng), size(rng));
            p.Begin = angle(rng) * 1000;
            // The end wraps at a full turn: a begin of 300000 with a sweep of 100 degrees ends at
            // 40000. End may thus be less than Begin, but never equal to it, since the sweep is 30
            // to 300 degrees.
            p.End = (p.Begin + sweep(rng) * 1000) % 360000;
            p.Color = colour(rng) | 0x202020;
            r.push_back(p);
        }
        return r;
    }();
    return v;
}

const std::vector<THexagonShape>& HexagonShapes()
{
    static std::vector<THexagonShape> v = [] {
        std::vector<THexagonShape> r;
        std::mt19937 rng(17);
        // A regular hexagon looks the same after a turn of 60 degrees, so 0 to 59 covers every
        // distinct whole-degree position.
        std::uniform_int_distribution<int> x(0, kW - 90), y(0, kH - 90), size(20, 80), angle(0, 59);
        std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
        for (int i = 0; i < Hexagons(); ++i) {
            THexagonShape h;
            const int side = size(rng);
            h.Box = Bounds(x(rng), y(rng), side, side);
            h.Angle = angle(rng);
            h.Color = colour(rng) | 0x202020;
            r.push_back(h);
        }
        return r;
    }();
    return v;
}

// One pixel at 100 percent is 1000 document units, so a 20-pixel side becomes 20000.
TRect ToDoc(const TRect& r) { return {r.Left * 1000, r.Top * 1000, r.Right * 1000, r.Bottom * 1000}; }

// The whole scene, or only its curves, or only its pies and hexagons (each timed apart as well,
// to show its share).
enum TScene { scWhole, scCurves, scPiesAndHexagons };

// The whole scene passes both this test and the next one; each partial scene passes just one of
// them.
bool HasCurves(TScene scene) { return scene != scPiesAndHexagons; }
bool HasPiesAndHexagons(TScene scene) { return scene != scCurves; }

// Controls are created in the order curves, pies, hexagons, and PeerRepaint draws in the same
// order. Keep the two in step, or overlapping shapes will cover each other differently in the two
// pictures.
std::unique_ptr<TVelaPanel> MakePanel(TScene scene = scWhole)
{
    auto panel = std::make_unique<TVelaPanel>();
    panel->SetDocWidth(kW * 1000);
    panel->SetDocHeight((kH + kStrip) * 1000);
    // The conditional yields a temporary vector, which the range-for keeps alive for the whole
    // loop. A scene without curves simply loops over an empty one.
    for (const TCurveShape& s : HasCurves(scene) ? Shapes() : std::vector<TCurveShape>()) {
        TPointArray doc;
        for (const TPoint& p : s.Points)
            doc.push_back({p.X * 1000, p.Y * 1000});
        // The zero box is only a start; the position and extent come from the points assigned
        // next.
        auto* c = panel->CreateControl<TVelaCurve>(0, 0, 0, 0);
        c->AssignPointsArrays(doc, s.Types);
        // IsSolid is asked after the points are assigned, since it depends on whether they close.
        // Closed curves get only a fill colour and keep their default pen; open ones get the
        // 2-pixel pen and the caps.
        if (c->IsSolid()) {
            c->Brush()->SetColor(s.Color);
        } else {
            c->Pen()->SetWidth(2000);
            c->Pen()->SetColor(s.Color);
            c->BeginCap()->SetCapStyle(lcCircle);
            c->EndCap()->SetCapStyle(lcLongFilledArrow);
        }
    }
    for (const TPieShape& s : HasPiesAndHexagons(scene) ? PieShapes() : std::vector<TPieShape>()) {
        const TRect d = ToDoc(s.Full);
        auto* e = panel->CreateControl<TVelaEllipse>(d.Left, d.Top, d.Width(), d.Height());
        e->Brush()->SetColor(s.Color);
        e->SetBeginAngle(s.Begin);
        e->SetEndAngle(s.End);
    }
    for (const THexagonShape& s : HasPiesAndHexagons(scene) ? HexagonShapes() : std::vector<THexagonShape>()) {
        const TRect d = ToDoc(s.Box);
        auto* h = panel->CreateControl<TVelaRegularPolygon>(d.Left, d.Top, d.Width(), d.Height());
        h->SetSides(6);
        h->SetAngle(s.Angle);
        h->SetHeight(d.Height());  // the box as laid out, whatever the sides did to it
        h->Brush()->SetColor(s.Color);
    }
    return panel;
}

// VELA_BENCH_PNG=<folder> keeps the last frame of each side as a PNG there, to look at.
std::string PngPath(const char* name)
{
    // An unset and an empty variable both give an empty path, and the callers then write no
    // picture.
    const char* dir = std::getenv("VELA_BENCH_PNG");
    return dir && *dir ? std::string(dir) + "/" + name : std::string();
}

// The panel and the bitmap are made before the timed loop and the PNG is written after it, so only
// PaintTo is measured.
void VelartRepaint(benchmark::State& state, TScene scene, const char* png)
{
    auto panel = MakePanel(scene);
    TBitmap bmp(kW, kH);
    for (auto _ : state)
        panel->PaintTo(&bmp.Canvas(), Rect(0, 0, kW, kH), {0, 0}, 100, nullptr, false, false, false, false);
    if (std::string path = PngPath(png); !path.empty())
        SaveBitmapAsPng(bmp, path);
}

void BM_VelartCurvesRepaint(benchmark::State& state) { VelartRepaint(state, scWhole, "curves_ours.png"); }
void BM_VelartCurvesAlone(benchmark::State& state) { VelartRepaint(state, scCurves, "curves_alone_ours.png"); }
void BM_VelartPiesAndHexagons(benchmark::State& state) { VelartRepaint(state, scPiesAndHexagons, "pies_ours.png"); }

QColor ToQt(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The peer's paths: the curves themselves and their symbols, built once, drawn every frame.
struct TPeerShape {
    // Path is filled for every curve, while Start and End stay empty for a closed one.
    QPainterPath Path;
    QPainterPath Start, End;  // the symbols of an open curve
    QColor Color;
    bool Closed;
};

// Needs at least one point, laid out as in TCurveShape.
QPainterPath CurvePath(const TPointArray& p, bool closed)
{
    QPainterPath path;
    path.moveTo(p[0].X, p[0].Y);
    const size_t n = p.size();
    // The closed case lets the loop go one segment further, whose end node is p[0]. With 31 open
    // points i runs 1, 4 ... 28 for ten segments; with 12 closed points it runs 1, 4, 7, 10, and
    // at 10 the missing p[12] is replaced by p[0].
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
        // An open curve ends in a node and a closed one in a control, so the last type tells them
        // apart.
        ps.Closed = s.Types.back() == ptControl;
        ps.Color = ToQt(s.Color);
        if (ps.Closed) {
            ps.Path = CurvePath(s.Points, true);
        } else {
            ps.Path = CurvePath(s.Points, false);
            const TPoint& a = s.Points.front();
            ps.Start.addEllipse(QRectF(a.X - capSize / 2, a.Y - capSize / 2, capSize, capSize));
            TLineCapData arrow;
            // The last control point and the end node give the arrow its direction, which is the
            // curve's tangent at its end.
            BuildLineCap(lcLongFilledArrow, s.Points[s.Points.size() - 2], s.Points.back(), capSize, arrow);
            ps.End.moveTo(arrow.Points[0].X, arrow.Points[0].Y);
            // The symbol's points are joined by straight lines, and closing the subpath below
            // gives an outline that can be filled.
            for (size_t i = 1; i < arrow.Points.size(); ++i)
                ps.End.lineTo(arrow.Points[i].X, arrow.Points[i].Y);
            ps.End.closeSubpath();
        }
        v.push_back(std::move(ps));
    }
    return v;
}

// The hexagons' corners in pixels, as the shape fits them into its box.
std::vector<QPolygon> PeerHexagons()
{
    // The result has one polygon per entry of HexagonShapes, in the same order; PeerRepaint pairs
    // the two lists by index.
    std::vector<QPolygon> v;
    for (const THexagonShape& s : HexagonShapes()) {
        TUnitPolygon u;
        // The corners come from the library's own polygon functions, so the peer is measured on
        // drawing the shape and not on working it out.
        BuildUnitPolygon(6, s.Angle, u);
        TPointArray pts;
        FitPolygon(u, s.Box, pts);
        QPolygon poly;
        for (const TPoint& p : pts)
            poly << QPoint(p.X, p.Y);
        v.push_back(poly);
    }
    return v;
}

// Paths and polygons are converted before the loop, so each timed frame is only the white fill and
// the QPainter calls.
void PeerRepaint(benchmark::State& state, TScene scene, const char* png)
{
    EnsureGuiApplication();
    const std::vector<TPeerShape> shapes = HasCurves(scene) ? PeerShapes() : std::vector<TPeerShape>();
    const std::vector<TPieShape> pies = HasPiesAndHexagons(scene) ? PieShapes() : std::vector<TPieShape>();
    const std::vector<THexagonShape> hexagonShapes = HasPiesAndHexagons(scene) ? HexagonShapes() : std::vector<THexagonShape>();
    // Built for any scene, but only read in step with hexagonShapes, which is empty when the scene
    // has curves alone.
    const std::vector<QPolygon> hexagons = PeerHexagons();
    QImage img(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        // The painter lives for one frame; its destructor ends the painting, so the image is free
        // to be refilled, or saved after the loop.
        QPainter p(&img);
        for (const TPeerShape& s : shapes) {
            if (s.Closed) {
                // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the transformation.
                p.setPen(QPen(Qt::black, 0));
                p.setBrush(s.Color);
                p.drawPath(s.Path);
                continue;
            }
            p.setPen(QPen(s.Color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(s.Path);
            // The curve itself must not be filled, so the brush is switched on only for the circle
            // and the arrow.
            p.setBrush(s.Color);
            p.drawPath(s.Start);
            p.drawPath(s.End);
        }
        // A w x h ellipse of the document covers w - 1 x h - 1 of Qt's; its angles are the
        // ellipse's parameter, as Qt's are.
        p.setPen(QPen(Qt::black, 0));
        for (const TPieShape& s : pies) {
            // Adding a full turn before the remainder undoes the wrap made in PieShapes: from
            // 300000 to 40000 gives a sweep of 100000.
            const int sweep = (s.End - s.Begin + 360000) % 360000;
            p.setBrush(ToQt(s.Color));
            // Qt counts angles in sixteenths of a degree, so 90000 thousandths become 90000 * 16 /
            // 1000 = 1440. The product stays below 6 million, well within 32 bits.
            p.drawPie(QRectF(s.Full.Left, s.Full.Top, s.Full.Width() - 1, s.Full.Height() - 1), s.Begin * 16 / 1000,
                      sweep * 16 / 1000);
        }
        size_t i = 0;
        for (const THexagonShape& s : hexagonShapes) {
            p.setBrush(ToQt(s.Color));
            p.drawPolygon(hexagons[i++]);
        }
    }
    if (std::string path = PngPath(png); !path.empty())
        img.save(QString::fromStdString(path), "PNG");
}

void BM_QPainterDrawPath(benchmark::State& state) { PeerRepaint(state, scWhole, "curves_peer.png"); }
void BM_QPainterCurvesAlone(benchmark::State& state) { PeerRepaint(state, scCurves, "curves_alone_peer.png"); }
void BM_QPainterPiesAndPolygons(benchmark::State& state) { PeerRepaint(state, scPiesAndHexagons, "pies_peer.png"); }

void BM_MouseMoveOverEmptyCanvas(benchmark::State& state)
{
    auto panel = MakePanel();
    std::mt19937 rng(3);
    // The pointer keeps at least 20 pixels below the scene's bottom edge, so pen widths and caps
    // do not reach it.
    std::uniform_int_distribution<int> x(0, kW - 1), y(kH + 20, kH + kStrip - 1);
    // The positions are drawn beforehand, so the random generator is not timed. The count must
    // stay a power of two, because the mask 4095 below is what wraps the index: move 4096 uses
    // position 0 again.
    std::vector<TPoint> pts(4096);
    for (TPoint& p : pts)
        p = {x(rng), y(rng)};
    size_t i = 0;
    for (auto _ : state) {
        const TPoint& p = pts[i++ & 4095];
        panel->DoMouseMove(0, p.X, p.Y);
    }
    // Checks the premise after the last move: if a control is under the pointer, the benchmark is
    // reported as an error instead of giving a misleading time.
    if (panel->MouseControl() != nullptr)
        state.SkipWithError("the strip below the curves should be empty");
}

}  // namespace

// The function names registered here are the keys main looks up, and the units should agree with
// the "ms" and "us" printed there.
BENCHMARK(BM_VelartCurvesRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelartCurvesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterCurvesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelartPiesAndHexagons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPiesAndPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseMoveOverEmptyCanvas)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Done before any benchmark runs, as MakePanel creates panels and controls.
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (const double move = reporter.Time("BM_MouseMoveOverEmptyCanvas"); move > 0)
        std::printf("mouse move over empty canvas: %.1f us per move (goal < 100)\n", move);
    TMeasureLines lines;
    // Each of our three scenes is set beside the peer run of the same scene; a ratio is only
    // meaningful within such a pair.
    lines.Add("curves repaint", reporter.Time("BM_VelartCurvesRepaint"), "QPainter drawPath, drawPie, drawPolygon",
              reporter.Time("BM_QPainterDrawPath"), "ms", "< 1");
    lines.Add("curves alone", reporter.Time("BM_VelartCurvesAlone"), "QPainter drawPath",
              reporter.Time("BM_QPainterCurvesAlone"), "ms", "< 1");
    lines.Add("pies and hexagons alone", reporter.Time("BM_VelartPiesAndHexagons"), "QPainter drawPie, drawPolygon",
              reporter.Time("BM_QPainterPiesAndPolygons"), "ms", "< 1");
    lines.Print();
    return 0;
}
