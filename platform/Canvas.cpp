// Shapes, fills, blits and clipping of the canvas. Geometry is built in point coordinates,
// where the point (x, y) is the centre of pixel (x, y): a fill uses the figure as it is (so
// its right and bottom edge pixels stay out), a stroke moves it by half a pixel so that a
// one-pixel pen inks exactly the pixels its points name.
#include "platform/Graphics.h"

#include "platform/qt/CosmeticPen.h"
#include "platform/qt/VectorDevice.h"
#include "platform/qt/WidePen.h"
#include "platform/qt/QtPrivate.h"

#include <cmath>
#include <numbers>

// Returns the open painter or starts one on the bitmap or the picture. The result is null when
// there is nothing to paint on, such as an empty bitmap, so callers must test it.
QPainter* TCanvasImpl::Begin()
{
    if (Painter && Painter->isActive())
        return Painter.get();
    QPaintDevice* dev = nullptr;
    if (Bitmap && !Bitmap->Empty())
        dev = &BitmapImage(*Bitmap);
    else if (Picture)
        dev = Picture;
    if (!dev)
        return nullptr;
    Painter = std::make_unique<QPainter>();
    // A new painter has no clip set, so the record of the previous painter's clip must not carry
    // over to it.
    AppliedClip = 0;
    if (!Painter->begin(dev)) {
        Painter.reset();
        return nullptr;
    }
    return Painter.get();
}

void TCanvasImpl::EndPainter()
{
    if (Painter && Painter->isActive())
        Painter->end();
    Painter.reset();
}

void TCanvasImpl::SyncClip(const TCanvas& canvas, const QRect* ink)
{
    uint32_t wanted = kPainterUnclipped;
    if (canvas.FClip) {
        const QRegion& rgn = canvas.FClip->Impl()->Rgn;
        // QRegion::contains(QRect) tells overlap, not containment: only a one-rectangle clip is
        // checked.
        if (!ink || rgn.rectCount() != 1 || !rgn.boundingRect().contains(*ink))
            wanted = canvas.FClipVersion;
    }
    if (AppliedClip == wanted)
        return;
    if (wanted == kPainterUnclipped) {
        Painter->setClipping(false);
    } else {
        // The raster engine reuses the clip it was given before for the new region, and keeps
        // that one disabled after setClipping(false): clipping is switched on again first.
        if (!Painter->hasClipping())
            Painter->setClipping(true);
        Painter->setClipRegion(canvas.FClip->Impl()->Rgn);
    }
    AppliedClip = wanted;
}

// The bitmap is referenced, not owned, and must outlive the canvas's use of it.
TCanvas::TCanvas(TBitmap* bitmap) : FImpl(std::make_unique<TCanvasImpl>()) { FImpl->Bitmap = bitmap; }
TCanvas::TCanvas(std::unique_ptr<TCanvasImpl> impl) : FImpl(std::move(impl)) {}
TCanvas::~TCanvas() { FImpl->EndPainter(); }

// The picture is not owned either. The bounds are kept because there is no bitmap to measure, and
// DeviceRect returns them.
std::unique_ptr<TCanvas> CreatePictureCanvas(QPicture* picture, const TRect& bounds)
{
    auto impl = std::make_unique<TCanvasImpl>();
    impl->Picture = picture;
    impl->Bounds = bounds;
    return std::make_unique<TCanvas>(std::move(impl));
}

TBitmap* TCanvas::Bitmap() const { return FImpl->Bitmap; }

bool TCanvas::RecordsVectors() const { return FImpl->Vector != nullptr; }

void TCanvas::BeginOpacity(int percent)
{
    if (FImpl->Vector)
        FImpl->Vector->BeginOpacity(std::clamp(percent, 0, 100) / 100.0);
}

void TCanvas::EndOpacity()
{
    if (FImpl->Vector)
        FImpl->Vector->EndOpacity();
}

QPainterPath FillShape(const TCanvas& canvas, const QPainterPath& figure)
{
    return canvas.Impl()->Vector ? figure : FillGeometry(figure);
}

void TCanvas::ResetState()
{
    Pen = TPen();
    Brush = TBrush();
    Font = TFont();
    CopyMode = cmSrcCopy;
    FClip.reset();
    // SyncClip looks at FClipVersion and not at the region itself, so this call follows every
    // change of FClip.
    ClipChanged();
    FPenPos = {};
    FBrushOrigin = {};
    FFillMode = ALTERNATE;
    FBkMode = 0;
    FBkColor = clDefault;
    AbortPath();
}

