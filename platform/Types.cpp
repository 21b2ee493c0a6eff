/*
 * Computes the intersection and union of rectangles, returning false with a zeroed dst when the
 * result has no area.
 */
#include "platform/Types.h"

#include <algorithm>

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b)
{
    // A local result lets dst be a or b. Rectangles that only touch, (0,0,10,10) and (10,0,20,10),
    // give Left = Right = 10: empty.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (IsRectEmpty(r)) {
        dst = TRect{};
        return false;
    }
    dst = r;
    return true;
}

bool UnionRect(TRect& dst, const TRect& a, const TRect& b)
{
    if (IsRectEmpty(a)) {
        dst = b;
    } else if (IsRectEmpty(b)) {
        dst = a;
    } else {
        dst = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
    }
    if (IsRectEmpty(dst)) {
        dst = TRect{};
        return false;
    }
    return true;
}
