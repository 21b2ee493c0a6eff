#include "VelaPath/PathHitTest.h"

#include "VelaPath/PathSegmentTest.h"
#include "VelaPath/PathWalker.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace VelaPathDetail {

namespace {

inline bool InBox(int64_t x, int64_t y, const TPoint& A, const TPoint& B, int64_t widen)
{
    return x >= int64_t(std::min(A.X, B.X)) - widen && x <= int64_t(std::max(A.X, B.X)) + widen &&
           y >= int64_t(std::min(A.Y, B.Y)) - widen && y <= int64_t(std::max(A.Y, B.Y)) + widen;
}

}  // namespace

// Distance from Pt to the box of the given corners (0 inside it).
inline double BoxDistance(const TPoint& Pt, double minX, double minY, double maxX, double maxY)
{
    const double dx = Pt.X < minX ? minX - Pt.X : Pt.X > maxX ? Pt.X - maxX : 0;
    const double dy = Pt.Y < minY ? minY - Pt.Y : Pt.Y > maxY ? Pt.Y - maxY : 0;
    return std::sqrt(dx * dx + dy * dy);
}

// True when every candidate, lying at least boxDist - slack away from Pt, is farther than the
// nearest point found so far (a tie keeps the earlier point, so it cannot win either).
// The same holds for candidates farther than a known bound on the final result: they can never
// become it, and whatever they would replace meanwhile is replaced again before the end.
inline bool CannotImprove(const TPathNearest& n, double boxDist, double slack, double bound)
{
    if (boxDist <= slack)
        return false;
    const double lower = (boxDist - slack) * (boxDist - slack);
    return lower > bound || (n.Index >= 0 && lower > n.Dist2);
}

bool SegmentTest(const TPoint& Pt, const TPoint& A, const TPoint& B, int32_t Tol, TPathNearest* Nearest, double Bound)
{
    bool hit = Tol >= 1 && InBox(Pt.X, Pt.Y, A, B, Tol);
    if (!hit && !Nearest)
        return false;
    // Every candidate lies in the piece's box, give or take the rounding of the foot point.
    if (!hit && CannotImprove(*Nearest, BoxDistance(Pt, std::min(A.X, B.X), std::min(A.Y, B.Y),
                                                    std::max(A.X, B.X), std::max(A.Y, B.Y)), 1.0, Bound)) {
        Nearest->Found = false;
        return false;
    }

    // Differences of 32-bit coordinates need 33 bits and their products 66: the cross and dot
    // products are exact in 128 bits and only then rounded to double.
    const int64_t dx = int64_t(B.X) - A.X, dy = int64_t(B.Y) - A.Y;
    const int64_t ax = int64_t(Pt.X) - A.X, ay = int64_t(Pt.Y) - A.Y;
    const int64_t bx = int64_t(Pt.X) - B.X, by = int64_t(Pt.Y) - B.Y;
    const double L2 = double(dx) * double(dx) + double(dy) * double(dy);
    const double a2 = double(ax) * double(ax) + double(ay) * double(ay);
    const double b2 = double(bx) * double(bx) + double(by) * double(by);
    double h2;  // squared distance from Pt to the line through A and B
    if (L2 >= 1) {
        const double cross = double(__int128(dx) * ay - __int128(dy) * ax);
        h2 = cross * cross / L2;
        hit = hit && double(Tol) * double(Tol) >= h2;
    } else {
        h2 = a2;
        hit = hit && std::llabs(ax) <= Tol && std::llabs(ay) <= Tol;
    }

    if (Nearest) {
        Nearest->Found = false;
        if (Nearest->Index < 0 || Nearest->Dist2 > h2) {
            const double k = L2 >= 1 ? double(__int128(dx) * ax + __int128(dy) * ay) / L2 : 0.0;
            const int64_t qx = A.X + RoundHalfEven64(k * double(dx));
            const int64_t qy = A.Y + RoundHalfEven64(k * double(dy));
            TPoint cand;
            double d2;
            int32_t index;
            if (InBox(qx, qy, A, B, 0)) {
                cand = TPoint{int32_t(qx), int32_t(qy)};
                d2 = h2;
                index = Nearest->SegStart;
            } else if (a2 >= b2) {
                cand = B;
                d2 = b2;
                index = Nearest->SegEnd;
            } else {
                cand = A;
                d2 = a2;
                index = Nearest->SegStart;
            }
            if (Nearest->Index < 0 || Nearest->Dist2 > d2) {
                Nearest->Point = cand;
                Nearest->Index = index;
                Nearest->Dist2 = d2;
                Nearest->Found = true;
            }
        }
    }
    return hit;
}

