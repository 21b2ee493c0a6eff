// Plain text: the embossed look, tabs, the start points of rotated lines and font overhangs.
#include "TextTestUtil.h"
#include "VelaControls/TextDraw.h"
#include "VelaUtils/Units.h"

#include <gtest/gtest.h>

using namespace texttest;

namespace {

// A negative height asks for the em height in pixels, without the font's internal leading. The
// clear brush keeps text output from filling the cells behind the glyphs, so pixel counts see only
// the strokes.
void SetFont(TCanvas& c, int height, TFontStyles style = 0)
{
    c.Font.Name = "Arial";
    c.Font.Height = height;
    c.Font.Style = style;
    c.Font.Color = clBlack;
    c.Brush.Style = bsClear;
}

TEST(TextPlainDraw, FlagsFollowWrapAndAlignment)
{
    // The flags are compared whole, so an extra bit fails too. DT_LEFT is zero, so the first case
    // really expects DT_EXPANDTABS alone.
    EXPECT_EQ(PlainTextFlags(false, taLeftJustify), unsigned(DT_EXPANDTABS | DT_LEFT));
    EXPECT_EQ(PlainTextFlags(true, taCenter), unsigned(DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER));
    EXPECT_EQ(PlainTextFlags(false, taRightJustify), unsigned(DT_EXPANDTABS | DT_RIGHT));
}

TEST(TextPlainDraw, GrayedTextIsEmbossedAndMeasuresOnePixelMore)
{
    auto bmp = NewWhiteBitmap(200, 60);
    TCanvas& c = bmp->Canvas();
    SetFont(c, -30);
    TRect r{10, 10, 190, 50};
    DrawTextGrayed(c, r, "HH", DT_LEFT, true);
    // System colours are resolved to plain RGB first, because the bitmap's pixels are counted by
    // exact value.
    const TColor shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
    // The stems of H: shadow colour in place, highlight colour one pixel to the right and down.
    EXPECT_GT(CountColor(*bmp, shadow), 20);
    // With a white highlight the second copy can't be told from the white background, so it is
    // only counted when the colours differ.
    if (light != clWhite) {
        EXPECT_GT(CountColor(*bmp, light), 5);
    }
    EXPECT_EQ(c.Font.Color, clBlack);
    SaveOut(*bmp, "text_grayed");

    // DT_CALCRECT draws nothing and writes the text's extent into the rectangle, which is why both
    // start empty.
    TRect plain{0, 0, 0, 0}, grayed{0, 0, 0, 0};
    DrawTextGrayed(c, plain, "HH", DT_CALCRECT, false);
    DrawTextGrayed(c, grayed, "HH", DT_CALCRECT, true);
    EXPECT_EQ(grayed.Right, plain.Right + 1);
    EXPECT_EQ(grayed.Bottom, plain.Bottom + 1);

    // A font height of zero must empty the rectangle, even though it comes in as 50 x 50.
    c.Font.Height = 0;
    TRect none{0, 0, 50, 50};
    DrawTextGrayed(c, none, "HH", DT_CALCRECT, false);
    EXPECT_TRUE(IsRectEmpty(none));
}

TEST(TextPlainDraw, TabsAreExpandedAndPrefixesKept)
{
    auto bmp = NewWhiteBitmap(400, 40);
    TCanvas& c = bmp->Canvas();
    SetFont(c, -16);
    TRect a{0, 0, 0, 0}, b{0, 0, 0, 0}, amp{0, 0, 0, 0}, plainAmp{0, 0, 0, 0};
    DrawTextGrayed(c, a, "x\ty", PlainTextFlags(false, taLeftJustify) | DT_CALCRECT, false);
    DrawTextGrayed(c, b, "x y", PlainTextFlags(false, taLeftJustify) | DT_CALCRECT, false);
    EXPECT_GT(a.Right, b.Right + 10);
    // "&&" would be one ampersand with prefix processing; here both are drawn.
    DrawTextGrayed(c, amp, "a&&b", DT_CALCRECT, false);
    c.DrawText("a&&b", plainAmp, DT_CALCRECT);
    EXPECT_GT(amp.Right, plainAmp.Right);
}

TEST(TextPlainDraw, RotatedStartPoints)
{
    const TRect r{100, 200, 300, 260};  // 200 x 60
    struct Case {
        int Angle;
        TPoint Start;
    };
    // Between quarter turns the start is the middle of a side: 30 gives the left side at 200 + 60
    // / 2 = 230, 120 the bottom at 100 + 200 / 2 = 200. Both 360 and -30 give the top-left corner,
    // as 0 does, so a negative angle is not turned into 330.
    const Case cases[] = {
        {0, {100, 200}},  {30, {100, 230}},  {90, {100, 260}},  {120, {200, 260}}, {180, {300, 260}},
        {210, {300, 230}}, {270, {300, 200}}, {300, {200, 200}}, {360, {100, 200}}, {-30, {100, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotatedTextStart(r, c.Angle), c.Start) << c.Angle;
}

TEST(TextPlainDraw, RotatedPlainTextIsOneLineInsideTheBox)
{
    auto bmp = NewWhiteBitmap(360, 260);
    TCanvas& c = bmp->Canvas();
    SetFont(c, -18);
    const TRect up{10, 10, 60, 250};      // 90: reads upwards from the bottom-left corner
    const TRect slope{80, 10, 350, 250};  // 30
    DrawRotatedPlainText(c, up, "Rotated\r\nplain", 90);
    DrawRotatedPlainText(c, slope, "Rotated plain text", 30);
    // The escapement must be back at zero, or later text on this canvas would come out turned.
    EXPECT_EQ(c.Font.Escapement, 0);
    SaveOut(*bmp, "text_rotated_plain");
    const TRect i90 = InkBounds(*bmp, up);
    EXPECT_GT(RectHeight(i90), 4 * RectWidth(i90));  // one line: the break is a blank
    EXPECT_LE(i90.Bottom, up.Bottom);
    EXPECT_GT(i90.Bottom, up.Bottom - 5);
    EXPECT_LT(i90.Right, up.Left + 25);
    const TRect i30 = InkBounds(*bmp, slope);
    ASSERT_FALSE(IsRectEmpty(i30));
    const TRect leftEnd = InkBounds(*bmp, {i30.Left, i30.Top, i30.Left + 30, i30.Bottom});
    const TRect rightEnd = InkBounds(*bmp, {i30.Right - 30, i30.Top, i30.Right, i30.Bottom});
    // Y grows downwards, so the larger Top at the left end means the line climbs to the right.
    EXPECT_GT(leftEnd.Top, rightEnd.Top + 40);
}

TEST(TextPlainDraw, OverhangsArePositive)
{
    TBitmap bmp(8, 8);
    SetFont(bmp.Canvas(), -40, fsItalic);
    // Starting at -1 makes an overhang that was never written fail the checks below.
    int32_t a = -1, c = -1;
    GetMaxOverhang(bmp.Canvas(), a, c);
    EXPECT_GE(a, 0);
    EXPECT_GT(c, 0);  // italic letters lean out of their cells on the right
}

}  // namespace
