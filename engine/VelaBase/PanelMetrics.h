// The sizes of the marks the panel draws over a document while it is edited, and the distances at
// which the mouse meets marks and shapes. All are screen pixels; code that works in document units
// takes UnscaleValue of one at the view's scale. Painting, repainting and the mouse use the same
// constants, so that what is hit is what is drawn.
#pragma once

#include "platform/Types.h"

#include <cstdint>

// The square a point's or an anchor's marker inverts (5 x 5 around it); a selected point's marker
// also inverts the square inside its outline.
constexpr int32_t kPointMarkerSize = 5;
// The square around a point or an anchor in which the mouse is on its marker, and which the
// markers' region takes for it (9 x 9).
constexpr int32_t kMarkerReachSize = 9;
// The marker of the link point a dragged connector end would join (7 x 7).
constexpr int32_t kLinkTargetMarkerSize = 7;
// The square around the mouse in which a dragged connector end looks for a link point.
constexpr int32_t kLinkSearchSize = 16;

// The eight resize handles of a selection: squares of this side at the corners and the middles of
// the selection's rectangle grown by kHandleOffset.
constexpr int32_t kHandleSize = 6;
constexpr int32_t kHandleOffset = 8;
// Which handle the mouse is on: the selection's rectangle grown by this much, cut in thirds each way.
constexpr int32_t kHandleZoneMargin = 6;

// How far from a shape's outline, a path's segment or a point the mouse still hits it (inserting a
// point, dragging a segment, a connector end snapping to a link point).
constexpr int32_t kHitTolerance = 4;

// The largest movements that are clicks rather than drags: a created control no wider or higher
// than kCreateClickSize is deleted again, a point-editing band smaller than kBandClickSize each way
// selects by clicking, and a zoom drag shorter than kZoomClickSize each way zooms by a step.
constexpr int32_t kCreateClickSize = 2;
constexpr int32_t kBandClickSize = 4;
constexpr int32_t kZoomClickSize = 3;

// The square of side size about p as the marks are drawn: from p - size / 2, size pixels wide.
inline TRect MarkSquare(TPoint p, int32_t size)
{
    const int64_t l = int64_t(p.X) - size / 2, t = int64_t(p.Y) - size / 2;
    return {SaturatedCoord(l), SaturatedCoord(t), SaturatedCoord(l + size), SaturatedCoord(t + size)};
}
