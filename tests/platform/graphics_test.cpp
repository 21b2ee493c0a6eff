// Picture classes: round trips, and bad data that must fail cleanly and cheaply.
#include "pixel_test_util.h"

#include "platform/SysUtils.h"
#include "platform/graphics/BmpFormat.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

namespace {

// Builds the headers only: 14 bytes of file header and 40 of image header, so pixels start at
// offset 54. dataBytes goes into the declared file size and nowhere else, which lets a caller
// announce more data than it appends.
std::string BmpHeader(int32_t w, int32_t h, uint16_t bpp, uint32_t dataBytes)
{
    std::string s = "BM";
    PutLE32(s, 54 + dataBytes);
    PutLE32(s, 0);
    PutLE32(s, 54);
    PutLE32(s, 40);
    PutLE32(s, uint32_t(w));
    PutLE32(s, uint32_t(h));
    PutLE16(s, 1);
    PutLE16(s, bpp);
    // Six zero fields finish the image header; the first of them, compression 0, means plain
    // uncompressed pixels.
    for (int i = 0; i < 6; ++i)
        PutLE32(s, 0);
    return s;
}

// A 6-byte directory and one 16-byte entry put the image at offset 22. declaredSize is separate
// from dib.size() so that a test can make the entry lie about the image's length. In this format a
// width or height byte of 0 stands for 256.
std::string IcoFile(uint8_t w, uint8_t h, uint32_t declaredSize, const std::string& dib)
{
    std::string s;
    PutLE16(s, 0);
    PutLE16(s, 1);
    PutLE16(s, 1);
    s += char(w);
    s += char(h);
    s += std::string(2, '\0');
    PutLE16(s, 1);
    PutLE16(s, 32);
    PutLE32(s, declaredSize);
    PutLE32(s, 22);
    return s + dib;
}

}  // namespace

TEST(Graphics, BitmapRoundTripsThroughItsFileForm)
{
    TBitmap b(3, 2);
    b.SetPixel(0, 0, clRed);
    b.SetPixel(2, 1, RGB(1, 2, 3));
    TMemoryStream s;
    b.SaveToStream(s);
    // Saving leaves the position at the end, so the stream has to be rewound before loading.
    s.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(s);
    EXPECT_EQ(c.Width(), 3);
    EXPECT_EQ(c.Pixel(0, 0), clRed);
    EXPECT_EQ(c.Pixel(2, 1), RGB(1, 2, 3));
    // Loading must consume exactly the bitmap's own bytes, or data stored after it in the same
    // stream would be misread.
    EXPECT_EQ(s.Position(), s.Size());
    TBitmap empty;
    TMemoryStream e;
    empty.SaveToStream(e);
    e.SetPosition(0);
    // The target starts with 5 x 5 pixels to show that loading an empty bitmap replaces the old
    // content.
    TBitmap d(5, 5);
    d.LoadFromStream(e);
    EXPECT_TRUE(d.Empty());
}

TEST(Graphics, BadBitmapDataFailsWithoutHugeAllocations)
{
    // The sizes are lies that must be caught before memory is reserved: 65535 x 65535 at four
    // bytes a pixel is about 17 GB, yet only 16 bytes follow. 2000000000 x 4 no longer fits in 32
    // bits. In the truncated case a row takes 12 bytes, so four rows need 48 and only 10 are
    // present.
    struct Case { const char* what; std::string data; } cases[] = {
        {"truncated header", BmpHeader(4, 4, 24, 64).substr(0, 30)},
        {"truncated pixels", BmpHeader(4, 4, 24, 64) + std::string(10, 'x')},
        {"65535 x 65535", BmpHeader(65535, 65535, 32, 16) + std::string(16, 'x')},
        {"huge width, tiny height", BmpHeader(2000000000, 1, 32, 16) + std::string(16, 'x')},
        {"zero width", BmpHeader(0, 5, 24, 0)},
        {"bad depth", BmpHeader(2, 2, 7, 16) + std::string(16, 'x')},
        {"no signature", "XX" + BmpHeader(2, 2, 24, 16).substr(2) + std::string(16, 'x')},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        TMemoryStream s(c.data);
        // Starts with pixels, so the check for Empty proves that a failed load also drops the old
        // picture.
        TBitmap b(2, 2);
        EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic) << c.what;
        EXPECT_TRUE(b.Empty()) << c.what;
    }
    EXPECT_THROW(TBitmap(MaxBitmapSide + 1, 1), EInvalidGraphic);
}

