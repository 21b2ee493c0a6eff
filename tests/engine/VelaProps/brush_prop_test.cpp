/*
 * Checks a brush property from its stored text to the pixels it paints. The tests set values
 * through the brush's setters, by property name or by loading text, then look at the saved text,
 * the canvas brush or single pixels of a small bitmap. Plain and hatched fills go through Setup
 * and the canvas brush, while gradients and bitmaps are painted by PaintAlternate. Events and a
 * history sink attached to the list count how often a change is announced or recorded. Some tests
 * write pictures and link targets to the output folder, which must therefore be writable.
 */
#include "HistorySink.h"
#include "GraphicPropTestUtil.h"

#include "VelaBase/Control.h"
#include "VelaProps/BrushProp.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace gptest;

namespace {

// Members are built in the order declared, and the brush is given the list's address, so list has
// to stay first. Each test gets a fresh pair.
struct BrushFixture : ::testing::Test {
    TList list;
    TBrushProp* brush = new TBrushProp(&list, "Brush");
};

// Four pixels of four colours, so that any mix-up of rows or columns shows.
std::unique_ptr<TBitmap> Quad()
{
    // The caller owns the result. Tests that pass q.get() to the brush keep q alive until they
    // end.
    auto bp = std::make_unique<TBitmap>(2, 2);
    bp->SetPixel(0, 0, clRed);
    bp->SetPixel(1, 0, clLime);
    bp->SetPixel(0, 1, clBlue);
    bp->SetPixel(1, 1, clYellow);
    return bp;
}

}  // namespace

TEST_F(BrushFixture, DefaultsWriteNothingAndWhiteWritesOneLine)
{
    EXPECT_EQ(brush->Color(), clNone);
    EXPECT_EQ(brush->BitmapDisplay(), bdTile);
    EXPECT_EQ(brush->GetDisplayValue(), "(Brush)");
    std::vector<std::string> names;
    brush->GetPublishedNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Method", "Color", "Style", "Bitmap", "BitmapLinkName", "BitmapMasked",
                                               "BitmapMaskColor", "BitmapCache", "BitmapDisplay", "GradStyle",
                                               "GradBeginColor", "GradEndColor"}));
    // A brush with only default values leaves no trace in the text, not even an empty property
    // block.
    EXPECT_EQ(Save(list), "");
    brush->SetColor(clWhite);
    EXPECT_EQ(Save(list), "property Brush\r\n  Color = 16777215\r\nend\r\n");
    // Asked for in lower case although the published name is "Bitmap": the kind must be found all
    // the same.
    EXPECT_EQ(brush->GetPropKind("bitmap"), vkData);
    EXPECT_EQ(brush->GetPropKind("Color"), vkSimple);
}

TEST_F(BrushFixture, EverySubPropertyRoundTripsThroughTheTextFiler)
{
    std::unique_ptr<TBitmap> q = Quad();
    brush->SetMethod(bmBitmap);
    brush->SetColor(clTeal);
    brush->SetStyle(bsDiagCross);
    brush->SetBitmap(q.get());
    brush->SetBitmapMasked(true);
    brush->SetBitmapMaskColor(clBlue);
    brush->SetBitmapCache(true);
    brush->SetBitmapDisplay(bdStretch);
    brush->SetGradStyle(gsBottomRight);
    brush->SetGradBeginColor(clRed);
    brush->SetGradEndColor(clNavy);
    const std::string text = Save(list);
    EXPECT_NE(text.find("  Method = bmBitmap\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Bitmap = {"), std::string::npos) << text;
    // No link name was set, so the picture itself is written and the link is left out.
    EXPECT_EQ(text.find("BitmapLinkName"), std::string::npos) << text;

    TList back;
    auto* b2 = new TBrushProp(&back, "Brush");
    Load(back, text);
    // Saving the loaded brush again compares all the written settings at once; the checks below
    // then look at the decoded picture itself.
    EXPECT_EQ(Save(back), text);
    ASSERT_NE(b2->Bitmap(), nullptr);
    EXPECT_EQ(b2->Bitmap()->Width(), 2);
    EXPECT_EQ(b2->Bitmap()->Pixel(1, 1), clYellow);
    EXPECT_EQ(b2->Bitmap()->Pixel(0, 1), clBlue);
    EXPECT_TRUE(b2->Bitmap()->Transparent());
    EXPECT_EQ(b2->Bitmap()->TransparentColor(), clBlue);
    EXPECT_EQ(b2->GradStyle(), gsBottomRight);
}

