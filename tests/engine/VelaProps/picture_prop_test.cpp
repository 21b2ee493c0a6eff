/*
 * Tests the picture property: cutting a graphic into frames, masking, drawing, the binary form of
 * its data, linked files and the fast buffer. Bitmaps are drawn in memory with known colours, so
 * that single pixels prove which frame, scale or mask was used. In direct calls the graphic is set
 * before its frame counts and mask, because a new graphic can refuse or replace them. The last
 * test records the data procedures declared to a filer and runs them against a memory stream.
 */
#include "GraphicPropTestUtil.h"

#include "VelaAlpha/AlphaBuffer.h"
#include "VelaProps/PictureProp.h"
#include "VelaFormat/DummyFiler.h"
#include "platform/SysUtils.h"
#include "platform/graphics/Jpeg.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace gptest;

namespace {

// 300 x 100 in three frames: red, green and blue, each with a black pixel at its centre.
std::unique_ptr<TBitmap> Strip()
{
    auto bp = std::make_unique<TBitmap>(300, 100);
    const TColor colours[3] = {clRed, clLime, clBlue};
    for (int i = 0; i < 3; ++i) {
        bp->Canvas().Brush.Color = colours[i];
        // FillRect leaves out its right and bottom edges, so frame i covers x from i * 100 to i *
        // 100 + 99 and neighbouring frames do not overlap.
        bp->Canvas().FillRect({i * 100, 0, i * 100 + 100, 100});
        bp->SetPixel(i * 100 + 50, 50, clBlack);
    }
    return bp;
}

// A black ring on a fuchsia ground, the ground to be masked out.
std::unique_ptr<TBitmap> Ring()
{
    auto bp = std::make_unique<TBitmap>(20, 20);
    bp->Fill(ColorToPixel(clFuchsia));
    bp->Canvas().Brush.Color = clBlack;
    // The square spans 4 to 15 and the hole cut into it 8 to 11, so the points (1, 1), (5, 5) and
    // (10, 10) are ground, ring and hole.
    bp->Canvas().FillRect({4, 4, 16, 16});
    bp->Canvas().Brush.Color = clFuchsia;
    bp->Canvas().FillRect({8, 8, 12, 12});
    return bp;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string PictureData(const std::string& cls, const std::string& body)
{
    // The length goes into a single byte, so a class name may have at most 255 characters. The
    // four-byte length of a bitmap or JPEG is part of body.
    return std::string(1, char(cls.size())) + cls + body;
}

struct PictureFixture : ::testing::Test {
    TList list;
    // Members are initialised in the order they are declared, so list must stay above pic. The
    // list owns the property, and the fixture frees nothing itself.
    TPictureProp* pic = new TPictureProp(&list, "Picture");
};

}  // namespace

TEST_F(PictureFixture, FramesOfABitmap)
{
    std::unique_ptr<TBitmap> s = Strip();
    pic->SetGraphic(s.get());
    EXPECT_TRUE(pic->HasGraphic());
    EXPECT_TRUE(pic->IsBitmap());
    pic->SetColumns(3);
    pic->SetColumns(0);  // ignored
    EXPECT_EQ(pic->Columns(), 3);
    EXPECT_EQ(pic->FrameSize(), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(pic->FrameRect(0), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(pic->FrameRect(2), (TRect{200, 0, 300, 100}));
    // The valid indexes are 0 to 2. One outside them is no error and stands for the whole graphic.
    EXPECT_EQ(pic->FrameRect(3), (TRect{0, 0, 300, 100}));
    EXPECT_EQ(pic->FrameRect(-1), (TRect{0, 0, 300, 100}));

    // Frame 1 starts at x = 100, so the black pixel at (150, 50) of the strip lands at (50, 50) of
    // the copy.
    std::unique_ptr<TBitmap> f = pic->ExtractFrame(pic->Graphic(), 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Width(), 100);
    EXPECT_EQ(f->Pixel(0, 0), clLime);
    EXPECT_EQ(f->Pixel(50, 50), clBlack);
    EXPECT_EQ(f->Pixel(99, 99), clLime);

    // Frame 2 drawn twice its size; frame index past the end draws the whole strip.
    TBitmap out(320, 260);
    WhiteBitmap(out);
    // Each source pixel becomes 2 x 2, so the centre (50, 50) covers 110 to 111 both ways once the
    // offset of 10 is added. The pixel at x = 210 lies just outside the target and must stay
    // white.
    pic->Draw(out.Canvas(), {10, 10, 210, 210}, nullptr, false, 2);
    EXPECT_EQ(out.Pixel(10, 10), clBlue);
    EXPECT_EQ(out.Pixel(209, 209), clBlue);
    EXPECT_EQ(out.Pixel(111, 111), clBlack);
    EXPECT_EQ(out.Pixel(210, 100), clWhite);
    // The width stays 300 while the height shrinks to 30. Output columns 20 and 300 are strip
    // columns 10 and 290, in the first and the last frame.
    pic->Draw(out.Canvas(), {10, 220, 310, 250}, nullptr, false, -1);
    EXPECT_EQ(out.Pixel(20, 230), clRed);
    EXPECT_EQ(out.Pixel(300, 230), clBlue);
    SavePng(out, "picture_frames");
}

TEST_F(PictureFixture, FrameCountsNeedABitmapOrTheFastBuffer)
{
    std::unique_ptr<TBitmap> s = Strip();
    pic->SetGraphic(s.get());
    pic->SetColumns(3);
    pic->SetRows(2);
    TJPEGImage jpeg;
    jpeg.Assign(*s);
    pic->SetGraphic(&jpeg);
    // Still the counts of the bitmap that was there before this change.
    EXPECT_EQ(pic->Columns(), 3);
    EXPECT_EQ(pic->Rows(), 2);
    EXPECT_FALSE(pic->IsBitmap());
    // The counts are remembered but not applied: a JPEG without the fast buffer is one frame of
    // full size.
    EXPECT_EQ(pic->FrameSize(), (TRect{0, 0, 300, 100}));
    pic->SetGraphic(nullptr);
    // Removing the graphic resets the counts, so the JPEG set next starts from one column and
    // refuses the four asked for.
    EXPECT_EQ(pic->Columns(), 1);
    pic->SetGraphic(&jpeg);
    pic->SetColumns(4);
    EXPECT_EQ(pic->Columns(), 1);
    pic->SetFastBuffer(true);
    pic->SetColumns(4);
    EXPECT_EQ(pic->Columns(), 4);
    // 300 / 4 gives 75 pixels a frame. The full height of 100 shows that the earlier row count of
    // 2 was reset as well.
    EXPECT_EQ(pic->FrameRect(1), (TRect{75, 0, 150, 100}));
}

TEST_F(PictureFixture, MaskFollowsTheGraphicAndClipsDrawing)
{
    std::unique_ptr<TBitmap> r = Ring();
    pic->SetGraphic(r.get());
    EXPECT_FALSE(pic->Masked());
    pic->SetMaskColor(clFuchsia);
    pic->SetMasked(true);
    EXPECT_TRUE(pic->Graphic()->Transparent());
    EXPECT_EQ(static_cast<TBitmap*>(pic->Graphic())->TransparentColor(), clFuchsia);

    TBitmap out(100, 50);
    WhiteBitmap(out);
    for (bool clipMasked : {false, true}) {
        int x0 = clipMasked ? 50 : 0;
        // The 20 x 20 ring is drawn at twice its size, so the offsets 2, 10 and 20 read source
        // pixels 1, 5 and 10. Counting fuchsia over the whole target also catches a stray pixel
        // along the edge of the mask.
        pic->Draw(out.Canvas(), {x0, 0, x0 + 40, 40}, nullptr, clipMasked, -1);
        EXPECT_EQ(out.Pixel(x0 + 2, 2), clWhite) << clipMasked;
        EXPECT_EQ(out.Pixel(x0 + 10, 10), clBlack) << clipMasked;
        EXPECT_EQ(out.Pixel(x0 + 20, 20), clWhite) << clipMasked;
        EXPECT_EQ(Count(out, clFuchsia, {x0, 0, x0 + 40, 40}), 0) << clipMasked;
    }
    // A clip region left on the canvas would cut whatever is drawn next.
    EXPECT_FALSE(out.Canvas().HasClipRgn());
    SavePng(out, "picture_mask");

    // A new graphic brings its own transparency.
    TBitmap plain(4, 4);
    pic->SetGraphic(&plain);
    EXPECT_FALSE(pic->Masked());
}

TEST_F(PictureFixture, GraphicDataRoundTripsThroughTheTextFiler)
{
    std::unique_ptr<TBitmap> s = Strip();
    TJPEGImage jpeg;
    jpeg.Assign(*s);
    for (const TGraphic* g : std::initializer_list<const TGraphic*>{s.get(), &jpeg}) {
        TList l;
        auto* p = new TPictureProp(&l, "Picture");
        p->SetGraphic(g);
        if (p->IsBitmap()) {
            p->SetColumns(3);
            p->SetMaskColor(clBlue);
            p->SetMasked(true);
        }
        p->SetFastBuffer(true);
        const std::string text = Save(l);
        EXPECT_NE(text.find("  Graphic = {"), std::string::npos);
        TList back;
        auto* p2 = new TPictureProp(&back, "Picture");
        Load(back, text);
        EXPECT_EQ(Save(back), text) << g->ClassName();
        ASSERT_NE(p2->Graphic(), nullptr);
        EXPECT_EQ(p2->Graphic()->ClassName(), g->ClassName());
        EXPECT_EQ(p2->PictureWidth(), 300);
        EXPECT_EQ(p2->Columns(), p->Columns());
        EXPECT_EQ(p2->Masked(), p->Masked());
        // A document written by hand may count the frames before it gives the bitmap.
        if (p->IsBitmap()) {
            std::string early = text;
            // The line is 15 bytes long with its two leading blanks and its line end. Moved up,
            // the count arrives while there is no graphic yet, has to survive until the bitmap
            // comes, and is saved again in its usual place.
            const size_t at = early.find("  Columns = 3\r\n");
            ASSERT_NE(at, std::string::npos) << text;
            early.erase(at, 15);
            early.insert(early.find("  Graphic = {"), "  Columns = 3\r\n");
            TList l3;
            auto* p3 = new TPictureProp(&l3, "Picture");
            Load(l3, early);
            EXPECT_EQ(p3->Columns(), 3);
            EXPECT_EQ(Save(l3), text);
        }
    }
    // The data begins with the class name and a length.
    TList l;
    auto* p = new TPictureProp(&l, "Picture");
    p->SetGraphic(s.get());
    std::vector<uint8_t> d = p->GetPropValue("Graphic").AsByteArray();
    ASSERT_GT(d.size(), 12u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 8), std::string("\x07TBitmap"));
    // One length byte and seven letters fill bytes 0 to 7. The length sits in bytes 8 to 11,
    // lowest byte first, and counts what follows it, hence the 12.
    EXPECT_EQ(size_t(d[8] | d[9] << 8 | d[10] << 16 | d[11] << 24), d.size() - 12);
}

TEST_F(PictureFixture, NoGraphicWritesNothingAndEmptyDataReadsAsNone)
{
    EXPECT_EQ(Save(list), "");
    // A single zero byte is a class name of length zero and means no graphic. A complete name of
    // an unknown class ends the same way, without an error.
    pic->SetPropValue("Graphic", TVariant(Bytes(std::string(1, '\0'))));
    EXPECT_EQ(pic->Graphic(), nullptr);
    EXPECT_FALSE(pic->HasGraphic());
    pic->SetPropValue("Graphic", TVariant(Bytes(PictureData("TUnknownGraphic", "whatever"))));
    EXPECT_EQ(pic->Graphic(), nullptr);
    Load(list, "property Picture\r\n  Graphic = { }\r\nend\r\n");
    EXPECT_EQ(pic->Graphic(), nullptr);
}

TEST_F(PictureFixture, CorruptPictureDataRaisesAClearErrorAndLeavesNoGraphic)
{
    std::string bmp;
    {
        TMemoryStream s;
        Strip()->SaveToStream(s);
        bmp = s.Data();
    }
    auto le32 = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
    // The entries fail at different steps: reading the class name, reading the length, or decoding
    // the contents. The icon bytes need an explicit size because they hold zeros, which would end
    // a plain literal.
    const std::string cases[] = {
        std::string("\x09TBit"),                                        // class name cut short
        PictureData("TBitmap", ""),                                     // length missing
        PictureData("TBitmap", le32(0xFFFFFFF0) + "BM"),                // length past the data
        PictureData("TBitmap", le32(20) + bmp.substr(0, 20)),           // BMP cut short
        PictureData("TBitmap", le32(uint32_t(bmp.size())) + std::string(bmp.size(), 'x')),  // not a BMP
        PictureData("TJPEGImage", le32(6) + "\xFF\xD8\xFF\xE0\x00\x10"),  // JPEG cut short
        PictureData("TIcon", std::string("\0\0\1\0\xFF\xFF", 6)),          // icon claiming 65535 images
    };
    for (const std::string& c : cases) {
        std::unique_ptr<TBitmap> s = Strip();
        // A valid strip goes in before each bad value, so the empty picture afterwards proves that
        // a failed load drops the old graphic.
        pic->SetGraphic(s.get());
        EXPECT_THROW(pic->SetPropValue("Graphic", TVariant(Bytes(c))), Exception) << c.size();
        EXPECT_EQ(pic->Graphic(), nullptr);
        EXPECT_FALSE(pic->HasGraphic());
        EXPECT_EQ(pic->PictureWidth(), 0);
    }
    // The same through a document: the load ends with the error, the picture stays empty.
    try {
        // The bytes announce a name of nine characters and supply three. An exception of another
        // type is not caught below and fails the test.
        Load(list, "property Picture\r\n  Graphic = {\r\n    09544269 }\r\nend\r\n");
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(pic->HasGraphic());
}

TEST_F(PictureFixture, ABlackMaskColourGivenToTheBitmapIsSavedLikeAnyOther)
{
    // Black is the value a mask colour shows when nothing is stored: one the bitmap was given
    // must be stored, or the load finds the bitmap's own colour in its place.
    std::unique_ptr<TBitmap> r = Ring();
    pic->SetGraphic(r.get());
    // Had the bitmap already given black, setting black would be no change and the test would
    // prove nothing.
    ASSERT_NE(pic->MaskColor(), clBlack);
    pic->SetMaskColor(clBlack);
    pic->SetMasked(true);
    const std::string text = Save(list);
    EXPECT_NE(text.find("  MaskColor = 0\r\n"), std::string::npos);
    TList back;
    auto* p2 = new TPictureProp(&back, "Picture");
    Load(back, text);
    EXPECT_EQ(p2->MaskColor(), clBlack);
    EXPECT_EQ(static_cast<TBitmap*>(p2->Graphic())->TransparentColor(), clBlack);
    EXPECT_EQ(Save(back), text);
}

TEST_F(PictureFixture, LinkedPictures)
{
    const std::string good = OutDir() + "/picture_link.bmp", junk = OutDir() + "/picture_junk.jpg";
    Strip()->SaveToFile(good);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is linked.
    std::ofstream(junk) << "not a picture at all";

    // A framed, masked linked bitmap: the file gives the pixels, the document the rest.
    pic->SetLinkName(good);
    ASSERT_TRUE(pic->HasGraphic());
    pic->SetColumns(3);
    pic->SetMaskColor(clLime);
    pic->SetMasked(true);
    const std::string text = Save(list);
    // The braces stay empty because the pixels are read from the link again when the text is
    // loaded.
    EXPECT_NE(text.find("  Graphic = { }\r\n"), std::string::npos) << text;
    TList back;
    auto* p2 = new TPictureProp(&back, "Picture");
    Load(back, text);
    ASSERT_TRUE(p2->HasGraphic());
    EXPECT_EQ(p2->Columns(), 3);
    EXPECT_TRUE(p2->Masked());
    EXPECT_EQ(p2->MaskColor(), clLime);
    EXPECT_EQ(Save(back), text);
    // Data under a linked picture is ignored.
    p2->SetPropValue("Graphic", TVariant());
    EXPECT_TRUE(p2->HasGraphic());

    // None of these names raises an error. Each drops the graphic but keeps the link, so a later
    // save does not lose it.
    for (const std::string& bad : {OutDir() + "/no_such_picture.bmp", junk, OutDir() + "/picture_link.xyz"}) {
        pic->SetLinkName(bad);
        EXPECT_FALSE(pic->HasGraphic()) << bad;
        EXPECT_EQ(pic->LinkName(), bad);  // kept
    }
    // Without a graphic the mask settings stay as they were.
    pic->SetLinkName("");
    // 65280 is clLime. The column count is missing because it went with the graphic, unlike the
    // mask.
    EXPECT_EQ(Save(list), "property Picture\r\n  Masked = True\r\n  MaskColor = 65280\r\nend\r\n");
}

TEST_F(PictureFixture, FastBufferCopiesFramesIntoATransparencyBuffer)
{
    std::unique_ptr<TBitmap> s = Strip();
    pic->SetGraphic(s.get());
    pic->SetColumns(3);
    pic->SetFastBuffer(true);
    ASSERT_NE(pic->FastBufferObject(), nullptr);
    EXPECT_TRUE(pic->FastBufferObject()->Captured());

    TBitmap target(40, 40);
    WhiteBitmap(target);
    TAlphaBuffer alpha;
    ASSERT_TRUE(alpha.BeginPaint(&target.Canvas(), {0, 0, 40, 40}));
    // The top byte is 255 where the buffer is untouched and 0 where it was painted. Drawing frame
    // 1 must clear it inside the 20 x 20 target and nowhere else.
    EXPECT_EQ(alpha.Pixel(5, 5) >> 24, 255u);  // nothing painted yet
    pic->Draw(*alpha.Canvas(), {0, 0, 20, 20}, &alpha, false, 1);
    EXPECT_EQ(alpha.Pixel(5, 5) & 0xFFFFFF, ColorToPixel(clLime));
    EXPECT_EQ(alpha.Pixel(5, 5) >> 24, 0u);
    EXPECT_EQ(alpha.Pixel(25, 25) >> 24, 255u);
    alpha.EndPaint(0);
    EXPECT_EQ(target.Pixel(5, 5), clLime);
    EXPECT_EQ(target.Pixel(25, 25), clWhite);

    pic->SetFastBuffer(false);
    EXPECT_EQ(pic->FastBufferObject(), nullptr);
}

TEST(DummyFiler, RecordsTheDeclaredDataProcedures)
{
    TDummyFiler f;
    EXPECT_EQ(f.Stream(), nullptr);
    // An empty procedure tests as false, which tells a caller that none was declared.
    EXPECT_FALSE(f.WriteData());
    std::string seen;
    f.DefineBinaryProperty(
        "Data", [&](TStream& s) { seen.resize(size_t(s.Size())); s.ReadBuffer(seen.data(), s.Size()); },
        [](TStream& s) { s.WriteString("abc"); }, true);
    EXPECT_EQ(f.DataName(), "Data");
    EXPECT_TRUE(f.HasData());
    TMemoryStream out;
    f.WriteData()(out);
    // The writer leaves the position at the end. Without the rewind the reader, which asks for the
    // full size, would find no bytes.
    out.SetPosition(0);
    f.ReadData()(out);
    EXPECT_EQ(seen, "abc");
}
