// The ellipse and arc shape: the arc mode and its axes, angles kept in one turn, documents with
// and without ArcAxes, edit points, resizing, transforms, hits on the drawn part only, and what
// the history is given.
#include "../GoldenImage.h"
#include "../VelaBase/PanelTestUtil.h"

#include "VelaActions/DocumentHistory.h"
#include "VelaBase/Clone.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Ellipse.h"
#include "VelaHistory/HistoryLink.h"
#include "VelaPath/ArcBounds.h"
#include "VelaPath/EllipseAngles.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs what the shape hands the history before each change, with the value it saves.
class TRecorder : public TVelaDocumentHistory {
public:
    using TVelaDocumentHistory::TVelaDocumentHistory;
    void RecordPropChange(TCustomProp* prop, THistoryActionClass) override
    {
        Log.push_back(std::string(prop->Name()) + "=" + prop->GetPropValue("").AsString());
    }
    TVelaHistoryState State() const override { return hsRecording; }
    bool IsRecording() const override { return true; }
    std::vector<std::string> Log;
};

class EllipseShape : public ::testing::Test {
protected:
    TVelaEllipse* Make(int32_t left, int32_t top, int32_t w, int32_t h)
    {
        return panel.CreateControl<TVelaEllipse>(left, top, w, h);
    }
    static TPoint Point(TVelaControl* c, int i)
    {
        TPoint p;
        c->ReadPoint(i, p);
        return p;
    }
    // The edit points lie on the full ellipse at the angles, and the rectangle is the box of
    // what is drawn.
    static void ExpectConsistent(TVelaEllipse* e)
    {
        const TRect full = e->ArcMode() ? e->AxesRect() : TRect{0, 0, e->Width(), e->Height()};
        EXPECT_EQ(Point(e, 0), ArcAngleToPoint(e->BeginAngle(), full));
        EXPECT_EQ(Point(e, 1), ArcAngleToPoint(e->EndAngle(), full));
        if (e->ArcMode()) {
            const TRect b = ArcBounds(full, e->BeginAngle(), e->EndAngle(), Point(e, 0), Point(e, 1), e->IsPie());
            EXPECT_EQ(b, (TRect{0, 0, e->Width(), e->Height()}));
        }
    }
    TVelaPanel panel;
};

const char kLegacy[] =
    "document\n  object Layer1: TVelaLayer\n  end\n  object Page: TVelaScheme\n"
    "    object E: TVelaArc\n      BeginAngle = 0\n      EndAngle = 90000\n      Height = 40000\n"
    "      Layer = Layer1\n      Left = 10000\n      Top = 20000\n      Width = 60000\n    end\n  end\nend\n";

}  // namespace

TEST_F(EllipseShape, ANewEllipseIsWholeWithBothPointsAtAngleZero)
{
    TVelaEllipse* e = Make(0, 0, 1000, 1000);
    EXPECT_FALSE(e->ArcMode());
    EXPECT_EQ(e->PointTotal(), 2);
    EXPECT_EQ(Point(e, 0), (TPoint{1000, 500}));
    EXPECT_EQ(Point(e, 1), (TPoint{1000, 500}));
    EXPECT_EQ(e->ArcAxes(), "0;0;1000;1000;0;0");
    EXPECT_EQ(SaveText(panel).find("ArcAxes"), std::string::npos);
    EXPECT_EQ(e->LinkPointPosCount(), 5);
    TPoint link;
    e->GetLinkPointPos(4, link);
    EXPECT_EQ(link, (TPoint{500, 500}));
}

TEST_F(EllipseShape, AnArcTakesTheBoxOfWhatItDraws)
{
    for (bool filled : {false, true}) {
        TVelaEllipse* e = Make(0, 0, 1000, 1000);
        if (filled)
            e->Brush()->SetColor(clRed);
        else
            e->Brush()->SetStyle(bsClear);
        e->SetBeginAngle(0);
        e->SetEndAngle(90000);
        EXPECT_TRUE(e->ArcMode());
        // The pie's centre lies on the corner of that quarter: the same box either way.
        EXPECT_EQ(e->DocRect(), (TRect{500, 0, 1000, 500})) << filled;
        EXPECT_EQ(e->AxesRect(), (TRect{-500, 0, 500, 1000}));
        EXPECT_EQ(e->ArcAxes(), "0;0;1000;1000;0;90000");
        ExpectConsistent(e);
        // The whole ellipse again.
        e->SetEndAngle(0);
        EXPECT_FALSE(e->ArcMode());
        EXPECT_EQ(e->DocRect(), (TRect{0, 0, 1000, 1000}));
        e->Free();
    }
    // A pie half way round takes in its centre, an arc does not.
    TVelaEllipse* pie = Make(0, 0, 1000, 1000);
    pie->Brush()->SetColor(clRed);
    pie->SetBeginAngle(30000);
    pie->SetEndAngle(60000);
    EXPECT_EQ(pie->DocRect().Left, 500);
    EXPECT_EQ(pie->DocRect().Bottom, 500);
    pie->Brush()->SetStyle(bsClear);  // now an arc: the box shrinks to it
    EXPECT_GT(pie->DocRect().Left, 500);
    ExpectConsistent(pie);
}

