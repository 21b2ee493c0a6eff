// A box converted into a curve: made through whatever class is registered as the curve, with the
// box's outline and the properties the two share.
#include "../RegistrySnapshot.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaProps/BrushProp.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Stands in for the curve: a control with a brush that keeps the points it is given.
class TStandInCurve : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaCurve"; }
    TBrushProp* Brush = nullptr;
    TPointArray Points;
    TPointTypeArray Types;
    void AssignPointsArrays(const TPointArray& points, const TPointTypeArray& types) override
    {
        Points = points;
        Types = types;
    }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override
    {
        TVelaControl::MakeProps();
        Brush = new TBrushProp(&Props(), "Brush");
    }
};

class BoxCurveCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = panel.CreateControl<TVelaBox>(30000, 40000, 100000, 50000);
        box->Brush()->SetColor(clRed);
        box->SetHint("tip");
    }
    TRegistrySnapshot snapshot;
    TVelaPanel panel;
    TVelaBox* box = nullptr;
};

}  // namespace

TEST_F(BoxCurveCopy, WithoutACurveClassThereIsNoCopy)
{
    ASSERT_EQ(FindControlClass("TVelaCurve"), nullptr);
    EXPECT_EQ(box->MakeCurveCopy(), nullptr);
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 1);
}

TEST_F(BoxCurveCopy, TheCopyTakesTheSharedPropertiesAndTheOutline)
{
    RegisterControlClass<TStandInCurve>("TVelaCurve");
    uint32_t boxId = box->ID();
    {
        TControlPtr<TVelaControl> copy = box->MakeCurveCopy();
        auto* curve = dynamic_cast<TStandInCurve*>(copy.get());
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->Parent(), box->Parent());
        EXPECT_EQ(curve->Layer(), box->Layer());
        EXPECT_EQ(curve->DocRect(), box->DocRect());
        EXPECT_EQ(curve->Hint(), "tip");
        EXPECT_EQ(curve->Brush->Color(), clRed);
        EXPECT_NE(curve->ID(), boxId);
        EXPECT_EQ(box->ID(), boxId);
        // A sharp box: four nodes, the last closing the figure.
        EXPECT_EQ(curve->Points, (TPointArray{{0, 0}, {100000, 0}, {100000, 50000}, {0, 50000}}));
        EXPECT_EQ(curve->Types, (TPointTypeArray{ptNode, ptNode, ptNode, ptEndNodeClose}));
    }
    // The pointer owned the copy: it has left the scheme again.
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 1);

    // Rounded corners of 20 pixels: eight nodes, each corner's control points 5523 units from
    // their nodes along the edges.
    box->SetRoundness(20000);
    TControlPtr<TVelaControl> copy = box->MakeCurveCopy();
    auto* curve = dynamic_cast<TStandInCurve*>(copy.get());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->Points.size(), 16u);
    int nodes = 0;
    for (TPointType t : curve->Types)
        nodes += t != ptControl;
    EXPECT_EQ(nodes, 8);
    EXPECT_EQ(curve->Types[13], ptEndNodeClose);
    EXPECT_EQ(curve->Points[1], (TPoint{90000, 0}));   // node (W - e, 0)
    EXPECT_EQ(curve->Points[2], (TPoint{95523, 0}));   // its control point (W - k, 0)
    EXPECT_EQ(curve->Points[15], (TPoint{4477, 0}));  // the closing corner's last control point
}
