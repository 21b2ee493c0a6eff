// The paint index: after every kind of edit that moves what a control paints, the controls it
// gives for an area are exactly those of the plain walk's paint order whose paint bounds meet the
// area, in that order (so that painting through it paints what painting every control paints);
// painting an area through it gives the pixels of the same area painted with an index built
// afresh, and of the whole view painted at once; and the control found under a point is the one
// the plain walk from the top of the paint order finds.
#include "GroupTestUtil.h"
#include "AreaPaintUtil.h"
#include "PanelTestUtil.h"

#include "VelaBase/Clone.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Curve.h"
#include "VelaControls/Ellipse.h"
#include "VelaControls/LineCaps.h"
#include "VelaControls/RegularPolygon.h"
#include "VelaControls/Text.h"
#include "VelaBase/PanelHistory.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/Units.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 320, kH = 240;

// The walk the index must agree with: layers from the top, selectable and visible ones, and on
// each the children from the last to the first; the first visible one holding the point wins.
TVelaControl* PlainControlAt(TVelaPanel& panel, int x, int y)
{
    TVelaCustomScheme* scheme = panel.ActiveScheme();
    for (int li = panel.Layers()->ChildCount() - 1; li >= 0; --li) {
        TVelaLayer* layer = panel.Layers()->Layers(li);
        if (!layer->Selectable() || !layer->Visible())
            continue;
        for (int i = scheme->ChildCount() - 1; i >= 0; --i) {
            TVelaControl* c = scheme->Children(i);
            if (c->Layer() == layer && c->Visible() && c->ContainsPoint(x, y))
                return c;
        }
    }
    return nullptr;
}

enum TEdit {
    edMove, edResize, edPen, edZOrder, edLayer, edLayerVisible, edLayerTransparency, edLayerSelectable,
    edVisible, edCreate, edDelete, edGroup, edUngroup, edMoveMember, edCloneSource, edReload, edText,
    edTransparency, edNewLayer, edDeleteLayer, edUndo, edRedo, edPoints, edCount
};
const char* const kEditNames[edCount] = {
    "move", "resize", "pen width", "z-order", "layer", "layer visibility", "layer transparency",
    "layer selectable", "visibility", "create", "delete", "group", "ungroup", "move a group member",
    "edit a clone's source", "reload", "text", "transparency", "new layer", "delete a layer", "undo", "undo and redo", "points"};

class TRandomDocument {
public:
    // allShapes adds ellipses, polygons, curves and connectors to the boxes, texts and clones.
    explicit TRandomDocument(bool allShapes) : FRng(20270104), FAllShapes(allShapes)
    {
        FPanel.SetDocWidth(kW * 1000);
        FPanel.SetDocHeight(kH * 1000);
        FPanel.ShowDocFrame = false;
        FPanel.Grid()->SetVisible(false);
        FPanel.Layers()->NewLayer();
        FPanel.Layers()->NewLayer();
        TVelaControl::Create<TVelaScheme>(&FPanel, FPanel.Schemes(), nullptr);
        for (int i = 0; i < 40; ++i)
            Create();
        FPanel.History()->SetActive(true);
    }

