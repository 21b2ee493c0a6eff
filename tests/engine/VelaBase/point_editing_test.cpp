// Point editing and the editing tool modes driven through the panel's window with synthetic
// mouse and key input: pressing and dragging points, bands, Ctrl to insert, remove and close,
// the resize handles, the way back to the base mode, and one undo step per gesture.
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Curve.h"
#include "VelaProps/BrushProp.h"
#include "platform/Region.h"
#include "platform/SyntheticInput.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

namespace {

struct Window {
    TVelaPanel panel;
    Window()
    {
        panel.CreateWindowIn(nullptr);
        panel.SetClientSize(400, 300);
        panel.SetDocWidth(400000);
        panel.SetDocHeight(300000);
        panel.UpdateScrollBars();
        panel.EditingEnabled = true;
        panel.History()->SetActive(true);
    }
    TVelaCurve* Curve(const TPointArray& points, const TPointTypeArray& types)
    {
        THistorySuspension quiet(panel.History());
        auto* c = panel.CreateControl<TVelaCurve>(0, 0, 0, 0);
        c->AssignPointsArrays(points, types);
        return c;
    }
    TVelaBox* Box(int x, int y, int w, int h)
    {
        THistorySuspension quiet(panel.History());
        auto* b = panel.CreateControl<TVelaBox>(x * 1000, y * 1000, w * 1000, h * 1000);
        b->Brush()->SetColor(clYellow);  // filled: hit all over, not only on its outline
        return b;
    }
    // Point index of c in client pixels.
    TPoint At(TVelaControl* c, int index)
    {
        TPoint p;
        c->ReadPoint(index, p);
        TRect d = c->DocRect();
        return panel.DocToClient({p.X + d.Left, p.Y + d.Top});
    }
    TPoint Doc(int x, int y) { return panel.DocToClient({x * 1000, y * 1000}); }
    void EditPoints(TVelaControl* c)
    {
        panel.UnselectAll();
        panel.Select(c);
        panel.SetToolMode(tmPointEdit);
    }
    void Click(TPoint p, TShiftState shift = 0)
    {
        SendMouseMove(panel, p.X, p.Y, shift);
        SendMousePress(panel, p.X, p.Y, mbLeft, shift);
        SendMouseRelease(panel, p.X, p.Y, mbLeft, shift);
    }
    void Drag(TPoint from, TPoint to, TShiftState shift = 0)
    {
        SendMouseMove(panel, from.X, from.Y, shift);
        SendMousePress(panel, from.X, from.Y, mbLeft, shift);
        SendMouseMove(panel, (from.X + to.X) / 2, (from.Y + to.Y) / 2, TShiftState(shift | ssLeft));
        SendMouseMove(panel, to.X, to.Y, TShiftState(shift | ssLeft));
        SendMouseRelease(panel, to.X, to.Y, mbLeft, shift);
    }
    int Steps() { return panel.History()->ActionCount(); }
};

const TPointTypeArray kOpen3{ptNode, ptNode, ptEndNode};

}  // namespace

TEST(PointEditing, DraggingAPointIsOneStep)
{
    Window w;
    TVelaCurve* c = w.Curve({{50000, 50000}, {150000, 50000}, {150000, 150000}}, kOpen3);
    w.EditPoints(c);
    ASSERT_EQ(w.panel.EditPointControl(), c);
    ASSERT_EQ(w.panel.SelectionPart().PointSelection().size(), 3u);
    const TPoint from = w.At(c, 1);
    w.Drag(from, {from.X + 20, from.Y + 10});
    EXPECT_EQ(w.panel.ToolMode(), tmPointEdit);  // back to the base mode
    EXPECT_TRUE(w.panel.SelectionPart().IsPointSelected(1));
    TPoint p1;
    c->ReadPoint(1, p1);
    EXPECT_EQ(w.At(c, 1), (TPoint{from.X + 20, from.Y + 10}));
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.panel.History()->UndoCaption(), "Change control(s) points");
    w.panel.History()->Undo();
    EXPECT_EQ(w.At(c, 1), from);
}