void TCanvas::AlphaBlend(const TRect& dest, const TBitmap& bitmap, const TRect& src)
{
    if (bitmap.Empty() || IsRectEmpty(src))
        return;
    // pmCopy maps to source-over, so the image blends by its own alpha, and CopyMode plays no
    // part.
    QPainter* p = PreparePainter(*this, pmCopy);
    if (!p)
        return;
    p->drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), BitmapImage(bitmap),
                 QRectF(src.Left, src.Top, src.Width(), src.Height()));
}

TRect TCanvas::DeviceRect() const
{
    if (FImpl->Bitmap)
        return {0, 0, FImpl->Bitmap->Width(), FImpl->Bitmap->Height()};
    return FImpl->Bounds;
}

int PenModeToRop2(TPenMode mode)
{
    // Indexed by the value of TPenMode, so the order here must follow the enumeration.
    static const int map[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN,
                              R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN,
                              R2_MERGEPEN, R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN,
                              R2_NOTXORPEN};
    return map[mode];
}

// Searches the table of PenModeToRop2 backwards, so the two stay in step. An unknown code becomes
// pmCopy.
TPenMode Rop2ToPenMode(int rop2)
{
    for (int m = pmBlack; m <= pmNotXor; ++m)
        if (PenModeToRop2(TPenMode(m)) == rop2)
            return TPenMode(m);
    return pmCopy;
}

static QPainter::CompositionMode Composition(TPenMode mode)
{
    switch (mode) {
    case pmBlack: return QPainter::RasterOp_ClearDestination;
    case pmWhite: return QPainter::RasterOp_SetDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    // pmCopy ends here. pmNop never gets this far, because PreparePainter returns before asking.
    default: return QPainter::CompositionMode_SourceOver;
    }
}

QPainter* PreparePainter(TCanvas& canvas, TPenMode mode, const QRect* ink)
{
    if (mode == pmNop)
        return nullptr;
    TCanvasImpl* impl = canvas.Impl();
    if (impl->Vector) {
        // A file has no destination to combine with: every mode draws its colour.
        const TRegion* clip = canvas.ClipRegion();
        QPainter* p = impl->Vector->Prepare(clip ? &clip->Impl()->Rgn : nullptr, ink);
        if (p && p->brushOrigin() != QPoint(canvas.BrushOrigin().X, canvas.BrushOrigin().Y))
            p->setBrushOrigin(QPoint(canvas.BrushOrigin().X, canvas.BrushOrigin().Y));
        return p;
    }
    QPainter* p = impl->Begin();
    if (!p)
        return nullptr;
    ResetPainterPlacement(p);
    const QPainter::RenderHints hints = p->renderHints();
    if (hints & (QPainter::Antialiasing | QPainter::SmoothPixmapTransform))
        p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    if (!(hints & QPainter::TextAntialiasing))
        p->setRenderHint(QPainter::TextAntialiasing, true);
    impl->SyncClip(canvas, ink);
    const QPainter::CompositionMode composition = Composition(mode);
    if (p->compositionMode() != composition)
        p->setCompositionMode(composition);
    const QPoint origin(canvas.BrushOrigin().X, canvas.BrushOrigin().Y);
    if (p->brushOrigin() != origin)
        p->setBrushOrigin(origin);
    return p;
}

