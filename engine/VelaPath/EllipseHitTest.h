// Hit tests of an ellipse's outline or area in whole pixels.
#pragma once

#include "platform/Types.h"

#include <cstdint>

// Whether Pt lies within the ellipse inscribed in E grown by Margin on every side. With Band at
// 0 or above only a ring counts: the part outside that ellipse shrunk again by Band (a point
// above or below the shrunk ellipse counts at any x); with Band below 0 the whole area counts.
bool PointInEllipse(const TPoint& Pt, const TRect& E, int32_t Margin, int32_t Band);
