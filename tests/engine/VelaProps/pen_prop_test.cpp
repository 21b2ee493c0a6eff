/*
 * Checks how a pen property turns its document width, style, colour and cap into a screen pen at a
 * given scale. PenParams gives the decision as plain values, while Setup applies it to a canvas,
 * where the tests draw lines and count the inked pixels. Widths are thousandths of a pixel and
 * scales are percentages. Whether wide dashes can be drawn is a global setting that tests
 * override, and it has to be restored afterwards.
 */
#include "GraphicPropTestUtil.h"

#include "VelaProps/PenProp.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

using namespace gptest;

namespace {

// Gives each test a default pen in a list of its own. The destructor lifts the global override, so
// a test that stops early at a failed ASSERT does not pass it on to the next. The list is declared
// first because the pen's constructor registers with it.
struct PenFixture : ::testing::Test {
    TList list;
    TPenProp* pen = new TPenProp(&list, "Pen");
    ~PenFixture() override { OverrideStyledWidePens(std::nullopt); }
};

// Lengths of the runs of colour c along row y from x0 to x1.
std::vector<int> Runs(const TBitmap& b, int y, int x0, int x1, TColor c)
{
    std::vector<int> runs;
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        if (b.Pixel(x, y) == c) {
            ++n;
        } else if (n) {
            // A run is stored when a pixel of another colour ends it, so the gaps themselves are
            // not reported.
            runs.push_back(n);
            n = 0;
        }
    }
    // A run that reaches x1 has no pixel after it to end it.
    if (n)
        runs.push_back(n);
    return runs;
}

// Rows inked by a horizontal line, counted down column x.
int InkedRows(const TBitmap& b, int x)
{
    // Anything not white counts as ink, so the bitmap has to be whitened before drawing.
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        n += b.Pixel(x, y) != clWhite;
    return n;
}

}  // namespace

TEST_F(PenFixture, ScreenPenForScaleAndStyle)
{
    ASSERT_TRUE(StyledWidePens());  // this drawing layer draws wide dashes
    // The first seven fields are settings, the last three what PenParams should answer. Widths
    // round to whole pixels but not below one: 3000 at 50 is 1.5 and gives 2, and 1 at 100 gives
    // 1. A zero or negative width or clNone gives psClear. Solid pens wider than a pixel become
    // psInsideFrame when asked. A wide dash, or a flat cap, needs a geometric pen; dashes that
    // cannot be wide get width 0.
    struct Case {
        int32_t width;
        TPenStyle style;
        TColor color;
        bool inside;
        TPenEndCap cap;
        int32_t scale;
        bool styledWide;
        int w;
        TPenStyle s;
        bool geometric;
    } cases[] = {
        {3000, psSolid, clBlack, true, pecRound, 50, true, 2, psInsideFrame, false},
        {500, psSolid, clBlack, true, pecRound, 100, true, 1, psSolid, false},
        {2000, psSolid, clBlack, false, pecRound, 100, true, 2, psSolid, false},
        {0, psSolid, clBlack, true, pecRound, 100, true, 0, psClear, false},
        {-5, psDash, clBlack, true, pecRound, 100, true, 0, psClear, false},
        {2000, psSolid, clNone, true, pecRound, 100, true, 0, psClear, false},
        {3000, psDash, clBlack, true, pecRound, 100, true, 3, psDash, true},
        {3000, psDash, clBlack, true, pecRound, 100, false, 0, psDash, false},
        {1000, psDot, clBlack, true, pecRound, 100, true, 0, psDot, false},
        {1000, psSolid, clBlack, true, pecFlat, 100, true, 1, psSolid, true},
        {1, psSolid, clBlack, true, pecRound, 100, true, 1, psSolid, false},
    };
    for (const Case& c : cases) {
        // Names are unique within a list, so every case needs a new one to call its pen "Pen".
        TList l;
        auto* p = new TPenProp(&l, "Pen");
        p->SetWidth(c.width);
        p->SetStyle(c.style);
        p->SetColor(c.color);
        p->SetSolidAsInside(c.inside);
        p->SetEndCap(c.cap);
        OverrideStyledWidePens(c.styledWide);
        // No case expects -1, so a width that PenParams failed to set would show.
        int w = -1;
        TPenStyle s = psSolid;
        bool g = true;
        p->PenParams(c.scale, w, s, g);
        EXPECT_EQ(w, c.w) << c.width << " @" << c.scale;
        EXPECT_EQ(s, c.s) << c.width << " @" << c.scale;
        EXPECT_EQ(g, c.geometric) << c.width << " @" << c.scale;
    }
    OverrideStyledWidePens(std::nullopt);
}

TEST_F(PenFixture, ActualWidth)
{
    EXPECT_EQ(pen->ActualWidth(), 1000);
    pen->SetStyle(psDash);
    pen->SetWidth(5000);
    EXPECT_EQ(pen->ActualWidth(), 5000);
    OverrideStyledWidePens(false);
    EXPECT_EQ(pen->ActualWidth(), 1000);  // drawn one pixel wide
    pen->SetColor(clNone);
    EXPECT_EQ(pen->ActualWidth(), 0);
    pen->SetColor(clBlack);
    pen->SetStyle(psClear);
    EXPECT_EQ(pen->ActualWidth(), 0);
}