TEST_F(EllipseShape, AnglesStayWithinOneTurnWhateverSetsThem)
{
    TVelaEllipse* e = Make(0, 0, 10000, 10000);
    e->SetBeginAngle(-90000);
    EXPECT_EQ(e->BeginAngle(), 270000);
    e->SetEndAngle(360000);
    EXPECT_EQ(e->EndAngle(), 0);
    e->SetEndAngle(INT32_MAX);
    EXPECT_EQ(e->EndAngle(), INT32_MAX % 360000);
    ExpectConsistent(e);
    e->SetArcAxes("0;0;10000;10000;720000;-1");
    EXPECT_EQ(e->BeginAngle(), 0);
    EXPECT_EQ(e->EndAngle(), 359999);
    ExpectConsistent(e);
    // An arc all but a thousandth of a degree round: the fit ends and passes every extreme.
    EXPECT_EQ(e->DocRect(), (TRect{0, 0, 10000, 10000}));
    // A text with fewer than six integers changes nothing.
    e->SetArcAxes("1;2;3;x;5;6");
    EXPECT_EQ(e->EndAngle(), 359999);
}

TEST_F(EllipseShape, ArcAxesRoundTripsAndADocumentWithoutItKeepsItsRectangle)
{
    TVelaEllipse* e = Make(10000, 20000, 60000, 40000);
    e->SetBeginAngle(45000);
    e->SetEndAngle(200000);
    const std::string doc = SaveText(panel);
    EXPECT_NE(doc.find("ArcAxes = 10000;20000;70000;60000;45000;200000"), std::string::npos) << doc;
    TVelaPanel copy;
    LoadText(copy, doc);
    auto* c = dynamic_cast<TVelaEllipse*>(copy.ActiveScheme()->Children(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->DocRect(), e->DocRect());
    EXPECT_EQ(c->AxesRect(), e->AxesRect());
    EXPECT_EQ(SaveText(copy), doc);

    // Sizes that disagree with the geometry (a pie begun on a 1 x 1 ellipse, then stretched by
    // the sizes that follow) still give a document that loads back as it was saved.
    TVelaPanel odd;
    LoadText(odd, "document\n  object Layer1: TVelaLayer\n  end\n  object Page: TVelaScheme\n"
                  "    object P: TVelaEllipse\n      ArcAxes = 1;2;x\n      BeginAngle = 45000\n"
                  "      property Brush\n        Color = 255\n      end\n      EndAngle = 200000\n"
                  "      Height = 26840\n      Width = -3\n    end\n  end\nend\n");
    const std::string once = SaveText(odd);
    TVelaPanel twice;
    LoadText(twice, once);
    EXPECT_EQ(SaveText(twice), once);

    // Written without ArcAxes: the angles apply, the rectangle stays the full ellipse.
    TVelaPanel legacy;
    LoadText(legacy, kLegacy);
    auto* a = dynamic_cast<TVelaEllipse*>(legacy.ActiveScheme()->Children(0));
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->ClassName(), "TVelaArc");
    EXPECT_TRUE(a->AnglesOnly());
    EXPECT_FALSE(a->ArcMode());
    EXPECT_EQ(a->DocRect(), (TRect{10000, 20000, 70000, 60000}));
    EXPECT_EQ(a->EndAngle(), 90000);
    ExpectConsistent(a);
    EXPECT_EQ(SaveText(legacy).find("ArcAxes"), std::string::npos);
    // The first change of its geometry after the load makes it an arc of the same ellipse.
    a->SetEndAngle(180000);
    EXPECT_FALSE(a->AnglesOnly());
    EXPECT_TRUE(a->ArcMode());
    EXPECT_EQ(a->ArcAxes(), "10000;20000;70000;60000;0;180000");
    ExpectConsistent(a);
}

