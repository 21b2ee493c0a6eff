// The panel driven through its window with synthetic window-system events.
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaProps/BrushProp.h"
#include "platform/SyntheticInput.h"

#include <gtest/gtest.h>

namespace {

// A 400 x 300 window on a page of 400000 x 300000 units, so at the initial scale one pixel is 1000
// units. In those pixels A covers 10 to 110 and B covers 50 to 150 both ways; they overlap from 50
// to 110, and B, created later, lies on top. The panel's callback captures this, so a fixture must
// stay where it was built.
struct Fixture {
    TVelaPanel panel;
    TVelaBox* a;
    TVelaBox* b;
    int changes = 0;
    Fixture()
    {
        panel.CreateWindowIn(nullptr);
        panel.SetClientSize(400, 300);
        panel.SetDocWidth(400000);
        panel.SetDocHeight(300000);
        panel.UpdateScrollBars();
        a = panel.CreateControl<TVelaBox>(10000, 10000, 100000, 100000);
        b = panel.CreateControl<TVelaBox>(50000, 50000, 100000, 100000);
        a->SetName("A");
        b->SetName("B");
        a->Brush()->SetColor(clYellow);  // a new brush has no colour: a hollow box is hit on its outline only
        b->Brush()->SetColor(clAqua);
        panel.OnMouseControlChange = [this](TVelaPanel*) { ++changes; };
    }
    // Takes thousands of document units and converts them with the current scale and origin, so a
    // point taken before a zoom or pan must be worked out again afterwards.
    TPoint At(int dx, int dy) const { return panel.DocToClient({dx * 1000, dy * 1000}); }
};

}  // namespace

TEST(Interaction, MouseControlFollowsTheTopmostSelectableControl)
{
    Fixture f;
    TPoint p = f.At(60, 60);  // both boxes; B is on top
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl, f.b);
    EXPECT_EQ(f.changes, 1);
    // One pixel further on, the control is still B, so the change event must not fire again.
    SendMouseMove(f.panel, p.X + 1, p.Y);
    EXPECT_EQ(f.changes, 1);
    p = f.At(20, 20);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl, f.a);

    // A hidden layer hides its controls; an unselectable layer is skipped.
    TVelaLayer* top = f.panel.Layers()->NewLayer();
    // With B on a layer that cannot be selected, the search at (60, 60) goes on to A underneath.
    f.b->SetLayer(top);
    top->SetSelectable(false);
    p = f.At(60, 60);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl, f.a);
    // Only B covers this point, so skipping it leaves no control at all.
    p = f.At(140, 140);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl, nullptr);
    f.b->SetSelectable(false);  // a control's own Selectable does not matter
    top->SetSelectable(true);
    SendMouseMove(f.panel, p.X + 1, p.Y);
    EXPECT_EQ(f.panel.MouseControl, f.b);
}

TEST(Interaction, HintControlIsTheNearestControlWithAHint)
{
    Fixture f;
    f.a->SetHint("Box A");
    TPoint p = f.At(20, 20);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.HintControl(), f.a);
    THintInfo info;
    bool show = true;
    f.panel.HintControl()->FillHint(info, show);
    EXPECT_EQ(info.HintStr, "Box A");
    // Both boxes end before this point. The search for a hint then falls back to the active
    // scheme, even though no hint was set on it.
    p = f.At(300, 250);  // empty part of the page: the scheme
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.HintControl(), f.panel.ActiveScheme());
}