TEST(PointEditing, CtrlRemovesClosesAndInserts)
{
    Window w;
    TVelaCurve* c = w.Curve({{50000, 50000}, {150000, 50000}, {150000, 150000}}, kOpen3);
    w.EditPoints(c);
    // Ctrl on the middle node removes it; the point selection follows the new count.
    w.panel.SelectionPart().SetPointSelected(2, true);
    w.Click(w.At(c, 1), ssCtrl);
    ASSERT_EQ(c->PointTotal(), 2);
    EXPECT_EQ(w.panel.SelectionPart().PointSelection().size(), 2u);
    EXPECT_EQ(w.panel.SelectionPart().SelectedPointCount(), 0);
    // With two nodes left, Ctrl on an end closes the figure instead of removing it.
    w.Click(w.At(c, 1), ssCtrl);
    EXPECT_EQ(c->PointTotal(), 2);
    EXPECT_EQ(c->ReadPointType(1), ptEndNodeClose);
    // Ctrl beside a point, on the outline, inserts one there.
    const TPoint mid = w.Doc(100, 100);
    w.Click(mid, ssCtrl);
    EXPECT_EQ(c->PointTotal(), 3);
    EXPECT_EQ(w.panel.SelectionPart().PointSelection().size(), 3u);
    EXPECT_EQ(w.panel.ToolMode(), tmPointEdit);
}

TEST(PointEditing, RemovingNeverLeavesAOneNodeFigure)
{
    Window w;
    // Two figures: two nodes, then three. The count of all nodes is five, but the first figure
    // would keep a single node.
    TVelaCurve* c = w.Curve({{50000, 50000}, {150000, 50000}, {50000, 150000}, {100000, 150000}, {150000, 150000}},
                            {ptNode, ptEndNode, ptNode, ptNode, ptEndNode});
    w.EditPoints(c);
    TVelaPointEditing& edit = w.panel.PointEditing();
    EXPECT_FALSE(edit.RemovePoint(0));
    EXPECT_FALSE(edit.RemovePoint(-1));
    EXPECT_FALSE(edit.RemovePoint(99));
    EXPECT_EQ(c->PointTotal(), 5);
    EXPECT_TRUE(edit.RemovePoint(3));
    EXPECT_EQ(c->PointTotal(), 4);
    // Out-of-range point flags are refused, not written.
    w.panel.SelectionPart().SetPointSelected(7, true);
    w.panel.SelectionPart().SetPointSelected(-1, true);
    EXPECT_EQ(w.panel.SelectionPart().SelectedPointCount(), 0);
    EXPECT_FALSE(w.panel.SelectionPart().IsPointSelected(7));
}

TEST(PointEditing, BandsTogglePointsAndSmallOnesAreClicks)
{
    Window w;
    TVelaCurve* c = w.Curve({{50000, 50000}, {150000, 50000}, {150000, 150000}}, kOpen3);
    TVelaCurve* other = w.Curve({{250000, 200000}, {300000, 250000}}, {ptNode, ptEndNode});
    w.EditPoints(c);
    // A band around the two upper points selects them.
    w.Drag(w.Doc(40, 40), w.Doc(160, 60));
    EXPECT_TRUE(w.panel.SelectionPart().IsPointSelected(0));
    EXPECT_TRUE(w.panel.SelectionPart().IsPointSelected(1));
    EXPECT_FALSE(w.panel.SelectionPart().IsPointSelected(2));
    // Shift keeps them while a point is pressed.
    w.Click(w.At(c, 2), ssShift);
    EXPECT_EQ(w.panel.SelectionPart().SelectedPointCount(), 3);
    // A band under 4 pixels over another control is a click on it: its points are edited now.
    w.Drag(w.Doc(275, 225), w.Doc(277, 226));
    ASSERT_EQ(w.panel.Selection().size(), 1u);
    EXPECT_EQ(w.panel.Selection().front(), other);
    EXPECT_EQ(w.panel.EditPointControl(), other);
    EXPECT_EQ(w.panel.SelectionPart().SelectedPointCount(), 0);
    EXPECT_EQ(w.Steps(), 0);
}

