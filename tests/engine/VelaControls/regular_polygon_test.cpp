// The regular polygon shape: its corners for its sides, angle and size, keeping its scale when the
// sides change (but not when a stored shape comes back), transforms, hits, bounds and link points.
#include "../GoldenImage.h"
#include "../VelaBase/PanelTestUtil.h"

#include "VelaActions/DocumentHistory.h"
#include "VelaBase/ControlCopy.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/RegularPolygon.h"
#include "VelaHistory/HistoryLink.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

// A history that is giving a stored value back.
class TUndoing : public TVelaDocumentHistory {
public:
    using TVelaDocumentHistory::TVelaDocumentHistory;
    void RecordPropChange(TCustomProp*, THistoryActionClass) override {}
    TVelaHistoryState State() const override { return hsUndo; }
    bool IsRestoringSource(const TVelaControl*) const override { return true; }
};

class RegularPolygonShape : public ::testing::Test {
protected:
    TVelaRegularPolygon* Make(int32_t left, int32_t top, int32_t w, int32_t h)
    {
        return panel.CreateControl<TVelaRegularPolygon>(left, top, w, h);
    }
    TVelaPanel panel;
};

}  // namespace

TEST_F(RegularPolygonShape, ANewPolygonIsAnUnfilledDiamondFillingItsBox)
{
    TVelaRegularPolygon* p = Make(0, 0, 1000, 1000);
    EXPECT_EQ(p->Sides(), 4);
    EXPECT_EQ(p->Angle(), 0);
    EXPECT_TRUE(p->Brush()->IsClear());
    EXPECT_EQ(p->Corners(), (TPointArray{{500, 0}, {0, 500}, {500, 1000}, {1000, 500}}));
    EXPECT_EQ(p->CornerTypes(), (TPointTypeArray{ptNode, ptNode, ptNode, ptEndNodeClose}));
    // Sides and angle are written only when they differ from a new polygon's.
    std::string doc = SaveText(panel);
    EXPECT_EQ(doc.find("Sides"), std::string::npos);
    EXPECT_EQ(doc.find("Angle"), std::string::npos);
    // The corners follow the size.
    p->SetWidth(2000);
    EXPECT_EQ(p->Corners()[3], (TPoint{2000, 500}));
}

TEST_F(RegularPolygonShape, SidesAreKeptWithinTheirBounds)
{
    TVelaRegularPolygon* p = Make(0, 0, 1000, 1000);
    p->SetSides(2);
    EXPECT_EQ(p->Sides(), 3);
    p->SetSides(-7);
    EXPECT_EQ(p->Sides(), 3);
    p->SetSides(TVelaRegularPolygon::kMaxSides);
    EXPECT_EQ(p->Corners().size(), size_t(TVelaRegularPolygon::kMaxSides));
    p->SetSides(5);
    try {
        p->SetSides(TVelaRegularPolygon::kMaxSides + 1);
        ADD_FAILURE() << "too many sides were taken";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("at most 1000 sides"), std::string::npos) << e.what();
    }
    EXPECT_EQ(p->Sides(), 5);
    // The same from a document: the load fails with the error, as for any malformed value.
    TVelaPanel other;
    EXPECT_THROW(LoadText(other, "document\n  object Layer1: TVelaLayer\n  end\n  object Page: TVelaScheme\n"
                             "    object P: TVelaRegularPolygon\n      Sides = 2000000000\n    end\n  end\nend\n"),
                 Exception);
}

TEST_F(RegularPolygonShape, ChangingSidesKeepsTheScaleButAStoredShapeKeepsItsHeight)
{
    TVelaRegularPolygon* p = Make(0, 0, 100000, 100000);
    p->SetSides(6);
    // A hexagon on a corner is 2 high and 2 cos 30 wide: the width stays, the height follows.
    EXPECT_EQ(p->Width(), 100000);
    EXPECT_EQ(p->Height(), 115470);
    p->SetAngle(30);
    EXPECT_EQ(p->Width(), 100000);
    EXPECT_EQ(p->Height(), 115470);
    p->SetAngle(0);

    // Height comes before Sides in a document: loading it must not rescale it again, nor may a
    // paste or a copy of the control.
    const std::string doc = SaveText(panel);
    ASSERT_LT(doc.find("Height"), doc.find("Sides"));
    TVelaPanel loaded;
    LoadText(loaded, doc);
    auto* q = dynamic_cast<TVelaRegularPolygon*>(loaded.ActiveScheme()->Children(0));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Sides(), 6);
    EXPECT_EQ(q->Height(), 115470);
    EXPECT_EQ(q->Corners(), p->Corners());

    TVelaRegularPolygon* copy = Make(0, 0, 1, 1);
    CopyControlData(*p, *copy);
    EXPECT_EQ(copy->Height(), 115470);
    EXPECT_EQ(copy->Corners(), p->Corners());

    // An undo gives back Sides and Height each as they were: no rescaling in between.
    panel.MakeHistory<TUndoing>();
    copy->SetSides(4);
    EXPECT_EQ(copy->Height(), 115470);
    copy->SetSides(6);
    panel.SetHistory(nullptr);

    panel.Select(p);
    ASSERT_TRUE(panel.CopyToClipboard());
    panel.Paste(true);
    ASSERT_EQ(panel.ActiveScheme()->ChildCount(), 3);
    auto* pasted = dynamic_cast<TVelaRegularPolygon*>(panel.ActiveScheme()->Children(2));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Height(), 115470);
}

