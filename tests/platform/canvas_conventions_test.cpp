// The window system's pixel conventions, kept by the canvas. Each test draws on a white
// bitmap and checks exactly which pixels changed.
#include "pixel_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// A white 40 x 40 bitmap with its canvas. C is bound to Bmp's canvas, so Bmp must be declared
// first, and a copied Sheet would still draw on the original. The brush is left white and solid; a
// test that fills has to choose its own colour.
struct Sheet {
    TBitmap Bmp{40, 40};
    TCanvas& C = Bmp.Canvas();
    Sheet()
    {
        C.Brush.Color = clWhite;
        C.FillRect({0, 0, 40, 40});
    }
    // The bounding box of all non-white pixels, and their count.
    TRect Inked(int* count = nullptr) const
    {
        // Starts inside out so that the first inked pixel sets all four sides. A blank sheet
        // returns this value unchanged, with a count of 0.
        TRect r{1000, 1000, -1, -1};
        int n = 0;
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (Bmp.Pixel(x, y) != clWhite) {
                    // Right and Bottom are exclusive, like the rectangles passed to the canvas: a
                    // lone pixel at x = 5 gives 5 and 6.
                    r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
                    ++n;
                }
        if (count)
            *count = n;
        return r;
    }
};

}  // namespace

TEST(CanvasConventions, FillRectExcludesRightAndBottomEdges)
{
    Sheet s;
    s.C.Brush.Color = clRed;
    s.C.FillRect({5, 6, 15, 16});
    int n;
    EXPECT_EQ(s.Inked(&n), (TRect{5, 6, 15, 16}));
    EXPECT_EQ(n, 100);
}

TEST(CanvasConventions, OnePixelRectangleOutlineInksItsBoundsExactly)
{
    Sheet s;
    s.C.Pen.Color = clBlack;
    s.C.Brush.Style = bsClear;
    // Four sides of 10 pixels share four corners, which makes 36. The clear brush leaves the
    // middle white.
    s.C.Rectangle(10, 10, 20, 20);
    int n;
    EXPECT_EQ(s.Inked(&n), (TRect{10, 10, 20, 20}));
    EXPECT_EQ(n, 36);  // a 10 x 10 frame, not 11 x 11
    EXPECT_EQ(s.Bmp.Pixel(15, 15), clWhite);
    SaveTestImage(s.Bmp, "conventions_rectangle");
}

TEST(CanvasConventions, RectangleWithoutPenLeavesOutRightColumnAndBottomRow)
{
    Sheet s;
    s.C.Pen.Style = psClear;
    s.C.Brush.Color = clBlue;
    // Without a pen the fill loses one more column and row than FillRect would: 9 x 9 = 81 pixels
    // instead of 100.
    s.C.Rectangle(10, 10, 20, 20);
    int n;
    EXPECT_EQ(s.Inked(&n), (TRect{10, 10, 19, 19}));
    EXPECT_EQ(n, 81);
}

TEST(CanvasConventions, FilledRectangleWithPenCoversItsBounds)
{
    Sheet s;
    s.C.Pen.Color = clBlack;
    s.C.Brush.Color = clRed;
    // The frame takes 36 pixels and the fill the 64 inside it, from 11 to 18 both ways. Column 19
    // belongs to the pen.
    s.C.Rectangle(10, 10, 20, 20);
    int n;
    EXPECT_EQ(s.Inked(&n), (TRect{10, 10, 20, 20}));
    EXPECT_EQ(n, 100);
    EXPECT_EQ(s.Bmp.Pixel(11, 11), clRed);
    EXPECT_EQ(s.Bmp.Pixel(18, 18), clRed);
    EXPECT_EQ(s.Bmp.Pixel(19, 18), clBlack);
}

