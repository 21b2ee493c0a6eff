// The one-pixel pen, drawn pixel by pixel: each segment inks the pixels of a Bresenham walk from
// its start point up to, not including, its end point, as the window system's lines do. Qt's own
// cosmetic stroker decides differently which end pixel it leaves out, depending on direction.
#include "platform/qt/CosmeticPen.h"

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
    QImage* Img = nullptr;
    QRegion Clip;
    bool HasClip = false;
    std::vector<QRect> Runs[2];  // pen and gap pixels, for devices without direct access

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
        if (!Img) {
            std::vector<QRect>& runs = Runs[on ? 0 : 1];
            if (!runs.empty() && runs.back().top() == y && runs.back().right() + 1 == x)
                runs.back().setRight(x);
            else
                runs.emplace_back(x, y, 1, 1);
            return;
        }
        if (x < 0 || y < 0 || x >= Img->width() || y >= Img->height())
            return;
        if (HasClip && !Clip.contains(QPoint(x, y)))
            return;
        auto* px = reinterpret_cast<uint32_t*>(Img->scanLine(y)) + x;
        *px = ApplyRop(on ? Mode : pmCopy, *px, on ? PenPx : GapPx);
    }
};

// Bresenham from (x0, y0) towards (x1, y1), leaving out the end point.
void Walk(TPixelSink& sink, int x0, int y0, int x1, int y1)
{
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        sink.Put(x0, y0);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace

void StrokeCosmetic(TCanvas& c, QPainter* p, const QPainterPath& path, const TPen& pen)
{
    static const std::vector<int> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6}, kDashDotDot{9, 3, 3, 3, 3, 3};
    const std::vector<int>* dashes = nullptr;
    switch (pen.Style) {
    case psDash: dashes = &kDash; break;
    case psDot: dashes = &kDot; break;
    case psDashDot: dashes = &kDashDot; break;
    case psDashDotDot: dashes = &kDashDotDot; break;
    default: break;
    }
    TPixelSink sink{c, pen.Mode, ColorToPixel(pen.Color), ColorToPixel(c.BkColor()), dashes,
                    dashes && c.BkMode() == OPAQUE};
    if (dashes)
        sink.DashLeft = (*dashes)[0];
    TBitmap* bmp = c.Bitmap();
    if (bmp && !bmp->Empty()) {
        sink.Img = &BitmapImage(*bmp);
        if (std::unique_ptr<TRegion> clip = c.GetClipRgn()) {
            sink.Clip = clip->Impl()->Rgn;
            sink.HasClip = true;
        }
    }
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
    if (sink.Img)
        return;
    if (p) {
        for (const QRect& r : sink.Runs[1])
            p->fillRect(r, ToQColor(c.BkColor()));
        for (const QRect& r : sink.Runs[0])
            p->fillRect(r, ToQColor(pen.Color));
    }
}
