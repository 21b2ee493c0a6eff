// Curves and their caps as the view paints them, checked on pixels and against pictures a person
// has looked at (tests/data/golden): no text is involved, so they must match exactly.
#include "CurveTestUtil.h"

#include "VelaBase/Layers.h"
#include "VelaControls/Box.h"
#include "VelaControls/LineCaps.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace curvetest;

namespace {

// Draws src into dest with its top-left corner at (x, y).
void Blit(TBitmap& dest, const TBitmap& src, int x, int y)
{
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i)
            dest.SetPixel(x + i, y + j, src.Pixel(i, j));
}

// Compares bmp with the golden picture of that name, pixel for pixel; the picture painted is kept
// in the test output folder to look at (and to become the golden once it has been looked at).
void ExpectGolden(const TBitmap& bmp, const std::string& name)
{
    SaveBitmapAsPng(bmp, VELA_TEST_OUT "/" + name);
    TBitmap want;
    ASSERT_TRUE(LoadBitmapFromPng(want, VELA_TEST_DATA "/golden/" + name)) << name;
    ASSERT_EQ(want.Width(), bmp.Width()) << name;
    ASSERT_EQ(want.Height(), bmp.Height()) << name;
    int off = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            off += (bmp.Pixel(x, y) & 0xFFFFFF) != (want.Pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(off, 0) << name << ": pixels that differ from the golden";
}

// Every cap code at both ends of a short line, at two sizes: 18 rows of two lines, the first line
// level, the second slanting (so the symbols turn with it).
void AddCapRows(TVelaPanel& panel)
{
    for (int code = 1; code <= 18; ++code) {
        for (int column = 0; column < 2; ++column) {
            const int32_t x = 20000 + column * 110000, y = 12000 + (code - 1) * 22000;
            auto* c = AddCurve(panel, {{x, y}, {x + 70000, y + column * 8000}}, {ptNode, ptEndNode});
            c->Pen()->SetWidth(column == 0 ? 1000 : 2000);
            c->BeginCap()->SetCapStyle(-code);
            c->EndCap()->SetCapStyle(-code);
            c->EndCap()->SetFixedOutlineColor(true);
            c->EndCap()->SetOutlineColor(clNavy);
            c->EndCap()->SetFixedFillColor(true);
            c->EndCap()->SetFillColor(clYellow);
            if (column == 1) {
                c->BeginCap()->SetFixedSize(true);
                c->BeginCap()->SetSize(14000);
            }
        }
    }
}

// Curves of every kind of segment and figure, with every way of filling: open and closed, lines
// and curves mixed, solid, hatched and gradient brushes, two figures in one curve, a translucent
// one over others, a dashed pen, a rounded box converted into a curve.
void AddGallery(TVelaPanel& panel)
{
    using T = TPointTypeArray;
    auto* open = AddCurve(panel, {{10000, 60000}, {40000, 10000}, {30000, 40000}, {60000, 60000}, {90000, 20000},
                                  {90000, 40000}, {110000, 60000}, {100000, 10000}, {140000, 30000}},
                          T{ptNode, ptNode, ptControl, ptControl, ptNode, ptNode, ptControl, ptControl, ptEndNode});
    open->Pen()->SetWidth(2000);
    open->Pen()->SetColor(clNavy);
    open->BeginCap()->SetCapStyle(lcCircle);
    open->EndCap()->SetCapStyle(lcLongFilledArrow);

    const T closedCurve{ptNode, ptControl, ptControl, ptNode, ptNode, ptEndNodeClose, ptControl, ptControl};
    auto closedAt = [&](int32_t x, int32_t y) {
        return AddCurve(panel, {{x, y + 20000}, {x + 10000, y - 10000}, {x + 40000, y - 10000}, {x + 50000, y + 20000},
                                {x + 40000, y + 45000}, {x + 10000, y + 45000}, {x, y + 50000}, {x - 10000, y + 30000}},
                        closedCurve);
    };
    auto* solid = closedAt(170000, 20000);
    solid->Brush()->SetColor(clYellow);
    auto* hatch = closedAt(240000, 20000);
    hatch->Brush()->SetColor(clGreen);
    hatch->Brush()->SetStyle(bsDiagCross);
    auto* gradient = closedAt(310000, 20000);
    gradient->Brush()->SetMethod(bmGradient);
    gradient->Brush()->SetGradBeginColor(clRed);
    gradient->Brush()->SetGradEndColor(clBlue);
    gradient->Pen()->SetWidth(3000);

    // Two figures: a closed triangle and an open zigzag after it.
    auto* two = AddCurve(panel, {{20000, 90000}, {70000, 90000}, {45000, 130000}, {80000, 130000}, {100000, 90000},
                                 {120000, 130000}},
                         T{ptNode, ptNode, ptEndNodeClose, ptNode, ptNode, ptEndNode});
    two->Brush()->SetColor(clLime);
    two->EndCap()->SetCapStyle(lcOpenArrow);

    // A translucent curve over a polygon drawn directly (one figure of lines).
    auto* polygon = AddCurve(panel, {{150000, 90000}, {230000, 90000}, {230000, 140000}, {150000, 140000}},
                             T{ptNode, ptNode, ptNode, ptEndNodeClose});
    polygon->Brush()->SetMethod(bmGradient);
    polygon->Brush()->SetGradStyle(gsVertical);
    polygon->Brush()->SetGradBeginColor(clWhite);
    polygon->Brush()->SetGradEndColor(clGreen);
    auto* glass = closedAt(180000, 95000);
    glass->Brush()->SetColor(clRed);
    glass->SetTransparency(50);

    auto* dashed = AddCurve(panel, {{250000, 90000}, {350000, 100000}, {260000, 140000}, {350000, 140000}},
                            T{ptNode, ptControl, ptControl, ptEndNode});
    dashed->Pen()->SetStyle(psDash);

    auto* box = panel.CreateControl<TVelaBox>(30000, 150000, 90000, 40000);
    box->SetRoundness(20000);
    box->Brush()->SetColor(clSilver);
    box->Pen()->SetWidth(2000);
    box->MakeCurveCopy().release();  // kept by the scheme, over the box
    box->SetLeft(130000);
}

}  // namespace

