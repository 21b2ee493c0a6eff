/*
 * Checks how a picture and a brush are combined into a background: first the rectangle computed
 * for the picture, then the painted pixels, then the saved text. The fixture joins the options,
 * the picture and the brush in one property list, and each test changes the options before it asks
 * for a rectangle or paints. The scheme tests go through a whole panel instead, where the same
 * three properties belong to the active scheme and the paint context limits what is drawn. Saved
 * text is compared literally, so the order of options, the indentation and the omission of
 * defaults are all part of what is checked.
 */
#include "GraphicPropTestUtil.h"

#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/BackgroundProp.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PictureProp.h"

#include <gtest/gtest.h>

using namespace gptest;

namespace {

// The list must stay the first member: members are initialized in order of declaration, and the
// three properties take its address while they are being built.
struct BackgroundFixture : ::testing::Test {
    TList list;
    TBackgroundOptionsProp* bg = new TBackgroundOptionsProp(&list, "Background");
    TPictureProp* pic = new TPictureProp(&list, "Picture");
    TBrushProp* brush = new TBrushProp(&list, "Brush");
    BackgroundFixture()
    {
        // The 100 by 50 picture has marks of different colours in two opposite corners, so a
        // shifted, scaled or cut-off picture shows up in single pixels. It is gone when the
        // constructor ends, so the tests depend on pic keeping its own copy.
        TBitmap b(100, 50);
        b.Fill(ColorToPixel(clLime));
        b.SetPixel(0, 0, clBlue);
        b.SetPixel(99, 49, clRed);
        pic->SetGraphic(&b);
        brush->SetColor(clYellow);
    }
};

// Joins the options into one bit set. Naming an option twice changes nothing, and an empty list
// gives 0.
constexpr TBackgroundPictureOptions Opts(std::initializer_list<TBackgroundPictureOption> os)
{
    TBackgroundPictureOptions r = 0;
    for (auto o : os)
        r |= BpSet(o);
    return r;
}

}  // namespace

TEST_F(BackgroundFixture, PictureRectPlacesAndSizesThePicture)
{
    // The area is 1000 by 800 and does not start at the origin, so a result that forgets to add
    // its corner is noticed.
    const TRect r{10, 20, 1010, 820};
    // Positions and sizes are in thousandths of a pixel at scale 100, so 5000 at scale 200 is 10
    // pixels. Centred at scale 200, the picture is 200 by 100 and its left edge is 10 + (1000 -
    // 200) / 2 = 410. With bpNewWidth and bpScaledSize together the scale counts twice: 30000
    // gives 60 pixels, then 120. Stretching overrides an offset, and centring overrides right
    // alignment but still adds the offset: 10 + 450 + 7 = 467.
    struct Case {
        TBackgroundPictureOptions opts;
        int32_t scale, left, top, width, height;
        TRect expect;
    } cases[] = {
        {TBackgroundOptionsProp::kDefaultOptions, 100, 0, 0, 0, 0, {10, 20, 1010, 820}},
        {Opts({bpCenterHoriz, bpCenterVert, bpScaledSize}), 200, 0, 0, 0, 0, {410, 370, 610, 470}},
        {0, 100, 0, 0, 0, 0, {10, 20, 110, 70}},
        {Opts({bpAlignRight, bpAlignBottom}), 100, 0, 0, 0, 0, {910, 770, 1010, 820}},
        {Opts({bpOffsetLeft, bpOffsetTop}), 200, 5000, 2500, 0, 0, {20, 25, 120, 75}},
        {Opts({bpOffsetLeft, bpStretchHoriz}), 200, 5000, 0, 0, 0, {10, 20, 1010, 70}},
        {Opts({bpNewWidth, bpNewHeight}), 200, 0, 0, 30000, 10000, {10, 20, 70, 40}},
        {Opts({bpNewWidth, bpScaledSize}), 200, 0, 0, 30000, 0, {10, 20, 130, 120}},
        {Opts({bpCenterHoriz, bpAlignRight, bpOffsetLeft}), 100, 7000, 0, 0, 0, {467, 20, 567, 70}},
    };
    for (const Case& c : cases) {
        bg->SetPictureOptions(c.opts);
        bg->SetLeft(c.left);
        bg->SetTop(c.top);
        bg->SetWidth(c.width);
        bg->SetHeight(c.height);
        TRect d = bg->PictureRect(pic, r, c.scale);
        EXPECT_EQ(d, c.expect) << c.opts << " @" << c.scale << ": " << d.Left << "," << d.Top << "," << d.Right << ","
                               << d.Bottom;
    }
    // Without a picture, or with one that holds no graphic, the result is an empty rectangle
    // rather than the whole area.
    EXPECT_EQ(bg->PictureRect(nullptr, r, 100), TRect());
    pic->SetGraphic(nullptr);
    EXPECT_EQ(bg->PictureRect(pic, r, 100), TRect());
}

