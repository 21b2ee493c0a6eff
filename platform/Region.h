// Regions: sets of whole pixels, with the window system's exclusive right and bottom edges.
#pragma once

#include "platform/Types.h"

#include <memory>
#include <vector>

enum TRegionCombine { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum TPolyFillMode { ALTERNATE = 1, WINDING = 2 };

struct TRegionImpl;

class TRegion {
public:
    TRegion();  // empty
    ~TRegion();
    TRegion(const TRegion& other);
    TRegion& operator=(const TRegion& other);
    TRegion(TRegion&&) noexcept;
    TRegion& operator=(TRegion&&) noexcept;

    static TRegion FromRect(const TRect& r);
    // Corner ellipse of w x h pixels, as a rounded-rectangle region of the window system.
    static TRegion FromRoundRect(const TRect& r, int w, int h);
    // The pixels a canvas's ellipse in r fills without a pen; only those within device (the
    // canvas's device rectangle; empty: a generous box) are worked out, the only ones a clip
    // made of it can ever let through.
    static TRegion FromEllipse(const TRect& r, const TRect& device = {});
    static TRegion FromPolygon(const TPoint* pts, int count, TPolyFillMode mode = ALTERNATE);
    // Rows of rectangles; any order, overlaps allowed.
    static TRegion FromRects(const std::vector<TRect>& rects);

    bool IsEmpty() const;
    bool Contains(const TPoint& p) const;
    bool Contains(int x, int y) const { return Contains(TPoint{x, y}); }
    TRect BoundsRect() const;  // (0,0,0,0) when empty
    std::vector<TRect> Rects() const;
    void Offset(int dx, int dy);
    // this := this op other (RGN_COPY copies other).
    void Combine(const TRegion& other, TRegionCombine op);
    bool Equals(const TRegion& other) const;

    TRegionImpl* Impl() const { return FImpl.get(); }

private:
    std::unique_ptr<TRegionImpl> FImpl;
};

// The window system's free functions, for code that reads like it.
inline TRegion CreateRectRgn(int l, int t, int r, int b) { return TRegion::FromRect({l, t, r, b}); }
inline TRegion CreateEllipticRgn(int l, int t, int r, int b) { return TRegion::FromEllipse({l, t, r, b}); }
inline TRegion CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    return TRegion::FromRoundRect({l, t, r, b}, w, h);
}
// dest := a op b; returns false when dest ends up empty.
bool CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, TRegionCombine op);
inline bool PtInRegion(const TRegion& r, int x, int y) { return r.Contains(x, y); }
