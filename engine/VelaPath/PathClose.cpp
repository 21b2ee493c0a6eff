/*
 * Opens or closes the last figure by rewriting its end node's type in place; Info itself is not
 * updated.
 */
#include "VelaPath/PathClose.h"

bool SetLastFigureClosed(TPointTypeArray& Types, const TPathInfo& Info, bool Closed)
{
    // With differing counts, LastNode could index past the end of Types.
    if (Info.Figures.empty() || Info.PointCount != int32_t(Types.size()))
        return false;
    const int32_t end = Info.Figures.back().LastNode;
    if (end < 0)
        return false;
    const TPointType want = Closed ? ptEndNodeClose : ptEndNode;
    if (Types[size_t(end)] == want)
        return false;
    Types[size_t(end)] = want;
    return true;
}
