// Plain geometry and colour types shared by every layer. No Qt here: the engine includes this.
#pragma once

#include <cstdint>

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle with exclusive right and bottom edges, as the window system has it.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int32_t x, int32_t y) { return {x, y}; }
inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
inline TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) { return {l, t, l + w, t + h}; }

// Window-system rectangle operations. A rectangle is empty when it has no area.
inline bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);  // false (and dst empty) when disjoint
bool UnionRect(TRect& dst, const TRect& a, const TRect& b);      // an empty operand is ignored
inline bool PtInRect(const TRect& r, const TPoint& p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
// Held in 32 bits: a rectangle at the edge of the range stays there.
inline int32_t SaturatedCoord(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }
inline TRect OffsetRect(const TRect& r, int32_t dx, int32_t dy)
{
    return {SaturatedCoord(int64_t(r.Left) + dx), SaturatedCoord(int64_t(r.Top) + dy), SaturatedCoord(int64_t(r.Right) + dx),
            SaturatedCoord(int64_t(r.Bottom) + dy)};
}
inline TRect InflateRect(const TRect& r, int32_t dx, int32_t dy)
{
    return {SaturatedCoord(int64_t(r.Left) - dx), SaturatedCoord(int64_t(r.Top) - dy), SaturatedCoord(int64_t(r.Right) + dx),
            SaturatedCoord(int64_t(r.Bottom) + dy)};
}

// Colours: RGB in the low three bytes (red lowest); system colours are negative.
using TColor = int32_t;
inline constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return TColor(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}
inline constexpr uint8_t GetRValue(TColor c) { return uint8_t(uint32_t(c) & 0xFF); }
inline constexpr uint8_t GetGValue(TColor c) { return uint8_t((uint32_t(c) >> 8) & 0xFF); }
inline constexpr uint8_t GetBValue(TColor c) { return uint8_t((uint32_t(c) >> 16) & 0xFF); }
