// The curve as a control: its points and how its rectangle follows them, the stored forms of the
// points, resizing, rotation and mirroring, point editing and its record in the history, hit
// testing, and what a curve without points falls back to.
#include "CurveTestUtil.h"

#include "../../engine/VelaBase/PanelTestUtil.h"
#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Layers.h"
#include "VelaControls/Box.h"
#include "VelaControls/LineCaps.h"
#include "VelaPath/PathData.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace curvetest;

namespace {

// A hand-written document with one curve in it.
std::string CurveDocument(const std::string& body)
{
    return "document D\n"
           "  object Layer1: TVelaLayer\n"
           "  end\n"
           "  object Scheme1: TVelaScheme\n"
           "    Default = True\n"
           "    object C: TVelaCurve\n" +
           body +
           "      Layer = Layer1\n"
           "    end\n"
           "  end\n"
           "end\n";
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

void SetData(TVelaCurve* c, const char* name, const TVariant& v) { c->Props().ByName(name)->SetPropValue("", v); }

TVelaCurve* OnlyCurve(TVelaPanel& panel)
{
    return panel.ActiveScheme()->ChildCount() == 1 ? dynamic_cast<TVelaCurve*>(panel.ActiveScheme()->Children(0))
                                                   : nullptr;
}

const TPointTypeArray kOpen3{ptNode, ptNode, ptEndNode};

}  // namespace

TEST(Curve, ANewCurveIsTwoPointsAtItsCorner)
{
    TVelaPanel panel;
    TControlPtr<TVelaControl> made = TVelaControl::CreateInstance<TVelaCurve>(&panel, panel.ActiveScheme(), nullptr);
    auto* c = static_cast<TVelaCurve*>(made.get());
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {0, 0}}));
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptEndNode}));
    EXPECT_TRUE(c->NewCurve());
    EXPECT_TRUE(c->Visible());
    EXPECT_EQ(ControlClassTraits(&TVelaControl::CreateInstance<TVelaCurve>).CreationCursor, crCreatePoly);
    TVelaCreationInfo info;
    c->GetCreationInfo(info);
    EXPECT_TRUE(info.IsPointEnd);
    EXPECT_TRUE(info.PointFree);
    EXPECT_EQ(info.PointIndex, 1);
}

TEST(Curve, CreatedByARectangleItBecomesTheLineAcrossIt)
{
    TVelaPanel panel;
    auto* c = panel.CreateControl<TVelaCurve>(10000, 20000, 30000, 40000);
    EXPECT_EQ(c->DocRect(), (TRect{10000, 20000, 40000, 60000}));
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {30000, 40000}}));
    EXPECT_FALSE(c->NewCurve());
    // A click without a drag keeps both points where they are (the panel deletes such a curve).
    auto* clicked = panel.CreateControl<TVelaCurve>(5000, 5000, 0, 0);
    EXPECT_EQ(clicked->Points(), (TPointArray{{0, 0}, {0, 0}}));
}

TEST(Curve, TheRectangleIsTheBoundsOfThePath)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{15000, 30000}, {40000, 10000}, {25000, 50000}}, kOpen3);
    EXPECT_EQ(c->DocRect(), (TRect{15000, 10000, 40000, 50000}));
    EXPECT_EQ(c->Points(), (TPointArray{{0, 20000}, {25000, 0}, {10000, 40000}}));
    // A curve's bounds are those of its outline, not of its control points.
    c->AssignPointsArrays({{0, 0}, {0, 40000}, {40000, 40000}, {40000, 0}}, {ptNode, ptControl, ptControl, ptEndNode});
    EXPECT_EQ(c->Height(), 30000);  // the outline reaches three quarters of the way to its handles
    // A flat path is widened to one unit.
    c->AssignPointsArrays({{0, 5000}, {9000, 5000}}, {ptNode, ptEndNode});
    EXPECT_EQ(c->Height(), 1);
    EXPECT_EQ(c->Width(), 9000);
}

