// The pieces RouteConnector is made of: the working areas around both ends, and the building of a
// new orthogonal route from candidates. Coordinates are 64-bit here, so that areas widened by the
// gap and midpoints never overflow; the route is saturated to 32 bits only as it is written out.
#pragma once

#include "VelaPath/ConnectorRoute.h"

#include <cstdint>

struct TRoutePoint {
    int64_t X = 0;
    int64_t Y = 0;
    friend bool operator==(const TRoutePoint&, const TRoutePoint&) = default;
};

struct TRouteRect {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;
};

// The sides of an area, in the order candidates try them.
enum TRouteSide : uint8_t { rsTop, rsRight, rsBottom, rsLeft };

// A route of at most four bends.
struct TRouteLine {
    TRoutePoint Points[6];
    int Count = 0;
    void Add(TRoutePoint p) { Points[Count++] = p; }
};

// The routing input as the builders see it: both ends, the controls' rectangles and the areas
// around them (the rectangle grown to hold its end, then widened by the gap; with SameControl one
// area around the control and both ends).
struct TRouteAreas {
    TRoutePoint A, B;
    TRouteRect RectA, RectB;
    TRouteRect AreaA, AreaB;
    int64_t Gap = 0;
    bool SameControl = false;
    bool Turned = false;  // x and y exchanged, so that vertical exits are built as horizontal ones
};

TRouteAreas MakeRouteAreas(const TConnectorRoute& route);
// Whether the segment from p to q passes through the inside of r (touching an edge does not).
bool SegmentCrosses(TRoutePoint p, TRoutePoint q, const TRouteRect& r);
// A new orthogonal route from A to B: the first possible candidate, or the last resort.
void BuildOrthogonalRoute(const TRouteAreas& areas, TRouteLine& line);
