// The connector: ends that follow the controls they are linked to, the reroute modes, the lock on
// its rectangle, moving with its linked controls, the targets its ends refuse, hand shaping, and
// documents with connectors in both forms.
#include "CurveTestUtil.h"

#include "../../engine/VelaBase/PanelTestUtil.h"
#include "VelaBase/Clone.h"
#include "VelaBase/Group.h"
#include "VelaBase/RefProps.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"

#include <gtest/gtest.h>

using curvetest::AbsolutePoints;

namespace {

std::string Describe(const TPointArray& p)
{
    std::string s;
    for (const TPoint& q : p)
        s += "(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ") ";
    return s;
}

bool IsOrthogonal(const TPointArray& p)
{
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (p[i].X != p[i + 1].X && p[i].Y != p[i + 1].Y)
            return false;
    return true;
}

void Link(TLinkPointProp* link, TVelaControl* target, TPoint at)
{
    link->SetLinkedControl(target);
    link->SetLinkPoint(at);
}

// Two boxes side by side and a connector from the middle of A's right side to the middle of B's left.
struct Diagram {
    Diagram()
    {
        a = panel.CreateControl<TVelaBox>(0, 0, 100000, 100000);
        b = panel.CreateControl<TVelaBox>(300000, 0, 100000, 100000);
        c = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
        a->SetName("A");
        b->SetName("B");
        c->SetName("C");
        Link(c->LinkA(), a, {100000, 50000});
        Link(c->LinkB(), b, {300000, 50000});
    }
    TVelaPanel panel;
    TVelaBox* a;
    TVelaBox* b;
    TVelaConnector* c;
};

}  // namespace

TEST(Connector, ANewConnectorIsThreePointsWithoutLinks)
{
    TVelaPanel panel;
    auto* c = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    EXPECT_EQ(c->PointTotal(), 3);
    EXPECT_TRUE(c->Ortogonal());
    EXPECT_EQ(c->RerouteMode(), rmAlways);
    EXPECT_FALSE(c->IsLinked());
    EXPECT_FALSE(c->GeometryLocked());
    EXPECT_TRUE(c->IsConnectorClass());
    TLinkPointProp *la = nullptr, *lb = nullptr;
    c->GetConnectorLinks(la, lb);
    EXPECT_EQ(la, c->LinkA());
    EXPECT_EQ(lb, c->LinkB());
    for (const char* name : {"RerouteMode", "Ortogonal", "LinkA", "LinkB", "MinimalGap"})
        EXPECT_NE(c->Props().ByName(name), nullptr) << name;
}

TEST(Connector, LinkedEndsFollowTheBoxesAsTheyMoveResizeAndTurn)
{
    Diagram d;
    EXPECT_EQ(Describe(AbsolutePoints(d.c)), "(100000,50000) (300000,50000) ");
    EXPECT_TRUE(d.c->GeometryLocked());

    d.b->SetTop(60000);  // B moves down: the end goes along, and a new route takes two bends
    EXPECT_EQ(Describe(AbsolutePoints(d.c)), "(100000,50000) (200000,50000) (200000,110000) (300000,110000) ");

    d.b->PlaceAt({300000, 60000, 500000, 260000});  // B doubles: its end scales with it
    EXPECT_EQ(AbsolutePoints(d.c).back(), (TPoint{300000, 160000}));

    TVelaTransform t;  // A turns a quarter about its centre: the end on its right side goes to its top
    t.Center = {50000, 50000};
    t.Angle = 90;
    d.a->ApplyTransform(t);
    const TPointArray p = AbsolutePoints(d.c);
    EXPECT_EQ(p.front(), (TPoint{50000, 0}));
    EXPECT_EQ(p.back(), (TPoint{300000, 160000}));
    EXPECT_TRUE(IsOrthogonal(p)) << Describe(p);
    EXPECT_EQ(d.c->LinkA()->LinkPoint(), p.front());
    EXPECT_EQ(d.c->LinkB()->LinkPoint(), p.back());
}