TEST(Curve, PathPointsReplaceThePathAndAreWrittenBack)
{
    TVelaPanel panel;
    const std::vector<uint8_t> value =
        EncodePathPoints({{50000, 60000}, {90000, 60000}, {70000, 20000}}, {ptNode, ptNode, ptEndNodeClose});
    ASSERT_TRUE(LoadText(panel, CurveDocument("      Height = 40000\n      IsSolid = True\n      Left = 50000\n"
                                              "      PathPoints = {\n        " + Hex(value) + " }\n      Top = 20000\n"
                                              "      Width = 40000\n")));
    TVelaCurve* c = OnlyCurve(panel);
    ASSERT_NE(c, nullptr);
    // Loaded as stored: points and rectangle are not fitted again.
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptNode, ptEndNodeClose}));
    EXPECT_EQ(c->Points(), (TPointArray{{50000, 60000}, {90000, 60000}, {70000, 20000}}));
    EXPECT_FALSE(c->NewCurve());

    // Set outside a load, the value moves Left and Top so that the bounds start at (0, 0).
    SetData(c, "PathPoints", TVariant(EncodePathPoints({{1000, 2000}, {5000, 9000}}, {ptNode, ptEndNode})));
    EXPECT_EQ(c->DocRect(), (TRect{51000, 22000, 55000, 29000}));
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {4000, 7000}}));
    EXPECT_FALSE(c->IsSolid());

    const std::string saved = SaveText(panel);
    EXPECT_NE(saved.find("PathPoints = {"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("  Points"), std::string::npos) << "the legacy form is never written";
    TVelaPanel again;
    ASSERT_TRUE(LoadText(again, saved));
    ASSERT_NE(OnlyCurve(again), nullptr);
    EXPECT_EQ(OnlyCurve(again)->Points(), c->Points());
    EXPECT_EQ(OnlyCurve(again)->DocRect(), c->DocRect());
}

TEST(Curve, MalformedPointValuesAreIgnored)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {10000, 10000}, {20000, 0}}, kOpen3);
    const TPointArray before = c->Points();
    std::vector<uint8_t> good = EncodePathPoints({{0, 0}, {5, 5}}, {ptNode, ptEndNode});
    std::vector<uint8_t> badType = good;
    badType.back() = 4;
    std::vector<uint8_t> huge = good;
    huge[3] = 0x7F;  // a count whose size does not fit 32 bits
    std::vector<uint8_t> negative = good;
    negative[3] = 0xFF;
    for (const TVariant& v : {TVariant(badType), TVariant(huge), TVariant(negative),
                              TVariant(std::vector<uint8_t>(good.begin(), good.end() - 1)), TVariant(), TVariant("text")}) {
        SetData(c, "PathPoints", v);
        EXPECT_EQ(c->Points(), before);
    }
    // The legacy form is taken only in whole points.
    SetData(c, "Points", TVariant(std::vector<uint8_t>(12)));
    EXPECT_EQ(c->Points(), before);
}

TEST(Curve, LegacyPointsOfAnOldDocument)
{
    TVelaPanel panel;
    // IsSolid is read before Points: three points become a closed triangle.
    std::vector<uint8_t> three(24);
    const int32_t coords[6] = {0, 0, 40000, 0, 20000, 30000};
    for (int i = 0; i < 6; ++i)
        for (int b = 0; b < 4; ++b)
            three[size_t(i * 4 + b)] = uint8_t(uint32_t(coords[i]) >> (8 * b));
    ASSERT_TRUE(LoadText(panel, CurveDocument("      Height = 30000\n      IsSolid = True\n      Left = 0\n"
                                              "      Points = {\n        " + Hex(three) + " }\n      Top = 0\n"
                                              "      Width = 40000\n")));
    TVelaCurve* c = OnlyCurve(panel);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Types(), (TPointTypeArray{ptNode, ptNode, ptEndNodeClose}));
    EXPECT_EQ(c->Points()[2], (TPoint{20000, 30000}));

    // No bytes are no points.
    SetData(c, "Points", TVariant());
    EXPECT_EQ(c->PointTotal(), 0);
}

