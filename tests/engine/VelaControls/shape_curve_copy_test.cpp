// Ellipses, arcs, pies and regular polygons converted into curves: the curve keeps the outline, the
// place and the shared properties, and the shape stays as it was.
#include "../VelaBase/PanelTestUtil.h"
#include "CurveTestUtil.h"

#include "VelaControls/Ellipse.h"
#include "VelaControls/RegularPolygon.h"
#include "VelaPath/EllipseAngles.h"
#include "VelaPath/PathBounds.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace curvetest;

namespace {

TVelaCurve* AsCurve(const TControlPtr<TVelaControl>& c) { return dynamic_cast<TVelaCurve*>(c.get()); }

// Within a unit per coordinate: Bezier pieces and their flattened bounds round on their own.
void ExpectNear(const TRect& a, const TRect& b, int32_t tolerance = 2)
{
    EXPECT_LE(std::abs(a.Left - b.Left), tolerance);
    EXPECT_LE(std::abs(a.Top - b.Top), tolerance);
    EXPECT_LE(std::abs(a.Right - b.Right), tolerance);
    EXPECT_LE(std::abs(a.Bottom - b.Bottom), tolerance);
}

class ShapeCurveCopy : public ::testing::Test {
protected:
    TVelaPanel panel;
};

}  // namespace

TEST_F(ShapeCurveCopy, APentagonBecomesAClosedCurveThroughTheSameCorners)
{
    auto* p = panel.CreateControl<TVelaRegularPolygon>(10000, 20000, 80000, 80000);
    p->SetSides(5);
    p->Brush()->SetColor(clRed);
    TControlPtr<TVelaControl> copy = p->MakeCurveCopy();
    TVelaCurve* c = AsCurve(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->NodeCount(), 5);
    EXPECT_TRUE(c->IsSolid());
    EXPECT_EQ(c->DocRect(), p->DocRect());
    EXPECT_EQ(c->Points(), p->Corners());
    EXPECT_EQ(c->Types(), p->CornerTypes());
    EXPECT_EQ(c->Brush()->Color(), clRed);
    EXPECT_EQ(p->Sides(), 5);
}

TEST_F(ShapeCurveCopy, AnEllipseBecomesFourQuarters)
{
    auto* e = panel.CreateControl<TVelaEllipse>(10000, 20000, 100000, 50000);
    e->Pen()->SetWidth(3000);
    TControlPtr<TVelaControl> copy = e->MakeCurveCopy();
    TVelaCurve* c = AsCurve(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->NodeCount(), 4);
    EXPECT_EQ(c->PointTotal(), 12);
    EXPECT_TRUE(c->IsSolid());
    EXPECT_EQ(c->DocRect(), e->DocRect());
    EXPECT_EQ(c->Pen()->Width(), 3000);
    // The top middle node and its quarter towards the right middle.
    EXPECT_EQ(c->Points()[0], (TPoint{50000, 0}));
    EXPECT_EQ(c->Points()[3], (TPoint{100000, 25000}));
}

TEST_F(ShapeCurveCopy, ArcsStayOpenAndPiesCloseThroughTheCentre)
{
    for (bool pie : {false, true}) {
        auto* e = panel.CreateControl<TVelaEllipse>(0, 0, 100000, 60000);
        if (pie)
            e->Brush()->SetColor(clRed);
        e->SetBeginAngle(30000);
        e->SetEndAngle(250000);
        ASSERT_TRUE(e->ArcMode());
        const TRect shapeRect = e->DocRect();
        TControlPtr<TVelaControl> copy = e->MakeCurveCopy();
        TVelaCurve* c = AsCurve(copy);
        ASSERT_NE(c, nullptr);
        // Pieces cut at 90, 180 and 270 degrees: three of them from 30 to 250.
        EXPECT_EQ(c->NodeCount(), pie ? 5 : 4) << pie;
        EXPECT_EQ(c->IsSolid(), pie);
        ExpectNear(c->DocRect(), shapeRect);
        // The curve starts and ends where the arc does.
        const TRect d = c->DocRect();
        const TRect axes = OffsetRect(e->AxesRect(), shapeRect.Left, shapeRect.Top);
        const TPoint start = ArcAngleToPoint(30000, axes), end = ArcAngleToPoint(250000, axes);
        const TPoint first{c->Points().front().X + d.Left, c->Points().front().Y + d.Top};
        TPoint last;
        c->GetNode(3, last);  // the arc's end node, before a pie's centre
        last = {last.X + d.Left, last.Y + d.Top};
        EXPECT_LE(std::abs(first.X - start.X) + std::abs(first.Y - start.Y), 2);
        EXPECT_LE(std::abs(last.X - end.X) + std::abs(last.Y - end.Y), 2);
        EXPECT_EQ(e->BeginAngle(), 30000);  // the shape is left as it was
        EXPECT_EQ(e->DocRect(), shapeRect);
    }
}

TEST_F(ShapeCurveCopy, AnArcReadWithoutItsAxesConvertsOnItsOwnRectangle)
{
    LoadText(panel, "document\n  object Layer1: TVelaLayer\n  end\n  object Page: TVelaScheme\n"
                    "    object E: TVelaArc\n      EndAngle = 180000\n      Height = 40000\n"
                    "      Layer = Layer1\n      Left = 10000\n      Top = 20000\n      Width = 60000\n    end\n"
                    "  end\nend\n");
    auto* e = dynamic_cast<TVelaEllipse*>(panel.ActiveScheme()->Children(0));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->AnglesOnly());
    TControlPtr<TVelaControl> copy = e->MakeCurveCopy();
    TVelaCurve* c = AsCurve(copy);
    ASSERT_NE(c, nullptr);
    // The upper half of the control's ellipse, not a curve squeezed into the empty axes.
    ExpectNear(c->DocRect(), {10000, 20000, 70000, 40000});
}

TEST_F(ShapeCurveCopy, TheCurveInksWhatThePieInked)
{
    auto* e = panel.CreateControl<TVelaEllipse>(10000, 10000, 120000, 80000);
    e->Brush()->SetColor(RGB(250, 200, 40));
    e->SetBeginAngle(60000);
    e->SetEndAngle(330000);
    auto shape = Paint(panel, 140, 100);
    TControlPtr<TVelaControl> copy = e->MakeCurveCopy();
    e->SetVisible(false);
    auto curve = Paint(panel, 140, 100);
    SaveBitmapAsPng(*shape, VELA_TEST_OUT "/pie_shape.png");
    SaveBitmapAsPng(*curve, VELA_TEST_OUT "/pie_curve.png");
    int inked = 0, differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 140; ++x) {
            inked += shape->Pixel(x, y) != clWhite;
            differ += shape->Pixel(x, y) != curve->Pixel(x, y);
        }
    EXPECT_GT(inked, 5000);
    // Only along the outline: the curve runs through the box's far edges, one pixel beyond the
    // ellipse's own outline, and the quarters round apart from it here and there. A wedge whose
    // sides were off by some degrees would differ in hundreds of pixels more.
    EXPECT_LT(differ, inked / 12);
}
