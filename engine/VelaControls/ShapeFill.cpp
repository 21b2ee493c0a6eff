/*
 * Paints a shape's alternate fill clipped to its outline, then leaves the canvas ready for the
 * caller to stroke that outline without filling it again.
 */
#include "VelaControls/ShapeFill.h"

#include "VelaBase/Panel.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/DrawHelpers.h"
#include "platform/Graphics.h"
#include "platform/Region.h"

void PaintShapeFill(TCanvas& canvas, const TVelaControl& shape, TBrushProp& brush, TPenProp& pen,
                    const TRect& paintRect, const TRegion* outline)
{
    TVelaPanel* owner = shape.Owner();
    const int32_t scale = shape.ViewScale();
    {
        // Without an outline region the clip comes from the canvas's current path, so the caller
        // must have built one.
        TClipRestorer restore(canvas, outline ? IntersectClipRgn(canvas, *outline) : IntersectClipPath(canvas));
        const TRect clip = owner ? owner->View().CurrentPaintRect() : paintRect;
        brush.PaintAlternate(canvas, paintRect, clip, scale, owner && owner->View().DeviceFlag2());
    }
    pen.Setup(&canvas, scale);
    brush.Setup(&canvas, scale);
    canvas.Brush.Style = bsClear;  // filled already
}