TEST(Curve, ABlockWithBothFormsKeepsThePathForm)
{
    // Written with every property, a curve's block carries an empty legacy list after its path.
    TVelaPanel panel;
    const std::vector<uint8_t> value = EncodePathPoints({{0, 0}, {0, 9000}, {9000, 9000}, {9000, 0}},
                                                        {ptNode, ptControl, ptControl, ptEndNode});
    ASSERT_TRUE(LoadText(panel, CurveDocument("      Height = 6750\n      Left = 0\n      PathPoints = {\n        " +
                                              Hex(value) + " }\n      Points = { }\n      Top = 0\n"
                                              "      Width = 9000\n")));
    ASSERT_NE(OnlyCurve(panel), nullptr);
    EXPECT_EQ(OnlyCurve(panel)->Types(), (TPointTypeArray{ptNode, ptControl, ptControl, ptEndNode}));
}

TEST(Curve, WithoutPointsEverythingFallsBackToTheRectangle)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{10000, 10000}, {30000, 30000}}, {ptNode, ptEndNode});
    c->AssignPointsArrays({}, {});
    ASSERT_EQ(c->PointTotal(), 0);
    EXPECT_EQ(c->DocRect(), (TRect{10000, 10000, 10001, 10001}));
    EXPECT_FALSE(c->IsSolid());
    TPoint anchor;
    c->GetAnchor(anchor);
    EXPECT_EQ(anchor, (TPoint{10, 10}));
    TRect bounds;
    c->GetPaintBounds(0, 0, bounds);
    EXPECT_EQ(bounds, (TRect{-3000, -3000, 3001, 3001}));  // the pen's width and two pixels
    EXPECT_FALSE(c->ContainsPoint(10, 10));
    TPoint nearest;
    EXPECT_FALSE(c->NearestPathPoint({10000, 10000}, nearest));
    int32_t s = 0, e = 0;
    double t = 0;
    EXPECT_FALSE(c->NearestPathSegment({0, 0}, s, e, false, true, t, nearest));
    EXPECT_EQ(c->LinkPointPosCount(), 0);
    EXPECT_EQ(c->InsertPointAtNearest({0, 0}), -1);
    c->RemovePointAt(0);
    c->SetIsSolid(true);
    EXPECT_EQ(c->PointTotal(), 0);
    auto bmp = Paint(panel, 40, 40);
    EXPECT_EQ(InkBox(*bmp), TRect{});
    // Saved with a path of no points, so that it loads back without any (not as a new curve).
    TVelaPanel again;
    ASSERT_TRUE(LoadText(again, SaveText(panel)));
    ASSERT_EQ(again.ActiveScheme()->ChildCount(), 1);
    EXPECT_EQ(again.ActiveScheme()->Children(0)->PointTotal(), 0);
    // Arrays of different lengths are no path and are refused.
    c->AssignPointsArrays({{0, 0}, {1, 1}}, {ptNode});
    EXPECT_EQ(c->PointTotal(), 0);
}

TEST(Curve, ResizingScalesThePoints)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {1000, 1000}, {333, 777}}, kOpen3);
    ASSERT_EQ(c->DocRect(), (TRect{0, 0, 1000, 1000}));
    c->PlaceAt({0, 0, 2000, 500});
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {2000, 500}, {666, 388}}));  // 388.5 rounds to even
    EXPECT_EQ(c->DocRect(), (TRect{0, 0, 2000, 500}));
    // A move scales nothing.
    c->SetLeft(7000);
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {2000, 500}, {666, 388}}));
    // Width and height set one after the other scale once each.
    c->SetWidth(4000);
    c->SetHeight(1000);
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {4000, 1000}, {1332, 776}}));
}

TEST(Curve, ADragResizeMapsTheSnapshotEveryStep)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {3000, 3000}, {1000, 2000}}, kOpen3);
    c->BeginResizeSnapshot({0, 0});
    // Steps that would each round differently end where one step from the snapshot ends.
    for (int32_t w : {2999, 1001, 4567, 6000})
        c->PlaceAt({0, 0, w, 3000});
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {6000, 3000}, {2000, 2000}}));
    // Dragged past the opposite edge: the snapshot is mirrored.
    c->FlipSnapshot(true, false);
    c->PlaceAt({0, 0, 3000, 3000});
    EXPECT_EQ(c->Points(), (TPointArray{{3000, 0}, {0, 3000}, {2000, 2000}}));
    c->EndResizeSnapshot();
}