TEST(Graphics, IconsReadTheirImageAndMask)
{
    // The image is 40 header bytes, 16 of colour and 8 of mask, 64 in all. Its height is 4 for a 2
    // x 2 icon because colour and mask rows are counted together.
    std::string dib;
    PutLE32(dib, 40);
    PutLE32(dib, 2);
    PutLE32(dib, 4);  // colour rows and mask rows
    PutLE16(dib, 1);
    PutLE16(dib, 32);
    for (int i = 0; i < 6; ++i)
        PutLE32(dib, 0);
    for (int i = 0; i < 4; ++i)
        PutLE32(dib, 0x000000FF);  // blue, no alpha of its own
    // Mask bits run from the high bit down, so 0x40 marks the second pixel. Rows are stored bottom
    // up, which makes this row ScanLine(1).
    PutLE32(dib, 0x00000040);       // mask row 0 (bottom): second pixel transparent
    PutLE32(dib, 0);
    TIcon icon;
    TMemoryStream s(IcoFile(2, 2, uint32_t(dib.size()), dib));
    icon.LoadFromStream(s);
    EXPECT_EQ(icon.Width(), 2);
    // No colour pixel carries alpha, so opacity comes from the mask: unmasked pixels become fully
    // opaque.
    EXPECT_EQ(icon.Image().ScanLine(1)[0], 0xFF0000FFu);
    EXPECT_EQ(icon.Image().ScanLine(1)[1] >> 24, 0u);
    TMemoryStream out;
    icon.SaveToStream(out);
    EXPECT_EQ(out.Data(), IcoFile(2, 2, uint32_t(dib.size()), dib));

    // The second case declares 100 bytes where 64 follow. The fourth keeps its declared 40 bytes
    // correct, so only the dimensions can get it refused.
    struct Case { const char* what; std::string data; } bad[] = {
        {"truncated directory", IcoFile(2, 2, 100, "").substr(0, 12)},
        {"image past the end", IcoFile(2, 2, 100, dib)},
        {"size 0 x 0 in the header", IcoFile(2, 2, uint32_t(dib.size()), dib.substr(0, 4) + std::string(8, '\0') + dib.substr(12))},
        {"65535 x 65535 image", IcoFile(0, 0, 40, [] { std::string d; PutLE32(d, 40); PutLE32(d, 65535); PutLE32(d, 131070); PutLE16(d, 1); PutLE16(d, 32); d += std::string(24, '\0'); return d; }())},
        {"not an icon", "hello, world"},
    };
    for (const auto& c : bad) {
        TMemoryStream in(c.data);
        TIcon i;
        EXPECT_THROW(i.LoadFromStream(in), EInvalidGraphic) << c.what;
    }
}

