#include "VelaUtils/DrawHelpers.h"

#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cstdlib>

// Narrows the clip to its overlap with rgn and returns the old one; a null result means that there
// was none, not that the call failed. The work is done on a copy, so rgn stays unchanged.
std::unique_ptr<TRegion> IntersectClipRgn(TCanvas& canvas, const TRegion& rgn)
{
    std::unique_ptr<TRegion> previous = canvas.GetClipRgn();
    TRegion clip(rgn);
    if (previous)
        clip.Combine(*previous, RGN_AND);
    canvas.SelectClipRgn(&clip);
    return previous;
}

std::unique_ptr<TRegion> IntersectClipPath(TCanvas& canvas)
{
    std::unique_ptr<TRegion> previous = canvas.GetClipRgn();
    // If no clip could be made from the path and none was set before, an empty region is selected.
    // Otherwise the drawing that follows would be unclipped instead of hidden.
    if (!canvas.SelectClipPath(RGN_AND) && !previous) {
        TRegion none;
        canvas.SelectClipRgn(&none);
    }
    return previous;
}

// Collects each row's runs of opaque pixels as rectangles one pixel high, scales them to
// destRect's size and moves them to its corner. Null means an empty area, no bitmap or nothing
// opaque, so callers must treat it as an empty region and not as no clip.
std::unique_ptr<TRegion> CreateTransparentRgn(TCanvas& canvas, int w, int h, TColor transparentColor,
                                              const TRect& destRect, int srcX, int srcY)
{
    TBitmap* bmp = canvas.Bitmap();
    if (w <= 0 || h <= 0 || !bmp)
        return nullptr;
    const uint32_t key = ColorToPixel(transparentColor);
    std::vector<TRect> rects;
    for (int y = 0; y < h; ++y) {
        int sy = y + srcY;
        if (sy < 0 || sy >= bmp->Height())
            continue;
        const uint32_t* row = bmp->ScanLine(sy);
        // Pixels outside the bitmap count as transparent. The top byte is masked off, so just the
        // colour bits are compared with the key.
        auto opaque = [&](int x) {
            int sx = x + srcX;
            return sx >= 0 && sx < bmp->Width() && (row[sx] & 0xFFFFFFu) != key;
        };
        int x = 0;
        while (x < w) {
            while (x < w && !opaque(x))
                ++x;
            // Right edges are exclusive: if only pixels 1 and 2 of row y are opaque, the run is
            // {1, y, 3, y + 1}. The run is empty when the rest of the row was transparent.
            int x1 = x;
            while (x < w && opaque(x))
                ++x;
            if (x > x1)
                rects.push_back({x1, y, x, y + 1});
        }
    }
    if (rects.empty())
        return nullptr;
    const int dw = destRect.Width(), dh = destRect.Height();
    if (dw != w || dh != h) {
        // Edges are scaled, not widths, so that runs which touch still touch afterwards. Doubling
        // the width turns 1..3 into 2..6; halving it turns 0..1 into 0..0, so a thin run can
        // vanish.
        const double kx = double(dw) / w, ky = double(dh) / h;
        for (TRect& r : rects)
            r = {RoundHalfEven(r.Left * kx), RoundHalfEven(r.Top * ky), RoundHalfEven(r.Right * kx),
                 RoundHalfEven(r.Bottom * ky)};
    }
    auto rgn = std::make_unique<TRegion>(TRegion::FromRects(rects));
    rgn->Offset(destRect.Left, destRect.Top);
    return rgn;
}

// This narrows rgn to the bitmap's opaque area within destRect; it doesn't enlarge it. A bitmap
// with nothing opaque leaves rgn empty.
void AddBitmapMaskRgn(TBitmap& bitmap, const TRect& destRect, TRegion& rgn)
{
    std::unique_ptr<TRegion> mask =
        CreateTransparentRgn(bitmap.Canvas(), bitmap.Width(), bitmap.Height(), bitmap.TransparentColor(), destRect);
    if (mask)
        rgn.Combine(*mask, RGN_AND);
    else
        rgn = TRegion();
}

