// The one-pixel pen, drawn pixel by pixel: each segment inks the pixels of a Bresenham walk from
// its start point up to, not including, its end point, as the window system's lines do. Qt's own
// cosmetic stroker decides differently which end pixel it leaves out, depending on direction.
#include "platform/qt/CosmeticPen.h"

#include "platform/LineWalk.h"
#include "platform/qt/PixelSink.h"

#include <algorithm>
#include <cmath>

namespace {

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