TEST_F(PenFixture, WidthsAtScalesOnPixels)
{
    pen->SetSolidAsInside(false);
    pen->SetColor(clBlue);
    // Expected rows are width x scale / 100000, rounded and at least one: 3000 at 200 gives 6,
    // 3000 at 50 gives 2, 1000 at 20 gives 1.
    struct Case {
        int32_t width, scale;
        int rows;
    } cases[] = {{1000, 100, 1}, {3000, 100, 3}, {3000, 200, 6}, {3000, 50, 2}, {500, 100, 1}, {1000, 20, 1}};
    TBitmap strip(60 * 6, 30);
    WhiteBitmap(strip);
    int i = 0;
    for (const Case& c : cases) {
        TBitmap b(60, 30);
        WhiteBitmap(b);
        pen->SetWidth(c.width);
        pen->Setup(&b.Canvas(), c.scale);
        b.Canvas().MoveTo(5, 15);
        b.Canvas().LineTo(55, 15);
        EXPECT_EQ(InkedRows(b, 30), c.rows) << c.width << " @" << c.scale;
        strip.Canvas().CopyRect({i * 60, 0, i * 60 + 60, 30}, b.Canvas(), {0, 0, 60, 30});
        ++i;
    }
    SavePng(strip, "pen_widths");
}

TEST_F(PenFixture, StylesOnPixels)
{
    pen->SetColor(clBlack);
    TBitmap b(120, 60);
    WhiteBitmap(b);
    TCanvas& c = b.Canvas();
    // One-pixel cosmetic dashes: the window system's pixel counts.
    pen->SetStyle(psDash);
    pen->Setup(&c, 100);
    // In transparent mode the gaps of a styled pen keep the white ground instead of being filled
    // with the background colour.
    c.SetBkMode(TRANSPARENT);
    c.MoveTo(0, 5);
    c.LineTo(120, 5);
    std::vector<int> dash = Runs(b, 5, 0, 120, clBlack);
    ASSERT_GE(dash.size(), 4u);
    EXPECT_EQ(dash[0], 18);
    EXPECT_EQ(dash[1], 18);
    pen->SetStyle(psDot);
    pen->Setup(&c, 100);
    c.MoveTo(0, 10);
    c.LineTo(120, 10);
    std::vector<int> dots = Runs(b, 10, 0, 120, clBlack);
    ASSERT_GE(dots.size(), 10u);
    EXPECT_EQ(dots[0], 3);
    // A wide dash is a geometric pen whose dashes grow with it.
    pen->SetStyle(psDash);
    pen->SetWidth(4000);
    pen->SetEndCap(pecFlat);
    pen->Setup(&c, 100);
    EXPECT_TRUE(c.Pen.Geometric);
    EXPECT_EQ(c.Pen.Cap, pcFlat);
    c.MoveTo(0, 30);
    c.LineTo(120, 30);
    std::vector<int> wide = Runs(b, 30, 0, 120, clBlack);
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(wide[1], 12);  // three widths
    // The rectangle is one pixel wide, so the count is the thickness of the line.
    EXPECT_EQ(Count(b, clBlack, {2, 20, 3, 40}), 4);
    // Without styled wide pens the same pen draws one-pixel dashes.
    OverrideStyledWidePens(false);
    pen->Setup(&c, 100);
    EXPECT_FALSE(c.Pen.Geometric);
    c.MoveTo(0, 50);
    c.LineTo(120, 50);
    EXPECT_EQ(Runs(b, 50, 0, 120, clBlack)[0], 18);
    EXPECT_EQ(b.Pixel(5, 49), clWhite);
    EXPECT_EQ(b.Pixel(5, 51), clWhite);
    SavePng(b, "pen_styles");
}

TEST_F(PenFixture, SetupGivesModeAndResolvedColour)
{
    TBitmap b(4, 4);
    pen->SetMode(pmNotXor);
    // A system colour is an index, not an RGB value, and has to be resolved before it can be
    // compared.
    pen->SetColor(clBtnFace);
    pen->Setup(&b.Canvas(), 100);
    EXPECT_EQ(b.Canvas().Pen.Mode, pmNotXor);
    EXPECT_EQ(b.Canvas().Pen.Color, ColorToRGB(clBtnFace));
    pen->SetColor(clNone);
    pen->Setup(&b.Canvas(), 100);
    EXPECT_EQ(b.Canvas().Pen.Style, psClear);
}

TEST_F(PenFixture, RoundTripAndDefaults)
{
    EXPECT_EQ(Save(list), "");
    pen->SetColor(clRed);
    pen->SetStyle(psDashDotDot);
    pen->SetMode(pmXor);
    pen->SetWidth(2500);
    pen->SetEndCap(pecSquare);
    pen->SetJoin(pjMiter);
    pen->SetSolidAsInside(false);
    const std::string text = Save(list);
    EXPECT_EQ(text, "property Pen\r\n  Color = 255\r\n  Style = psDashDotDot\r\n  Mode = pmXor\r\n  Width = 2500\r\n"
                    "  EndCap = pecSquare\r\n  Join = pjMiter\r\n  SolidAsInside = False\r\nend\r\n");
    TList back;
    auto* p2 = new TPenProp(&back, "Pen");
    Load(back, text);
    EXPECT_EQ(Save(back), text);
    EXPECT_EQ(p2->Join(), pjMiter);
    EXPECT_EQ(p2->GetDisplayValue(), "(Pen)");
    EXPECT_THROW(Load(back, "property Pen\r\n  Style = psWavy\r\nend\r\n"), EConvertError);
}
