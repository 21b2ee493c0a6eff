/*
 * Forwards each path-building call to the canvas it was given, passing single points as separate
 * coordinates and a Bezier as one array of its two control points and end point.
 */
#include "VelaPath/CanvasPathBuilder.h"

#include "platform/Graphics.h"

void TCanvasPathBuilder::BeginPath() { FCanvas.BeginPath(); }

void TCanvasPathBuilder::MoveTo(const TPoint& P) { FCanvas.MoveTo(P.X, P.Y); }

void TCanvasPathBuilder::LineTo(const TPoint& P) { FCanvas.LineTo(P.X, P.Y); }

void TCanvasPathBuilder::PolyBezierTo(const TPoint& C1, const TPoint& C2, const TPoint& P)
{
    const TPoint pts[3] = {C1, C2, P};
    FCanvas.PolyBezierTo(pts, 3);
}

void TCanvasPathBuilder::CloseFigure() { FCanvas.CloseFigure(); }

void TCanvasPathBuilder::EndPath() { FCanvas.EndPath(); }

void TCanvasPathBuilder::AbortPath() { FCanvas.AbortPath(); }
