// Translucent painting through the alpha buffer, checked on pixels.
#include "VelaAlpha/AlphaBuffer.h"

#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The directory is made on demand, so a test can run alone in a fresh build tree. The picture is
// for looking at; the tests judge the bitmap in memory.
void Save(const TBitmap& b, const std::string& name)
{
    std::filesystem::create_directories(VELA_TEST_OUT);
    SaveBitmapAsPng(b, std::string(VELA_TEST_OUT) + "/" + name + ".png");
}

// A 40 x 20 target: left half blue, right half white.
std::unique_ptr<TBitmap> Target()
{
    // The two halves give every blend two different backgrounds, so one painted square shows both
    // a changing blue channel and a changing green one.
    auto b = std::make_unique<TBitmap>(40, 20);
    b->Canvas().Brush.Color = clBlue;
    b->Canvas().FillRect({0, 0, 20, 20});
    b->Canvas().Brush.Color = clWhite;
    b->Canvas().FillRect({20, 0, 40, 20});
    return b;
}

// Paints a red square (10..30, 5..15) through the buffer at the given transparency.
bool PaintRedSquare(TAlphaBuffer& buf, TBitmap& target, int transparency, const TRect& area = {0, 0, 40, 20})
{
    // A refused BeginPaint and a failing EndPaint both come back as false, so a caller that
    // expects false has to look at Painting() as well to see where the buffer stands.
    if (!buf.BeginPaint(&target.Canvas(), area))
        return false;
    TCanvas* c = buf.Canvas();
    c->Brush.Color = clRed;
    // The buffer's canvas has its origin at the area's top left corner. With the area {5, 0, 40,
    // 20} the square is drawn at 5..25 in the buffer and lands at 10..30 in the target.
    c->FillRect(OffsetRect({10, 5, 30, 15}, -area.Left, -area.Top));
    return buf.EndPaint(transparency);
}

}  // namespace

TEST(AlphaBuffer, TransparencyZeroReplacesPaintedPixelsOnly)
{
    auto t = Target();
    TAlphaBuffer buf;
    ASSERT_TRUE(PaintRedSquare(buf, *t, 0));
    EXPECT_EQ(t->Pixel(10, 5), clRed);
    // Right and bottom edges are exclusive, so (29, 14) is the last red pixel and x = 30 is the
    // first one outside.
    EXPECT_EQ(t->Pixel(29, 14), clRed);
    EXPECT_EQ(t->Pixel(9, 5), clBlue);    // not painted: unchanged
    EXPECT_EQ(t->Pixel(30, 5), clWhite);
    EXPECT_FALSE(buf.Painting());
    Save(*t, "alpha_t0");
}

TEST(AlphaBuffer, TransparencyFiftyMovesHalfway)
{
    auto t = Target();
    TAlphaBuffer buf;
    ASSERT_TRUE(PaintRedSquare(buf, *t, 50));
    // o = 127, w = 32639: red 0 -> 255 gives 127; blue 255 -> 0 gives 128.
    EXPECT_EQ(t->Pixel(12, 8), RGB(127, 0, 128));
    // Over white the red channel already stands at 255 and stays. Green and blue go from 255
    // towards 0 and stop at 128, since the step of -126.998 rounds to -127.
    EXPECT_EQ(t->Pixel(25, 8), RGB(255, 128, 128));
    EXPECT_EQ(t->Pixel(5, 8), clBlue);
    // Pixel() gives the colour, so the top byte is read from the raw scan line. Blending must not
    // carry the buffer's own transparency into it.
    EXPECT_EQ(t->ScanLine(8)[12] >> 24, 0xFFu);  // the target stays opaque
    Save(*t, "alpha_t50");
}

TEST(AlphaBuffer, TransparencyHundredLeavesTheTargetAlone)
{
    auto t = Target();
    TAlphaBuffer buf;
    // The opacity becomes 255 * 0 / 100 = 0, so no pixel changes. That still counts as success and
    // ends the painting.
    EXPECT_TRUE(PaintRedSquare(buf, *t, 100));
    EXPECT_EQ(t->Pixel(12, 8), clBlue);
    EXPECT_FALSE(buf.Painting());
}

TEST(AlphaBuffer, NegativeTransparencyAnswersFalseAndEndsPainting)
{
    auto t = Target();
    TAlphaBuffer buf;
    // BeginPaint succeeds here, so the false comes from EndPaint. It refuses the value but still
    // closes the session, which keeps the buffer usable.
    EXPECT_FALSE(PaintRedSquare(buf, *t, -1));
    EXPECT_FALSE(buf.Painting());
    EXPECT_EQ(t->Pixel(12, 8), clBlue);
    EXPECT_FALSE(buf.EndPaint(0));  // not painting
}