TEST(ToolModes, ResizeHandlesAndMovingWithTheMouse)
{
    Window w;
    TVelaBox* a = w.Box(50, 50, 100, 60);
    w.Click(w.Doc(100, 80));
    ASSERT_TRUE(a->Selected());
    EXPECT_EQ(w.panel.ToolMode(), tmSelect);
    // Over the bottom-right handle the mode is ready to resize; a drag resizes, as one step.
    TPoint corner = w.panel.DocToClient({150000, 110000});
    SendMouseMove(w.panel, corner.X + 3, corner.Y + 3);
    EXPECT_EQ(w.panel.ToolMode(), tmResizeReady);
    w.Drag({corner.X + 3, corner.Y + 3}, {corner.X + 53, corner.Y + 23});
    EXPECT_EQ(a->DocRect().Right - a->DocRect().Left, 150000 + 1000);
    EXPECT_EQ(a->DocRect().Left, 50000);
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.panel.History()->UndoCaption(), "Size/move control(s)");
    // Away from the handles the mode goes back to the base one.
    SendMouseMove(w.panel, 10, 10);
    EXPECT_EQ(w.panel.ToolMode(), tmSelect);
    // Dragging the box moves it, as one more step; undo takes the move back only.
    const TRect sized = a->DocRect();
    w.Drag(w.Doc(100, 80), w.Doc(130, 90));
    EXPECT_EQ(a->DocRect().Left, sized.Left + 30000);
    EXPECT_EQ(w.Steps(), 2);
    w.panel.History()->Undo();
    EXPECT_EQ(a->DocRect(), sized);
    w.panel.History()->Undo();
    EXPECT_EQ(a->DocRect(), (TRect{50000, 50000, 150000, 110000}));
}

TEST(ToolModes, CreatingWithTheMouseIsOneStep)
{
    Window w;
    w.panel.SetCreatingControlClass(&TVelaControl::CreateInstance<TVelaBox>);
    w.Drag(w.Doc(20, 20), w.Doc(80, 60));
    ASSERT_EQ(w.panel.ActiveScheme()->ChildCount(), 1);
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.panel.History()->UndoCaption(), "Create control(s)");
    w.panel.History()->Undo();
    EXPECT_EQ(w.panel.ActiveScheme()->ChildCount(), 0);
    w.panel.History()->Redo();
    ASSERT_EQ(w.panel.ActiveScheme()->ChildCount(), 1);
    EXPECT_GT(w.panel.ActiveScheme()->Children(0)->Width(), 50000);
    // A click without a drag creates nothing and leaves no step.
    w.Click(w.Doc(200, 200));
    EXPECT_EQ(w.panel.ActiveScheme()->ChildCount(), 1);
    EXPECT_EQ(w.Steps(), 1);
}

TEST(PointEditing, AnOpenFigureContinuesFromEitherEnd)
{
    Window w;
    // Two coincident nodes at the last end: pressing either continues the figure.
    TVelaCurve* c = w.Curve({{50000, 50000}, {150000, 50000}, {150000, 50000}}, kOpen3);
    w.panel.SetCreatingControlClass(&TVelaControl::CreateInstance<TVelaCurve>);
    w.panel.Select(c);
    ASSERT_EQ(w.panel.EditPointControl(), c);
    const TPoint end = w.At(c, 2);
    SendMouseMove(w.panel, end.X, end.Y);
    ASSERT_EQ(w.panel.ToolMode(), tmCurveContinue);
    w.Drag(end, {end.X + 30, end.Y + 40});
    ASSERT_EQ(c->PointTotal(), 4);
    EXPECT_EQ(c->ReadPointType(3), ptEndNode);
    EXPECT_EQ(c->ReadPointType(2), ptNode);
    EXPECT_EQ(w.At(c, 3), (TPoint{end.X + 30, end.Y + 40}));
    EXPECT_EQ(w.Steps(), 1);
    w.panel.History()->Undo();
    EXPECT_EQ(c->PointTotal(), 3);
    // The first point of an open figure continues too, before it.
    const TPoint first = w.At(c, 0);
    SendMouseMove(w.panel, 5, 5);
    SendMouseMove(w.panel, first.X, first.Y);
    ASSERT_EQ(w.panel.ToolMode(), tmCurveContinue);
    w.Drag(first, {first.X - 20, first.Y});
    EXPECT_EQ(c->PointTotal(), 4);
    // A closed figure has no end to continue.
    THistorySuspension quiet(w.panel.History());
    c->WritePointType(c->PointTotal() - 1, ptEndNodeClose);
    SendMouseMove(w.panel, 5, 5);
    SendMouseMove(w.panel, first.X, first.Y);
    EXPECT_NE(w.panel.ToolMode(), tmCurveContinue);
}

