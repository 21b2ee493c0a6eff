#include "VelaPath/PathInsert.h"

#include "VelaPath/PathHitTest.h"
#include "VelaPath/PathSegmentTest.h"
#include "VelaUtils/Units.h"

#include <algorithm>

using namespace VelaPathDetail;

namespace {

enum class TSegKind { None, Line, Curve };

// What runs from node s to node e inside figure f: nothing, a line or a curve.
TSegKind SegmentKind(const TPointTypeArray& T, const TPathFigureInfo& f, int32_t s, int32_t e)
{
    const int32_t len = int32_t(T.size());
    const bool curveAfter = s + 2 < len && T[size_t(s) + 1] == ptControl && T[size_t(s) + 2] == ptControl;
    if (f.IsClosed && s == f.LastNode && e == f.FirstNode)
        return curveAfter ? TSegKind::Curve : TSegKind::Line;
    if (s < f.FirstNode || s >= f.LastNode)
        return TSegKind::None;
    if (curveAfter)
        return e == s + 3 && e <= f.LastNode ? TSegKind::Curve : TSegKind::None;
    return e == s + 1 ? TSegKind::Line : TSegKind::None;
}

}  // namespace

int32_t InsertPathPoint(TPointArray& Points, TPointTypeArray& Types, int32_t SegStart,
                        const TPathInfo* Info, int32_t Tolerance, const TPoint& Pt, int32_t SegEnd)
{
    if (Points.size() != Types.size())
        return -1;
    const int32_t len = int32_t(Types.size());
    if (SegStart == SegEnd || SegStart < 0 || SegStart >= len || SegEnd < -1 || SegEnd > len)
        return -1;
    if (Types[size_t(SegStart)] == ptControl || (SegEnd >= 0 && SegEnd < len && Types[size_t(SegEnd)] == ptControl))
        return -1;
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    const int32_t fi = FigureOfPoint(info, SegStart);
    if (fi < 0)
        return -1;
    const TPathFigureInfo f = info.Figures[size_t(fi)];  // a copy: the arrays change below
    if (f.LastNode < 0 || SegStart > f.LastNode)
        return -1;

    const bool outside = SegEnd < f.FirstNode || SegEnd > f.LastNode;
    int32_t s = SegStart, e = SegEnd, pos;
    bool closing = false, afterEnd = false;
    TSegKind kind = TSegKind::Line;
    if (outside) {
        // Only an open figure can grow at its ends, and only from the end node it grows from.
        if (f.IsClosed)
            return -1;
        if (s == f.FirstNode && e < f.FirstNode) {
            pos = s;
        } else if (s == f.LastNode && e > f.LastNode && e <= f.LastPoint + 1) {
            pos = e;
            afterEnd = true;
        } else {
            return -1;
        }
    } else {
        if (!f.IsClosed && s == f.LastNode && e == f.FirstNode)
            return -1;  // an open figure has no closing segment
        kind = SegmentKind(Types, f, s, e);
        if (kind == TSegKind::None) {
            std::swap(s, e);  // the segment may be given end first
            kind = SegmentKind(Types, f, s, e);
            if (kind == TSegKind::None)
                return -1;
        }
        closing = f.IsClosed && s == f.LastNode && e == f.FirstNode;
        pos = closing ? f.LastPoint + 1 : e;
    }

    if (!outside && kind == TSegKind::Curve) {
        const TPoint p0 = Points[size_t(s)], p3 = Points[size_t(e)];
        TPoint c1 = Points[size_t(s) + 1], c2 = Points[size_t(s) + 2];
        TPathNearest n;
        NearestOnCurve(Pt, p0, c1, c2, p3, s, e, n);
        const double t = n.T;
        TPoint node = n.Point;
        if (double(Tolerance) * double(Tolerance) < n.Dist2) {
            // Too far from the curve: the node goes to Pt and the curve is pulled through it by
            // moving both control points, which moves the curve point at t by 3t(1-t) times as much.
            node = Pt;
            const double k = t <= 0 || t >= 1 ? 0.0 : 1.0 / (3 * t * (1 - t));
            // Near either end of the curve the factor grows without bound; the control points
            // saturate at the 32-bit range anyway, and an offset held well inside 64 bits can
            // still be added to a coordinate without overflow.
            auto offset = [k](double d) { return RoundHalfEven64(std::clamp(d * k, -4e18, 4e18)); };
            const int64_t mx = offset(double(Pt.X) - n.Point.X);
            const int64_t my = offset(double(Pt.Y) - n.Point.Y);
            c1 = TPoint{SaturateToInt32(c1.X + mx), SaturateToInt32(c1.Y + my)};
            c2 = TPoint{SaturateToInt32(c2.X + mx), SaturateToInt32(c2.Y + my)};
        }
        // Split at t (de Casteljau), each new control point rounded once.
        const double u = 1 - t;
        auto lin = [&](double a, double b) { return RoundHalfEven(u * a + t * b); };
        auto quad = [&](double a, double b, double c) { return RoundHalfEven(u * u * a + 2 * t * u * b + t * t * c); };
        const TPoint q1{lin(p0.X, c1.X), lin(p0.Y, c1.Y)};
        const TPoint q2{quad(p0.X, c1.X, c2.X), quad(p0.Y, c1.Y, c2.Y)};
        const TPoint r1{quad(c1.X, c2.X, p3.X), quad(c1.Y, c2.Y, p3.Y)};
        const TPoint r2{lin(c2.X, p3.X), lin(c2.Y, p3.Y)};
        if (!InsertPoints(Points, Types, pos, 3))
            return -1;
        if (s > pos)
            s += 3;
        Points[size_t(s) + 1] = q1;
        Points[size_t(s) + 2] = q2;
        Points[size_t(pos)] = node;
        Points[size_t(pos) + 1] = r1;
        Points[size_t(pos) + 2] = r2;
        Types[size_t(pos) + 1] = ptControl;
        Types[size_t(pos) + 2] = ptControl;
    } else {
        TPoint node = Pt;
        if (!outside) {
            TPathNearest n;
            n.SegStart = s;
            n.SegEnd = e;
            SegmentTest(Pt, Points[size_t(s)], Points[size_t(e)], 0, &n);
            // The squared distance is compared with 1000 times the tolerance, not its square.
            if (1000.0 * Tolerance >= n.Dist2)
                node = n.Point;
        }
        if (!InsertPoints(Points, Types, pos, 1))
            return -1;
        Points[size_t(pos)] = node;
    }

    // The old end node lies before pos in both cases, so its index is unchanged.
    if (afterEnd) {
        Types[size_t(f.LastNode)] = ptNode;
        Types[size_t(pos)] = ptEndNode;
    } else if (closing) {
        Types[size_t(f.LastNode)] = ptNode;
        Types[size_t(pos)] = ptEndNodeClose;
    } else {
        Types[size_t(pos)] = ptNode;
    }
    return pos;
}

int32_t InsertPointNear(TPointArray& Points, TPointTypeArray& Types, const TPoint& Pt,
                        const TPathInfo* Info, int32_t Tolerance)
{
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    int32_t segEnd = -1, segStart = -1;
    if (!FindNearestSegment(Points, Types, Pt, true, &info, nullptr, segEnd, segStart))
        return -1;
    return InsertPathPoint(Points, Types, segStart, &info, Tolerance, Pt, segEnd);
}