void AddCrossing(const TPoint& Pt, const TPoint& A, const TPoint& B, TCrossings& Crossings)
{
    if (!(std::min(A.Y, B.Y) <= Pt.Y && Pt.Y < std::max(A.Y, B.Y)))
        return;
    // The crossing lies between A.X and B.X, so it fits 32 bits; the product needs more than 64.
    const __int128 num = __int128(int64_t(B.X) - A.X) * (int64_t(Pt.Y) - A.Y);
    const int64_t x = int64_t(A.X) + int64_t(num / (int64_t(B.Y) - A.Y));
    if (x < Pt.X) {
        ++Crossings.Before;
    } else {
        ++Crossings.AtOrAfter;
        Crossings.On = Crossings.On || x == Pt.X;
    }
}

namespace {

constexpr double kHitFlatnessPerTolerance = 32;

// Walk operation of the hit test and the nearest search.
class THitOp {
public:
    // f: the flatness factor of the curves' pieces.
    THitOp(const TPoint& pt, int32_t tol, double f, TPathNearest* nearest, TCrossings* crossings,
           TPathWork* work)
        : FPt(pt), FTol(tol), FF(f), FNearest(nearest), FCrossings(crossings), FWork(work)
    {
    }

    bool Hit() const { return FHit; }
    void SetBound(double bound) { FBound = bound; }

    bool BeginFigure(const TPathFigureInfo& f, const TPoint&)
    {
        FClosed = f.IsClosed;
        return true;
    }
    void EndFigure(const TPathFigureInfo&) {}

    bool Line(int32_t segStart, int32_t segEnd, const TPoint& a, const TPoint& b)
    {
        SetSegment(segStart, segEnd);
        Piece(a, b);
        if (FNearest && FNearest->Found)
            FNearest->T = 0;
        return KeepGoing();
    }

    bool Curve(int32_t segStart, int32_t segEnd, const TPoint& p0, const TPoint& c1, const TPoint& c2,
               const TPoint& p3)
    {
        SetSegment(segStart, segEnd);
        const TBezier curve = MakeBezier(p0, c1, c2, p3);
        if (Skippable(BoxOf(curve))) {
            // Passed over as the line from its start to its end: that crosses the point's row
            // as often, give or take twice, as the curve's pieces would.
            if (FNearest)
                FNearest->Found = false;
            if (FCrossings && FClosed)
                AddCrossing(FPt, p0, p3, *FCrossings);
            Count();
            return true;
        }
        TPoint cur = p0;
        auto piece = [&](const TPoint& end, double t0, double t1) {
            Piece(cur, end);
            if (FNearest && FNearest->Found) {
                // Within a curve the point belongs to the segment's start node, unless it was
                // found on the piece that reaches the curve's end.
                if (t1 < 1)
                    FNearest->Index = FNearest->SegStart;
                FNearest->T = end.X != cur.X
                                  ? t0 + (t1 - t0) * (double(FNearest->Point.X) - cur.X) / (double(end.X) - cur.X)
                                  : t0;
            }
            cur = end;
            return KeepGoing();
        };
        auto far = [this](const TBezier& part) { return Skippable(BoxOf(part)); };
        return SubdivideCurve(curve, 0.0, 1.0, FF, 0, piece, far);
    }

private:
    void SetSegment(int32_t segStart, int32_t segEnd)
    {
        if (FNearest) {
            FNearest->SegStart = segStart;
            FNearest->SegEnd = segEnd;
        }
    }

    // A curve, and every part of it, lies inside the box of its four points, and its flattened
    // pieces within half a unit of it (their ends are rounded): when Pt is too far from that box
    // for a hit, or a nearer point, the curve or the part need not be subdivided, and it is
    // taken as the line to its end. For the area test that line does as well unless the box
    // holds the point's neighbourhood: the pieces of a part wholly before the point cross its row
    // as often as the line, give or take twice (each piece crosses where its ends lie on either
    // side of the row), which keeps the parity of the crossings before the point, and those of a
    // part wholly after it only add to the crossings after it, of which a closed outline always
    // has one when the crossings before are odd.
    bool Skippable(const TBezierBox& r) const
    {
        const double reach = double(FTol) + 1;
        if (FTol >= 1 && FPt.X >= r.MinX - reach && FPt.X <= r.MaxX + reach && FPt.Y >= r.MinY - reach &&
            FPt.Y <= r.MaxY + reach)
            return false;
        if (FCrossings && FClosed && FPt.Y >= r.MinY - 1 && FPt.Y <= r.MaxY + 1 && FPt.X >= r.MinX - 1 &&
            FPt.X <= r.MaxX + 1)
            return false;
        if (FNearest && !CannotImprove(*FNearest, BoxDistance(FPt, r.MinX, r.MinY, r.MaxX, r.MaxY), 2.0, FBound))
            return false;
        return true;
    }

    void Count()
    {
        if (FWork)
            ++FWork->Pieces;
    }

    void Piece(const TPoint& a, const TPoint& b)
    {
        Count();
        if (SegmentTest(FPt, a, b, FTol, FNearest, FBound))
            FHit = true;
        if (FCrossings && FClosed)
            AddCrossing(FPt, a, b, *FCrossings);
    }