// Dash patterns, in pen widths: the one-pixel pen's are the window system's pixel counts.
static QList<qreal> DashPattern(TPenStyle style, bool geometric)
{
    // The numbers are lengths of ink and gap in turn. A geometric dash of {3, 1} with a pen 4 wide
    // is 12 pixels of ink and 4 of gap.
    switch (style) {
    case psDash: return geometric ? QList<qreal>{3, 1} : QList<qreal>{18, 6};
    case psDot: return geometric ? QList<qreal>{1, 1} : QList<qreal>{3, 3};
    case psDashDot: return geometric ? QList<qreal>{3, 1, 1, 1} : QList<qreal>{9, 6, 3, 6};
    case psDashDotDot: return geometric ? QList<qreal>{3, 1, 1, 1, 1, 1} : QList<qreal>{9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

static bool IsDashed(TPenStyle s) { return s == psDash || s == psDot || s == psDashDot || s == psDashDotDot; }

// Sorts pens into four kinds: invisible, one pixel wide, wide and plain, and wide and geometric.
// Only the last kind honours Cap and Join.
QPen MakeQPen(const TPen& pen)
{
    if (pen.Style == psClear)
        return QPen(Qt::NoPen);
    QPen q(ToQColor(pen.Color));
    // Widths of 0 and below count as one pixel too.
    if (pen.Width <= 1) {
        q.setWidth(1);
        q.setCosmetic(true);
        // A flat end leaves the last point out, as the window system's lines do.
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
        if (IsDashed(pen.Style))
            q.setDashPattern(DashPattern(pen.Style, false));
        return q;
    }
    q.setWidth(pen.Width);
    // A wide pen that is not geometric is drawn solid with round ends and joins, whatever its dash
    // style.
    if (!pen.Geometric) {
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
        return q;
    }
    q.setCapStyle(pen.Cap == pcFlat ? Qt::FlatCap : pen.Cap == pcSquare ? Qt::SquareCap : Qt::RoundCap);
    q.setJoinStyle(pen.Join == pjsBevel ? Qt::BevelJoin : pen.Join == pjsMiter ? Qt::MiterJoin : Qt::RoundJoin);
    if (IsDashed(pen.Style)) {
        QList<qreal> dashes = DashPattern(pen.Style, true);
        // Round and square caps add half a pen width at each end. psDash {3, 1} therefore becomes
        // {2, 2}, which looks like 3 and 1 again once the caps are on; psDot {1, 1} becomes {0.01,
        // 2}.
        if (pen.Cap != pcFlat)
            // Qt adds the caps to every dash; take them back out of the dash so that gaps stay.
            for (qsizetype i = 0; i + 1 < dashes.size(); i += 2) {
                // Qt skips empty dashes; a sliver keeps the cap of a dot.
                dashes[i] = std::max<qreal>(dashes[i] - 1, 0.01);
                dashes[i + 1] += 1;
            }
        q.setDashPattern(dashes);
    }
    return q;
}

// Makes an 8 x 8 tile that repeats as a texture. The pixels between the lines stay transparent,
// which lets FillPathWithBrush decide what shows there.
static QImage HatchImage(TBrushStyle style, QColor color)
{
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QRgb c = color.rgb() | 0xFF000000u;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (style) {
            case bsHorizontal: on = y == 0; break;
            case bsVertical: on = x == 0; break;
            case bsFDiagonal: on = x == y; break;
            // The pixels from (0, 7) to (7, 0), so the line runs on without a break from tile to
            // tile.
            case bsBDiagonal: on = x + y == 7; break;
            case bsCross: on = x == 0 || y == 0; break;
            case bsDiagCross: on = x == y || x + y == 7; break;
            default: break;
            }
            if (on)
                img.setPixel(x, y, c);
        }
    return img;
}

QBrush MakeQBrush(const TBrush& brush)
{
    // A brush bitmap wins over the style, even over bsClear; HasBrush follows the same rule.
    if (brush.Bitmap && !brush.Bitmap->Empty()) {
        QBrush b;
        b.setTextureImage(BitmapImage(*brush.Bitmap));
        return b;
    }
    switch (brush.Style) {
    case bsClear: return QBrush(Qt::NoBrush);
    case bsSolid: return QBrush(ToQColor(brush.Color));
    default: {
        QBrush b;
        b.setTextureImage(HatchImage(brush.Style, ToQColor(brush.Color)));
        return b;
    }
    }
}

int TCanvas::BkMode() const
{
    // 0 means that no mode was set. The brush then decides: a solid one gives OPAQUE, the others
    // TRANSPARENT.
    if (FBkMode)
        return FBkMode;
    return Brush.Style == bsSolid ? OPAQUE : TRANSPARENT;
}

TColor TCanvas::BkColor() const { return FBkColor != clDefault ? FBkColor : Brush.Color; }

namespace {

bool HasBrush(const TCanvas& c) { return c.Brush.Style != bsClear || (c.Brush.Bitmap && !c.Brush.Bitmap->Empty()); }

// A texture brush's fill as an image of the figure's bounds, for a vector device: the pixels of
// the pattern as on screen, anchored to the brush origin (a file's own patterns are scaled and
// smoothed by whatever shows them).
void FillWithTextureImage(TCanvas& c, QPainter* p, const QPainterPath& figure)
{
    const QRect box = figure.boundingRect().toAlignedRect() & ToQRect(c.DeviceRect());
    if (box.isEmpty())
        return;
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.translate(-box.topLeft());
        ip.setBrushOrigin(QPoint(c.BrushOrigin().X, c.BrushOrigin().Y));
        ip.fillPath(FillGeometry(figure), MakeQBrush(c.Brush));
    }
    p->drawImage(box.topLeft(), img);
}

}  // namespace

void FillPathWithBrush(TCanvas& c, QPainter* p, const QPainterPath& path)
{
    if (!HasBrush(c))
        return;
    const QPainterPath sampled = FillShape(c, path);
    if (c.Brush.Style != bsSolid && !c.Brush.Bitmap && c.BkMode() == OPAQUE)
        p->fillPath(sampled, ToQColor(c.BkColor()));
    const bool texture = c.Brush.Style != bsSolid || c.Brush.Bitmap;
    if (texture && c.Impl()->Vector)
        FillWithTextureImage(c, p, path);
    else
        p->fillPath(sampled, MakeQBrush(c.Brush));
}

namespace {

// Fills the pixels of r with the brush: solid colours take the paint engine's rectangle fill,
// which a path of the same rectangle does not reach.
void FillRectWithBrush(TCanvas& c, QPainter* p, const QRect& r)
{
    // Solid fills and textures both honour this early exit, so callers may pass an empty
    // rectangle.
    if (!HasBrush(c) || r.isEmpty())
        return;
    if (c.Brush.Style == bsSolid && !c.Brush.Bitmap) {
        p->fillRect(r, ToQColor(c.Brush.Color));
        return;
    }
    QPainterPath path;
    path.addRect(QRectF(r));
    FillPathWithBrush(c, p, path);
}

// Qt's stroke of a point-coordinate figure: moved onto the pixels' centres, the gaps of a dashed
// pen first in the background colour when the background is opaque.
void StrokeShifted(TCanvas& c, QPainter* p, const QPainterPath& path, const QPen& pen, qreal shift = 0.5)
{
    QPainterPath shifted = path.translated(shift, shift);
    p->setBrush(Qt::NoBrush);
    if (IsDashed(c.Pen.Style) && c.BkMode() == OPAQUE) {
        QPen gap = pen;
        gap.setStyle(Qt::SolidLine);
        gap.setColor(ToQColor(c.BkColor()));
        p->strokePath(shifted, gap);
    }
    const QRectF wholeDashes = QRectF(ToQRect(c.DeviceRect()))
                                   .adjusted(-WholeDashReach, -WholeDashReach, WholeDashReach, WholeDashReach);
    if (IsDashed(c.Pen.Style) && !c.Impl()->Vector && !path.isEmpty() &&
        wholeDashes.contains(shifted.controlPointRect())) {
        // Qt's own stroke of a dashed pen drops the dashes beyond the device, and a dash cut there
        // loses its join: the figure is dashed whole, about the whole pixel of its first point,
        // so that the dashes, and the pixels their ends meet, are the same wherever the view's
        // origin puts the figure and an update area gets the pixels of the whole paint.
        const QPainterPath::Element first = path.elementAt(0);
        const QPointF anchor(std::floor(first.x), std::floor(first.y));
        // The outline's points go back on the rasteriser's grid of 1/64 pixel, halves rounded up
        // as the rasteriser rounds them to the right of and below the origin: the fill then
        // rounds nothing, and its pixels are the same wherever the figure lies.
        QPainterPath outline = QPainterPathStroker(pen).createStroke(shifted.translated(-anchor));
        auto grid = [](qreal v) { return std::floor(v * 64 + 0.5) / 64; };
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element e = outline.elementAt(i);
            outline.setElementPositionAt(i, grid(e.x) + anchor.x(), grid(e.y) + anchor.y());
        }
        outline.setFillRule(Qt::WindingFill);
        p->fillPath(outline, pen.brush());
        return;
    }
    p->strokePath(shifted, pen);
}

// Strokes a figure given in point coordinates.
void StrokeWithPen(TCanvas& c, QPainter* p, const QPainterPath& path, const QPen& pen)
{
    if (pen.style() == Qt::NoPen)
        return;
    if (c.Impl()->Vector) {
        // A file keeps the stroke as a stroke: the one-pixel pen as a line one unit wide. The
        // pixels of an even width lie half a pixel right of and below the figure (the edge
        // through pixel centres takes the lower and right side), so its stroke does too.
        QPen q = pen;
        if (c.Pen.Width <= 1) {
            q.setCosmetic(false);
            q.setWidthF(1);
        }
        StrokeShifted(c, p, path, q, c.Pen.Width > 1 && c.Pen.Width % 2 == 0 ? 1.0 : 0.5);
        return;
    }
    if (c.Pen.Width <= 1) {
        StrokeCosmetic(c, p, path, c.Pen);
        return;
    }
    if (!IsDashed(c.Pen.Style) && pen.joinStyle() == Qt::RoundJoin) {
        StrokeRoundJoined(c, p, path, c.Pen);
        return;
    }
    StrokeShifted(c, p, path, pen);
}

// Lets callers give the corners in any order, so later code can rely on left <= right and top <=
// bottom.
TRect Normalize(int l, int t, int r, int b)
{
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

}  // namespace

static QPainterPath RectShape(const QRectF& r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
}
static QPainterPath EllipseShape(const QRectF& r)
{
    QPainterPath p;
    p.addEllipse(r);
    return p;
}

// What an inside-frame pen strokes: the figure's shape shrunk by half the pen, so that the stroke
// stays within the figure's rectangle. A box's corners are mitred to fill that rectangle's
// corners; an ellipse has none and keeps the pen's joins.
struct TInsideFrame {
    QPainterPath (*Shape)(const QRectF&);
    bool Mitred;
};
constexpr TInsideFrame kBoxFrame{RectShape, true}, kEllipseFrame{EllipseShape, false};

// Fills and strokes a closed figure. inside: the figure's rectangle when the pen is an
// inside-frame pen, and how that pen strokes it.
static void DrawFigure(TCanvas& c, const QPainterPath& figure, const TRect* inside = nullptr,
                       const TInsideFrame* frame = nullptr)
{
    QPainter* p = PreparePainter(c, c.Pen.Mode);
    if (!p)
        return;
    FillPathWithBrush(c, p, figure);
    QPen pen = MakeQPen(c.Pen);
    if (inside && c.Pen.Style == psInsideFrame && c.Pen.Width > 1) {
        qreal w = c.Pen.Width;
        QRectF box(inside->Left + w / 2, inside->Top + w / 2, inside->Width() - w, inside->Height() - w);
        if (box.width() <= 0 || box.height() <= 0) {
            // A figure no wider or higher than the pen is all pen. Stroking the flat figure left
            // would turn back on itself, and its mitred ends would reach beyond the figure.
            if (pen.style() != Qt::NoPen)
                p->fillPath(FillShape(c, frame->Shape(QRectF(ToQRect(*inside)))), pen.color());
            return;
        }
        if (frame->Mitred)
            pen.setJoinStyle(Qt::MiterJoin);
        StrokeWithPen(c, p, frame->Shape(box).translated(-0.5, -0.5), pen);
        return;
    }
    StrokeWithPen(c, p, (figure), pen);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = {x, y};
    if (FPathOpen)
        FImpl->Path.moveTo(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    TPoint pts[2] = {FPenPos, {x, y}};
    if (FPathOpen) {
        // A path begun without MoveTo starts at the pen position, as a drawn line would.
        if (FImpl->Path.elementCount() == 0)
            FImpl->Path.moveTo(FPenPos.X, FPenPos.Y);
        FImpl->Path.lineTo(x, y);
        FPenPos = {x, y};
        return;
    }
    // Polyline leaves the pen position alone, so it is moved here.
    Polyline(pts, 2);
    FPenPos = {x, y};
}

void TCanvas::Polyline(const TPoint* pts, int count)
{
    if (!pts || count < 2)
        return;
    QPainterPath path;
    path.moveTo(pts[0].X, pts[0].Y);
    for (int i = 1; i < count; ++i)
        path.lineTo(pts[i].X, pts[i].Y);
    // While a path is open, figures are collected in it and nothing is painted.
    if (FPathOpen) {
        FImpl->Path.addPath(path);
        return;
    }
    QPainter* p = PreparePainter(*this, Pen.Mode);
    if (p)
        StrokeWithPen(*this, p, (path), MakeQPen(Pen));
}

void TCanvas::Polygon(const TPoint* pts, int count)
{
    if (!pts || count < 2)
        return;
    QPainterPath path;
    path.setFillRule(FFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    path.moveTo(pts[0].X, pts[0].Y);
    for (int i = 1; i < count; ++i)
        path.lineTo(pts[i].X, pts[i].Y);
    path.closeSubpath();
    if (FPathOpen) {
        FImpl->Path.addPath(path);
        return;
    }
    DrawFigure(*this, path);
}

// Takes the points in threes, two controls and an end. Each curve starts where the last one ended,
// so the path must already have a current point.
static void AddBeziers(QPainterPath& path, const TPoint* pts, int count)
{
    for (int i = 0; i + 2 < count; i += 3)
        path.cubicTo(pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, pts[i + 2].X, pts[i + 2].Y);
}

void TCanvas::PolyBezier(const TPoint* pts, int count)
{
    // A start point plus three for each curve: 4, 7 or 10 points are drawn, while 5 or 6 draw
    // nothing.
    if (!pts || count < 4 || (count - 1) % 3 != 0)
        return;
    QPainterPath path;
    path.moveTo(pts[0].X, pts[0].Y);
    AddBeziers(path, pts + 1, count - 1);
    if (FPathOpen) {
        FImpl->Path.addPath(path);
        return;
    }
    QPainter* p = PreparePainter(*this, Pen.Mode);
    if (p)
        StrokeWithPen(*this, p, (path), MakeQPen(Pen));
}

void TCanvas::PolyBezierTo(const TPoint* pts, int count)
{
    // The pen position serves as the start point, so the count must be a multiple of three.
    if (!pts || count < 3 || count % 3 != 0)
        return;
    if (FPathOpen) {
        if (FImpl->Path.elementCount() == 0)
            FImpl->Path.moveTo(FPenPos.X, FPenPos.Y);
        AddBeziers(FImpl->Path, pts, count);
    } else {
        QPainterPath path;
        path.moveTo(FPenPos.X, FPenPos.Y);
        AddBeziers(path, pts, count);
        QPainter* p = PreparePainter(*this, Pen.Mode);
        if (p)
            StrokeWithPen(*this, p, (path), MakeQPen(Pen));
    }
    // Both branches leave the pen at the last end point, so that the next call continues from
    // there. PolyBezier does not move it.
    FPenPos = pts[count - 1];
}

void TCanvas::Rectangle(int l, int t, int r, int b)
{
    TRect n = Normalize(l, t, r, b);
    const QRectF figure(n.Left, n.Top, n.Width() - 1, n.Height() - 1);
    if (FPathOpen) {
        QPainterPath path;
        path.addRect(figure);
        FImpl->Path.addPath(path);
        return;
    }
    if (n.Width() < 1 || n.Height() < 1)
        return;
    if (Pen.Width > 1 && Pen.Style != psClear) {
        QPainterPath path;
        path.addRect(figure);
        DrawFigure(*this, path, &n, &kBoxFrame);
        return;
    }
    // The common box: an exact rectangle fill and the one-pixel outline's walk around the
    // figure's corners, the pixels a path of the figure gives.
    QPainter* p = PreparePainter(*this, Pen.Mode);
    if (!p)
        return;
    FillRectWithBrush(*this, p, QRect(n.Left, n.Top, n.Width() - 1, n.Height() - 1));
    if (Pen.Style == psClear)
        return;
    if (FImpl->Vector) {
        QPainterPath outline;
        outline.addRect(figure);
        StrokeWithPen(*this, p, outline, MakeQPen(Pen));
        return;
    }
    const int x1 = n.Right - 1, y1 = n.Bottom - 1;
    const QPoint outline[5] = {{n.Left, n.Top}, {x1, n.Top}, {x1, y1}, {n.Left, y1}, {n.Left, n.Top}};
    StrokeCosmeticPolyline(*this, p, outline, 5, Pen);
}

void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h)
{
    TRect n = Normalize(l, t, r, b);
    qreal rx = std::min<qreal>(std::abs(w), n.Width()) / 2.0, ry = std::min<qreal>(std::abs(h), n.Height()) / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(n.Left, n.Top, n.Width() - 1, n.Height() - 1), rx, ry);
    if (FPathOpen) {
        FImpl->Path.addPath(path);
        return;
    }
    if (n.Width() < 1 || n.Height() < 1)
        return;
    DrawFigure(*this, path);
}

void TCanvas::Ellipse(int l, int t, int r, int b)
{
    TRect n = Normalize(l, t, r, b);
    QPainterPath path;
    path.addEllipse(QRectF(n.Left, n.Top, n.Width() - 1, n.Height() - 1));
    if (FPathOpen) {
        FImpl->Path.addPath(path);
        return;
    }
    if (n.Width() < 1 || n.Height() < 1)
        return;
    DrawFigure(*this, path, &n, &kEllipseFrame);
}

namespace {

enum TArcKind { akArc, akPie, akChord };

QPainterPath ArcPath(int l, int t, int r, int b, int x3, int y3, int x4, int y4, TArcKind kind)
{
    TRect n = Normalize(l, t, r, b);
    QRectF box(n.Left, n.Top, n.Width() - 1, n.Height() - 1);
    QPointF c = box.center();
    // The arc starts and ends where the rays from the centre through the two points cross the
    // ellipse. Qt's arcs take the ellipse's parameter, not the ray's angle: on an ellipse that is
    // not a circle the two differ, so the ray is stretched onto the circle first. Counter-clockwise
    // on the screen, with y pointing down.
    const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
    auto angle = [&](int x, int y) {
        double a = std::atan2(-(y - c.y()) / ry, (x - c.x()) / rx) * 180.0 / std::numbers::pi;
        return a < 0 ? a + 360.0 : a;
    };
    double a1 = angle(x3, y3), a2 = angle(x4, y4);
    double sweep = a2 - a1;
    if (sweep <= 0)
        sweep += 360.0;
    QPainterPath path;
    if (kind == akPie) {
        path.moveTo(c);
        path.arcTo(box, a1, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, a1);
        path.arcTo(box, a1, sweep);
        if (kind == akChord)
            path.closeSubpath();
    }
    return path;
}

}  // namespace

void TCanvas::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    QPainterPath path = ArcPath(l, t, r, b, x3, y3, x4, y4, akArc);
    if (FPathOpen) {
        FImpl->Path.addPath(path);
        return;
    }
    // An arc is open, so it is only stroked, and the brush is not used.
    QPainter* p = PreparePainter(*this, Pen.Mode);
    if (p)
        StrokeWithPen(*this, p, (path), MakeQPen(Pen));
}