TEST(CurvePaint, GalleryAtTwoScales)
{
    TVelaPanel panel;
    AddGallery(panel);
    for (int scale : {100, 200}) {
        auto bmp = Paint(panel, 380 * scale / 100, 200 * scale / 100, scale);
        ExpectGolden(*bmp, "curve_gallery_" + std::to_string(scale) + ".png");
    }
}

TEST(CurvePaint, EveryCapAtTwoSizesAndThreeZooms)
{
    TVelaPanel panel;
    AddCapRows(panel);
    const int w = 230, h = 410;
    TBitmap sheet(w / 2 + w + w * 2, h * 2);
    sheet.Fill(0xFFFFFFFF);
    int x = 0;
    for (int scale : {50, 100, 200}) {
        auto bmp = Paint(panel, w * scale / 100, h * scale / 100, scale);
        Blit(sheet, *bmp, x, 0);
        x += bmp->Width();
    }
    ExpectGolden(sheet, "curve_caps.png");
}


TEST(CurvePaint, EverySymbolInksWithinThePaintBounds)
{
    // Each code at both ends of a line turned through a full circle, one end large on a thin pen
    // (where the pen's margin is no help), the other sized by a wide pen: the pixels painted lie
    // inside the paint bounds (the area the view repaints when the curve changes).
    for (int code = 1; code <= 18; ++code)
        for (int angle = 0; angle < 360; angle += 45)
            for (int32_t pen : {1000, 3000}) {
                TVelaPanel panel;
                const double a = angle * M_PI / 180;
                const int32_t dx = int32_t(std::lround(30000 * std::cos(a))), dy = int32_t(std::lround(30000 * std::sin(a)));
                auto* c = AddCurve(panel, {{150000, 150000}, {150000 + dx, 150000 + dy}}, {ptNode, ptEndNode});
                c->Pen()->SetWidth(pen);
                c->BeginCap()->SetCapStyle(-code);
                c->BeginCap()->SetFixedSize(pen == 1000);
                c->BeginCap()->SetSize(60000);
                c->EndCap()->SetCapStyle(-code);
                auto bmp = Paint(panel, 300, 300);
                TRect b;
                c->GetPaintBounds(c->Left(), c->Top(), b);
                const TRect bounds = panel.DocToClientRect(b);
                const TRect ink = InkBox(*bmp);
                ASSERT_TRUE(ink.Left >= bounds.Left && ink.Top >= bounds.Top && ink.Right <= bounds.Right &&
                            ink.Bottom <= bounds.Bottom)
                    << "code " << -code << " at " << angle << " degrees, pen " << pen;
            }
}

