// Recorded pictures: what a metafile canvas records and plays back. A picture played at its own
// size inks what drawing straight onto the bitmap inks; played into a larger rectangle it scales
// its drawing with it.
#include "pixel_test_util.h"

#include "platform/Region.h"
#include "platform/graphics/Metafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using TDrawing = std::function<void(TCanvas&)>;

// Each test draws on a recording canvas through Record, plays the picture onto a bitmap with
// StretchDraw and judges the pixels. The table kCases feeds the first test, which runs each
// drawing straight onto one bitmap and through a recording onto another, then compares the two.
// The other tests count pixels of exact colours to check scaling, a picture played into another
// recording, and the clip of the target canvas. Recordings are 64 x 48 throughout, so the target
// rectangle alone sets the scale.
const int kW = 64, kH = 48;

// Draw is called once on a bitmap's canvas and once on a recording, so a drawing must set up what
// it needs itself and carry nothing over between calls.
struct TDrawingCase {
    const char* Name;
    TDrawing Draw;
    // Glyph outlines are filled when a picture is played, where the bitmap takes them from a
    // glyph cache: their antialiased edges may differ by this much per colour channel.
    int Tolerance = 0;
};

// Gives the largest difference among the three low bytes, not their sum, so a tolerance bounds
// each channel on its own: 0x00102030 against 0x00122030 gives 2. The top byte is not compared.
int ChannelDifference(TColor a, TColor b)
{
    int d = 0;
    // Both bytes become int before the subtraction, as an unsigned difference would wrap round
    // instead of going negative.
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(int((uint32_t(a) >> shift) & 0xFF) - int((uint32_t(b) >> shift) & 0xFF)));
    return d;
}

// A picture of the drawing at kW x kH.
std::unique_ptr<TMetafile> Record(const TDrawing& draw)
{
    auto picture = std::make_unique<TMetafile>();
    picture->SetSize(kW, kH);
    // The recording canvas is destroyed on return, before the caller can play the picture. The
    // metafile it refers to lives on the heap and outlasts it.
    TMetafileCanvas recording(*picture);
    draw(recording.Canvas());
    return picture;
}

// A bitmap with a background that raster operations and translucency show against.
std::unique_ptr<TBitmap> Background()
{
    auto b = std::make_unique<TBitmap>(kW, kH);
    b->Fill(0x00FFFFFF);
    b->Canvas().Brush.Color = RGB(40, 120, 200);
    // Rows 24 to 47 are coloured and the rows above stay white, so an operation that reads its
    // target gives different results in the two halves.
    b->Canvas().FillRect({0, 24, kW, kH});
    // The brush used here must not carry over into the drawing under test, since a recording
    // starts without it.
    b->Canvas().ResetState();
    return b;
}

