// Building a drawing path from a point and type array. The drawing surface is reached through a
// narrow builder interface, so that path geometry knows nothing of canvases; the platform's canvas
// provides an implementation over its own path support.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"

class TPathBuilder {
public:
    virtual ~TPathBuilder() = default;
    virtual void BeginPath() = 0;
    virtual void MoveTo(const TPoint& P) = 0;
    virtual void LineTo(const TPoint& P) = 0;
    // One cubic Bezier from the current point.
    virtual void PolyBezierTo(const TPoint& C1, const TPoint& C2, const TPoint& P) = 0;
    virtual void CloseFigure() = 0;
    virtual void EndPath() = 0;
    virtual void AbortPath() = 0;
};

// Walks the figures selected by Open and Closed into DC: a move to each figure's start, lines, and
// curves either as native Beziers (UseNativeCurves) or flattened within one unit; closed figures
// are closed. When the path is malformed or no figure was selected the path is aborted and the
// result is false. AllIncluded: the result is true and no figure was left out by the selection.
// Visible, when given, is what the surface can show (in the points' coordinates, widened by what
// the stroke reaches beyond its line): a curve, or a part of one, whose box lies wholly outside it
// is drawn as the straight line to its end, which lies outside as well; a native curve reaching
// farther than a few times what is shown is flattened here, only where it is seen. So the work of
// a drawing grows with what is seen and not with the size of the curves.
// Grid is the point the ends of flattened pieces are rounded from (halves to the even neighbour
// counted from it): points and Grid moved by the same whole pixels give the same pieces moved
// alike, so that an update area, whose points lie elsewhere, gets the pieces of the whole view.
bool BuildGdiPath(TPathBuilder& DC, const TPointArray& Points, const TPointTypeArray& Types,
                  const TPathInfo* Info, bool UseNativeCurves, bool& AllIncluded, bool Open, bool Closed,
                  const TRect* Visible = nullptr, TPoint Grid = {0, 0});