TEST_F(EllipseShape, ThinArcsOfHugeEllipsesLoadBackAsTheyWereSaved)
{
    // A sliver of an ellipse that the sizes after it stretch to the 32-bit limits: its box is
    // fitted where the axes reach above the control, and must be the box that the saved axes give
    // again where they start at the control's top.
    const char* const docs[] = {
        "d\nobject:TVelaLayer\nobject:TVelaEllipse\nArcAxes=0\nHeight=115470\nBeginAngle=-5\n"
        "Height=115470\n",
        "d\nobject:TVelaLayer\nobject:TVelaEllipse\nArcAxes=0;0;0;6000;4;4\nBeginAngle\n"
        "Height=400000\ni",
    };
    for (const char* doc : docs) {
        TVelaPanel first;
        LoadText(first, doc);
        const std::string once = SaveText(first);
        EXPECT_NE(once.find("ArcAxes"), std::string::npos) << once;
        TVelaPanel again;
        LoadText(again, once);
        EXPECT_EQ(SaveText(again), once);
    }
}

TEST_F(EllipseShape, DraggedPointsSlideBackOntoTheEllipse)
{
    TVelaEllipse* e = Make(0, 0, 40000, 20000);
    e->Brush()->SetStyle(bsClear);
    // Point 1 pulled off the ellipse, up and to the left of the centre: the arc ends at its angle.
    e->WritePoint(1, {5000, 0});
    EXPECT_TRUE(e->ArcMode());
    EXPECT_EQ(e->BeginAngle(), 0);
    EXPECT_EQ(e->EndAngle(), ArcPointToAngle({5000, 0}, {0, 0, 40000, 20000}));
    ExpectConsistent(e);
    // The panel drags a point by a delta.
    const int32_t endBefore = e->EndAngle();
    EXPECT_TRUE(e->DragPoint(1, {-4000, 6000}, nullptr, false, false));
    EXPECT_GT(e->EndAngle(), endBefore);  // further round, counter-clockwise
    ExpectConsistent(e);
    // Moving both points with the offset function.
    const TRect before = e->DocRect();
    TPathEditParams params;
    params.Delta = {0, 3000};
    EXPECT_EQ(e->PointsFuncCaps({1, 1}).Bits, TPathEditFuncs{1}.Bits);
    EXPECT_TRUE(e->ApplyPointsFunc(pfOffset, {1, 1}, params));
    EXPECT_FALSE(e->ApplyPointsFunc(pfBreak, {1, 1}, params));
    ExpectConsistent(e);
    EXPECT_NE(e->DocRect(), before);
}

TEST_F(EllipseShape, ResizingAnArcScalesItsEllipse)
{
    TVelaEllipse* e = Make(0, 0, 40000, 40000);
    e->Brush()->SetStyle(bsClear);
    e->SetBeginAngle(0);
    e->SetEndAngle(90000);
    ASSERT_EQ(e->DocRect(), (TRect{20000, 0, 40000, 20000}));
    e->SetWidth(40000);
    EXPECT_EQ(e->AxesRect(), (TRect{-40000, 0, 40000, 40000}));
    EXPECT_EQ(e->Width(), 40000);
    ExpectConsistent(e);
    // A drag in steps scales from where it began, not from step to step.
    e->BeginResizeSnapshot({0, 0});
    for (int32_t w : {33333, 27777, 31111, 20000})
        e->SetWidth(w);
    e->EndResizeSnapshot();
    EXPECT_EQ(e->AxesRect(), (TRect{-20000, 0, 20000, 40000}));
    ExpectConsistent(e);
}

TEST_F(EllipseShape, TransformsTurnTheAnglesAndKeepThePointsAndBoundsFitted)
{
    TVelaEllipse* e = Make(0, 0, 40000, 20000);
    e->Brush()->SetStyle(bsClear);
    e->SetBeginAngle(0);
    e->SetEndAngle(90000);
    const std::string axes = e->ArcAxes();
    ASSERT_EQ(axes, "0;0;40000;20000;0;90000");
    // Mirroring the arc from 0 to 90 gives the arc from 90 to 180 of the mirrored ellipse.
    e->ApplyTransform({{20000, 10000}, 0, true});
    EXPECT_EQ(e->BeginAngle(), 90000);
    EXPECT_EQ(e->EndAngle(), 180000);
    EXPECT_EQ(e->ArcAxes(), "0;0;40000;20000;90000;180000");
    ExpectConsistent(e);
    // A quarter turn about the ellipse's centre: the ellipse stands up, the arc turns with it.
    e->ApplyTransform({{20000, 10000}, 90, false});
    EXPECT_EQ(e->BeginAngle(), 180000);
    EXPECT_EQ(e->EndAngle(), 270000);
    EXPECT_EQ(e->ArcAxes(), "10000;-10000;30000;30000;180000;270000");
    ExpectConsistent(e);
    // A whole ellipse turns as a rectangle; its points stay at its angle.
    TVelaEllipse* whole = Make(0, 0, 40000, 20000);
    whole->ApplyTransform({{0, 0}, 90, false});
    EXPECT_EQ(whole->BeginAngle(), 90000);
    EXPECT_EQ(whole->Width(), 20000);
    ExpectConsistent(whole);
}

