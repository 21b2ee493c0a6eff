/*
 * Holds pixel sets as a Qt region inside a private object that a TRegion creates at construction
 * and keeps for life; assignments change only the Qt region within it. An ellipse becomes a path,
 * FillRegion rasterises that path into a mask, and FromRects turns the mask's runs into a region.
 * Rounded rectangles and polygons go to Qt as polygons instead. Degenerate input gives an empty
 * region rather than an error.
 */
#include "platform/Region.h"

#include "platform/qt/QtPrivate.h"

#include <QPainterPath>
#include <QPolygon>

TRegion::TRegion() : FImpl(std::make_unique<TRegionImpl>()) {}
TRegion::~TRegion() = default;
TRegion::TRegion(const TRegion& other) : FImpl(std::make_unique<TRegionImpl>(*other.FImpl)) {}
TRegion& TRegion::operator=(const TRegion& other)
{
    if (this != &other)
        FImpl->Rgn = other.FImpl->Rgn;
    return *this;
}
// The source receives the fresh empty region in exchange, so it stays a usable, empty TRegion
// after the move.
TRegion::TRegion(TRegion&& other) noexcept : FImpl(std::make_unique<TRegionImpl>())
{
    FImpl->Rgn.swap(other.FImpl->Rgn);
}
// A swap too, but here the source ends up with this object's former pixels, so don't count on it
// being empty.
TRegion& TRegion::operator=(TRegion&& other) noexcept
{
    FImpl->Rgn.swap(other.FImpl->Rgn);
    return *this;
}

// Puts swapped corners in order: (10, 8, 2, 3) becomes (2, 3, 10, 8). A rectangle without width or
// height stays empty.
static TRect Normalized(const TRect& r)
{
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

TRegion TRegion::FromRect(const TRect& r)
{
    TRegion g;
    TRect n = Normalized(r);
    if (!IsRectEmpty(n))
        g.FImpl->Rgn = QRegion(ToQRect(n));
    return g;
}

TRegion TRegion::FromEllipse(const TRect& r, const TRect& device)
{
    TRect n = Normalized(r);
    if (IsRectEmpty(n))
        return TRegion();
    // The figure the canvas fills for an ellipse, so that a clip made of it matches that fill.
    QPainterPath figure;
    // One pixel less each way: a rectangle from 0 to 10 gives a figure from 0 to 9.
    figure.addEllipse(QRectF(n.Left, n.Top, n.Width() - 1, n.Height() - 1));
    return FillRegion(figure, device);
}

TRegion FillRegion(const QPainterPath& figure, const TRect& device)
{
    // Rasterised into a mask by the fill itself. Only the device (or a generous box without
    // one) can ever be painted, so the mask never grows beyond it.
    QRect bounds = figure.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    QRect limit = IsRectEmpty(device) ? QRect(-8192, -8192, 16384, 16384) : ToQRect(InflateRect(device, 2, 2));
    bounds = bounds.intersected(limit);
    if (bounds.isEmpty())
        return TRegion();
    QImage mask(bounds.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The inner block ends the painter before the mask's pixels are read.
        QPainter p(&mask);
        p.translate(-bounds.left(), -bounds.top());
        p.fillPath(FillGeometry(figure), Qt::black);
    }
    std::vector<TRect> runs;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        int x = 0;
        // Pixels at least half covered (128 of 255) belong to the region. With bounds.left() at
        // -1, filled mask columns 3 to 5 give x1 = 3 and x = 6, hence a run from 2 to 5, right
        // edge exclusive.
        while (x < mask.width()) {
            while (x < mask.width() && row[x] < 128)
                ++x;
            int x1 = x;
            while (x < mask.width() && row[x] >= 128)
                ++x;
            if (x > x1)
                runs.push_back({bounds.left() + x1, bounds.top() + y, bounds.left() + x, bounds.top() + y + 1});
        }
    }
    return TRegion::FromRects(runs);
}

