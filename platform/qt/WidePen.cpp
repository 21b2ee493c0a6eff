// The wide round-joined pen, drawn from its sweep: the points within half the pen's width of a
// segment (a rectangle along it), an open disk around every joint and, with round caps, around
// both ends of an open figure (a square cap lengthens the end segments by half the width
// instead; a flat cap adds nothing). A pixel is inked when its centre lies in the sweep. A centre
// on a straight edge counts as inside on the edge's lower and right side, as if it were nudged up
// and to the left, so that a 2-pixel line on row y inks rows y and y + 1 (the edge pixels Qt's
// stroker gives a straight line); a centre exactly on a circle counts as outside.
//
// A figure whose last point is its first is closed and joined there; a figure without length
// draws nothing.
//
// The sweep is set row by row, with no outline built: a stroker builds and rasterises the outline
// of a round join at every vertex, and a flattened curve has a vertex every pixel or so.
#include "platform/qt/WidePen.h"

#include "platform/qt/PixelSink.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kCurveFineness = 4;

// Doubles clamped into the limit before they become pixel indices, so far points cannot overflow.
int Floor(double v, int lo, int hi) { return int(std::floor(std::clamp(v, double(lo), double(hi)))); }
int Ceil(double v, int lo, int hi) { return int(std::ceil(std::clamp(v, double(lo), double(hi)))); }

// The covered pixels of each row as sorted, disjoint spans, merged as they come: overlapping
// pieces of the sweep (a disk over its rectangles, a figure crossing itself) set each pixel once,
// which matters to a raster operation that reads the destination.
class TSpanRows {
public:
    explicit TSpanRows(const QRect& area) : FArea(area), FHeads(size_t(std::max(area.height(), 0)), -1) {}

    const QRect& Area() const { return FArea; }

    // Pixels l to r inclusive of row y.
    void Add(int y, int l, int r)
    {
        l = std::max(l, FArea.left());
        r = std::min(r, FArea.right());
        if (y < FArea.top() || y > FArea.bottom() || l > r)
            return;
        int& head = FHeads[size_t(y - FArea.top())];
        int prev = -1, cur = head;
        while (cur >= 0 && FSpans[size_t(cur)].R + 1 < l) {
            prev = cur;
            cur = FSpans[size_t(cur)].Next;
        }
        if (cur < 0 || FSpans[size_t(cur)].L > r + 1) {
            const int added = int(FSpans.size());
            FSpans.push_back({l, r, cur});
            (prev < 0 ? head : FSpans[size_t(prev)].Next) = added;
            return;
        }
        TSpan& s = FSpans[size_t(cur)];
        s.L = std::min(s.L, l);
        s.R = std::max(s.R, r);
        int next = s.Next;
        while (next >= 0 && FSpans[size_t(next)].L <= s.R + 1) {
            s.R = std::max(s.R, FSpans[size_t(next)].R);
            next = FSpans[size_t(next)].Next;
        }
        s.Next = next;
    }

    void Flush(TPixelSink& sink) const
    {
        for (size_t i = 0; i < FHeads.size(); ++i)
            for (int k = FHeads[i]; k >= 0; k = FSpans[size_t(k)].Next)
                sink.PutSpan(FSpans[size_t(k)].L, FSpans[size_t(k)].R, FArea.top() + int(i));
    }

private:
    struct TSpan {
        int L, R, Next;
    };
    QRect FArea;
    std::vector<int> FHeads;  // first span of each row, or -1
    std::vector<TSpan> FSpans;
};

class TSweep {
public:
    TSweep(TSpanRows& rows, double radius) : FRows(rows), FR(radius) {}

    // The open disk of the pen's radius around c.
    void Disk(const QPointF& c)
    {
        const QRect& a = FRows.Area();
        const int top = std::max(Floor(c.y() - FR, a.top() - 1, a.bottom() + 1) + 1, a.top());
        const int bottom = std::min(Ceil(c.y() + FR, a.top() - 1, a.bottom() + 1) - 1, a.bottom());
        for (int y = top; y <= bottom; ++y) {
            const double dy = y - c.y(), h2 = FR * FR - dy * dy;
            if (h2 <= 0)
                continue;
            const double h = std::sqrt(h2);
            FRows.Add(y, Floor(c.x() - h, a.left() - 1, a.right() + 1) + 1, Ceil(c.x() + h, a.left() - 1, a.right() + 1) - 1);
        }
    }