TEST_F(BackgroundFixture, PaintAtScale200PlacesTheCentredPicture)
{
    bg->SetPictureOptions(Opts({bpCenterHoriz, bpCenterVert, bpScaledSize}));
    TBitmap out(1000, 800);
    WhiteBitmap(out);
    bg->Paint(out.Canvas(), {0, 0, 1000, 800}, pic, brush, 200, {0, 0, 1000, 800}, false);
    EXPECT_EQ(out.Pixel(0, 0), clYellow);
    // The picture covers 400 to 600 across and 350 to 450 down, with right and bottom excluded. At
    // scale 200 each source pixel is a block of 2 by 2, so the blue corner fills 400 and 401 and
    // lime starts at 402.
    EXPECT_EQ(out.Pixel(399, 349), clYellow);
    EXPECT_EQ(out.Pixel(400, 350), clBlue);
    EXPECT_EQ(out.Pixel(401, 351), clBlue);
    EXPECT_EQ(out.Pixel(402, 352), clLime);
    EXPECT_EQ(out.Pixel(599, 449), clRed);
    EXPECT_EQ(out.Pixel(600, 450), clYellow);
    EXPECT_EQ(out.Pixel(998, 798), clYellow);
    // Painting leaves the pen cleared, and this fixes that as a visible side effect for whoever
    // draws on the canvas next.
    EXPECT_EQ(out.Canvas().Pen.Style, psClear);
    SavePng(out, "background_scale200");
}

TEST_F(BackgroundFixture, EnabledFlagsAndAlternateBrushesStayInside)
{
    TBitmap out(60, 40);
    WhiteBitmap(out);
    bg->SetPictureEnabled(false);
    bg->SetBrushEnabled(false);
    bg->Paint(out.Canvas(), {10, 10, 50, 30}, pic, brush, 100, {0, 0, 60, 40}, false);
    // With both parts disabled, not one of the 2400 pixels may change.
    EXPECT_EQ(Count(out, clWhite, {0, 0, 60, 40}), 60 * 40);
    bg->SetBrushEnabled(true);
    brush->SetMethod(bmGradient);
    brush->SetGradBeginColor(clRed);
    brush->SetGradEndColor(clBlue);
    bg->Paint(out.Canvas(), {10, 10, 50, 30}, pic, brush, 100, {0, 0, 60, 40}, false);
    // The gradient has to reach its end colours exactly at the corners of the area and must not
    // spill onto column 50 or row 30, which are already outside.
    EXPECT_EQ(out.Pixel(10, 10), clRed);
    EXPECT_EQ(out.Pixel(49, 29), clBlue);
    EXPECT_EQ(out.Pixel(50, 29), clWhite);
    EXPECT_EQ(out.Pixel(49, 30), clWhite);
    // A clip region left on the canvas would cut off later drawing, so none may remain after
    // painting.
    EXPECT_FALSE(out.Canvas().HasClipRgn());
}

TEST_F(BackgroundFixture, RoundTripAndDefaults)
{
    TList l;
    auto* b = new TBackgroundOptionsProp(&l, "Background");
    EXPECT_EQ(Save(l), "");
    // Nothing is saved while the options have this value, so changing the default would change how
    // existing text without a PictureOptions line is read.
    EXPECT_EQ(b->PictureOptions(), 112u);
    b->SetPictureEnabled(false);
    b->SetPictureOptions(Opts({bpCenterHoriz, bpCenterVert, bpScaledSize}));
    b->SetLeft(1000);
    b->SetHeight(-5);
    const std::string text = Save(l);
    // Options are listed in their own fixed order, not in the order they were passed in. A
    // negative height is written as it is.
    EXPECT_EQ(text, "property Background\r\n  PictureEnabled = False\r\n"
                    "  PictureOptions = [bpScaledSize,bpCenterHoriz,bpCenterVert]\r\n  Left = 1000\r\n"
                    "  Height = -5\r\nend\r\n");
    TList back;
    auto* b2 = new TBackgroundOptionsProp(&back, "Background");
    Load(back, text);
    EXPECT_EQ(Save(back), text);
    EXPECT_EQ(b2->GetDisplayValue(), "(BackgroundOptions)");
    // An empty set differs from a missing line: it has to clear the three options loaded before,
    // and must not bring back the default of 112.
    Load(back, "property Background\r\n  PictureOptions = []\r\nend\r\n");
    EXPECT_EQ(b2->PictureOptions(), 0u);
}

