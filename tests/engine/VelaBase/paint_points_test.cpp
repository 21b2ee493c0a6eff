/*
 * Paints small controls through a panel and reads the pixels back, and moves path and link points
 * to check where they land. A painting test creates controls on a TVelaPanel, sets the view's
 * paint area to match a white bitmap and lets the active scheme walk its tree, which reaches
 * PaintSelf of the visible controls. At the starting scale 1000 document units cover one pixel, so
 * a size of 20000 fills pixels 0 to 19. Translucent controls can go through an alpha buffer
 * attached to the view, which the tests detach again at the end. Hit tests ask the same scheme by
 * pixel position.
 */
#include "VelaAlpha/AlphaBuffer.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaProps/PenProp.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// A filled rectangle, as the simplest shape paints itself.
class TFilled : public TVelaControl {
public:
    const char* ClassName() const override { return "TTestFilled"; }
    TColor Color = clRed;
    bool FailPaint = false;
    TCanvas* PaintedOn = nullptr;
    void PaintSelf(TCanvas* canvas, TRect& r) override
    {
        // Recorded before the possible throw, so the canvas is known even when the paint fails.
        PaintedOn = canvas;
        // Throwing before the fill means a failed paint has drawn nothing itself.
        if (FailPaint)
            throw Exception("paint failed");
        canvas->Brush.Color = Color;
        canvas->Brush.Style = bsSolid;
        canvas->FillRect(r);
    }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void AfterCreate() override
    {
        // The base runs first, so nothing it sets up can undo the visibility that the painting
        // tests rely on.
        TVelaControl::AfterCreate();
        SetVisible(true);
    }
};

// A control with editable path points held in arrays.
class TPathy : public TVelaControl {
public:
    const char* ClassName() const override { return "TTestPath"; }
    TPointArray Pts;
    TPointTypeArray Types;
    TPathInfo Info;
    int PointTotal() override { return int(Pts.size()); }
    // The accessors use at(), so an index outside the arrays throws instead of reading stray
    // memory.
    void ReadPoint(int i, TPoint& p) override { p = Pts.at(size_t(i)); }
    void WritePoint(int i, TPoint p) override { Pts.at(size_t(i)) = p; }
    TPointType ReadPointType(int i) override { return Types.at(size_t(i)); }
    const TPathInfo* PathFigures() override
    {
        // Rebuilt on each call because the tests write to Pts directly and nothing marks Info as
        // stale. The result points at the member, so the next call overwrites what an earlier one
        // returned.
        BuildPathInfo(Pts, Types, Info);
        return &Info;
    }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
};

// A white 40 x 40 target whose constructor also sets the panel's paint area to the whole bitmap.
// The other context fields stay as the view holds them, so a test that wants another PaintRect
// must set it after creating this.
struct Canvas {
    TBitmap bmp{40, 40};
    explicit Canvas(TVelaPanel& panel)
    {
        bmp.Canvas().Brush.Color = clWhite;
        bmp.Canvas().FillRect(Rect(0, 0, 40, 40));
        TVelaPaintContext area = panel.View().GetPaintContext();
        area.PaintRect = Rect(0, 0, 40, 40);
        panel.View().SetPaintContext(area);
    }
};

}  // namespace

TEST(Painting, TransparencyOfControlAndLayerCombine)
{
    TVelaPanel panel;
    TAlphaBuffer buffer;
    panel.View().SetAlphaBuffer(&buffer);
    auto* box = panel.CreateControl<TFilled>(0, 0, 20000, 20000);
    box->Color = clBlack;
    box->SetTransparency(50);
    panel.ActiveLayer()->SetTransparency(50);
    Canvas c(panel);
    panel.ActiveScheme()->PaintTree(&c.bmp.Canvas(), 0, 0);
    // 75 % transparent black over white: a quarter of the way to black.
    TColor px = c.bmp.Pixel(10, 10);
    // The opacities multiply: 0.5 * 0.5 leaves 0.25 of black, and 255 * 0.75 is 191.25. Adding the
    // two transparencies would give 100 % and leave the pixel white.
    EXPECT_NEAR(GetRValue(px), 191, 1);
    EXPECT_EQ(c.bmp.Pixel(30, 30), clWhite);
    // The buffer is declared after the panel and so is destroyed first. Detaching it keeps the
    // view from holding a dead pointer while the panel is torn down.
    panel.View().SetAlphaBuffer(nullptr);
}