void PaintGradient(TCanvas& canvas, const TRect& r, TGradientStyle style, TColor beginColor, TColor endColor,
                   TPenMode penMode)
{
    if (IsRectEmpty(r))
        return;
    const int w = r.Width(), h = r.Height(), m = std::max(w, h);
    const bool corner = style >= gsTopLeft;
    TColor c1 = ColorToRGB(corner ? endColor : beginColor), c2 = ColorToRGB(corner ? beginColor : endColor);
    const int dr = GetRValue(c2) - GetRValue(c1), dg = GetGValue(c2) - GetGValue(c1), db = GetBValue(c2) - GetBValue(c1);
    int n = std::max({std::abs(dr), std::abs(dg), std::abs(db), 1});
    switch (style) {
    case gsHorizontal: n = std::min(n, w); break;
    case gsVertical: n = std::min(n, h); break;
    case gsSquare:
    case gsElliptic: n = std::min(n, m / 2); break;
    default: n = std::min(n, m); break;
    }
    n = std::max(n, 1);
    TRect p;
    switch (style) {
    case gsHorizontal:
    case gsVertical: p = {0, 0, w, h}; break;
    case gsSquare:
    case gsElliptic: p = {w / 2, h / 2, w / 2, h / 2}; break;
    case gsTopLeft: p = {0, 0, 1, 1}; break;
    case gsTopRight: p = {w, 1, w + 1, 0}; break;
    case gsBottomLeft: p = {1, h, 0, h + 1}; break;
    case gsBottomRight: p = {w, h, w + 1, h + 1}; break;
    }
    p = OffsetRect(p, r.Left, r.Top);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Bitmap = nullptr;
    canvas.Pen.Style = psClear;
    TValueScope<TPenMode> mode(canvas.Pen.Mode, penMode);
    for (int i = 0; i < n; ++i) {
        if (n == 1)
            canvas.Brush.Color = c1;
        else
            canvas.Brush.Color = RGB(uint8_t(GetRValue(c1) + i * dr / (n - 1)), uint8_t(GetGValue(c1) + i * dg / (n - 1)),
                                     uint8_t(GetBValue(c1) + i * db / (n - 1)));
        switch (style) {
        case gsHorizontal:
            canvas.Rectangle(p.Left + MulDiv(i, w, n), p.Top, p.Left + MulDiv(i + 1, w, n) + 1, p.Bottom + 1);
            break;
        case gsVertical:
            canvas.Rectangle(p.Left, p.Top + MulDiv(i, h, n), p.Right + 1, p.Top + MulDiv(i + 1, h, n) + 1);
            break;
        case gsSquare: {
            int dx = MulDiv(n - i, w, n) / 2, dy = MulDiv(n - i, h, n) / 2;
            canvas.Rectangle(p.Left - dx, p.Top - dy, p.Left + dx + 2, p.Top + dy + 2);
            break;
        }
        case gsElliptic: {
            int dx = RoundHalfEven(MulDiv(n - i, w, n) / 1.4), dy = RoundHalfEven(MulDiv(n - i, h, n) / 1.4);
            canvas.Ellipse(p.Left - dx, p.Top - dy, p.Left + dx, p.Top + dy);
            break;
        }
        default: {
            int dx = MulDiv(n - i, w, n), dy = MulDiv(n - i, h, n);
            if (style == gsTopLeft)
                canvas.Rectangle(p.Left, p.Top, p.Right + dx, p.Bottom + dy);
            else if (style == gsTopRight)
                canvas.Rectangle(p.Left - dx, p.Top + dy, p.Right, p.Bottom);
            else if (style == gsBottomLeft)
                canvas.Rectangle(p.Left + dx, p.Top - dy, p.Right, p.Bottom);
            else
                canvas.Rectangle(p.Left - dx, p.Top - dy, p.Right, p.Bottom);
            break;
        }
        }
    }
}

namespace {

void StretchMasked(TCanvas& canvas, TBitmap& bitmap, const TRect& d, bool clipMasked)
{
    const int bw = bitmap.Width(), bh = bitmap.Height();
    if (clipMasked && bitmap.Transparent()) {
        std::unique_ptr<TRegion> rgn = CreateTransparentRgn(bitmap.Canvas(), bw, bh, bitmap.TransparentColor(), d);
        if (!rgn)
            return;  // nothing opaque
        // The restorer needs a name to live until the end of the block; a temporary would be gone
        // before the copy is drawn.
        TClipRestorer restore(canvas, IntersectClipRgn(canvas, *rgn));
        canvas.StretchBlt(d, bitmap, {0, 0, bw, bh});
    } else {
        canvas.StretchDraw(d, bitmap);
    }
}

}  // namespace

