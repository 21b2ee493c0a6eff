/*
 * Finds the node before the removed one, passes the end type on to it when needed, saves the
 * control point a merged curve needs, then closes the gap with one InsertPoints call.
 */
#include "VelaPath/PathRemove.h"

bool RemovePathNode(TPointArray& Points, TPointTypeArray& Types, const TPathInfo* Info, int32_t Index)
{
    if (Points.size() != Types.size() || Index < 0 || Index >= int32_t(Types.size()) ||
        Types[size_t(Index)] == ptControl)
        return false;
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    const int32_t fi = FigureOfPoint(info, Index);
    if (fi < 0)
        return false;
    const TPathFigureInfo f = info.Figures[size_t(fi)];
    auto isControl = [&](int32_t i) { return i <= f.LastPoint && Types[size_t(i)] == ptControl; };
    // The node the merged segment starts from.
    int32_t prev;
    if (Index == f.FirstNode)
        prev = f.LastNode;
    else if (isControl(Index - 1))
        prev = Index - 3;
    else
        prev = Index - 1;
    if (prev < f.FirstNode || isControl(prev))
        return false;
    const bool curve = isControl(Index + 1) && isControl(Index + 2);
    // A figure's only node is its own predecessor; its control points must not count twice.
    const bool prevCurve = prev != Index && isControl(prev + 1) && isControl(prev + 2);

    int32_t from = Index, count = curve ? 3 : 1;
    if (Index == f.LastNode) {
        Types[size_t(prev)] = f.IsClosed ? ptEndNodeClose : ptEndNode;
        if (!f.IsClosed && prevCurve) {
            // The curve into the end node has nothing left to lead to.
            from = prev + 1;
            // With nodes 0 and 3 and controls 1 and 2, removing node 3 takes three entries from 1.
            count = Index - prev + (curve ? 2 : 0);
        }
    }
    // Must come before the removal, which takes the entry at Index + 2 away.
    if (curve && prevCurve && from == Index)
        Points[size_t(prev) + 2] = Points[size_t(Index) + 2];
    return InsertPoints(Points, Types, from, -count);
}
