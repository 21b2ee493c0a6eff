// Flattening: every Bezier curve of a path replaced by straight pieces.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"

// Replaces the curves by lines that stay within 1 / Curvature units of them (Curvature 1 = one
// unit; factors above 1024 act as 1024). The result keeps the figures, open or closed. A malformed
// path, or a Curvature that is not a finite number, leaves the arrays unchanged and gives false.
bool FlattenPath(TPointArray& Points, TPointTypeArray& Types, const TPathInfo* Info, float Curvature);
