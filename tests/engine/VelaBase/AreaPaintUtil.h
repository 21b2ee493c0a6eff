// Painting one area of a panel's view on its own, and comparing it with the same area of a
// whole paint: the tests that check that an area paints exactly what the whole paint has there.
#pragma once

#include "VelaBase/Panel.h"
#include "platform/Graphics.h"

#include <memory>

// The view's area r (client pixels) painted alone at scale on white.
inline std::unique_ptr<TBitmap> PaintArea(TVelaPanel& panel, const TRect& r, int32_t scale = 100)
{
    auto b = std::make_unique<TBitmap>(r.Width(), r.Height());
    b->Fill(0x00FFFFFF);
    panel.PaintTo(&b->Canvas(), {0, 0, r.Width(), r.Height()}, {r.Left, r.Top}, scale, nullptr, true, false, false,
                  false);
    return b;
}

// The first pixel where part differs from whole's r, or (-1, -1).
inline TPoint FirstDifference(const TBitmap& part, const TBitmap& whole, const TRect& r)
{
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            if (part.Pixel(x, y) != whole.Pixel(r.Left + x, r.Top + y))
                return {x, y};
    return {-1, -1};
}