TEST_F(BrushFixture, TranslateTurnsAndMirrorsGradients)
{
    // The mirroring comes first, then the turn, counter-clockwise in degrees. A horizontal
    // gradient begins at the left; turned by 90 its beginning is at the bottom, and as a vertical
    // one begins at the top, the colours swap. Mirrored first, it begins at the right, which turns
    // to the top, so nothing swaps. Odd multiples of 45 go to the even quarter turn: 45 acts as 0
    // and 135 as 180.
    struct Case {
        TGradientStyle from;
        int angle;
        bool mirror;
        TGradientStyle to;
        bool swapped;
    } cases[] = {
        {gsHorizontal, 90, false, gsVertical, true},   {gsHorizontal, 45, false, gsHorizontal, false},
        {gsHorizontal, 135, false, gsHorizontal, true}, {gsHorizontal, -90, false, gsVertical, false},
        {gsHorizontal, 0, true, gsHorizontal, true},    {gsHorizontal, 90, true, gsVertical, false},
        {gsHorizontal, 360, false, gsHorizontal, false}, {gsVertical, 90, false, gsHorizontal, false},
        {gsVertical, 270, false, gsHorizontal, true},   {gsVertical, 180, true, gsVertical, true},
        {gsVertical, 0, true, gsVertical, false},       {gsSquare, 90, true, gsSquare, false},
        {gsTopLeft, 0, true, gsTopRight, false},        {gsTopLeft, 90, false, gsBottomLeft, false},
        {gsTopRight, 90, false, gsTopLeft, false},      {gsBottomLeft, 180, true, gsTopLeft, false},
    };
    for (const Case& c : cases) {
        TList l;
        auto* b = new TBrushProp(&l, "Brush");
        b->SetMethod(bmGradient);
        b->SetGradStyle(c.from);
        b->SetGradBeginColor(clRed);
        b->SetGradEndColor(clBlue);
        b->Translate(TVelaTransform{{0, 0}, c.angle, c.mirror});
        EXPECT_EQ(b->GradStyle(), c.to) << c.from << " " << c.angle << " " << c.mirror;
        EXPECT_EQ(b->GradBeginColor(), c.swapped ? clBlue : clRed) << c.from << " " << c.angle << " " << c.mirror;
        // Both ends are checked, since a swap that overwrites one colour before reading it would
        // leave the two alike.
        EXPECT_EQ(b->GradEndColor(), c.swapped ? clRed : clBlue);
    }
    // Only gradients follow the shape; every change is one announced change.
    brush->SetGradStyle(gsHorizontal);
    brush->SetGradEndColor(clBlue);
    brush->Translate(TVelaTransform{{0, 0}, 90, false});
    EXPECT_EQ(brush->GradStyle(), gsHorizontal);
    brush->SetMethod(bmGradient);
    // Counting starts after SetMethod, so only the turn is counted: the style goes from horizontal
    // to vertical and the two end colours swap, which makes three.
    int changes = 0;
    list.Events().OnPropChanged = [&](TPropList*, TCustomProp*) { ++changes; };
    brush->Translate(TVelaTransform{{0, 0}, 90, false});
    EXPECT_EQ(changes, 3);
}

