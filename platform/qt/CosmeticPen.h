// Internal to the platform library: the one-pixel pen's exact pixel walk.
#pragma once

#include "platform/qt/QtPrivate.h"

// Strokes the figures of path (point coordinates: the point (x, y) is pixel (x, y)'s centre)
// with a one-pixel pen, its dash style and raster operation. p draws on devices without direct
// pixel access (metafiles).
void StrokeCosmetic(TCanvas& c, QPainter* p, const QPainterPath& path, const TPen& pen);
// The same for one open figure of whole points, without building a path.
void StrokeCosmeticPolyline(TCanvas& c, QPainter* p, const QPoint* pts, int count, const TPen& pen);
// Strokes a point-coordinate figure with the canvas's pen, whatever its width.
void StrokePathWithPen(TCanvas& c, QPainter* p, const QPainterPath& path);