TEST(CanvasConventions, LinesLeaveOutTheirEndPoint)
{
    // lastIn is the final inked pixel and firstOut the end point itself. Going left from 15 to 5
    // inks 15 down to 6, so the end left out depends on the direction and not on which x is
    // smaller.
    struct Case { TPoint a, b; int pixels; TPoint lastIn, firstOut; } cases[] = {
        {{5, 5}, {15, 5}, 10, {14, 5}, {15, 5}},     // right
        {{15, 7}, {5, 7}, 10, {6, 7}, {5, 7}},       // left
        {{5, 9}, {5, 19}, 10, {5, 18}, {5, 19}},     // down
        {{8, 10}, {18, 20}, 10, {17, 19}, {18, 20}}, // diagonal
    };
    for (const auto& c : cases) {
        Sheet s;
        s.C.MoveTo(c.a.X, c.a.Y);
        s.C.LineTo(c.b.X, c.b.Y);
        int n;
        s.Inked(&n);
        EXPECT_EQ(n, c.pixels) << c.a.X << "," << c.a.Y << " -> " << c.b.X << "," << c.b.Y;
        EXPECT_EQ(s.Bmp.Pixel(c.a.X, c.a.Y), clBlack);
        EXPECT_EQ(s.Bmp.Pixel(c.lastIn.X, c.lastIn.Y), clBlack);
        EXPECT_EQ(s.Bmp.Pixel(c.firstOut.X, c.firstOut.Y), clWhite);
        // The pen still moves to the end point that was not inked. A following LineTo starts there
        // and inks it, so joined lines draw a shared corner once.
        EXPECT_EQ(s.C.PenPos(), c.b);
    }
}

TEST(CanvasConventions, PolylineInksInnerVerticesOnce)
{
    Sheet s;
    s.C.Pen.Mode = pmNot;  // a pixel drawn twice would come back white
    TPoint pts[] = {{5, 5}, {15, 5}, {15, 15}};
    // Two segments of 10 pixels make 20. The corner (15, 5) is the omitted end of the first
    // segment and the inked start of the second, so it is inverted once and stays black.
    s.C.Polyline(pts, 3);
    int n;
    s.Inked(&n);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(s.Bmp.Pixel(15, 5), clBlack);
    EXPECT_EQ(s.Bmp.Pixel(15, 15), clWhite);
}

TEST(CanvasConventions, ShapesAreAliased)
{
    Sheet s;
    s.C.Pen.Color = clBlack;
    s.C.Brush.Color = clRed;
    s.C.Ellipse(3, 3, 37, 30);
    TPoint tri[] = {{2, 38}, {20, 31}, {38, 38}};
    s.C.Polygon(tri, 3);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            TColor c = s.Bmp.Pixel(x, y);
            // A smoothed edge would leave mixed colours here. ASSERT stops at the first bad pixel
            // instead of reporting up to 1600 of them.
            ASSERT_TRUE(c == clWhite || c == clBlack || c == clRed) << x << "," << y << " " << c;
        }
    // The ellipse sets the top at 3. The triangle's outline inks its base up to and including 38,
    // so the exclusive right and bottom sides are 39.
    EXPECT_EQ(s.Inked(), (TRect{2, 3, 39, 39}));
    SaveTestImage(s.Bmp, "conventions_aliased_shapes");
}

TEST(CanvasConventions, EllipseStaysInsideItsBounds)
{
    Sheet s;
    // With a pen the outline touches all four sides of its bounds. Without one, the fill ends at
    // least one pixel short on the right and at the bottom, as a rectangle's does.
    s.C.Ellipse(10, 10, 30, 20);
    EXPECT_EQ(s.Inked(), (TRect{10, 10, 30, 20}));
    Sheet t;
    t.C.Pen.Style = psClear;
    t.C.Brush.Color = clBlack;
    t.C.Ellipse(10, 10, 30, 20);
    TRect r = t.Inked();
    EXPECT_GE(r.Left, 10);
    EXPECT_LE(r.Right, 29);
    EXPECT_LE(r.Bottom, 19);
}