TEST(Connector, TheRerouteModes)
{
    // Always: the new route; AsNeeded and Never: the hand-made shape with its end segments
    // dragged along (AsNeeded would take a new route if the shape crossed a box).
    struct Case {
        TRerouteMode mode;
        const char* want;
    } cases[] = {
        {rmAlways, "(100000,50000) (200000,50000) (200000,70000) (300000,70000) "},
        {rmAsNeeded, "(100000,50000) (150000,50000) (150000,-50000) (250000,-50000) (250000,70000) (300000,70000) "},
        {rmNever, "(100000,50000) (150000,50000) (150000,-50000) (250000,-50000) (250000,70000) (300000,70000) "},
    };
    for (const Case& k : cases) {
        Diagram d;
        d.c->SetRerouteMode(k.mode);
        // A shape by hand: up and over.
        d.c->AssignPointsArrays({{0, 0}, {50000, 0}, {50000, -100000}, {150000, -100000}, {150000, 0}, {200000, 0}},
                                {ptNode, ptNode, ptNode, ptNode, ptNode, ptEndNode});
        ASSERT_EQ(AbsolutePoints(d.c).front(), (TPoint{100000, 50000}));
        d.b->SetTop(20000);
        EXPECT_EQ(Describe(AbsolutePoints(d.c)), k.want) << int(k.mode);
    }
}

TEST(Connector, TheRectangleIsLockedWhileLinked)
{
    Diagram d;
    const TRect before = d.c->DocRect();
    d.c->SetLeft(before.Left + 5000);
    d.c->PlaceAt({0, 0, 10, 10});
    EXPECT_EQ(d.c->DocRect(), before);
    d.c->LinkA()->SetLinkedControl(nullptr);
    d.c->LinkB()->SetLinkedControl(nullptr);
    EXPECT_FALSE(d.c->GeometryLocked());
    d.c->SetLeft(before.Left + 5000);
    EXPECT_EQ(d.c->Left(), before.Left + 5000);
    // The free ends keep the place they were moved to.
    EXPECT_EQ(d.c->LinkA()->LinkPoint(), AbsolutePoints(d.c).front());
}

TEST(Connector, MovingWithAllItsLinkedControlsKeepsTheShape)
{
    Diagram d;
    d.b->SetTop(60000);
    const TPointArray shape = d.c->Points();
    for (TVelaControl* x : {static_cast<TVelaControl*>(d.c), static_cast<TVelaControl*>(d.a),
                            static_cast<TVelaControl*>(d.b)})
        d.panel.Select(x);
    const TRect before = d.c->DocRect();
    d.panel.MoveSelected(7000, 3000);
    EXPECT_EQ(d.c->Points(), shape);
    EXPECT_EQ(d.c->DocRect(), OffsetRect(before, 7000, 3000));
    EXPECT_EQ(d.c->LinkA()->LinkPoint(), AbsolutePoints(d.c).front());
    EXPECT_EQ(d.c->LinkB()->LinkPoint(), AbsolutePoints(d.c).back());
    EXPECT_TRUE(d.c->GeometryLocked());
    EXPECT_FALSE(d.c->MovingWithLinks());
    // With one box left behind, the connector cannot move on its own and reroutes instead.
    d.panel.Unselect(d.b);
    d.panel.MoveSelected(0, 10000);
    EXPECT_EQ(AbsolutePoints(d.c).front(), (TPoint{107000, 63000}));
    EXPECT_EQ(AbsolutePoints(d.c).back(), d.c->LinkB()->LinkPoint());
    EXPECT_TRUE(IsOrthogonal(AbsolutePoints(d.c)));
}

TEST(Connector, MinimalGapAndTheDocumentsGap)
{
    Diagram d;
    // Both ends on the right sides, B below A: the route goes round right of both by the gap.
    d.b->PlaceAt({0, 300000, 100000, 400000});
    d.c->LinkB()->SetLinkPoint({100000, 350000});
    EXPECT_EQ(AbsolutePoints(d.c)[1].X, 108000);
    d.panel.SetConnectorsMinGap(20000);
    EXPECT_EQ(d.panel.Schemes()->ConnectorsMinGapProp()->Value(), 20000);
    EXPECT_EQ(AbsolutePoints(d.c)[1].X, 120000);
    d.panel.SetConnectorsMinGap(-5);  // refused
    EXPECT_EQ(d.panel.ConnectorsMinGap(), 20000);
    d.c->SetMinimalGap(3000);
    EXPECT_EQ(AbsolutePoints(d.c)[1].X, 103000);
    d.panel.SetConnectorsMinGap(9000);  // its own gap holds
    EXPECT_EQ(AbsolutePoints(d.c)[1].X, 103000);
    d.c->SetMinimalGap(-7);
    EXPECT_EQ(d.c->MinimalGap(), 0);
    EXPECT_EQ(AbsolutePoints(d.c)[1].X, 109000);
}