void TCanvas::Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    QPainterPath path = ArcPath(l, t, r, b, x3, y3, x4, y4, akPie);
    if (FPathOpen)
        FImpl->Path.addPath(path);
    else
        DrawFigure(*this, path);
}

void TCanvas::Chord(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    QPainterPath path = ArcPath(l, t, r, b, x3, y3, x4, y4, akChord);
    if (FPathOpen)
        FImpl->Path.addPath(path);
    else
        DrawFigure(*this, path);
}

void TCanvas::FillRect(const TRect& r)
{
    TRect n = Normalize(r.Left, r.Top, r.Right, r.Bottom);
    if (IsRectEmpty(n) || !HasBrush(*this))
        return;
    // Filling ignores the pen and its mode, and it paints at once even while a path is open.
    QPainter* p = PreparePainter(*this, pmCopy);
    if (p)
        FillRectWithBrush(*this, p, ToQRect(n));
}

void TCanvas::FrameRect(const TRect& r)
{
    TRect n = Normalize(r.Left, r.Top, r.Right, r.Bottom);
    if (IsRectEmpty(n))
        return;
    TRegion frame = TRegion::FromRect(n);
    // Taking away the rectangle shrunk by one pixel on each side leaves a ring one pixel wide, 36
    // pixels for a 10 x 10 rectangle. FillRgn paints it with the brush, not the pen.
    frame.Combine(TRegion::FromRect(InflateRect(n, -1, -1)), RGN_DIFF);
    FillRgn(frame);
}

