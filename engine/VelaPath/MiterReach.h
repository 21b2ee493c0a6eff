// How far the mitred corners of a closed polyline reach beyond its corner points, for paint
// bounds that cover wide pens with pointed joins.
#pragma once

#include "VelaPath/PointArrays.h"

// The largest reach of a mitred corner of the closed polyline Points, in half pen widths: 1 for a
// straight run, 1 / sin(a / 2) at a corner of inner angle a. The window system bevels a join whose
// miter would be longer than 10 pen widths, so no corner reaches beyond 10 half widths; the
// result is 1 for fewer than three points.
double MiterReach(const TPointArray& Points);
