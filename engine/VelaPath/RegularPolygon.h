// The corners of a regular polygon of any number of sides and any turn, and the same corners
// stretched so that the polygon's bounding box fills a rectangle.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstdint>
#include <vector>

struct TUnitPolygon {
    // The corners on the unit circle, shifted so that their bounding box starts at (0, 0).
    std::vector<double> X, Y;
    // The size of that box; 0 x 0 without corners.
    double Width = 0, Height = 0;
};

// Sides corners, the first at the top when Angle (degrees, counter-clockwise on a screen whose y
// axis points down) is 0, the others following counter-clockwise. Fewer than 3 sides give none.
void BuildUnitPolygon(int32_t Sides, int32_t Angle, TUnitPolygon& Polygon);

// One point per corner, the polygon's box mapped onto R (a box of no width or height puts every
// corner on R's left or top edge); coordinates are rounded halves to even.
void FitPolygon(const TUnitPolygon& Polygon, const TRect& R, TPointArray& Points);
