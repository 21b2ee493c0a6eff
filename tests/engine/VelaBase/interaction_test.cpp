// The panel driven through its window with synthetic window-system events.
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaBase/RefProps.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaProps/BrushProp.h"
#include "platform/Cursors.h"
#include "platform/SyntheticInput.h"

#include <gtest/gtest.h>

namespace {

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
    TPoint At(int dx, int dy) const { return panel.DocToClient({dx * 1000, dy * 1000}); }
};

}  // namespace

TEST(Interaction, MouseControlFollowsTheTopmostSelectableControl)
{
    Fixture f;
    TPoint p = f.At(60, 60);  // both boxes; B is on top
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), f.b);
    EXPECT_EQ(f.changes, 1);
    SendMouseMove(f.panel, p.X + 1, p.Y);
    EXPECT_EQ(f.changes, 1);
    p = f.At(20, 20);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), f.a);

    // A hidden layer hides its controls; an unselectable layer is skipped.
    TVelaLayer* top = f.panel.Layers()->NewLayer();
    f.b->SetLayer(top);
    top->SetSelectable(false);
    p = f.At(60, 60);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), f.a);
    p = f.At(140, 140);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), nullptr);
    f.b->SetSelectable(false);  // a control's own Selectable does not matter
    top->SetSelectable(true);
    SendMouseMove(f.panel, p.X + 1, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), f.b);
    top->SetVisible(false);  // nor is a control on a hidden layer under the mouse
    SendMouseMove(f.panel, p.X + 2, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), nullptr);
}

TEST(Interaction, AHigherLayerWinsOverLaterChildren)
{
    // Paint order is layer by layer: A, created first but on the top layer, is painted last.
    Fixture f;
    TVelaLayer* top = f.panel.Layers()->NewLayer();
    f.a->SetLayer(top);
    TPoint p = f.At(60, 60);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), f.a);
    p = f.At(140, 140);  // only B
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), f.b);
}

TEST(Interaction, SubControlIsTheChildUnderTheMouse)
{
    Fixture f;
    auto* child = TVelaControl::Create<TVelaBox>(&f.panel, f.b, f.panel.ActiveLayer());
    child->PlaceAt({60000, 60000, 80000, 80000});
    child->Brush()->SetColor(clRed);
    TPoint p = f.At(70, 70);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseControl(), f.b);
    EXPECT_EQ(f.panel.MouseSubControl(), child);
    int before = f.changes;
    p = f.At(120, 120);  // B itself
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.MouseSubControl(), f.b);
    EXPECT_EQ(f.changes, before + 1);  // a change of the sub-control alone is reported

    // A control that goes leaves nothing behind that points at it.
    child->SetHint("inner");
    p = f.At(70, 70);
    SendMouseMove(f.panel, p.X, p.Y);
    ASSERT_EQ(f.panel.HintControl(), child);
    child->Free();
    EXPECT_EQ(f.panel.MouseSubControl(), f.b);
    EXPECT_EQ(f.panel.HintControl(), nullptr);
    f.b->Free();
    EXPECT_EQ(f.panel.MouseControl(), nullptr);
    EXPECT_EQ(SendHintRequest(f.panel, p.X, p.Y), "");
}

