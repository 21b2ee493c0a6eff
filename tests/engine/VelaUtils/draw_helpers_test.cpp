// Gradient and bitmap fills and the bitmap regions, checked on pixels.
#include "VelaUtils/DrawHelpers.h"

#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The pictures are for looking at; the tests check pixels in memory and never read these files.
void Save(const TBitmap& b, const std::string& name)
{
    std::filesystem::create_directories(VELA_TEST_OUT);
    SaveBitmapAsPng(b, std::string(VELA_TEST_OUT) + "/" + name + ".png");
}

}  // namespace

TEST(DrawHelpers, HorizontalGradientBlackToWhiteHasOneStripPerPixel)
{
    TBitmap b(100, 10);
    PaintGradient(b.Canvas(), {0, 0, 100, 10}, gsHorizontal, clBlack, clWhite, pmCopy);
    for (int x = 0; x < 100; ++x) {
        // The 100 strips run over 99 steps, so the first is exactly 0 and the last exactly 255.
        // Division truncates: x = 2 gives 510 / 99 = 5, the value checked again below.
        uint8_t v = uint8_t(x * 255 / 99);
        ASSERT_EQ(b.Pixel(x, 5), RGB(v, v, v)) << x;
    }
    EXPECT_EQ(b.Pixel(2, 9), RGB(5, 5, 5));
    EXPECT_EQ(b.Canvas().Pen.Mode, pmCopy);
    Save(b, "gradient_horizontal");
}

TEST(DrawHelpers, GradientEndsAndEqualColours)
{
    TBitmap b(60, 40);
    PaintGradient(b.Canvas(), {0, 0, 60, 40}, gsVertical, clRed, clBlue, pmCopy);
    EXPECT_EQ(b.Pixel(30, 0), clRed);
    EXPECT_EQ(b.Pixel(30, 39), clBlue);
    PaintGradient(b.Canvas(), {0, 0, 60, 40}, gsTopLeft, clRed, clBlue, pmCopy);
    EXPECT_EQ(b.Pixel(0, 0), clRed);     // the begin colour sits at the named corner
    EXPECT_EQ(b.Pixel(59, 39), clBlue);
    Save(b, "gradient_topleft");
    PaintGradient(b.Canvas(), {0, 0, 60, 40}, gsSquare, clLime, clLime, pmCopy);
    EXPECT_EQ(b.Pixel(1, 1), clLime);
    EXPECT_EQ(b.Pixel(58, 38), clLime);
    PaintGradient(b.Canvas(), {0, 0, 60, 40}, gsElliptic, clWhite, clBlack, pmCopy);
    EXPECT_LE(GetRValue(b.Pixel(30, 20)), 10);  // the innermost ellipses are nearly the end colour
    Save(b, "gradient_elliptic");
    TBitmap small(3, 3);
    small.Fill(0x00FFFFFF);
    PaintGradient(small.Canvas(), {0, 0, 3, 3}, gsSquare, clBlack, clWhite, pmCopy);  // N limited to 1
    EXPECT_EQ(small.Pixel(1, 1), clBlack);
}

TEST(DrawHelpers, TilesStartInsideTheBitmapWhenTheClipIsOffset)
{
    TBitmap tile(10, 10);
    // Each pixel's colour encodes its own column and row, so a tile shifted by even one pixel is
    // noticed.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            tile.SetPixel(x, y, RGB(uint8_t(x * 20), uint8_t(y * 20), 0));
    TBitmap b(100, 30);
    TTileCache cache;
    // Tiles stay aligned to the target rectangle, not to the clip: x = 25 lies in the third tile
    // at column 25 - 20 = 5, and the pixel (99, 29) shows the tile's (9, 9).
    PaintBitmap(b.Canvas(), {0, 0, 100, 30}, {25, 0, 100, 30}, &tile, bdTile, &cache, 100, false);
    EXPECT_EQ(b.Pixel(25, 3), tile.Pixel(5, 3));
    EXPECT_EQ(b.Pixel(24, 3), clBlack);  // outside the clip rectangle
    EXPECT_EQ(b.Pixel(99, 29), tile.Pixel(9, 9));
    EXPECT_GE(cache.Width, 80);
    // Without a cache the pattern must be the same: (13, 27) falls on column 3 and row 7 of its
    // tile.
    PaintBitmap(b.Canvas(), {0, 0, 100, 30}, {0, 0, 100, 30}, &tile, bdTile, nullptr, 100, false);
    EXPECT_EQ(b.Pixel(13, 27), tile.Pixel(3, 7));
    Save(b, "bitmap_tiles");
}