TEST_F(EllipseShape, OnlyTheDrawnPartIsHit)
{
    TVelaEllipse* ring = Make(0, 0, 100000, 100000);
    EXPECT_TRUE(ring->ContainsPoint(2, 50));     // on the outline
    EXPECT_FALSE(ring->ContainsPoint(50, 50));   // the hollow centre
    ring->Brush()->SetColor(clRed);
    EXPECT_TRUE(ring->ContainsPoint(50, 50));
    EXPECT_FALSE(ring->ContainsPoint(3, 3));     // the box's corner

    // Three quarters of a circle: the box is the whole circle, but the quarter at the lower
    // right is not drawn.
    TVelaEllipse* arc = Make(200000, 0, 100000, 100000);
    arc->SetBeginAngle(0);
    arc->SetEndAngle(270000);
    ASSERT_EQ(arc->DocRect(), (TRect{200000, 0, 300000, 100000}));
    EXPECT_TRUE(arc->ContainsPoint(200 + 15, 15));   // on the ring at 135 degrees
    EXPECT_FALSE(arc->ContainsPoint(200 + 85, 85));  // on the ring at 315 degrees: not drawn
    EXPECT_TRUE(arc->ContainsPoint(200 + 99, 51));   // just past the start, under the pen's end
    arc->Brush()->SetColor(clRed);                    // a pie
    EXPECT_TRUE(arc->ContainsPoint(200 + 30, 70));
    EXPECT_FALSE(arc->ContainsPoint(200 + 75, 75));   // the missing quarter
    EXPECT_TRUE(arc->ContainsPoint(200 + 75, 50));    // on the radius to the start
    EXPECT_TRUE(arc->ContainsPoint(200 + 50, 80));    // on the radius to the end
}

TEST_F(EllipseShape, TheHistorySavesTheWholeGeometryInOneValue)
{
    auto& history = panel.MakeHistory<TRecorder>();
    TVelaEllipse* e = Make(0, 0, 40000, 40000);
    e->Brush()->SetStyle(bsClear);
    history.Log.clear();
    e->SetEndAngle(90000);
    // No action of the angle's own: ArcAxes with the geometry before the change.
    ASSERT_FALSE(history.Log.empty());
    EXPECT_EQ(history.Log.front(), "ArcAxes=0;0;40000;40000;0;0");
    for (const std::string& entry : history.Log)
        EXPECT_EQ(entry.rfind("EndAngle", 0), std::string::npos) << entry;
    const std::string arc = e->ArcAxes();
    history.Log.clear();
    e->SetWidth(10000);
    ASSERT_FALSE(history.Log.empty());
    EXPECT_EQ(history.Log.front(), "ArcAxes=" + arc);
    for (const std::string& entry : history.Log)
        EXPECT_EQ(entry.rfind("Width", 0), std::string::npos) << entry;
    EXPECT_FALSE(e->CanRecordPoints());
    // Setting the saved value back gives the geometry back.
    e->SetArcAxes(arc);
    EXPECT_EQ(e->ArcAxes(), arc);
    EXPECT_EQ(e->DocRect(), (TRect{20000, 0, 40000, 20000}));
    panel.SetHistory(nullptr);
}

