// The picture shape: sizing to a frame, frames, translucency through the alpha buffer, the fast
// buffer, the placeholder of an empty picture, link points, and pictures pasted from other
// programs.
#include "../GoldenImage.h"
#include "../VelaBase/PanelTestUtil.h"

#include "VelaBase/Clone.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Picture.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "VelaProps/PictureProp.h"
#include "platform/Clipboard.h"
#include "platform/Graphics.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

// The fixtures: a 48 x 16 strip of three frames on white (a red square, a green disc, a blue
// triangle), a 48 x 32 JPEG, a 32 x 32 icon with alpha and a 48 x 32 enhanced metafile.
std::unique_ptr<TGraphic> Fixture(const std::string& name)
{
    TPicture p;
    p.LoadFromFile(std::string(VELA_TEST_DATA) + "/pictures/" + name);
    return p.Graphic() ? p.Graphic()->Clone() : nullptr;
}

std::string FileBytes(const std::string& name)
{
    TMemoryStream m;
    m.LoadFromFile(std::string(VELA_TEST_DATA) + "/pictures/" + name);
    return m.Data();
}

std::unique_ptr<TBitmap> SolidBitmap(int w, int h, TColor c)
{
    auto b = std::make_unique<TBitmap>(w, h);
    b->Canvas().Brush.Color = c;
    b->Canvas().FillRect({0, 0, w, h});
    return b;
}

// A graphic whose header claims any size, drawing nothing.
class THugeGraphic : public TGraphic {
public:
    THugeGraphic(int w, int h) : FW(w), FH(h) {}
    std::string ClassName() const override { return "TMetafile"; }
    int Width() const override { return FW; }
    int Height() const override { return FH; }
    void Draw(TCanvas&, const TRect&) const override {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) const override {}
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<THugeGraphic>(FW, FH); }

private:
    int FW, FH;
};

class PictureShape : public ::testing::Test {
protected:
    TVelaPicture* Make(int32_t left, int32_t top, int32_t w = 1, int32_t h = 1)
    {
        return panel.CreateControl<TVelaPicture>(left, top, w, h);
    }
    // The strip of three frames, sized to one of them.
    TVelaPicture* MakeStrip(int32_t left, int32_t top)
    {
        frames = Fixture("frames.bmp");
        TVelaPicture* p = Make(left, top);
        p->Picture()->SetGraphic(frames.get());
        p->Picture()->SetColumns(3);
        p->SetAutoSize(true);
        return p;
    }
    std::unique_ptr<TGraphic> frames;
    // The document painted at scale onto white, as the window paints it or for an export.
    std::unique_ptr<TBitmap> Paint(int w, int h, int32_t scale = 100, bool forExport = false)
    {
        auto b = std::make_unique<TBitmap>(w, h);
        b->Fill(0xFFFFFF);
        panel.PaintTo(&b->Canvas(), {0, 0, w, h}, {0, 0}, scale, nullptr, false, false, false, forExport);
        return b;
    }
    TVelaPanel panel;
};

}  // namespace

TEST_F(PictureShape, AutoSizeTakesTheSizeOfOneFrameAndHoldsIt)
{
    TVelaPicture* p = Make(0, 0);
    EXPECT_EQ(p->Width(), 1);
    auto strip = Fixture("frames.bmp");
    ASSERT_TRUE(strip);
    p->SetAutoSize(true);
    EXPECT_EQ(p->Width(), 1);  // nothing to size to yet
    p->Picture()->SetGraphic(strip.get());
    EXPECT_EQ(p->Width(), 48000);
    EXPECT_EQ(p->Height(), 16000);
    p->SetWidth(5000);
    EXPECT_EQ(p->Width(), 48000);  // held by AutoSize
    p->Picture()->SetColumns(3);
    EXPECT_EQ(p->Width(), 16000);
    EXPECT_EQ(p->Height(), 16000);

    p->SetAutoSize(false);
    p->SetWidth(5000);
    p->SetHeight(7000);
    EXPECT_EQ(p->Width(), 5000);
    EXPECT_EQ(p->Height(), 7000);

    // A header's size saturates instead of wrapping round.
    TVelaPicture* huge = Make(0, 0);
    THugeGraphic claim(3000000, 40);
    huge->Picture()->SetGraphic(&claim);
    huge->SetAutoSize(true);
    EXPECT_EQ(huge->Width(), INT32_MAX);
    EXPECT_EQ(huge->Height(), 40000);
    // A picture of no size leaves the size alone.
    TVelaPicture* none = Make(0, 0, 3000, 4000);
    THugeGraphic empty(0, 10);
    none->Picture()->SetGraphic(&empty);
    none->SetAutoSize(true);
    EXPECT_EQ(none->Width(), 3000);
    none->SetWidth(6000);
    EXPECT_EQ(none->Width(), 6000);
}