const TDrawingCase kCases[] = {
    {"filled box with a one-pixel outline",
     [](TCanvas& c) {
         c.Brush.Color = clRed;
         c.Pen.Color = clBlack;
         c.Rectangle(5, 6, 40, 30);
     }},
    {"ellipse with a wide pen",
     [](TCanvas& c) {
         c.Brush.Color = clYellow;
         c.Pen.Width = 3;
         c.Ellipse(4, 4, 50, 40);
     }},
    {"dashed polyline",
     [](TCanvas& c) {
         c.Pen.Style = psDash;
         const TPoint pts[] = {{2, 2}, {60, 10}, {30, 45}, {2, 20}};
         c.Polyline(pts, 4);
     }},
    {"wide polyline crossing itself in not-xor",
     [](TCanvas& c) {
         // In not-xor, a pixel inked twice with the same colour returns to what it was. The
         // crossings therefore show whether the stroke is laid down as one shape or piece by
         // piece.
         c.Pen.Width = 5;
         c.Pen.Mode = pmNotXor;
         c.Pen.Color = clRed;
         const TPoint pts[] = {{4, 30}, {60, 12}, {50, 44}, {8, 6}, {30, 46}};
         c.Polyline(pts, 5);
     }},
    {"vertical and horizontal lines",
     [](TCanvas& c) {
         c.Pen.Color = clGreen;
         c.MoveTo(10, 2);
         c.LineTo(10, 46);
         c.MoveTo(2, 30);
         c.LineTo(62, 30);
     }},
    {"hatch brush",
     [](TCanvas& c) {
         c.Brush.Color = clNavy;
         c.Brush.Style = bsDiagCross;
         // With the origin moved, the hatch matches only if playback keeps its phase as well as
         // its style.
         c.SetBrushOrigin({3, 1});
         c.FillRect({1, 1, 60, 44});
     }},
    {"round box and bezier",
     [](TCanvas& c) {
         c.Brush.Color = clLime;
         c.RoundRect(3, 3, 50, 40, 12, 12);
         const TPoint bez[] = {{5, 40}, {20, 0}, {40, 60}, {60, 10}};
         c.PolyBezier(bez, 4);
     }},
    {"text",
     [](TCanvas& c) {
         c.Font.Name = "Arial";
         c.Font.Height = -14;
         c.SetBkMode(TRANSPARENT);
         c.TextOut(4, 10, "Ag Wy");
     },
     64},
    {"text with its own advances",
     [](TCanvas& c) {
         c.Font.Name = "Arial";
         c.Font.Height = -12;
         c.SetBkMode(TRANSPARENT);
         // These advances replace the font's own: starting from x = 2, the four glyphs are placed
         // at 2, 14, 17 and 29.
         const int dx[] = {12, 3, 12, 10};
         c.ExtTextOut(2, 20, 0, nullptr, "WiWi", dx);
     },
     64},
    {"inverted area and not-xor pen",
     [](TCanvas& c) {
         // Both the inversion and the pen depend on the pixels already there, so this case needs
         // playback to work on the real background.
         c.InvertRect({8, 8, 40, 40});
         c.Pen.Mode = pmNotXor;
         c.Pen.Color = clRed;
         c.MoveTo(0, 20);
         c.LineTo(63, 35);
     }},
    {"clip region",
     [](TCanvas& c) {
         TRegion r = TRegion::FromEllipse({10, 5, 50, 45});
         c.SelectClipRgn(&r);
         c.Brush.Color = clMaroon;
         c.FillRect({0, 0, kW, kH});
         // The small box drawn next lies wholly outside the ellipse, so it appears only if
         // playback lifts the clip too.
         c.SelectClipRgn(nullptr);
         c.Brush.Color = clTeal;
         c.FillRect({0, 0, 6, 6});
     }},
    {"filled path",
     [](TCanvas& c) {
         c.BeginPath();
         c.MoveTo(5, 5);
         c.LineTo(55, 12);
         c.LineTo(20, 44);
         // LineTo gives two sides of the triangle; closing the figure adds the third, from (20,
         // 44) back to (5, 5).
         c.CloseFigure();
         c.EndPath();
         c.Brush.Color = clPurple;
         c.StrokeAndFillPath();
     }},
    {"bitmap blit",
     [](TCanvas& c) {
         // The source bitmap is gone when the lambda returns, so the picture has to hold the
         // pixels itself. Stretched from 4 x 4 to 16 x 16, each source pixel covers a 4 x 4 block.
         TBitmap src(4, 4);
         src.Fill(0x000000FF);
         src.Canvas().Brush.Color = clBlue;
         src.Canvas().FillRect({0, 0, 2, 2});
         c.StretchBlt({10, 10, 26, 26}, src, {0, 0, 4, 4});
     }},
};

}  // namespace

TEST(RecordedPicture, PlayedAtItsOwnSizeInksWhatDirectDrawingInks)
{
    for (const TDrawingCase& k : kCases) {
        std::unique_ptr<TBitmap> direct = Background();
        k.Draw(direct->Canvas());
        std::unique_ptr<TMetafile> picture = Record(k.Draw);
        std::unique_ptr<TBitmap> played = Background();
        played->Canvas().StretchDraw({0, 0, kW, kH}, *picture);

        // Counts pixels, not channels: each comparison adds 0 or 1. With a tolerance of 0, one
        // unequal pixel is enough to fail the case.
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                differ += ChannelDifference(direct->Pixel(x, y), played->Pixel(x, y)) > k.Tolerance;
        EXPECT_EQ(differ, 0) << k.Name;
        // The expectation above does not end the loop, so the remaining cases still run and each
        // failing one leaves its own pair of images.
        if (differ) {
            SaveTestImage(*direct, std::string("recorded_direct_") + k.Name);
            SaveTestImage(*played, std::string("recorded_played_") + k.Name);
        }
    }
}

