/*
 * Creates the registered curve class beside a shape and hands it the shape's properties, then the
 * given outline, under one update lock.
 */
#include "VelaControls/CurveCopy.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/ControlCopy.h"

TControlPtr<TVelaControl> MakeCurveWithPoints(TVelaControl& shape, const TPointArray& points,
                                              const TPointTypeArray& types)
{
    const TVelaControlClassEntry* curveClass = FindControlClass("TVelaCurve");
    if (!curveClass)
        return nullptr;
    TControlPtr<TVelaControl> curve = curveClass->Create(shape.Owner(), shape.Parent(), shape.Layer());
    {
        // One repaint and one bounds notification for the whole conversion.
        TControlUpdateLock lock(*curve);
        CopyControlData(shape, *curve);
        // Comes last, so the given outline stands whatever the property copy left in the curve.
        curve->AssignPointsArrays(points, types);
    }
    return curve;
}