TEST(Connector, RefusesTargetsThatWouldRerouteInALoop)
{
    Diagram d;
    auto* g = d.panel.CreateControl<TVelaGroup>(0, 0, 0, 0);
    auto* inner = TVelaControl::Create<TVelaConnector>(&d.panel, g, d.panel.ActiveLayer());
    inner->LinkA()->SetLinkedControl(g);  // the group that holds it
    EXPECT_EQ(inner->LinkA()->LinkedControl(), nullptr);
    inner->LinkA()->SetLinkedControl(inner);
    EXPECT_EQ(inner->LinkA()->LinkedControl(), nullptr);
    // Two connectors ending on each other.
    auto* other = d.panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    other->LinkA()->SetLinkedControl(d.c);
    EXPECT_EQ(other->LinkA()->LinkedControl(), d.c);
    d.c->LinkA()->SetLinkedControl(other);
    EXPECT_EQ(d.c->LinkA()->LinkedControl(), d.a) << "the link stays as it was";
    // Through a group: the group holds a connector that ends on d.c.
    other->SetParent(g);
    d.c->LinkB()->SetLinkedControl(g);
    EXPECT_EQ(d.c->LinkB()->LinkedControl(), d.b);
    // A control the connector holds moves with it: an end on it would be carried by every route.
    auto* child = TVelaControl::Create<TVelaBox>(&d.panel, d.c, d.panel.ActiveLayer());
    auto* grandChild = TVelaControl::Create<TVelaBox>(&d.panel, child, d.panel.ActiveLayer());
    for (TVelaControl* held : {child, grandChild}) {
        d.c->LinkB()->SetLinkedControl(held);
        EXPECT_EQ(d.c->LinkB()->LinkedControl(), d.b);
    }
}

TEST(Connector, AndACloneSizedByItNeverEndOnEachOther)
{
    // A clone that takes the connector's size moves the end on it, and the connector routes and
    // sizes itself anew: whichever of the two links comes second is refused.
    Diagram d;
    auto* clone = d.panel.CreateControl<TVelaClone>(500000, 0, 1000, 1000);
    clone->SetSource(d.c);
    ASSERT_EQ(clone->Source(), d.c);
    d.c->LinkA()->SetLinkedControl(clone);
    EXPECT_EQ(d.c->LinkA()->LinkedControl(), d.a) << "the link stays as it was";
    auto* g = d.panel.CreateControl<TVelaGroup>(0, 0, 0, 0);
    clone->SetParent(g);
    d.c->LinkB()->SetLinkedControl(g);  // a group around the clone
    EXPECT_EQ(d.c->LinkB()->LinkedControl(), d.b);

    auto* held = TVelaControl::Create<TVelaClone>(&d.panel, g, d.panel.ActiveLayer());
    auto* other = d.panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    Link(other->LinkA(), held, {0, 0});
    ASSERT_EQ(other->LinkA()->LinkedControl(), held);
    held->SetSource(other);
    EXPECT_EQ(held->Source(), nullptr);
    Link(other->LinkA(), g, {0, 0});
    held->SetSource(other);
    EXPECT_EQ(held->Source(), nullptr);
    // A clone with a size of its own does not follow the connector: nothing loops.
    held->SetAutoSize(false);
    held->SetSource(other);
    EXPECT_EQ(held->Source(), other);
}

