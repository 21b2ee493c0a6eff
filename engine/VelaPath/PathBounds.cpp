/*
 * Grows a rectangle around a path's flattened outline, or around a bare point array. For a path,
 * the box starts at the first point; the walk then reports figure starts, lines and curves to the
 * operation, which stretches the caller's rectangle in place. A walk that fails midway therefore
 * leaves R partly grown.
 */
#include "VelaPath/PathBounds.h"

#include "VelaPath/PathWalker.h"

#include <algorithm>

using namespace VelaPathDetail;

namespace {

class TBoundsOp {
public:
    explicit TBoundsOp(TRect& r) : FR(r) {}

    bool BeginFigure(const TPathFigureInfo&, const TPoint& first)
    {
        Extend(first);
        return true;
    }
    void EndFigure(const TPathFigureInfo&) {}
    // The start needs no look: it was taken as the figure's start or as the end of the segment
    // before.
    bool Line(int32_t, int32_t, const TPoint&, const TPoint& b)
    {
        Extend(b);
        return true;
    }
    // Control points never extend the box themselves: (0,0), (0,100), (100,100), (100,0) peaks at
    // Y = 75, so Bottom comes out near 75, not 100.
    bool Curve(int32_t, int32_t, const TPoint& p0, const TPoint& c1, const TPoint& c2, const TPoint& p3)
    {
        auto piece = [this](const TPoint& end, double, double) {
            Extend(end);
            return true;
        };
        // A part whose box lies inside the bounds so far cannot extend them: the ends of its
        // pieces lie in its box, and rounded they stay inside the whole-unit bounds.
        auto inside = [this](const TBezier& part) {
            const TBezierBox b = BoxOf(part);
            return b.MinX >= FR.Left && b.MaxX <= FR.Right && b.MinY >= FR.Top && b.MaxY <= FR.Bottom;
        };
        return SubdivideCurve(MakeBezier(p0, c1, c2, p3), 0.0, 1.0, 1.0, 0, piece, inside);
    }

private:
    void Extend(const TPoint& p)
    {
        FR.Left = std::min(FR.Left, p.X);
        FR.Top = std::min(FR.Top, p.Y);
        FR.Right = std::max(FR.Right, p.X);
        FR.Bottom = std::max(FR.Bottom, p.Y);
    }

    TRect& FR;
};

}  // namespace

bool PathBounds(const TPointArray& Points, const TPointTypeArray& Types, TRect& R, const TPathInfo* Info)
{
    if (Points.empty() || Types.empty()) {
        R = TRect{};
        return false;
    }
    // Unlike the empty case, R keeps its old value here.
    if (Points.size() != Types.size())
        return false;
    // Starting from a real point keeps the origin out of the box.
    R = TRect{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    TBoundsOp op(R);
    return WalkPath(Points, Types, info, true, true, op);
}

void PointArrayBounds(const TPointArray& Points, TRect& R)
{
    if (Points.empty()) {
        R = TRect{};
        return;
    }
    R = TRect{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    for (const TPoint& p : Points) {
        R.Left = std::min(R.Left, p.X);
        R.Top = std::min(R.Top, p.Y);
        R.Right = std::max(R.Right, p.X);
        R.Bottom = std::max(R.Bottom, p.Y);
    }
}
