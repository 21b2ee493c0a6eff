// Path brackets of the canvas: figures collected between BeginPath and EndPath, then stroked,
// filled or turned into a region.
#include "platform/Graphics.h"

#include "platform/qt/CosmeticPen.h"

// Keeps two paths: the one being collected while a bracket is open, and the finished one that
// EndPath leaves behind. Stroking, filling and conversion to a region each take the finished path
// and leave it empty, so one bracket serves one such call; the combined stroke and fill holds a
// copy to get two. The clip is set through the region conversion. Opening a bracket drops both
// paths.
void TCanvas::BeginPath()
{
    FPathOpen = true;
    FImpl->Path = QPainterPath();
    FImpl->ClosedPath = QPainterPath();
}

void TCanvas::EndPath()
{
    // Without an open bracket an earlier finished path stays as it is.
    if (!FPathOpen)
        return;
    FPathOpen = false;
    FImpl->ClosedPath = FImpl->Path;
    // The fill mode is fixed here; changing it later does not affect this path.
    FImpl->ClosedPath.setFillRule(FFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    FImpl->Path = QPainterPath();
}

void TCanvas::AbortPath()
{
    FPathOpen = false;
    FImpl->Path = QPainterPath();
    FImpl->ClosedPath = QPainterPath();
}

void TCanvas::CloseFigure()
{
    if (FPathOpen)
        FImpl->Path.closeSubpath();
}

static QPainterPath ClosedFigures(const QPainterPath& path)
{
    // Filling closes every open figure, as a fill of the window system does.
    QPainterPath out;
    out.setFillRule(path.fillRule());
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        if (poly.size() < 2)
            continue;
        out.addPolygon(poly);
        out.closeSubpath();
    }
    return out;
}

void TCanvas::StrokePath()
{
    QPainterPath path = std::move(FImpl->ClosedPath);
    // The path is spent even when the checks below draw nothing.
    FImpl->ClosedPath = QPainterPath();
    QPainter* p = PreparePainter(*this, Pen.Mode);
    QPen pen = MakeQPen(Pen);
    if (!p || path.isEmpty() || pen.style() == Qt::NoPen)
        return;
    StrokePathWithPen(*this, p, path);
}

void TCanvas::FillPath()
{
    QPainterPath path = ClosedFigures(FImpl->ClosedPath);
    FImpl->ClosedPath = QPainterPath();
    QPainter* p = PreparePainter(*this, Pen.Mode);
    if (!p || path.isEmpty() || Brush.Style == bsClear)
        return;
    // The gaps of a pattern get the background colour only in opaque mode.
    if (Brush.Style != bsSolid && !Brush.Bitmap && BkMode() == OPAQUE)
        p->fillPath(path, ToQColor(BkColor()));
    p->fillPath(path, MakeQBrush(Brush));
}

void TCanvas::StrokeAndFillPath()
{
    // FillPath empties the finished path, so StrokePath needs this copy; stroking last keeps the
    // outline above the fill.
    QPainterPath keep = FImpl->ClosedPath;
    FillPath();
    FImpl->ClosedPath = keep;
    StrokePath();
}

std::unique_ptr<TRegion> TCanvas::PathToRegion()
{
    QPainterPath path = ClosedFigures(FImpl->ClosedPath);
    FImpl->ClosedPath = QPainterPath();
    if (path.isEmpty())
        return nullptr;
    // The region holds the pixels a fill would paint: rasterise into a mask. Only the device
    // (or a generous box without one) can ever be painted, so the mask never grows beyond it.
    QRect bounds = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    TRect dev = DeviceRect();
    QRect limit = IsRectEmpty(dev) ? QRect(-8192, -8192, 16384, 16384) : ToQRect(InflateRect(dev, 2, 2));
    bounds = bounds.intersected(limit);
    if (bounds.isEmpty())
        return nullptr;
    QImage mask(bounds.size(), QImage::Format_Alpha8);
    // QImage does not clear its memory, so stale bytes could otherwise count as painted.
    mask.fill(0);
    {
        // This painter must be gone before the rows are read, hence the inner block.
        QPainter p(&mask);
        p.translate(-bounds.left(), -bounds.top());
        p.fillPath(path, Qt::black);
    }
    std::vector<TRect> runs;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        int x = 0;
        while (x < mask.width()) {
            while (x < mask.width() && row[x] < 128)
                ++x;
            // With bounds.left() 10, a row 0, 255, 255, 0 gives x1 = 1 and x = 3, so a rectangle
            // from 11 to 13, right edge exclusive.
            int x1 = x;
            while (x < mask.width() && row[x] >= 128)
                ++x;
            if (x > x1)
                runs.push_back({bounds.left() + x1, bounds.top() + y, bounds.left() + x, bounds.top() + y + 1});
        }
    }
    if (runs.empty())
        return nullptr;
    return std::make_unique<TRegion>(TRegion::FromRects(runs));
}

bool TCanvas::SelectClipPath(TRegionCombine mode)
{
    std::unique_ptr<TRegion> rgn = PathToRegion();
    // An empty result leaves the current clip untouched.
    if (!rgn)
        return false;
    if (!FClip || mode == RGN_COPY)
        FClip = std::move(rgn);
    else
        FClip->Combine(*rgn, mode);
    ClipChanged();
    return true;
}
