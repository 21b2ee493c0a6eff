// The pixels of a straight line as a one-pixel pen sets them.
#pragma once

#include <cstdlib>

// Calls put(x, y) for each pixel from (x0, y0) towards (x1, y1), the end point excluded.
template <class TPut>
void WalkLine(int x0, int y0, int x1, int y1, TPut&& put)
{
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        put(x0, y0);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}
