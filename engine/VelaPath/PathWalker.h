// The one segment walker and the one curve subdivision that every path operation shares, so that
// bounds, hit tests, drawing and flattened output agree with each other. Internal to VelaPath.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace VelaPathDetail {

// A cubic segment in floating point. Coordinates come from 32-bit integers, so doubles hold them
// exactly and keep the flatness test meaningful near the ends of the 32-bit range.
struct TBezier {
    double X0, Y0, X1, Y1, X2, Y2, X3, Y3;
};

inline TBezier MakeBezier(const TPoint& p0, const TPoint& c1, const TPoint& c2, const TPoint& p3)
{
    return {double(p0.X), double(p0.Y), double(c1.X), double(c1.Y),
            double(c2.X), double(c2.Y), double(p3.X), double(p3.Y)};
}

// Each halving halves the parameter range; after this many the range is below what single
// precision can tell apart, so a piece that is still not flat (rounding noise at huge coordinates,
// or an absurd tolerance factor) is taken as flat rather than splitting forever.
constexpr int MaxCurveDepth = 24;

// The box of a cubic's four points, which holds the whole curve and every part of it.
struct TBezierBox {
    double MinX, MinY, MaxX, MaxY;
};

inline TBezierBox BoxOf(const TBezier& b)
{
    return {std::min({b.X0, b.X1, b.X2, b.X3}), std::min({b.Y0, b.Y1, b.Y2, b.Y3}),
            std::max({b.X0, b.X1, b.X2, b.X3}), std::max({b.Y0, b.Y1, b.Y2, b.Y3})};
}

// The pass-over rule of operations that need every part of a curve: none is passed over.
struct TKeepEveryPart {
    bool operator()(const TBezier&) const { return false; }
};

// Hands each flat piece of the curve to Piece(end, t0, t1) in order, where end is the rounded end
// of the piece (a line from the previous piece's end). Piece returns false to stop; the result
// is false when it did. A part that is not flat yet but that PassOver(part) says cannot matter to
// the operation (it lies away from all it looks at) is handed on whole, as the line to its end,
// instead of being split further: the line lies in the part's box as well.
template <class PieceFn, class PassFn = TKeepEveryPart>
bool SubdivideCurve(const TBezier& b, double t0, double t1, double F, int depth, PieceFn& Piece,
                    const PassFn& PassOver = {})
{
    // Normal of the chord; measured from P0 so that large coordinates do not cancel out.
    const double A = b.Y3 - b.Y0;
    const double B = b.X0 - b.X3;
    const double M = A * A + B * B;
    const double D1 = (A * (b.X1 - b.X0) + B * (b.Y1 - b.Y0)) * F;
    const double D2 = (A * (b.X2 - b.X0) + B * (b.Y2 - b.Y0)) * F;
    if (!(D1 * D1 < M && D2 * D2 < M) && depth < MaxCurveDepth && !PassOver(b)) {
        const double mx = (b.X0 + 3 * b.X1 + 3 * b.X2 + b.X3) / 8;
        const double my = (b.Y0 + 3 * b.Y1 + 3 * b.Y2 + b.Y3) / 8;
        if (mx != b.X0 || my != b.Y0) {  // all points equal: nothing left to split
            const double tm = (t0 + t1) / 2;
            const TBezier left{b.X0, b.Y0, (b.X0 + b.X1) / 2, (b.Y0 + b.Y1) / 2,
                               (b.X0 + 2 * b.X1 + b.X2) / 4, (b.Y0 + 2 * b.Y1 + b.Y2) / 4, mx, my};
            const TBezier right{mx, my, (b.X1 + 2 * b.X2 + b.X3) / 4, (b.Y1 + 2 * b.Y2 + b.Y3) / 4,
                                (b.X2 + b.X3) / 2, (b.Y2 + b.Y3) / 2, b.X3, b.Y3};
            return SubdivideCurve(left, t0, tm, F, depth + 1, Piece, PassOver) &&
                   SubdivideCurve(right, tm, t1, F, depth + 1, Piece, PassOver);
        }
    }
    return Piece(TPoint{RoundHalfEven(b.X3), RoundHalfEven(b.Y3)}, t0, t1);
}

struct TWalkStats {
    bool LeftOut = false;  // a figure was skipped by the open/closed selection
    int32_t Walked = 0;    // figures walked
};

// Walks the segments of the selected figures. Op provides:
//   bool BeginFigure(const TPathFigureInfo&, const TPoint& first)
//   bool Line(int32_t segStart, int32_t segEnd, const TPoint& a, const TPoint& b)
//   bool Curve(int32_t segStart, int32_t segEnd, const TPoint& p0, const TPoint& c1,
//              const TPoint& c2, const TPoint& p3)
//   void EndFigure(const TPathFigureInfo&)
// each returning false to end the walk early (which is not a failure). The result is false when
// the path is malformed: arrays of different lengths, a figure record that does not fit the
// arrays, a control point where a node must be, a node where a control point must be, or a curve
// whose end lies beyond its figure.
template <class Op>
bool WalkPath(const TPointArray& P, const TPointTypeArray& T, const TPathInfo& Info, bool Open,
              bool Closed, Op& op, TWalkStats* Stats = nullptr)
{
    if (P.size() != T.size())
        return false;
    const int64_t len = int64_t(P.size());
    if (len == 0)
        return true;
    if (Info.PointCount != len)
        return false;
    for (const TPathFigureInfo& f : Info.Figures) {
        if (f.FirstNode < 0 || f.FirstNode >= len || f.LastNode >= len ||
            (f.LastNode >= 0 && f.LastNode < f.FirstNode))
            return false;
        if (f.IsClosed ? !Closed : !Open) {
            if (Stats)
                Stats->LeftOut = true;
            continue;
        }
        if (Stats)
            ++Stats->Walked;
        if (!op.BeginFigure(f, P[size_t(f.FirstNode)]))
            return true;
        const int32_t last = f.IsClosed ? f.LastNode : f.LastNode - 1;
        int32_t p = f.FirstNode;
        while (p <= last) {
            const TPointType t = T[size_t(p)];
            if (t == ptControl)
                return false;
            const bool closing = t == ptEndNodeClose;
            if (closing != (p == f.LastNode && f.IsClosed))
                return false;
            const bool curve = p < len - 2 && T[size_t(p) + 1] == ptControl;
            int32_t end;
            if (curve) {
                end = closing ? f.FirstNode : p + 3;
                if (T[size_t(p) + 2] != ptControl || (!closing && end > f.LastNode))
                    return false;
                if (!op.Curve(p, end, P[size_t(p)], P[size_t(p) + 1], P[size_t(p) + 2], P[size_t(end)]))
                    return true;
                p += 3;
            } else {
                end = closing ? f.FirstNode : p + 1;
                if (!op.Line(p, end, P[size_t(p)], P[size_t(end)]))
                    return true;
                p += 1;
            }
        }
        op.EndFigure(f);
    }
    return true;
}

}  // namespace VelaPathDetail