TEST(AlphaBuffer, BusyBufferAndEmptyRectangleRefuse)
{
    auto t = Target();
    TAlphaBuffer buf;
    // Left and right are both 5, so the rectangle has no width although it has a height.
    EXPECT_FALSE(buf.BeginPaint(&t->Canvas(), {5, 5, 5, 10}));
    EXPECT_FALSE(buf.BeginPaint(nullptr, {0, 0, 10, 10}));
    ASSERT_TRUE(buf.BeginPaint(&t->Canvas(), {0, 0, 10, 10}));
    EXPECT_FALSE(buf.BeginPaint(&t->Canvas(), {0, 0, 10, 10}));
    // Capture would overwrite the pixels being painted, so a busy buffer refuses it just as it
    // refuses a second BeginPaint.
    EXPECT_FALSE(buf.Capture(t.get(), nullptr, nullptr));
    EXPECT_TRUE(buf.EndPaint(0));
    EXPECT_TRUE(buf.BeginPaint(&t->Canvas(), {0, 0, 10, 10}));  // idle again
    buf.EndPaint(0);
}

TEST(AlphaBuffer, BufferIsFilledAsNotPaintedAndOnlyGrows)
{
    auto t = Target();
    TAlphaBuffer buf;
    ASSERT_TRUE(buf.BeginPaint(&t->Canvas(), {0, 0, 30, 10}));
    // Pixel() of a buffer carries T in its top byte: 0xFF for unpainted, 0 for fully painted. The
    // rows given to AlphaBlendRow hold opacity there, the other way round.
    EXPECT_EQ(buf.Pixel(3, 3), 0xFF000000u);
    buf.Canvas()->Brush.Color = RGB(1, 2, 3);
    buf.Canvas()->FillRect({0, 0, 2, 1});
    EXPECT_EQ(buf.Pixel(1, 0), 0x00010203u);  // painted: T = 0
    buf.EndPaint(0);
    // This area is narrower but taller than the first. Each dimension keeps its maximum, 30 from
    // the first call and 20 from the second, and the stride is 30 * 4 = 120 bytes.
    ASSERT_TRUE(buf.BeginPaint(&t->Canvas(), {0, 0, 10, 20}));
    EXPECT_EQ(buf.Width(), 30);
    EXPECT_EQ(buf.Height(), 20);
    EXPECT_EQ(buf.Stride(), 120);
    // This pixel held 0x00010203 in the first session. Without a refill the old colour would be
    // blended again as if newly painted.
    EXPECT_EQ(buf.Pixel(1, 0), 0xFF000000u);  // refilled
    buf.EndPaint(100);
}

TEST(AlphaBuffer, AreaOffsetAndTargetClipAreHonoured)
{
    auto t = Target();
    // The clip covers the blue half, so of the square's 10..30 just 10..20 may reach the target.
    TRegion clip = CreateRectRgn(0, 0, 20, 20);
    t->Canvas().SelectClipRgn(&clip);
    TAlphaBuffer buf;
    ASSERT_TRUE(PaintRedSquare(buf, *t, 0, {5, 0, 40, 20}));
    EXPECT_EQ(t->Pixel(12, 8), clRed);
    EXPECT_EQ(t->Pixel(25, 8), clWhite);  // outside the target's clip
}

TEST(AlphaBuffer, NestedBufferBlendsIntoItsParent)
{
    auto t = Target();
    TAlphaBuffer outer;
    ASSERT_TRUE(outer.BeginPaint(&t->Canvas(), {0, 0, 40, 20}));
    // The inner buffer paints over the busy outer one; over unpainted pixels with full opacity
    // it copies itself, elsewhere it blends.
    outer.Canvas()->Brush.Color = clLime;
    outer.Canvas()->FillRect({0, 0, 15, 20});
    // The inner buffer is told its parent, because the pixels it writes must keep the outer
    // buffer's T marks for the later blend. It also has to end before the outer one does.
    TAlphaBuffer inner(&outer);
    ASSERT_TRUE(inner.BeginPaint(outer.Canvas(), outer.Area()));
    inner.Canvas()->Brush.Color = clRed;
    inner.Canvas()->FillRect({10, 5, 30, 15});
    ASSERT_TRUE(inner.EndPaint(0));
    EXPECT_EQ(outer.Pixel(25, 8), 0x00FF0000u);  // copied, T = 0
    EXPECT_EQ(outer.Pixel(12, 8), 0x00FF0000u);  // replaced lime
    EXPECT_EQ(outer.Pixel(35, 8), 0xFF000000u);  // still unpainted
    // The halving happens here, once, for what both buffers painted. At x = 5 lime over blue gives
    // green 127 and blue 128; at x = 35 nothing was painted, so white stays.
    ASSERT_TRUE(outer.EndPaint(50));
    EXPECT_EQ(t->Pixel(25, 8), RGB(255, 128, 128));
    EXPECT_EQ(t->Pixel(5, 8), RGB(0, 127, 128));
    EXPECT_EQ(t->Pixel(35, 8), clWhite);
    Save(*t, "alpha_nested");
}

