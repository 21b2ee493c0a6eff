// The pixels of a straight line as a one-pixel pen sets them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The Bresenham walk from (x0, y0) towards (x1, y1), the end point excluded, as far as it lies in
// the box left..right, top..bottom (edges included): put(x, y) for each of those pixels in order,
// and skip(n) for the n pixels of the walk outside the box before them and after them (a dash
// pattern goes on through pixels that are not inked). The work is that of the pixels inside the
// box, whatever the length of the line; the ends may lie anywhere in the 32-bit range.
template <class TPut, class TSkip>
void WalkLineIn(int x0, int y0, int x1, int y1, int left, int top, int right, int bottom, TPut&& put, TSkip&& skip)
{
    const int64_t adx = std::llabs(int64_t(x1) - x0), ady = std::llabs(int64_t(y1) - y0);
    const int64_t steps = std::max(adx, ady);
    if (steps == 0)
        return;
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // The walk steps along its major axis every time; after k steps the minor coordinate has moved
    // once for each half-way point of the exact line passed, which makes any step's pixel known
    // without walking up to it.
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    auto minorAt = [&](int64_t k) { return int64_t((__int128(2) * minor * k + major) / (2 * major)); };
    // The steps whose major coordinate lies in the box...
    auto span = [](int64_t from, int sign, int64_t lo, int64_t hi, int64_t& a, int64_t& b) {
        a = sign > 0 ? lo - from : from - hi;
        b = sign > 0 ? hi - from : from - lo;
    };
    int64_t first, last, minLo, minHi;
    if (xMajor) {
        span(x0, sx, left, right, first, last);
        span(y0, sy, top, bottom, minLo, minHi);
    } else {
        span(y0, sy, top, bottom, first, last);
        span(x0, sx, left, right, minLo, minHi);
    }
    first = std::max<int64_t>(first, 0);
    last = std::min(last, steps - 1);
    // ...and, of those, the ones whose minor coordinate does (it only grows with the steps).
    if (first <= last && minorAt(first) < minLo) {
        int64_t lo = first, hi = last + 1;  // the first step at minLo or beyond lies in (lo, hi]
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            (minorAt(mid) < minLo ? lo : hi) = mid;
        }
        first = hi;
    }
    if (first <= last && minorAt(last) > minHi) {
        int64_t lo = first - 1, hi = last;  // the last step within minHi lies in [lo, hi)
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            (minorAt(mid) > minHi ? hi : lo) = mid;
        }
        last = lo;
    }
    if (first > last) {
        skip(steps);
        return;
    }
    skip(first);
    // The walk's state at step first, then the walk itself.
    const int64_t n = minorAt(first);
    int64_t x = x0 + sx * (xMajor ? first : n), y = y0 + sy * (xMajor ? n : first);
    int64_t err = xMajor ? int64_t(__int128(adx) * (1 + n) - __int128(ady) * (1 + first))
                         : int64_t(__int128(adx) * (1 + first) - __int128(ady) * (1 + n));
    const int64_t dx = adx, dy = -ady;
    for (int64_t k = first; k <= last; ++k) {
        put(int(x), int(y));
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    skip(steps - 1 - last);
}

// Calls put(x, y) for each pixel from (x0, y0) towards (x1, y1), the end point excluded.
template <class TPut>
void WalkLine(int x0, int y0, int x1, int y1, TPut&& put)
{
    WalkLineIn(x0, y0, x1, y1, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, put, [](int64_t) {});
}
