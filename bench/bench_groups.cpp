// Groups and clones. One drag step of a group of 10 000 boxes, moving it and moving and resizing
// it (from the drag's resize snapshot), each beside a floor doing the same work without the group:
// the move beside one box placed at its next rectangle (a group moves by its own bounds alone, its
// members lie relative to it); the resize beside the 10 000 boxes each scaled from its rectangle at
// the snapshot into the new group rectangle and placed there, one by one. And a full repaint of
// 1 000 clones of one 50-box group beside the 50 000 boxes painted directly at the same places.
#include "BenchUtil.h"
#include "VelaBase/Clone.h"
#include "VelaBase/Group.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "Velart.h"
#include "platform/graphics/PngExport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

int Boxes() { return BenchTiny() ? 100 : 10000; }
int Clones() { return BenchTiny() ? 20 : 1000; }
const int kGroupShapes = 50;
const int kW = 1920, kH = 1080;

// The boxes of a drag: a square grid of 10 x 10 pixel boxes, 2 pixels apart.
TRect DragBox(int i)
{
    const int perRow = 100;
    return Bounds((i % perRow) * 12000, (i / perRow) * 12000, 10000, 10000);
}

TVelaBox* AddBox(TVelaPanel& panel, TVelaControl* parent, const TRect& page, TColor color)
{
    auto* box = TVelaControl::Create<TVelaBox>(&panel, parent, panel.ActiveLayer());
    box->PlaceAt(page);
    box->Brush()->SetColor(color);
    return box;
}

struct TDragDocument {
    TVelaPanel Panel;
    TVelaGroup* Group = nullptr;
    std::vector<TVelaBox*> Loose;

    explicit TDragDocument(bool grouped)
    {
        TVelaControl* parent = Panel.ActiveScheme();
        if (grouped) {
            Group = TVelaControl::Create<TVelaGroup>(&Panel, parent, Panel.ActiveLayer());
            parent = Group;
        }
        // The members come in under a locked fit, as the group command brings them.
        std::unique_ptr<TControlGroupFitLock> fit;
        if (Group)
            fit = std::make_unique<TControlGroupFitLock>(*Group);
        for (int i = 0; i < Boxes(); ++i) {
            TVelaBox* b = AddBox(Panel, parent, DragBox(i), RGB(uint8_t(i * 37), 90, 160));
            if (!grouped)
                Loose.push_back(b);
        }
    }
};

// Each step moves by 1000 units, to and fro, as a drag does.
void BM_GroupMoveStep(benchmark::State& state)
{
    TDragDocument doc(true);
    int step = 0;
    for (auto _ : state) {
        const int32_t d = (step++ % 2) ? -1000 : 1000;
        doc.Group->PlaceAt(OffsetRect(doc.Group->DocRect(), d, d));
    }
}

// The same work as the group's move: one control placed at its next rectangle.
void BM_OneBoxPlaceFloor(benchmark::State& state)
{
    TDragDocument doc(false);
    TVelaBox* box = doc.Loose.front();
    int step = 0;
    for (auto _ : state) {
        const int32_t d = (step++ % 2) ? -1000 : 1000;
        box->PlaceAt(OffsetRect(box->DocRect(), d, d));
    }
}

// The rectangle of one resize step: the group moves by 1000 and grows or shrinks by a tenth.
TRect ResizeStep(const TRect& start, int step)
{
    const int32_t d = (step % 2) ? 0 : 1000;
    const int32_t w = start.Width() + ((step % 2) ? 0 : start.Width() / 10);
    const int32_t h = start.Height() + ((step % 2) ? 0 : start.Height() / 10);
    return Bounds(start.Left + d, start.Top + d, w, h);
}

void BM_GroupMoveResizeStep(benchmark::State& state)
{
    TDragDocument doc(true);
    const TRect start = doc.Group->DocRect();
    // The drag holds the snapshot from its first step to its last.
    doc.Group->BeginResizeSnapshot(start.TopLeft());
    int step = 0;
    for (auto _ : state)
        doc.Group->PlaceAt(ResizeStep(start, step++));
    doc.Group->EndResizeSnapshot();
}

// The same work as the group's resize step: each box's rectangle at the snapshot scaled into the
// new group rectangle, and the box placed there.
void BM_BoxesScaleAndPlaceFloor(benchmark::State& state)
{
    TDragDocument doc(false);
    const TRect start = Bounds(0, 0, 1200000 - 2000, ((Boxes() + 99) / 100) * 12000 - 2000);
    std::vector<TRect> snapshot;
    for (TVelaBox* b : doc.Loose)
        snapshot.push_back(b->DocRect());
    int step = 0;
    for (auto _ : state) {
        const TRect n = ResizeStep(start, step++);
        const double kx = double(n.Width()) / start.Width(), ky = double(n.Height()) / start.Height();
        for (size_t i = 0; i < doc.Loose.size(); ++i) {
            const TRect& r = snapshot[i];
            doc.Loose[i]->PlaceAt({n.Left + int32_t(std::lround((r.Left - start.Left) * kx)),
                                   n.Top + int32_t(std::lround((r.Top - start.Top) * ky)),
                                   n.Left + int32_t(std::lround((r.Right - start.Left) * kx)),
                                   n.Top + int32_t(std::lround((r.Bottom - start.Top) * ky))});
        }
    }
}

