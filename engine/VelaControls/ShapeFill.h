// The fill of a shape whose brush paints itself (a gradient or a bitmap): painted inside the
// shape's outline before the outline is drawn over it.
#pragma once

#include "platform/Types.h"

class TCanvas;
class TRegion;
class TVelaControl;
class TBrushProp;
class TPenProp;

// Paints brush's own fill into paintRect (client pixels), clipped to outline, or to the canvas's
// closed path when outline is nullptr, on top of the clip already in force, which is given back
// afterwards. Pen and brush are then set up again for the outline, which draws without filling.
void PaintShapeFill(TCanvas& canvas, const TVelaControl& shape, TBrushProp& brush, TPenProp& pen,
                    const TRect& paintRect, const TRegion* outline);