TEST(Connector, ALoopMadeAfterLinkingEndsAndDoesNotGrowAGroup)
{
    TVelaPanel panel;
    auto* g = panel.CreateControl<TVelaGroup>(0, 0, 0, 0);
    auto* box = TVelaControl::Create<TVelaBox>(&panel, g, panel.ActiveLayer());
    box->PlaceAt({0, 0, 100000, 100000});
    auto* c = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    Link(c->LinkA(), g, {100000, 50000});
    Link(c->LinkB(), box, {50000, 100000});
    c->SetParent(g);  // now it ends on the group that holds it
    ASSERT_EQ(c->LinkA()->LinkedControl(), g);
    const TRect first = g->DocRect();
    for (int i = 0; i < 5; ++i)
        box->SetLeft(box->Left() + (i % 2 ? 1000 : -1000));
    EXPECT_LE(g->DocRect().Right - g->DocRect().Left, first.Right - first.Left + 1000);
}

TEST(Connector, EndsFollowTheirLinksWhenThePathCannotBeRouted)
{
    Diagram d;
    // A curve segment makes the path no route: the ends still go with the boxes.
    d.c->AssignPointsArrays({{0, 0}, {50000, -50000}, {150000, -50000}, {200000, 0}}, {ptNode, ptControl, ptControl, ptEndNode});
    d.b->SetTop(30000);
    const TPointArray p = AbsolutePoints(d.c);
    EXPECT_EQ(d.c->Types(), (TPointTypeArray{ptNode, ptControl, ptControl, ptEndNode}));
    EXPECT_EQ(p.front(), (TPoint{100000, 50000}));
    EXPECT_EQ(p.back(), (TPoint{300000, 80000}));
    EXPECT_EQ(d.c->LinkB()->LinkPoint(), p.back());
}

TEST(Connector, FreeingALinkedBoxLeavesTheConnectorWhereItWas)
{
    Diagram d;
    const TPointArray before = AbsolutePoints(d.c);
    d.b->Free();
    EXPECT_EQ(d.c->LinkB()->LinkedControl(), nullptr);
    EXPECT_EQ(AbsolutePoints(d.c), before);
    d.a->Free();
    EXPECT_FALSE(d.c->GeometryLocked());
    d.c->SetTop(d.c->Top() + 1000);  // usable: it moves like any free shape
    EXPECT_EQ(AbsolutePoints(d.c).front(), (TPoint{before.front().X, before.front().Y + 1000}));
}

TEST(Connector, DraggingPointsKeepsTheRouteOrthogonal)
{
    Diagram d;
    d.b->SetTop(60000);  // (100000,50000) (200000,50000) (200000,110000) (300000,110000)
    d.c->BeginPointEditing();
    // The inner bend moves only along the first segment's direction; its neighbour follows.
    EXPECT_TRUE(d.c->DragPoint(1, {-30000, 9000}, nullptr, false, false));
    EXPECT_EQ(Describe(AbsolutePoints(d.c)), "(100000,50000) (170000,50000) (170000,110000) (300000,110000) ");
    EXPECT_EQ(d.c->RerouteMode(), rmNever) << "a hand edit keeps its shape";
    // Near a straight line it snaps onto it (four pixels).
    d.c->AssignPointsArrays({{0, 0}, {70000, 0}, {70000, 60000}, {120000, 60000}, {120000, 62000}, {200000, 62000}},
                            {ptNode, ptNode, ptNode, ptNode, ptNode, ptEndNode});
    d.c->DragPoint(3, {1000, -1000}, nullptr, false, false);
    EXPECT_EQ(d.c->Points()[3].Y, d.c->Points()[4].Y);
    d.c->EndPointEditing();
    EXPECT_TRUE(IsOrthogonal(AbsolutePoints(d.c)));
    EXPECT_EQ(d.c->PointTotal(), 4) << "the zero-length segment beside the drag is tidied away";
}

