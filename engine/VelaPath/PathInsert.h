// Inserting a node into a path segment, or before the start or after the end of an open figure.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"

#include <cstdint>

// Inserts a node into the segment SegStart-SegEnd (given in either order; the closing segment of
// a closed figure as its end node and first point). SegEnd one place before the first node or
// after the last node of an open figure, with SegStart that node, extends the figure there.
// On a curve the new node is the nearest curve point when Pt lies within Tolerance of the curve,
// else Pt with the curve pulled through it; the curve is split in two. On a line the new node is
// the nearest line point when its squared distance is at most 1000 * Tolerance, else Pt.
// Returns the new node's index, or -1 when refused (arrays of different lengths, indices that are
// not the two ends of one segment, control points given as nodes).
int32_t InsertPathPoint(TPointArray& Points, TPointTypeArray& Types, int32_t SegStart,
                        const TPathInfo* Info, int32_t Tolerance, const TPoint& Pt, int32_t SegEnd);

// Inserts a node into the segment nearest to Pt (or extends an open figure at the end nearest to
// it). Returns the new node's index, or -1 when the path has no segment.
int32_t InsertPointNear(TPointArray& Points, TPointTypeArray& Types, const TPoint& Pt,
                        const TPathInfo* Info, int32_t Tolerance);
