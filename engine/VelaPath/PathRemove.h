// Removing a node from a path, with the segment it ends.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"

#include <cstdint>

// Removes node Index and merges the segments on both sides of it into one from the node before it
// (the figure's end node, for the first node of a closed figure). The node's own curve control
// points go with it; when both segments are curves, the merged curve keeps the first one's first
// control point and the second one's second. Removing the end node makes the node before it the
// figure's end, and when the segment into the removed end node of an open figure is a curve, that
// curve's control points go too (an open figure has no closing segment to keep them for).
// False, nothing changed, for a control point, an index outside every figure or arrays that do
// not form a path there.
bool RemovePathNode(TPointArray& Points, TPointTypeArray& Types, const TPathInfo* Info, int32_t Index);