    // The rectangle along a to b, as wide as the pen, lengthened by before and after at its ends.
    void Body(const QPointF& a, const QPointF& b, double before, double after)
    {
        const double ux = b.x() - a.x(), uy = b.y() - a.y();
        const double len = std::sqrt(ux * ux + uy * uy);
        if (len == 0)
            return;
        const double along = a.x() * ux + a.y() * uy, across = a.x() * uy - a.y() * ux;
        // Four half-planes X * x + Y * y <= C: not before the start, not after the end, and within
        // the radius on either side.
        const THalfPlane planes[4] = {{-ux, -uy, -along + before * len},
                                      {ux, uy, along + len * len + after * len},
                                      {uy, -ux, across + FR * len},
                                      {-uy, ux, -across + FR * len}};
        const double sy = uy / len, reach = std::abs(ux / len) * FR;
        const double y0 = a.y() - sy * before, y1 = b.y() + sy * after;
        const double ymin = std::min(y0, y1) - reach, ymax = std::max(y0, y1) + reach;
        const QRect& area = FRows.Area();
        const int top = std::max(Ceil(ymin, area.top() - 1, area.bottom() + 1), area.top());
        const int bottom = std::min(Floor(ymax, area.top() - 1, area.bottom() + 1), area.bottom());
        for (int y = top; y <= bottom; ++y) {
            // A centre counts as nudged up and to the left: bounds on the right are inclusive,
            // bounds on the left exclusive, and a horizontal edge keeps the row below it.
            double lo = -HUGE_VAL, hi = HUGE_VAL;
            bool empty = false;
            for (const THalfPlane& h : planes) {
                const double k = h.C - h.Y * y;
                if (h.X > 0)
                    hi = std::min(hi, k / h.X);
                else if (h.X < 0)
                    lo = std::max(lo, k / h.X);
                else if (k < 0 || (k == 0 && h.Y < 0))
                    empty = true;
            }
            if (empty || !(lo < hi))
                continue;
            FRows.Add(y, Floor(lo, area.left() - 1, area.right() + 1) + 1, Floor(hi, area.left() - 1, area.right() + 1));
        }
    }

private:
    struct THalfPlane {
        double X, Y, C;
    };
    TSpanRows& FRows;
    double FR;
};

}  // namespace

void StrokeRoundJoined(TCanvas& c, QPainter* p, const QPainterPath& path, const TPen& pen)
{
    TPixelSink sink(c, pen, nullptr);
    if (!OpenSink(sink, c))
        return;
    const double r = pen.Width / 2.0;
    const TPenCap cap = pen.Geometric ? pen.Cap : pcRound;
    // Qt flattens curves to within about half a unit; the sweep follows the pieces themselves, so
    // they are taken finer, or the inner edge of a wide arc would creep inwards.
    QList<QPolygonF> figures = path.toSubpathPolygons(QTransform::fromScale(kCurveFineness, kCurveFineness));
    for (QPolygonF& f : figures)
        for (QPointF& q : f)
            q /= kCurveFineness;
    QRectF box;
    for (const QPolygonF& f : figures)
        box |= f.boundingRect();
    // Only the device (or a generous box on a recording without one) can be painted.
    QRect limit = sink.Bounds;
    if (!sink.Direct()) {
        const TRect dev = c.DeviceRect();
        limit = IsRectEmpty(dev) ? QRect(-8192, -8192, 16384, 16384) : ToQRect(dev);
    }
    // Intersected before it becomes whole pixels: the figures may reach far beyond 32 bits.
    const QRectF reach = box.adjusted(-r - 1, -r - 1, r + 1, r + 1).intersected(QRectF(limit));
    if (figures.isEmpty() || reach.isEmpty())
        return;
    TSpanRows rows(limit.intersected(reach.toAlignedRect()));
    TSweep sweep(rows, r);
    const double ends = cap == pcSquare ? r : 0;
    std::vector<QPointF> pts;
    for (const QPolygonF& f : figures) {
        pts.clear();
        for (const QPointF& q : f)
            if (pts.empty() || q != pts.back())
                pts.push_back(q);
        const bool closed = pts.size() > 2 && pts.front() == pts.back();
        if (closed)
            pts.pop_back();
        const size_t n = pts.size();
        if (n < 2)
            continue;
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i)
            sweep.Body(pts[i], pts[(i + 1) % n], !closed && i == 0 ? ends : 0,
                       !closed && i + 1 == segments ? ends : 0);
        for (size_t i = 0; i < n; ++i)
            if (closed || (i > 0 && i + 1 < n) || cap == pcRound)
                sweep.Disk(pts[i]);
    }
    rows.Flush(sink);
    FlushRuns(sink, c, p, pen);
}
