/*
 * Saves and measures bitmaps for pixel tests. The right and bottom edges of the counted rectangle
 * are exclusive, so an empty or inverted one gives 0; nothing clips it to the bitmap.
 */
#include "pixel_test_util.h"

#include "platform/graphics/PngExport.h"

#include <filesystem>

std::string SaveTestImage(const TBitmap& bmp, const std::string& name)
{
    std::filesystem::create_directories(VELA_TEST_OUT);
    std::string path = std::string(VELA_TEST_OUT) + "/" + name + ".png";
    SaveBitmapAsPng(bmp, path);
    return path;
}

int CountColor(const TBitmap& bmp, TColor c, const TRect& r)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (bmp.Pixel(x, y) == c)
                ++n;
    return n;
}