TEST_F(BrushFixture, SetupClearsTheCanvasBrushForAlternateFillsAndNoColour)
{
    TBitmap b(4, 4);
    TCanvas& c = b.Canvas();
    brush->Setup(&c, 100);
    EXPECT_EQ(c.Brush.Style, bsClear);  // no colour
    EXPECT_TRUE(brush->IsClear());
    brush->SetColor(clRed);
    brush->SetStyle(bsCross);
    brush->Setup(&c, 100);
    EXPECT_EQ(c.Brush.Color, clRed);
    EXPECT_EQ(c.Brush.Style, bsCross);
    EXPECT_FALSE(brush->IsClear());
    brush->SetMethod(bmGradient);
    brush->Setup(&c, 100);
    // A clear canvas brush does not mean an empty fill here: it keeps the ordinary fill away
    // because PaintAlternate paints the area, and so IsClear stays false.
    EXPECT_EQ(c.Brush.Style, bsClear);
    EXPECT_TRUE(brush->IsPaintAlternate());
    EXPECT_FALSE(brush->IsClear());
    brush->SetMethod(bmBitmap);
    EXPECT_TRUE(brush->IsClear());  // no bitmap
    brush->CreateBlankBitmap(0, 0);
    EXPECT_TRUE(brush->IsClear());  // an empty one
}

TEST_F(BrushFixture, HatchesAreAnchoredToTheBrushOriginNotToTheShape)
{
    TBitmap b(80, 40);
    WhiteBitmap(b);
    TCanvas& c = b.Canvas();
    brush->SetColor(clRed);
    brush->SetStyle(bsHorizontal);
    brush->Setup(&c, 100);
    c.Pen.Style = psClear;
    // The two rectangles start at rows 5 and 2, yet both must show red on rows 8, 16, 24 and 32.
    // Lines counted from each shape's own top would differ by three rows.
    c.FillRect({3, 5, 30, 37});
    c.FillRect({41, 2, 75, 37});
    for (int y = 2; y < 37; ++y) {
        TColor expect = y % 8 == 0 ? clRed : clWhite;
        // Column 10 lies in the first rectangle, which starts at row 5; rows 2 to 4 exist only in
        // the second.
        if (y >= 5) {
            EXPECT_EQ(b.Pixel(10, y), expect) << y;
        }
        EXPECT_EQ(b.Pixel(50, y), expect) << y;
    }
    SavePng(b, "brush_hatch_anchor");
}

TEST_F(BrushFixture, GradientEndsThroughPaintAlternate)
{
    TBitmap b(140, 80);
    WhiteBitmap(b);
    brush->SetMethod(bmGradient);
    brush->SetGradBeginColor(clRed);
    brush->SetGradEndColor(clBlue);
    // Right and bottom are exclusive: columns 10 to 109 are painted, the last of them in the pure
    // end colour, and column 110 and row 40 stay white.
    brush->PaintAlternate(b.Canvas(), {10, 10, 110, 40}, {0, 0, 140, 80}, 100, false);
    EXPECT_EQ(b.Pixel(10, 20), clRed);
    EXPECT_EQ(b.Pixel(109, 20), clBlue);
    EXPECT_EQ(b.Pixel(110, 20), clWhite);
    EXPECT_EQ(b.Pixel(50, 40), clWhite);
    brush->SetGradStyle(gsVertical);
    brush->PaintAlternate(b.Canvas(), {10, 45, 110, 75}, {0, 0, 140, 80}, 100, false);
    EXPECT_EQ(b.Pixel(60, 45), clRed);
    EXPECT_EQ(b.Pixel(60, 74), clBlue);
    EXPECT_EQ(b.Pixel(60, 75), clWhite);
    SavePng(b, "brush_gradients");
}

TEST_F(BrushFixture, BitmapTilesFromTheShapeCornerAndTheCacheFollowsChanges)
{
    std::unique_ptr<TBitmap> q = Quad();
    brush->SetMethod(bmBitmap);
    brush->SetBitmap(q.get());
    brush->SetBitmapCache(true);
    TBitmap b(20, 20);
    WhiteBitmap(b);
    // Tiles count from the corner (3, 3): pixel (5, 4) is 2 across and 1 down, which in a 2 x 2
    // tile is (0, 1), blue. Pixel (12, 12) is 9 and 9 away, so (1, 1), yellow.
    brush->PaintAlternate(b.Canvas(), {3, 3, 13, 13}, {0, 0, 20, 20}, 100, false);
    EXPECT_EQ(b.Pixel(3, 3), clRed);
    EXPECT_EQ(b.Pixel(4, 3), clLime);
    EXPECT_EQ(b.Pixel(5, 4), clBlue);
    EXPECT_EQ(b.Pixel(12, 12), clYellow);
    EXPECT_EQ(b.Pixel(13, 12), clWhite);
    EXPECT_NE(brush->TileCache().Handle, nullptr);
    brush->SetBitmapDisplay(bdCenter);
    EXPECT_EQ(brush->TileCache().Handle, nullptr);
    // A changed bitmap drops the cache through its own notification.
    brush->SetBitmapDisplay(bdTile);
    // Painting fills the cache again; without it the last check would find no handle whether or
    // not the bitmap's notification arrived.
    brush->PaintAlternate(b.Canvas(), {3, 3, 13, 13}, {0, 0, 20, 20}, 100, false);
    ASSERT_NE(brush->TileCache().Handle, nullptr);
    brush->Bitmap()->SetSize(3, 3);
    EXPECT_EQ(brush->TileCache().Handle, nullptr);
}

