// Pen styles and widths, hatch anchoring, text, paths and regions on the canvas.
#include "pixel_test_util.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the bitmap. Its canvas keeps the solid white brush, so later fills, and the
// backgrounds of text and dashed lines, are white until a test changes the brush.
std::unique_ptr<TBitmap> WhiteSheet(int w, int h)
{
    auto b = std::make_unique<TBitmap>(w, h);
    b->Canvas().Brush.Color = clWhite;
    b->Canvas().FillRect({0, 0, w, h});
    return b;
}

// Covers x0 up to but not including x1. Any colour other than black and white shows as '?', so a
// smoothed or tinted pixel cannot pass for a gap.
std::string RowPattern(const TBitmap& b, int y, int x0, int x1)
{
    std::string s;
    for (int x = x0; x < x1; ++x)
        s += b.Pixel(x, y) == clBlack ? '#' : b.Pixel(x, y) == clWhite ? '.' : '?';
    return s;
}

}  // namespace

TEST(CanvasStyles, OnePixelDashPatternsAndOpaqueGaps)
{
    // Dashes and gaps are multiples of 3 pixels. A dot is 3 on and 3 off; a dash is 18 on and 6
    // off; the two mixed styles repeat after 24 pixels, so the last 6 columns show the start of
    // the next round.
    struct Case { TPenStyle style; const char* want; } cases[] = {
        {psSolid, "##############################"},
        {psDot, "###...###...###...###...###..."},
        {psDash, "##################......######"},
        {psDashDot, "#########......###......######"},
        {psDashDotDot, "#########...###...###...######"},
    };
    auto b = WhiteSheet(40, 12);
    TCanvas& c = b->Canvas();
    c.Brush.Style = bsClear;  // transparent gaps
    int y = 1;
    for (const auto& k : cases) {
        c.Pen.Style = k.style;
        // The pattern starts afresh at the line's first pixel. Stepping y by 2 keeps a white row
        // between the samples.
        c.MoveTo(0, y);
        c.LineTo(30, y);
        EXPECT_EQ(RowPattern(*b, y, 0, 30), k.want) << k.style;
        y += 2;
    }
    c.Brush.Style = bsSolid;
    c.Brush.Color = clRed;  // opaque gaps take the background colour
    c.Pen.Style = psDot;
    // Pixel 1 lies in the first dot and pixel 4 in the first gap, which covers 3 to 5.
    c.MoveTo(0, 11);
    c.LineTo(12, 11);
    EXPECT_EQ(b->Pixel(1, 11), clBlack);
    EXPECT_EQ(b->Pixel(4, 11), clRed);
    SaveTestImage(*b, "styles_pen_dashes");
}

TEST(CanvasStyles, PenWidthsCoverTheirBand)
{
    // Odd and even widths are both tried, because an even pen cannot lie evenly around a row of
    // pixels. Whichever side gets the extra row, the count has to equal the width.
    for (int w : {2, 3, 5, 8}) {
        auto b = WhiteSheet(40, 40);
        TCanvas& c = b->Canvas();
        c.Pen.Width = w;
        c.Pen.Geometric = true;
        c.Pen.Cap = pcFlat;
        c.MoveTo(5, 20);
        c.LineTo(35, 20);
        int rows = 0;
        for (int y = 0; y < 40; ++y)
            rows += b->Pixel(20, y) == clBlack;
        EXPECT_EQ(rows, w) << "width " << w;
        // Column 35 itself is left open; what counts is that no cap reaches beyond the end points.
        EXPECT_EQ(b->Pixel(4, 20), clWhite);  // flat ends stop at the end points
        EXPECT_EQ(b->Pixel(36, 20), clWhite);
    }
}

TEST(CanvasStyles, StyledWidePensKeepTheirGapsWithSquareEnds)
{
    auto b = WhiteSheet(10, 1);
    TCanvas& c = b->Canvas();
    // Square ends reach half the pen's width past a line, here 1.5 pixels. If every dash grew that
    // way, the gaps could close and the line look solid. The sheet is one pixel high and the line
    // overshoots it on both sides, so its own ends stay out of the picture.
    c.Pen = TPen{clBlack, 3, psDot, pmCopy, true, pcSquare, pjsBevel};
    c.Brush.Style = bsClear;
    c.MoveTo(-1, 0);
    c.LineTo(11, 0);
    EXPECT_GT(CountColor(*b, clWhite, {0, 0, 10, 1}), 0);
    EXPECT_GT(CountColor(*b, clBlack, {0, 0, 10, 1}), 0);
}

