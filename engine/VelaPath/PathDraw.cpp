#include "VelaPath/PathDraw.h"

#include "VelaPath/PathWalker.h"

using namespace VelaPathDetail;

namespace {

class TDrawOp {
public:
    TDrawOp(TPathBuilder& dc, bool native) : FDC(dc), FNative(native) {}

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
        if (FNative) {
            FDC.PolyBezierTo(c1, c2, p3);
            return true;
        }
        auto piece = [this](const TPoint& end, double, double) {
            FDC.LineTo(end);
            return true;
        };
        return SubdivideCurve(MakeBezier(p0, c1, c2, p3), 0.0, 1.0, 1.0, 0, piece);
    }

private:
    TPathBuilder& FDC;
    bool FNative;
};

}  // namespace

bool BuildGdiPath(TPathBuilder& DC, const TPointArray& Points, const TPointTypeArray& Types,
                  const TPathInfo* Info, bool UseNativeCurves, bool& AllIncluded, bool Open, bool Closed)
{
    AllIncluded = false;
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    TWalkStats stats;
    DC.BeginPath();
    bool ok;
    try {
        TDrawOp op(DC, UseNativeCurves);
        ok = WalkPath(Points, Types, info, Open, Closed, op, &stats) && stats.Walked > 0;
    } catch (...) {
        DC.AbortPath();  // never leave a half-built path selected on the surface
        throw;
    }
    if (!ok) {
        DC.AbortPath();
        return false;
    }
    DC.EndPath();
    AllIncluded = !stats.LeftOut;
    return true;
}