TEST(Connector, DraggingSegments)
{
    Diagram d;
    d.b->SetTop(60000);  // (100000,50000) (200000,50000) (200000,110000) (300000,110000)
    d.c->BeginPointEditing();
    // The vertical middle segment moves across itself only.
    EXPECT_TRUE(d.c->DragSegment(1, 2, 0.5, {15000, 7000}));
    EXPECT_EQ(Describe(AbsolutePoints(d.c)), "(100000,50000) (215000,50000) (215000,110000) (300000,110000) ");
    EXPECT_EQ(d.c->RerouteMode(), rmNever);
    // The segments at linked ends stay where the links hold them.
    EXPECT_FALSE(d.c->DragSegment(0, 1, 0.5, {0, 5000}));
    EXPECT_FALSE(d.c->DragSegment(2, 3, 0.5, {0, 5000}));
    // A segment dragged near the line of its neighbour's neighbour snaps onto it.
    d.c->AssignPointsArrays({{0, 0}, {50000, 0}, {50000, 40000}, {90000, 40000}, {90000, 42000}, {200000, 42000}},
                            {ptNode, ptNode, ptNode, ptNode, ptNode, ptEndNode});
    EXPECT_TRUE(d.c->DragSegment(2, 3, 0.5, {0, 1000}));
    EXPECT_EQ(d.c->Points()[3].Y, d.c->Points()[4].Y);
    d.c->EndPointEditing();
    EXPECT_TRUE(IsOrthogonal(AbsolutePoints(d.c)));
}

TEST(Connector, DraggingTheEndsOfShortConnectors)
{
    TVelaPanel panel;
    auto* c = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    // Three points: the middle one is where the ends put it.
    c->AssignPointsArrays({{0, 0}, {50000, 0}, {50000, 40000}}, {ptNode, ptNode, ptEndNode});
    EXPECT_FALSE(c->DragPoint(1, {1000, 1000}, nullptr, false, false));
    EXPECT_TRUE(c->DragPoint(2, {10000, 10000}, nullptr, false, false));
    EXPECT_EQ(Describe(AbsolutePoints(c)), "(0,0) (60000,0) (60000,50000) ");
    EXPECT_TRUE(c->DragPoint(0, {0, -5000}, nullptr, false, false));
    EXPECT_EQ(Describe(AbsolutePoints(c)), "(0,-5000) (60000,-5000) (60000,50000) ");
    // Two points: an end never moves the other end.
    c->AssignPointsArrays({{0, 0}, {50000, 0}}, {ptNode, ptEndNode});
    c->DragPoint(1, {0, 30000}, nullptr, false, false);
    c->DragPoint(0, {10000, 0}, nullptr, false, false);
    EXPECT_EQ(Describe(AbsolutePoints(c)), "(10000,-5000) (50000,25000) ");
}

TEST(Connector, RemovingAndInsertingPoints)
{
    TVelaPanel panel;
    auto* c = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    const TPointArray route{{0, 0}, {50000, 0}, {50000, 40000}, {90000, 40000}};
    c->AssignPointsArrays(route, {ptNode, ptNode, ptNode, ptEndNode});
    const TPointArray placed = AbsolutePoints(c);
    c->RemovePointAt(1);  // no coincident neighbour: nothing
    EXPECT_EQ(AbsolutePoints(c), placed);
    // A zero-length segment on the route, next to the end: the inner point goes with its
    // coincident inner partner, never with the end.
    c->AssignPointsArrays({{0, 0}, {0, 0}, {50000, 0}, {50000, 40000}}, {ptNode, ptNode, ptNode, ptEndNode});
    c->RemovePointAt(1);
    EXPECT_EQ(c->PointTotal(), 4);
    const int at = c->InsertPointAtNearest({25000, 3000});
    ASSERT_GT(at, 0);
    EXPECT_EQ(c->PointTotal(), 6);
    EXPECT_EQ(c->Points()[size_t(at)], c->Points()[size_t(at) + 1]);
    EXPECT_TRUE(IsOrthogonal(c->Points()));
    c->RemovePointAt(at);
    EXPECT_EQ(c->PointTotal(), 4);
    EXPECT_TRUE(IsOrthogonal(c->Points()));
    // The point guide lies exactly on the route, never on one of its points.
    TVelaEditPointGuide guide;
    c->BuildPointGuide({20000, 2000}, guide);
    ASSERT_EQ(guide.Count, 3);
    EXPECT_EQ(guide.Pos.Y, c->Points()[1].Y);
}

