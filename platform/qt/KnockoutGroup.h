// Internal to the platform library: a translucent group for a device that has no groups of its
// own (the PDF writer applies opacity figure by figure, so an outline over its own fill, or text
// over its box, let what lies under them show through). What the group draws is recorded; then
// each figure is drawn at the group's opacity, clipped to where nothing later in the group
// covers it: every point shows the group's topmost figure over what lies behind the group, as
// the group seen through as one shows it.
#pragma once

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

class TKnockoutGroup {
public:
    explicit TKnockoutGroup(const QRect& page);
    ~TKnockoutGroup();
    TKnockoutGroup(const TKnockoutGroup&) = delete;
    TKnockoutGroup& operator=(const TKnockoutGroup&) = delete;

    // The painter that records the group's figures.
    QPainter* Painter() { return &FPainter; }
    // The clip (page coordinates; none: unclipped) of the figures that follow.
    void SetClip(const QRegion* clip) { FClip = clip ? std::optional<QRegion>(*clip) : std::nullopt; }
    // A glyph run, kept as text, at the painter's transform and opacity, in color.
    void AddGlyphRun(const QGlyphRun& run, const QColor& color);
    // Draws the group at opacity onto target, or into outer (a group it lies in). A group of many
    // figures is drawn figure by figure at opacity, unclipped by the others (working out the
    // covered areas would cost too much).
    void DrawOnto(QPainter& target, qreal opacity);
    void DrawInto(TKnockoutGroup& outer, qreal opacity);

    struct TItem;

private:
    friend class TRecordEngine;
    void Add(TItem item);
    void Draw(QPainter& target, TKnockoutGroup* outer, qreal opacity);

    QRect FPage;
    std::optional<QRegion> FClip;
    std::vector<TItem> FItems;
    std::unique_ptr<QPaintEngine> FEngine;
    std::unique_ptr<QPaintDevice> FDevice;
    QPainter FPainter;
};