TEST(Curve, RotatingAndMirroringFitTheRectangleToTheTurnedPoints)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{10000, 10000}, {50000, 10000}, {50000, 30000}}, kOpen3);
    TVelaTransform t;
    t.Center = {30000, 20000};
    t.Angle = 90;
    c->TransformTree(t);
    // The width and height swap exactly about the integer centre.
    EXPECT_EQ(c->DocRect(), (TRect{20000, 0, 40000, 40000}));
    EXPECT_EQ(AbsolutePoints(c), (TPointArray{{20000, 40000}, {20000, 0}, {40000, 0}}));
    t.Angle = 0;
    t.Mirror = true;
    c->TransformTree(t);
    EXPECT_EQ(c->DocRect(), (TRect{20000, 0, 40000, 40000}));
    EXPECT_EQ(AbsolutePoints(c), (TPointArray{{40000, 40000}, {40000, 0}, {20000, 0}}));
}

TEST(Curve, TheLastFigureOpensAndClosesWithIsSolid)
{
    TVelaPanel panel;
    // Two closed figures: only the last one follows.
    auto* c = AddCurve(panel, {{0, 0}, {9000, 0}, {0, 9000}, {20000, 0}, {29000, 0}, {20000, 9000}},
                       {ptNode, ptNode, ptEndNodeClose, ptNode, ptNode, ptEndNodeClose});
    EXPECT_TRUE(c->IsSolid());
    c->SetIsSolid(false);
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptNode, ptEndNodeClose, ptNode, ptNode, ptEndNode}));
    // The value asked for is set, not toggled: asking again changes nothing.
    c->SetIsSolid(false);
    EXPECT_EQ(c->Types()[5], ptEndNode);
    c->SetIsSolid(true);
    EXPECT_EQ(c->Types()[5], ptEndNodeClose);
    c->SetClosedPath(false);
    EXPECT_FALSE(c->IsClosedPath());
    EXPECT_EQ(c->Types()[5], ptEndNode);
}

TEST(Curve, InsertingAndRemovingStayInRange)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {10000, 0}, {20000, 0}}, kOpen3);
    // At the end of the arrays; never before a control point.
    // A point added after the end starts a figure of its own, ended by EndFigure.
    EXPECT_EQ(c->AddPoint({30000, 5000}), 3);
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptNode, ptEndNode, ptNode}));
    c->EndFigure(false);
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptNode, ptEndNode, ptEndNode}));
    EXPECT_EQ(c->InsertPointAt(5, {0, 0}), -1);
    EXPECT_EQ(c->InsertPointAt(-1, {0, 0}), -1);
    EXPECT_EQ(c->InsertCurveAt(1, {5000, 0}, {1000, 3000}, {4000, 3000}), 1);
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptNode, ptControl, ptControl, ptNode, ptEndNode, ptEndNode}));
    EXPECT_EQ(c->InsertPointAt(2, {0, 0}), -1);
    EXPECT_EQ(c->AddCurvePoints({40000, 0}, {1, 1}, {2, 2}), 7);
    // The last entry is a control point here: nothing to remove, nothing read beyond the end.
    c->RemovePointAt(c->PointTotal() - 1);
    c->RemovePointAt(c->PointTotal());
    EXPECT_EQ(c->PointTotal(), 10);
}