    TVelaPanel& Panel() { return FPanel; }
    int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRng); }

    // Makes the edit; false when it found nothing to do (an undo with nothing to undo).
    bool Edit(TEdit e)
    {
        TVelaCustomScheme* page = FPanel.ActiveScheme();
        TVelaControl* c = page->ChildCount() ? page->Children(Random(0, page->ChildCount() - 1)) : nullptr;
        switch (e) {
        case edMove:
            if (c) {
                c->SetLeft(SaturateToInt32(int64_t(c->Left()) + Random(-60, 60) * 1000));
                c->SetTop(SaturateToInt32(int64_t(c->Top()) + Random(-60, 60) * 1000));
            }
            break;
        case edResize:
            if (c) {
                TControlUpdateLock lock(*c);
                c->SetWidth(Random(1, 90) * 1000);
                c->SetHeight(Random(1, 70) * 1000);
            }
            break;
        case edPen:
            if (auto* b = dynamic_cast<TVelaBox*>(c))
                b->Pen()->SetWidth(Random(0, 9) * 1000);
            else if (auto* curve = dynamic_cast<TVelaCurve*>(c))
                curve->Pen()->SetWidth(Random(0, 9) * 1000);
            else
                return false;
            break;
        case edZOrder:
            if (c)
                page->MoveChild(page->ChildIndex(c), Random(0, page->ChildCount() - 1));
            break;
        case edLayer:
            if (c)
                c->SetLayer(RandomLayer());
            break;
        case edLayerVisible:
            RandomLayer()->SetVisible(Random(0, 3) != 0);
            break;
        case edLayerTransparency:
            RandomLayer()->SetTransparency(Random(0, 2) * 30);
            break;
        case edLayerSelectable:
            RandomLayer()->SetSelectable(Random(0, 3) != 0);
            break;
        case edVisible:
            if (c)
                c->SetVisible(!c->Visible());
            break;
        case edCreate:
            Create();
            break;
        case edDelete:
            if (c && page->ChildCount() > 10)
                c->Free();
            break;
        case edGroup:
            Group();
            break;
        case edUngroup:
            for (int i = 0; i < page->ChildCount(); ++i)
                if (auto* g = dynamic_cast<TVelaGroup*>(page->Children(i))) {
                    while (g->ChildCount() > 0)
                        g->Children(g->ChildCount() - 1)->SetParent(page);
                    g->Free();
                    break;
                }
            break;
        case edMoveMember:
            for (int i = 0; i < page->ChildCount(); ++i)
                if (auto* g = dynamic_cast<TVelaGroup*>(page->Children(i)); g && g->ChildCount() > 0) {
                    TVelaControl* m = g->Children(Random(0, g->ChildCount() - 1));
                    m->SetLeft(SaturateToInt32(int64_t(m->Left()) + Random(-40, 40) * 1000));
                    m->SetWidth(Random(2, 50) * 1000);
                    break;
                }
            break;
        case edCloneSource: {
            TVelaControl* group = Source();
            TVelaControl* box = group->Children(Random(0, group->ChildCount() - 1));
            box->SetLeft(Random(0, 40) * 1000);
            box->SetHeight(Random(2, 40) * 1000);
            break;
        }
        case edReload:
            LoadText(FPanel, SaveText(FPanel));
            FPanel.ShowDocFrame = false;
            FPanel.Grid()->SetVisible(false);
            break;
        case edText:
            if (auto* t = RandomOf<TVelaText>())
                t->SetText(std::string(size_t(Random(0, 30)), 'W'));
            else
                return false;
            break;
        case edTransparency:
            if (c)
                c->SetTransparency(Random(0, 2) * 40);
            break;
        case edNewLayer:
            if (FPanel.Layers()->ChildCount() < 5)
                FPanel.Layers()->NewLayer();
            break;
        case edDeleteLayer:
            if (FPanel.Layers()->ChildCount() > 2)
                RandomLayer()->Free();
            if (page->ChildCount() < 10)
                for (int i = 0; i < 20; ++i)
                    Create();
            break;
        case edPoints:
            if (auto* curve = RandomOf<TVelaCurve>(); curve && curve->PointTotal() > 0)
                curve->WritePoint(Random(0, curve->PointTotal() - 1), {Random(-20, 90) * 1000, Random(-20, 70) * 1000});
            else
                return false;
            break;
        case edUndo:
            return FPanel.History()->Undo();
        case edRedo:
            // The last step undone and done again.
            return FPanel.History()->Undo() && FPanel.History()->Redo();
        case edCount:
            break;
        }
        return true;
    }

