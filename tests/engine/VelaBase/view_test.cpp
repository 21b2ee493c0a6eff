#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Text.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/Units.h"
#include "platform/Region.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

namespace {

// The bounding box of the pixels of colour c.
TRect Extent(const TBitmap& b, TColor c)
{
    // Starts inside out so that the first match sets all four sides. With no match it comes back
    // as (width, height, -1, -1), which equals no expected rectangle.
    TRect r{b.Width(), b.Height(), -1, -1};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) == c) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                // The right and bottom sides are exclusive, hence the + 1: a single pixel at x = 5
                // gives 5 to 6.
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r;
}

// Pen and brush share the colour, so the outline cannot show up as a second colour at the edges
// Extent measures.
TVelaBox* SolidBox(TVelaPanel& panel, TRect r, TColor c)
{
    auto* box = panel.CreateControl<TVelaBox>(r.Left, r.Top, r.Width(), r.Height());
    box->Brush()->SetColor(c);
    box->Pen()->SetColor(c);
    return box;
}

}  // namespace

TEST(View, SolidBoxCoversExactlyItsRectangleAtEveryScale)
{
    TVelaPanel panel;
    SolidBox(panel, Rect(10000, 20000, 50000, 40000), clRed);
    // Edges round to the nearest pixel, each on its own. At scale 33 the left edge is 10000 * 33 /
    // 100000 = 3.3, giving 3, and the right is 16.5, giving 17.
    struct Case { int32_t scale; TRect want; } cases[] = {
        {100, Rect(10, 20, 50, 40)}, {250, Rect(25, 50, 125, 100)}, {33, Rect(3, 7, 17, 13)},
    };
    for (const auto& c : cases) {
        TBitmap bmp(200, 150);
        panel.PaintToBitmap(bmp, c.scale);
        EXPECT_EQ(Extent(bmp, clRed), c.want) << "scale " << c.scale;
        if (c.scale == 250)
            SaveBitmapAsPng(bmp, VELA_TEST_OUT "/view_box_250.png");
    }
}

// Client points beyond what 32 bits of document units hold (at 1 %, past 21 474 pixels) saturate
// instead of folding onto -1, MulDiv's answer to an overflow.
TEST(View, ConversionsSaturateBeyondTheDocumentRange)
{
    TVelaPanel panel;
    panel.SetScale(1);
    const int32_t ox = panel.View().OriginX();
    EXPECT_EQ(panel.View().ClientToDoc({30000 - ox, 0}).X, INT32_MAX);
    EXPECT_EQ(panel.View().ClientToDoc({-30000 - ox, 0}).X, INT32_MIN);
    EXPECT_EQ(panel.View().ClientToDoc({20000 - ox, 0}).X, 2000000000);
    panel.SetScale(50000);
    EXPECT_EQ(panel.View().DocToClient({INT32_MAX, 0}).X, 1073741824 - panel.View().OriginX());
}

TEST(View, LaterControlsPaintOnTopAndRoundCornersStayInside)
{
    TVelaPanel panel;
    SolidBox(panel, Rect(0, 0, 40000, 40000), clRed);
    auto* blue = SolidBox(panel, Rect(20000, 20000, 60000, 60000), clBlue);
    // A roundness of 20000 is the full width of the corner's ellipse, so the radius is 10 pixels.
    // The arc at the top left is centred on (30, 30), which puts pixel (20, 20) outside it, while
    // (40, 21) lies under the straight part of the top edge.
    blue->SetRoundness(20000);
    TBitmap bmp(80, 80);
    panel.PaintToBitmap(bmp, 100);
    EXPECT_EQ(bmp.Pixel(30, 30), clBlue);
    EXPECT_EQ(bmp.Pixel(10, 10), clRed);
    EXPECT_NE(bmp.Pixel(20, 20), clBlue);  // the rounded corner leaves the box's corner pixel
    EXPECT_EQ(bmp.Pixel(40, 21), clBlue);
    SaveBitmapAsPng(bmp, VELA_TEST_OUT "/view_overlap_round.png");
}