TEST(Graphics, IconsReadPngCompressedImages)
{
    TBitmap src(3, 2);
    // The alpha format is set before saving so that the half-transparent pixel is kept in the PNG.
    src.SetAlphaFormat(afDefined);
    src.Fill(0xFF00FF00u);           // opaque green
    src.ScanLine(0)[1] = 0x80FF0000u;  // half-transparent red
    std::string path = SaveTestImage(src, "icon_png_source");
    std::string png;
    {
        TFileStream f(path, TFileMode::fmOpenRead);
        png.resize(size_t(f.Size()));
        f.ReadBuffer(png.data(), int64_t(png.size()));
    }
    ASSERT_EQ(png.substr(1, 3), "PNG");
    TIcon icon;
    TMemoryStream s(IcoFile(3, 2, uint32_t(png.size()), png));
    icon.LoadFromStream(s);
    ASSERT_EQ(icon.Width(), 3);
    ASSERT_EQ(icon.Height(), 2);
    // Here transparency comes from the PNG's own alpha channel, with no separate mask.
    EXPECT_EQ(icon.Image().ScanLine(1)[2], 0xFF00FF00u);
    EXPECT_EQ(icon.Image().ScanLine(0)[1], 0x80FF0000u);
    TMemoryStream out;
    icon.SaveToStream(out);
    EXPECT_EQ(out.Data(), IcoFile(3, 2, uint32_t(png.size()), png));  // written back unchanged

    size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string damaged = png;
    // The chunk data starts 4 bytes after the found name. Starting at 6 skips the two-byte zlib
    // header, so the damage hits the compressed data itself.
    for (size_t i = idat + 6; i < idat + 12 && i < damaged.size(); ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    std::string huge = png;
    // Width starts at byte 16 and height at byte 20, high byte first, so the two 0x7F bytes make
    // each value at least 0x7F7F0000.
    huge[16] = huge[17] = huge[20] = huge[21] = char(0x7F);  // 2 billion x 2 billion in the header
    struct Case { const char* what; std::string data; } bad[] = {
        {"damaged image data", damaged},
        {"size beyond the limits", huge},
        {"truncated after the header", png.substr(0, 40)},
        {"signature only", png.substr(0, 8)},
    };
    for (const auto& c : bad) {
        // The directory states the damaged data's true length, so the refusal has to come from
        // reading the PNG.
        TMemoryStream in(IcoFile(3, 2, uint32_t(c.data.size()), c.data));
        TIcon i;
        EXPECT_THROW(i.LoadFromStream(in), EInvalidGraphic) << c.what;
        EXPECT_TRUE(i.Empty()) << c.what;
    }
}

TEST(Graphics, JpegEncodesDecodesAndRejectsBadData)
{
    TBitmap b(16, 8);
    b.Canvas().Brush.Color = clRed;
    b.Canvas().FillRect({0, 0, 16, 8});
    TJPEGImage jpg;
    jpg.Assign(b, 95);
    ASSERT_EQ(jpg.Width(), 16);
    TColor c = jpg.Image().Pixel(8, 4);
    // JPEG is lossy, so the red is checked within a margin instead of exactly.
    EXPECT_GT(GetRValue(c), 230);
    EXPECT_LT(GetGValue(c), 30);
    const std::string good = jpg.Bytes();
    std::string huge = good;
    // The frame header's height and width (SOF0) made 65535 x 65535.
    size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the two marker bytes come a two-byte length and one byte of precision, so height is at
    // +5 and +6 and width at +7 and +8.
    huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = char(0xFF);
    std::string zero = good;
    zero[sof + 5] = zero[sof + 6] = zero[sof + 7] = zero[sof + 8] = 0;
    struct Case { const char* what; std::string data; } bad[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"65535 x 65535", huge},
        {"0 x 0", zero},
        {"not a JPEG", "GIF89a...."},
    };
    for (const auto& k : bad) {
        TJPEGImage j;
        EXPECT_THROW(j.LoadFromBytes(k.data), EInvalidGraphic) << k.what;
        EXPECT_TRUE(j.Empty()) << k.what;
    }
    TJPEGImage empty;
    // No bytes at all mean an empty picture, not an error, unlike the damaged inputs above.
    empty.LoadFromBytes("");
    EXPECT_TRUE(empty.Empty());
}

