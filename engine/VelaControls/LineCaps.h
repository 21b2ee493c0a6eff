// The symbols that curves and connectors draw at the ends of their open figures: arrowheads,
// squares, diamonds, circles and bars. A symbol is built in device pixels at paint time, placed at
// the end node and turned along the direction from which the line arrives there.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"
#include "platform/Colors.h"
#include "platform/Types.h"

#include <cstdint>

class TCanvas;

// The cap codes a line-cap property holds. Every other value draws nothing and has no box.
enum TLineCapStyle : int32_t {
    lcNone = 0,
    lcOpenArrow = -1,
    lcDoubleOpenArrow = -2,
    lcReversedOpenArrow = -3,
    lcDoubleReversedOpenArrow = -4,
    lcLongOpenArrow = -5,
    lcDoubleLongOpenArrow = -6,
    lcLongReversedOpenArrow = -7,
    lcDoubleLongReversedOpenArrow = -8,
    lcSweptArrow = -9,
    lcLongFilledArrow = -10,
    lcDoubleFilledArrow = -11,
    lcLongReversedFilledArrow = -12,
    lcDoubleReversedFilledArrow = -13,
    lcSquare = -14,
    lcCircle = -15,       // radius Size div 2
    lcSmallCircle = -16,  // radius Size div 4
    lcDiamond = -17,
    lcBar = -18,
};

inline bool IsLineCapStyle(int32_t style) { return style >= lcBar && style <= lcOpenArrow; }

// A symbol as built for one size. The box is in the cap's frame: the node at the origin, x
// pointing outward along the line (negative x lies on the line), y across it.
struct TLineCapData {
    int32_t CapSize = 0;
    TRect Box;
    TPointArray Points;  // device pixels; none for the circles, which are drawn directly
    TPointTypeArray Types;
};

// CapSize and Box for a style and size; false, with an empty box, for lcNone and codes outside
// the symbols. The box holds every point the symbol is built from.
bool GetLineCapBox(int32_t Style, int32_t Size, TLineCapData& Data);

// The box, then the symbol's figures for a cap at At whose line arrives from From (device
// pixels). False when there is no box. Coordinates saturate at the ends of the 32-bit range.
bool BuildLineCap(int32_t Style, const TPoint& From, const TPoint& At, int32_t Size, TLineCapData& Data);

// Draws one symbol with the canvas's pen and brush: the figures closed, stroked and filled; the
// circles as ellipses.
void DrawLineCap(TCanvas& DC, int32_t Style, const TPoint& From, int32_t Size, const TPoint& At);

// One end's symbol as a path draws it: style, colours (clNone for none) and size in pixels.
struct TLineCapPaint {
    int32_t Style = lcNone;
    TColor OutlineColor = clNone;
    TColor FillColor = clNone;
    int32_t Size = 0;
};

// Draws the caps at both ends of every open figure of a path given in device pixels, with an
// outline pen as wide as the line's (PenWidth pixels). Info may be stale or missing: it is
// rebuilt from the arrays then. The canvas gets back the pen, brush and raster operation it had.
void DrawPathCaps(TCanvas& DC, int PenWidth, const TLineCapPaint& BeginCap, const TLineCapPaint& EndCap,
                  const TPointArray& Points, const TPointTypeArray& Types, const TPathInfo* Info);
