// Bounds of a path: of its flattened outline, not of its control points.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"

// R gets inclusive bounds (Right and Bottom are the largest coordinates, so a single point gives a
// rectangle of zero size). Empty arrays give an empty R and false; a malformed path gives false.
bool PathBounds(const TPointArray& Points, const TPointTypeArray& Types, TRect& R, const TPathInfo* Info);

// The smallest and largest coordinates of the points themselves, control points included, in the
// same inclusive form; empty arrays give an empty R.
void PointArrayBounds(const TPointArray& Points, TRect& R);