void TCanvas::FillRgn(const TRegion& rgn)
{
    if (rgn.IsEmpty() || !HasBrush(*this))
        return;
    QPainter* p = PreparePainter(*this, pmCopy);
    if (!p)
        return;
    QPainterPath path;
    path.addRegion(rgn.Impl()->Rgn);
    FillPathWithBrush(*this, p, path);
}

void TCanvas::InvertRgn(const TRegion& rgn)
{
    // A file has no pixels to invert (inverted marks are the window's, not the document's).
    QPainter* p = FImpl->Vector ? nullptr : PreparePainter(*this, pmNot);
    if (!p)
        return;
    for (const QRect& r : rgn.Impl()->Rgn)
        p->fillRect(r, Qt::black);
}

void TCanvas::InvertRect(const TRect& r) { InvertRgn(TRegion::FromRect(r)); }

void TCanvas::DrawFocusRect(const TRect& r)
{
    // A dotted frame drawn by inverting every other pixel, so a second call removes it.
    TRect n = Normalize(r.Left, r.Top, r.Right, r.Bottom);
    if (IsRectEmpty(n))
        return;
    // The dots are gathered into one region before inverting, so a pixel listed twice, as in a
    // frame one pixel high, is still inverted once.
    std::vector<TRect> dots;
    for (int x = n.Left; x < n.Right; x += 2) {
        dots.push_back({x, n.Top, x + 1, n.Top + 1});
        if ((x - n.Left + n.Height() - 1) % 2 == 0)
            dots.push_back({x, n.Bottom - 1, x + 1, n.Bottom});
    }
    for (int y = n.Top + 1; y < n.Bottom - 1; ++y) {
        if ((y - n.Top) % 2 == 0)
            dots.push_back({n.Left, y, n.Left + 1, y + 1});
        if ((y - n.Top + n.Width() - 1) % 2 == 0)
            dots.push_back({n.Right - 1, y, n.Right, y + 1});
    }
    InvertRgn(TRegion::FromRects(dots));
}