TEST(Interaction, DoubleClickReachesTheApplicationOnly)
{
    Fixture f;
    int presses = 0;
    f.panel.OnMouseDown = [&](TMouseButton, TShiftState, int, int) { ++presses; };
    TPoint p = f.At(20, 20);
    f.panel.DoMouseDown(mbLeft, ssLeft | ssDouble, p.X, p.Y);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(f.panel.MouseControl(), nullptr);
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
    EXPECT_EQ(SendHintRequest(f.panel, p.X, p.Y), "Box A");  // what the window shows
    p = f.At(300, 250);  // empty part of the page: the scheme
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.HintControl(), f.panel.ActiveScheme());
    EXPECT_EQ(SendHintRequest(f.panel, p.X, p.Y), "");  // which has no text

    // The application may veto or rewrite the hint; a panel without hints shows none.
    p = f.At(20, 20);
    SendMouseMove(f.panel, p.X, p.Y);
    f.panel.OnShowHint = [](TVelaPanel*, TVelaControl*, THintInfo& info, bool&) { info.HintStr += "!"; };
    EXPECT_EQ(SendHintRequest(f.panel, p.X, p.Y), "Box A!");
    f.panel.OnShowHint = [](TVelaPanel*, TVelaControl*, THintInfo&, bool& show) { show = false; };
    EXPECT_EQ(SendHintRequest(f.panel, p.X, p.Y), "");
    f.panel.OnShowHint = nullptr;
    f.panel.SetShowHint(false);
    EXPECT_EQ(SendHintRequest(f.panel, p.X, p.Y), "");
    f.panel.SetShowHint(true);
    f.a->SetShowHint(false);  // the control's own switch
    SendMouseMove(f.panel, p.X + 1, p.Y);
    EXPECT_EQ(f.panel.HintControl(), nullptr);
    // Outside tmSelect no hint is needed.
    f.a->SetShowHint(true);
    f.panel.SetToolMode(tmZoom);
    SendMouseMove(f.panel, p.X, p.Y);
    EXPECT_EQ(SendHintRequest(f.panel, p.X, p.Y), "");
}

TEST(Interaction, ZoomKeepsThePointAndPanMovesTheOrigin)
{
    Fixture f;
    f.panel.SetToolMode(tmZoom);
    TPoint p = f.At(100, 100);
    TPoint docBefore = f.panel.ClientToDoc(p);
    SendMousePress(f.panel, p.X, p.Y);
    SendMouseRelease(f.panel, p.X, p.Y);
    EXPECT_EQ(f.panel.Scale(), 200);  // a click without a band doubles
    TPoint c = f.panel.DocToClient(docBefore);
    EXPECT_NEAR(c.X, f.panel.ClientWidth() / 2, 2);  // the clicked point is now in the middle
    EXPECT_NEAR(c.Y, f.panel.ClientHeight() / 2, 2);

    f.panel.SetToolMode(tmPan);
    int ox = f.panel.View().OriginX(), oy = f.panel.View().OriginY();
    SendMousePress(f.panel, 200, 150);
    SendMouseMove(f.panel, 170, 140, ssLeft);
    SendMouseRelease(f.panel, 170, 140);
    EXPECT_EQ(f.panel.View().OriginX(), ox + 30);
    EXPECT_EQ(f.panel.View().OriginY(), oy + 10);
    EXPECT_EQ(f.panel.ToolMode(), tmPan);

    // FrostPan: the view is painted once and freed when panning ends.
    f.panel.SetFrostPan(true);
    SendMousePress(f.panel, 200, 150);
    ASSERT_NE(f.panel.PanSnapshot(), nullptr);
    EXPECT_EQ(f.panel.PanSnapshot()->Width(), f.panel.ClientWidth());
    f.panel.SetFrostPan(false);  // ignored while panning
    EXPECT_TRUE(f.panel.FrostPan());
    SendMouseMove(f.panel, 150, 120, ssLeft | ssCtrl);  // Ctrl: along the longer axis only
    EXPECT_EQ(f.panel.View().OriginX(), ox + 30 + 50);
    EXPECT_EQ(f.panel.View().OriginY(), oy + 10);
    f.panel.Repaint();
    SendMouseRelease(f.panel, 150, 120);
    EXPECT_EQ(f.panel.PanSnapshot(), nullptr);

    // Ctrl and the wheel zoom about the mouse.
    f.panel.SetToolMode(tmSelect);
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
    SendMousePress(f.panel, p.X, p.Y);
    EXPECT_TRUE(f.a->Selected());
    EXPECT_EQ(f.panel.ToolMode(), tmMoving);
    SendMouseMove(f.panel, p.X + 10, p.Y + 5, ssLeft);
    EXPECT_EQ(f.panel.MouseControl(), f.a);  // does not change while dragging
    SendMouseRelease(f.panel, p.X + 10, p.Y + 5);
    EXPECT_EQ(f.a->Left(), 20000);
    EXPECT_EQ(f.a->Top(), 15000);
    EXPECT_EQ(f.panel.ToolMode(), tmSelect);

    // A band around B selects it.
    f.panel.UnselectAll();
    TPoint s = f.At(45, 45), e = f.At(160, 160);
    SendMousePress(f.panel, s.X, s.Y, mbLeft, ssCtrl);
    SendMouseMove(f.panel, e.X, e.Y, ssLeft | ssCtrl);
    SendMouseRelease(f.panel, e.X, e.Y);
    EXPECT_TRUE(f.b->Selected());
    EXPECT_FALSE(f.a->Selected());
}