TEST(AlphaBuffer, HalfOpaqueOverUnpaintedNestedPixelKeepsPartialMarker)
{
    auto t = Target();
    TAlphaBuffer outer;
    ASSERT_TRUE(outer.BeginPaint(&t->Canvas(), {0, 0, 40, 20}));
    TAlphaBuffer inner(&outer);
    ASSERT_TRUE(inner.BeginPaint(outer.Canvas(), outer.Area()));
    inner.Canvas()->Brush.Color = clRed;
    inner.Canvas()->FillRect({0, 0, 1, 1});
    // In the blend rule v = 255 - 128 = 127 equals o, so the weight w is 65536, a full step to
    // red. The black under an unpainted pixel therefore never darkens the result.
    ASSERT_TRUE(inner.EndPaint(50));
    // o = 127 over T = 255: t = 128, and the colour is the source's.
    EXPECT_EQ(outer.Pixel(0, 0), 0x80FF0000u);
    // Transparency 0 leaves the stored opacity as it is, so the 127 from the inner blend is
    // applied once and not halved again.
    outer.EndPaint(0);
    // Blended at o = 127 onto blue: halfway.
    EXPECT_EQ(t->Pixel(0, 0), RGB(127, 0, 128));
}

TEST(AlphaBuffer, ScaledCopyDoublesEachSourcePixel)
{
    TBitmap pic(50, 50);
    // The largest value is 49 * 5 = 245, which fits a byte, so each source pixel has a colour of
    // its own and a copy from the wrong place shows.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            pic.SetPixel(x, y, RGB(uint8_t(x * 5), uint8_t(y * 5), 0));
    TAlphaBuffer fast;
    ASSERT_TRUE(fast.Capture(&pic, nullptr, nullptr));
    EXPECT_EQ(fast.Width(), 50);
    auto t = std::make_unique<TBitmap>(120, 120);
    TAlphaBuffer dest;
    ASSERT_TRUE(dest.BeginPaint(&t->Canvas(), {0, 0, 120, 120}));
    // A source of 50 pixels is stretched over 100, so targets 10 and 11 both read source 0, and
    // 109 reads source 49.
    ASSERT_TRUE(fast.CopyTo(dest, {10, 10, 110, 110}, {0, 0, 50, 50}));
    for (int y = 10; y < 110; ++y)
        for (int x = 10; x < 110; ++x)
            ASSERT_EQ(dest.Pixel(x, y), ((fast.Pixel((x - 10) / 2, (y - 10) / 2)))) << x << "," << y;
    EXPECT_EQ(dest.Pixel(5, 5), 0xFF000000u);
    // The source's right edge of 51 lies past the width of 50. That is an error, while a
    // destination wholly outside the buffer is merely an empty copy and succeeds.
    EXPECT_FALSE(fast.CopyTo(dest, {0, 0, 10, 10}, {40, 40, 51, 50}));  // source outside
    EXPECT_TRUE(fast.CopyTo(dest, {200, 200, 300, 300}, {0, 0, 50, 50}));  // nothing to copy
    dest.EndPaint(0);
    EXPECT_EQ(t->Pixel(10 + 2 * 7 + 1, 10 + 2 * 3), RGB(35, 15, 0));
    Save(*t, "alpha_copy_2x");
}

