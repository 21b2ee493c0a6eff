// Foreign metafiles: enhanced and Windows metafiles written byte by byte here, replayed onto a
// canvas and checked on pixels; malformed records end the replay cleanly.
#include "pixel_test_util.h"

#include "platform/SysUtils.h"
#include "platform/graphics/BmpFormat.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/MetafilePlayer.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// ---- writers of the two formats --------------------------------------------------------

struct TEmfWriter {
    std::string Records;
    int Count = 0;

    TEmfWriter& Rec(uint32_t type, std::initializer_list<int32_t> params)
    {
        PutLE32(Records, type);
        PutLE32(Records, uint32_t(8 + 4 * params.size()));
        for (int32_t p : params)
            PutLE32(Records, uint32_t(p));
        ++Count;
        return *this;
    }
    TEmfWriter& Raw(const std::string& record)
    {
        Records += record;
        ++Count;
        return *this;
    }
    // A picture of w x h reference pixels at 4 pixels per millimetre.
    std::string Build(int w, int h, uint16_t handles) const
    {
        std::string eof;
        for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
            PutLE32(eof, v);
        std::string s;
        PutLE32(s, 1);
        PutLE32(s, 88);
        for (int v : {0, 0, w - 1, h - 1, 0, 0, w * 25, h * 25})
            PutLE32(s, uint32_t(v));
        PutLE32(s, 0x464D4520);
        PutLE32(s, 0x10000);
        PutLE32(s, uint32_t(88 + Records.size() + eof.size()));
        PutLE32(s, uint32_t(Count + 2));
        PutLE16(s, handles);
        PutLE16(s, 0);
        for (int v : {0, 0, 0, 1000, 1000, 250, 250})
            PutLE32(s, uint32_t(v));
        return s + Records + eof;
    }
};

// EMR_EXTTEXTOUTW of text at (x, y), without advances.
std::string EmfText(int x, int y, const std::u16string& text)
{
    std::string r;
    uint32_t size = 76 + uint32_t((text.size() * 2 + 3) & ~size_t(3));
    PutLE32(r, 84);
    PutLE32(r, size);
    for (int v : {0, 0, -1, -1, 1, 0, 0, x, y, int(text.size()), 76, 0, 0, 0, -1, -1, 0})
        PutLE32(r, uint32_t(v));
    for (char16_t c : text)
        PutLE16(r, c);
    r.resize(size, '\0');
    return r;
}

// EMR_EXTCREATEFONTINDIRECTW: a font of the given height in slot ih.
std::string EmfFont(int ih, int height, const std::u16string& face)
{
    std::string r;
    PutLE32(r, 82);
    PutLE32(r, 104);
    for (int v : {ih, height, 0, 0, 0, 700})
        PutLE32(r, uint32_t(v));
    r += std::string(8, '\0');
    for (size_t i = 0; i < 32; ++i)
        PutLE16(r, i < face.size() ? face[i] : 0);
    return r;
}

struct TWmfWriter {
    std::string Records;

    TWmfWriter& Rec(uint16_t func, std::initializer_list<int16_t> params)
    {
        PutLE32(Records, uint32_t(3 + params.size()));
        PutLE16(Records, func);
        for (int16_t p : params)
            PutLE16(Records, uint16_t(p));
        return *this;
    }
    TWmfWriter& Raw(const std::string& record)
    {
        Records += record;
        return *this;
    }
    // Placeable header with the bounding box (0, 0, w, h) at inch units per inch.
    std::string Build(int16_t w, int16_t h, uint16_t inch, uint16_t objects) const
    {
        std::string s;
        PutLE32(s, 0x9AC6CDD7);
        for (int v : {0, 0, 0, int(w), int(h), int(inch)})
            PutLE16(s, uint16_t(v));
        PutLE32(s, 0);
        PutLE16(s, 0);  // checksum, not checked
        std::string body = Records;
        PutLE32(body, 3);
        PutLE16(body, 0);
        PutLE16(s, 1);
        PutLE16(s, 9);
        PutLE16(s, 0x300);
        PutLE32(s, uint32_t((18 + body.size()) / 2));
        PutLE16(s, objects);
        PutLE32(s, 0);
        PutLE16(s, 0);
        return s + body;
    }
};