TEST_F(PictureShape, FrameIndexChoosesTheFrameShown)
{
    TVelaPicture* p = MakeStrip(0, 0);
    // The inside of each frame at (8, 10): the square, the disc, the triangle.
    const TColor want[3] = {RGB(255, 0, 0), RGB(0, 192, 0), RGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        p->SetFrameIndex(i);
        EXPECT_EQ(Paint(16, 16)->Pixel(8, 10), want[i]) << "frame " << i;
    }
    // Stretched at 200 %.
    p->SetFrameIndex(2);
    EXPECT_EQ(Paint(32, 32, 200)->Pixel(16, 20), want[2]);
}

TEST_F(PictureShape, TranslucentPicturesBlendAndMaskedBitmapsLetTheBackgroundThrough)
{
    auto red = SolidBitmap(10, 10, clRed);
    TVelaPicture* p = Make(0, 0, 10000, 10000);
    p->Picture()->SetGraphic(red.get());
    p->SetTransparency(30);
    TColor c = Paint(10, 10)->Pixel(5, 5);
    EXPECT_EQ(GetRValue(c), 255);
    EXPECT_NEAR(GetGValue(c), 77, 1);  // 30 % of white shows through

    // A masked strip on a layer at 50 %: the white of the strip is the mask colour and shows the
    // black box underneath; the square blends with it.
    TVelaLayer* glass = panel.Layers()->NewLayer();
    glass->SetTransparency(50);
    auto* box = panel.CreateControl<TVelaBox>(0, 20000, 48000, 16000);
    box->Brush()->SetColor(clBlack);
    auto strip = Fixture("frames.bmp");
    TVelaPicture* masked = panel.CreateControl<TVelaPicture>(0, 20000, 48000, 16000, nullptr, glass);
    masked->Picture()->SetGraphic(strip.get());
    masked->Picture()->SetMasked(true);
    auto b = Paint(48, 40);
    EXPECT_EQ(b->Pixel(1, 21), clBlack);         // the mask colour
    EXPECT_EQ(b->Pixel(8, 28), RGB(127, 0, 0));  // the square at half strength
}

TEST_F(PictureShape, AFastBufferPaintsTheSameThroughTheAlphaBufferFromThenOn)
{
    auto strip = Fixture("frames.bmp");
    TVelaPicture* p = Make(0, 0, 96000, 32000);
    p->Picture()->SetGraphic(strip.get());
    auto plain = Paint(96, 32);
    EXPECT_EQ(p->AlphaMode(), amWhenTranslucent);
    p->Picture()->SetFastBuffer(true);
    auto fast = Paint(96, 32);
    EXPECT_EQ(p->AlphaMode(), amAlways);
    int differ = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x)
            differ += plain->Pixel(x, y) != fast->Pixel(x, y);
    EXPECT_EQ(differ, 0);
    p->Picture()->SetFastBuffer(false);
    Paint(96, 32);
    EXPECT_EQ(p->AlphaMode(), amAlways);  // it stays
}

TEST_F(PictureShape, AnEmptyPictureIsAPlaceholderWhileEditingAndNothingOtherwise)
{
    TVelaPicture* p = Make(2000, 2000, 10000, 10000);
    EXPECT_FALSE(p->ContainsPoint(5, 5));
    EXPECT_EQ(Paint(16, 16)->Pixel(2, 2), clWhite);
    panel.EditingEnabled = true;
    EXPECT_TRUE(p->ContainsPoint(5, 5));
    auto editing = Paint(16, 16);
    EXPECT_EQ(editing->Pixel(2, 2), clBlack);  // the placeholder's frame and cross
    EXPECT_EQ(editing->Pixel(7, 7), clBlack);
    EXPECT_EQ(Paint(16, 16, 100, true)->Pixel(2, 2), clWhite);  // not in an export
    // A clone shows the placeholder where the clone is.
    auto* clone = panel.CreateControl<TVelaClone>(20000, 2000, 1000, 1000);
    clone->SetSource(p);
    auto cloned = Paint(32, 16);
    EXPECT_EQ(cloned->Pixel(22, 2), clBlack);
    EXPECT_EQ(cloned->Pixel(25, 7), clBlack);
    EXPECT_EQ(cloned->Pixel(24, 3), clWhite);
    clone->Free();
    panel.EditingEnabled = false;
    auto red = SolidBitmap(2, 2, clRed);
    p->Picture()->SetGraphic(red.get());
    EXPECT_TRUE(p->ContainsPoint(5, 5));
    EXPECT_FALSE(p->ContainsPoint(12, 5));
}

TEST_F(PictureShape, LinkPointsSitOnTheLastPixelAndNeverBeforeTheCorner)
{
    TVelaPicture* p = Make(0, 0, 10000, 10000);
    EXPECT_EQ(p->LinkPointPosCount(), 9);
    const TPoint want[9] = {{0, 0},       {4500, 0},    {9000, 0}, {9000, 4500}, {9000, 9000},
                            {4500, 9000}, {0, 9000},    {0, 4500}, {4500, 4500}};
    for (int i = 0; i < 9; ++i) {
        TPoint pt;
        p->GetLinkPointPos(i, pt);
        EXPECT_EQ(pt, want[i]) << i;
    }
    TPoint keep{7, 7};
    p->GetLinkPointPos(9, keep);
    EXPECT_EQ(keep, (TPoint{7, 7}));
    TVelaPicture* tiny = Make(0, 0, 400, 300);
    for (int i = 0; i < 9; ++i) {
        TPoint pt{-1, -1};
        tiny->GetLinkPointPos(i, pt);
        EXPECT_EQ(pt, (TPoint{0, 0})) << i;
    }
}