TEST_F(RegularPolygonShape, CornersAreLinkPointsAndTheAnchorIsTheFirstOne)
{
    TVelaRegularPolygon* p = Make(10000, 20000, 100000, 100000);
    p->SetSides(6);
    ASSERT_EQ(p->LinkPointPosCount(), 6);
    for (int i = 0; i < 6; ++i) {
        TPoint pt;
        p->GetLinkPointPos(i, pt);
        EXPECT_EQ(pt, p->Corners()[size_t(i)]) << i;
    }
    TPoint keep{-3, -3};
    p->GetLinkPointPos(6, keep);
    EXPECT_EQ(keep, (TPoint{-3, -3}));
    TPoint anchor;
    p->GetAnchor(anchor);
    EXPECT_EQ(anchor, p->LocalToClient(p->Corners()[0]));
    EXPECT_EQ(anchor, (TPoint{60, 20}));  // the top corner in pixels at 100 %
}

TEST_F(RegularPolygonShape, RotationTurnsTheAngleAndMirroringNegatesItFirst)
{
    TVelaRegularPolygon* p = Make(0, 0, 80000, 80000);
    p->SetSides(3);
    p->SetHeight(60000);
    p->ApplyTransform({{40000, 30000}, 90, false});
    EXPECT_EQ(p->Angle(), 90);
    EXPECT_EQ(p->Width(), 60000);
    EXPECT_EQ(p->Height(), 80000);
    p->SetAngle(30);
    p->ApplyTransform({{0, 0}, 0, true});
    EXPECT_EQ(p->Angle(), 330);
    p->ApplyTransform({{0, 0}, 90, true});
    EXPECT_EQ(p->Angle(), 120);  // -330 + 90
    // An angle stored beyond a turn is kept when a transform brings it back to the same corners.
    p->SetAngle(400);
    p->ApplyTransform({{0, 0}, 360, false});
    EXPECT_EQ(p->Angle(), 400);
}

TEST_F(RegularPolygonShape, HitsFollowTheOutlineOrTheAreaNotTheBox)
{
    TVelaRegularPolygon* p = Make(0, 0, 100000, 100000);  // a diamond
    EXPECT_TRUE(p->ContainsPoint(50, 1));     // on the outline at the top corner
    EXPECT_FALSE(p->ContainsPoint(50, 50));   // inside, but hollow
    EXPECT_FALSE(p->ContainsPoint(10, 10));   // in the box's corner, far from the outline
    p->Brush()->SetColor(clRed);
    EXPECT_TRUE(p->ContainsPoint(50, 50));
    EXPECT_FALSE(p->ContainsPoint(10, 10));
    EXPECT_FALSE(p->ContainsPoint(200, 50));  // far outside the box
    p->Brush()->SetColor(clNone);
    panel.SelectAsFilled = true;
    EXPECT_TRUE(p->ContainsPoint(50, 50));
}

TEST_F(RegularPolygonShape, PaintBoundsCoverWideMitredCorners)
{
    // A flat triangle with a 12-pixel mitred pen: its sharp corners reach far past half the width.
    TVelaRegularPolygon* p = Make(40000, 40000, 120000, 20000);
    p->SetSides(3);
    p->SetHeight(20000);
    p->Pen()->SetWidth(12000);
    p->Pen()->SetJoin(pjMiter);
    p->Pen()->SetColor(clBlue);
    TBitmap b(220, 120);
    b.Fill(0xFFFFFF);
    panel.PaintTo(&b.Canvas(), {0, 0, 220, 120}, {0, 0}, 100, nullptr, false, false, false, false);
    TRect bounds;
    p->GetPaintBounds(p->DocRect().Left, p->DocRect().Top, bounds);
    const TRect c = panel.DocToClientRect(bounds);
    int outside = 0, inked = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) != clWhite) {
                ++inked;
                outside += x < c.Left || x >= c.Right || y < c.Top || y >= c.Bottom;
            }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(outside, 0) << "bounds " << c.Left << "," << c.Top << " - " << c.Right << "," << c.Bottom;
}

TEST(RegularPolygonGolden, ThreeToTwelveSidesAtSeveralAngles)
{
    // Rows of 3 to 12 sides; the rows turn by 0, 15 and 90 degrees and alternate the fills: a
    // solid brush with a two-pixel pen, a gradient, and an outline only.
    TVelaPanel panel;
    panel.SetDocWidth(10 * 40000 + 8000);
    panel.SetDocHeight(3 * 40000 + 8000);
    const int angles[3] = {0, 15, 90};
    for (int row = 0; row < 3; ++row)
        for (int sides = 3; sides <= 12; ++sides) {
            auto* p = panel.CreateControl<TVelaRegularPolygon>(4000 + (sides - 3) * 40000, 4000 + row * 40000, 34000, 34000);
            p->SetAngle(angles[row]);
            p->SetSides(sides);
            if (row == 0) {
                p->Brush()->SetColor(RGB(250, 200, 40));
                p->Pen()->SetWidth(2000);
            } else if (row == 1) {
                p->Brush()->SetMethod(bmGradient);
                p->Brush()->SetGradStyle(gsVertical);
                p->Brush()->SetGradBeginColor(RGB(30, 90, 200));
                p->Brush()->SetGradEndColor(RGB(240, 240, 255));
            } else {
                p->Pen()->SetColor(RGB(160, 0, 0));
            }
        }
    TBitmap got(408, 128);
    panel.PaintToBitmap(got, 100);
    EXPECT_EQ(GoldenMismatch(got, "polygons_100", 0), 0);
}
