// Building a new orthogonal route: the exit sides of both ends, the candidates of 0 to 4 bends
// tried in a fixed order (fewest bends first, then the sides of A and of B in side order), and
// the simple route that is always possible when no candidate is.
#include "VelaPath/ConnectorRouteBuild.h"

#include <algorithm>
#include <cstdlib>

namespace {

TRouteRect Widened(TRouteRect r, TRoutePoint p, int64_t gap)
{
    r.Left = std::min(r.Left, p.X) - gap;
    r.Top = std::min(r.Top, p.Y) - gap;
    r.Right = std::max(r.Right, p.X) + gap;
    r.Bottom = std::max(r.Bottom, p.Y) + gap;
    return r;
}

TRouteRect ToRouteRect(const TRect& r)
{
    // A rectangle given the wrong way round still means the same place.
    return {std::min<int64_t>(r.Left, r.Right), std::min<int64_t>(r.Top, r.Bottom), std::max<int64_t>(r.Left, r.Right),
            std::max<int64_t>(r.Top, r.Bottom)};
}

bool IsHorizontalExit(int side) { return side == rsRight || side == rsLeft; }

int64_t Mid(int64_t u, int64_t v) { return (u + v) / 2; }

int64_t Edge(const TRouteRect& r, int side)
{
    switch (side) {
    case rsTop: return r.Top;
    case rsRight: return r.Right;
    case rsBottom: return r.Bottom;
    default: return r.Left;
    }
}

TRouteRect Union(const TRouteRect& a, const TRouteRect& b)
{
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

bool Intersects(const TRouteRect& a, const TRouteRect& b)
{
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// The exit sides of end p in its area, as bits 1 << side.
unsigned ExitSides(TRoutePoint p, const TRouteRect& area)
{
    unsigned sides = 0;
    if (p.X < area.Left || p.X > area.Right)
        sides |= 1u << (p.X >= area.Left ? rsRight : rsLeft);
    if (p.Y < area.Top || p.Y > area.Bottom)
        sides |= 1u << (p.Y >= area.Top ? rsBottom : rsTop);
    if (sides)
        return sides;
    const int64_t d[4] = {p.Y - area.Top, area.Right - p.X, area.Bottom - p.Y, p.X - area.Left};
    const int64_t least = *std::min_element(d, d + 4);
    for (int s = 0; s < 4; ++s)
        if (d[s] == least)
            sides |= 1u << s;
    return sides;
}

// The exchange of x and y, so that the vertical cases are the horizontal ones turned: sides top
// and left swap, and so do right and bottom.
TRoutePoint Swap(TRoutePoint p) { return {p.Y, p.X}; }
TRouteRect Swap(const TRouteRect& r) { return {r.Top, r.Left, r.Bottom, r.Right}; }
int Swap(int side) { return 3 - side; }
TRouteAreas Swap(const TRouteAreas& a)
{
    TRouteAreas s = a;
    s.A = Swap(a.A);
    s.B = Swap(a.B);
    s.RectA = Swap(a.RectA);
    s.RectB = Swap(a.RectB);
    s.AreaA = Swap(a.AreaA);
    s.AreaB = Swap(a.AreaB);
    s.Turned = !a.Turned;
    return s;
}
void SwapBack(TRouteLine& line)
{
    for (int i = 0; i < line.Count; ++i)
        line.Points[i] = Swap(line.Points[i]);
}

// Y of the area's top or bottom, whichever makes the shorter way from a and to b; the bottom on a tie.
int64_t NearerTopOrBottom(const TRouteRect& r, int64_t ay, int64_t by)
{
    const int64_t viaTop = std::llabs(ay - r.Top) + std::llabs(by - r.Top);
    const int64_t viaBottom = std::llabs(ay - r.Bottom) + std::llabs(by - r.Bottom);
    return viaBottom <= viaTop ? r.Bottom : r.Top;
}

// --- the candidates, for A exiting horizontally (the vertical cases are turned into these) -------

bool StraightRoute(const TRouteAreas& a, int sa, int sb)
{
    if (sb != (sa + 2) % 4 || a.A.Y != a.B.Y)
        return false;
    // Both ends at one place leave rightwards or upwards, never leftwards or downwards.
    if (a.A.X == a.B.X)
        return a.Turned ? sa == rsLeft : sa == rsRight;
    return sa == rsRight ? a.B.X > a.A.X : a.B.X < a.A.X;
}

bool OneBendRoute(const TRouteAreas& a, int sa, int sb, TRouteLine& line)
{
    if ((sa == rsRight && a.B.X < a.AreaA.Right) || (sa == rsLeft && a.B.X > a.AreaA.Left) ||
        (sb == rsTop && a.A.Y > a.AreaB.Top) || (sb == rsBottom && a.A.Y < a.AreaB.Bottom))
        return false;
    line.Add({a.B.X, a.A.Y});
    return true;
}

bool TwoBendRoute(const TRouteAreas& a, int sa, int sb, TRouteLine& line)
{
    const TRouteRect &ea = a.AreaA, &eb = a.AreaB;
    int64_t x;
    if (sa == sb) {
        // The horizontal ray from an end into the other area.
        auto rayHits = [sa](TRoutePoint p, const TRouteRect& r) {
            const bool across = sa == rsRight ? p.X < r.Right : p.X > r.Left;
            return across && r.Top < p.Y && p.Y < r.Bottom;
        };
        if (rayHits(a.A, eb) || rayHits(a.B, ea))
            return false;
        x = sa == rsRight ? std::max(ea.Right, eb.Right) : std::min(ea.Left, eb.Left);
    } else if (sa == rsRight) {
        if (eb.Left < ea.Right)
            return false;
        x = Mid(ea.Right, eb.Left);
    } else {
        if (ea.Left < eb.Right)
            return false;
        x = Mid(eb.Right, ea.Left);
    }
    line.Add({x, a.A.Y});
    line.Add({x, a.B.Y});
    return true;
}

void ThreeBendRoute(const TRouteAreas& a, int sa, int sb, TRouteLine& line)
{
    const TRouteRect &ea = a.AreaA, &eb = a.AreaB;
    const int64_t edgeA = Edge(ea, sa), edgeB = Edge(eb, sb);
    if (sa == rsRight && eb.Left >= ea.Right) {
        const int64_t x = Mid(ea.Right, eb.Left);
        line.Add({x, a.A.Y});
        line.Add({x, edgeB});
        line.Add({a.B.X, edgeB});
    } else if (sa == rsLeft && ea.Left >= eb.Right) {
        const int64_t x = Mid(eb.Right, ea.Left);
        line.Add({x, a.A.Y});
        line.Add({x, edgeB});
        line.Add({a.B.X, edgeB});
    } else if ((sb == rsBottom && ea.Top >= eb.Bottom) || (sb == rsTop && eb.Top >= ea.Bottom)) {
        const int64_t y = sb == rsBottom ? Mid(eb.Bottom, ea.Top) : Mid(ea.Bottom, eb.Top);
        line.Add({edgeA, a.A.Y});
        line.Add({edgeA, y});
        line.Add({a.B.X, y});
    } else {
        const int64_t x = sa == rsRight ? std::max(ea.Right, eb.Right) : std::min(ea.Left, eb.Left);
        const int64_t y = sb == rsBottom ? std::max(ea.Bottom, eb.Bottom) : std::min(ea.Top, eb.Top);
        line.Add({x, a.A.Y});
        line.Add({x, y});
        line.Add({a.B.X, y});
    }
}

void FourBendRoute(const TRouteAreas& a, int sa, int sb, TRouteLine& line)
{
    const TRouteRect &ea = a.AreaA, &eb = a.AreaB;
    const int64_t edgeA = Edge(ea, sa), edgeB = Edge(eb, sb);
    auto around = [&](int64_t xa, int64_t y, int64_t xb) {
        line.Add({xa, a.A.Y});
        line.Add({xa, y});
        line.Add({xb, y});
        line.Add({xb, a.B.Y});
    };
    if (sa == sb) {
        const int64_t xm = ea.Left < eb.Right ? Mid(ea.Right, eb.Left) : Mid(ea.Left, eb.Right);
        // Areas that touch count as lying beyond: the other way round would lead the route
        // through B's control to reach its far side.
        const bool beyond = sa == rsRight ? ea.Right <= eb.Left : eb.Right <= ea.Left;
        if (beyond)
            around(xm, NearerTopOrBottom(eb, a.A.Y, a.B.Y), edgeB);
        else
            around(edgeA, NearerTopOrBottom(ea, a.A.Y, a.B.Y), xm);
        return;
    }
    if (ea.Top >= eb.Bottom) {
        around(edgeA, Mid(ea.Top, eb.Bottom), edgeB);
        return;
    }
    if (eb.Top >= ea.Bottom) {
        around(edgeA, Mid(ea.Bottom, eb.Top), edgeB);
        return;
    }
    // The areas overlap vertically: around their union, by the shorter of two ways.
    const TRouteRect u = Union(ea, eb);
    const int64_t uEdgeA = Edge(u, sa), uEdgeB = Edge(u, sb);
    const bool aAtUnion = sa == rsRight ? a.A.X == u.Right - a.Gap : a.A.X == u.Left + a.Gap;
    const bool bAtUnion = sb == rsRight ? a.B.X == u.Right - a.Gap : a.B.X == u.Left + a.Gap;
    if (aAtUnion && bAtUnion) {
        around(edgeA, NearerTopOrBottom(u, a.A.Y, a.B.Y), edgeB);
        return;
    }
    TRouteLine first, second;
    const int64_t y1 = a.B.Y < a.A.Y ? u.Top : u.Bottom;
    const TRoutePoint f[6] = {a.A, {uEdgeA, a.A.Y}, {uEdgeA, y1}, {edgeB, y1}, {edgeB, a.B.Y}, a.B};
    const int64_t y2 = a.A.Y < a.B.Y ? u.Top : u.Bottom;
    const TRoutePoint s[6] = {a.A, {edgeA, a.A.Y}, {edgeA, y2}, {uEdgeB, y2}, {uEdgeB, a.B.Y}, a.B};
    auto length = [](const TRoutePoint* p, int from) {
        int64_t sum = 0;
        for (int i = from; i < from + 4; ++i)
            sum += std::llabs(p[i + 1].X - p[i].X) + std::llabs(p[i + 1].Y - p[i].Y);
        return sum;
    };
    const TRoutePoint* chosen = length(f, 0) < length(s, 1) ? f : s;
    for (int i = 1; i < 5; ++i)
        line.Add(chosen[i]);
}

// One control at both ends: around its area E.
bool SameControlRoute(const TRouteAreas& a, int bends, int sa, int sb, TRouteLine& line)
{
    const TRouteRect& e = a.AreaA;
    const bool sameOrientation = IsHorizontalExit(sa) == IsHorizontalExit(sb);
    if (sameOrientation && sa == sb) {
        // Both ends leave by the same side: out to the area's edge, along it, and back in.
        if (bends != 2)
            return false;
        line.Add({Edge(e, sa), a.A.Y});
        line.Add({Edge(e, sa), a.B.Y});
        return true;
    }
    if (sameOrientation && bends == 4) {
        const int64_t viaTop = std::llabs(a.A.Y - e.Top) + std::llabs(a.B.Y - e.Top);
        const int64_t viaBottom = std::llabs(e.Bottom - a.A.Y) + std::llabs(e.Bottom - a.B.Y);
        const int64_t y = viaTop >= viaBottom ? e.Bottom : e.Top;
        line.Add({Edge(e, sa), a.A.Y});
        line.Add({Edge(e, sa), y});
        line.Add({Edge(e, sb), y});
        line.Add({Edge(e, sb), a.B.Y});
        return true;
    }
    if (!sameOrientation && bends == 3) {
        line.Add({Edge(e, sa), a.A.Y});
        line.Add({Edge(e, sa), Edge(e, sb)});
        line.Add({a.B.X, Edge(e, sb)});
        return true;
    }
    return false;
}

// The stub of an end: from the end (one unit wide and high) out to its area's edge.
TRouteRect Stub(TRoutePoint p, int side, int64_t edge)
{
    TRouteRect r{p.X, p.Y, p.X + 1, p.Y + 1};
    switch (side) {
    case rsTop: r.Top = std::min(r.Top, edge); break;
    case rsRight: r.Right = std::max(r.Right, edge); break;
    case rsBottom: r.Bottom = std::max(r.Bottom, edge); break;
    default: r.Left = std::min(r.Left, edge); break;
    }
    return r;
}

// The inner points of the candidate of the given bends from side sa of A to side sb of B, A
// exiting horizontally; false when it is impossible.
bool HorizontalCandidate(const TRouteAreas& a, int bends, int sa, int sb, TRouteLine& line)
{
    if (a.SameControl)
        return SameControlRoute(a, bends, sa, sb, line);
    const bool sameOrientation = IsHorizontalExit(sb);
    if (sameOrientation != (bends % 2 == 0))
        return false;
    switch (bends) {
    case 0: return StraightRoute(a, sa, sb);
    case 1: return OneBendRoute(a, sa, sb, line);
    case 2: return TwoBendRoute(a, sa, sb, line);
    default: break;
    }
    if (Intersects(Stub(a.A, sa, Edge(a.AreaA, sa)), a.AreaB) || Intersects(Stub(a.B, sb, Edge(a.AreaB, sb)), a.AreaA))
        return false;
    if (bends == 3)
        ThreeBendRoute(a, sa, sb, line);
    else
        FourBendRoute(a, sa, sb, line);
    return true;
}

bool Candidate(const TRouteAreas& a, const TRouteAreas& turned, int bends, int sa, int sb, TRouteLine& line)
{
    line.Count = 0;
    if (IsHorizontalExit(sa)) {
        line.Add(a.A);
        if (!HorizontalCandidate(a, bends, sa, sb, line))
            return false;
        line.Add(a.B);
        return true;
    }
    line.Add(turned.A);
    if (!HorizontalCandidate(turned, bends, Swap(sa), Swap(sb), line))
        return false;
    line.Add(turned.B);
    SwapBack(line);
    return true;
}

void SimpleRoute(const TRouteAreas& a, int sa, int sb, TRouteLine& line)
{
    line.Count = 0;
    line.Add(a.A);
    const bool ha = IsHorizontalExit(sa), hb = IsHorizontalExit(sb);
    if (ha == hb) {
        if (ha && a.A.Y != a.B.Y) {
            const int64_t xm = Mid(a.A.X, a.B.X);
            line.Add({xm, a.A.Y});
            line.Add({xm, a.B.Y});
        } else if (!ha && a.A.X != a.B.X) {
            const int64_t ym = Mid(a.A.Y, a.B.Y);
            line.Add({a.A.X, ym});
            line.Add({a.B.X, ym});
        }
    } else {
        line.Add(ha ? TRoutePoint{a.B.X, a.A.Y} : TRoutePoint{a.A.X, a.B.Y});
    }
    line.Add(a.B);
}

}  // namespace

TRouteAreas MakeRouteAreas(const TConnectorRoute& route)
{
    TRouteAreas a;
    a.A = {route.PtA.X, route.PtA.Y};
    a.B = {route.PtB.X, route.PtB.Y};
    a.RectA = ToRouteRect(route.RectA);
    a.RectB = ToRouteRect(route.RectB);
    a.Gap = std::clamp<int64_t>(route.Gap, 0, MaxConnectorGap);
    a.SameControl = route.SameControl;
    if (a.SameControl) {
        a.AreaA = Widened(Widened(a.RectA, a.A, 0), a.B, a.Gap);
        a.AreaB = a.AreaA;
    } else {
        a.AreaA = Widened(a.RectA, a.A, a.Gap);
        a.AreaB = Widened(a.RectB, a.B, a.Gap);
    }
    return a;
}

bool SegmentCrosses(TRoutePoint p, TRoutePoint q, const TRouteRect& r)
{
    return std::max(p.Y, q.Y) > r.Top && std::min(p.Y, q.Y) < r.Bottom && std::min(p.X, q.X) < r.Right &&
           std::max(p.X, q.X) > r.Left;
}

void BuildOrthogonalRoute(const TRouteAreas& areas, TRouteLine& line)
{
    const unsigned sidesA = ExitSides(areas.A, areas.AreaA), sidesB = ExitSides(areas.B, areas.AreaB);
    const TRouteAreas turned = Swap(areas);
    for (int bends = 0; bends <= 4; ++bends)
        for (int sa = 0; sa < 4; ++sa)
            for (int sb = 0; sb < 4; ++sb)
                if ((sidesA >> sa & 1) && (sidesB >> sb & 1) && Candidate(areas, turned, bends, sa, sb, line))
                    return;
    // The last resort: the highest side of A with the lowest of B.
    int sa = 3, sb = 0;
    while (!(sidesA >> sa & 1))
        --sa;
    while (!(sidesB >> sb & 1))
        ++sb;
    SimpleRoute(areas, sa, sb, line);
}