// The colour of a COLORREF: red in the low byte, as TColor.
constexpr int16_t Lo(TColor c) { return int16_t(uint32_t(c) & 0xFFFF); }
constexpr int16_t Hi(TColor c) { return int16_t(uint32_t(c) >> 16); }

std::unique_ptr<TBitmap> Play(const std::string& bytes, int w, int h, TMetafilePlayResult* result = nullptr)
{
    auto b = std::make_unique<TBitmap>(w, h);
    b->Fill(0x00FFFFFF);
    TMetafilePlayResult r = PlayMetafile(bytes, b->Canvas(), {0, 0, w, h});
    if (result)
        *result = r;
    return b;
}

// Enhanced-metafile shapes used by several tests: a red rectangle without outline and a blue
// triangle (16-bit points) in a 100 x 50 picture.
TEmfWriter RedRectBlueTriangle()
{
    TEmfWriter e;
    e.Rec(39, {1, 0, int32_t(clRed), 0})     // brush 1: solid red
        .Rec(39, {2, 0, int32_t(clBlue), 0})  // brush 2: solid blue
        .Rec(37, {1})
        .Rec(37, {int32_t(0x80000008)})  // the stock null pen
        .Rec(43, {10, 10, 50, 40})
        .Rec(37, {2})
        .Rec(86, {0, 0, 0, 0, 3, 60 | (10 << 16), 90 | (10 << 16), 75 | (40 << 16)});
    return e;
}

}  // namespace

TEST(Metafile, EnhancedRecordsAreReplayedScaledIntoTheDestination)
{
    std::string emf = RedRectBlueTriangle().Build(100, 50, 3);
    TMetafilePlayResult r;
    auto b = Play(emf, 200, 100, &r);  // twice the picture's size
    EXPECT_EQ(r.Drawn, 2);
    EXPECT_FALSE(r.Malformed);
    EXPECT_EQ(b->Pixel(20, 20), clRed);
    // Without a pen a rectangle leaves out its right column and bottom row.
    EXPECT_EQ(b->Pixel(98, 78), clRed);
    EXPECT_EQ(b->Pixel(99, 79), clWhite);
    EXPECT_EQ(b->Pixel(150, 60), clBlue);  // inside the triangle
    EXPECT_EQ(b->Pixel(125, 70), clWhite);  // beside it
    // The canvas is handed back as it was: no clip, its own brush.
    EXPECT_FALSE(b->Canvas().HasClipRgn());
    EXPECT_EQ(b->Canvas().Brush.Color, clWhite);

    // The same picture through the graphic class, offset and squeezed: drawing stays inside
    // the destination.
    TMetafile m;
    m.LoadFromBytes(emf);
    TBitmap t(120, 60);
    t.Fill(0x00FFFFFF);
    t.Canvas().StretchDraw({10, 5, 110, 55}, m);
    EXPECT_EQ(t.Pixel(30, 20), clRed);
    EXPECT_EQ(t.Pixel(85, 30), clBlue);
    EXPECT_EQ(CountColor(t, clWhite, {0, 0, 120, 5}), 120 * 5);
}

TEST(Metafile, MappingModesSavedStatesAndObjects)
{
    // Anisotropic: a window of 1000 units over a viewport of 100 reference pixels, with y up.
    TEmfWriter e;
    e.Rec(17, {8})                          // MM_ANISOTROPIC
        .Rec(9, {1000, -500})               // window extent, y up
        .Rec(11, {100, 50})                 // viewport extent
        .Rec(10, {0, 500})                  // window origin: the top edge at y = 500
        .Rec(39, {1, 0, int32_t(clLime), 0})
        .Rec(39, {2, 0, int32_t(clRed), 0})
        .Rec(37, {1})
        .Rec(37, {int32_t(0x80000008)})
        .Rec(33, {})                        // save: lime selected
        .Rec(37, {2})
        .Rec(34, {-1})                      // restore: lime again
        .Rec(43, {0, 500, 500, 250})        // the upper left quarter
        .Rec(40, {2})
        .Rec(37, {2});                      // a deleted object: selecting it does nothing
    e.Rec(42, {500, 250, 1000, 0});        // the lower right quarter, still lime
    auto b = Play(e.Build(100, 50, 3), 100, 50);
    EXPECT_EQ(b->Pixel(10, 10), clLime);
    EXPECT_EQ(b->Pixel(60, 24), clWhite);
    EXPECT_EQ(b->Pixel(75, 37), clLime);  // the ellipse's centre
    EXPECT_EQ(CountColor(*b, clRed, {0, 0, 100, 50}), 0);
}