TEST(Connector, DocumentsRoundTripInBothForms)
{
    Diagram d;
    d.b->SetTop(60000);
    d.c->SetRerouteMode(rmAsNeeded);
    d.c->SetMinimalGap(5000);
    const std::string text = SaveText(d.panel);
    EXPECT_NE(text.find("RerouteMode = AsNeeded"), std::string::npos) << text;
    EXPECT_NE(text.find("MinimalGap = 5000"), std::string::npos) << text;
    EXPECT_NE(text.find("LinkA = "), std::string::npos) << text;
    EXPECT_EQ(text.find("Ortogonal"), std::string::npos) << "true is the default";
    for (bool binary : {false, true}) {
        TMemoryStream stream;
        {
            auto filer = d.panel.CreateFiler(&stream, fpSaving, binary);
            d.panel.SaveToFiler(*filer, false);
        }
        stream.SetPosition(0);
        TVelaPanel copy;
        auto filer = copy.CreateFiler(&stream, fpLoading, binary);
        ASSERT_TRUE(copy.LoadFromFiler(*filer, ldDocument)) << binary;
        EXPECT_EQ(SaveText(copy), text) << binary;
        auto* c = dynamic_cast<TVelaConnector*>(copy.FindControl(d.c->Name()));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->LinkA()->LinkedControl(), copy.FindControl(d.a->Name()));
        EXPECT_EQ(c->LinkB()->LinkPoint(), AbsolutePoints(c).back());
        EXPECT_TRUE(c->GeometryLocked());
        // The loaded connector follows its boxes as the original did.
        copy.FindControl(d.b->Name())->SetTop(0);
        d.b->SetTop(0);
        EXPECT_EQ(AbsolutePoints(c), AbsolutePoints(d.c)) << binary;
        d.b->SetTop(60000);
    }
}

TEST(Connector, UndoAndRedoOfAMovedBoxPutTheRouteBack)
{
    // The box's move and the connector's new route are recorded through the points and property
    // records (in steps of their own until the history groups a reroute with what caused it).
    Diagram d;
    TVelaPanelHistory& h = *d.panel.History();
    h.SetActive(true);
    const TPointArray before = AbsolutePoints(d.c);
    d.b->SetTop(60000);
    const TPointArray moved = AbsolutePoints(d.c);
    ASSERT_NE(moved, before);
    int steps = 0;
    while (h.Undo())
        ++steps;
    EXPECT_EQ(d.b->Top(), 0);
    EXPECT_EQ(AbsolutePoints(d.c), before);
    EXPECT_EQ(d.c->LinkB()->LinkPoint(), before.back());
    while (steps-- > 0)
        ASSERT_TRUE(h.Redo());
    EXPECT_EQ(d.b->Top(), 60000);
    EXPECT_EQ(AbsolutePoints(d.c), moved);
    EXPECT_EQ(d.c->LinkB()->LinkPoint(), moved.back());
}

TEST(Connector, UndoingAMoveCommandOfALinkedBoxPutsTheRectangleBack)
{
    // The reroute joins the command's step; undone, the route's points come back relative to its
    // rectangle, which the lock must let the history put back too.
    for (const TPoint by : {TPoint{1000, 0}, TPoint{0, 1000}, TPoint{-20000, 40000}}) {
        Diagram d;
        TVelaPanelHistory& h = *d.panel.History();
        h.SetActive(true);
        const TRect rect = d.c->DocRect();
        const TPointArray before = AbsolutePoints(d.c);
        d.panel.Select(d.b);
        d.panel.MoveSelected(by.X, by.Y);
        ASSERT_NE(AbsolutePoints(d.c), before);
        const TRect movedRect = d.c->DocRect();
        const TPointArray moved = AbsolutePoints(d.c);
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(d.c->DocRect(), rect) << by.X << "," << by.Y;
        EXPECT_EQ(AbsolutePoints(d.c), before) << Describe(AbsolutePoints(d.c));
        ASSERT_TRUE(h.Redo());
        EXPECT_EQ(d.c->DocRect(), movedRect);
        EXPECT_EQ(AbsolutePoints(d.c), moved);
        // Still locked: only the history moves a linked connector's rectangle.
        d.c->PlaceAt({0, 0, 5000, 5000});
        EXPECT_EQ(d.c->DocRect(), movedRect);
    }
}