// --- clones --------------------------------------------------------------------------------------

// The 50 boxes of the group: 5 rows of 10, each 3 x 4 pixels, in a 40 x 30 pixel cell.
TRect GroupShape(int i) { return Bounds((i % 10) * 4000, (i / 10) * 6000, 3000, 4000); }

// Where clone i (or copy i of the 50 boxes) stands: 40 columns of 48 pixels, rows of 43.
TPoint CellAt(int i) { return {(i % 40) * 48000, (i / 40) * 43000}; }

std::unique_ptr<TVelaPanel> MakePanel()
{
    auto panel = std::make_unique<TVelaPanel>();
    panel->SetDocWidth(kW * 1000);
    panel->SetDocHeight(kH * 1000);
    panel->ShowDocFrame = false;
    panel->Grid()->SetVisible(false);
    return panel;
}

std::unique_ptr<TVelaPanel> ClonesPanel()
{
    auto panel = MakePanel();
    // The source lies on a page of its own, which is not shown.
    auto* templates = TVelaControl::Create<TVelaScheme>(panel.get(), panel->Schemes(), nullptr);
    auto* group = TVelaControl::Create<TVelaGroup>(panel.get(), templates, panel->ActiveLayer());
    {
        TControlGroupFitLock fit(*group);
        for (int i = 0; i < kGroupShapes; ++i)
            AddBox(*panel, group, GroupShape(i), RGB(uint8_t(i * 5), 120, uint8_t(255 - i * 5)));
    }
    for (int i = 0; i < Clones(); ++i) {
        const TPoint p = CellAt(i);
        auto* clone = panel->CreateControl<TVelaClone>(p.X, p.Y, 1000, 1000);
        clone->SetSource(group);
    }
    return panel;
}

std::unique_ptr<TVelaPanel> ShapesPanel()
{
    auto panel = MakePanel();
    for (int c = 0; c < Clones(); ++c) {
        const TPoint p = CellAt(c);
        for (int i = 0; i < kGroupShapes; ++i)
            AddBox(*panel, panel->ActiveScheme(), OffsetRect(GroupShape(i), p.X, p.Y),
                   RGB(uint8_t(i * 5), 120, uint8_t(255 - i * 5)));
    }
    return panel;
}

void Repaint(TVelaPanel& panel, TBitmap& bmp)
{
    panel.PaintTo(&bmp.Canvas(), Rect(0, 0, kW, kH), {0, 0}, 100, nullptr, false, false, false, false);
}

// VELA_BENCH_PNG=<folder> keeps the last frame of each side as a PNG there, to look at.
void KeepFrame(const TBitmap& bmp, const char* name)
{
    if (const char* dir = std::getenv("VELA_BENCH_PNG"); dir && *dir)
        SaveBitmapAsPng(bmp, std::string(dir) + "/" + name);
}

void BM_PaintClones(benchmark::State& state)
{
    auto panel = ClonesPanel();
    TBitmap bmp(kW, kH);
    Repaint(*panel, bmp);  // the first paint loads what painting needs
    for (auto _ : state)
        Repaint(*panel, bmp);
    KeepFrame(bmp, "groups_clones.png");
}

void BM_PaintShapesDirectly(benchmark::State& state)
{
    auto panel = ShapesPanel();
    TBitmap bmp(kW, kH);
    Repaint(*panel, bmp);
    for (auto _ : state)
        Repaint(*panel, bmp);
    KeepFrame(bmp, "groups_shapes.png");
}

}  // namespace

BENCHMARK(BM_GroupMoveStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneBoxPlaceFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupMoveResizeStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxesScaleAndPlaceFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintClones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintShapesDirectly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    TMeasureLines lines;
    lines.Add("group move step", reporter.Time("BM_GroupMoveStep"), "one box placed (floor)",
              reporter.Time("BM_OneBoxPlaceFloor"), "us", "<= 1.2");
    lines.Add("group move and resize step", reporter.Time("BM_GroupMoveResizeStep"),
              "the boxes scaled from the snapshot and placed one by one (floor)",
              reporter.Time("BM_BoxesScaleAndPlaceFloor"), "us", "<= 1.2");
    lines.Add("repaint of 1000 clones of a 50-box group", reporter.Time("BM_PaintClones"),
              "the same boxes painted directly", reporter.Time("BM_PaintShapesDirectly"), "ms", "<= 1.5");
    lines.Print();
    benchmark::Shutdown();
    return 0;
}
