// Rendered documents against pictures a person has looked at (tests/data/golden). Only text
// antialiasing may differ, so a few pixels are allowed to stray.
#include "VelaBase/Panel.h"
#include "VelaUtils/Units.h"
#include "platform/Graphics.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Golden, ShapesDocumentAtTwoScales)
{
    // Two scales let an error in scaling show up that drawing at a single size could hide.
    for (int scale : {100, 250}) {
        TVelaPanel panel;
        ASSERT_TRUE(panel.LoadFromFile(VELA_TEST_DATA "/shapes.vld"));
        TBitmap want;
        std::string golden = VELA_TEST_DATA "/golden/shapes_" + std::to_string(scale) + ".png";
        ASSERT_TRUE(LoadBitmapFromPng(want, golden)) << golden;
        // At scale 100, 1000 document units make one pixel, so a width of 320000 gives 320 pixels,
        // and 800 at scale 250.
        TBitmap got(MulDiv(panel.DocWidth(), scale, 100000), MulDiv(panel.DocHeight(), scale, 100000));
        panel.PaintToBitmap(got, scale);
        // The picture is saved before the checks, so it is there to look at when one of them
        // fails.
        SaveBitmapAsPng(got, VELA_TEST_OUT "/golden_shapes_" + std::to_string(scale) + ".png");
        // The loop reads both bitmaps at the same coordinates, so their sizes must agree first.
        ASSERT_EQ(got.Width(), want.Width());
        ASSERT_EQ(got.Height(), want.Height());
        int off = 0;
        for (int y = 0; y < got.Height(); ++y)
            for (int x = 0; x < got.Width(); ++x) {
                TColor a = got.Pixel(x, y), b = want.Pixel(x, y);
                // A pixel strays when any one channel differs by more than 48; exactly 48 still
                // passes.
                if (std::abs(GetRValue(a) - GetRValue(b)) > 48 || std::abs(GetGValue(a) - GetGValue(b)) > 48 ||
                    std::abs(GetBValue(a) - GetBValue(b)) > 48)
                    ++off;
            }
        // One percent may stray, rounded down: 768 of the 76800 pixels in a 320 x 240 picture.
        EXPECT_LE(off, got.Width() * got.Height() / 100) << "scale " << scale;
    }
}