TEST(RecordedPicture, StretchedItScalesWhatItRecorded)
{
    std::unique_ptr<TMetafile> picture = Record([](TCanvas& c) {
        c.Brush.Color = clRed;
        c.Pen.Color = clBlack;
        c.Rectangle(10, 10, 30, 20);
    });
    auto b = std::make_unique<TBitmap>(kW * 2, kH * 2);
    b->Fill(0x00FFFFFF);
    b->Canvas().StretchDraw({0, 0, kW * 2, kH * 2}, *picture);
    SaveTestImage(*b, "recorded_stretched");
    // The outline of the 20 x 10 box at twice the size: two pixels wide around 36 x 16 red.
    EXPECT_EQ(CountColor(*b, clRed, {0, 0, kW * 2, kH * 2}), 36 * 16);
    // Each colour is counted over the whole bitmap and again inside its expected place. Equal
    // figures mean none of it lies elsewhere. The box lands on 20, 20 to 60, 40, so 800 - 576 =
    // 224 pixels are black.
    EXPECT_EQ(CountColor(*b, clRed, {22, 22, 58, 38}), 36 * 16);
    EXPECT_EQ(CountColor(*b, clBlack, {20, 20, 60, 40}), 40 * 20 - 36 * 16);
    EXPECT_EQ(CountColor(*b, clBlack, {0, 0, kW * 2, kH * 2}), 40 * 20 - 36 * 16);
}

TEST(RecordedPicture, PlaysIntoAnotherRecording)
{
    std::unique_ptr<TMetafile> inner = Record([](TCanvas& c) {
        c.Brush.Color = clBlue;
        c.FillRect({0, 0, kW / 2, kH});
    });
    std::unique_ptr<TMetafile> outer = Record([&](TCanvas& c) {
        c.Brush.Color = clRed;
        c.FillRect({0, 0, kW, kH});
        c.StretchDraw({kW / 2, 0, kW, kH / 2}, *inner);  // the left half, at half the size
    });
    auto b = std::make_unique<TBitmap>(kW, kH);
    b->Fill(0x00FFFFFF);
    b->Canvas().StretchDraw({0, 0, kW, kH}, *outer);
    // The inner picture's blue half, 32 x 48, shrinks to 16 x 24 and starts at x = 32. The product
    // is worked out from left to right: 16 * 48 / 2 = 384, which leaves 3072 - 384 = 2688 red
    // pixels.
    EXPECT_EQ(CountColor(*b, clBlue, {kW / 2, 0, kW * 3 / 4, kH / 2}), kW / 4 * kH / 2);
    EXPECT_EQ(CountColor(*b, clBlue, {0, 0, kW, kH}), kW / 4 * kH / 2);
    EXPECT_EQ(CountColor(*b, clRed, {0, 0, kW, kH}), kW * kH - kW / 4 * kH / 2);
}

// A recording switches its own clips on and off; played on a clipped canvas, it stays inside.
TEST(RecordedPicture, PlaysInsideTheClipOfTheCanvasItIsDrawnOn)
{
    std::unique_ptr<TMetafile> picture = Record([](TCanvas& c) {
        c.Brush.Color = clRed;
        c.FillRect({0, 0, kW, kH});
        // At twice the size this clip covers 0, 0 to 20, 20, which only touches the corner of the
        // target's clip, so the fill made under it must ink nothing.
        TRegion r = TRegion::FromRect({0, 0, 10, 10});
        c.SelectClipRgn(&r);
        c.FillRect({0, 0, kW, kH});
        // In playback this must return to the target's clip and not to an open canvas, or the next
        // fill would redden the whole bitmap.
        c.SelectClipRgn(nullptr);
        c.FillRect({0, 0, kW, kH});
        // The 30 rows become 60 in playback. Of these, rows 20 to 59 lie inside the target's clip,
        // which gives the 20 x 40 area counted below.
        c.InvertRect({0, 0, kW, 30});
    });
    auto b = std::make_unique<TBitmap>(kW * 2, kH * 2);
    b->Fill(0x00FFFFFF);
    TRegion clip = TRegion::FromRect({20, 20, 40, 80});
    b->Canvas().SelectClipRgn(&clip);
    b->Canvas().StretchDraw({0, 0, kW * 2, kH * 2}, *picture);
    // Red where the clip is, inverted (cyan) in its upper part, white outside.
    EXPECT_EQ(CountColor(*b, clAqua, {20, 20, 40, 60}), 20 * 40);
    EXPECT_EQ(CountColor(*b, clRed, {20, 60, 40, 80}), 20 * 20);
    // The clip is 20 wide and 60 high, so 12288 - 1200 = 11088 pixels must still be white.
    EXPECT_EQ(CountColor(*b, clWhite, {0, 0, kW * 2, kH * 2}), kW * kH * 4 - 20 * 60);
}