TEST(CanvasStyles, HatchIsAnchoredToTheBrushOrigin)
{
    // The same hatch filled from two origins is the same picture moved by the origin's offset.
    auto a = WhiteSheet(32, 32), b = WhiteSheet(32, 32);
    for (auto* bmp : {a.get(), b.get()}) {
        TCanvas& c = bmp->Canvas();
        c.Brush.Style = bsFDiagonal;
        c.Brush.Color = clBlack;
        c.SetBrushOrigin(bmp == a.get() ? TPoint{0, 0} : TPoint{3, 1});
        c.FillRect({0, 0, 32, 32});
    }
    // Stopping at 24 keeps x + 3 and y + 1 inside the 32-pixel sheets.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(a->Pixel(x, y), b->Pixel(x + 3, y + 1)) << x << "," << y;
    EXPECT_EQ(a->Pixel(0, 0), clBlack);
    EXPECT_EQ(a->Pixel(5, 5), clBlack);
    EXPECT_EQ(a->Pixel(1, 0), clWhite);  // hatch gaps stay transparent
    // A rectangle that starts elsewhere keeps the grid of the origin, not of its corner.
    auto d = WhiteSheet(32, 32);
    d->Canvas().Brush.Style = bsFDiagonal;
    d->Canvas().Brush.Color = clBlack;
    d->Canvas().FillRect({5, 2, 30, 30});
    // (9, 9) lies on the diagonal through the origin (0, 0), but not on the one through the
    // rectangle's corner (5, 2).
    EXPECT_EQ(d->Pixel(9, 9), clBlack);
    EXPECT_EQ(d->Pixel(6, 2), clWhite);
    SaveTestImage(*b, "styles_hatch_origin");
}

TEST(CanvasStyles, TextMetricsFollowTheHeightConvention)
{
    auto b = WhiteSheet(10, 10);
    TCanvas& c = b->Canvas();
    c.Font.Name = "Arial";
    c.Font.Height = -20;  // EM height
    TTextMetric tm;
    ASSERT_TRUE(c.GetTextMetrics(tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // A negative height asks for the EM size, which is the cell height less the internal leading.
    // A positive height, as set next, asks for the whole cell.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    c.Font.Height = tm.tmHeight;  // the same font asked for by cell height
    TTextMetric cell;
    c.GetTextMetrics(cell);
    EXPECT_EQ(cell.tmHeight, tm.tmHeight);
    TOutlineTextMetric otm;
    ASSERT_TRUE(c.GetOutlineTextMetrics(otm));
    EXPECT_GT(otm.otmEMSquare, 0);
    // At this size one pixel equals one unit of the font's design grid, so the widths are not
    // blurred by scaling.
    c.Font.Height = -otm.otmEMSquare;
    int widths[256];
    TABC abc[256];
    ASSERT_TRUE(c.GetCharWidth32(0, 255, widths));
    ASSERT_TRUE(c.GetCharABCWidths(0, 255, abc));
    EXPECT_GT(widths['W'], widths['i']);
    // A and C are the margins before and after the glyph's black part B and may be negative;
    // together the three make up the advance.
    EXPECT_EQ(abc['W'].abcA + abc['W'].abcB + abc['W'].abcC, widths['W']);
    EXPECT_GT(widths[0xE9], 0);  // Windows-1252 e acute
    TFont f;
    f.PixelsPerInch = 96;
    // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16 pixels, stored as a negative EM
    // height. Size() turns that back into points.
    f.SetSize(12);
    EXPECT_EQ(f.Height, -16);
    EXPECT_EQ(f.Size(), 12);
}

TEST(CanvasStyles, TextOutPlacesTheCellTopLeftAndRotates)
{
    auto b = WhiteSheet(120, 120);
    TCanvas& c = b->Canvas();
    c.Font.Height = -20;
    c.Font.Color = clBlack;
    c.Brush.Style = bsClear;
    TSize ext = c.TextExtent("HH");
    c.TextOut(10, 10, "HH");
    TRect ink{1000, 1000, -1, -1};
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (b->Pixel(x, y) != clWhite)
                ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
    // The point given is the top left corner of the text cell, not the baseline, so no ink may lie
    // above or to the left of it.
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Bottom, 10 + ext.cy);
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 10 + ext.cx + 1);
    // Escapement 90: the text runs upwards from the point.
    c.Font.Escapement = 900;
    // Escapement counts tenths of a degree. The block above the point must hold some ink, and the
    // strip below it, from row 111 on, must stay blank.
    c.TextOut(20, 110, "HHHH");
    int above = CountColor(*b, clWhite, {15, 60, 50, 110});
    EXPECT_LT(above, 35 * 50);
    EXPECT_EQ(CountColor(*b, clWhite, {15, 111, 50, 120}), 35 * 9);
    SaveTestImage(*b, "styles_text");
}