TEST(Painting, ATranslucentControlLandsWhereItIsOverAnyPaintArea)
{
    // The buffer covers the paint area; what is painted into it is placed as on the target, also
    // when the area does not begin at the target's corner.
    TVelaPanel panel;
    TAlphaBuffer buffer;
    panel.View().SetAlphaBuffer(&buffer);
    auto* box = panel.CreateControl<TFilled>(0, 0, 20000, 20000);
    box->Color = clBlack;
    box->SetTransparency(50);
    for (const TRect& area : {Rect(0, 0, 40, 40), Rect(10, 10, 40, 40), Rect(15, 5, 35, 30)}) {
        Canvas c(panel);
        TVelaPaintContext context = panel.View().GetPaintContext();
        context.PaintRect = area;
        panel.View().SetPaintContext(context);
        panel.ActiveScheme()->PaintTree(&c.bmp.Canvas(), 0, 0);
        const std::string where = std::to_string(area.Left) + "," + std::to_string(area.Top);
        // This sample sits just inside the corner of the area: (3, 3), (11, 11) and (16, 6) for
        // the three areas, all within the box. Half black over white is 127.5.
        EXPECT_NEAR(GetRValue(c.bmp.Pixel(std::max(area.Left, 2) + 1, std::max(area.Top, 2) + 1)), 128, 2) << where;
        EXPECT_NEAR(GetRValue(c.bmp.Pixel(19, 19)), 128, 2) << where;
        // Applying the area's origin twice would move the box: with the corner at (10, 10) it
        // would cover pixels 10 to 29 and darken both of these.
        EXPECT_EQ(c.bmp.Pixel(21, 21), clWhite) << where;
        EXPECT_EQ(c.bmp.Pixel(25, 25), clWhite) << where;
    }
    panel.View().SetAlphaBuffer(nullptr);
}

TEST(Painting, TheAlphaModeDecidesWhenTheBufferIsUsed)
{
    TVelaPanel panel;
    TAlphaBuffer buffer;
    panel.View().SetAlphaBuffer(&buffer);
    auto* box = panel.CreateControl<TFilled>(0, 0, 20000, 20000);
    struct TCase {
        TVelaAlphaMode Mode;
        int32_t Transparency;
        bool ForExport;
        bool ThroughBuffer;
    };
    // With amWhenTranslucent the buffer is used at transparency 30 but not at 0, and not during an
    // export. With amAlways neither a transparency of 0 nor an export keeps the control out of it.
    for (const TCase& k : {TCase{amWhenTranslucent, 0, false, false}, TCase{amWhenTranslucent, 30, false, true},
                           TCase{amWhenTranslucent, 30, true, false}, TCase{amAlways, 0, false, true},
                           TCase{amAlways, 30, true, true}}) {
        box->SetAlphaMode(k.Mode);
        box->SetTransparency(k.Transparency);
        Canvas c(panel);
        TVelaPaintContext context = panel.View().GetPaintContext();
        context.ForExport = k.ForExport;
        panel.View().SetPaintContext(context);
        panel.ActiveScheme()->PaintTree(&c.bmp.Canvas(), 0, 0);
        // PaintSelf noted the canvas it was given, so any canvas other than the target's means the
        // paint was redirected.
        EXPECT_EQ(box->PaintedOn != &c.bmp.Canvas(), k.ThroughBuffer) << k.Mode << " " << k.Transparency;
        EXPECT_FALSE(buffer.Painting());
    }

    // A paint that fails inside the buffer ends it and leaves the target as it was.
    box->SetAlphaMode(amAlways);
    box->SetTransparency(0);
    box->FailPaint = true;
    // The last case left ForExport set, since this constructor replaces only PaintRect. That does
    // not matter here, because amAlways uses the buffer for exports too.
    Canvas c(panel);
    EXPECT_THROW(panel.ActiveScheme()->PaintTree(&c.bmp.Canvas(), 0, 0), Exception);
    EXPECT_FALSE(buffer.Painting());
    EXPECT_EQ(c.bmp.Pixel(10, 10), clWhite);
    panel.View().SetAlphaBuffer(nullptr);
}