TColor TCanvas::Pixel(int x, int y) const
{
    // Only a bitmap can be read back; a canvas that records a picture has no pixels to ask.
    if (!FImpl->Bitmap)
        return clNone;
    return FImpl->Bitmap->Pixel(x, y);
}

void TCanvas::SetPixel(int x, int y, TColor c)
{
    if (FImpl->Vector) {
        const QRect px(x, y, 1, 1);
        if (QPainter* p = PreparePainter(*this, pmCopy, &px))
            p->fillRect(px, ToQColor(c));
        return;
    }
    if (!FImpl->Bitmap || (FClip && !FClip->Contains(x, y)))
        return;
    TBitmap& b = *FImpl->Bitmap;
    if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height())
        return;
    b.ScanLine(y)[x] = 0xFF000000u | ColorToPixel(c);
}

std::unique_ptr<TRegion> TCanvas::GetClipRgn() const
{
    // The caller gets its own copy, or null when there is no clip; changing the copy does not
    // touch the canvas.
    return FClip ? std::make_unique<TRegion>(*FClip) : nullptr;
}

void TCanvas::SelectClipRgn(const TRegion* rgn)
{
    // The region is copied, so the caller keeps its own. Null removes the clip.
    if (rgn)
        FClip = std::make_unique<TRegion>(*rgn);
    else
        FClip.reset();
    ClipChanged();
}