TEST(CanvasStyles, ExtTextOutUsesTheGivenAdvances)
{
    auto b = WhiteSheet(200, 30);
    TCanvas& c = b->Canvas();
    c.Font.Height = -16;
    c.Brush.Style = bsClear;
    int dx[] = {40, 40, 40};
    // The array replaces the font's own advances, one entry per character.
    c.ExtTextOut(0, 0, 0, nullptr, "III", dx);
    // Three strokes, 40 pixels apart.
    std::vector<int> starts;
    // A stroke starts where a coloured pixel follows a white one. The scan begins at 1 because it
    // looks at the left neighbour.
    for (int x = 1; x < 200; ++x)
        if (b->Pixel(x, 8) != clWhite && b->Pixel(x - 1, 8) == clWhite)
            starts.push_back(x);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1] - starts[0], 40);
    EXPECT_EQ(starts[2] - starts[1], 40);
}

TEST(CanvasStyles, DrawTextWrapsAlignsAndExpandsTabs)
{
    auto b = WhiteSheet(200, 100);
    TCanvas& c = b->Canvas();
    c.Font.Height = -12;
    TTextMetric tm;
    c.GetTextMetrics(tm);
    TRect r{0, 0, 60, 0};
    // DT_CALCRECT draws nothing: it measures and writes the size back into the rectangle. The
    // width of 60 is the limit for wrapping, so the height comes out as a whole number of lines.
    int h = c.DrawText("one two three four", r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GT(h, tm.tmHeight);  // wrapped
    EXPECT_EQ(h % tm.tmHeight, 0);
    EXPECT_EQ(r.Bottom, h);
    TRect one{0, 0, 1000, 0};
    // "\r\n" counts as one line break and a bare "\n" as another, which makes three lines.
    EXPECT_EQ(c.DrawText("a\r\nb\nc", one, DT_CALCRECT), 3 * tm.tmHeight);
    TRect tabbed{0, 0, 0, 0}, plain{0, 0, 0, 0};
    c.DrawText("a\tb", tabbed, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
    c.DrawText("ab", plain, DT_CALCRECT | DT_SINGLELINE);
    // Tab stops lie 8 average character widths apart, so b starts no earlier than the first of
    // them.
    EXPECT_GE(tabbed.Width(), 8 * tm.tmAveCharWidth);
    EXPECT_LT(plain.Width(), tabbed.Width());
    TRect amp{0, 0, 0, 0}, noPrefix{0, 0, 0, 0};
    c.DrawText("&a", amp, DT_CALCRECT | DT_SINGLELINE);
    c.DrawText("&a", noPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // Without DT_NOPREFIX the & only marks the next letter and takes up no width of its own.
    EXPECT_LT(amp.Width(), noPrefix.Width());
    // Right alignment puts the ink at the right edge; clipping keeps it inside the rectangle.
    TRect box{100, 50, 190, 70};
    c.Brush.Style = bsClear;
    c.DrawText("right", box, DT_RIGHT | DT_SINGLELINE);
    // The left 40 columns hold 800 pixels, and fewer than 20 of them may be inked. The right 40
    // must not be blank, and nothing may appear past x = 190.
    EXPECT_GT(CountColor(*b, clWhite, {100, 50, 140, 70}), 39 * 20);
    EXPECT_LT(CountColor(*b, clWhite, {150, 50, 190, 70}), 40 * 20);
    EXPECT_EQ(CountColor(*b, clWhite, {190, 40, 200, 100}), 10 * 60);
}

TEST(CanvasStyles, PathsStrokeFillAndBecomeRegions)
{
    auto b = WhiteSheet(40, 40);
    TCanvas& c = b->Canvas();
    // Until EndPath, lines are recorded instead of drawn. CloseFigure adds the missing side from
    // (10, 30) back to (10, 10).
    c.BeginPath();
    c.MoveTo(10, 10);
    c.LineTo(30, 10);
    c.LineTo(30, 30);
    c.LineTo(10, 30);
    c.CloseFigure();
    c.EndPath();
    std::unique_ptr<TRegion> rgn = c.PathToRegion();
    ASSERT_TRUE(rgn);
    // The region is half-open like a filled rectangle: (29, 29) is inside and (30, 30) is not.
    EXPECT_EQ(rgn->BoundsRect(), (TRect{10, 10, 30, 30}));
    EXPECT_TRUE(rgn->Contains(29, 29));
    EXPECT_FALSE(rgn->Contains(30, 30));
    EXPECT_EQ(CountColor(*b, clWhite, {0, 0, 40, 40}), 1600);  // nothing drawn in the bracket

    c.BeginPath();
    TPoint bez[] = {{5, 35}, {5, 5}, {35, 5}, {35, 35}};
    c.PolyBezier(bez, 4);
    c.EndPath();
    c.Brush.Color = clRed;
    // The curve is open at the bottom, and filling closes it with a straight line. Its top is at y
    // = (35 + 3 * 5 + 3 * 5 + 35) / 8 = 12.5, so (20, 20) lies inside.
    c.StrokeAndFillPath();
    EXPECT_EQ(b->Pixel(20, 20), clRed);
    EXPECT_EQ(b->Pixel(5, 35), clBlack);
    EXPECT_FALSE(c.SelectClipPath(RGN_AND));  // the path was used up
    SaveTestImage(*b, "styles_path");
}

TEST(CanvasStyles, RegionsCombineAndTestPoints)
{
    TRegion a = CreateRectRgn(0, 0, 10, 10);
    TRegion b = CreateRectRgn(5, 5, 15, 15);
    TRegion x;
    // XOR keeps what belongs to exactly one square: (7, 7) is in both and drops out, while (14,
    // 14) is in b alone. x = 15 is already past b's right side.
    EXPECT_TRUE(CombineRgn(x, a, b, RGN_XOR));
    EXPECT_TRUE(x.Contains(0, 0));
    EXPECT_FALSE(x.Contains(7, 7));
    EXPECT_TRUE(x.Contains(14, 14));
    EXPECT_FALSE(x.Contains(15, 14));
    TRegion i;
    // The squares touch only at the corner (5, 5), which the first one excludes, so the result is
    // empty and the call returns false.
    EXPECT_FALSE(CombineRgn(i, CreateRectRgn(0, 0, 5, 5), CreateRectRgn(5, 5, 9, 9), RGN_AND));
    TRegion e = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(e.Contains(10, 5));
    EXPECT_FALSE(e.Contains(0, 0));
    EXPECT_LE(e.BoundsRect().Right, 20);
    TPoint tri[] = {{0, 0}, {10, 0}, {0, 10}};
    TRegion t = TRegion::FromPolygon(tri, 3);
    EXPECT_TRUE(t.Contains(1, 1));
    EXPECT_FALSE(t.Contains(8, 8));
    // The last two arguments are the full width and height of the corner ellipse, which gives a
    // radius of 5. That cuts off (0, 0), while (10, 0) lies on the straight part of the top edge.
    TRegion rr = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
    EXPECT_FALSE(rr.Contains(0, 0));
    EXPECT_TRUE(rr.Contains(10, 0));
}

TEST(CanvasStyles, InvertRegionTwiceRestores)
{
    auto b = WhiteSheet(20, 20);
    TCanvas& c = b->Canvas();
    TRegion r = CreateRectRgn(2, 2, 8, 8);
    c.InvertRgn(r);
    EXPECT_EQ(b->Pixel(3, 3), clBlack);
    c.InvertRgn(r);
    EXPECT_EQ(b->Pixel(3, 3), clWhite);
    // The focus rectangle is drawn by inverting pixels, so drawing the same one again removes it
    // without a saved background.
    c.DrawFocusRect({1, 1, 11, 11});
    EXPECT_NE(CountColor(*b, clBlack, {0, 0, 20, 20}), 0);
    c.DrawFocusRect({1, 1, 11, 11});
    EXPECT_EQ(CountColor(*b, clBlack, {0, 0, 20, 20}), 0);
}

TEST(Colors, SystemColoursResolveToFixedRgb)
{
    EXPECT_EQ(clNone, 536870911);
    // System colours are negative numbers that stand for an entry in a table, so they must go
    // through ColorToRGB before their channels are used. Ordinary colours and clNone pass through
    // unchanged, and 0x02123456 loses its top byte.
    EXPECT_LT(clBtnFace, 0);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(192, 192, 192));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(0x02123456), 0x123456);
    TColor c;
    // Names are matched without regard to case, but are written back in their usual spelling.
    EXPECT_TRUE(IdentToColor("clbtnface", c));
    EXPECT_EQ(c, clBtnFace);
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
}

// Text that fits its clip looks the same with and without it, also when it starts on the
// clip's corner; text that does not fit is cut at the clip, whichever clip it is.
TEST(CanvasStyles, TextClipsCutOnlyWhatOverflows)
{
    const std::string texts[] = {"Cell text", "Wg|_jy", "AVAV"};
    for (const std::string& text : texts)
        for (int height : {-11, -20}) {
            // The same text three times: unclipped, clipped by a selected region, and clipped by
            // DrawText itself, which happens when DT_NOCLIP is absent. Where the text fits, the
            // three sheets must be equal pixel by pixel.
            auto free = WhiteSheet(120, 40), clipped = WhiteSheet(120, 40), own = WhiteSheet(120, 40);
            for (TBitmap* b : {free.get(), clipped.get(), own.get()}) {
                b->Canvas().Font.Height = height;
                b->Canvas().Brush.Style = bsClear;
            }
            TRect r{10, 5, 110, 35};
            free->Canvas().DrawText(text, r, DT_NOCLIP);
            TRegion clip = CreateRectRgn(10, 5, 110, 35);
            clipped->Canvas().SelectClipRgn(&clip);
            clipped->Canvas().DrawText(text, r, DT_NOCLIP);
            own->Canvas().DrawText(text, r, 0);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 120; ++x) {
                    ASSERT_EQ(clipped->Pixel(x, y), free->Pixel(x, y)) << text << " at " << x << "," << y;
                    ASSERT_EQ(own->Pixel(x, y), free->Pixel(x, y)) << text << " at " << x << "," << y;
                }
        }
    // A long line in a narrow box: nothing outside it, with either clip.
    auto b = WhiteSheet(120, 40);
    TCanvas& c = b->Canvas();
    c.Font.Height = -20;
    c.Brush.Style = bsClear;
    TRect r{10, 5, 40, 30};
    c.DrawText("Overflowing text", r, 0);
    TRegion clip = CreateRectRgn(60, 5, 70, 30);
    c.SelectClipRgn(&clip);
    // This rectangle is 140 pixels wide but the selected region only 10, so here the region does
    // the cutting. In the call before it, the rectangle did.
    TRect r2{60, 5, 200, 30};
    c.DrawText("Overflowing text", r2, 0);
    // Some ink must show in both boxes; otherwise a clip that hid everything would pass as well.
    EXPECT_LT(CountColor(*b, clWhite, {10, 5, 40, 30}), 30 * 25);
    EXPECT_LT(CountColor(*b, clWhite, {60, 5, 70, 30}), 10 * 25);
    // These seven areas are the whole sheet outside the two boxes: 3800 pixels, which with 750 and
    // 250 inside make 120 * 40 = 4800.
    EXPECT_EQ(CountColor(*b, clWhite, {0, 0, 10, 40}) + CountColor(*b, clWhite, {40, 0, 60, 40}) +
                  CountColor(*b, clWhite, {70, 0, 120, 40}) + CountColor(*b, clWhite, {10, 0, 40, 5}) +
                  CountColor(*b, clWhite, {10, 30, 40, 40}) + CountColor(*b, clWhite, {60, 0, 70, 5}) +
                  CountColor(*b, clWhite, {60, 30, 70, 40}),
              10 * 40 + 20 * 40 + 50 * 40 + 30 * 5 + 30 * 10 + 10 * 5 + 10 * 10);
}