TEST_F(PictureShape, SizeFrameAndPictureSurviveADocument)
{
    TVelaPicture* p = MakeStrip(3000, 4000);
    p->SetFrameIndex(1);
    const std::string doc = SaveText(panel);
    EXPECT_NE(doc.find("AutoSize = True"), std::string::npos);
    EXPECT_NE(doc.find("FrameIndex = 1"), std::string::npos);
    TVelaPanel copy;
    LoadText(copy, doc);
    ASSERT_EQ(copy.ActiveScheme()->ChildCount(), 1);
    auto* q = dynamic_cast<TVelaPicture*>(copy.ActiveScheme()->Children(0));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->DocRect(), (TRect{3000, 4000, 19000, 20000}));
    EXPECT_EQ(q->FrameIndex(), 1);
    EXPECT_TRUE(q->AutoSize());
    q->SetWidth(1000);
    EXPECT_EQ(q->Width(), 16000);
}

TEST_F(PictureShape, PastedPicturesBecomePictureControlsCentredInTheWindow)
{
    Clipboard().Clear();
    panel.SetClientSize(200, 100);
    struct Case {
        const char* graphicClass;
        const char* file;
        int w, h;
    } cases[] = {{"TBitmap", "frames.bmp", 48, 16}, {"TJPEGImage", "rings.jpg", 48, 32}, {"TIcon", "ring.ico", 32, 32}};
    int expected = 0;
    for (const Case& c : cases) {
        Clipboard().SetPicture({c.graphicClass, FileBytes(c.file)});
        ASSERT_TRUE(panel.CanPaste(false));
        panel.Paste(false);
        ++expected;
        ASSERT_EQ(panel.ActiveScheme()->ChildCount(), expected) << c.file;
        auto* p = dynamic_cast<TVelaPicture*>(panel.ActiveScheme()->Children(expected - 1));
        ASSERT_NE(p, nullptr) << c.file;
        EXPECT_EQ(p->Layer(), panel.ActiveLayer());
        EXPECT_FALSE(p->AutoSize());
        EXPECT_EQ(p->Width(), c.w * 1000) << c.file;
        EXPECT_EQ(p->Height(), c.h * 1000) << c.file;
        TRect visible = panel.ClientToDocRect(panel.ClientRect());
        EXPECT_EQ(p->Left(), (visible.Left + visible.Right - p->Width()) / 2);
        EXPECT_EQ(p->Top(), (visible.Top + visible.Bottom - p->Height()) / 2);
        EXPECT_FALSE(panel.IsSelected(p));
        EXPECT_EQ(p->Picture()->Graphic()->ClassName(), c.graphicClass);
    }
    // Picture bytes nothing can read make nothing.
    Clipboard().SetPicture({"TJPEGImage", "\xFF\xD8\xFF\xE0 cut short"});
    panel.Paste(false);
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), expected);
    Clipboard().Clear();
}

TEST(PictureGolden, FourKindsOfPictureAtHalfTransparencyAndTwiceTheSize)
{
    // Stripes behind the pictures show what their translucency lets through; the bitmap is
    // masked on its white, the icon has its own alpha.
    TVelaPanel panel;
    panel.SetDocWidth(116000);
    panel.SetDocHeight(78000);
    for (int i = 0; i < 10; ++i) {
        auto* stripe = panel.CreateControl<TVelaBox>(0, i * 8000, 116000, 4000);
        stripe->Brush()->SetColor(i % 2 ? RGB(40, 40, 120) : RGB(0, 120, 0));
        stripe->Pen()->SetStyle(psClear);
    }
    struct Place {
        const char* file;
        int32_t left, top;
    } places[] = {{"frames.bmp", 4000, 4000}, {"rings.jpg", 60000, 4000}, {"ring.ico", 4000, 40000}, {"shapes.emf", 60000, 40000}};
    for (const Place& pl : places) {
        auto g = Fixture(pl.file);
        ASSERT_TRUE(g) << pl.file;
        auto* p = panel.CreateControl<TVelaPicture>(pl.left, pl.top, 1, 1);
        p->Picture()->SetGraphic(g.get());
        p->Picture()->SetMasked(std::string(pl.file) == "frames.bmp");
        p->SetAutoSize(true);
        p->SetTransparency(50);
    }
    TBitmap got(232, 156);
    panel.PaintToBitmap(got, 200);
    EXPECT_EQ(GoldenMismatch(got, "pictures_200", 8), 0);
}
