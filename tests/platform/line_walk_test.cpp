// The one-pixel pen's walk clipped to what the target shows: the same pixels in the same order as
// the whole walk, with the work of the pixels inside, however far the line's ends lie.
#include "pixel_test_util.h"

#include "platform/LineWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The walk as the window system's lines make it, step by step from the start.
template <class TPut>
void ReferenceWalk(int x0, int y0, int x1, int y1, TPut&& put)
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

struct TPixel {
    int X, Y;
    bool operator==(const TPixel&) const = default;
};

struct TClippedWalk {
    std::vector<TPixel> Inked;
    std::vector<int64_t> Skips;
};

TClippedWalk WalkIn(int x0, int y0, int x1, int y1, int l, int t, int r, int b)
{
    TClippedWalk w;
    WalkLineIn(x0, y0, x1, y1, l, t, r, b, [&](int x, int y) { w.Inked.push_back({x, y}); },
               [&](int64_t n) { w.Skips.push_back(n); });
    return w;
}

std::unique_ptr<TBitmap> WhiteSheet(int w, int h)
{
    auto b = std::make_unique<TBitmap>(w, h);
    b->Canvas().Brush.Color = clWhite;
    b->Canvas().FillRect({0, 0, w, h});
    return b;
}

}  // namespace

TEST(LineWalk, ClippedWalkIsThePartOfTheWholeWalkInsideTheBox)
{
    std::mt19937 rng(27);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 6000; ++i) {
        const int span = i % 4 == 0 ? 5 : i % 4 == 1 ? 40 : 300;
        // Far from the origin as well: the walk does not care where it lies.
        const int base = i % 3 == 0 ? 1000000000 : 0;
        const int x0 = base + any(-span, span), y0 = any(-span, span), x1 = base + any(-span, span), y1 = any(-span, span);
        const int l = base + any(-span, span), t = any(-span, span);
        const int r = l + any(-1, span), b = t + any(-1, span);  // an empty box now and then
        std::vector<TPixel> want, all, whole;
        int64_t steps = 0, first = -1, last = -1;
        ReferenceWalk(x0, y0, x1, y1, [&](int x, int y) {
            all.push_back({x, y});
            if (x >= l && x <= r && y >= t && y <= b) {
                want.push_back({x, y});
                if (first < 0)
                    first = steps;
                last = steps;
            }
            ++steps;
        });
        WalkLine(x0, y0, x1, y1, [&](int x, int y) { whole.push_back({x, y}); });
        ASSERT_EQ(whole, all);
        const TClippedWalk got = WalkIn(x0, y0, x1, y1, l, t, r, b);
        ASSERT_EQ(got.Inked, want) << x0 << "," << y0 << " " << x1 << "," << y1 << " in " << l << "," << t << " " << r
                                   << "," << b;
        // The pixels passed over: those before the first inked and after the last one, or all.
        const std::vector<int64_t> skips =
            steps == 0 ? std::vector<int64_t>{} : first < 0 ? std::vector<int64_t>{steps}
                                                             : std::vector<int64_t>{first, steps - 1 - last};
        ASSERT_EQ(got.Skips, skips) << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

TEST(LineWalk, HugeLinesCostThePixelsInsideTheBox)
{
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {
        {-2000000000, -1900000000, 2000000000, 1800000000},
        {2147483647, -2147483647 - 1, -2147483647 - 1, 2147483647},
        {-2000000000, 17, 2000000000, 40},
        {31, -2000000000, 20, 2000000000},
        {-2000000000, -2000000000, 64, 64},
    };
    for (const Case& c : cases) {
        const TClippedWalk w = WalkIn(c.x0, c.y0, c.x1, c.y1, 0, 0, 63, 63);
        const int64_t adx = std::llabs(int64_t(c.x1) - c.x0), ady = std::llabs(int64_t(c.y1) - c.y0);
        const int64_t steps = std::max(adx, ady);
        int64_t passed = 0;
        for (int64_t n : w.Skips)
            passed += n;
        EXPECT_EQ(passed + int64_t(w.Inked.size()), steps);
        EXPECT_LE(w.Inked.size(), 64u);
        // Each pixel lies within half a pixel of the exact line across its major axis, and the
        // pixels follow each other one major step at a time.
        const bool xMajor = adx >= ady;
        for (size_t i = 0; i < w.Inked.size(); ++i) {
            const TPixel& p = w.Inked[i];
            const double along = xMajor ? double(p.X - c.x0) / (double(c.x1) - c.x0) : double(p.Y - c.y0) / (double(c.y1) - c.y0);
            const double exact = xMajor ? c.y0 + along * (double(c.y1) - c.y0) : c.x0 + along * (double(c.x1) - c.x0);
            EXPECT_LE(std::abs((xMajor ? p.Y : p.X) - exact), 0.5 + 1e-6);
            if (i > 0) {
                const TPixel& q = w.Inked[i - 1];
                EXPECT_EQ(std::abs(xMajor ? p.X - q.X : p.Y - q.Y), 1);
                EXPECT_LE(std::abs(xMajor ? p.Y - q.Y : p.X - q.X), 1);
            }
        }
    }
    // The diagonal through the box inks it corner to corner.
    EXPECT_EQ(WalkIn(-2000000000, -2000000000, 2000000000, 2000000000, 0, 0, 63, 63).Inked.size(), 64u);
}

TEST(LineWalk, DashesComeInFromFarOutsideInTheirPlace)
{
    // A dashed one-pixel line whose start lies far to the left of a small sheet inks the sheet as
    // the same line inks a sheet wide enough to hold it whole (moved by the difference).
    constexpr int kShift = 5000;
    for (TPenStyle style : {psDash, psDot, psDashDot, psDashDotDot}) {
        for (bool path : {false, true}) {
            auto small = WhiteSheet(64, 40), wide = WhiteSheet(kShift + 64, 40);
            auto draw = [&](TCanvas& c, int dx) {
                c.Pen.Style = style;
                c.Brush.Style = bsClear;
                if (path) {
                    c.BeginPath();
                    c.MoveTo(-kShift + 7 + dx, 3);
                    c.LineTo(50 + dx, 31);
                    c.LineTo(-kShift + 11 + dx, 37);
                    c.EndPath();
                    c.StrokePath();
                } else {
                    c.MoveTo(-kShift + 7 + dx, 3);
                    c.LineTo(50 + dx, 31);
                    c.LineTo(-kShift + 11 + dx, 37);
                }
            };
            draw(small->Canvas(), 0);
            draw(wide->Canvas(), kShift);
            int inked = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 64; ++x) {
                    ASSERT_EQ(small->Pixel(x, y), wide->Pixel(x + kShift, y)) << style << " " << path << " at " << x << "," << y;
                    inked += small->Pixel(x, y) == clBlack;
                }
            EXPECT_GT(inked, 20) << style;
        }
    }
}
