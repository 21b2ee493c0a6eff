/*
 * Edits a path held as parallel point and type arrays, driven by a selection flag per entry.
 * CalcPointsFuncCaps works out which functions the selection permits, and ExecPointsFunc asks it
 * again before handing over to the Do function for the edit. Moving changes points in place, while
 * breaking, converting and joining two figures rebuild the path in a TPathOut and then replace the
 * caller's arrays. Control points after a closed figure's end node shape its closing curve.
 */
#include "VelaPath/PathEdit.h"

#include "VelaPath/PathInfo.h"
#include "VelaPath/PathWalker.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <vector>

using namespace VelaPathDetail;

namespace {

// Per coordinate, halved towards zero; the sum needs 33 bits.
TPoint Midpoint(const TPoint& a, const TPoint& b)
{
    return TPoint{int32_t((int64_t(a.X) + b.X) / 2), int32_t((int64_t(a.Y) + b.Y) / 2)};
}

bool IsSelected(const TSelectedArray& sel, int64_t i) { return sel[size_t(i)] != 0; }

// A path under reconstruction: figures are copied piece by piece into new arrays.
struct TPathOut {
    TPointArray P;
    TPointTypeArray T;
    void Add(const TPoint& p, TPointType t)
    {
        P.push_back(p);
        T.push_back(t);
    }
    void AddRange(const TPointArray& srcP, const TPointTypeArray& srcT, int32_t from, int32_t to)  // [from, to)
    {
        for (int32_t i = from; i < to; ++i)
            Add(srcP[size_t(i)], srcT[size_t(i)]);
    }
};

// Where figure fi's entries end (exclusive): figures follow each other without gaps.
int32_t FigureEnd(const TPathInfo& info, size_t fi, int32_t len)
{
    return fi + 1 < info.Figures.size() ? info.Figures[fi + 1].FirstNode : len;
}

// Marks the control points that follow a selected node: the first control point of a curve
// belongs to its start node, the second to its end node.
class TSmartControlsOp {
public:
    TSmartControlsOp(const TSelectedArray& sel, std::vector<uint8_t>& move) : FSel(sel), FMove(move) {}
    bool BeginFigure(const TPathFigureInfo&, const TPoint&) { return true; }
    void EndFigure(const TPathFigureInfo&) {}
    bool Line(int32_t, int32_t, const TPoint&, const TPoint&) { return true; }
    bool Curve(int32_t s, int32_t e, const TPoint&, const TPoint&, const TPoint&, const TPoint&)
    {
        // Both controls are addressed from s, since on a closing curve e is the figure's first
        // node rather than s + 3.
        if (IsSelected(FSel, s))
            FMove[size_t(s) + 1] = 1;
        if (IsSelected(FSel, e))
            FMove[size_t(s) + 2] = 1;
        return true;
    }

private:
    const TSelectedArray& FSel;
    std::vector<uint8_t>& FMove;
};

// Moves the selected entries by Delta and tells whether a point really changed. SmartControls adds
// the controls tied to selected nodes, collected in a second flag array so that a failed walk
// cannot leave half of them marked.
bool DoOffset(TPointArray& P, const TPointTypeArray& T, const TSelectedArray& sel, const TPathEditParams& params)
{
    std::vector<uint8_t> move(sel.begin(), sel.end());
    if (params.SmartControls) {
        TPathInfo info;
        BuildPathInfo(P, T, info);
        std::vector<uint8_t> smart(move);
        TSmartControlsOp op(sel, smart);
        if (WalkPath(P, T, info, true, true, op))  // a malformed path moves only what is selected
            move = std::move(smart);
    }
    bool changed = false;
    for (size_t i = 0; i < P.size(); ++i) {
        if (!move[i])
            continue;
        // Summed in 64 bits and clamped: a point already at the largest coordinate stays there
        // under a positive Delta, and then does not count as changed.
        const TPoint np{SaturateToInt32(int64_t(P[i].X) + params.Delta.X), SaturateToInt32(int64_t(P[i].Y) + params.Delta.Y)};
        changed = changed || np != P[i];
        P[i] = np;
    }
    return changed;
}

// Splits figures at the selected nodes by writing each such node twice, first as an open end and
// then as the start of what follows. An open figure A B C broken at B becomes A B and B C.
bool DoBreak(TPointArray& P, TPointTypeArray& T, const TSelectedArray& sel)
{
    TPathInfo info;
    BuildPathInfo(P, T, info);
    const int32_t len = int32_t(P.size());
    TPathOut out;
    bool changed = false;
    for (size_t fi = 0; fi < info.Figures.size(); ++fi) {
        const TPathFigureInfo& f = info.Figures[fi];
        const int32_t end = FigureEnd(info, fi, len);
        // Breaking an open figure at its first or last node would only split off a lone point.
        auto isBreak = [&](int32_t i) {
            if (!IsSelected(sel, i) || T[size_t(i)] == ptControl || i > f.LastNode)
                return false;
            return f.IsClosed || (i != f.FirstNode && i != f.LastNode);
        };
        TPathOut fig;
        int32_t lastBreakAt = -1;  // position in fig of the second copy at the last break
        for (int32_t i = f.FirstNode; i < end; ++i) {
            if (f.LastNode >= 0 && isBreak(i)) {
                fig.Add(P[size_t(i)], ptEndNode);
                lastBreakAt = int32_t(fig.P.size());
            }
            fig.Add(P[size_t(i)], T[size_t(i)]);
        }
        if (lastBreakAt < 0) {
            out.AddRange(P, T, f.FirstNode, end);
            continue;
        }
        changed = true;
        if (!f.IsClosed) {
            out.AddRange(fig.P, fig.T, 0, int32_t(fig.P.size()));
            continue;
        }
        // A closed figure opens into one path from the last break around to the first one.
        for (TPointType& t : fig.T)
            if (t == ptEndNodeClose)
                t = ptNode;
        // With A B C D closed and broken at B, fig holds A B B C D and lastBreakAt is 2, so the
        // output is B C D A B. D had to become an ordinary node above, or the figure would end
        // there.
        out.AddRange(fig.P, fig.T, lastBreakAt, int32_t(fig.P.size()));
        out.AddRange(fig.P, fig.T, 0, lastBreakAt);
    }
    if (changed) {
        P = std::move(out.P);
        T = std::move(out.T);
    }
    return changed;
}

// Straightens each selected node's outgoing segment by dropping the two control points after it.
// On a closed figure's end node these belong to the closing curve, which becomes a straight
// closing line.
bool DoToLine(TPointArray& P, TPointTypeArray& T, const TSelectedArray& sel)
{
    const size_t len = P.size();
    std::vector<uint8_t> drop(len, 0);
    bool changed = false;
    for (size_t i = 0; i + 2 < len; ++i) {
        if (IsSelected(sel, int64_t(i)) && T[i] != ptControl && T[i + 1] == ptControl && T[i + 2] == ptControl) {
            drop[i + 1] = drop[i + 2] = 1;
            changed = true;
        }
    }
    if (!changed)
        return false;
    TPathOut out;
    for (size_t i = 0; i < len; ++i)
        if (!drop[i])
            out.Add(P[i], T[i]);
    P = std::move(out.P);
    T = std::move(out.T);
    return true;
}

// Turns the straight segment leaving each selected node into a curve by adding two control points
// after the node. After a closed figure's end node they shape the segment back to its first node.
bool DoToCurve(TPointArray& P, TPointTypeArray& T, const TSelectedArray& sel)
{
    TPathInfo info;
    BuildPathInfo(P, T, info);
    const int32_t len = int32_t(P.size());
    TPathOut out;
    bool changed = false;
    for (size_t fi = 0; fi < info.Figures.size(); ++fi) {
        const TPathFigureInfo& f = info.Figures[fi];
        const int32_t end = FigureEnd(info, fi, len);
        for (int32_t i = f.FirstNode; i < end; ++i) {
            out.Add(P[size_t(i)], T[size_t(i)]);
            if (!IsSelected(sel, i) || T[size_t(i)] == ptControl || f.LastNode < 0 || i > f.LastNode)
                continue;
            if (i + 1 < len && T[size_t(i) + 1] == ptControl)
                continue;  // already a curve
            int32_t e;
            if (i < f.LastNode)
                e = i + 1;
            else if (f.IsClosed)
                e = f.FirstNode;
            else
                continue;  // the end of an open figure starts no segment
            const TPoint a = P[size_t(i)], b = P[size_t(e)];
            // Controls at one third and two thirds keep the curve on the old line, up to rounding:
            // from (0,0) to (90,30) they are (30,10) and (60,20). The differences need 64 bits, as
            // two far-apart 32-bit coordinates can overflow.
            const int64_t dx = (int64_t(b.X) - a.X) / 3, dy = (int64_t(b.Y) - a.Y) / 3;
            out.Add(TPoint{int32_t(a.X + dx), int32_t(a.Y + dy)}, ptControl);
            out.Add(TPoint{int32_t(b.X - dx), int32_t(b.Y - dy)}, ptControl);
            changed = true;
        }
    }
    if (changed) {
        P = std::move(out.P);
        T = std::move(out.T);
    }
    return changed;
}

// Reverses a figure's nodes end for end; the end node's type moves to the new last entry and the
// new first entry becomes an ordinary node. Control points after the end node stay where they are.
void ReverseFigure(TPathOut& fig, int32_t lastNode)
{
    // Saved because the reversal carries it to entry 0. A c1 c2 B becomes B c2 c1 A, so each curve
    // keeps its shape.
    const TPointType endType = fig.T[size_t(lastNode)];
    std::reverse(fig.P.begin(), fig.P.begin() + lastNode + 1);
    std::reverse(fig.T.begin(), fig.T.begin() + lastNode + 1);
    fig.T[0] = ptNode;
    fig.T[size_t(lastNode)] = endType;
}

// Connects the first two selected points. In one figure, closing marks the open end as closed,
// while joining merges both ends into one node. Across two figures, closing links the ends and
// joining merges them, leaving one open figure either way.
bool DoJoinOrClose(TPointArray& P, TPointTypeArray& T, const TSelectedArray& sel, bool join)
{
    const int32_t len = int32_t(P.size());
    int32_t s1 = -1, s2 = -1;
    for (int32_t i = 0; i < len && s2 < 0; ++i)
        if (IsSelected(sel, i))
            (s1 < 0 ? s1 : s2) = i;
    if (s2 < 0 || T[size_t(s1)] == ptControl || T[size_t(s2)] == ptControl)
        return false;

    // An end type at s1 or between the points means s2 lies in a later figure; s2 itself is left
    // out, as it may end the same one.
    bool sameFigure = true;
    for (int32_t i = s1; i < s2; ++i)
        if (IsEndType(T[size_t(i)]))
            sameFigure = false;

    if (sameFigure) {
        if (T[size_t(s2)] != ptEndNode)
            return false;
        if (!join) {
            T[size_t(s2)] = ptEndNodeClose;
            return true;
        }
        // The last node before s2 takes over as the closed end. Control points skipped on the way
        // then trail it, so the curve that led to s2 now leads to the start, which moves to the
        // midpoint.
        int32_t k = s2 - 1;
        while (k >= s1 && T[size_t(k)] == ptControl)
            --k;
        if (k < s1)
            return false;
        T[size_t(k)] = ptEndNodeClose;
        P[size_t(s1)] = Midpoint(P[size_t(s1)], P[size_t(s2)]);
        // Control points trailing the removed end node would follow the new closing curve: drop them.
        int32_t n = 1;
        if (s2 + 2 < len && T[size_t(s2) + 1] == ptControl && T[size_t(s2) + 2] == ptControl)
            n = 3;
        return InsertPoints(P, T, s2, -n);
    }

    TPathInfo info;
    BuildPathInfo(P, T, info);
    const int32_t fa = FigureOfPoint(info, s1), fb = FigureOfPoint(info, s2);
    if (fa < 0 || fb < 0 || fa == fb)
        return false;
    const TPathFigureInfo a = info.Figures[size_t(fa)], b = info.Figures[size_t(fb)];
    // Both selected points must be ends of open figures: a closed figure has no end to join.
    auto isEnd = [](const TPathFigureInfo& f, int32_t i) { return i == f.FirstNode || i == f.LastNode; };
    if (a.IsClosed || b.IsClosed || a.LastNode < 0 || b.LastNode < 0 || !isEnd(a, s1) || !isEnd(b, s2))
        return false;

    TPathOut figA, figB;
    figA.AddRange(P, T, a.FirstNode, a.LastPoint + 1);
    figB.AddRange(P, T, b.FirstNode, b.LastPoint + 1);
    // The link runs from the end of figA to the start of figB, so each is turned round if its
    // selected point is at the other end. With a0 selected in a0 a1 and b1 in b0 b1, closing gives
    // a1 a0 b1 b0.
    if (s1 != a.LastNode)
        ReverseFigure(figA, a.LastNode - a.FirstNode);
    if (s2 != b.FirstNode)
        ReverseFigure(figB, b.LastNode - b.FirstNode);
    const size_t aEnd = size_t(a.LastNode - a.FirstNode);
    if (join) {
        figB.P[0] = Midpoint(figA.P[aEnd], figB.P[0]);
        figA.P.resize(aEnd);  // the end node goes, with any control points after it
        figA.T.resize(aEnd);
    } else {
        figA.T[aEnd] = ptNode;
    }

    // The second figure moves to directly after the first.
    TPathOut out;
    // s1 precedes s2, so a lies before b, and whatever stood between them goes after the merged
    // figure.
    out.AddRange(P, T, 0, a.FirstNode);
    out.AddRange(figA.P, figA.T, 0, int32_t(figA.P.size()));
    out.AddRange(figB.P, figB.T, 0, int32_t(figB.P.size()));
    out.AddRange(P, T, a.LastPoint + 1, b.FirstNode);
    out.AddRange(P, T, b.LastPoint + 1, len);
    P = std::move(out.P);
    T = std::move(out.T);
    return true;
}

}  // namespace