TEST(Interaction, ZoomBandAndZoomOut)
{
    Fixture f;
    f.panel.SetToolMode(tmZoom);
    EXPECT_EQ(f.panel.Cursor(), crZoomIn);
    // A band of 100 x 50 pixels in a 400 x 300 client area: four times, the band in the middle.
    SendMousePress(f.panel, 50, 50);
    SendMouseMove(f.panel, 150, 100, ssLeft);
    EXPECT_FALSE(IsRectEmpty(f.panel.RubberBand()));
    SendMouseRelease(f.panel, 150, 100);
    EXPECT_EQ(f.panel.Scale(), 400);
    EXPECT_TRUE(IsRectEmpty(f.panel.RubberBand()));
    TPoint c = f.panel.DocToClient({100000, 75000});
    EXPECT_NEAR(c.X, f.panel.ClientWidth() / 2, 2);
    EXPECT_NEAR(c.Y, f.panel.ClientHeight() / 2, 2);

    // Holding Ctrl turns the cursor without a move, and a click then halves the scale.
    SendKeyDown(f.panel, VK_CONTROL, ssCtrl);
    EXPECT_EQ(f.panel.Cursor(), crZoomOut);
    SendMousePress(f.panel, 100, 100, mbLeft, ssCtrl);
    SendMouseRelease(f.panel, 100, 100, mbLeft, ssCtrl);
    EXPECT_EQ(f.panel.Scale(), 200);
    SendKeyUp(f.panel, VK_CONTROL, 0);
    EXPECT_EQ(f.panel.Cursor(), crZoomIn);
    EXPECT_EQ(f.panel.ToolMode(), tmZoom);
}

TEST(Interaction, CursorFollowsTheToolMode)
{
    Fixture f;
    struct {
        TVelaToolMode mode;
        int cursor;
    } cases[] = {{tmPan, crPan}, {tmPointEdit, crShape}, {tmZoom, crZoomIn}, {tmSelect, crDefault}};
    for (const auto& c : cases) {
        f.panel.SetToolMode(c.mode);
        EXPECT_EQ(f.panel.Cursor(), c.cursor) << c.mode;
    }
    // The application has the last word.
    f.panel.OnUpdateCursor = [](TVelaPanel*, int& cursor) { cursor = crShapeAdd; };
    SendMouseMove(f.panel, 5, 5);
    EXPECT_EQ(f.panel.Cursor(), crShapeAdd);
}

TEST(Interaction, ResizingByAHandle)
{
    Fixture f;
    f.panel.EditingEnabled = true;
    int modes = 0;
    f.panel.OnToolMode = [&](TVelaPanel*) { ++modes; };
    f.panel.Select(f.a);  // A spans (10, 10) to (110, 110) pixels
    // The bottom-right handle sits just outside the corner.
    SendMouseMove(f.panel, 113, 113);
    ASSERT_EQ(f.panel.ToolMode(), tmResizeReady);
    EXPECT_EQ(f.panel.ResizeHandleAt(113, 113), rhBottomRight);
    EXPECT_EQ(f.panel.ResizeHandleAt(6, 6), rhTopLeft);
    EXPECT_EQ(f.panel.ResizeHandleAt(113, 60), rhRight);
    EXPECT_EQ(f.panel.ResizeHandleAt(60, 60), rhNone);  // inside the selection: no handle
    EXPECT_EQ(f.panel.Cursor(), crSizeNWSE);
    SendMousePress(f.panel, 113, 113);
    EXPECT_EQ(f.panel.ToolMode(), tmResizing);
    SendMouseMove(f.panel, 133, 123, ssLeft);
    SendMouseRelease(f.panel, 133, 123);
    EXPECT_EQ(f.a->Width(), 121000);  // 20 pixels more, and the pixel under the mouse
    EXPECT_EQ(f.a->Height(), 111000);
    EXPECT_EQ(f.a->Left(), 10000);
    // Dragging the right edge past the left one turns the box over: the left edge stays put.
    SendMouseMove(f.panel, 136, 65);  // the right handle, beside the new right edge
    ASSERT_EQ(f.panel.ToolMode(), tmResizeReady);
    SendMousePress(f.panel, 136, 65);
    SendMouseMove(f.panel, 0, 65, ssLeft);
    SendMouseRelease(f.panel, 0, 65);
    EXPECT_EQ(f.a->Left() + f.a->Width(), 10000);
    EXPECT_EQ(f.panel.ToolMode(), tmSelect);
    EXPECT_GE(modes, 6);
}

