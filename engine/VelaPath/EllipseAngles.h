// Angles on an ellipse, in thousandths of a degree counter-clockwise on a screen whose y axis
// points down. The angle of a point is the ellipse's parameter there (its polar angle only on a
// circle), so that the same angle names the same point whatever the ellipse's proportions.
#pragma once

#include "platform/Types.h"

#include <cstdint>

inline constexpr int32_t kArcFullTurn = 360000;

// Any angle brought into 0 .. 359 999.
int32_t NormalizeArcAngle(int64_t Angle);

// The point at Angle on the ellipse inscribed in R, rounded halves to even.
TPoint ArcAngleToPoint(int32_t Angle, const TRect& R);

// The angle of the ellipse inscribed in R at which Pt lies (the ray from the centre through Pt,
// the ellipse stretched to a circle), in 0 .. 359 999.
int32_t ArcPointToAngle(const TPoint& Pt, const TRect& R);

// Whether Angle lies on the arc running counter-clockwise from Begin to End, ends included;
// equal ends make the whole ellipse.
bool ArcAngleInSweep(int32_t Angle, int32_t Begin, int32_t End);
