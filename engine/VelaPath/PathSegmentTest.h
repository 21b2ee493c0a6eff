// The test of one straight piece against a query point, shared by hit tests, nearest searches and
// point insertion. Internal to VelaPath.
#pragma once

#include "VelaPath/PathNearest.h"

#include <cstdint>
#include <limits>

namespace VelaPathDetail {

// True when Pt lies within Tol of the piece A-B (never for Tol < 1). With Nearest the piece also
// competes for the nearest point: the candidate replaces the result only when it is strictly
// nearer (a tie keeps the earlier piece), and Nearest.Found tells whether it did. Nearest.SegStart
// and SegEnd must name the segment the piece belongs to. Bound, when known, is a squared distance
// that the final nearest point cannot exceed: pieces surely farther than it are passed over.
bool SegmentTest(const TPoint& Pt, const TPoint& A, const TPoint& B, int32_t Tol, TPathNearest* Nearest,
                 double Bound = std::numeric_limits<double>::infinity());

// Where the outline crosses the horizontal line through a query point, as far as the even-odd rule
// needs it: how many crossings lie before the point and how many at or after it, and whether one
// lies on it. (The rule takes the first crossing at or after the point in the ascending list of
// them all; its place in that list is the number before the point.)
struct TCrossings {
    int64_t Before = 0;
    int64_t AtOrAfter = 0;
    bool On = false;

    // Even-odd rule; a point exactly on a crossing counts as inside.
    bool Inside() const { return AtOrAfter > 0 && (Before % 2 == 1 || On); }
};

// Counts the crossing of the piece A-B with the horizontal line through Pt, when the piece crosses
// it (horizontal pieces never do).
void AddCrossing(const TPoint& Pt, const TPoint& A, const TPoint& B, TCrossings& Crossings);

// Nearest point of one cubic segment (P0 at index SegStart, ending at SegEnd), flattened within
// one unit: fills Nearest (cleared first) with Point, Dist2, T and Index.
void NearestOnCurve(const TPoint& Pt, const TPoint& P0, const TPoint& C1, const TPoint& C2,
                    const TPoint& P3, int32_t SegStart, int32_t SegEnd, TPathNearest& Nearest);

}  // namespace VelaPathDetail
