// The bounding box of the visible part of an ellipse: an arc, or a pie that includes the centre.
#pragma once

#include "platform/Types.h"

#include <cstdint>

// Axes is the full ellipse's rectangle; Start and Finish are the arc's end points (at Begin and
// End, thousandths of a degree counter-clockwise). The box holds both ends, every extreme of the
// ellipse the arc passes on its way from Begin to End, and with ThroughCentre the centre
// (Axes.Left + width div 2, Axes.Top + height div 2).
TRect ArcBounds(const TRect& Axes, int32_t Begin, int32_t End, const TPoint& Start, const TPoint& Finish,
                bool ThroughCentre);
