/*
 * Records figures drawn through an ordinary QPainter and replays them on another painter. The
 * recording painter talks to a dummy device, whose engine turns each drawing call into an item;
 * Add attaches the clip and appends it to a list. Draw ends the recording, walks the list
 * backwards to find what later items cover, then forwards to paint what remains. Item order is
 * therefore stacking order, and clips and covered areas are kept in page coordinates while the
 * figures keep their own transforms.
 */
#include "platform/qt/KnockoutGroup.h"

#include <QPainterPathStroker>
#include <QPixmap>
#include <QRawFont>

namespace {

// Beyond this many figures a group is drawn figure by figure.
constexpr size_t kMaxKnockoutItems = 96;

}  // namespace

// Kind decides which fields count: Path, Pen, Brush and BrushOrigin for paths, Image, Rect and
// Source for images, Run and Color for glyphs. Transform, Opacity and Clip apply to every kind.
struct TKnockoutGroup::TItem {
    enum TKind { ikPath, ikImage, ikGlyphs } Kind = ikPath;
    QPainterPath Path;
    QPen Pen = QPen(Qt::NoPen);
    QBrush Brush = QBrush(Qt::NoBrush);
    QPointF BrushOrigin;
    QImage Image;
    QRectF Rect, Source;
    QGlyphRun Run;
    QColor Color;
    QTransform Transform;
    qreal Opacity = 1;
    std::optional<QPainterPath> Clip;  // page coordinates
};

// The paint engine behind the recording painter: it keeps each figure with the painter's state.
class TRecordEngine final : public QPaintEngine {
public:
    // Claiming all features makes QPainter pass figures in their own coordinates with the
    // transform as state, which is what Item() stores.
    explicit TRecordEngine(TKnockoutGroup& group) : QPaintEngine(QPaintEngine::AllFeatures), FGroup(group) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // QPainter reports only what changed since the last update, so the fields must keep their
    // values between figures.
    void updateState(const QPaintEngineState& s) override
    {
        const DirtyFlags f = s.state();
        if (f & DirtyPen)
            FPen = s.pen();
        if (f & DirtyBrush)
            FBrush = s.brush();
        if (f & DirtyBrushOrigin)
            FBrushOrigin = s.brushOrigin();
        if (f & DirtyTransform)
            FTransform = s.transform();
        if (f & DirtyOpacity)
            FOpacity = s.opacity();
    }

    void drawPath(const QPainterPath& path) override
    {
        TKnockoutGroup::TItem item = Item();
        item.Path = path;
        FGroup.Add(std::move(item));
    }

    // Qt's default engine methods break lines, rectangles and ellipses down to polygons or paths,
    // so they are recorded through here or drawPath.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        if (mode != PolylineMode)
            path.closeSubpath();
        TKnockoutGroup::TItem item = Item();
        item.Path = path;
        // An open line has no interior; with the brush left in, it would be filled on replay and
        // counted as covering that area.
        if (mode == PolylineMode)
            item.Brush = QBrush(Qt::NoBrush);
        FGroup.Add(std::move(item));
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        TKnockoutGroup::TItem item = Item();
        item.Kind = TKnockoutGroup::TItem::ikImage;
        item.Image = image;
        item.Rect = r;
        item.Source = sr;
        FGroup.Add(std::move(item));
    }

    // The clip is missing here on purpose: Add takes it from the group and its painter.
    TKnockoutGroup::TItem Item() const
    {
        TKnockoutGroup::TItem item;
        item.Pen = FPen;
        item.Brush = FBrush;
        item.BrushOrigin = FBrushOrigin;
        item.Transform = FTransform;
        item.Opacity = FOpacity;
        return item;
    }

private:
    TKnockoutGroup& FGroup;
    QPen FPen;
    QBrush FBrush;
    QPointF FBrushOrigin;
    QTransform FTransform;
    qreal FOpacity = 1;
};

