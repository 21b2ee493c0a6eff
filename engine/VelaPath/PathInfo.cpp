/*
 * Splits the parallel point and type arrays into figures in a single pass, each running from its
 * first point to its end node plus closing control points. Lookups then search these records, and
 * a caller's record is reused while its point count still fits.
 */
#include "VelaPath/PathInfo.h"

void BuildPathInfo(const TPointArray& Points, const TPointTypeArray& Types, TPathInfo& Info)
{
    Info.IsCurve = false;
    Info.Figures.clear();
    if (Points.size() != Types.size()) {
        Info.PointCount = -1;
        return;
    }
    const int32_t len = int32_t(Types.size());
    Info.PointCount = len;
    if (len == 0)
        return;

    int32_t start = 0;  // where the next figure begins
    TPathFigureInfo* fig = nullptr;
    for (int32_t j = 0; j < len; ++j) {
        if (j == start) {
            Info.Figures.push_back(TPathFigureInfo{j, -1, -1, false, false});
            // Taken afresh after each push_back, which may move the vector's elements.
            fig = &Info.Figures.back();
        }
        const TPointType t = Types[size_t(j)];
        if (IsEndType(t)) {
            fig->LastNode = j;
            fig->IsClosed = t == ptEndNodeClose;
            // A lone control point at the very end is not a closing curve.
            if (j < len - 2 && Types[size_t(j) + 1] == ptControl) {
                fig->IsCurve = true;
                // With 7 points and a closing curve after end node 2, LastPoint becomes 4 and the
                // next figure starts at 5.
                start = j + 3;
            } else {
                start = j + 1;
            }
            fig->LastPoint = start - 1;
            Info.IsCurve = Info.IsCurve || fig->IsCurve;
        } else if (t == ptControl) {
            fig->IsCurve = true;
        }
    }
}

int32_t FigureOfPoint(const TPathInfo& Info, int32_t Index)
{
    for (size_t i = 0; i < Info.Figures.size(); ++i) {
        const TPathFigureInfo& f = Info.Figures[i];
        // A figure without an end node keeps LastPoint -1, so no index matches it.
        if (f.FirstNode <= Index && Index <= f.LastPoint)
            return int32_t(i);
    }
    return -1;
}

const TPathInfo& ValidPathInfo(const TPointArray& Points, const TPointTypeArray& Types,
                               const TPathInfo* Info, TPathInfo& Temp)
{
    if (Info && Points.size() == Types.size() && Info->PointCount == int32_t(Points.size()))
        return *Info;
    BuildPathInfo(Points, Types, Temp);
    // The result refers to Temp, which must outlive its use.
    return Temp;
}
