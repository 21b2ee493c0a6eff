// Figure analysis of a path: where each figure starts and ends, whether it is closed and curved.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstdint>
#include <vector>

struct TPathFigureInfo {
    int32_t FirstNode = 0;   // index of the figure's first point
    int32_t LastNode = -1;   // index of its end node; -1 when the figure has none
    int32_t LastPoint = -1;  // LastNode, or LastNode + 2 when two control points follow it
    bool IsClosed = false;   // the end node is ptEndNodeClose
    bool IsCurve = false;    // the figure contains control points
};

using TPathFigureInfos = std::vector<TPathFigureInfo>;

// Valid only while PointCount equals the length of the arrays it was built from.
struct TPathInfo {
    int32_t PointCount = -1;
    bool IsCurve = false;
    TPathFigureInfos Figures;
};

// Empty arrays give no figures and PointCount 0; arrays of different lengths give no figures and
// a PointCount of -1, so that a stale record can never be mistaken for a valid one.
void BuildPathInfo(const TPointArray& Points, const TPointTypeArray& Types, TPathInfo& Info);

// The first figure with FirstNode <= Index <= LastPoint, else -1.
int32_t FigureOfPoint(const TPathInfo& Info, int32_t Index);

// Info when it describes arrays of the given length, else Temp rebuilt from the arrays.
const TPathInfo& ValidPathInfo(const TPointArray& Points, const TPointTypeArray& Types,
                               const TPathInfo* Info, TPathInfo& Temp);