TEST(Curve, RemovingTheEndNode)
{
    TVelaPanel panel;
    // Of an open polyline: the node before it becomes the end.
    auto* line = AddCurve(panel, {{0, 0}, {10000, 0}, {20000, 5000}}, kOpen3);
    line->RemovePointAt(2);
    EXPECT_EQ(line->Types(), (TPointTypeArray{ptNode, ptEndNode}));
    EXPECT_EQ(line->DocRect().Right, 10000);
    // After a curved segment: the segment's control points go with it.
    auto* curve = AddCurve(panel, {{0, 0}, {10000, 0}, {0, 10000}, {5000, 20000}, {7000, 3000}, {9000, 9000}},
                           {ptNode, ptNode, ptControl, ptControl, ptNode, ptEndNode});
    curve->RemovePointAt(5);
    EXPECT_EQ(curve->Types(), (TPointTypeArray{ptNode, ptNode, ptControl, ptControl, ptEndNode}));
    curve->RemovePointAt(4);
    EXPECT_EQ(curve->Types(), (TPointTypeArray{ptNode, ptEndNode}));
    EXPECT_EQ(AbsolutePoints(curve), (TPointArray{{0, 0}, {10000, 0}}));
}

TEST(Curve, EveryChangeOfThePointsIsRecordedBeforeIt)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {10000, 0}, {20000, 10000}}, kOpen3);
    auto& log = panel.MakeHistory<TPointsLog>();
    struct Step {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"write a point", [&] { c->WritePoint(1, {10000, 5000}); }},
        {"write a type", [&] { c->WritePointType(2, ptEndNodeClose); }},
        {"close by property", [&] { c->SetIsSolid(false); }},
        {"insert", [&] { c->InsertPointAt(1, {5000, 0}); }},
        {"insert a curve", [&] { c->InsertCurveAt(1, {2000, 0}, {1000, 1000}, {1500, 1000}); }},
        {"insert nearest", [&] { c->InsertPointAtNearest({15000, 7000}); }},
        {"remove", [&] { c->RemovePointAt(4); }},
        {"assign", [&] { c->AssignPointsArrays({{0, 0}, {9000, 9000}, {0, 9000}}, kOpen3); }},
        {"point function", [&] { c->ApplyPointsFunc(pfToCurve, {1, 0, 0}, {}); }},
        {"flatten", [&] { c->FlattenToLines(1); }},
        {"drag a point", [&] { c->DragPoint(2, {100, 100}, nullptr, false, false); }},
        {"drag a segment", [&] { c->DragSegment(0, 3, 0.5, {0, 300}); }},
        {"resize", [&] { c->SetWidth(c->Width() * 2); }},
        {"rotate", [&] { c->TransformTree({{0, 0}, 90, false}); }},
    };
    for (const Step& s : steps) {
        const TPointArray before = c->Points();
        const int records = log.Records;
        s.run();
        ASSERT_EQ(log.Records, records + 1) << s.what;
        EXPECT_EQ(log.Before.back(), before) << s.what << ": recorded after the change";
    }
    // What changes nothing records nothing.
    c->AssignPointsArrays({{0, 0}, {0, 9000}, {9000, 9000}, {9000, 0}}, {ptNode, ptControl, ptControl, ptEndNode});
    const int records = log.Records;
    c->WritePoint(0, c->Points()[0]);
    c->RemovePointAt(1);
    EXPECT_EQ(c->InsertPointAt(1, {1, 1}), -1);
    EXPECT_FALSE(c->ApplyPointsFunc(pfJoin, {1, 0, 0, 0}, {}));
    c->SetIsSolid(false);
    EXPECT_EQ(log.Records, records);
}

TEST(Curve, UndoPutsTheRectangleBackItself)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{10000, 10000}, {20000, 20000}}, {ptNode, ptEndNode});
    auto& log = panel.MakeHistory<TPointsLog>();
    log.Restoring = c;
    // While the history restores the curve, neither the fit nor the resize touches anything.
    c->AssignPointsArrays({{-5000, 0}, {5000, 5000}}, {ptNode, ptEndNode});
    EXPECT_EQ(c->DocRect(), (TRect{10000, 10000, 20000, 20000}));
    c->SetWidth(20000);
    EXPECT_EQ(c->Points(), (TPointArray{{-5000, 0}, {5000, 5000}}));
}

TEST(Curve, PointsOnALayerThatCannotMoveStayPut)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {10000, 0}}, {ptNode, ptEndNode});
    c->Layer()->SetMoveable(false);
    c->WritePoint(1, {5000, 5000});
    c->WritePointType(1, ptEndNodeClose);
    EXPECT_EQ(c->Points()[1], (TPoint{10000, 0}));
    EXPECT_EQ(c->Types()[1], ptEndNode);
}

