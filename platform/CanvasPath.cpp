// Path brackets of the canvas: figures collected between BeginPath and EndPath, then stroked,
// filled or turned into a region.
#include "platform/Graphics.h"

#include "platform/qt/CosmeticPen.h"

// Between BeginPath and EndPath figures gather in FImpl->Path, with FPathOpen marking the open
// bracket. EndPath hands them to FImpl->ClosedPath, the path that stroking, filling and region
// building read. Those calls use it up: it is emptied even when nothing gets painted, so a second
// use needs a new bracket. SelectClipPath builds on PathToRegion and consumes the path the same
// way.
void TCanvas::BeginPath()
{
    FPathOpen = true;
    FImpl->Path = QPainterPath();
    FImpl->ClosedPath = QPainterPath();
}

void TCanvas::EndPath()
{
    // Without an open bracket Path is empty, and copying it would wipe a finished path still
    // waiting to be used.
    if (!FPathOpen)
        return;
    FPathOpen = false;
    FImpl->ClosedPath = FImpl->Path;
    // The fill mode is fixed here, so changing FFillMode after EndPath does not affect this path.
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
    // Taken before the checks below, so a missing painter or an empty pen still uses the path up.
    QPainterPath path = std::move(FImpl->ClosedPath);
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
    FillPathWithBrush(*this, p, path);
}

void TCanvas::StrokeAndFillPath()
{
    // FillPath empties ClosedPath, so a copy is put back for StrokePath. Stroking last keeps the
    // outline on top of the fill.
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
    // The region holds the pixels a fill would paint.
    TRegion region = FillRegion(path, DeviceRect());
    if (region.IsEmpty())
        return nullptr;
    return std::make_unique<TRegion>(std::move(region));
}

bool TCanvas::SelectClipPath(TRegionCombine mode)
{
    std::unique_ptr<TRegion> rgn = PathToRegion();
    if (!rgn)
        return false;
    if (!FClip || mode == RGN_COPY)
        FClip = std::move(rgn);
    else
        FClip->Combine(*rgn, mode);
    ClipChanged();
    return true;
}
