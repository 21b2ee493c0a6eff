// Arcs and pies start and end where the rays from the centre through their two points cross the
// ellipse, also on an ellipse that is not a circle.
#include "pixel_test_util.h"

#include <gtest/gtest.h>

TEST(CanvasArcs, APieOnAWideEllipseEndsOnItsRays)
{
    // A 201 x 101 ellipse centred on (100, 50); the rays go out at 45 and 315 degrees, where a
    // circle's angle and the ellipse's parameter differ by 18 degrees.
    TBitmap bmp(202, 102);
    TCanvas& c = bmp.Canvas();
    c.Brush.Color = clWhite;
    c.FillRect({0, 0, 202, 102});
    c.Pen.Style = psClear;
    c.Brush.Color = clRed;
    c.Pie(0, 0, 202, 102, 200, -50, 200, 150);
    SaveTestImage(bmp, "canvas_wide_pie");
    // The wedge left out runs from the 315 degree ray round through 0 to the 45 degree ray.
    // Taken as the ellipse's parameter, 45 degrees would end the pie on the ray at 22.5 degrees.
    EXPECT_EQ(bmp.Pixel(130, 12), clRed);    // just past the 45 degree ray
    EXPECT_EQ(bmp.Pixel(130, 88), clRed);    // just past the 315 degree ray
    EXPECT_EQ(bmp.Pixel(150, 18), clWhite);  // at 33 degrees, inside the ellipse
    EXPECT_EQ(bmp.Pixel(150, 82), clWhite);
    EXPECT_EQ(bmp.Pixel(190, 50), clWhite);
    EXPECT_EQ(bmp.Pixel(150, 2), clWhite);   // beyond the ellipse on the ray
}