TEST(AlphaBuffer, CaptureOfTransparentBitmapLeavesItsKeyUnpainted)
{
    TBitmap pic(4, 1);
    pic.SetPixel(0, 0, clRed);
    pic.SetPixel(1, 0, clWhite);
    pic.SetTransparentColor(clWhite);
    pic.SetTransparent(true);
    TAlphaBuffer fast;
    ASSERT_TRUE(fast.Capture(&pic, nullptr, nullptr));
    EXPECT_EQ(fast.Pixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(fast.Pixel(1, 0) >> 24, 0xFFu);
    // A null bitmap is accepted and empties the buffer, dropping the earlier capture.
    ASSERT_TRUE(fast.Capture(nullptr, nullptr, nullptr));
    EXPECT_EQ(fast.Width(), 0);
    EXPECT_FALSE(fast.Captured());
}

namespace {

// The blend rule written out plainly, division and all.
uint32_t ReferenceBlend(uint32_t s, uint32_t d, int transparency)
{
    // Both arguments hold opacity in the top byte, and the rule is written in T = 255 - opacity.
    uint32_t st = 255 - (s >> 24), dt = 255 - (d >> 24);  // T bytes
    int o = 255 - int(st);
    if (o == 0)
        return d;
    // The division truncates, so opacity 1 at transparency 50 becomes 0. The second zero check
    // catches this: over an unpainted pixel t would be 255, v would be 0, and the division below
    // would fail.
    if (transparency > 0)
        o = o * (100 - transparency) / 100;
    if (o == 0)
        return d;
    int a = int(dt);
    if (o == 255 && a == 255)
        return s;
    // These two lines give (255 - o) * a / 255, rounded, without dividing. With o at least 1, t is
    // at most 254, so v is at least 1.
    int u = (255 - o) * a + 128;
    int t = ((u >> 8) + u) >> 8;
    int v = 255 - t;
    // The weight is 16.16 fixed point, rounded by adding half the divisor. Since v is not less
    // than o, it does not exceed 65536.
    int w = ((o << 16) + v / 2) / v;
    uint32_t out = uint32_t(255 - t) << 24;
    for (int shift : {0, 8, 16}) {
        int sc = int((s >> shift) & 0xFF), dc = int((d >> shift) & 0xFF);
        // Adding 32768 rounds to nearest, also for a falling channel: from 255 to 0 with w = 32639
        // the step is -127, leaving 128.
        out |= uint32_t((dc + (((sc - dc) * w + 32768) >> 16)) & 0xFF) << shift;
    }
    return out;
}

}  // namespace

TEST(AlphaBuffer, FastBlendMatchesTheRuleExactly)
{
    // Rows long enough for the vector paths, covering every opacity against assorted colours
    // over opaque, partly painted and unpainted destinations.
    const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x00FF00, 0x123456, 0xFEDCBA, 0x7F8081, 0x01FF02};
    const uint32_t destAlpha[] = {0xFF, 0x00, 0x80, 0x01};
    for (int transparency : {0, 1, 33, 50, 99}) {
        for (uint32_t da : destAlpha)
            for (uint32_t sc : colours)
                for (uint32_t dc : colours) {
                    // Each row holds all 256 opacities for one pair of colours. The expected
                    // values are computed first, because AlphaBlendRow overwrites dst.
                    std::vector<uint32_t> src(256), dst(256), want(256);
                    for (uint32_t o = 0; o < 256; ++o) {
                        src[o] = (o << 24) | sc;
                        dst[o] = (da << 24) | dc;
                        want[o] = ReferenceBlend(src[o], dst[o], transparency);
                    }
                    AlphaBlendRow(src.data(), dst.data(), 256, transparency);
                    for (int i = 0; i < 256; ++i)
                        ASSERT_EQ(dst[i], want[i]) << "o " << i << " transparency " << transparency << " dest alpha " << da
                                                   << " colours " << sc << " " << dc;
                }
    }
}

TEST(AlphaBuffer, MixedRowsMatchTheRuleAcrossBlocks)
{
    // Rows of assorted lengths whose pixels mix painted, partly painted and unpainted sources
    // over opaque, partly painted and unpainted destinations, with long unpainted stretches and
    // lone non-opaque destination pixels among opaque ones.
    uint32_t seed = 12345;
    // A generator with a fixed seed makes a failing row come back on the next run. The low bits of
    // such a sequence repeat quickly, so they are shifted out.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // 127, 128 and 129 end just before, on and just after a boundary; 300 and 1000 are long enough
    // to contain the unpainted stretches.
    for (int len : {1, 7, 127, 128, 129, 300, 1000}) {
        for (int transparency : {0, 50, 73}) {
            const size_t n = size_t(len);
            std::vector<uint32_t> src(n), dst(n), want(n);
            for (int i = 0; i < len; ++i) {
                uint32_t r = next();
                // Pixels 0..149 are mixed: about a quarter unpainted, a quarter opaque, the rest
                // arbitrary. Pixels 150..299 are all unpainted, and the pattern repeats.
                uint32_t so = (i / 150) % 2 ? 0 : (r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : r & 0xFF);
                // About one pixel in 37 gets an arbitrary opacity, taken from higher bits of r
                // than the source's, so the two do not move together.
                uint32_t da = r % 37 == 0 ? (r >> 8) & 0xFF : 0xFF;  // mostly opaque
                src[size_t(i)] = (so << 24) | (next() & 0xFFFFFF);
                dst[size_t(i)] = (da << 24) | (next() & 0xFFFFFF);
                want[size_t(i)] = ReferenceBlend(src[size_t(i)], dst[size_t(i)], transparency);
            }
            AlphaBlendRow(src.data(), dst.data(), len, transparency);
            for (int i = 0; i < len; ++i)
                ASSERT_EQ(dst[size_t(i)], want[size_t(i)]) << "length " << len << " pixel " << i << " transparency " << transparency;
        }
    }
}