TEST(Interaction, ResizeSelectedOutsideAGestureWorksFromTheSelection)
{
    Fixture f;
    int modes = 0;
    f.panel.OnToolMode = [&](TVelaPanel*) { ++modes; };
    f.panel.Select(f.a);
    f.panel.ResizeSelected(20000, 0, false, false, rhRight, false, false);
    EXPECT_EQ(f.a->DocRect(), (TRect{10000, 10000, 130000, 110000}));
    // Each call starts from where the selection is now.
    f.panel.ResizeSelected(0, -10000, false, false, rhTop, false, false);
    EXPECT_EQ(f.a->DocRect(), (TRect{10000, 0, 130000, 110000}));
    // Past the opposite edge the selection turns over and the left edge stays put.
    f.panel.ResizeSelected(-150000, 0, false, false, rhRight, false, false);
    EXPECT_EQ(f.a->DocRect(), (TRect{-20000, 0, 10000, 110000}));
    // Keeping proportions, the smaller fit wins: the height asked for, the width to match.
    f.panel.ResizeSelected(30000, 55000, true, false, rhBottomRight, false, false);
    EXPECT_EQ(f.a->DocRect(), (TRect{-20000, 0, 25000, 165000}));
    // No gesture was begun or ended on the way.
    EXPECT_EQ(f.panel.ToolMode(), tmSelect);
    EXPECT_EQ(modes, 0);
}

TEST(Interaction, AControlFreedDuringAResizeLeavesTheGesture)
{
    Fixture f;
    f.panel.EditingEnabled = true;
    f.panel.Select(f.a);
    f.panel.Select(f.b);  // together (10, 10) to (150, 150) pixels
    SendMouseMove(f.panel, 153, 153);
    ASSERT_EQ(f.panel.ToolMode(), tmResizeReady);
    SendMousePress(f.panel, 153, 153);
    ASSERT_EQ(f.panel.ToolMode(), tmResizing);
    f.b->Free();
    // A keeps scaling from the rectangle the gesture began with.
    SendMouseMove(f.panel, 173, 173, ssLeft);
    SendMouseRelease(f.panel, 173, 173);
    EXPECT_EQ(f.panel.ToolMode(), tmSelect);
    EXPECT_EQ(f.a->DocRect(), (TRect{10000, 10000, 125000, 125000}));
}