// Signs of w and h are dropped. In a 20 x 10 rectangle, w = 30 and h = 6 become 20 and 6, so the
// corner radii are 10 and 3.
TRegion TRegion::FromRoundRect(const TRect& r, int w, int h)
{
    TRect n = Normalized(r);
    if (IsRectEmpty(n))
        return TRegion();
    // The corner ellipse never exceeds the rectangle, as the window system clamps it.
    w = std::min(std::abs(w), n.Width());
    h = std::min(std::abs(h), n.Height());
    if (w < 2 || h < 2)
        return FromRect(n);
    QPainterPath path;
    path.addRoundedRect(QRectF(ToQRect(n)), w / 2.0, h / 2.0);
    TRegion g;
    g.FImpl->Rgn = QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill);
    return g;
}

TRegion TRegion::FromPolygon(const TPoint* pts, int count, TPolyFillMode mode)
{
    TRegion g;
    if (!pts || count < 3)
        return g;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].X, pts[i].Y);
    g.FImpl->Rgn = QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return g;
}

TRegion TRegion::FromRects(const std::vector<TRect>& rects)
{
    TRegion g;
    QList<QRect> list;
    bool banded = true;  // rows of height one, sorted and apart: the form Qt takes as it is
    const TRect* prev = nullptr;
    for (const TRect& r : rects) {
        if (IsRectEmpty(r))
            continue;
        // Touching runs don't count as apart: after one ending at 5, a run starting at 5 in the
        // same row clears the flag, one starting at 6 doesn't. Runs from FillRegion pass, since an
        // unfilled pixel lies between them.
        if (r.Bottom != r.Top + 1 ||
            (prev && (r.Top < prev->Top || (r.Top == prev->Top && r.Left <= prev->Right))))
            banded = false;
        prev = &r;
        list << ToQRect(r);
    }
    if (banded) {
        g.FImpl->Rgn.setRects(list.constData(), int(list.size()));
        // Merge equal neighbouring rows so that equal pixel sets compare equal.
        g.FImpl->Rgn = g.FImpl->Rgn.united(QRegion());
        return g;
    }
    // Uniting one by one accepts any order and absorbs overlaps.
    QRegion u;
    for (const QRect& q : list)
        u += q;
    g.FImpl->Rgn = u;
    return g;
}

bool TRegion::IsEmpty() const { return FImpl->Rgn.isEmpty(); }
bool TRegion::Contains(const TPoint& p) const { return FImpl->Rgn.contains(QPoint(p.X, p.Y)); }
TRect TRegion::BoundsRect() const
{
    return FImpl->Rgn.isEmpty() ? TRect{} : FromQRect(FImpl->Rgn.boundingRect());
}
std::vector<TRect> TRegion::Rects() const
{
    std::vector<TRect> out;
    for (const QRect& r : FImpl->Rgn)
        out.push_back(FromQRect(r));
    return out;
}
void TRegion::Offset(int dx, int dy) { FImpl->Rgn.translate(dx, dy); }
bool TRegion::Equals(const TRegion& other) const { return FImpl->Rgn == other.FImpl->Rgn; }

// Each result is complete before it is assigned, so other may be this same region; RGN_XOR then
// empties it.
void TRegion::Combine(const TRegion& other, TRegionCombine op)
{
    QRegion& a = FImpl->Rgn;
    const QRegion& b = other.FImpl->Rgn;
    switch (op) {
    case RGN_AND: a = a.intersected(b); break;
    case RGN_OR: a = a.united(b); break;
    case RGN_XOR: a = a.xored(b); break;
    case RGN_DIFF: a = a.subtracted(b); break;
    case RGN_COPY: a = b; break;
    }
}

bool CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, TRegionCombine op)
{
    // Working on a copy lets dest be a or b: both operands are read before dest changes.
    TRegion r(a);
    r.Combine(b, op);
    dest = std::move(r);
    return !dest.IsEmpty();
}
