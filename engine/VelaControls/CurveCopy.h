// How a shape turns itself into a curve: a new control of whatever class is registered as the
// curve, with the shape's owner, parent and layer, every property the two classes share, and the
// shape's outline as its points.
#pragma once

#include "VelaBase/Control.h"

// Points and types are relative to the shape's top-left corner, which the curve takes over.
// nullptr when no curve class is registered; when a step fails the curve is freed and the error
// goes on.
TControlPtr<TVelaControl> MakeCurveWithPoints(TVelaControl& shape, const TPointArray& points,
                                              const TPointTypeArray& types);
