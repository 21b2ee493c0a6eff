// Rotations and flips by multiples of 90 degrees about a centre, as the rotate and flip commands
// apply them to controls, their points and their brushes.
#pragma once

#include "VelaPath/PointArrays.h"
#include "platform/Types.h"

#include <cstdint>

// Centre, angle (degrees, multiples of 90 from the panel) and mirror flag of a rotation or flip.
struct TVelaTransform {
    TPoint Center;
    int32_t Angle = 0;
    bool Mirror = false;
};

// a := -Angle, mirror on x about the centre first; halves round to even.
TPoint RotatePoint(TPoint p, const TVelaTransform& t);
TRect RotateRect(const TRect& r, const TVelaTransform& t);
void RotatePoints(TPointArray& points, const TVelaTransform& t);