TEST(SchemeBackground, BrushIsWhiteUnlessTheDocumentSaysOtherwise)
{
    TVelaPanel panel;
    auto* scheme = dynamic_cast<TVelaScheme*>(panel.ActiveScheme());
    ASSERT_NE(scheme, nullptr);
    ASSERT_NE(scheme->Brush(), nullptr);
    EXPECT_EQ(scheme->Brush()->Color(), clWhite);
    ASSERT_NE(scheme->Props().ByName("Picture"), nullptr);
    ASSERT_NE(scheme->Props().ByName("Background"), nullptr);
    // White is the scheme's own default, so it is left out of the text. Having no colour is then a
    // real setting and must be written, or it would load back as white.
    EXPECT_EQ(Save(scheme->Props()).find("property Brush"), std::string::npos);
    scheme->Brush()->SetColor(clNone);
    EXPECT_NE(Save(scheme->Props()).find("property Brush\r\n  Color = 536870911\r\nend\r\n"), std::string::npos);
    scheme->Brush()->SetColor(clRed);
    const std::string text = Save(scheme->Props());
    EXPECT_NE(text.find("property Brush\r\n  Color = 255\r\nend\r\n"), std::string::npos) << text;

    // Painted through the background options, clipped to the area being painted.
    TBitmap b(4, 4);
    b.Fill(0);
    b.SetPixel(1, 1, clBlue);
    scheme->Picture()->SetGraphic(&b);
    scheme->Background()->SetPictureOptions(Opts({bpScaledSize, bpOffsetLeft}));
    scheme->Background()->SetLeft(10000);
    panel.SetScale(200);
    // The context is read, changed and put back, so everything in it except the paint rectangle
    // stays as the view had it.
    TVelaPaintContext area = panel.View().GetPaintContext();
    area.PaintRect = {0, 0, 100, 50};
    panel.View().SetPaintContext(area);
    TBitmap out(120, 60);
    WhiteBitmap(out);
    // Larger than the paint rectangle on purpose: pixels inside r but beyond 100 by 50 show
    // whether painting is clipped to the context.
    TRect r{0, 0, 110, 60};
    scheme->PaintSelf(&out.Canvas(), r);
    EXPECT_EQ(out.Pixel(5, 45), clRed);
    EXPECT_EQ(out.Pixel(100, 5), clWhite);  // outside the paint area
    EXPECT_EQ(out.Pixel(5, 55), clWhite);
    EXPECT_EQ(out.Pixel(20, 0), clBlack);    // the picture at 2x, 20 pixels in
    // An offset of 10000 at scale 200 is 20 pixels, so source pixel (1,1) lands on 22 and 23
    // across and 2 and 3 down. The 4 by 4 picture ends before (28,8), where the brush shows again.
    EXPECT_EQ(out.Pixel(22, 2), clBlue);
    EXPECT_EQ(out.Pixel(28, 8), clRed);
    EXPECT_FALSE(out.Canvas().HasClipRgn());
    SavePng(out, "scheme_background");
}

TEST(SchemeBackground, DocumentRoundTripKeepsTheBackground)
{
    std::string text;
    {
        // The first panel is destroyed at the end of this block, so only the text can carry
        // anything over to the second one.
        TVelaPanel panel;
        auto* scheme = static_cast<TVelaScheme*>(panel.ActiveScheme());
        scheme->Brush()->SetMethod(bmGradient);
        scheme->Brush()->SetGradEndColor(clNavy);
        TBitmap b(3, 2);
        b.SetPixel(2, 1, clRed);
        scheme->Picture()->SetGraphic(&b);
        scheme->Background()->SetPictureOptions(Opts({bpCenterHoriz}));
        TMemoryStream s;
        TVelaFiler f(&s);
        ASSERT_TRUE(panel.SaveToFiler(f, false));
        text = s.Data();
    }
    EXPECT_NE(text.find("property Brush\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Color = 16777215"), std::string::npos) << text;  // white is not written
    // The brush section exists because of its gradient settings, even though its white colour is
    // omitted. The deeper indent shows that the picture sits inside the scheme's part of the
    // document.
    EXPECT_NE(text.find("    Graphic = {"), std::string::npos) << text;
    EXPECT_NE(text.find("PictureOptions = [bpCenterHoriz]"), std::string::npos) << text;

    TVelaPanel back;
    TMemoryStream s(text);
    TVelaFiler f(&s);
    ASSERT_TRUE(back.LoadFromFiler(f, ldDocument));
    auto* scheme = static_cast<TVelaScheme*>(back.ActiveScheme());
    EXPECT_EQ(scheme->Brush()->Color(), clWhite);
    EXPECT_EQ(scheme->Brush()->Method(), bmGradient);
    ASSERT_TRUE(scheme->Picture()->HasGraphic());
    EXPECT_EQ(static_cast<TBitmap*>(scheme->Picture()->Graphic())->Pixel(2, 1), clRed);
    TMemoryStream again;
    TVelaFiler g(&again);
    ASSERT_TRUE(back.SaveToFiler(g, false));
    // Saving the loaded panel must give the same bytes, which also covers settings that are not
    // checked one by one above.
    EXPECT_EQ(again.Data(), text);
}