TEST(DrawHelpers, MaskedBitmapsLeaveTheirKeyColourOut)
{
    TBitmap tile(4, 4);
    tile.Fill(0x00FF00FF);  // fuchsia key
    tile.SetPixel(1, 1, clBlue);
    tile.SetTransparentColor(clFuchsia);
    tile.SetTransparent(true);
    // Both ways of masking must give the same pixels and leave no clip region behind on the
    // canvas.
    for (bool clipMasked : {false, true}) {
        TBitmap b(8, 8);
        b.Fill(0x00FFFFFF);
        PaintBitmap(b.Canvas(), {0, 0, 8, 8}, {0, 0, 8, 8}, &tile, bdTile, nullptr, 100, clipMasked);
        EXPECT_EQ(b.Pixel(1, 1), clBlue);
        // The second tile starts at 4, so the blue pixel (1, 1) repeats at (5, 5).
        EXPECT_EQ(b.Pixel(5, 5), clBlue);
        EXPECT_EQ(b.Pixel(0, 0), clWhite);
        EXPECT_FALSE(b.Canvas().HasClipRgn());
        // Stretching 4 pixels to 8 doubles each one, so the tile's (1, 1) covers 2 to 3 in both
        // directions. The tiled pass left (2, 2) white, so blue there can only come from this
        // call.
        PaintBitmap(b.Canvas(), {0, 0, 8, 8}, {0, 0, 8, 8}, &tile, bdStretch, nullptr, 100, clipMasked);
        EXPECT_EQ(b.Pixel(2, 2), clBlue);
        EXPECT_EQ(b.Pixel(7, 7), clWhite);
    }
}

TEST(DrawHelpers, TransparentRegionScalesAndClipHelpersRestore)
{
    TBitmap b(4, 2);
    b.Fill(0);
    b.SetPixel(1, 0, clWhite);
    b.SetPixel(2, 0, clWhite);
    // The region covers the pixels that differ from the key colour. The 4 by 2 source is scaled by
    // 2 into the 8 by 4 target: columns 1 and 2 of row 0 become x from 10 + 2 = 12 to 10 + 6 = 16,
    // and y from 10 to 12.
    std::unique_ptr<TRegion> rgn = CreateTransparentRgn(b.Canvas(), 4, 2, clBlack, {10, 10, 18, 14});
    ASSERT_TRUE(rgn);
    EXPECT_EQ(rgn->BoundsRect(), (TRect{12, 10, 16, 12}));
    // An empty source, or one made up of the key colour alone as below, gives a null pointer and
    // not an empty region.
    EXPECT_FALSE(CreateTransparentRgn(b.Canvas(), 0, 2, clBlack, {0, 0, 4, 2}));
    TBitmap black(3, 3);
    EXPECT_FALSE(CreateTransparentRgn(black.Canvas(), 3, 3, clBlack, {0, 0, 3, 3}));

    TBitmap c(10, 10);
    TCanvas& cv = c.Canvas();
    {
        // IntersectClipRgn returns the clip that was in force before, and the restorer puts it
        // back on leaving the scope. The inner one is destroyed first, so the clip goes back to
        // the 5 by 5 square and then to none.
        TClipRestorer restore(cv, IntersectClipRgn(cv, CreateRectRgn(0, 0, 5, 5)));
        EXPECT_EQ(cv.ClipRect(), (TRect{0, 0, 5, 5}));
        TClipRestorer inner(cv, IntersectClipRgn(cv, CreateRectRgn(3, 3, 10, 10)));
        EXPECT_EQ(cv.ClipRect(), (TRect{3, 3, 5, 5}));
    }
    EXPECT_FALSE(cv.HasClipRgn());
    // The result is null because no clip was set before, not because the call failed; the canvas
    // now has an empty region, which is different from having none.
    std::unique_ptr<TRegion> prev = IntersectClipPath(cv);  // no path: nothing may be drawn
    EXPECT_FALSE(prev);
    EXPECT_TRUE(cv.HasClipRgn());
    EXPECT_TRUE(cv.GetClipRgn()->IsEmpty());
    cv.SelectClipRgn(prev.get());
}