    bool KeepGoing() const { return !FHit || FNearest; }

    TPoint FPt;
    int32_t FTol;
    double FF;
    TPathNearest* FNearest;
    TCrossings* FCrossings;
    TPathWork* FWork;
    bool FClosed = false;
    bool FHit = false;
    double FBound = std::numeric_limits<double>::infinity();
};

// The nearest node at either end of a walked segment: the nearest point of the path can be no
// farther, since every segment's candidate is at most as far as its nearer end.
class TNodeBoundOp {
public:
    explicit TNodeBoundOp(const TPoint& pt) : FPt(pt) {}
    double Bound() const { return FBound; }
    bool BeginFigure(const TPathFigureInfo&, const TPoint&) { return true; }
    void EndFigure(const TPathFigureInfo&) {}
    bool Line(int32_t, int32_t, const TPoint& a, const TPoint& b)
    {
        Take(a);
        Take(b);
        return true;
    }
    bool Curve(int32_t, int32_t, const TPoint& p0, const TPoint&, const TPoint&, const TPoint& p3)
    {
        Take(p0);
        Take(p3);
        return true;
    }

private:
    void Take(const TPoint& p)
    {
        const double dx = double(p.X) - FPt.X, dy = double(p.Y) - FPt.Y;
        FBound = std::min(FBound, dx * dx + dy * dy);
    }
    TPoint FPt;
    double FBound = std::numeric_limits<double>::infinity();
};

}  // namespace

void NearestOnCurve(const TPoint& Pt, const TPoint& P0, const TPoint& C1, const TPoint& C2,
                    const TPoint& P3, int32_t SegStart, int32_t SegEnd, TPathNearest& Nearest)
{
    Nearest.Clear();
    THitOp op(Pt, 0, 1.0, &Nearest, nullptr, nullptr);
    op.Curve(SegStart, SegEnd, P0, C1, C2, P3);
}

}  // namespace VelaPathDetail

using namespace VelaPathDetail;

bool PointOnPath(const TPointArray& Points, const TPointTypeArray& Types, const TPoint& Pt,
                 const TPathInfo* Info, TPathNearest* Nearest, int32_t Tolerance, bool FillTest,
                 bool StrokeTest, TPathWork* Work)
{
    if (Nearest)
        Nearest->Clear();
    if (Points.size() != Types.size())
        return false;
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    TCrossings crossings;
    const int32_t tol = StrokeTest ? Tolerance : 0;
    // Pieces within a 32nd of the tolerance of the curve move the edge of what hits by no more;
    // a nearest search, whose point and parameter are kept, flattens within one unit.
    const double f = Nearest ? 1.0 : 1.0 / std::max(1.0, double(tol) / kHitFlatnessPerTolerance);
    THitOp op(Pt, tol, f, Nearest, FillTest ? &crossings : nullptr, Work);
    if (Nearest) {
        // A cheap first pass over the nodes bounds the answer, so that far curves need not be
        // subdivided even before a near segment has been reached.
        TNodeBoundOp bound(Pt);
        if (!WalkPath(Points, Types, info, StrokeTest, FillTest || StrokeTest, bound))
            return false;
        op.SetBound(bound.Bound());
    }
    if (!WalkPath(Points, Types, info, StrokeTest, FillTest || StrokeTest, op))
        return false;
    if (op.Hit())
        return true;
    return FillTest && crossings.Inside();
}

bool FindNearestSegment(const TPointArray& Points, const TPointTypeArray& Types, const TPoint& Pt,
                        bool AllowOutside, const TPathInfo* Info, TPathNearest* Nearest,
                        int32_t& SegEnd, int32_t& SegStart)
{
    TPathNearest local;
    TPathNearest& n = Nearest ? *Nearest : local;
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    PointOnPath(Points, Types, Pt, &info, &n, 0, false, true);
    const int32_t i = n.Index;
    const int32_t fi = i < 0 ? -1 : FigureOfPoint(info, i);
    if (fi < 0)
        return false;
    const TPathFigureInfo& f = info.Figures[size_t(fi)];
    const int32_t len = int32_t(Types.size());
    const bool curveAfter = i + 1 < len && Types[size_t(i) + 1] == ptControl;
    SegStart = i;
    if (f.IsClosed) {
        SegEnd = i == f.LastNode ? f.FirstNode : curveAfter ? i + 3 : i + 1;
    } else if (i == f.LastNode) {
        SegEnd = i < f.LastPoint ? i + 3 : i + 1;  // a position beyond the end
    } else if (i == f.FirstNode && n.Point == Points[size_t(i)]) {
        SegEnd = i - 1;  // a position before the start
    } else {
        SegEnd = curveAfter ? i + 3 : i + 1;
    }
    return AllowOutside || (f.FirstNode <= SegEnd && SegEnd <= f.LastNode);
}