// Reports what the selection allows; arrays of different lengths allow nothing. The join test sees
// just types and figure starts, so it can admit a pair that DoJoinOrClose refuses, such as a
// middle node of one figure with the first node of the next.
TPathEditFuncs CalcPointsFuncCaps(const TPointArray& Points, const TPointTypeArray& Types,
                                  const TSelectedArray& Selected)
{
    TPathEditFuncs caps;
    if (Points.size() != Types.size() || Points.size() != Selected.size())
        return caps;
    struct TSel {
        bool FigStart;
        TPointType Type;
    } first{}, second{};
    int selCount = 0;
    bool figStart = true;
    const size_t len = Types.size();
    for (size_t i = 0; i < len; ++i) {
        const TPointType t = Types[i];
        if (Selected[i]) {
            if (t == ptControl) {
                // One selected control point rules out the node functions, whatever else is
                // selected.
                TPathEditFuncs only;
                only.Include(pfOffset);
                return only;
            }
            if (selCount == 0)
                first = {figStart, t};
            else if (selCount == 1)
                second = {figStart, t};
            ++selCount;
            caps.Include(i + 1 < len && Types[i + 1] == ptControl ? pfToLine : pfToCurve);
            if (t == ptNode)
                caps.Include(pfBreak);
        }
        // Control points leave the flag alone, so those trailing an end node do not hide the start
        // of the next figure.
        if (IsEndType(t))
            figStart = true;
        else if (t == ptNode)
            figStart = false;
    }
    if (selCount == 2 &&
        ((first.FigStart && second.Type == ptEndNode) || first.Type == ptEndNode || second.FigStart)) {
        caps.Include(pfJoin);
        caps.Include(pfClose);
    }
    if (selCount > 0)
        caps.Include(pfOffset);
    return caps;
}

bool ExecPointsFunc(TPointArray& Points, TPointTypeArray& Types, const TSelectedArray& Selected,
                    const TPathEditParams& Params, int32_t Func)
{
    // A selection of the wrong length yields no functions and stops here, so the Do functions can
    // index all three arrays alike.
    if (Points.size() != Types.size() || !CalcPointsFuncCaps(Points, Types, Selected).Contains(Func))
        return false;
    switch (Func) {
    case pfOffset: return DoOffset(Points, Types, Selected, Params);
    case pfBreak: return DoBreak(Points, Types, Selected);
    case pfToLine: return DoToLine(Points, Types, Selected);
    case pfToCurve: return DoToCurve(Points, Types, Selected);
    case pfJoin: return DoJoinOrClose(Points, Types, Selected, true);
    case pfClose: return DoJoinOrClose(Points, Types, Selected, false);
    default: return false;
    }
}
