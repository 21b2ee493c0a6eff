// A curve given any path: the input's first bytes choose a scale, the caps and a few edits, the
// rest is the curve's path form. The curve is loaded, painted, hit-tested and edited; nothing may
// crash, hang or leak, and its rectangle must keep holding its points.
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Curve.h"
#include "VelaPath/PathBounds.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "Velart.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeVelart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const int32_t scale = 1 + int32_t((uint32_t(data[0]) << 8 | data[1]) % 50000);
    const int32_t beginCap = -int32_t(data[2] % 20), endCap = -int32_t(data[3] % 20);
    const uint8_t edits = data[4], brush = data[5];
    const int32_t pen = int32_t(data[6]) * 500;
    const int32_t at = data[7];
    std::vector<uint8_t> path(data + 8, data + size);

    TVelaPanel panel;
    auto* c = panel.CreateControl<TVelaCurve>(0, 0, 0, 0);
    c->Props().ByName("PathPoints")->SetPropValue("", TVariant(path));
    c->BeginCap()->SetCapStyle(beginCap);
    c->EndCap()->SetCapStyle(endCap);
    c->Pen()->SetWidth(pen);
    if (brush & 1)
        c->Brush()->SetColor(clRed);
    if (brush & 2)
        c->Brush()->SetMethod(bmGradient);

    const int total = c->PointTotal();
    if (edits & 1)
        c->InsertPointAtNearest({at * 1000, at * 500});
    if (edits & 2)
        c->RemovePointAt(total > 0 ? at % total : 0);
    if (edits & 4)
        c->SetIsSolid(!c->IsSolid());
    if (edits & 8)
        c->TransformTree({{at * 100, at * 300}, 90 * (at % 4), (at & 4) != 0});
    if (edits & 16)
        c->PlaceAt({0, 0, at * 1000 + 1, at * 700 + 1});
    if (edits & 32) {
        // The pieces of a flattening grow with the size of the curves: huge ones are flattened
        // coarsely, so that an input does not turn into a million points to paint and hit-test.
        TRect extent;
        PointArrayBounds(c->Points(), extent);
        const bool huge = int64_t(extent.Right) - extent.Left > (1 << 22) || int64_t(extent.Bottom) - extent.Top > (1 << 22);
        c->FlattenToLines(huge ? 1.0f / 1024 : float(at % 8) / 2);
    }
    if (edits & 64)
        c->DragPoint(total > 0 ? at % total : 0, {at, -at}, nullptr, (at & 1) != 0, (at & 2) != 0);

    // The rectangle holds the path (for a path that walks: a malformed one has no outline), unless
    // its points span more than a rectangle of 32 bits can move them by without saturating.
    TRect hull, bounds;
    PointArrayBounds(c->Points(), hull);
    const bool fits = int64_t(hull.Right) - hull.Left < (int64_t(1) << 30) && int64_t(hull.Bottom) - hull.Top < (int64_t(1) << 30);
    if (fits && PathBounds(c->Points(), c->Types(), bounds, c->PathFigures()) &&
        (bounds.Left < 0 || bounds.Top < 0 || bounds.Right > c->Width() || bounds.Bottom > c->Height())) {
        std::fprintf(stderr, "the rectangle does not hold the path\n");
        std::abort();
    }

    TBitmap bmp(64, 64);
    TVelaPaintContext area = panel.View().GetPaintContext();
    area.PaintRect = {0, 0, 64, 64};
    area.Scale = scale;
    area.OriginX = int32_t(data[2]) - 32;
    area.OriginY = int32_t(data[3]) - 32;
    panel.View().SetPaintContext(area);
    panel.ActiveScheme()->PaintTree(&bmp.Canvas(), 0, 0);
    // A hit test costs the path's straight pieces: a path flattened into a million of them is
    // tested at one point only, so that the time of a run goes to many inputs, not to one.
    const int step = c->PointTotal() > 100000 ? 64 : 21;
    for (int y = 0; y < 64; y += step)
        for (int x = 0; x < 64; x += step)
            c->ContainsPoint(x, y);
    TPoint nearest;
    c->NearestPathPoint({at * 1000, 0}, nearest);
    return 0;
}