TEST(Graphics, MetafileKeepsForeignBytesAndReplaysRecordings)
{
    TMetafile m;
    m.SetSize(20, 10);
    {
        // The recording canvas goes out of scope before m is drawn, which ends the recording.
        TMetafileCanvas mc(m);
        mc.Canvas().Brush.Color = clRed;
        mc.Canvas().FillRect({0, 0, 10, 10});
    }
    TBitmap b(40, 20);
    b.Fill(0x00FFFFFF);
    // Doubling turns the red square of 10 units into 20 pixels, so x = 15 falls inside it and x =
    // 25 outside.
    b.Canvas().StretchDraw({0, 0, 40, 20}, m);  // scaled twice
    EXPECT_EQ(b.Pixel(15, 15), clRed);
    EXPECT_EQ(b.Pixel(25, 15), clWhite);

    std::string emf;
    PutLE32(emf, 1);
    PutLE32(emf, 88);
    // The last four values are the frame in hundredths of a millimetre: 25.4 x 12.7 mm is 1 x 0.5
    // inch, or 96 x 48 pixels at 96 per inch.
    for (int v : {0, 0, 100, 100, 0, 0, 2540, 1270})
        PutLE32(emf, uint32_t(v));
    PutLE32(emf, 0x464D4520);
    emf += std::string(44, '\0');
    TMetafile f;
    f.LoadFromBytes(emf);
    EXPECT_EQ(f.Width(), 96);
    EXPECT_EQ(f.Height(), 48);
    TMemoryStream out;
    f.SaveToStream(out);
    EXPECT_EQ(out.Data(), emf);
    TBitmap p(30, 20);
    p.Fill(0x00FFFFFF);
    // The file is a bare 88-byte header with no drawing records, so there is nothing to replay and
    // the frame is drawn instead.
    p.Canvas().StretchDraw({0, 0, 30, 20}, f);  // the placeholder frame
    EXPECT_NE(p.Pixel(0, 0), clWhite);
    EXPECT_THROW(TMetafile().LoadFromBytes("garbage bytes here"), EInvalidGraphic);
}

TEST(Graphics, PictureDataRoundTripsAndSkipsUnknownClasses)
{
    TBitmap b(2, 2);
    b.SetPixel(1, 1, clLime);
    TPicture pic;
    int changes = 0;
    pic.OnChange = [&](TPicture*) { ++changes; };
    pic.SetGraphic(&b);
    EXPECT_EQ(changes, 1);
    TMemoryStream s;
    pic.WriteData(s);
    // The data opens with the class name behind a length byte: 7, then the seven letters of
    // TBitmap.
    EXPECT_EQ(s.Data().substr(0, 8), std::string("\x07TBitmap"));
    s.SetPosition(0);
    TPicture back;
    back.ReadData(s);
    ASSERT_TRUE(back.Graphic());
    EXPECT_EQ(back.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(static_cast<TBitmap*>(back.Graphic())->Pixel(1, 1), clLime);

    TMemoryStream unknown(std::string("\x09TPNGImage") + "whatever");
    // An unknown class is not an error, but it does clear the bitmap that back held.
    back.ReadData(unknown);
    EXPECT_FALSE(back.Graphic());
    TMemoryStream none(std::string(1, '\0'));
    back.ReadData(none);
    EXPECT_FALSE(back.Graphic());
    std::string lying = std::string("\x07TBitmap");
    // The four bytes after the class name are the length of the graphic's data, here 4294967280
    // with two bytes following.
    PutLE32(lying, 0xFFFFFFF0u);  // a length far beyond the data
    TMemoryStream bad(lying + "BM");
    EXPECT_THROW(back.ReadData(bad), EInvalidGraphic);
    EXPECT_FALSE(back.Graphic());
}

TEST(Graphics, LinkedFilesThatAreMissingOrNotImagesGiveNoGraphic)
{
    std::string dir = VELA_TEST_OUT;
    std::string notImage = dir + "/not_an_image.bmp";
    TMemoryStream("this is text").SaveToFile(notImage);
    TPicture pic;
    // Content that is no image and a file that cannot be opened raise different exceptions, so a
    // caller can tell them apart.
    EXPECT_THROW(pic.LoadFromFile(notImage), EInvalidGraphic);
    EXPECT_FALSE(pic.Graphic());
    EXPECT_THROW(pic.LoadFromFile(dir + "/missing.bmp"), EFOpenError);
    EXPECT_FALSE(pic.Graphic());
}
