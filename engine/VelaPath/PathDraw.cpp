#include "VelaPath/PathDraw.h"

#include "VelaPath/PathWalker.h"

#include <algorithm>

using namespace VelaPathDetail;

namespace {

class TDrawOp {
public:
    TDrawOp(TPathBuilder& dc, bool native, const TRect* visible, TPoint grid)
        : FDC(dc), FNative(native), FVisible(visible), FGrid(grid)
    {
        if (visible) {
            // Native curves as large as a few times what is shown are the surface's to flatten;
            // larger ones it would flatten coarsely, or into more pieces than can be seen.
            const double w = double(visible->Right) - visible->Left, h = double(visible->Bottom) - visible->Top;
            const double m = std::max(w, h);
            FNativeReach = {visible->Left - m, visible->Top - m, visible->Right + m, visible->Bottom + m};
        }
    }

    bool BeginFigure(const TPathFigureInfo&, const TPoint& first)
    {
        FDC.MoveTo(first);
        return true;
    }
    void EndFigure(const TPathFigureInfo& f)
    {
        if (f.IsClosed)
            FDC.CloseFigure();
    }
    bool Line(int32_t, int32_t, const TPoint&, const TPoint& b)
    {
        FDC.LineTo(b);
        return true;
    }
    bool Curve(int32_t, int32_t, const TPoint& p0, const TPoint& c1, const TPoint& c2, const TPoint& p3)
    {
        const TBezier curve = MakeBezier(p0, c1, c2, p3);
        if (Unseen(curve)) {
            FDC.LineTo(p3);
            return true;
        }
        if (FNative && WithinNativeReach(curve)) {
            FDC.PolyBezierTo(c1, c2, p3);
            return true;
        }
        // Flattened about its start, moved onto the grid's parity: the pieces are those rounded
        // from the grid, and the arithmetic is that of small numbers wherever the curve lies.
        auto onGrid = [](int32_t v, int32_t grid) { return double(v) - double((int64_t(v) - grid) & 1); };
        const double ox = onGrid(p0.X, FGrid.X), oy = onGrid(p0.Y, FGrid.Y);
        const TBezier local{p0.X - ox, p0.Y - oy, c1.X - ox, c1.Y - oy,
                            c2.X - ox, c2.Y - oy, p3.X - ox, p3.Y - oy};
        auto piece = [&](const TPoint& end, double, double) {
            FDC.LineTo({SaturateToInt32(int64_t(end.X) + int64_t(ox)),
                        SaturateToInt32(int64_t(end.Y) + int64_t(oy))});
            return true;
        };
        auto unseen = [&](const TBezier& part) {
            return Unseen({part.X0 + ox, part.Y0 + oy, part.X1 + ox, part.Y1 + oy, part.X2 + ox, part.Y2 + oy,
                           part.X3 + ox, part.Y3 + oy});
        };
        return SubdivideCurve(local, 0.0, 1.0, 1.0, 0, piece, unseen);
    }

private:
    bool WithinNativeReach(const TBezier& b) const
    {
        if (!FVisible)
            return true;
        const TBezierBox r = BoxOf(b);
        return r.MinX >= FNativeReach.MinX && r.MaxX <= FNativeReach.MaxX && r.MinY >= FNativeReach.MinY &&
               r.MaxY <= FNativeReach.MaxY;
    }

    bool Unseen(const TBezier& b) const
    {
        if (!FVisible)
            return false;
        const TBezierBox r = BoxOf(b);
        return r.MaxX < FVisible->Left || r.MinX > FVisible->Right || r.MaxY < FVisible->Top ||
               r.MinY > FVisible->Bottom;
    }

    TPathBuilder& FDC;
    bool FNative;
    const TRect* FVisible;
    TPoint FGrid;
    TBezierBox FNativeReach{};
};

// A path being built: begun as the bracket is made, and aborted unless it is ended, so that a
// half-built path never stays selected on the surface.
class TPathBracket {
public:
    explicit TPathBracket(TPathBuilder& dc) : FDC(dc) { FDC.BeginPath(); }
    ~TPathBracket()
    {
        if (!FEnded)
            FDC.AbortPath();
    }
    TPathBracket(const TPathBracket&) = delete;
    TPathBracket& operator=(const TPathBracket&) = delete;
    void End()
    {
        // Set before the call, so that the destructor does not abort as well if EndPath throws.
        FEnded = true;
        FDC.EndPath();
    }

private:
    TPathBuilder& FDC;
    bool FEnded = false;
};

}  // namespace

bool BuildGdiPath(TPathBuilder& DC, const TPointArray& Points, const TPointTypeArray& Types,
                  const TPathInfo* Info, bool UseNativeCurves, bool& AllIncluded, bool Open, bool Closed,
                  const TRect* Visible, TPoint Grid)
{
    AllIncluded = false;
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    TWalkStats stats;
    TPathBracket path(DC);
    TDrawOp op(DC, UseNativeCurves, Visible, Grid);
    if (!WalkPath(Points, Types, info, Open, Closed, op, &stats) || stats.Walked == 0)
        return false;
    path.End();
    AllIncluded = !stats.LeftOut;
    return true;
}