TEST(Curve, DraggingMovesPointsAndTheRectangleFollows)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}}, {ptNode, ptControl, ptControl, ptEndNode});
    // A Bezier segment dragged at its middle by (0, 3000): both handles move by 4000.
    ASSERT_TRUE(c->DragSegment(0, 3, 0.5, {0, 3000}));
    EXPECT_EQ(AbsolutePoints(c), (TPointArray{{0, 0}, {0, 14000}, {10000, 14000}, {10000, 0}}));
    EXPECT_EQ(c->Height(), 10500);
    // The selected first node moves with the handle that belongs to it; the rectangle follows.
    const TSelectedArray first{1, 0, 0, 0};
    ASSERT_TRUE(c->DragPoint(-1, {-2000, 0}, &first, false, false));
    EXPECT_EQ(AbsolutePoints(c), (TPointArray{{-2000, 0}, {-2000, 14000}, {10000, 14000}, {10000, 0}}));
    EXPECT_EQ(c->DocRect().Left, -2000);
    // A handle dragged symmetrically: the opposite one mirrors it through the node.
    auto* s = AddCurve(panel, {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}, {4000, 0}, {5000, 0}, {6000, 0}},
                       {ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode});
    ASSERT_TRUE(s->DragPoint(2, {0, 1000}, nullptr, false, true));
    EXPECT_EQ(AbsolutePoints(s)[4], (TPoint{4000, -1000}));
}

TEST(Curve, HitTestingTheOutlineAndTheArea)
{
    TVelaPanel panel;
    auto* open = AddCurve(panel, {{10000, 10000}, {90000, 10000}}, {ptNode, ptEndNode});
    EXPECT_TRUE(open->ContainsPoint(50, 13));   // within four pixels of the line
    EXPECT_FALSE(open->ContainsPoint(50, 16));
    auto* closed = AddCurve(panel, {{10000, 30000}, {90000, 30000}, {50000, 80000}}, {ptNode, ptNode, ptEndNodeClose});
    EXPECT_FALSE(closed->ContainsPoint(50, 50)) << "a clear brush is hit only along the outline";
    closed->Brush()->SetColor(clRed);
    EXPECT_TRUE(closed->ContainsPoint(50, 50));
    closed->Brush()->SetColor(clNone);
    panel.SelectAsFilled = true;
    EXPECT_TRUE(closed->ContainsPoint(50, 50));
    panel.SelectAsFilled = false;
    // A wider pen widens the band by half its width.
    closed->Pen()->SetWidth(8000);
    EXPECT_TRUE(closed->ContainsPoint(50, 22));
    closed->Pen()->SetColor(clNone);
    EXPECT_FALSE(closed->ContainsPoint(50, 30)) << "an invisible pen has no outline to hit";
    // Zoomed in, the tolerance stays four pixels.
    panel.SetScale(400);
    EXPECT_TRUE(open->ContainsPoint(200, 45));
    EXPECT_FALSE(open->ContainsPoint(200, 48));
}

TEST(Curve, NearestSegmentChecksTheToleranceWhenAsked)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {100000, 0}}, {ptNode, ptEndNode});
    int32_t s = -1, e = -1;
    double t = -1;
    TPoint n;
    EXPECT_TRUE(c->NearestPathSegment({50000, 3000}, s, e, true, false, t, n));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(n, (TPoint{50000, 0}));
    EXPECT_FALSE(c->NearestPathSegment({50000, 6000}, s, e, true, false, t, n));
    EXPECT_TRUE(c->NearestPathSegment({50000, 60000}, s, e, false, false, t, n));
    // Before the start of the open figure: a position outside it, only when allowed.
    EXPECT_FALSE(c->NearestPathSegment({-9000, 0}, s, e, false, false, t, n));
    EXPECT_TRUE(c->NearestPathSegment({-9000, 0}, s, e, false, true, t, n));
    EXPECT_EQ(e, -1);
    // There the point guide is a line from the end to the mouse.
    TVelaEditPointGuide guide;
    c->BuildPointGuide({-9000, 2000}, guide);
    EXPECT_EQ(guide.Count, 2);
    EXPECT_EQ(guide.Points, (TPointArray{{0, 0}, {-9000, 2000}}));
}