void TCanvas::IntersectClipRect(const TRect& r)
{
    TRegion rgn = TRegion::FromRect(r);
    // Can only narrow an existing clip. Without one the whole surface counts as visible, so the
    // rectangle itself becomes the clip.
    if (FClip)
        FClip->Combine(rgn, RGN_AND);
    else
        FClip = std::make_unique<TRegion>(std::move(rgn));
    ClipChanged();
}

TRect TCanvas::ClipRect() const
{
    if (!FClip)
        return DeviceRect();
    TRect r;
    // The bounding box of the clip, limited to the surface. With a clip of several parts, some
    // points inside the result may still be clipped.
    IntersectRect(r, FClip->BoundsRect(), DeviceRect());
    return r;
}

// ---- blits ---------------------------------------------------------------------------------

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    graphic.Draw(*this, {x, y, x + graphic.Width(), y + graphic.Height()});
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic) { graphic.Draw(*this, r); }

static QPainter::CompositionMode BlitComposition(TCopyMode mode)
{
    switch (mode) {
    case cmSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case cmSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case cmSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case cmDstInvert: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

static void DrawImagePart(TCanvas& c, const TRect& dest, const QImage& img, const TRect& src)
{
    if (IsRectEmpty(src) || dest.Width() == 0 || dest.Height() == 0)
        return;
    QPainter* p = PreparePainter(c, pmCopy);
    if (!p)
        return;
    if (!c.RecordsVectors())
        p->setCompositionMode(BlitComposition(c.CopyMode));
    // Mirrored rectangles flip the image, as a stretch blit does.
    QRectF target(dest.Left, dest.Top, dest.Width(), dest.Height());
    p->drawImage(target, img, QRectF(src.Left, src.Top, src.Width(), src.Height()));
}

void TCanvas::StretchBlt(const TRect& dest, const TBitmap& bitmap, const TRect& src)
{
    if (bitmap.Empty())
        return;
    const QImage& img = BitmapImage(bitmap);
    if (bitmap.AlphaFormat() == afDefined && CopyMode == cmSrcCopy) {
        // A copy takes all four bytes; source-over would blend by the fourth one.
        QPainter* p = PreparePainter(*this, pmCopy);
        if (!p)
            return;
        if (!FImpl->Vector)
            p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), img,
                     QRectF(src.Left, src.Top, src.Width(), src.Height()));
        return;
    }
    DrawImagePart(*this, dest, img, src);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src)
{
    // A source that records a picture has no pixels to copy from.
    if (source.Bitmap() == nullptr)
        return;
    if (source.Bitmap() == FImpl->Bitmap) {
        // Copying within one bitmap reads from a snapshot so overlapping areas stay right.
        QImage snap = BitmapImage(*FImpl->Bitmap).copy(ToQRect(src));
        // The snapshot holds just the source area, so its part starts at (0, 0) and no longer at
        // src's corner.
        DrawImagePart(*this, dest, snap, {0, 0, src.Width(), src.Height()});
        return;
    }
    StretchBlt(dest, *source.Bitmap(), src);
}

