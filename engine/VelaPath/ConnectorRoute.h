// The route of a connector between its two ends: a straight line, or an orthogonal polyline that
// leaves each end perpendicular to the side of its control it lies on, keeps a gap around both
// controls and bends as few times as it can (0 to 4). Pure geometry: the controls are only their
// rectangles, and only the two of them are obstacles.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstdint>

// Whether a connector's route is computed again when its ends move.
enum TRerouteMode : uint8_t {
    rmAlways,    // always replaced by a new route
    rmAsNeeded,  // kept, its end segments dragged along, until it is no longer orthogonal or crosses a control
    rmNever,     // kept; only its end points follow
};

// Gaps beyond this (a hundred thousand pixels at 100 %) are taken as this.
inline constexpr int32_t MaxConnectorGap = 100'000'000;

// The input of a routing, in document units relative to the connector's top-left corner.
struct TConnectorRoute {
    TRect RectA;  // the control at the first end; a zero-size rectangle at PtA for a free end
    TRect RectB;  // the same for the second end
    TRerouteMode Mode = rmAlways;
    bool Orthogonal = true;
    int32_t Gap = 0;  // clearance around the controls; negative counts as 0, see MaxConnectorGap
    bool SameControl = false;  // both ends on the same control
    TPoint PtA;
    TPoint PtB;
};

// Replaces or adjusts Points and Types (see TConnectorRoute's mode) so that they run from PtA to
// PtB. A new route is all ptNode but its last point, ptEndNode, and has 2 to 6 points. False, the
// arrays unchanged, when they differ in length or are not one open polyline (an empty path is one).
bool RouteConnector(TPointArray& Points, TPointTypeArray& Types, const TConnectorRoute& Route);
