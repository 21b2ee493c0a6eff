// The byte forms in which documents carry a path.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The path form: a 32-bit count N, then N points (X, Y: signed 32-bit), then N type bytes, all
// little-endian: 4 + 9 N bytes.
std::vector<uint8_t> EncodePathPoints(const TPointArray& Points, const TPointTypeArray& Types);

// Takes a value in the path form only when its length is exactly 4 + 9 N for a count N >= 0 and
// every type byte names a point type; otherwise false and the arrays are left as they were.
bool DecodePathPoints(const uint8_t* Data, size_t Size, TPointArray& Points, TPointTypeArray& Types);

// The legacy form: points of 8 bytes each, no count and no types. Every point becomes a node; the
// last one ends the figure, closed when Closed. False (arrays untouched) unless the length is a
// multiple of 8; no bytes give no points.
bool DecodeLegacyPoints(const uint8_t* Data, size_t Size, bool Closed, TPointArray& Points, TPointTypeArray& Types);
