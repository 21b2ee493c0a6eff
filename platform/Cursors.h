// The engine's own cursors: nineteen 32 × 32 images drawn here, numbered from 1 so that they never
// meet the window system's standard cursors (0 and below, see WinControl.h).
#pragma once

#include "platform/Types.h"

class TBitmap;

// Cursor ids. The view picks 1 to 18 by tool mode; 19 is there for applications that want it.
inline constexpr int crShape = 1, crShapeAddOnCurve = 2, crShapeDel = 3, crShapeClose = 4, crShapeMove = 5,
                     crShapeMoveCurve = 6, crCreateCtrl = 7, crCreateRect = 8, crCreateEllipse = 9,
                     crCreateText = 10, crCreatePic = 11, crCreatePoly = 12, crZoomIn = 13, crZoomOut = 14,
                     crPan = 15, crPanning = 16, crContPoly = 17, crShapeMoveLine = 18, crShapeAdd = 19;
inline constexpr int kEngineCursorCount = 19;
inline constexpr int kCursorSize = 32;

// The resource name of an engine cursor ("SHAPE_CUR", "ZOOM_IN_CUR", ...), nullptr for any other id.
const char* CursorName(int id);
// The id of a resource name, 0 when none has it.
int CursorIdOf(const char* name);
// Draws an engine cursor into bitmap (made 32 × 32; transparent pixels have alpha 0, the others
// are opaque black or white) and gives its hot spot. False, bitmap untouched, for any other id.
bool DrawCursorImage(int id, TBitmap& bitmap, TPoint& hotSpot);