TEST(Painting, HiddenLayersAndControlsHideTheirSubtrees)
{
    TVelaPanel panel;
    auto* parent = panel.CreateControl<TFilled>(0, 0, 10000, 10000);
    auto* child = panel.CreateControl<TFilled>(20000, 20000, 10000, 10000);
    child->Color = clBlue;
    child->SetParent(parent);
    {
        Canvas c(panel);
        panel.ActiveScheme()->PaintTree(&c.bmp.Canvas(), 0, 0);
        EXPECT_EQ(c.bmp.Pixel(5, 5), clRed);
        EXPECT_EQ(c.bmp.Pixel(25, 25), clBlue);  // children paint outside their parent too
    }
    // Only the parent is hidden; the child keeps its own visible flag and still must not be
    // painted.
    parent->SetVisible(false);
    {
        Canvas c(panel);
        panel.ActiveScheme()->PaintTree(&c.bmp.Canvas(), 0, 0);
        EXPECT_EQ(c.bmp.Pixel(25, 25), clWhite);
    }
    parent->SetVisible(true);
    panel.ActiveLayer()->SetVisible(false);
    {
        Canvas c(panel);
        panel.ActiveScheme()->PaintTree(&c.bmp.Canvas(), 0, 0);
        EXPECT_EQ(c.bmp.Pixel(5, 5), clWhite);
    }
}

TEST(Painting, LayersDecideOrderAndHitTesting)
{
    TVelaPanel panel;
    TVelaLayer* bottom = panel.ActiveLayer();
    TVelaLayer* top = panel.Layers()->NewLayer();
    auto* upper = panel.CreateControl<TFilled>(0, 0, 10000, 10000, nullptr, top);
    auto* lower = panel.CreateControl<TFilled>(0, 0, 10000, 10000, nullptr, bottom);  // later child, lower layer
    upper->Color = clGreen;
    Canvas c(panel);
    panel.ActiveScheme()->PaintTree(&c.bmp.Canvas(), 0, 0);
    // The red control was created last, so creation order alone would put it on top. Green shows
    // that the layer order comes first.
    EXPECT_EQ(c.bmp.Pixel(5, 5), clGreen);
    EXPECT_EQ(panel.ActiveScheme()->ChildAt(5, 5), upper);
    // ChildAt passes over a layer that is not selectable and goes on to the control beneath,
    // rather than reporting nothing.
    top->SetSelectable(false);
    EXPECT_EQ(panel.ActiveScheme()->ChildAt(5, 5), lower);
    EXPECT_EQ(panel.ActiveScheme()->ChildAt(15, 5), nullptr);
}

TEST(Points, DraggingSegmentsAndControlPoints)
{
    TVelaPanel panel;
    auto* p = panel.CreateControl<TPathy>(0, 0, 1000, 1000);
    p->Pts = {{0, 0}, {0, 300}, {300, 300}, {300, 0}, {600, 0}, {600, 300}, {900, 300}};
    p->Types = {ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode};
    ASSERT_TRUE(p->DragSegment(0, 3, 0.5, {10, 0}));
    // At position 0.5 each control point of a cubic curve weighs 3 * 0.5 * 0.25 = 0.375, together
    // 0.75. Moving the curve by 10 therefore takes a shift of 10 / 0.75 = 13.3 on both, rounded to
    // 13.
    EXPECT_EQ(p->Pts[1], (TPoint{13, 300}));
    EXPECT_EQ(p->Pts[2], (TPoint{313, 300}));
    // At position 0 both control points weigh nothing, so no shift of them could move the curve
    // there.
    EXPECT_FALSE(p->DragSegment(0, 3, 0.0, {10, 0}));
    EXPECT_FALSE(p->DragSegment(0, 0, 0.5, {10, 0}));
    EXPECT_FALSE(p->DragSegment(0, 3, 0.5, {0, 0}));
    // Seven points give the valid indices 0 to 6, so 7 and -1 lie just outside either end.
    EXPECT_FALSE(p->DragPoint(7, {1, 1}, nullptr, false, false));
    EXPECT_FALSE(p->DragPoint(-1, {1, 1}, nullptr, false, false));

    // Control point 4 of node 3: with Symmetric the opposite one (2) mirrors through the node.
    ASSERT_TRUE(p->DragPoint(4, {0, -100}, nullptr, false, true));
    EXPECT_EQ(p->Pts[4], (TPoint{600, -100}));
    // Mirroring (600, -100) through the node at (300, 0) gives x = 2 * 300 - 600 = 0 and y = 0 +
    // 100 = 100.
    EXPECT_EQ(p->Pts[2], (TPoint{0, 100}));
    // With Smooth only, the opposite point keeps its distance from the node.
    p->Pts[2] = {300, 400};  // 400 from the node at (300, 0)
    ASSERT_TRUE(p->DragPoint(4, {0, 100}, nullptr, true, false));
    EXPECT_EQ(p->Pts[2], (TPoint{-100, 0}));  // still 400 from the node, opposite the dragged point
    // Nodes are counted without the control points: points 0, 3 and 6 are nodes 0, 1 and 2, and a
    // control point yields -1.
    EXPECT_EQ(p->NodeOfPoint(3), 1);
    EXPECT_EQ(p->NodeOfPoint(4), -1);
    EXPECT_EQ(p->PointOfNode(2), 6);
    EXPECT_EQ(p->NodeCount(), 3);
}