private:
    // A child of the page of class T, any one; nullptr when there is none.
    template <class T>
    T* RandomOf()
    {
        TVelaCustomScheme* page = FPanel.ActiveScheme();
        const int n = page->ChildCount(), start = n ? Random(0, n - 1) : 0;
        for (int k = 0; k < n; ++k)
            if (auto* c = dynamic_cast<T*>(page->Children((start + k) % n)))
                return c;
        return nullptr;
    }

    // The clones' source: a group of three boxes on a page of its own, not shown; made again when
    // the layer it lay on went with its controls.
    TVelaControl* Source()
    {
        TVelaCustomScheme* templates = FPanel.Schemes()->Schemes(1);
        if (templates->ChildCount() > 0)
            return templates->Children(0);
        auto* group = TVelaControl::Create<TVelaGroup>(&FPanel, templates, FPanel.ActiveLayer());
        TControlGroupFitLock fit(*group);
        AddBox(FPanel, group, Bounds(0, 0, 20000, 12000), clNavy);
        AddBox(FPanel, group, Bounds(14000, 8000, 10000, 16000), clOlive);
        AddBox(FPanel, group, Bounds(4000, 18000, 6000, 6000), clTeal);
        return group;
    }

    TVelaLayer* RandomLayer() { return FPanel.Layers()->Layers(Random(0, FPanel.Layers()->ChildCount() - 1)); }

    TColor RandomColor() { return RGB(uint8_t(Random(0, 255)), uint8_t(Random(0, 255)), uint8_t(Random(0, 255))); }

    // A control of class T on the page, on any layer (hidden ones too), at a random place.
    template <class T>
    T* Add()
    {
        auto* c = TVelaControl::Create<T>(&FPanel, FPanel.ActiveScheme(), RandomLayer());
        c->PlaceAt(Bounds(Random(-30, kW) * 1000, Random(-30, kH) * 1000, Random(2, 80) * 1000, Random(2, 60) * 1000));
        return c;
    }

    void Create()
    {
        TVelaControl* c = nullptr;
        const int kind = Random(0, 6);
        switch (FAllShapes || kind == 2 || kind == 3 ? kind : 0) {
        case 0:
            c = Add<TVelaBox>();
            break;
        case 1:
            c = Add<TVelaEllipse>();
            break;
        case 2: {
            auto* t = Add<TVelaText>();
            t->SetText("Cell text " + std::to_string(Random(0, 999)));
            c = t;
            break;
        }
        case 3: {
            auto* clone = Add<TVelaClone>();
            clone->SetSource(Source());
            c = clone;
            break;
        }
        case 5: {
            // An open curve of two Bezier segments with an arrow at its end.
            auto* curve = Add<TVelaCurve>();
            TPointArray points;
            for (int i = 0; i < 7; ++i)
                points.push_back({Random(0, 80) * 1000, Random(0, 60) * 1000});
            curve->AssignPointsArrays(points, {ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode});
            curve->Pen()->SetWidth(Random(0, 4) * 1000);
            curve->EndCap()->SetCapStyle(lcLongFilledArrow);
            c = curve;
            break;
        }
        case 6: {
            // A connector between the middles of two controls of the page: it follows them.
            TVelaCustomScheme* page = FPanel.ActiveScheme();
            if (page->ChildCount() < 2)
                return;
            TVelaControl* a = page->Children(Random(0, page->ChildCount() - 1));
            TVelaControl* b = page->Children(Random(0, page->ChildCount() - 1));
            auto* connector = Add<TVelaConnector>();
            const TRect ra = a->DocRect(), rb = b->DocRect();
            connector->LinkA()->SetLinkedControl(a);
            connector->LinkA()->SetLinkPoint({ra.Left + ra.Width() / 2, ra.Top + ra.Height() / 2});
            connector->LinkB()->SetLinkedControl(b);
            connector->LinkB()->SetLinkPoint({rb.Left + rb.Width() / 2, rb.Top + rb.Height() / 2});
            c = connector;
            break;
        }
        default: {
            auto* p = Add<TVelaRegularPolygon>();
            p->SetSides(Random(3, 8));
            c = p;
            break;
        }
        }
        if (auto* b = dynamic_cast<TVelaBox*>(c)) {
            b->Brush()->SetColor(RandomColor());
            b->Pen()->SetWidth(Random(0, 4) * 1000);
        } else if (auto* e = dynamic_cast<TVelaEllipse*>(c)) {
            e->Brush()->SetColor(RandomColor());
            SetRandomPen(*e->Pen());
        } else if (auto* p = dynamic_cast<TVelaRegularPolygon*>(c)) {
            p->Brush()->SetColor(RandomColor());
            SetRandomPen(*p->Pen());
        } else if (auto* curve = dynamic_cast<TVelaCurve*>(c)) {
            curve->Pen()->SetStyle(Random(0, 1) ? psSolid : psDash);
        }
    }

    // A pen of 0 to 4 pixels, solid, dashed or dotted.
    void SetRandomPen(TPenProp& pen)
    {
        static const TPenStyle kStyles[] = {psSolid, psDash, psDot};
        pen.SetWidth(Random(0, 4) * 1000);
        pen.SetStyle(kStyles[Random(0, 2)]);
    }

    // Two or three controls of the page into a new group (on the layer of the first).
    void Group()
    {
        TVelaCustomScheme* page = FPanel.ActiveScheme();
        if (page->ChildCount() < 4)
            return;
        std::vector<TVelaControl*> members;
        for (int k = Random(2, 3); k > 0; --k) {
            TVelaControl* m = page->Children(Random(0, page->ChildCount() - 1));
            if (std::find(members.begin(), members.end(), m) == members.end() && !dynamic_cast<TVelaGroup*>(m))
                members.push_back(m);
        }
        if (members.empty())
            return;
        auto* g = TVelaControl::Create<TVelaGroup>(&FPanel, page, members.front()->Layer());
        TControlGroupFitLock fit(*g);
        for (TVelaControl* m : members)
            m->SetParent(g);
    }

    TVelaPanel FPanel;
    std::mt19937 FRng;
    bool FAllShapes;
};