TEST(PointEditing, DraggingASegmentIsOneStep)
{
    Window w;
    TVelaCurve* c = w.Curve({{50000, 50000}, {150000, 50000}, {150000, 150000}}, kOpen3);
    w.EditPoints(c);
    const TPoint mid = w.Doc(100, 50);  // on the first segment, away from its nodes
    SendMouseMove(w.panel, mid.X, mid.Y);
    EXPECT_TRUE(w.panel.Interaction().OverSegment());
    const TPointArray before = c->Points();
    SendMousePress(w.panel, mid.X, mid.Y);
    EXPECT_EQ(w.panel.ToolMode(), tmSegmentMoving);
    SendMouseMove(w.panel, mid.X, mid.Y + 10, ssLeft);
    SendMouseMove(w.panel, mid.X, mid.Y + 20, ssLeft);
    SendMouseRelease(w.panel, mid.X, mid.Y + 20);
    EXPECT_EQ(w.panel.ToolMode(), tmPointEdit);
    const TRect d = c->DocRect();
    EXPECT_NE(TPoint(c->Points()[0].X + d.Left, c->Points()[0].Y + d.Top), TPoint(50000, 50000));
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.panel.History()->UndoCaption(), "Change control(s) points");
    w.panel.History()->Undo();
    EXPECT_EQ(c->Points(), before);
}

