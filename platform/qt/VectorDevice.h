// Internal to the platform library: the device behind a vector file's canvas. The canvas draws
// on its painter as on a bitmap's, but what the bitmap's canvas sets pixel by pixel (the pens'
// walks and sweeps) it hands over as strokes, and clipping and translucency go through the
// device, which keeps them as the file's own clip paths and opacities.
#pragma once

#include "platform/qt/QtPrivate.h"

#include <QGlyphRun>
#include <QRegion>

#include <optional>

class TVectorDevice {
public:
    virtual ~TVectorDevice() = default;
    // The painter for the next drawing call, clipped to clip (nullptr: unclipped), with its
    // transform, opacity and composition reset. ink, when given, holds all the call can draw: a
    // clip that contains it is not needed.
    QPainter* Prepare(const QRegion* clip, const QRect* ink);
    // Everything drawn until the matching EndOpacity is seen through at opacity (0 to 1) as
    // one: an SVG keeps it as a group; a PDF draws it knocked out (see TKnockoutGroup).
    virtual void BeginOpacity(qreal opacity) = 0;
    virtual void EndOpacity() = 0;
    // Whether a glyph run reaches the file as text; otherwise text is drawn with the font.
    virtual bool HasGlyphRunText() const = 0;
    // Draws run with p (from Prepare) at its origin, in the pen's colour.
    virtual void DrawGlyphRun(QPainter* p, const QGlyphRun& run) { p->drawGlyphRun(QPointF(0, 0), run); }
    QRect Page() const { return FPage; }

protected:
    virtual QPainter* Painter() = 0;
    // Applies clip, already known to differ from the one in force; nullptr: no clip.
    virtual void ApplyClip(const QRegion* clip) = 0;

    QRect FPage;
    std::optional<QRegion> FClip;  // the clip in force (none: unclipped), when known
    bool FClipKnown = false;
};