void PaintBitmap(TCanvas& canvas, const TRect& r, const TRect& clipRect, TBitmap* bitmap, TBitmapDisplay display,
                 TTileCache* cache, int scale, bool clipMasked)
{
    TRect d;
    // For centring and stretching, clipRect just decides whether to draw at all, since d is set
    // anew below. Tiling paints only this overlap.
    if (!bitmap || bitmap->Empty() || !IntersectRect(d, r, clipRect))
        return;
    const int bw = bitmap->Width(), bh = bitmap->Height();
    const bool masked = bitmap->Transparent();
    const TColor tc = bitmap->TransparentColor();
    if (display == bdCenter || display == bdStretch) {
        if (display == bdCenter) {
            // The scale is a percentage and applies to centring alone: 50 by 20 at 150 becomes 75
            // by 30.
            int sw = MulDiv(bw, scale, 100), sh = MulDiv(bh, scale, 100);
            int left = (r.Left + r.Right - sw) / 2, top = (r.Top + r.Bottom - sh) / 2;
            d = {left, top, left + sw, top + sh};
        } else {
            d = r;
        }
        StretchMasked(canvas, *bitmap, d, clipMasked);
        return;
    }
    // Tiles aligned to r's top-left corner, one bitmap pixel per screen pixel.
    const int dw = d.Width(), dh = d.Height();
    // The offset into the first visible tile: with r.Left = 10, d.Left = 45 and a width of 16 it
    // is 35 % 16 = 3. The buffer starts at a tile's corner and so needs this much extra size.
    const int ox = (d.Left - r.Left) % bw, oy = (d.Top - r.Top) % bh;
    const int cw = ox + dw, ch = oy + dh;
    std::unique_ptr<TBitmap> own;
    TBitmap* buf;
    // A larger buffer also fits, as it starts at a tile corner too. Only the size is compared, so
    // the cache's owner must clear Handle when the bitmap changes.
    if (cache && cache->Handle && cache->Width >= cw && cache->Height >= ch) {
        buf = cache->Handle.get();
    } else {
        auto b = std::make_unique<TBitmap>(cw, ch);
        TCanvas& bc = b->Canvas();
        bc.StretchBlt({0, 0, bw, bh}, *bitmap, {0, 0, bw, bh});
        // Double the filled band downwards, then across, until the buffer is full.
        for (int filled = bh; filled < ch; filled *= 2) {
            // With bh = 16 and ch = 100 the copies are 16, 32 and 36 rows high. Each starts at a
            // multiple of bh, so the pattern stays aligned.
            int n = std::min(filled, ch - filled);
            bc.CopyRect({0, filled, std::min(bw, cw), filled + n}, bc, {0, 0, std::min(bw, cw), n});
        }
        for (int filled = bw; filled < cw; filled *= 2) {
            int n = std::min(filled, cw - filled);
            bc.CopyRect({filled, 0, filled + n, ch}, bc, {0, 0, n, ch});
        }
        // The pointer is taken before b is moved; the move changes the owner, not the address.
        buf = b.get();
        if (cache) {
            cache->Handle = std::move(b);
            cache->Width = cw;
            cache->Height = ch;
        } else {
            own = std::move(b);
        }
    }
    const TRect src{ox, oy, ox + dw, oy + dh};
    if (!masked) {
        canvas.StretchBlt(d, *buf, src);
    } else if (clipMasked) {
        // The buffer is read from ox, oy at the size of d, so the region needs no scaling. The key
        // colour comes from the source bitmap, as none was set on the buffer.
        std::unique_ptr<TRegion> rgn = CreateTransparentRgn(buf->Canvas(), dw, dh, tc, d, ox, oy);
        if (!rgn)
            return;
        TClipRestorer restore(canvas, IntersectClipRgn(canvas, *rgn));
        canvas.StretchBlt(d, *buf, src);
    } else {
        canvas.TransparentBlt(d, *buf, src, tc);
    }
}
