// The test of one straight piece against a query point, shared by hit tests, nearest searches and
// point insertion. Internal to VelaPath.
#pragma once

#include "VelaPath/PathNearest.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace VelaPathDetail {

// True when Pt lies within Tol of the piece A-B (never for Tol < 1). With Nearest the piece also
// competes for the nearest point: the candidate replaces the result only when it is strictly
// nearer (a tie keeps the earlier piece), and Nearest.Found tells whether it did. Nearest.SegStart
// and SegEnd must name the segment the piece belongs to. Bound, when known, is a squared distance
// that the final nearest point cannot exceed: pieces surely farther than it are passed over.
bool SegmentTest(const TPoint& Pt, const TPoint& A, const TPoint& B, int32_t Tol, TPathNearest* Nearest,
                 double Bound = std::numeric_limits<double>::infinity());

// Adds the crossing of the piece A-B with the horizontal line through Pt to an ascending list,
// when the piece crosses it (horizontal pieces never do).
void AddCrossing(const TPoint& Pt, const TPoint& A, const TPoint& B, std::vector<int32_t>& Crossings);

// Nearest point of one cubic segment (P0 at index SegStart, ending at SegEnd), flattened within
// one unit: fills Nearest (cleared first) with Point, Dist2, T and Index.
void NearestOnCurve(const TPoint& Pt, const TPoint& P0, const TPoint& C1, const TPoint& C2,
                    const TPoint& P3, int32_t SegStart, int32_t SegEnd, TPathNearest& Nearest);

}  // namespace VelaPathDetail
