// The parallel arrays that describe every outline of lines and cubic Bezier curves, and the edit
// points of all controls: one point array and one type array of the same length.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum TPointType : uint8_t {
    ptNode = 0,          // an ordinary node of a figure
    ptEndNode = 1,       // the last node of an open figure
    ptEndNodeClose = 2,  // the last node of a closed figure: a segment runs back to the first point
    ptControl = 3,       // a Bezier control point
};

using TPointArray = std::vector<TPoint>;
using TPointTypeArray = std::vector<TPointType>;
// One byte per point, non-zero when the point is selected for editing (a vector<bool> would pack
// bits and could not be handed around as plain bytes).
using TSelectedArray = std::vector<uint8_t>;
using TRectArray = std::vector<TRect>;

inline bool IsEndType(TPointType t) { return t == ptEndNode || t == ptEndNodeClose; }

// Count > 0 opens Count entries at Pos in both arrays (later entries move up; the opened entries
// keep whatever was stored there before, new storage reads as zero). Count < 0 removes -Count
// entries starting at Pos. Refused (false, nothing changed) when the lengths differ, Pos is
// outside 0..length, a removal would leave the arrays or the new length would not fit 32 bits.
bool InsertPoints(TPointArray& Points, TPointTypeArray& Types, int32_t Pos, int32_t Count);