void TCanvas::TransparentBlt(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor transparent)
{
    if (bitmap.Empty() || IsRectEmpty(src))
        return;
    // Pixels of the transparent colour get alpha 0 and are then drawn source-over.
    QImage part = BitmapImage(bitmap).copy(ToQRect(src)).convertToFormat(QImage::Format_ARGB32);
    uint32_t key = ColorToPixel(transparent);
    for (int y = 0; y < part.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(part.scanLine(y));
        // The fourth byte is left out of the comparison: with a key of 0x00FF00, the pixel
        // 0xFF00FF00 matches and becomes 0. All others are made opaque, so alpha in the source has
        // no effect.
        for (int x = 0; x < part.width(); ++x)
            row[x] = (row[x] & 0xFFFFFFu) == key ? 0u : (row[x] | 0xFF000000u);
    }
    // DrawImagePart reads CopyMode from the canvas, and only the plain copy maps to source-over,
    // which skips pixels of alpha 0. The caller's mode is put back afterwards.
    TCopyMode keep = CopyMode;
    CopyMode = cmSrcCopy;
    DrawImagePart(*this, dest, part, {0, 0, src.Width(), src.Height()});
    CopyMode = keep;
}

// Gives code outside this unit access to StrokeWithPen. The painter must come from PreparePainter,
// and the path stays in point coordinates.
void StrokePathWithPen(TCanvas& c, QPainter* p, const QPainterPath& path)
{
    StrokeWithPen(c, p, path, MakeQPen(c.Pen));
}