TEST(View, PenWidthsGrowThePaintBounds)
{
    TVelaPanel panel;
    auto* box = panel.CreateControl<TVelaBox>(10000, 10000, 20000, 20000);
    box->Pen()->SetWidth(4000);
    box->Pen()->SetSolidAsInside(false);  // centred on the outline, half of it outside
    box->Pen()->SetColor(clBlack);
    box->Brush()->SetStyle(bsClear);
    TRect b;
    box->GetPaintBounds(10000, 10000, b);
    // Half of the 4000 wide pen falls outside on each side: 10000 - 2000 = 8000 and 30000 + 2000 =
    // 32000.
    EXPECT_EQ(b, Rect(8000, 8000, 32000, 32000));
    TBitmap bmp(50, 50);
    panel.PaintToBitmap(bmp, 100);
    EXPECT_EQ(bmp.Pixel(10, 20), clBlack);
    EXPECT_EQ(bmp.Pixel(20, 20), clWhite);  // hollow
    // A hollow box is hit only along its outline; filled when the panel says so.
    EXPECT_TRUE(box->ContainsPoint(10, 20));
    EXPECT_FALSE(box->ContainsPoint(20, 20));
    panel.SelectAsFilled = true;
    EXPECT_TRUE(box->ContainsPoint(20, 20));
}

TEST(View, AutoZoomAndScaleLimits)
{
    TVelaPanel panel;
    panel.SetClientRect(Rect(0, 0, 400, 300));
    panel.SetAutoZoom(true);
    // 125 is the fit of a 320 by 240 pixel document, the size the window test fills: 400 / 320 and
    // 300 / 240 are both 1.25.
    EXPECT_EQ(panel.Scale(), 125);
    panel.SetAutoZoom(false);
    panel.SetScale(0);
    EXPECT_EQ(panel.Scale(), 1);
    panel.SetScale(60000);
    EXPECT_EQ(panel.Scale(), 50000);
}

TEST(View, TinySelectionMarksCancel)
{
    TVelaPanel panel;
    // One pixel wide and high at scale 100, far smaller than the marks around it.
    auto* box = SolidBox(panel, Rect(100000, 100000, 101000, 101000), clRed);
    panel.Select(box);
    std::unique_ptr<TRegion> marks = panel.SelectionMarksRegion();
    ASSERT_NE(marks, nullptr);
    auto* big = SolidBox(panel, Rect(0, 0, 100000, 100000), clRed);
    // Without this the second region would hold the marks of both boxes.
    panel.UnselectAll();
    panel.Select(big);
    std::unique_ptr<TRegion> bigMarks = panel.SelectionMarksRegion();
    auto area = [](const TRegion& r) {
        long a = 0;
        for (const TRect& x : r.Rects())
            a += long(x.Width()) * x.Height();
        return a;
    };
    // Eight separate marks of 36 pixels each, 288 in all.
    EXPECT_EQ(area(*bigMarks), 8 * 36);
    EXPECT_LT(area(*marks), 8 * 36);  // overlapping squares cancel
}

TEST(View, WindowPaintsFrameAroundASmallDocument)
{
    TVelaPanel panel;
    SolidBox(panel, Rect(0, 0, 320000, 240000), clGreen);
    panel.CreateWindowIn(nullptr);
    panel.SetClientSize(400, 300);
    panel.UpdateScrollBars();
    EXPECT_LT(panel.View().OriginX(), 0);  // centred
    EXPECT_TRUE(panel.NeedDocFrame());
    TBitmap bmp(400, 300);
    panel.PaintTo(&bmp.Canvas(), Rect(0, 0, 400, 300), {panel.View().OriginX(), panel.View().OriginY()}, 100, nullptr, false, false,
                  false, false);
    // The origin is the view position shown at the window's left edge, so its negation is the
    // window column where the document begins.
    int left = -panel.View().OriginX();
    EXPECT_EQ(bmp.Pixel(left + 10, 100), clGreen);
    EXPECT_EQ(bmp.Pixel(left - 1, 100), clBlack);  // the frame
    SaveBitmapAsPng(bmp, VELA_TEST_OUT "/view_window.png");
}