// A curved figure is filled where its outline is laid: no fill pixel shows outside a wide pen's
// ring, on any side, whether the pen is centred on the outline or kept inside the frame.
TEST(CanvasConventions, CurvedFillsStayInsideTheirWidePensRing)
{
    for (TPenStyle style : {psSolid, psInsideFrame})
        for (int width : {2, 3, 6})
            for (int size : {9, 20, 31}) {
                Sheet s;
                s.C.Pen.Color = clBlack;
                s.C.Pen.Style = style;
                s.C.Pen.Width = width;
                s.C.Brush.Color = clRed;
                const int l = 5, t = 6;
                s.C.Ellipse(l, t, l + size, t + size - 2);
                s.C.Pie(l + 1, t + 1, l + size - 1, t + size, l + size, t, l, t);
                int outside = 0;
                for (int y = 1; y + 1 < 40; ++y)
                    for (int x = 1; x + 1 < 40; ++x)
                        if (s.Bmp.Pixel(x, y) == clRed)
                            for (TPoint d : {TPoint{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                                outside += s.Bmp.Pixel(x + d.X, y + d.Y) == clWhite;
                EXPECT_EQ(outside, 0) << "style " << int(style) << ", width " << width << ", size " << size;
            }
}

TEST(CanvasConventions, PolygonFillWithoutPenExcludesRightAndBottom)
{
    Sheet s;
    s.C.Pen.Style = psClear;
    s.C.Brush.Color = clBlack;
    TPoint sq[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    // The fill runs from 10 to 19 both ways, 100 pixels. Rectangle with the same bounds and no pen
    // would fill 81, so the two calls cannot be swapped.
    s.C.Polygon(sq, 4);
    int n;
    EXPECT_EQ(s.Inked(&n), (TRect{10, 10, 20, 20}));
    EXPECT_EQ(n, 100);
}

TEST(CanvasConventions, WidePensAreCentredAndInsideFrameStaysInside)
{
    Sheet s;
    s.C.Pen.Width = 3;
    s.C.Brush.Style = bsClear;
    // A one-pixel frame would run along 10 and 29. Three pixels centred on it reach one further on
    // each side, to 9 and 30, which gives the exclusive side 31.
    s.C.Rectangle(10, 10, 30, 30);
    EXPECT_EQ(s.Inked(), (TRect{9, 9, 31, 31}));
    Sheet t;
    t.C.Pen.Width = 4;
    t.C.Pen.Style = psInsideFrame;
    t.C.Brush.Style = bsClear;
    t.C.Rectangle(10, 10, 30, 30);
    int n;
    EXPECT_EQ(t.Inked(&n), (TRect{10, 10, 30, 30}));
    // A pen of 4 on both sides leaves a hole of 20 - 2 * 4 = 12 pixels each way.
    EXPECT_EQ(n, 20 * 20 - 12 * 12);
    SaveTestImage(t.Bmp, "conventions_inside_frame");
    // A figure no wider or higher than the pen is all pen, and nothing beyond it.
    for (TRect narrow : {TRect{10, 10, 14, 30}, TRect{10, 10, 12, 30}, TRect{10, 10, 30, 11}, TRect{10, 10, 13, 13}}) {
        for (bool ellipse : {false, true}) {
            Sheet u;
            u.C.Pen.Width = 4;
            u.C.Pen.Style = psInsideFrame;
            u.C.Brush.Style = bsClear;
            if (ellipse)
                u.C.Ellipse(narrow);
            else
                u.C.Rectangle(narrow);
            TRect inked = u.Inked(&n);
            EXPECT_TRUE(inked.Left >= narrow.Left && inked.Top >= narrow.Top && inked.Right <= narrow.Right &&
                        inked.Bottom <= narrow.Bottom)
                << narrow.Left << "," << narrow.Top << "," << narrow.Right << "," << narrow.Bottom << " ellipse " << ellipse;
            // A narrow rectangle is filled completely, for example 4 x 20 = 80 pixels. An ellipse
            // rounds its corners off, so it only has to ink something and stay inside the box.
            if (!ellipse)
                EXPECT_EQ(n, narrow.Width() * narrow.Height());
            else
                EXPECT_GT(n, 0);
        }
    }
}

TEST(CanvasConventions, RasterOpsAreExactOnOpaqueBitmaps)
{
    Sheet s;
    s.C.Brush.Color = RGB(0x12, 0x34, 0x56);
    s.C.FillRect({0, 0, 40, 40});
    s.C.Pen.Color = RGB(0xF0, 0x0F, 0xAA);
    s.C.Pen.Mode = pmXor;
    // Each mode draws on a row of its own, so that it starts from the plain background and not
    // from an earlier result.
    s.C.MoveTo(0, 1);
    s.C.LineTo(10, 1);
    EXPECT_EQ(s.Bmp.Pixel(3, 1), RGB(0x12 ^ 0xF0, 0x34 ^ 0x0F, 0x56 ^ 0xAA));
    s.C.MoveTo(0, 1);
    s.C.LineTo(10, 1);
    EXPECT_EQ(s.Bmp.Pixel(3, 1), RGB(0x12, 0x34, 0x56));  // XOR twice restores
    s.C.Pen.Mode = pmNotXor;
    s.C.MoveTo(0, 2);
    s.C.LineTo(10, 2);
    // ~ works on int, so the casts cut the result back to a byte: 0x12 ^ 0xF0 is 0xE2 and its
    // inverse is 0x1D.
    EXPECT_EQ(s.Bmp.Pixel(3, 2), RGB(uint8_t(~(0x12 ^ 0xF0)), uint8_t(~(0x34 ^ 0x0F)), uint8_t(~(0x56 ^ 0xAA))));
    s.C.Pen.Mode = pmNot;
    s.C.MoveTo(0, 3);
    s.C.LineTo(10, 3);
    // Inverting ignores the pen's colour: 0xFF - 0x12 is 0xED, and so on for the other two
    // channels.
    EXPECT_EQ(s.Bmp.Pixel(3, 3), RGB(0xED, 0xCB, 0xA9));
    s.C.Pen.Mode = pmNop;
    s.C.MoveTo(0, 4);
    s.C.LineTo(10, 4);
    EXPECT_EQ(s.Bmp.Pixel(3, 4), RGB(0x12, 0x34, 0x56));
    // The top byte holds the alpha. Had the inversion reached it, this pixel would have become
    // transparent.
    EXPECT_EQ(s.Bmp.ScanLine(3)[3] >> 24, 0xFFu);  // still opaque
}

TEST(CanvasConventions, ClipRegionLimitsDrawing)
{
    Sheet s;
    TRegion clip = CreateRectRgn(10, 10, 20, 20);
    s.C.SelectClipRgn(&clip);
    s.C.Brush.Color = clRed;
    s.C.FillRect({0, 0, 40, 40});
    EXPECT_EQ(s.Inked(), (TRect{10, 10, 20, 20}));
    // A null region removes the clip altogether.
    s.C.SelectClipRgn(nullptr);
    EXPECT_FALSE(s.C.HasClipRgn());
}

// Every pixel of a box drawn with a one-pixel pen, against the model: the frame in the pen's
// colour, the inside in the brush's, nothing outside the clip or the device.
TEST(CanvasConventions, BoxesInkExactlyTheirFrameAndInsideUnderAnyClip)
{
    struct Case {
        TRect Box;
    };
    // An ordinary box, two that run off opposite corners of the bitmap, one a single pixel wide,
    // one a single pixel high, and a 2 x 2 box that is all frame.
    const Case boxes[] = {{{10, 10, 20, 20}}, {{-5, -5, 8, 8}},   {{35, 30, 45, 50}},
                          {{10, 10, 11, 20}}, {{10, 10, 20, 11}}, {{10, 10, 12, 12}}};
    // No clip, one rectangle, and an L of two rectangles (checked pixel by pixel).
    TRegion ell = CreateRectRgn(0, 0, 15, 40);
    // The L covers columns 0 to 14 over the full height and rows 25 to 39 over the full width.
    ell.Combine(CreateRectRgn(0, 25, 40, 40), RGN_OR);
    const TRegion clips[] = {CreateRectRgn(0, 0, 40, 40), CreateRectRgn(12, 0, 40, 15), ell};
    for (const TRegion& clip : clips)
        for (const Case& k : boxes) {
            for (TPenMode mode : {pmCopy, pmXor}) {
                const TRect& b = k.Box;
                const bool thin = b.Width() < 2 || b.Height() < 2;
                if (mode == pmXor && thin)
                    continue;  // a one-pixel-wide frame walks its pixels twice
                Sheet s;
                s.C.SelectClipRgn(&clip);
                s.C.Pen.Color = RGB(0xF0, 0x0F, 0xAA);
                s.C.Pen.Mode = mode;
                s.C.Brush.Color = clBlue;
                // In XOR mode the brush is clear, so the inside must stay white and a second frame
                // can restore the whole sheet.
                s.C.Brush.Style = mode == pmXor ? bsClear : bsSolid;
                s.C.Rectangle(b);
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 40; ++x) {
                        // Half-open like the canvas's own bounds: the frame's last column is Right
                        // - 1 and its last row Bottom - 1.
                        const bool in = x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom;
                        const bool frame = in && (x == b.Left || x == b.Right - 1 || y == b.Top || y == b.Bottom - 1);
                        TColor want = clWhite;
                        if (clip.Contains(x, y) && frame)
                            want = mode == pmXor ? RGB(0xFF ^ 0xF0, 0xFF ^ 0x0F, 0xFF ^ 0xAA) : RGB(0xF0, 0x0F, 0xAA);
                        else if (clip.Contains(x, y) && in)
                            want = mode == pmXor ? clWhite : clBlue;
                        ASSERT_EQ(s.Bmp.Pixel(x, y), want) << "box " << b.Left << "," << b.Top << "," << b.Right << ","
                                                           << b.Bottom << " mode " << mode << " at " << x << "," << y;
                    }
                if (mode == pmXor) {
                    s.C.Rectangle(b);  // the second frame takes the first away
                    EXPECT_EQ(CountColor(s.Bmp, clWhite, {0, 0, 40, 40}), 1600);
                }
            }
        }
}

// The canvas hands its clip to the drawing engine lazily: every change must still reach the
// next drawing call, also after text that clipped itself to its own rectangle.
TEST(CanvasConventions, ClipChangesReachTheNextDrawing)
{
    Sheet s;
    s.C.Brush.Color = clRed;
    s.C.IntersectClipRect({0, 0, 10, 10});
    s.C.FillRect({0, 0, 40, 40});
    EXPECT_EQ(s.Inked(), (TRect{0, 0, 10, 10}));
    // Intersecting narrows the clip already in place: 0 to 10 and 5 to 40 leave 5 to 10, which is
    // 25 pixels of blue.
    s.C.IntersectClipRect({5, 5, 40, 40});
    s.C.Brush.Color = clBlue;
    s.C.FillRect({0, 0, 40, 40});
    EXPECT_EQ(CountColor(s.Bmp, clBlue, {0, 0, 40, 40}), 25);
    TRegion other = CreateRectRgn(30, 30, 40, 40);
    // Selecting a region replaces the clip instead of narrowing it. This square lies outside the
    // earlier clip and must still be filled.
    s.C.SelectClipRgn(&other);
    s.C.FillRect({0, 0, 40, 40});
    EXPECT_EQ(CountColor(s.Bmp, clBlue, {30, 30, 40, 40}), 100);
    s.C.SelectClipRgn(nullptr);
    s.C.Brush.Style = bsClear;
    s.C.Font.Height = -10;
    // TextRect clips to its own 4 x 4 rectangle. If that clip stayed behind, the green fill below
    // could not reach all 1600 pixels.
    s.C.TextRect({0, 20, 4, 24}, 0, 20, "W");
    s.C.Brush.Style = bsSolid;
    s.C.Brush.Color = clGreen;
    s.C.FillRect({0, 0, 40, 40});
    EXPECT_EQ(CountColor(s.Bmp, clGreen, {0, 0, 40, 40}), 1600);
}

namespace {

// The inked pixels of each row, as "y:l-r" runs, top to bottom and left to right.
std::string InkedRuns(const TBitmap& bmp)
{
    std::string out;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            if (bmp.Pixel(x, y) == clWhite || (x > 0 && bmp.Pixel(x - 1, y) != clWhite))
                continue;
            int r = x;
            while (r + 1 < bmp.Width() && bmp.Pixel(r + 1, y) != clWhite)
                ++r;
            if (!out.empty())
                out += ' ';
            out += std::to_string(y);
            out += ':';
            out += std::to_string(x);
            out += '-';
            out += std::to_string(r);
        }
    return out;
}

// Squared distance from p to the segment a-b.
double Distance2(double px, double py, const TPoint& a, const TPoint& b)
{
    const double ux = b.X - a.X, uy = b.Y - a.Y, len2 = ux * ux + uy * uy;
    const double t = len2 == 0 ? 0 : std::clamp(((px - a.X) * ux + (py - a.Y) * uy) / len2, 0.0, 1.0);
    const double dx = px - a.X - t * ux, dy = py - a.Y - t * uy;
    return dx * dx + dy * dy;
}

}  // namespace

// A wide round pen's edges: on a straight edge a pixel centre counts on the edge's lower and
// right side, so a 2-pixel line on row y inks rows y and y + 1; on a round cap a centre exactly on
// the circle stays out. Flat and square caps (geometric pens) end at the end point or half the
// width beyond it.
TEST(CanvasConventions, WideRoundPenInksItsEdgesByTheHalfOpenRule)
{
    struct Case {
        const char* What;
        TPoint A, B;
        int Width;
        TPenCap Cap;
        bool Geometric;
        const char* Runs;
    };
    const Case cases[] = {
        {"a 2-pixel round pen on row 5 inks rows 5 and 6", {3, 5}, {13, 5}, 2, pcRound, false, "5:3-13 6:4-13"},
        {"a 2-pixel round pen on column 5 inks columns 5 and 6", {5, 3}, {5, 6}, 2, pcRound, false,
         "3:5-5 4:5-6 5:5-6 6:5-6"},
        {"a 3-pixel round pen inks its row and one on either side", {3, 5}, {13, 5}, 3, pcRound, false,
         "4:2-14 5:2-14 6:2-14"},
        {"a 4-pixel round pen inks two rows above and two below", {3, 5}, {13, 5}, 4, pcRound, false,
         "4:2-14 5:2-14 6:2-14 7:4-13"},
        {"a drawn backwards line inks the same pixels", {13, 5}, {3, 5}, 2, pcRound, false, "5:3-13 6:4-13"},
        {"a flat cap ends at the end points", {3, 5}, {13, 5}, 2, pcFlat, true, "5:4-13 6:4-13"},
        {"a square cap reaches half the width beyond them", {3, 5}, {13, 5}, 2, pcSquare, true, "5:3-14 6:3-14"},
        {"a line without length draws nothing", {6, 6}, {6, 6}, 4, pcRound, false, ""},
    };
    for (const Case& k : cases) {
        Sheet s;
        s.C.Pen = TPen{clBlack, k.Width, psSolid, pmCopy, k.Geometric, k.Cap, pjsRound};
        const TPoint pts[] = {k.A, k.B};
        s.C.Polyline(pts, 2);
        EXPECT_EQ(InkedRuns(s.Bmp), k.Runs) << k.What;
    }
}

// Lines, corners, reversals and closed figures of wide round pens: a pixel is inked when its
// centre lies nearer to the line than half the pen's width, and never when it lies farther.
TEST(CanvasConventions, WideRoundPenInksThePixelsWithinHalfItsWidth)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(4, 36), step(-5, 5);
    for (int round = 0; round < 300; ++round) {
        const int width = 2 + round % 5;
        const bool closed = round % 4 == 3;
        std::vector<TPoint> pts{{coord(rng), coord(rng)}};
        const int n = 2 + int(rng() % 5);
        for (int i = 1; i < n; ++i)
            pts.push_back(round % 2 ? TPoint{coord(rng), coord(rng)}
                                    : TPoint{std::clamp(pts.back().X + step(rng), 4, 36),
                                             std::clamp(pts.back().Y + step(rng), 4, 36)});
        Sheet s;
        s.C.Pen.Width = width;
        s.C.Brush.Style = bsClear;
        if (closed)
            s.C.Polygon(pts.data(), n);
        else
            s.C.Polyline(pts.data(), n);
        const double r2 = width * width / 4.0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                double d2 = 1e9;
                for (int i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
                    d2 = std::min(d2, Distance2(x, y, pts[size_t(i)], pts[size_t(i + 1) % size_t(n)]));
                if (std::abs(d2 - r2) < 1e-6 || (n == 2 && pts[0] == pts[1]))
                    continue;  // on the edge: the half-open rule above decides
                ASSERT_EQ(s.Bmp.Pixel(x, y) != clWhite, d2 < r2)
                    << "width " << width << (closed ? " polygon" : " polyline") << " round " << round << " at " << x
                    << "," << y;
            }
    }
}

// A wide pen sets each pixel once where its figure overlaps itself, in every raster operation,
// and stays inside the clip, also one of several rectangles.
TEST(CanvasConventions, WideRoundPenSetsOverlapsOnceInsideTheClip)
{
    const TPoint zigzag[] = {{4, 20}, {36, 20}, {6, 22}, {34, 8}, {20, 36}, {20, 4}};
    TRegion ell = CreateRectRgn(0, 0, 15, 40);
    ell.Combine(CreateRectRgn(0, 25, 40, 40), RGN_OR);
    for (const TRegion* clip : {static_cast<const TRegion*>(nullptr), static_cast<const TRegion*>(&ell)}) {
        Sheet copy, inverted;
        for (Sheet* s : {&copy, &inverted}) {
            s->C.SelectClipRgn(clip);
            s->C.Pen.Width = 5;
            s->C.Pen.Mode = s == &copy ? pmCopy : pmNot;
            s->C.Polyline(zigzag, 6);
        }
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(copy.Bmp.Pixel(x, y), inverted.Bmp.Pixel(x, y)) << x << "," << y;
                if (copy.Bmp.Pixel(x, y) != clWhite) {
                    ++n;
                    EXPECT_TRUE(!clip || clip->Contains(x, y)) << x << "," << y;
                }
            }
        EXPECT_GT(n, 100);
    }
}

// Points far outside the device, as a deep zoom gives them, still ink the rows they cross.
TEST(CanvasConventions, WideRoundPenFromFarAwayPoints)
{
    Sheet s;
    s.C.Pen.Width = 2;
    const TPoint pts[] = {{INT32_MIN, 5}, {INT32_MAX, 5}, {INT32_MAX, INT32_MAX}};
    s.C.Polyline(pts, 3);
    int n;
    EXPECT_EQ(s.Inked(&n), (TRect{0, 5, 40, 7}));
    EXPECT_EQ(n, 80);
}
