// A box converted into a curve: made through whatever class is registered as the curve, with the
// box's outline and the properties the two share.
#include "../RegistrySnapshot.h"
#include "CurveTestUtil.h"

#include "VelaBase/Layers.h"
#include "VelaControls/Box.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"

#include <gtest/gtest.h>

using namespace curvetest;

namespace {

class BoxCurveCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = panel.CreateControl<TVelaBox>(30000, 40000, 100000, 50000);
        box->Brush()->SetColor(clRed);
        box->Pen()->SetWidth(3000);
        box->SetHint("tip");
    }
    TVelaPanel panel;
    TVelaBox* box = nullptr;
};

}  // namespace

TEST_F(BoxCurveCopy, WithoutACurveClassThereIsNoCopy)
{
    TRegistrySnapshot snapshot;
    ClearControlClasses();
    RegisterBaseControlClasses();
    RegisterBoxShape();
    EXPECT_EQ(box->MakeCurveCopy(), nullptr);
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 1);
}

TEST_F(BoxCurveCopy, ASharpBoxBecomesAClosedCurveOfFourNodes)
{
    const uint32_t boxId = box->ID();
    {
        TControlPtr<TVelaControl> copy = box->MakeCurveCopy();
        auto* curve = dynamic_cast<TVelaCurve*>(copy.get());
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->Parent(), box->Parent());
        EXPECT_EQ(curve->Layer(), box->Layer());
        EXPECT_EQ(curve->DocRect(), box->DocRect());
        EXPECT_EQ(curve->Hint(), "tip");
        EXPECT_EQ(curve->Brush()->Color(), clRed);
        EXPECT_EQ(curve->Pen()->Width(), 3000);
        EXPECT_NE(curve->ID(), boxId);
        EXPECT_EQ(box->ID(), boxId);
        EXPECT_EQ(curve->Points(), (TPointArray{{0, 0}, {100000, 0}, {100000, 50000}, {0, 50000}}));
        EXPECT_EQ(curve->Types(), (TPointTypeArray{ptNode, ptNode, ptNode, ptEndNodeClose}));
        EXPECT_TRUE(curve->IsSolid());
        EXPECT_FALSE(curve->NewCurve());
    }
    // The pointer owned the copy: it has left the scheme again.
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 1);
}

TEST_F(BoxCurveCopy, ARoundedBoxGetsAQuarterCircleCurveAtEachCorner)
{
    // Rounded corners of 20 pixels: eight nodes, each corner's control points 5523 units from
    // their nodes along the edges.
    box->SetRoundness(20000);
    TControlPtr<TVelaControl> copy = box->MakeCurveCopy();
    auto* curve = dynamic_cast<TVelaCurve*>(copy.get());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->PointTotal(), 16);
    EXPECT_EQ(curve->NodeCount(), 8);
    EXPECT_EQ(curve->Types()[13], ptEndNodeClose);
    EXPECT_EQ(curve->DocRect(), box->DocRect());
    EXPECT_EQ(curve->Points()[1], (TPoint{90000, 0}));   // node (W - e, 0)
    EXPECT_EQ(curve->Points()[2], (TPoint{95523, 0}));   // its control point (W - k, 0)
    EXPECT_EQ(curve->Points()[15], (TPoint{4477, 0}));  // the closing corner's last control point
}

TEST_F(BoxCurveCopy, TheCopyCoversWhatTheBoxCoveredPlusItsFarEdges)
{
    // The box's outline inks its bounds exactly; the curve's path runs through the corners at
    // (W, H), so its outline inks one more column on the right and one more row at the bottom.
    box->Pen()->SetWidth(1000);
    auto boxOnly = Paint(panel, 140, 100);
    TControlPtr<TVelaControl> copy = box->MakeCurveCopy();
    box->SetVisible(false);
    auto curveOnly = Paint(panel, 140, 100);
    EXPECT_EQ(InkBox(*boxOnly), (TRect{30, 40, 130, 90}));
    EXPECT_EQ(InkBox(*curveOnly), (TRect{30, 40, 131, 91}));
    for (int y = 40; y < 90; ++y)
        for (int x = 30; x < 130; ++x) {
            const bool edge = x == 129 || y == 89;
            if (!edge) {
                ASSERT_EQ(boxOnly->Pixel(x, y) & 0xFFFFFF, curveOnly->Pixel(x, y) & 0xFFFFFF) << x << "," << y;
            }
        }
}