TEST(Metafile, WindowsMetafileShapesTextAndHoles)
{
    // Placeable: 2000 x 1000 units at 1000 per inch (192 x 96 pixels); the window says the same.
    TWmfWriter w;
    w.Rec(0x020B, {0, 0})                                        // window origin
        .Rec(0x020C, {1000, 2000})                               // window extent (y, x)
        .Rec(0x02FC, {0, Lo(clNavy), Hi(clNavy), 0})             // brush 0: navy
        .Rec(0x02FA, {5, 0, 0, 0, 0})                            // pen 1: null
        .Rec(0x012D, {0})
        .Rec(0x012D, {1})
        // Two nested squares in one polypolygon: the inner one is a hole (alternate filling).
        .Rec(0x0538, {2, 4, 4, 100, 100, 900, 100, 900, 900, 100, 900, 300, 300, 700, 300, 700, 700, 300, 700})
        .Rec(0x02FA, {0, 0, 0, Lo(clRed), Hi(clRed)})            // pen 2: red, one pixel
        .Rec(0x012D, {2})
        .Rec(0x0214, {500, 1000})                                // move to (1000, 500)
        .Rec(0x0213, {500, 1900})                                // line to (1900, 500)
        .Rec(0x0209, {Lo(clGreen), Hi(clGreen)})                 // text colour
        .Rec(0x0102, {1});                                       // transparent background
    std::string text;
    PutLE16(text, 2);
    text += "Hi";
    PutLE16(text, 700);  // y
    PutLE16(text, 1000); // x
    std::string rec;
    PutLE32(rec, uint32_t(3 + text.size() / 2));
    PutLE16(rec, 0x0521);
    w.Raw(rec + text);
    std::string wmf = w.Build(2000, 1000, 1000, 3);

    TMetafile m;
    m.LoadFromBytes(wmf);
    EXPECT_EQ(m.Width(), 192);
    EXPECT_EQ(m.Height(), 96);
    TBitmap b(200, 100);
    b.Fill(0x00FFFFFF);
    b.Canvas().StretchDraw({0, 0, 200, 100}, m);
    EXPECT_EQ(b.Pixel(15, 15), clNavy);
    EXPECT_EQ(b.Pixel(50, 50), clWhite);  // the hole
    EXPECT_EQ(b.Pixel(25, 50), clNavy);
    EXPECT_EQ(b.Pixel(150, 50), clRed);   // the line at y = 500 of 1000
    EXPECT_EQ(b.Pixel(195, 50), clWhite); // it ends at x = 1900 of 2000
    int inked = 0;
    for (int y = 65; y < 100; ++y)
        for (int x = 95; x < 140; ++x)
            inked += b.Pixel(x, y) != clWhite;
    EXPECT_GT(inked, 10);  // the text was drawn
    SaveTestImage(b, "metafile_wmf");
    TMemoryStream out;
    m.SaveToStream(out);
    EXPECT_EQ(out.Data(), wmf);  // kept unchanged
}

TEST(Metafile, EnhancedPictureWithTextAndCurvesForTheEye)
{
    TEmfWriter e = RedRectBlueTriangle();
    e.Rec(38, {3, 0, 3, 0, int32_t(clBlack)})      // pen 3: black, 3 units wide
        .Rec(37, {3})
        .Rec(37, {int32_t(0x80000005)})             // null brush
        .Rec(42, {5, 5, 95, 45})
        .Rec(45, {20, 15, 80, 45, 80, 30, 20, 30})  // an arc over the upper half
        .Raw(EmfFont(4, -12, u"Liberation Sans"))
        .Rec(37, {4})
        .Rec(24, {int32_t(clMaroon)})
        .Rec(22, {24})                              // TA_BASELINE
        .Rec(18, {1})
        .Raw(EmfText(12, 48, u"Metafile"));
    TMetafilePlayResult r;
    auto b = Play(e.Build(100, 50, 5), 300, 150, &r);
    EXPECT_FALSE(r.Malformed);
    EXPECT_EQ(r.Drawn, 5);
    int maroon = 0;
    for (int y = 121; y < 150; ++y)  // below the red rectangle
        for (int x = 30; x < 150; ++x) {
            TColor c = b->Pixel(x, y);
            maroon += GetRValue(c) > 60 && GetGValue(c) < 40 && GetBValue(c) < 40;
        }
    EXPECT_GT(maroon, 20);
    EXPECT_EQ(b->Pixel(15, 75), clBlack);  // the ellipse's left edge, 3 pixels wide at 3x
    SaveTestImage(*b, "metafile_emf");
}