TEST(Connector, EndsOnShapesInsideAMovedGroupGoAlong)
{
    TVelaPanel panel;
    auto* g = panel.CreateControl<TVelaGroup>(0, 0, 0, 0);
    auto* box = TVelaControl::Create<TVelaBox>(&panel, g, panel.ActiveLayer());
    box->PlaceAt({0, 0, 100000, 100000});
    auto* other = panel.CreateControl<TVelaBox>(300000, 0, 100000, 100000);
    auto* c = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    Link(c->LinkA(), box, {100000, 50000});
    Link(c->LinkB(), other, {300000, 50000});
    g->SetLeft(g->Left() + 20000);
    g->SetTop(g->Top() + 30000);
    const TPointArray p = AbsolutePoints(c);
    EXPECT_EQ(p.front(), (TPoint{120000, 80000}));
    EXPECT_EQ(p.back(), (TPoint{300000, 50000}));
    EXPECT_TRUE(IsOrthogonal(p)) << Describe(p);
}

TEST(Connector, ResizingWithAllItsLinkedControlsScalesTheShape)
{
    Diagram d;
    d.b->SetTop(60000);
    for (TVelaControl* x : {static_cast<TVelaControl*>(d.c), static_cast<TVelaControl*>(d.a),
                            static_cast<TVelaControl*>(d.b)})
        d.panel.Select(x);
    d.panel.Commands().BeginResize();
    d.panel.ResizeSelected(400000, 0, false, false, rhRight, false, false);  // twice as wide
    d.panel.Commands().EndResize();
    const TPointArray p = AbsolutePoints(d.c);
    EXPECT_EQ(p.front(), d.c->LinkA()->LinkPoint());
    EXPECT_EQ(p.back(), d.c->LinkB()->LinkPoint());
    EXPECT_TRUE(IsOrthogonal(p)) << Describe(p);
    EXPECT_EQ(p.front(), (TPoint{200000, 50000}));
    EXPECT_EQ(p.back(), (TPoint{600000, 110000}));
}

TEST(Connector, AConnectorHeldByAMovedConnectorKeepsItsEndsOnItsLinks)
{
    // A document may hold a connector inside another. When the outer one routes again and its
    // rectangle moves, the inner one is carried along, off the boxes it is linked to, unless it
    // routes again after the outer one has settled; the saved route then reads back unchanged.
    Diagram d;
    auto* p = d.panel.CreateControl<TVelaBox>(0, 300000, 100000, 100000);
    auto* q = d.panel.CreateControl<TVelaBox>(300000, 300000, 100000, 100000);
    auto* inner = TVelaControl::Create<TVelaConnector>(&d.panel, d.c, d.panel.ActiveLayer());
    inner->SetName("Inner");
    Link(inner->LinkA(), p, {100000, 350000});
    Link(inner->LinkB(), q, {300000, 350000});
    const TPointArray route = AbsolutePoints(inner);
    ASSERT_EQ(Describe(route), "(100000,350000) (300000,350000) ");
    // One with a free end: that end goes with the outer connector, the linked one stays.
    auto* halfFree = TVelaControl::Create<TVelaConnector>(&d.panel, d.c, d.panel.ActiveLayer());
    Link(halfFree->LinkA(), p, {50000, 400000});
    halfFree->LinkB()->SetLinkPoint({50000, 500000});
    ASSERT_EQ(Describe(AbsolutePoints(halfFree)), "(50000,400000) (50000,500000) ");

    d.a->SetLeft(-50000);  // only the outer connector is linked to A: it routes again and moves
    ASSERT_EQ(AbsolutePoints(d.c).front(), (TPoint{50000, 50000}));
    EXPECT_EQ(Describe(AbsolutePoints(inner)), Describe(route));
    EXPECT_EQ(inner->LinkA()->LinkPoint(), route.front());
    EXPECT_EQ(inner->LinkB()->LinkPoint(), route.back());
    const TPointArray half = AbsolutePoints(halfFree);
    EXPECT_EQ(half.front(), (TPoint{50000, 400000})) << Describe(half);
    EXPECT_EQ(half.back(), (TPoint{0, 500000})) << Describe(half);
    EXPECT_EQ(halfFree->LinkB()->LinkPoint(), half.back());
    EXPECT_TRUE(IsOrthogonal(half)) << Describe(half);

    const std::string text = SaveText(d.panel);
    TVelaPanel copy;
    ASSERT_TRUE(LoadText(copy, text));
    EXPECT_EQ(SaveText(copy), text);
}
