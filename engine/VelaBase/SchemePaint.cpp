// Painting of schemes (layer by layer) and of the grid.
#include "VelaBase/Grid.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/BackgroundProp.h"
#include "VelaUtils/DrawHelpers.h"
#include "VelaUtils/Units.h"
#include "platform/Graphics.h"

#include <cmath>

// Paints back to front: the scheme's own background, the panel's OnPaintScheme handler, the grid,
// then the children. paintX and paintY are document coordinates; only the background rectangle is
// turned into client pixels here, and the children get document positions again.
void TVelaCustomScheme::PaintTree(TCanvas* canvas, int32_t paintX, int32_t paintY)
{
    if (!Visible())
        return;
    TVelaPanel* owner = Owner();
    if (!FNoPaintSelf) {
        TRect r{paintX, paintY, paintX + Width(), paintY + Height()};
        if (owner) {
            r = owner->DocToClientRect(r);
            // A page smaller than the client area is widened evenly about its middle. With a
            // client width of 1001 and r from 300 to 700, Left moves by 601 / 2 = 300 to 0; Right
            // is then taken from Left, giving 1001, so the odd pixel is not lost.
            if (owner->SchemeBkStretch && owner->View().InPaint()) {
                int32_t cw = owner->ClientRect().Width(), ch = owner->ClientRect().Height();
                if (r.Width() < cw) {
                    r.Left -= (cw - r.Width()) / 2;
                    r.Right = r.Left + cw;
                }
                if (r.Height() < ch) {
                    r.Top -= (ch - r.Height()) / 2;
                    r.Bottom = r.Top + ch;
                }
            }
        }
        PaintSelf(canvas, r);
    }
    if (owner && owner->OnPaintScheme)
        owner->OnPaintScheme(owner, canvas, this, false, false);
    if (owner && !owner->View().ForExport() && owner->Grid())
        owner->Grid()->PaintTree(canvas, paintX, paintY);
    if (ChildCount() == 0 || !owner || !owner->Layers() || owner->Layers()->ChildCount() == 0)
        return;
    // The children that may meet the area, in paint order; each still decides for itself. A paint
    // for export measures some shapes otherwise (a text without its screen overhang): it takes
    // every child.
    std::vector<TVelaControl*> controls;
    if (owner->View().ForExport()) {
        TPaintOrder order;
        BuildPaintOrder(order);
        // The outer loop gives the layers from first to last, the inner one a layer's children by
        // rising index. A child whose layer is not among the panel's layers is in no list and so
        // is not exported.
        for (const auto& ref : order.LayerRefs)
            for (int i = ref.First; i >= 0; i = order.Items[size_t(i)].Next)
                controls.push_back(order.Items[size_t(i)].Control);
    } else {
        // The paint area is moved into the scheme's own coordinates, as the children's positions
        // are relative to it. The differences are taken in 64 bits and clamped, so extreme
        // coordinates cannot wrap round.
        const TRect a = owner->View().CurrentPaintDocRect();
        const TRect area{SaturateToInt32(int64_t(a.Left) - paintX), SaturateToInt32(int64_t(a.Top) - paintY),
                         SaturateToInt32(int64_t(a.Right) - paintX), SaturateToInt32(int64_t(a.Bottom) - paintY)};
        FPaintIndex.Meeting(*this, area, controls);
    }
    for (TVelaControl* c : controls)
        c->PaintTree(canvas, SaturateToInt32(int64_t(paintX) + c->Left()), SaturateToInt32(int64_t(paintY) + c->Top()));
}

void TVelaScheme::PaintSelf(TCanvas* canvas, TRect& paintRect)
{
    if (!canvas)
        return;
    TVelaPanel* owner = Owner();
    const int32_t scale = ViewScale();
    // Without a panel there is no current paint area, so the page rectangle serves as the clip.
    const TRect clipRect = owner ? owner->View().CurrentPaintRect() : paintRect;
    // The background stays inside the area being painted.
    TClipRestorer restore(*canvas, IntersectClipRgn(*canvas, TRegion::FromRect(clipRect)));
    const bool deviceFlag2 = owner && owner->View().DeviceFlag2() != 0;
    FBackground->Paint(*canvas, paintRect, FPicture, FBrush, scale, clipRect, deviceFlag2);
}

void TVelaGrid::PaintSelf(TCanvas* canvas, TRect& r)
{
    TVelaPanel* owner = Owner();
    if (!owner || !Visible() || owner->View().ForExport())
        return;
    int32_t scale = owner->Scale();
    // Each line is placed from its number k, not from the line before, so rounding errors do not
    // add up: from 0 with a step of 4.5 the lines fall at 0, 4, 9, 14, 18. The step must be
    // positive or the loop would not end. f keeps the lines off the last pixel when the document
    // frame is shown.
    auto columns = [&](double step, int32_t f) {
        for (int k = 0;; ++k) {
            int32_t x = RoundHalfEven(r.Left + k * step);
            if (x >= r.Right - f)
                break;
            canvas->FillRect({x, r.Top, x + 1, r.Bottom});
        }
    };
    auto rows = [&](double step, int32_t f) {
        for (int k = 0;; ++k) {
            int32_t y = RoundHalfEven(r.Top + k * step);
            if (y >= r.Bottom - f)
                break;
            canvas->FillRect({r.Left, y, r.Right, y + 1});
        }
    };
    canvas->Brush.Style = bsSolid;
    // The step is scale / 100 pixels, so from 400 up these lines are at least 4 pixels apart.
    if (FShowPixGrid && scale >= 400) {
        canvas->Brush.Color = FPixColor;
        int32_t f = owner->ShowDocFrame ? 1 : 0;
        columns(scale / 100.0, f);
        rows(scale / 100.0, f);
    }
    // Besides turning the grid off, this keeps a size of zero from the doubling loops below, which
    // could then never reach 4.
    if (FHorzSize < 2 || FVertSize < 2 || FGridColor == clNone)
        return;
    canvas->Brush.Color = FGridColor;
    double k = double(scale) / kScaleDivisor;
    double sx = k * FHorzSize, sy = k * FVertSize;
    // A grid too fine to see is thinned by doubling, each axis for itself: 1.5 becomes 3, then 6.
    // The lines that remain still lie on true grid positions.
    while (sx < 4)
        sx *= 2;
    while (sy < 4)
        sy *= 2;
    if (FGridStyle == gsLines) {
        columns(sx, 0);
        rows(sy, 0);
        return;
    }
    // Any style but lines gives one dot at each crossing. Unlike the lines, dots may fall on Right
    // and Bottom themselves.
    for (int j = 0;; ++j) {
        int32_t y = RoundHalfEven(r.Top + j * sy);
        if (y > r.Bottom)
            break;
        for (int i = 0;; ++i) {
            int32_t x = RoundHalfEven(r.Left + i * sx);
            if (x > r.Right)
                break;
            canvas->SetPixel(x, y, FGridColor);
        }
    }
}
