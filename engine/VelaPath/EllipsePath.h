// Outlines of ellipses as Bezier paths: the full ellipse in four quarters, and an arc in pieces
// of at most a quarter, open or closed through the centre.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstdint>

// The ellipse inscribed in (0, 0, W, H): four curved quarters from the top middle round
// counter-clockwise on the screen, one closed figure.
void EllipseToPath(int32_t W, int32_t H, TPointArray& Points, TPointTypeArray& Types);

// The arc of the ellipse inscribed in Axes from Begin to End (thousandths of a degree,
// counter-clockwise), cut at every multiple of 90 degrees. Closed, the figure runs on from the
// arc's end to the centre and back to its start (a pie); open, it ends at the arc's end. Equal
// angles give the whole ellipse as one arc from Begin round to Begin.
void ArcToPath(const TRect& Axes, int32_t Begin, int32_t End, bool Closed, TPointArray& Points,
               TPointTypeArray& Types);
