// Internal to the platform library: the pixels of a solid pen wider than one pixel whose joins
// are round, set straight from the pen's sweep.
#pragma once

#include "platform/qt/QtPrivate.h"

// Strokes the figures of path (point coordinates: the point (x, y) is pixel (x, y)'s centre)
// with pen, which is solid, wider than one pixel and round-joined; its caps are its own. p draws
// on devices without direct pixel access (metafiles).
void StrokeRoundJoined(TCanvas& c, QPainter* p, const QPainterPath& path, const TPen& pen);
