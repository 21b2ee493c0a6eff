// The one-pixel pen, drawn pixel by pixel: each segment inks the pixels of a Bresenham walk from
// its start point up to, not including, its end point, as the window system's lines do. Qt's own
// cosmetic stroker decides differently which end pixel it leaves out, depending on direction.
#include "platform/qt/CosmeticPen.h"

#include "platform/LineWalk.h"
#include "platform/qt/PixelSink.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Moves a dash pattern on by n pixels that the walk passes without inking them.
void SkipDashes(TPixelSink& sink, int64_t n)
{
    if (!sink.Dashes || n <= 0)
        return;
    int64_t period = 0;
    for (int d : *sink.Dashes)
        period += d;
    n %= period;
    while (n > 0) {
        while (sink.DashLeft == 0) {
            sink.DashIndex = (sink.DashIndex + 1) % sink.Dashes->size();
            sink.DashLeft = (*sink.Dashes)[sink.DashIndex];
        }
        const int take = int(std::min<int64_t>(n, sink.DashLeft));
        sink.DashLeft -= take;
        n -= take;
    }
}

// Bresenham from (x0, y0) towards (x1, y1), leaving out the end point; only the pixels inside box
// (what the target can show) are walked, however far the ends lie.
void Walk(TPixelSink& sink, const QRect& box, int x0, int y0, int x1, int y1)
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
    WalkLineIn(x0, y0, x1, y1, box.left(), box.top(), box.right(), box.bottom(), [&](int x, int y) { sink.Put(x, y); },
               [&](int64_t n) { SkipDashes(sink, n); });
}

// What the walks may reach: the pixels of the bitmap within the clip's box, or, on a device
// without direct access, the canvas's clip box.
QRect WalkBox(const TPixelSink& sink, const TCanvas& c)
{
    if (sink.Direct())
        return sink.Bounds;
    const TRect r = c.ClipRect();
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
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

}  // namespace

void StrokeCosmetic(TCanvas& c, QPainter* p, const QPainterPath& path, const TPen& pen)
{
    const std::vector<int>* dashes = DashesOf(pen.Style);
    TPixelSink sink(c, pen, dashes);
    if (!OpenSink(sink, c))
        return;
    const QRect box = WalkBox(sink, c);
    // Halves round up, so that a point rounds alike wherever the origin puts it (left of or above
    // an update area too): the area gets the pixels of the whole paint.
    auto pixel = [](const QPointF& q) {
        return QPoint(int(std::clamp(std::floor(q.x() + 0.5), double(INT_MIN), double(INT_MAX))),
                      int(std::clamp(std::floor(q.y() + 0.5), double(INT_MIN), double(INT_MAX))));
    };
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        if (poly.isEmpty())
            continue;
        QPoint prev = pixel(poly[0]);
        for (qsizetype i = 1; i < poly.size(); ++i) {
            QPoint next = pixel(poly[i]);
            Walk(sink, box, prev.x(), prev.y(), next.x(), next.y());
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
    const QRect box = WalkBox(sink, c);
    for (int i = 1; i < count; ++i)
        Walk(sink, box, pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y());
    FlushRuns(sink, c, p, pen);
}