namespace {

// Gives the recording painter a page size and an engine. It doesn't own the engine, which must
// outlive it.
class TRecordDevice final : public QPaintDevice {
public:
    TRecordDevice(QPaintEngine* engine, const QRect& page) : FEngine(engine), FPage(page) {}
    QPaintEngine* paintEngine() const override { return FEngine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return FPage.width();
        case PdmHeight: return FPage.height();
        // At 72 units to the inch, 720 units are 10 inches, or 254 mm.
        case PdmWidthMM: return FPage.width() * 254 / 720;
        case PdmHeightMM: return FPage.height() * 254 / 720;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QPaintEngine* FEngine;
    QRect FPage;
};

QPainterPath RectPath(const QRectF& r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
}

// Where an item covers what lies under it, in page coordinates; empty where it lets it through
// (pictures with an alpha channel, translucent figures).
QPainterPath CoveredArea(const TKnockoutGroup::TItem& item)
{
    QPainterPath area;
    if (item.Opacity < 1)
        return area;
    switch (item.Kind) {
    case TKnockoutGroup::TItem::ikPath:
        // Only an opaque solid brush hides what is below; patterns and gradients count as letting
        // it through.
        if (item.Brush.style() == Qt::SolidPattern && item.Brush.color().alpha() == 255)
            area = item.Path;
        if (item.Pen.style() != Qt::NoPen && item.Pen.color().alpha() == 255 && item.Pen.brush().style() == Qt::SolidPattern) {
            // The stroker takes width, caps, joins and dashes from the pen, so the gaps of a
            // dashed line stay uncovered.
            QPainterPathStroker stroker(item.Pen);
            area = area.isEmpty() ? stroker.createStroke(item.Path) : area.united(stroker.createStroke(item.Path));
        }
        break;
    case TKnockoutGroup::TItem::ikImage:
        if (!item.Image.hasAlphaChannel())
            area = RectPath(item.Rect);
        break;
    case TKnockoutGroup::TItem::ikGlyphs: {
        const QRawFont font = item.Run.rawFont();
        const QList<quint32> glyphs = item.Run.glyphIndexes();
        const QList<QPointF> positions = item.Run.positions();
        // With winding fill, overlapping glyph outlines add up instead of cancelling each other
        // out.
        area.setFillRule(Qt::WindingFill);
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            area.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
        break;
    }
    }
    return item.Transform.map(area);
}

// Sets only the item's own transform and drawing tools; clip and opacity must already be set by
// the caller.
void DrawItem(QPainter& p, const TKnockoutGroup::TItem& item)
{
    p.setTransform(item.Transform);
    switch (item.Kind) {
    case TKnockoutGroup::TItem::ikPath:
        p.setPen(item.Pen);
        p.setBrush(item.Brush);
        p.setBrushOrigin(item.BrushOrigin);
        p.drawPath(item.Path);
        break;
    case TKnockoutGroup::TItem::ikImage:
        p.drawImage(item.Rect, item.Image, item.Source);
        break;
    case TKnockoutGroup::TItem::ikGlyphs:
        p.setPen(item.Color);
        p.drawGlyphRun(QPointF(0, 0), item.Run);
        break;
    }
}

}  // namespace

TKnockoutGroup::TKnockoutGroup(const QRect& page) : FPage(page)
{
    // The order matters: the device needs the engine, and begin() asks the device for it.
    FEngine = std::make_unique<TRecordEngine>(*this);
    FDevice = std::make_unique<TRecordDevice>(FEngine.get(), page);
    FPainter.begin(FDevice.get());
}

TKnockoutGroup::~TKnockoutGroup()
{
    if (FPainter.isActive())
        FPainter.end();
}

void TKnockoutGroup::Add(TItem item)
{
    // The clip in force: the device's, and what a group drawn into this one clips its figure to.
    if (FClip) {
        QPainterPath clip;
        clip.addRegion(*FClip);
        item.Clip = clip;
    }
    if (FPainter.hasClipping()) {
        // clipPath() answers in the painter's current coordinates, so it is mapped to the page
        // before being combined with the group's clip.
        const QPainterPath own = FPainter.transform().map(FPainter.clipPath());
        item.Clip = item.Clip ? item.Clip->intersected(own) : own;
    }
    FItems.push_back(std::move(item));
}

void TKnockoutGroup::AddGlyphRun(const QGlyphRun& run, const QColor& color)
{
    TItem item;
    item.Kind = TItem::ikGlyphs;
    item.Run = run;
    item.Color = color;
    // Read from the painter, not the engine, whose copies are refreshed only when a figure is
    // drawn through it.
    item.Transform = FPainter.transform();
    item.Opacity = FPainter.opacity();
    Add(std::move(item));
}

void TKnockoutGroup::DrawOnto(QPainter& target, qreal opacity) { Draw(target, nullptr, opacity); }

void TKnockoutGroup::DrawInto(TKnockoutGroup& outer, qreal opacity) { Draw(outer.FPainter, &outer, opacity); }

void TKnockoutGroup::Draw(QPainter& target, TKnockoutGroup* outer, qreal opacity)
{
    // Ends the recording for good: the group's painter is inactive from here on.
    if (FPainter.isActive())
        FPainter.end();
    const bool knockout = FItems.size() <= kMaxKnockoutItems;
    // Each item's visible part: its clip less what the items after it cover.
    std::vector<std::optional<QPainterPath>> visible(FItems.size());
    if (knockout) {
        QPainterPath covered;
        // Going from the top down, covered holds only later items. With A spanning 0 to 10 and B,
        // drawn after it, 5 to 15, B stays whole and A keeps 0 to 5.
        for (size_t i = FItems.size(); i-- > 0;) {
            const TItem& item = FItems[i];
            // Subtraction needs an area to start from, so an unclipped item starts with the whole
            // page.
            QPainterPath clip = item.Clip ? *item.Clip : RectPath(FPage);
            if (!covered.isEmpty())
                visible[i] = clip.subtracted(covered);
            else if (item.Clip)
                visible[i] = clip;
            const QPainterPath area = CoveredArea(item);
            if (!area.isEmpty())
                covered = covered.isEmpty() ? area : covered.united(area);
        }
    }
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TItem& item = FItems[i];
        // Clip paths are read in the painter's current coordinates, so the previous item's
        // transform must go first.
        target.resetTransform();
        if (knockout && visible[i]) {
            if (visible[i]->isEmpty())
                continue;
            target.setClipPath(*visible[i]);
        } else if (item.Clip) {
            target.setClipPath(*item.Clip);
        } else {
            target.setClipping(false);
        }
        // Opacities multiply: a figure at 0.8 in a group at 0.5 is drawn at 0.4. Recorded into an
        // outer group, any result below 1 keeps it from covering that group's earlier figures.
        target.setOpacity(opacity * item.Opacity);
        if (outer && item.Kind == TItem::ikGlyphs) {
            // AddGlyphRun reads transform and opacity from the outer painter, which is target
            // here, so both must be set before the call.
            target.setTransform(item.Transform);
            outer->AddGlyphRun(item.Run, item.Color);  // kept as text in the outer group too
        } else {
            DrawItem(target, item);
        }
    }
    // The target is left neutral, not restored: a caller that had a clip in force must apply it
    // again.
    target.setClipping(false);
    target.resetTransform();
    target.setOpacity(1);
}