// The plain walk's paint order (layer by layer, within a layer in child order) of the children
// whose paint bounds meet area.
std::vector<TVelaControl*> PlainMeeting(TVelaCustomScheme& scheme, const TRect& area)
{
    std::vector<TVelaControl*> v;
    TPaintOrder order;
    scheme.BuildPaintOrder(order);
    for (const auto& ref : order.LayerRefs)
        for (int i = ref.First; i >= 0; i = order.Items[size_t(i)].Next) {
            TVelaControl* c = order.Items[size_t(i)].Control;
            TRect b;
            c->GetPaintBounds(c->Left(), c->Top(), b);
            b = NormalizeRect(b);
            if (b.Right >= area.Left && b.Left <= area.Right && b.Bottom >= area.Top && b.Top <= area.Bottom)
                v.push_back(c);
        }
    return v;
}

class PaintIndex : public testing::TestWithParam<bool> {};

TEST_P(PaintIndex, RandomEditsPaintAndHitAsThePlainWalk)
{
    const bool allShapes = GetParam();
    TRandomDocument doc(allShapes);
    TVelaPanel& panel = doc.Panel();
    std::map<std::string, int> counts;
    const int steps = 600;
    for (int step = 0; step < steps; ++step) {
        const TEdit edit = TEdit(doc.Random(0, edCount - 1));
        ++counts[std::string(kEditNames[edit]) + (doc.Edit(edit) ? "" : " (nothing to do)")];
        SCOPED_TRACE("step " + std::to_string(step) + ", after: " + kEditNames[edit]);
        TVelaCustomScheme& page = *panel.ActiveScheme();

        const int x = doc.Random(0, kW - 2), y = doc.Random(0, kH - 2);
        // A scroll strip or a window's update area.
        const TRect area = doc.Random(0, 1) ? TRect{0, y, kW, std::min(y + 10, kH)}
                                            : TRect{x, y, doc.Random(x + 1, kW), doc.Random(y + 1, kH)};
        std::vector<TVelaControl*> meeting;
        const TRect docArea{area.Left * 1000, area.Top * 1000, area.Right * 1000, area.Bottom * 1000};
        page.PaintIndex().Meeting(page, docArea, meeting);
        ASSERT_TRUE(meeting == PlainMeeting(page, docArea)) << "the index gives other controls for the area";

        const std::unique_ptr<TBitmap> part = PaintArea(panel, area);
        const std::unique_ptr<TBitmap> all = PaintArea(panel, {0, 0, kW, kH});
        const TPoint d = FirstDifference(*part, *all, area);
        ASSERT_EQ(d.X, -1) << "the area " << area.Left << "," << area.Top << " - " << area.Right << "," << area.Bottom
                           << " differs from the whole paint at " << d.X << "," << d.Y;
        // A paint at another scale builds the index anew; back at 100 it is built anew again.
        PaintArea(panel, {0, 0, 4, 4}, 101);
        const std::unique_ptr<TBitmap> fresh = PaintArea(panel, area);
        const TPoint f = FirstDifference(*part, *fresh, {0, 0, area.Width(), area.Height()});
        ASSERT_EQ(f.X, -1) << "the index kept in step and one built afresh paint differently at " << f.X << ","
                           << f.Y;
        for (int k = 0; k < 30; ++k) {
            const int px = doc.Random(-5, kW + 5), py = doc.Random(-5, kH + 5);
            ASSERT_EQ(page.ChildAt(px, py), PlainControlAt(panel, px, py)) << "under " << px << "," << py;
        }
    }
    std::string summary;
    for (const auto& [name, n] : counts)
        summary += " " + name + " " + std::to_string(n) + ";";
    std::printf("%d edits%s:%s\n", steps, allShapes ? " (all shapes)" : "", summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shapes, PaintIndex, testing::Values(false, true));

}  // namespace