TEST(Points, LinkedPointsFollowResizeAndRotation)
{
    TVelaPanel panel;
    auto* box = panel.CreateControl<TFilled>(0, 0, 100, 100);
    auto* other = panel.CreateControl<TFilled>(0, 0, 100, 100);
    auto* link = new TLinkPointProp(&other->Props(), "End");
    link->SetLinkedControl(box);
    link->SetLinkPoint({50, 10});
    box->SetWidth(200);
    // The point keeps its relative place in the box: halfway across 100 is 50, halfway across 200
    // is 100, and the height is unchanged.
    EXPECT_EQ(link->LinkPoint(), (TPoint{100, 10}));
    EXPECT_THROW(new TLinkPointProp(nullptr, "X"), Exception);
    EXPECT_FALSE(link->SetLinked(other, nullptr));  // never to its own control

    TVelaTransform t;
    t.Center = {100, 50};
    t.Angle = 90;
    box->TransformTree(t);
    EXPECT_EQ(box->DocRect(), Rect(50, -50, 150, 150));  // width and height swapped exactly
    // The point lay 40 above the centre (100, 50); a turn of 90 puts it 40 to the left, at (60,
    // 50).
    EXPECT_EQ(link->LinkPoint(), (TPoint{60, 50}));
    box->Free();
    // Freeing the target must clear the link, or the property would keep a pointer to a destroyed
    // control.
    EXPECT_EQ(link->LinkedControl(), nullptr);
}

// The scheme keeps the bounds it found for the last hit test; every later change must still be seen.
TEST(Painting, HitTestingFollowsChangesMadeAfterAnEarlierHitTest)
{
    TVelaPanel panel;
    panel.SelectAsFilled = true;  // hollow boxes are hit on their whole area
    auto* a = panel.CreateControl<TVelaBox>(0, 0, 10000, 10000);
    auto* b = panel.CreateControl<TVelaBox>(20000, 0, 10000, 10000);
    TVelaCustomScheme* scheme = panel.ActiveScheme();
    EXPECT_EQ(scheme->ChildAt(5, 5), a);
    EXPECT_EQ(scheme->ChildAt(25, 5), b);
    EXPECT_EQ(scheme->ChildAt(25, 25), nullptr);

    a->SetLeft(40000);  // moved
    EXPECT_EQ(scheme->ChildAt(5, 5), nullptr);
    EXPECT_EQ(scheme->ChildAt(45, 5), a);

    b->Pen()->SetSolidAsInside(false);
    // A pen 40 pixels wide, centred on the edge, adds 20 pixels outside it. The box then reaches
    // down to 30, which takes in (25, 25).
    b->Pen()->SetWidth(40000);  // a wide pen reaches further than the box
    EXPECT_EQ(scheme->ChildAt(25, 25), b);
    b->Pen()->SetWidth(1);
    EXPECT_EQ(scheme->ChildAt(25, 25), nullptr);

    // Each pixel now covers 500 units, so b spans pixels 40 to 60 and a spans 80 to 100. No
    // control changed, yet the kept bounds must be dropped.
    panel.SetScale(200);  // the same document point lies elsewhere on the screen
    EXPECT_EQ(scheme->ChildAt(5, 5), nullptr);
    EXPECT_EQ(scheme->ChildAt(45, 5), b);
    EXPECT_EQ(scheme->ChildAt(95, 5), a);

    auto* c = panel.CreateControl<TVelaBox>(40000, 0, 10000, 10000);  // on top of a
    EXPECT_EQ(scheme->ChildAt(95, 5), c);
    // Kept bounds that still named the freed control would make the next hit test return a
    // dangling pointer.
    c->Free();
    EXPECT_EQ(scheme->ChildAt(95, 5), a);
}