// A gradient fills the pixels a plain colour would: none shows outside the outline.
TEST_F(EllipseShape, AGradientCoversWhatAPlainFillCovers)
{
    for (int32_t pen : {0, 1000, 3000})
        for (TRect r : {TRect{3000, 4000, 43000, 34000}, TRect{2000, 2000, 13000, 9000}, TRect{5000, 3000, 36000, 38000}}) {
            TVelaEllipse* e = Make(r.Left, r.Top, r.Width(), r.Height());
            if (pen == 0)
                e->Pen()->SetStyle(psClear);
            else
                e->Pen()->SetWidth(pen);
            e->Brush()->SetColor(RGB(30, 90, 200));
            TBitmap plain(50, 45), gradient(50, 45);
            panel.PaintToBitmap(plain, 100);
            e->Brush()->SetMethod(bmGradient);
            e->Brush()->SetGradStyle(gsHorizontal);
            e->Brush()->SetGradBeginColor(RGB(30, 90, 200));
            e->Brush()->SetGradEndColor(RGB(240, 240, 255));
            panel.PaintToBitmap(gradient, 100);
            int differ = 0;
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 50; ++x)
                    differ += (plain.Pixel(x, y) == clWhite) != (gradient.Pixel(x, y) == clWhite);
            EXPECT_EQ(differ, 0) << "pen " << pen << ", " << r.Width() << " x " << r.Height();
            e->Free();
        }
}

TEST(EllipseGolden, EllipsesArcsAndPiesWithPensAndGradients)
{
    // Row one: whole ellipses (solid with a 2-pixel pen, two gradients, an outline only, a fill
    // without pen). Row two: open arcs, one wrapping past 0 and one all but closed. Row three:
    // pies, solid, with a gradient, and with a wide pen.
    TVelaPanel panel;
    panel.SetDocWidth(5 * 60000 + 10000);
    panel.SetDocHeight(3 * 50000 + 10000);
    struct Shape {
        int32_t begin, end;
        int fill;  // 0 none, 1 solid, 2 horizontal gradient, 3 elliptic gradient
        int32_t pen;
    };
    const Shape rows[3][5] = {
        {{0, 0, 1, 2000}, {0, 0, 2, 1000}, {0, 0, 3, 0}, {0, 0, 0, 3000}, {0, 0, 1, 0}},
        {{0, 90000, 0, 1000}, {45000, 300000, 0, 1000}, {300000, 60000, 0, 3000}, {10000, 9000, 0, 1000},
         {180000, 200000, 0, 2000}},
        {{0, 90000, 1, 1000}, {30000, 250000, 2, 1000}, {200000, 340000, 3, 1000}, {100000, 80000, 1, 4000},
         {270000, 300000, 1, 1000}},
    };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col) {
            const Shape& s = rows[row][col];
            auto* e = panel.CreateControl<TVelaEllipse>(8000 + col * 60000, 6000 + row * 50000, 50000, 40000);
            switch (s.fill) {
            case 1: e->Brush()->SetColor(RGB(250, 200, 40)); break;
            case 2:
            case 3:
                e->Brush()->SetMethod(bmGradient);
                e->Brush()->SetGradStyle(s.fill == 2 ? gsHorizontal : gsElliptic);
                e->Brush()->SetGradBeginColor(RGB(30, 90, 200));
                e->Brush()->SetGradEndColor(RGB(240, 240, 255));
                break;
            default: break;
            }
            if (s.pen == 0)
                e->Pen()->SetStyle(psClear);
            else
                e->Pen()->SetWidth(s.pen);
            e->Pen()->SetColor(row == 1 ? RGB(160, 0, 0) : clBlack);
            e->SetBeginAngle(s.begin);
            e->SetEndAngle(s.end);
        }
    TBitmap got(310, 160);
    panel.PaintToBitmap(got, 100);
    EXPECT_EQ(GoldenMismatch(got, "ellipses_100", 0), 0);
    TBitmap twice(620, 320);
    panel.PaintToBitmap(twice, 200);
    EXPECT_EQ(GoldenMismatch(twice, "ellipses_200", 0), 0);
}

TEST_F(EllipseShape, AClonePaintsTheArcAtItsOwnPlace)
{
    TVelaEllipse* e = Make(0, 0, 60000, 40000);
    e->Brush()->SetColor(clRed);
    e->SetBeginAngle(30000);
    e->SetEndAngle(250000);
    auto* clone = panel.CreateControl<TVelaClone>(100000, 10000, 1, 1);
    clone->SetSource(e);
    ASSERT_EQ(clone->Width(), e->Width());
    TBitmap b(180, 60);
    b.Fill(0xFFFFFF);
    panel.PaintTo(&b.Canvas(), {0, 0, 180, 60}, {0, 0}, 100, nullptr, false, false, false, false);
    const TRect r = e->PaintRect();
    int differ = 0, inked = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            inked += b.Pixel(x, y) != clWhite;
            differ += b.Pixel(x, y) != b.Pixel(x + 100, y + 10);
        }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(differ, 0);
}
