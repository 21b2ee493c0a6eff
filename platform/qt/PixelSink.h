// Internal to the platform library: the pixels of a pen's stroke written straight into the
// canvas's bitmap (or recorded as rectangles on a device without direct pixel access), with the
// pen's raster operation and the canvas's clip.
#pragma once

#include "platform/qt/QtPrivate.h"

#include <algorithm>
#include <vector>


inline uint32_t ApplyRop(TPenMode mode, uint32_t d, uint32_t p)
{
    uint32_t r;
    switch (mode) {
    case pmBlack: r = 0; break;
    case pmWhite: r = 0xFFFFFF; break;
    case pmNop: r = d; break;
    case pmNot: r = ~d; break;
    case pmNotCopy: r = ~p; break;
    case pmMergePenNot: r = p | ~d; break;
    case pmMaskPenNot: r = p & ~d; break;
    case pmMergeNotPen: r = ~p | d; break;
    case pmMaskNotPen: r = ~p & d; break;
    case pmMerge: r = p | d; break;
    case pmNotMerge: r = ~(p | d); break;
    case pmMask: r = p & d; break;
    case pmNotMask: r = ~(p & d); break;
    case pmXor: r = p ^ d; break;
    case pmNotXor: r = ~(p ^ d); break;
    default: r = p; break;
    }
    return 0xFF000000u | (r & 0xFFFFFFu);
}

struct TPixelSink {
    TCanvas& C;
    TPenMode Mode;
    uint32_t PenPx, GapPx;
    const std::vector<int>* Dashes;  // on/off lengths in pixels, or none
    bool OpaqueGaps;
    size_t DashIndex = 0;
    int DashLeft = 0;
    // Direct access: the pixels are read through one pointer, taken once per stroke.
    uint32_t* Bits = nullptr;
    qsizetype StridePx = 0;
    QRect Bounds;  // the device, intersected with a rectangular clip
    QRegion Clip;  // a clip that is not one rectangle, checked pixel by pixel
    bool HasClip = false;
    std::vector<QRect> Runs[2];  // pen and gap pixels, for devices without direct access

    TPixelSink(TCanvas& c, const TPen& pen, const std::vector<int>* dashes)
        : C(c), Mode(pen.Mode), PenPx(ColorToPixel(pen.Color)), GapPx(ColorToPixel(c.BkColor())), Dashes(dashes),
          OpaqueGaps(dashes && c.BkMode() == OPAQUE)
    {
    }

    bool Direct() const { return Bits != nullptr; }

    void Ink(int x, int y, bool on)
    {
        if (!Bounds.contains(x, y) || (HasClip && !Clip.contains(QPoint(x, y))))
            return;
        uint32_t* px = Bits + y * StridePx + x;
        *px = ApplyRop(on ? Mode : pmCopy, *px, on ? PenPx : GapPx);
    }

    void Put(int x, int y)
    {
        bool on = true;
        if (Dashes) {
            while (DashLeft == 0) {
                DashIndex = (DashIndex + 1) % Dashes->size();
                DashLeft = (*Dashes)[DashIndex];
            }
            on = DashIndex % 2 == 0;
            --DashLeft;
            if (!on && !OpaqueGaps)
                return;
        }
        if (!Direct()) {
            // Pixels that continue the last run along its row or its column join it, so that a
            // recording holds a box's outline as four rectangles.
            std::vector<QRect>& runs = Runs[on ? 0 : 1];
            QRect* last = runs.empty() ? nullptr : &runs.back();
            if (last && last->top() == y && last->bottom() == y && last->right() + 1 == x)
                last->setRight(x);
            else if (last && last->left() == x && last->right() == x && last->bottom() + 1 == y)
                last->setBottom(y);
            else
                runs.emplace_back(x, y, 1, 1);
            return;
        }
        Ink(x, y, on);
    }

    // The pixels (x, y) for x from a to b inclusive (either order) of an undashed pen: the same
    // pixels as the walk, without stepping through it.
    void PutRow(int a, int b, int y)
    {
        int l = std::max(std::min(a, b), Bounds.left()), r = std::min(std::max(a, b), Bounds.right());
        if (y < Bounds.top() || y > Bounds.bottom() || l > r)
            return;
        uint32_t* row = Bits + y * StridePx;
        if (HasClip) {
            for (int x = l; x <= r; ++x)
                if (Clip.contains(QPoint(x, y)))
                    row[x] = ApplyRop(Mode, row[x], PenPx);
        } else if (Mode == pmCopy) {
            std::fill(row + l, row + r + 1, 0xFF000000u | PenPx);
        } else {
            for (int x = l; x <= r; ++x)
                row[x] = ApplyRop(Mode, row[x], PenPx);
        }
    }

    // Pixels a to b (a <= b) of row y of an undashed pen: written, or recorded as a rectangle
    // that grows downwards while the rows below cover the same pixels.
    void PutSpan(int a, int b, int y)
    {
        if (Direct()) {
            PutRow(a, b, y);
            return;
        }
        std::vector<QRect>& runs = Runs[0];
        if (!runs.empty() && runs.back().left() == a && runs.back().right() == b && runs.back().bottom() + 1 == y)
            runs.back().setBottom(y);
        else
            runs.emplace_back(QPoint(a, y), QPoint(b, y));
    }

    void PutColumn(int x, int a, int b)
    {
        int t = std::max(std::min(a, b), Bounds.top()), btm = std::min(std::max(a, b), Bounds.bottom());
        if (x < Bounds.left() || x > Bounds.right() || t > btm)
            return;
        uint32_t* px = Bits + t * StridePx + x;
        if (HasClip) {
            for (int y = t; y <= btm; ++y, px += StridePx)
                if (Clip.contains(QPoint(x, y)))
                    *px = ApplyRop(Mode, *px, PenPx);
        } else if (Mode == pmCopy) {
            for (int y = t; y <= btm; ++y, px += StridePx)
                *px = 0xFF000000u | PenPx;
        } else {
            for (int y = t; y <= btm; ++y, px += StridePx)
                *px = ApplyRop(Mode, *px, PenPx);
        }
    }
};

// Sets up the sink for the canvas's device; false when nothing can be drawn.
inline bool OpenSink(TPixelSink& sink, TCanvas& c)
{
    if (sink.Dashes)
        sink.DashLeft = (*sink.Dashes)[0];
    TBitmap* bmp = c.Bitmap();
    if (!bmp || bmp->Empty())
        return true;
    QImage& img = BitmapImage(*bmp);
    sink.Bits = reinterpret_cast<uint32_t*>(img.bits());
    sink.StridePx = img.bytesPerLine() / 4;
    sink.Bounds = QRect(0, 0, img.width(), img.height());
    if (const TRegion* clip = c.ClipRegion()) {
        const QRegion& rgn = clip->Impl()->Rgn;
        if (rgn.rectCount() <= 1) {
            sink.Bounds &= rgn.boundingRect();
        } else {
            sink.Clip = rgn;
            sink.HasClip = true;
        }
    }
    return !sink.Bounds.isEmpty();
}

inline void FlushRuns(TPixelSink& sink, TCanvas& c, QPainter* p, const TPen& pen)
{
    if (sink.Direct() || !p)
        return;
    for (const QRect& r : sink.Runs[1])
        p->fillRect(r, ToQColor(c.BkColor()));
    for (const QRect& r : sink.Runs[0])
        p->fillRect(r, ToQColor(pen.Color));
}