TEST(Curve, LinkPointsAreTheNodes)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {1000, 1000}, {2000, 1000}, {3000, 0}}, {ptNode, ptControl, ptControl, ptEndNode});
    EXPECT_EQ(c->LinkPointPosCount(), 2);
    TPoint p{-1, -1};
    c->GetLinkPointPos(1, p);
    EXPECT_EQ(p, c->Points()[3]);
    TPoint unchanged{-7, -7};
    c->GetLinkPointPos(2, unchanged);
    EXPECT_EQ(unchanged, (TPoint{-7, -7}));
    TPoint anchor;
    c->GetAnchor(anchor);
    EXPECT_EQ(anchor, panel.DocToClient({c->DocRect().Left + c->Points()[0].X, c->DocRect().Top + c->Points()[0].Y}));
}

TEST(Curve, FlatteningTurnsCurvesIntoLinesAndRefusesNonsense)
{
    TVelaPanel panel;
    auto* c = AddCurve(panel, {{0, 0}, {0, 40000}, {40000, 40000}, {40000, 0}}, {ptNode, ptControl, ptControl, ptEndNode});
    const TPointArray before = c->Points();
    EXPECT_FALSE(c->FlattenToLines(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(c->FlattenToLines(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(c->Points(), before);
    // A huge factor is bounded; no factor at all leaves the chord.
    ASSERT_TRUE(c->FlattenToLines(std::numeric_limits<float>::max()));
    EXPECT_LT(c->PointTotal(), 100000);
    for (TPointType t : c->Types())
        EXPECT_NE(t, ptControl);
    c->AssignPointsArrays(before, {ptNode, ptControl, ptControl, ptEndNode});
    ASSERT_TRUE(c->FlattenToLines(-5));
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptEndNode}));
}

TEST(Curve, FarOutAndAtTheLargestScaleNothingOverflows)
{
    TVelaPanel panel;
    // A curve whose right edge lies beyond the 32-bit range: its points made absolute need more.
    auto* c = panel.CreateControl<TVelaCurve>(1500000000, 0, 0, 0);
    c->AssignPointsArrays({{0, 0}, {1000000000, 0}, {1000000000, 1000000000}, {10000, 1000000000}},
                          {ptNode, ptControl, ptControl, ptEndNode});
    ASSERT_EQ(c->Left(), 1500000000);
    c->EndCap()->SetCapStyle(lcSweptArrow);
    c->BeginCap()->SetCapStyle(lcCircle);
    c->BeginCap()->SetFixedSize(true);
    c->BeginCap()->SetSize(2000000000);
    TRect b;
    c->GetPaintBounds(c->Left(), c->Top(), b);
    EXPECT_EQ(b.Right, std::numeric_limits<int32_t>::max()) << "saturated, not wrapped";
    EXPECT_LT(b.Left, c->Left());
    TPointArray pixels;
    c->GetScaledPoints(0, 0, pixels, 50000);
    EXPECT_EQ(pixels[1], (TPoint{500000000, 0}));
    EXPECT_EQ(pixels[3], (TPoint{5000, 500000000}));
    // Painted at 50 000 % around its start: the outline is there; nothing overflows or hangs.
    auto bmp = WhiteBitmap(60, 60);
    TVelaPaintContext area = panel.View().GetPaintContext();
    area.PaintRect = {0, 0, 60, 60};
    area.Scale = 50000;
    area.OriginX = 750000000 - 30;
    area.OriginY = -30;
    panel.View().SetPaintContext(area);
    panel.ActiveScheme()->PaintTree(&bmp->Canvas(), 0, 0);
    EXPECT_FALSE(IsWhite(bmp->Pixel(45, 30)));
    EXPECT_TRUE(c->ContainsPoint(45, 30));
}