TEST(CurvePaint, AGradientFillsOnlyInsideItsClosedCurve)
{
    // Also after another shape has been painted on the same canvas (which once left the next
    // clip region switched off).
    TVelaPanel panel;
    auto* first = AddCurve(panel, {{1000, 1000}, {3000, 1000}, {2000, 3000}}, {ptNode, ptNode, ptEndNodeClose});
    first->Brush()->SetColor(clYellow);
    auto* c = AddCurve(panel, {{10000, 20000}, {10000, 0}, {50000, 0}, {50000, 20000}, {30000, 50000}},
                       {ptNode, ptControl, ptControl, ptNode, ptEndNodeClose});
    c->Brush()->SetMethod(bmGradient);
    c->Brush()->SetGradBeginColor(clRed);
    c->Brush()->SetGradEndColor(clBlue);
    auto bmp = Paint(panel, 60, 60);
    EXPECT_TRUE(IsWhite(bmp->Pixel(11, 45))) << "outside the curve, inside its rectangle";
    EXPECT_TRUE(IsWhite(bmp->Pixel(49, 45)));
    EXPECT_FALSE(IsWhite(bmp->Pixel(30, 20)));
    EXPECT_FALSE(IsWhite(bmp->Pixel(15, 18)));
}

TEST(CurvePaint, TheDeviceFlagSendsClosedFiguresAsBeziers)
{
    // Drawn by the device's own curves the fill covers what the flattened one covers, give or take
    // the pixels along the outline where the two flattenings differ.
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{10000, 40000}, {10000, 0}, {90000, 0}, {90000, 40000}, {50000, 80000}},
                       {ptNode, ptControl, ptControl, ptNode, ptEndNodeClose});
    c->Brush()->SetColor(clRed);
    auto flat = Paint(panel, 100, 100);
    auto native = Paint(panel, 100, 100, 100, true);
    int red = 0, off = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            red += (flat->Pixel(x, y) & 0xFFFFFF) == clRed;
            off += (flat->Pixel(x, y) & 0xFFFFFF) != (native->Pixel(x, y) & 0xFFFFFF);
        }
    EXPECT_GT(red, 2000);
    EXPECT_LT(off, 120);  // the curved outline is some 200 pixels long
}

TEST(CurvePaint, HugeCurvesPaintWhatIsSeenTheSameWhateverElseTheyReach)
{
    // 10 000 cubic segments between the corners of a square of +-1e9 units (a million pixels at
    // 100 %), painted into a small bitmap and into a larger one: outside what a bitmap shows the
    // curves are drawn as lines and the pen walks nothing, and what both show is the same.
    constexpr int32_t e = 1000000000;
    const TPoint corner[4] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
    TPointArray points;
    TPointTypeArray types;
    for (int s = 0; s < 10000; ++s) {
        points.insert(points.end(), {corner[(3 * s) % 4 == 1 ? 0 : (s % 2) * 2], corner[(s + 1) % 4], corner[(s + 3) % 4]});
        types.insert(types.end(), {ptNode, ptControl, ptControl});
    }
    points.push_back(corner[2]);
    types.push_back(ptEndNodeClose);
    for (bool native : {false, true}) {
        TVelaPanel panel;
        auto* c = AddCurve(panel, points, types);
        c->Brush()->SetColor(clRed);
        auto small = Paint(panel, 48, 40, 100, native);
        auto large = Paint(panel, 160, 120, 100, native);
        int inked = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                ASSERT_EQ(small->Pixel(x, y), large->Pixel(x, y)) << native << " at " << x << "," << y;
                inked += !IsWhite(small->Pixel(x, y));
            }
        EXPECT_GT(inked, 0) << native;
        SaveBitmapAsPng(*large, VELA_TEST_OUT "/curve_huge_segments" + std::string(native ? "_native" : "") + ".png");
    }
}
