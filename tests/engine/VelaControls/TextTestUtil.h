// Pixel helpers of the text tests: where the ink of antialiased text lies in a white bitmap.
#pragma once

#include "platform/Graphics.h"
#include "platform/graphics/PngExport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace texttest {

// Dark enough to be a glyph's body rather than its antialiased fringe.
inline bool IsInk(TColor c)
{
    return c != clNone && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160;
}

inline std::unique_ptr<TBitmap> NewWhiteBitmap(int w, int h)
{
    auto b = std::make_unique<TBitmap>(w, h);
    b->Fill(0xFFFFFFFF);
    return b;
}

// Bounding box of the ink inside area (exclusive right and bottom); empty when there is none.
inline TRect InkBounds(const TBitmap& bmp, TRect area)
{
    TRect r{area.Right, area.Bottom, area.Left, area.Top};
    bool any = false;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (IsInk(bmp.Pixel(x, y))) {
                any = true;
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return any ? r : TRect{};
}

inline TRect InkBounds(const TBitmap& bmp) { return InkBounds(bmp, {0, 0, bmp.Width(), bmp.Height()}); }

inline int InkCount(const TBitmap& bmp, TRect area)
{
    int n = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            n += IsInk(bmp.Pixel(x, y));
    return n;
}

inline int CountColor(const TBitmap& bmp, TColor c)
{
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            n += bmp.Pixel(x, y) == c;
    return n;
}

// Runs of consecutive rows (or columns) holding ink: one per text line when lines do not touch.
inline std::vector<std::pair<int, int>> InkBands(const TBitmap& bmp, bool rows)
{
    std::vector<std::pair<int, int>> bands;
    const int n = rows ? bmp.Height() : bmp.Width();
    const int m = rows ? bmp.Width() : bmp.Height();
    int start = -1;
    for (int i = 0; i <= n; ++i) {
        bool ink = false;
        for (int j = 0; i < n && j < m && !ink; ++j)
            ink = IsInk(rows ? bmp.Pixel(j, i) : bmp.Pixel(i, j));
        if (ink && start < 0)
            start = i;
        if (!ink && start >= 0) {
            bands.push_back({start, i});
            start = -1;
        }
    }
    return bands;
}

inline std::string SaveOut(const TBitmap& bmp, const std::string& name)
{
    std::string path = std::string(VELA_TEST_OUT) + "/" + name + ".png";
    SaveBitmapAsPng(bmp, path);
    return path;
}

}  // namespace texttest