TEST(Interaction, ZoomKeepsThePointAndPanMovesTheOrigin)
{
    Fixture f;
    f.panel.SetToolMode(tmZoom);
    TPoint p = f.At(100, 100);
    TPoint docBefore = f.panel.ClientToDoc(p);
    // Press and release at the same point draw no band, so this counts as a click.
    SendMousePress(f.panel, p.X, p.Y);
    SendMouseRelease(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.Scale(), 200);  // a click without a band doubles
    // The document point is mapped back through the new scale and origin; two pixels of tolerance
    // absorb the rounding of both conversions.
    TPoint c = f.panel.DocToClient(docBefore);
    EXPECT_NEAR(c.X, f.panel.ClientWidth() / 2, 2);  // the clicked point is now in the middle
    EXPECT_NEAR(c.Y, f.panel.ClientHeight() / 2, 2);

    f.panel.SetToolMode(tmPan);
    // The page follows the hand, so the origin moves against the mouse: 30 pixels left and 10 up
    // add 30 and 10.
    int ox = f.panel.OriginX, oy = f.panel.OriginY;
    SendMousePress(f.panel, 200, 150);
    SendMouseMove(f.panel, 170, 140, ssLeft);
    SendMouseRelease(f.panel, 170, 140);
    EXPECT_EQ(f.panel.OriginX, ox + 30);
    EXPECT_EQ(f.panel.OriginY, oy + 10);
    EXPECT_EQ(f.panel.ToolMode(), tmPan);

    // Ctrl and the wheel zoom about the mouse.
    f.panel.SetToolMode(tmSelect);
    // The scale is already 200 here. The document point under the mouse is noted first and must
    // map back to the same pixel after the zoom.
    TPoint m{120, 90};
    TPoint under = f.panel.ClientToDoc(m);
    SendMouseWheel(f.panel, m.X, m.Y, 120, ssCtrl);
    EXPECT_GT(f.panel.Scale(), 200);
    TPoint after = f.panel.DocToClient(under);
    EXPECT_NEAR(after.X, m.X, 2);
    EXPECT_NEAR(after.Y, m.Y, 2);
}

TEST(Interaction, ClickFollowsASchemeReferenceWhenNotEditing)
{
    Fixture f;
    auto* second = TVelaControl::Create<TVelaScheme>(&f.panel, f.panel.Schemes(), nullptr);
    // Editing is off in a new fixture, so a click on A follows its reference instead of selecting
    // A.
    f.a->SetReference(second);
    TPoint p = f.At(20, 20);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.Cursor(), crHandPoint);
    SendMousePress(f.panel, p.X, p.Y);
    SendMouseRelease(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.ActiveScheme(), second);
}

TEST(Interaction, EditingSelectsAndMovesWithTheMouse)
{
    Fixture f;
    f.panel.EditingEnabled = true;
    TPoint p = f.At(20, 20);
    SendMouseMove(f.panel, p.X, p.Y);
    // The press alone selects A and starts the move, before the mouse has travelled.
    SendMousePress(f.panel, p.X, p.Y);
    EXPECT_TRUE(f.a->Selected());
    EXPECT_EQ(f.panel.ToolMode(), tmMoving);
    SendMouseMove(f.panel, p.X + 10, p.Y + 5, ssLeft);
    EXPECT_EQ(f.panel.MouseControl, f.a);  // does not change while dragging
    SendMouseRelease(f.panel, p.X + 10, p.Y + 5);
    // 10 pixels are 10000 units and 5 pixels are 5000, added to a start of 10000 both ways.
    EXPECT_EQ(f.a->Left(), 20000);
    EXPECT_EQ(f.a->Top(), 15000);
    EXPECT_EQ(f.panel.ToolMode(), tmSelect);

    // A band around B selects it.
    f.panel.UnselectAll();
    // The band encloses B, which ends at 150, but only cuts A, which now spans 20 to 120 across
    // and 15 to 115 down. It starts on top of A, where Ctrl makes the press open a band instead of
    // moving the box.
    TPoint s = f.At(45, 45), e = f.At(160, 160);
    SendMousePress(f.panel, s.X, s.Y, mbLeft, ssCtrl);
    SendMouseMove(f.panel, e.X, e.Y, ssLeft | ssCtrl);
    SendMouseRelease(f.panel, e.X, e.Y);
    EXPECT_TRUE(f.b->Selected());
    EXPECT_FALSE(f.a->Selected());
}
