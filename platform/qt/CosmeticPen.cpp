// The one-pixel pen, drawn pixel by pixel: each segment inks the pixels of a Bresenham walk from
// its start point up to, not including, its end point, as the window system's lines do. Qt's own
// cosmetic stroker decides differently which end pixel it leaves out, depending on direction.
#include "platform/qt/CosmeticPen.h"

#include "platform/LineWalk.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t ApplyRop(TPenMode mode, uint32_t d, uint32_t p)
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

// Bresenham from (x0, y0) towards (x1, y1), leaving out the end point.
void Walk(TPixelSink& sink, int x0, int y0, int x1, int y1)
{
    if (sink.Direct() && !sink.Dashes) {
        // Rows and columns, the outlines of boxes, as spans.
        if (y0 == y1 && x0 != x1) {
            sink.PutRow(x0, x1 > x0 ? x1 - 1 : x1 + 1, y0);
            return;
        }
        if (x0 == x1 && y0 != y1) {
            sink.PutColumn(x0, y0, y1 > y0 ? y1 - 1 : y1 + 1);
            return;
        }
    }
    WalkLine(x0, y0, x1, y1, [&](int x, int y) { sink.Put(x, y); });
}

const std::vector<int>* DashesOf(TPenStyle style)
{
    static const std::vector<int> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6}, kDashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case psDash: return &kDash;
    case psDot: return &kDot;
    case psDashDot: return &kDashDot;
    case psDashDotDot: return &kDashDotDot;
    default: return nullptr;
    }
}

// Sets up the sink for the canvas's device; false when nothing can be drawn.
bool OpenSink(TPixelSink& sink, TCanvas& c)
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

void FlushRuns(TPixelSink& sink, TCanvas& c, QPainter* p, const TPen& pen)
{
    if (sink.Direct() || !p)
        return;
    for (const QRect& r : sink.Runs[1])
        p->fillRect(r, ToQColor(c.BkColor()));
    for (const QRect& r : sink.Runs[0])
        p->fillRect(r, ToQColor(pen.Color));
}

}  // namespace

void StrokeCosmetic(TCanvas& c, QPainter* p, const QPainterPath& path, const TPen& pen)
{
    const std::vector<int>* dashes = DashesOf(pen.Style);
    TPixelSink sink(c, pen, dashes);
    if (!OpenSink(sink, c))
        return;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        if (poly.isEmpty())
            continue;
        QPoint prev(int(std::lround(poly[0].x())), int(std::lround(poly[0].y())));
        for (qsizetype i = 1; i < poly.size(); ++i) {
            QPoint next(int(std::lround(poly[i].x())), int(std::lround(poly[i].y())));
            Walk(sink, prev.x(), prev.y(), next.x(), next.y());
            prev = next;
        }
    }
    FlushRuns(sink, c, p, pen);
}

void StrokeCosmeticPolyline(TCanvas& c, QPainter* p, const QPoint* pts, int count, const TPen& pen)
{
    const std::vector<int>* dashes = DashesOf(pen.Style);
    TPixelSink sink(c, pen, dashes);
    if (count < 2 || !OpenSink(sink, c))
        return;
    for (int i = 1; i < count; ++i)
        Walk(sink, pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y());
    FlushRuns(sink, c, p, pen);
}
