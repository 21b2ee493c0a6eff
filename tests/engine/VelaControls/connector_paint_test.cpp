// A small diagram drawn with connectors: boxes, an ellipse and a pentagon joined by orthogonal
// routes with arrowheads, before and after one box moves and another turns.
#include "../GoldenImage.h"
#include "../VelaBase/PanelTestUtil.h"

#include "VelaBase/RefProps.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Ellipse.h"
#include "VelaControls/LineCaps.h"
#include "VelaControls/RegularPolygon.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/Units.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int32_t px = 1000;

template <class T>
T* Shape(TVelaPanel& panel, const char* name, TRect r, TColor fill)
{
    auto* s = panel.CreateControl<T>(r.Left * px, r.Top * px, (r.Right - r.Left) * px, (r.Bottom - r.Top) * px);
    s->SetName(name);
    s->Brush()->SetColor(fill);
    s->Pen()->SetColor(clBlack);
    return s;
}

// An end on link point k of control.
void LinkTo(TLinkPointProp* link, TVelaControl* control, int k)
{
    TPoint p;
    control->GetLinkPointPos(k, p);
    const TRect d = control->DocRect();
    link->SetLinkedControl(control);
    link->SetLinkPoint({d.Left + p.X, d.Top + p.Y});
}

TVelaConnector* Join(TVelaPanel& panel, const char* name, TVelaControl* a, int ka, TVelaControl* b, int kb)
{
    auto* c = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    c->SetName(name);
    c->Pen()->SetColor(RGB(0, 0, 128));
    c->EndCap()->SetCapStyle(lcLongFilledArrow);
    LinkTo(c->LinkA(), a, ka);
    LinkTo(c->LinkB(), b, kb);
    return c;
}

int Mismatch(TVelaPanel& panel, const std::string& golden)
{
    TBitmap bmp(MulDiv(panel.DocWidth(), 100, 100000), MulDiv(panel.DocHeight(), 100, 100000));
    panel.PaintToBitmap(bmp, 100);
    return GoldenMismatch(bmp, golden, 0);
}

// Start moves under the oval's left end, between the routes; End turns a quarter about its centre.
void MoveAndTurn(TVelaControl* start, TVelaControl* end)
{
    start->SetLeft(start->Left() + 90 * px);
    start->SetTop(start->Top() + 40 * px);
    TVelaTransform quarter;
    const TRect e = end->DocRect();
    quarter.Center = {(e.Left + e.Right) / 2, (e.Top + e.Bottom) / 2};
    quarter.Angle = 90;
    end->ApplyTransform(quarter);
}

}  // namespace

TEST(ConnectorPaint, ADiagramBeforeAndAfterABoxMovesAndAnotherTurns)
{
    TVelaPanel panel;
    panel.ShowDocFrame = false;
    panel.SetDocWidth(420 * px);
    panel.SetDocHeight(300 * px);
    auto* start = Shape<TVelaBox>(panel, "Start", {30, 30, 130, 80}, RGB(255, 240, 180));
    auto* oval = Shape<TVelaEllipse>(panel, "Oval", {270, 20, 390, 90}, RGB(200, 230, 255));
    auto* penta = Shape<TVelaRegularPolygon>(panel, "Penta", {40, 170, 130, 260}, RGB(210, 255, 210));
    penta->SetSides(5);
    auto* end = Shape<TVelaBox>(panel, "End", {260, 180, 380, 240}, RGB(255, 210, 210));
    // Box link points: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom,
    // 6 bottom-left, 7 left; the ellipse's 0 top, 1 right, 2 bottom, 3 left; the pentagon's corners.
    Join(panel, "StartToOval", start, 3, oval, 3);
    Join(panel, "StartToPenta", start, 5, penta, 0);
    Join(panel, "OvalToEnd", oval, 2, end, 1);
    Join(panel, "PentaToEnd", penta, 1, end, 7);
    Join(panel, "EndLoop", end, 3, end, 5);

    std::filesystem::create_directories(VELA_TEST_OUT);
    TMemoryStream(SaveText(panel)).SaveToFile(VELA_TEST_OUT "/connectors.vld");
    EXPECT_EQ(Mismatch(panel, "connectors_before"), 0);

    MoveAndTurn(start, end);
    EXPECT_EQ(Mismatch(panel, "connectors_after"), 0);
}

TEST(ConnectorPaint, TheStoredDiagramDrawsAsItWasMadeAndFollowsItsBoxes)
{
    TVelaPanel panel;
    panel.ShowDocFrame = false;
    ASSERT_TRUE(panel.LoadFromFile(VELA_TEST_DATA "/connectors.vld"));
    EXPECT_EQ(Mismatch(panel, "connectors_before"), 0);
    TVelaControl* start = panel.FindControl("Start");
    TVelaControl* end = panel.FindControl("End");
    ASSERT_TRUE(start && end);
    MoveAndTurn(start, end);
    EXPECT_EQ(Mismatch(panel, "connectors_after"), 0);
}