namespace {

// A group stretched from a tiny size throws its members to the edge of the coordinate range: their
// bounds, the index and the paint stay there instead of overflowing (the sanitizers watch).
TEST(PaintIndexAtTheEdge, BoundsAtTheEdgeOfTheRangeStayThere)
{
    TVelaPanel panel;
    panel.SetDocWidth(kW * 1000);
    panel.SetDocHeight(kH * 1000);
    auto* edge = AddBox(panel, panel.ActiveScheme(), {INT32_MAX - 500, INT32_MAX - 500, INT32_MAX, INT32_MAX});
    edge->SetWidth(1000);
    edge->SetHeight(1000);
    edge->Pen()->SetWidth(9000);
    TRect b;
    edge->GetPaintBounds(edge->Left(), edge->Top(), b);
    EXPECT_EQ(b.Right, INT32_MAX);
    EXPECT_EQ(b.Bottom, INT32_MAX);
    EXPECT_EQ(InflateRect({0, 0, INT32_MAX, 10}, 5, 5).Right, INT32_MAX);
    EXPECT_EQ(OffsetRect({INT32_MIN, 0, 0, 10}, -5, 0).Left, INT32_MIN);
    auto* group = AddGroup(panel);
    {
        TControlGroupFitLock fit(*group);
        AddBox(panel, group, Bounds(10000, 10000, 1, 1));
        AddBox(panel, group, Bounds(10001, 10001, 1, 1));
    }
    group->PlaceAt(Bounds(0, 0, 2000000000, 2000000000));
    const std::unique_ptr<TBitmap> area = PaintArea(panel, {0, 0, kW, kH});
    EXPECT_EQ(panel.ActiveScheme()->ChildAt(kW / 2, kH / 2), PlainControlAt(panel, kW / 2, kH / 2));
}

}  // namespace
