// Hit tests of outlines and filled areas, and the nearest segment of a path to a point.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PathNearest.h"
#include "VelaPath/PathWork.h"
#include "VelaPath/PointArrays.h"

#include <cstdint>

// Stroke test: Pt within Tolerance of an outline (open and closed figures). Fill test: Pt inside
// a closed figure by the even-odd rule (Tolerance plays no part in it). With Nearest, the nearest
// point of the tested figures is searched as well (the record is cleared first); without it the
// walk stops at the first stroke hit. A malformed path gives false.
// Curves are flattened only as finely as the test needs: within a 32nd of the tolerance (one unit
// at least, and one unit for a nearest search), and parts of them that lie too far from Pt to
// matter are not flattened at all, so the work grows with the pieces near Pt, not with the size
// of the curves. Work, when given, adds up the pieces examined.
bool PointOnPath(const TPointArray& Points, const TPointTypeArray& Types, const TPoint& Pt,
                 const TPathInfo* Info, TPathNearest* Nearest, int32_t Tolerance, bool FillTest,
                 bool StrokeTest, TPathWork* Work = nullptr);

// The segment nearest to Pt: SegStart is its start node, SegEnd its end node (the first point for
// a closing segment). For an open figure SegEnd may lie one place before its first node or after
// its last one, when Pt is nearest to the figure's start or end; the result is then true only with
// AllowOutside. False when the path has no segment or is malformed.
bool FindNearestSegment(const TPointArray& Points, const TPointTypeArray& Types, const TPoint& Pt,
                        bool AllowOutside, const TPathInfo* Info, TPathNearest* Nearest,
                        int32_t& SegEnd, int32_t& SegStart);