TEST(Metafile, MalformedRecordsStopTheReplayCleanly)
{
    const std::string good = RedRectBlueTriangle().Build(100, 50, 3);
    const size_t firstRecord = 88;
    // Offset of the rectangle record (the fifth) and of the triangle (the seventh).
    const size_t rect = firstRecord + 24 + 24 + 12 + 12, tri = rect + 24 + 12;
    auto patch32 = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
        return s;
    };
    struct Case {
        const char* what;
        std::string data;
        int drawn;
    } cases[] = {
        {"size 0 after the rectangle", patch32(good, tri + 4, 0), 1},
        {"size past the end", patch32(good, tri + 4, 0x7FFFFFF0), 1},
        {"size not a multiple of four", patch32(good, tri + 4, 33), 1},
        {"absurd point count", patch32(good, tri + 24, 0x7FFFFFFF), 1},
        {"object index out of range", patch32(good, firstRecord + 8, 77), 0},
        {"select of an index out of range", patch32(good, firstRecord + 48 + 8, 3), 0},
        {"header size past the end", patch32(good, 4, 0x10000), 0},
        {"truncated in the middle", good.substr(0, tri + 10), 1},
    };
    for (const Case& c : cases) {
        TMetafilePlayResult r;
        auto b = Play(c.data, 100, 50, &r);
        EXPECT_TRUE(r.Malformed) << c.what;
        EXPECT_EQ(r.Drawn, c.drawn) << c.what;
        EXPECT_EQ(b->Pixel(20, 20), c.drawn ? clRed : clWhite) << c.what;
        EXPECT_FALSE(b->Canvas().HasClipRgn()) << c.what;
    }
    // Unknown records are skipped by their size.
    TEmfWriter u = RedRectBlueTriangle();
    u.Rec(250, {1, 2, 3}).Rec(43, {60, 30, 70, 35});
    TMetafilePlayResult r;
    Play(u.Build(100, 50, 3), 100, 50, &r);
    EXPECT_EQ(r.Drawn, 3);
    EXPECT_FALSE(r.Malformed);

    // Windows metafiles: a full object table, an index out of range, deep saving, a bad size.
    TWmfWriter full;
    for (int i = 0; i < 3; ++i)
        full.Rec(0x02FC, {0, Lo(clRed), Hi(clRed), 0});
    TWmfWriter badIndex;
    badIndex.Rec(0x02FC, {0, Lo(clRed), Hi(clRed), 0}).Rec(0x012D, {0}).Rec(0x041B, {50, 50, 0, 0}).Rec(0x012D, {9});
    TWmfWriter deep;
    for (int i = 0; i < 5000; ++i)
        deep.Rec(0x001E, {});
    TWmfWriter zero;
    zero.Rec(0x041B, {50, 50, 0, 0}).Raw(std::string("\0\0\0\0\x1b\x04", 6));
    struct WCase {
        const char* what;
        std::string data;
        int drawn;
    } wcases[] = {
        {"more objects than declared", full.Build(100, 50, 96, 2), 0},
        {"index out of range", badIndex.Build(100, 50, 96, 2), 1},
        {"saved states without end", deep.Build(100, 50, 96, 0), 0},
        {"record of size 0", zero.Build(100, 50, 96, 0), 1},
    };
    for (const WCase& c : wcases) {
        TMetafilePlayResult wr;
        Play(c.data, 100, 50, &wr);
        EXPECT_TRUE(wr.Malformed) << c.what;
        EXPECT_EQ(wr.Drawn, c.drawn) << c.what;
    }

    // Nothing drawn: the graphic shows its framed placeholder instead.
    TMetafile m;
    m.LoadFromBytes(cases[4].data);
    TBitmap p(50, 50);
    p.Fill(0x00FFFFFF);
    p.Canvas().StretchDraw({0, 0, 50, 50}, m);
    EXPECT_NE(p.Pixel(0, 0), clWhite);
    EXPECT_NE(p.Pixel(25, 25), clWhite);  // the cross
}
