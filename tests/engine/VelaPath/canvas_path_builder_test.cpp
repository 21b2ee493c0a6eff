// Paths built by the path geometry straight into a canvas, checked on pixels.
#include "PathTestUtil.h"

#include "VelaPath/CanvasPathBuilder.h"
#include "platform/Graphics.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(CanvasPathBuilder, FiguresAndCurvesFillAndStrokeOnTheCanvas)
{
    TBitmap b(80, 50);
    b.Fill(0xFFFFFF);
    TCanvas& c = b.Canvas();
    // A closed square, an open line and a closed curve figure.
    TTestPath p = MakePath({{5, 5, 0}, {35, 5, 0}, {35, 35, 0}, {5, 35, 2},
                            {5, 45, 0}, {75, 45, 1},
                            {45, 25, 0}, {45, 0, 3}, {75, 0, 3}, {75, 25, 2}});
    TCanvasPathBuilder builder(c);
    bool all = false;
    ASSERT_TRUE(BuildGdiPath(builder, p.P, p.T, nullptr, true, all, false, true));
    EXPECT_TRUE(all == false);  // the open line was left out
    EXPECT_FALSE(c.InPath());
    c.Brush.Color = clRed;
    c.Pen.Style = psClear;
    c.FillPath();
    EXPECT_EQ(b.Pixel(20, 20), clRed);
    EXPECT_EQ(b.Pixel(34, 34), clRed);
    EXPECT_EQ(b.Pixel(35, 35), clWhite);  // fills leave the right and bottom edge out
    EXPECT_EQ(b.Pixel(60, 15), clRed);    // inside the curve's hull
    EXPECT_EQ(b.Pixel(46, 2), clWhite);   // outside the curve
    EXPECT_EQ(b.Pixel(40, 45), clWhite);  // the open figure was not selected

    ASSERT_TRUE(BuildGdiPath(builder, p.P, p.T, nullptr, false, all, true, false));
    c.Pen = TPen{clBlue, 1};
    c.StrokePath();
    EXPECT_EQ(b.Pixel(40, 45), clBlue);
    EXPECT_EQ(b.Pixel(5, 20), clRed);  // the closed figures were not selected this time

    // Nothing selected: the path is aborted and none is left behind.
    EXPECT_FALSE(BuildGdiPath(builder, p.P, p.T, nullptr, true, all, false, false));
    EXPECT_FALSE(c.InPath());
    std::filesystem::create_directories(VELA_TEST_OUT);
    SaveBitmapAsPng(b, std::string(VELA_TEST_OUT) + "/canvas_path_builder.png");
}
