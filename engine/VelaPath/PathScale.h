// Scaling a path about the origin, as a shape's points follow a change of its size.
#pragma once

#include "VelaPath/PointArrays.h"

// Dest := every point of Source with x times Kx and y times Ky, each rounded half to even and
// clamped to the 32-bit range. Dest may be Source.
void ScalePathPoints(const TPointArray& Source, double Kx, double Ky, TPointArray& Dest);