// A new document size reaches the scroll bars and the origin at once, without waiting for a
// resize: a document grown taller than the window can be scrolled to, one shrunk below it is
// centred again.
TEST(View, DocumentSizeChangesMoveTheOriginAndScrollBars)
{
    TVelaPanel panel;
    panel.CreateWindowIn(nullptr);
    panel.SetClientSize(400, 300);
    panel.SetDocWidth(320000);
    panel.SetDocHeight(200000);
    EXPECT_EQ(panel.View().OriginY(), -50);
    EXPECT_FALSE(panel.ScrollBarVisible(false));

    panel.SetDocHeight(280000);  // still fits: centred anew
    EXPECT_EQ(panel.View().OriginY(), -10);
    panel.SetDocHeight(900000);  // too tall: a vertical bar reaches the rest, from the top
    EXPECT_TRUE(panel.ScrollBarVisible(false));
    EXPECT_EQ(panel.View().OriginY(), 0);
    EXPECT_EQ(panel.View().VisibleDocRect().Top, 0);
    panel.SetDocWidth(2000000);
    EXPECT_TRUE(panel.ScrollBarVisible(true));
    EXPECT_EQ(panel.View().OriginX(), 0);
    panel.SetDocWidth(200000);
    panel.SetDocHeight(100000);
    EXPECT_FALSE(panel.ScrollBarVisible(true));
    EXPECT_FALSE(panel.ScrollBarVisible(false));
    EXPECT_EQ(panel.View().OriginX(), (200 - panel.ClientWidth()) / 2);
    EXPECT_EQ(panel.View().OriginY(), (100 - panel.ClientHeight()) / 2);
}

// Painting a part of the view gives exactly the pixels of that part of a full paint: culling
// may skip only controls that ink nothing there, at any scale and origin, for boxes with wide
// pens that reach beyond their rectangles and for text.
TEST(View, APaintedStripEqualsThatStripOfAFullPaint)
{
    TVelaPanel panel;
    panel.SetDocWidth(300000);
    panel.SetDocHeight(200000);
    // The fixed seed repeats the same number sequence on every run, so a failure can be
    // reproduced.
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        return int((seed >> 8) % uint32_t(n));
    };
    for (int i = 0; i < 150; ++i) {
        TVelaBox* b = SolidBox(panel, Bounds(next(300000), next(200000), 1 + next(30000), 1 + next(30000)),
                               RGB(uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 13)));
        b->Pen()->SetColor(clBlack);
        b->Pen()->SetWidth(next(4) * 1500);
    }
    for (int i = 0; i < 20; ++i)
        panel.CreateControl<TVelaText>(next(300000), next(200000), 60000, 15000)->SetText("Strip text");
    for (int scale : {37, 100, 173, 250}) {
        const int w = MulDiv(300000, scale, 100000), h = MulDiv(200000, scale, 100000);
        TBitmap full(w, h);
        panel.PaintTo(&full.Canvas(), Rect(0, 0, w, h), {0, 0}, scale, nullptr, false, false, false, false);
        // Starting at -3 makes the first strip hang over the top edge and keeps strip borders off
        // multiples of 7. At scale 173 the last strip starts at 340 and runs one row past the
        // height of 346.
        for (int top = -3; top < h; top += 7) {
            TBitmap strip(w, 7);
            panel.PaintTo(&strip.Canvas(), Rect(0, 0, w, 7), {0, top}, scale, nullptr, false, false, false, false);
            // Compares only rows that exist in the full paint. For top = -3 that starts at y = 3,
            // which is row 0 there.
            for (int y = std::max(0, -top); y < 7 && top + y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(strip.Pixel(x, y), full.Pixel(x, top + y))
                        << "scale " << scale << " at " << x << "," << top + y;
        }
    }
}
