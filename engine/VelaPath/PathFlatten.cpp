#include "VelaPath/PathFlatten.h"

#include "VelaPath/PathWalker.h"
#include "VelaPath/PointList.h"

#include <algorithm>
#include <cmath>

using namespace VelaPathDetail;

namespace {

constexpr double kMaxCurvature = 1024;

class TFlattenOp {
public:
    TFlattenOp(TPointList& list, double f) : FList(list), FF(f) {}

    bool BeginFigure(const TPathFigureInfo&, const TPoint& first)
    {
        FList.Add(first.X, first.Y, ptNode);
        return true;
    }
    void EndFigure(const TPathFigureInfo& f)
    {
        if (f.IsClosed) {
            // The closing segment ended on a repeat of the first point: the end node closes instead.
            FList.DeleteLast();
            FList.SetKind(FList.Count() - 1, ptEndNodeClose);
        } else {
            FList.SetKind(FList.Count() - 1, ptEndNode);
        }
    }
    bool Line(int32_t, int32_t, const TPoint&, const TPoint& b)
    {
        FList.Add(b.X, b.Y, ptNode);
        return true;
    }
    bool Curve(int32_t, int32_t, const TPoint& p0, const TPoint& c1, const TPoint& c2, const TPoint& p3)
    {
        auto piece = [this](const TPoint& end, double, double) {
            FList.Add(end.X, end.Y, ptNode);
            return true;
        };
        return SubdivideCurve(MakeBezier(p0, c1, c2, p3), 0.0, 1.0, FF, 0, piece);
    }

private:
    TPointList& FList;
    double FF;
};

}  // namespace

bool FlattenPath(TPointArray& Points, TPointTypeArray& Types, const TPathInfo* Info, float Curvature)
{
    if (!std::isfinite(Curvature) || Points.size() != Types.size())
        return false;
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    TPointList list(32);
    // Points come out rounded to whole units, so a tolerance finer than 1/1024 unit cannot show in
    // the result; it would only multiply the pieces.
    TFlattenOp op(list, std::min(double(Curvature), kMaxCurvature));
    if (!WalkPath(Points, Types, info, true, true, op))
        return false;
    list.CopyTo(Points, Types);
    return true;
}
