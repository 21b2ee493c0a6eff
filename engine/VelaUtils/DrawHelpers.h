// Drawing helpers shared by the graphic properties and the shapes: clipping that hands back the
// previous clip, the region of a bitmap's opaque pixels, and the gradient and bitmap fills.
#pragma once

#include "platform/Graphics.h"

#include <memory>

enum TGradientStyle { gsHorizontal, gsVertical, gsSquare, gsElliptic, gsTopLeft, gsTopRight, gsBottomLeft, gsBottomRight };
enum TBitmapDisplay { bdCenter, bdTile, bdStretch };

// Copies of a tile bitmap side by side, kept by a brush between paints.
struct TTileCache {
    std::unique_ptr<TBitmap> Handle;
    int32_t Width = 0;
    int32_t Height = 0;
    void Clear()
    {
        Handle.reset();
        Width = Height = 0;
    }
};

// Both return the canvas's previous clip region (nullptr: there was none), to be put back with
// SelectClipRgn when the caller is done.
std::unique_ptr<TRegion> IntersectClipRgn(TCanvas& canvas, const TRegion& rgn);
// Clips to the canvas's closed path; without a previous clip a path that gives no region clips
// everything away.
std::unique_ptr<TRegion> IntersectClipPath(TCanvas& canvas);

// Puts the previous clip back when it goes out of scope, also on exceptions.
class TClipRestorer {
public:
    TClipRestorer(TCanvas& canvas, std::unique_ptr<TRegion> previous) : FCanvas(canvas), FPrevious(std::move(previous)) {}
    ~TClipRestorer() { FCanvas.SelectClipRgn(FPrevious.get()); }
    TClipRestorer(const TClipRestorer&) = delete;
    TClipRestorer& operator=(const TClipRestorer&) = delete;

private:
    TCanvas& FCanvas;
    std::unique_ptr<TRegion> FPrevious;
};

// The pixels of the canvas's bitmap area (srcX, srcY, w x h) that differ from the transparent
// colour, as a region scaled to destRect; nullptr when there are none.
std::unique_ptr<TRegion> CreateTransparentRgn(TCanvas& canvas, int w, int h, TColor transparentColor,
                                              const TRect& destRect, int srcX = 0, int srcY = 0);
// rgn := rgn AND the opaque pixels of bitmap placed in destRect.
void AddBitmapMaskRgn(TBitmap& bitmap, const TRect& destRect, TRegion& rgn);

void PaintGradient(TCanvas& canvas, const TRect& r, TGradientStyle style, TColor beginColor, TColor endColor,
                   TPenMode penMode);
void PaintBitmap(TCanvas& canvas, const TRect& r, const TRect& clipRect, TBitmap* bitmap, TBitmapDisplay display,
                 TTileCache* cache, int scale, bool clipMasked);
