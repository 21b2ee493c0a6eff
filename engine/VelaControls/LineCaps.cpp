// The geometry of the cap symbols: their boxes and their figures. One builder makes every symbol;
// it writes into the arrays of a symbol, or into a box when only the symbol's extent is wanted.
#include "VelaControls/LineCaps.h"

#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>

namespace {

// Working points in 64 bits: symbols are built around pixels that may lie anywhere in the 32-bit
// range, and their construction points reach beyond it before they are saturated.
struct TP {
    int64_t X = 0, Y = 0;
};
TP operator+(TP a, TP b) { return {a.X + b.X, a.Y + b.Y}; }
TP operator-(TP a, TP b) { return {a.X - b.X, a.Y - b.Y}; }
TP Twice(TP a) { return {2 * a.X, 2 * a.Y}; }

// The line's direction at the node E, from the neighbouring entry F towards E.
class TCapFrame {
public:
    TCapFrame(TP from, TP at) : FE(at), FDx(double(at.X - from.X)), FDy(double(at.Y - from.Y))
    {
        FLen = std::hypot(FDx, FDy);
    }
    TP E() const { return FE; }
    // The point d back from E towards F (beyond E for a negative d); E itself without a direction.
    TP Back(double d) const
    {
        if (FLen == 0)
            return FE;
        return {FE.X - RoundHalfEven64(FDx * d / FLen), FE.Y - RoundHalfEven64(FDy * d / FLen)};
    }

private:
    TP FE;
    double FDx, FDy, FLen;
};

// The vector from b to t turned by a quarter turn, full length or half (halves truncated).
TP Across(TP b, TP t)
{
    const TP v = t - b;
    return {v.Y, -v.X};
}
TP AcrossHalf(TP b, TP t)
{
    const TP v = t - b;
    return {v.Y / 2, -(v.X / 2)};
}

// A vector turned by a quarter turn and scaled to length k times its own.
TP TurnScaled(TP v, double k) { return {RoundHalfEven64(double(v.Y) * k), -RoundHalfEven64(double(v.X) * k)}; }
double Length(TP v) { return std::hypot(double(v.X), double(v.Y)); }

// Collects a symbol into its arrays.
class TArraySink {
public:
    explicit TArraySink(TLineCapData& data) : FData(data)
    {
        FData.Points.clear();
        FData.Types.clear();
    }
    void Add(TP p, TPointType t)
    {
        FData.Points.push_back({SaturateToInt32(p.X), SaturateToInt32(p.Y)});
        FData.Types.push_back(t);
    }

private:
    TLineCapData& FData;
};

// Collects only the extent of a symbol.
class TBoundsSink {
public:
    explicit TBoundsSink(TRect& r) : FR(r) {}
    void Add(TP p, TPointType)
    {
        const int32_t x = SaturateToInt32(p.X), y = SaturateToInt32(p.Y);
        FR = {std::min(FR.Left, x), std::min(FR.Top, y), std::max(FR.Right, x), std::max(FR.Bottom, y)};
    }

private:
    TRect& FR;
};

template <class Sink>
void Chevron(Sink& s, TP b, TP t, bool narrow)
{
    const TP w = narrow ? AcrossHalf(b, t) : Across(b, t);
    s.Add(t, ptNode);
    s.Add(b + w, ptEndNode);
    s.Add(t, ptNode);
    s.Add(b - w, ptEndNode);
}

template <class Sink>
void Triangle(Sink& s, TP b, TP t, bool narrow)
{
    const TP w = narrow ? AcrossHalf(b, t) : Across(b, t);
    s.Add(t, ptNode);
    s.Add(b + w, ptNode);
    s.Add(b - w, ptEndNodeClose);
}

template <class Sink>
void SweptArrow(Sink& s, const TCapFrame& f, double S)
{
    const TP E = f.E(), A = f.Back(S), C = f.Back(S - 0.0731 * S), K = f.Back(S - 0.1144 * S);
    const TP c = E - C, k = E - K;
    const double lc = Length(c), lk = Length(k);
    const TP U = TurnScaled(c, lc == 0 ? 0 : 0.4 * S / lc);
    const TP V = TurnScaled(k, lk == 0 ? 0 : 0.1875 * S / lk);
    const TP w = AcrossHalf(A, E);
    s.Add(E, ptNode);
    s.Add(A + w, ptNode);
    s.Add(C + U, ptControl);
    s.Add(K + V, ptControl);
    s.Add(K, ptNode);
    s.Add(K - V, ptControl);
    s.Add(C - U, ptControl);
    s.Add(A - w, ptEndNodeClose);
}

// The figures of every symbol but the circles, which are drawn directly.
template <class Sink>
void BuildSymbol(int32_t style, const TCapFrame& f, int32_t size, Sink& s)
{
    const double S = size, D = 0.7 * S;
    const TP E = f.E();
    switch (style) {
    case lcOpenArrow: Chevron(s, f.Back(S / 2), E, false); break;
    case lcDoubleOpenArrow:
        Chevron(s, f.Back(S / 2), E, false);
        Chevron(s, f.Back(S), f.Back(S / 2), false);
        break;
    case lcReversedOpenArrow: Chevron(s, f.Back(-S / 2), E, false); break;
    case lcDoubleReversedOpenArrow:
        Chevron(s, f.Back(-S / 2), E, false);
        Chevron(s, E, f.Back(S / 2), false);
        break;
    case lcLongOpenArrow: Chevron(s, f.Back(S), E, true); break;
    case lcDoubleLongOpenArrow:
        Chevron(s, f.Back(S), E, true);
        Chevron(s, f.Back(S + D), f.Back(D), true);
        break;
    case lcLongReversedOpenArrow: Chevron(s, f.Back(-S), E, true); break;
    case lcDoubleLongReversedOpenArrow:
        Chevron(s, f.Back(-S), E, true);
        Chevron(s, f.Back(-S + D), f.Back(D), true);
        break;
    case lcSweptArrow: SweptArrow(s, f, S); break;
    case lcLongFilledArrow: Triangle(s, f.Back(S), E, true); break;
    case lcDoubleFilledArrow:
        Triangle(s, f.Back(S / 2), E, false);
        Triangle(s, f.Back(S), f.Back(S / 2), false);
        break;
    case lcLongReversedFilledArrow: Triangle(s, E, f.Back(S), true); break;
    case lcDoubleReversedFilledArrow:
        Triangle(s, E, f.Back(S / 2), false);
        Triangle(s, f.Back(S / 2), f.Back(S), false);
        break;
    case lcSquare: {
        const TP M = f.Back(S / 2), m = E - M, N{m.Y, -m.X};
        s.Add(M + N, ptNode);
        s.Add(M + N + Twice(m), ptNode);
        s.Add(M - N + Twice(m), ptNode);
        s.Add(M - N, ptEndNodeClose);
        break;
    }
    case lcDiamond: {
        const TP M = f.Back(S / 2), m = E - M, N{m.Y, -m.X};
        s.Add(M, ptNode);
        s.Add(E + N, ptNode);
        s.Add(E + m, ptNode);
        s.Add(E - N, ptEndNodeClose);
        break;
    }
    case lcBar: {
        // Left open: the drawing closes every figure of a symbol.
        const TP M = f.Back(S / 2), m = E - M, N{m.Y, -m.X}, G = f.Back(S / 3);
        s.Add(G + N, ptNode);
        s.Add(E + N, ptNode);
        s.Add(E - N, ptNode);
        s.Add(G - N, ptEndNode);
        break;
    }
    default: break;
    }
}

// The box of the symbol codes; wider or higher when the built symbol reaches beyond it.
TRect TableBox(int32_t style, int64_t S)
{
    const int64_t h = S / 2, q = S / 4;
    int64_t l = -h, t = -h, r = 0, b = h;
    switch (style) {
    case lcOpenArrow: break;
    case lcReversedOpenArrow: l = 0, r = h; break;
    case lcDoubleReversedOpenArrow:
    case lcSquare:
    case lcCircle:
    case lcDiamond: r = h; break;
    case lcDoubleLongOpenArrow: l = -S - h; break;
    case lcLongReversedOpenArrow: l = 0, r = S; break;
    case lcDoubleLongReversedOpenArrow: r = S; break;
    case lcSmallCircle: l = -q, t = -q, r = q, b = q; break;
    default: l = -S; break;  // the long, double and filled arrows, the swept arrow and the bar
    }
    return {SaturateToInt32(l), SaturateToInt32(t), SaturateToInt32(r), SaturateToInt32(b)};
}

}  // namespace

bool GetLineCapBox(int32_t Style, int32_t Size, TLineCapData& Data)
{
    Data.CapSize = Size;
    if (!IsLineCapStyle(Style)) {
        Data.Box = TRect{};
        return false;
    }
    // A negative size draws the symbol collapsed onto its node.
    const int32_t S = std::max(Size, 0);
    Data.Box = TableBox(Style, S);
    // The symbol built in its own frame, arriving along the x axis: where its construction
    // reaches beyond the table's box (the long double arrows, and halves that round up), the
    // box grows to hold it.
    TBoundsSink bounds(Data.Box);
    BuildSymbol(Style, TCapFrame({-1, 0}, {0, 0}), S, bounds);
    return true;
}

bool BuildLineCap(int32_t Style, const TPoint& From, const TPoint& At, int32_t Size, TLineCapData& Data)
{
    if (!GetLineCapBox(Style, Size, Data))
        return false;
    TArraySink sink(Data);
    BuildSymbol(Style, TCapFrame({From.X, From.Y}, {At.X, At.Y}), std::max(Size, 0), sink);
    return true;
}