// The point editing overlay inverts what lies under it (a not-xor pen): an unselected node is
// the outline of a 5 x 5 square, a selected node the whole square; the
// handle lines of the selected node's curve segments are dotted (blue) and their control points
// outlined; the markers region takes the handles in.
TEST(PointEditing, OverlayShowsSelectedNodesSolidAndTheirHandles)
{
    Window w;
    w.panel.ShowDocFrame = false;
    TVelaCurve* c = w.Curve({{50000, 150000}, {100000, 60000}, {150000, 60000}, {200000, 150000}, {250000, 240000},
                             {300000, 240000}, {350000, 150000}},
                            {ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode});
    w.EditPoints(c);
    w.panel.SelectionPart().SetPointSelected(3, true);
    auto paint = [&](TBitmap& bmp) {
        w.panel.PaintTo(&bmp.Canvas(), Rect(0, 0, 400, 300), {w.panel.View().OriginX(), w.panel.View().OriginY()}, 100,
                        nullptr, false, false, false, false);
    };
    TBitmap bmp(400, 300);
    paint(bmp);
    SaveBitmapAsPng(bmp, VELA_TEST_OUT "/point_edit_overlay.png");
    const TPoint sel = w.At(c, 3), first = w.At(c, 0), handle = w.At(c, 1);
    // Unselected: an outline around the white inside, away from the curve's stroke.
    EXPECT_EQ(bmp.Pixel(first.X - 2, first.Y - 2), clBlack);
    EXPECT_EQ(bmp.Pixel(first.X + 2, first.Y + 2), clBlack);
    EXPECT_EQ(bmp.Pixel(first.X - 1, first.Y - 1), clWhite);
    // The control point of the incoming segment is outlined; the handle line from the previous
    // node to it is dotted: some pixels of it are inked, some left white.
    EXPECT_EQ(bmp.Pixel(handle.X - 2, handle.Y - 2), ColorToRGB(clBlack));
    int inked = 0, white = 0;
    for (int i = 8; i < 40; ++i) {
        const TPoint p{first.X + (handle.X - first.X) * i / 100, first.Y + (handle.Y - first.Y) * i / 100};
        (bmp.Pixel(p.X, p.Y) == clWhite ? white : inked)++;
    }
    EXPECT_GT(inked, 0);
    EXPECT_GT(white, 0);
    // The handles are in the markers region, which stops being exact.
    ASSERT_NE(w.panel.SelectionPart().MarkersRegion(), nullptr);
    const TPoint mid{(sel.X + w.At(c, 4).X) / 2, (sel.Y + w.At(c, 4).Y) / 2};
    EXPECT_TRUE(w.panel.SelectionPart().MarkersRegion()->Contains(mid.X, mid.Y));
    // Without a selected node: no handles.
    w.panel.SelectionPart().UnselectAllPoints();
    EXPECT_FALSE(w.panel.SelectionPart().MarkersRegion()->Contains(mid.X, mid.Y));
    TBitmap plain(400, 300);
    paint(plain);
    EXPECT_EQ(plain.Pixel(handle.X - 2, handle.Y - 2), clWhite);

    // A node of straight segments, selected and not: the outline is the same and everything
    // inside it is inverted, whatever lies under it (the line runs through it).
    c->AssignPointsArrays({{50000, 50000}, {150000, 120000}, {350000, 150000}}, {ptNode, ptNode, ptEndNode});
    w.panel.UpdateMarkers();
    const TPoint node = w.At(c, 1);
    TBitmap off(400, 300), on(400, 300);
    paint(off);
    w.panel.SelectionPart().SetPointSelected(1, true);
    paint(on);
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const bool inside = std::abs(dx) < 2 && std::abs(dy) < 2;
            const TColor s = on.Pixel(node.X + dx, node.Y + dy), u = off.Pixel(node.X + dx, node.Y + dy);
            EXPECT_EQ(ColorToRGB(s), inside ? ColorToRGB(u) ^ 0xFFFFFF : ColorToRGB(u)) << dx << "," << dy;
        }
    EXPECT_EQ(off.Pixel(node.X - 2, node.Y + 2), clBlack);
}

// A connector's points are selected one at a time, by click, Shift+click or band; dragging its
// end point through the panel moves it as one step that undo takes back.
TEST(PointEditing, AConnectorHasOneSelectedPointAndItsEndDrags)
{
    Window w;
    TVelaConnector* c;
    {
        THistorySuspension quiet(w.panel.History());
        c = w.panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
        c->AssignPointsArrays({{50000, 50000}, {150000, 50000}, {150000, 150000}}, kOpen3);
    }
    w.EditPoints(c);
    ASSERT_EQ(w.panel.EditPointControl(), c);
    const int points = c->PointTotal();
    ASSERT_GE(points, 2);
    const int last = points - 1;
    w.Click(w.At(c, 0));
    EXPECT_TRUE(w.panel.SelectionPart().IsPointSelected(0));
    w.Click(w.At(c, last), ssShift);
    EXPECT_EQ(w.panel.SelectionPart().SelectedPointCount(), 1);
    w.panel.SelectionPart().SetPointSelected(last, true);
    EXPECT_EQ(w.panel.SelectionPart().SelectedPointCount(), 1);
    // A band over every point selects one of them at most.
    w.panel.SelectionPart().UnselectAllPoints();
    w.Drag(w.Doc(30, 30), w.Doc(170, 170));
    EXPECT_LE(w.panel.SelectionPart().SelectedPointCount(), 1);
    // The end dragged with the mouse.
    w.panel.SelectionPart().UnselectAllPoints();
    const int before = w.Steps();
    const TPoint from = w.At(c, last);
    w.Drag(from, {from.X + 30, from.Y + 20});
    EXPECT_EQ(w.panel.ToolMode(), tmPointEdit);
    EXPECT_EQ(w.At(c, c->PointTotal() - 1), (TPoint{from.X + 30, from.Y + 20}));
    EXPECT_EQ(w.Steps(), before + 1);
    w.panel.History()->Undo();
    EXPECT_EQ(w.At(c, c->PointTotal() - 1), from);
}
