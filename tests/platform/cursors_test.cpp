// The engine's drawn cursors: every id has its named image with a hot spot on the drawing, the
// images differ, and all of them are rendered to one sheet (test-out/cursor_sheet.png) to be
// looked at.
#include "platform/Cursors.h"
#include "platform/Graphics.h"
#include "platform/GuiApp.h"
#include "platform/WinControl.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(Cursors, EveryIdHasANamedImageWithItsHotSpotOnTheDrawing)
{
    std::set<std::string> names;
    std::vector<std::vector<uint32_t>> images;
    const int scale = 4, cell = kCursorSize * scale + 8;
    TBitmap sheet(cell * 5, cell * 4);
    sheet.Fill(0xFFC0C0C0);  // grey shows black and white ink alike
    for (int id = 1; id <= kEngineCursorCount; ++id) {
        SCOPED_TRACE(id);
        const char* name = CursorName(id);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(CursorIdOf(name), id);
        TBitmap image;
        TPoint hot{-1, -1};
        ASSERT_TRUE(DrawCursorImage(id, image, hot));
        ASSERT_EQ(image.Width(), kCursorSize);
        ASSERT_EQ(image.Height(), kCursorSize);
        ASSERT_TRUE(hot.X >= 0 && hot.X < kCursorSize && hot.Y >= 0 && hot.Y < kCursorSize);
        std::vector<uint32_t> pixels;
        int black = 0, white = 0, nearHot = 0;
        for (int y = 0; y < kCursorSize; ++y)
            for (int x = 0; x < kCursorSize; ++x) {
                uint32_t p = image.ScanLine(y)[x];
                pixels.push_back(p);
                EXPECT_TRUE(p == 0 || p == 0xFF000000u || p == 0xFFFFFFFFu) << x << "," << y;
                black += p == 0xFF000000u;
                white += p == 0xFFFFFFFFu;
                // The hot spot is on the pointer's tip or between the arms of a cross or a lens.
                if (p == 0xFF000000u && std::abs(x - hot.X) <= 3 && std::abs(y - hot.Y) <= 8)
                    ++nearHot;
            }
        EXPECT_GT(black, 20);
        EXPECT_GT(white, 20);
        EXPECT_GT(nearHot, 0);
        for (const auto& other : images)
            EXPECT_NE(other, pixels);
        images.push_back(pixels);
        // Enlarged onto the sheet, the hot spot marked in red.
        int ox = ((id - 1) % 5) * cell + 4, oy = ((id - 1) / 5) * cell + 4;
        for (int y = 0; y < kCursorSize; ++y)
            for (int x = 0; x < kCursorSize; ++x) {
                uint32_t p = image.ScanLine(y)[x];
                if (p == 0)
                    continue;
                for (int k = 0; k < scale * scale; ++k)
                    sheet.ScanLine(oy + y * scale + k / scale)[ox + x * scale + k % scale] = p;
            }
        for (int k = 0; k < scale; ++k)
            sheet.ScanLine(oy + hot.Y * scale + k)[ox + hot.X * scale + k] = 0xFFFF0000u;
    }
    EXPECT_TRUE(SaveBitmapAsPng(sheet, std::string(VELA_TEST_OUT) + "/cursor_sheet.png"));
    // The drawing has no antialiasing or fonts: the sheet that was looked at must come back exactly.
    TBitmap golden;
    ASSERT_TRUE(LoadBitmapFromPng(golden, std::string(VELA_TEST_DATA) + "/golden/cursor_sheet.png"));
    ASSERT_EQ(golden.Width(), sheet.Width());
    ASSERT_EQ(golden.Height(), sheet.Height());
    int differing = 0;
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            differing += (golden.ScanLine(y)[x] | 0xFF000000u) != (sheet.ScanLine(y)[x] | 0xFF000000u);
    EXPECT_EQ(differing, 0);

    TBitmap untouched(3, 3);
    TPoint hot;
    for (int id : {crDefault, crHandPoint, kEngineCursorCount + 1, -100}) {
        EXPECT_EQ(CursorName(id), nullptr);
        EXPECT_FALSE(DrawCursorImage(id, untouched, hot));
    }
    EXPECT_EQ(untouched.Width(), 3);
    EXPECT_EQ(CursorIdOf("NO_SUCH_CUR"), 0);
    EXPECT_EQ(CursorIdOf(nullptr), 0);
}

TEST(Cursors, AWindowTakesEngineAndStandardCursors)
{
    EnsureGuiApplication();
    TScrollingWinControl w;
    w.CreateWindowIn(nullptr);
    for (int id : {crZoomIn, crPanning, crShapeAdd, crSizeAll, crDefault, 77}) {
        w.SetCursor(id);
        EXPECT_EQ(w.Cursor(), id);
    }
}