TEST_F(BrushFixture, MaskSettingsWriteThroughToTheBitmapWithOneChangeEach)
{
    std::unique_ptr<TBitmap> q = Quad();
    brush->SetBitmap(q.get());
    // Hooked up after SetBitmap, which is not to be counted. Each mask setter also alters the
    // bitmap, and that inner change must not be announced a second time.
    int changing = 0, changed = 0;
    list.Events().OnPropChanging = [&](TPropList*, TCustomProp*) { ++changing; };
    list.Events().OnPropChanged = [&](TPropList*, TCustomProp*) { ++changed; };
    brush->SetBitmapMasked(true);
    EXPECT_TRUE(brush->Bitmap()->Transparent());
    EXPECT_TRUE(brush->BitmapMasked());
    brush->SetBitmapMaskColor(clLime);
    EXPECT_EQ(brush->Bitmap()->TransparentColor(), clLime);
    EXPECT_EQ(brush->BitmapMaskColor(), clLime);
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    // Masked bitmap fills leave the mask colour's pixels alone.
    brush->SetMethod(bmBitmap);
    TBitmap b(4, 4);
    WhiteBitmap(b);
    brush->PaintAlternate(b.Canvas(), {0, 0, 4, 4}, {0, 0, 4, 4}, 100, false);
    EXPECT_EQ(b.Pixel(1, 0), clWhite);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    // Whitened again so that the second painting cannot pass on pixels left by the first. Pixel
    // (3, 2) falls on the tile's (1, 0), the masked lime one.
    WhiteBitmap(b);
    brush->PaintAlternate(b.Canvas(), {0, 0, 4, 4}, {0, 0, 4, 4}, 100, true);
    EXPECT_EQ(b.Pixel(3, 2), clWhite);
    EXPECT_EQ(b.Pixel(3, 3), clYellow);
}

TEST_F(BrushFixture, CorruptBitmapDataRaisesAndLeavesNoBitmap)
{
    std::unique_ptr<TBitmap> q = Quad();
    brush->SetBitmap(q.get());
    // The signature is right but the data ends within the header. The good bitmap set before is
    // gone too: a failed value does not fall back to the old one.
    EXPECT_THROW(brush->SetPropValue("Bitmap", TVariant(std::vector<uint8_t>{'B', 'M', 1, 2, 3})), EInvalidGraphic);
    EXPECT_EQ(brush->Bitmap(), nullptr);
    // A huge size in the header is refused before anything is allocated.
    TMemoryStream s;
    q->SaveToStream(s);
    std::string bytes = s.Data();
    // The width is stored low byte first in four bytes from offset 18; the fourth stays 0, so it
    // reads as 0x7F7F7F, over eight million pixels and still positive.
    bytes[18] = bytes[19] = bytes[20] = char(0x7F);  // width
    EXPECT_THROW(brush->SetPropValue("Bitmap", TVariant(std::vector<uint8_t>(bytes.begin(), bytes.end()))),
                 Exception);
    EXPECT_EQ(brush->Bitmap(), nullptr);
    // Through the filer: bad hex is a format error, an empty value no bitmap.
    EXPECT_THROW(Load(list, "property Brush\r\n  Bitmap = {\r\n    0GZZ }\r\nend\r\n"), Exception);
    Load(list, "property Brush\r\n  Bitmap = { }\r\nend\r\n");
    EXPECT_EQ(brush->Bitmap(), nullptr);
}