TEST(Interaction, CreatingControlsWithTheMouse)
{
    Fixture f;
    f.panel.EditingEnabled = true;
    f.panel.SetCreatingControlClass(&TVelaControl::CreateInstance<TVelaBox>);
    SendMouseMove(f.panel, 200, 200);
    EXPECT_EQ(f.panel.Cursor(), crCreateRect);
    int count = f.panel.ActiveScheme()->ChildCount();
    SendMousePress(f.panel, 200, 200);
    EXPECT_EQ(f.panel.ToolMode(), tmCreating);
    SendMouseMove(f.panel, 240, 230, ssLeft);
    SendMouseRelease(f.panel, 240, 230);
    ASSERT_EQ(f.panel.ActiveScheme()->ChildCount(), count + 1);
    TVelaControl* made = f.panel.ActiveScheme()->Children(count);
    EXPECT_EQ(made->DocRect(), (TRect{200000, 200000, 241000, 231000}));
    EXPECT_TRUE(made->Selected());
    // A click without a drag creates nothing.
    SendMousePress(f.panel, 300, 250);
    SendMouseRelease(f.panel, 300, 250);
    EXPECT_EQ(f.panel.ActiveScheme()->ChildCount(), count + 1);
    EXPECT_TRUE(f.panel.Selection().empty());
    // A hidden layer refuses the new control; nothing is left half made.
    f.panel.ActiveLayer()->SetVisible(false);
    EXPECT_THROW(f.panel.DoMouseDown(mbLeft, ssLeft, 300, 250), std::exception);
    f.panel.DoMouseUp(mbLeft, 0, 300, 250);
    EXPECT_EQ(f.panel.ActiveScheme()->ChildCount(), count + 1);
    EXPECT_EQ(f.panel.ToolMode(), tmSelect);
    f.panel.SetCreatingControlClass(nullptr);
    EXPECT_EQ(f.panel.Cursor(), crDefault);
}

TEST(Interaction, CreatingAConnectorLinksBothEndsWhereThePressAndTheReleaseAre)
{
    Fixture f;
    f.panel.EditingEnabled = true;
    f.b->PlaceAt({250000, 100000, 350000, 200000});
    f.panel.SetCreatingControlClass(&TVelaControl::CreateInstance<TVelaConnector>);
    // Near A's right side, within the link target's reach: the target is the middle of that side.
    const TPoint nearA = f.At(112, 58);
    SendMouseMove(f.panel, nearA.X, nearA.Y);
    EXPECT_EQ(f.panel.Cursor(), crCreatePoly);
    EXPECT_EQ(f.panel.Interaction().LinkTarget().Control, f.a);
    EXPECT_EQ(f.panel.Interaction().LinkTarget().Point, (TPoint{110000, 60000}));
    const int count = f.panel.ActiveScheme()->ChildCount();
    SendMousePress(f.panel, nearA.X, nearA.Y);
    EXPECT_EQ(f.panel.ToolMode(), tmPointMoving);
    EXPECT_EQ(f.panel.Cursor(), crCreatePoly);
    ASSERT_EQ(f.panel.ActiveScheme()->ChildCount(), count + 1);
    auto* c = dynamic_cast<TVelaConnector*>(f.panel.ActiveScheme()->Children(count));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->LinkA()->LinkedControl(), f.a);
    // Dragged over open space: no target; then near B's left side.
    const TPoint open = f.At(180, 250), nearB = f.At(248, 151);
    SendMouseMove(f.panel, open.X, open.Y, ssLeft);
    EXPECT_EQ(f.panel.Interaction().LinkTarget().Index, -1);
    SendMouseMove(f.panel, nearB.X, nearB.Y, ssLeft);
    EXPECT_EQ(f.panel.Interaction().LinkTarget().Control, f.b);
    SendMouseRelease(f.panel, nearB.X, nearB.Y);
    EXPECT_EQ(f.panel.ToolMode(), tmSelect);
    EXPECT_EQ(c->LinkB()->LinkedControl(), f.b);
    const TRect d = c->DocRect();
    TPointArray p = c->Points();
    for (TPoint& q : p)
        q = {q.X + d.Left, q.Y + d.Top};
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p.front(), (TPoint{110000, 60000}));
    EXPECT_EQ(p.back(), (TPoint{250000, 150000}));
    EXPECT_EQ(p[1].X, p[2].X) << "the bend runs down the middle between the boxes";
    // The route follows B when it moves.
    f.b->SetTop(50000);
    EXPECT_EQ(c->LinkB()->LinkPoint(), (TPoint{250000, 100000}));
    // A click without a drag makes no connector.
    const TPoint empty = f.At(300, 280);
    SendMousePress(f.panel, empty.X, empty.Y);
    SendMouseRelease(f.panel, empty.X, empty.Y);
    EXPECT_EQ(f.panel.ActiveScheme()->ChildCount(), count + 1);
    f.panel.SetCreatingControlClass(nullptr);
}