TEST_F(BrushFixture, LinkedBitmapsLoadOrLeaveNoBitmap)
{
    const std::string good = OutDir() + "/brush_link.bmp", junk = OutDir() + "/brush_junk.bmp";
    Quad()->SaveToFile(good);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // brush reads it.
    std::ofstream(junk) << "this is not a picture";

    brush->SetBitmapLinkName(good);
    ASSERT_NE(brush->Bitmap(), nullptr);
    EXPECT_EQ(brush->Bitmap()->Pixel(1, 0), clLime);
    EXPECT_TRUE(brush->IsBitmapLinkNameStored());
    EXPECT_FALSE(brush->IsBitmapStored());
    std::string text = Save(list);
    // The blank and equals sign matter: "BitmapLinkName = " is in the text and must not match.
    // Only the name is saved, so loading below reads the picture from the file again.
    EXPECT_EQ(text.find("Bitmap = "), std::string::npos) << text;
    TList back;
    auto* b2 = new TBrushProp(&back, "Brush");
    Load(back, text);
    ASSERT_NE(b2->Bitmap(), nullptr);
    EXPECT_EQ(b2->Bitmap()->Pixel(0, 1), clBlue);

    // The first round starts with a good picture loaded, which shows that a failed link drops the
    // old bitmap as well as the name.
    for (const std::string& bad : {OutDir() + "/no_such_file.bmp", junk}) {
        brush->SetBitmapLinkName(bad);
        EXPECT_EQ(brush->Bitmap(), nullptr) << bad;
        EXPECT_EQ(brush->BitmapLinkName(), "") << bad;
    }
    // Relative names are taken from the program's folder.
    EXPECT_EQ(ExpandLinkName("pics\\a.bmp"), ProgramDir() + "pics/a.bmp");
    EXPECT_EQ(ExpandLinkName("/abs/a.bmp"), "/abs/a.bmp");
}

TEST_F(BrushFixture, ReadOnlyBrushRefusesEveryChange)
{
    // Refusal is silent: neither the setters nor the access by name may throw, and each value
    // stays at its default.
    brush->Options |= poReadOnly;
    std::unique_ptr<TBitmap> q = Quad();
    brush->SetColor(clRed);
    brush->SetBitmap(q.get());
    brush->SetBitmapLinkName("x.bmp");
    brush->SetPropValue("Method", TVariant("bmGradient"));
    EXPECT_EQ(brush->Color(), clNone);
    EXPECT_EQ(brush->Bitmap(), nullptr);
    EXPECT_EQ(brush->BitmapLinkName(), "");
    EXPECT_EQ(brush->Method(), bmHatch);
}

namespace {

// Reports itself idle and recording, so that nothing on the history's side holds a record back,
// and only counts what arrives.
class CountingHistory : public THistoryLink {
public:
    void RecordPropChange(TCustomProp*, THistoryActionClass) override { ++recorded; }
    TVelaHistoryState State() const override { return hsIdle; }
    bool IsRecording() const override { return true; }
    int recorded = 0;
};

}  // namespace

TEST_F(BrushFixture, AChangeWithInnerChangesIsRecordedOnce)
{
    CountingHistory history;
    THistorySink sink(&history);
    list.SetSink(&sink);
    const std::string good = OutDir() + "/brush_history.bmp";
    Quad()->SaveToFile(good);
    brush->SetBitmapLinkName(good);
    // Setting the link name also brings in the bitmap, yet one step must reach the history.
    EXPECT_EQ(history.recorded, 1);
    brush->SetBitmapLinkName("");
    EXPECT_EQ(history.recorded, 2);
    // The flag has to be down again after the nested changes; the colour change below confirms
    // that recording goes on.
    EXPECT_FALSE(brush->NoHistory);
    brush->SetColor(clRed);
    EXPECT_EQ(history.recorded, 3);
    // The list belongs to the fixture and outlives the local sink and history, so it has to let go
    // of the sink before they are destroyed.
    list.SetSink(nullptr);
}
