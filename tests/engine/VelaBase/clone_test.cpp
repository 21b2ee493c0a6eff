// Clones: they show their source at their own place, at its size or stretched, in the same panel
// or from another one; they follow every visible change of the source's subtree; they refuse a
// source that would show themselves; without a source they show a placeholder while editing.
#include "GroupTestUtil.h"
#include "PanelTestUtil.h"

#include "VelaBase/Clone.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// A panel that writes down the controls it is asked to repaint.
class TRepaintLog : public TVelaPanel {
public:
    using TVelaPanel::TVelaPanel;
    bool InvalidateControl(TVelaControl* control) override
    {
        Repainted.push_back(control);
        return TVelaPanel::InvalidateControl(control);
    }
    bool WasRepainted(const TVelaControl* c) const
    {
        return std::find(Repainted.begin(), Repainted.end(), c) != Repainted.end();
    }
    std::vector<TVelaControl*> Repainted;
};

TVelaClone* AddClone(TVelaPanel& panel, const TRect& page, TVelaControl* source = nullptr)
{
    auto* clone = panel.CreateControl<TVelaClone>(page.Left, page.Top, page.Width(), page.Height());
    if (source)
        clone->SetSource(source);
    return clone;
}

// The panel's active page at scale, as the window shows it (no frame, no grid).
std::unique_ptr<TBitmap> Paint(TVelaPanel& panel, int w, int h, int32_t scale = 100, bool forExport = false)
{
    panel.ShowDocFrame = false;
    panel.Grid()->SetVisible(false);
    auto b = std::make_unique<TBitmap>(w, h);
    b->Fill(0x00FFFFFF);
    panel.PaintTo(&b->Canvas(), {0, 0, w, h}, {0, 0}, scale, nullptr, true, false, false, forExport);
    return b;
}

// Whether the pixels of r equal those of r moved by (dx, dy).
bool SameImage(const TBitmap& b, const TRect& r, int dx, int dy)
{
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (b.Pixel(x, y) != b.Pixel(x + dx, y + dy))
                return false;
    return true;
}

int Count(const TBitmap& b, TColor c, const TRect& r)
{
    int n = 0;
    for (int y = std::max(r.Top, 0); y < std::min<int>(r.Bottom, b.Height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min<int>(r.Right, b.Width()); ++x)
            n += b.Pixel(x, y) == c;
    return n;
}

// A group of a red box with a black outline and a blue one: red (0, 0, 30, 20), blue
// (20, 10, 40, 30) in pixels, moved by (x, y).
TVelaGroup* TwoBoxes(TVelaPanel& panel, int x = 0, int y = 0, TVelaControl* parent = nullptr)
{
    TVelaGroup* g = AddGroup(panel, parent);
    TVelaBox* red = AddBox(panel, g, Rect(x, y, x + 30000, y + 20000), clRed);
    red->Pen()->SetColor(clBlack);
    AddBox(panel, g, Rect(x + 20000, y + 10000, x + 40000, y + 30000), clBlue);
    return g;
}

}  // namespace

TEST(Clone, FollowsTheSourcesSizeWhileAutoSizedAndIsFreeWithout)
{
    TVelaPanel panel;
    TVelaBox* box = AddBox(panel, panel.ActiveScheme(), Rect(0, 0, 30000, 20000));
    TVelaClone* clone = AddClone(panel, Rect(100000, 0, 110000, 5000), box);
    EXPECT_EQ(clone->DocRect(), Rect(100000, 0, 130000, 20000));
    clone->SetWidth(5000);  // read-only while it follows the source
    EXPECT_EQ(clone->Width(), 30000);
    box->PlaceAt(Rect(0, 0, 45000, 25000));
    EXPECT_EQ(clone->DocRect(), Rect(100000, 0, 145000, 25000));

    clone->SetAutoSize(false);
    clone->SetWidth(90000);
    box->SetWidth(10000);
    EXPECT_EQ(clone->Width(), 90000);
    clone->SetAutoSize(true);
    EXPECT_EQ(clone->Width(), 10000);

    // The source goes: the link is cleared through the change protocol and the size is free.
    int changes = 0;
    panel.OnPropChanged = [&](TVelaControl* c, TCustomProp* p) { changes += c == clone && p == clone->SourceProp(); };
    box->Free();
    EXPECT_EQ(clone->Source(), nullptr);
    EXPECT_EQ(changes, 1);
    clone->SetWidth(7000);
    EXPECT_EQ(clone->Width(), 7000);
}

TEST(Clone, RefusesASourceThatWouldShowItself)
{
    TVelaPanel panel;
    TVelaPanel other("Other");
    SetPanelDocNameHooks(nullptr, [&](const std::string& name) { return name == "Other" ? &other : nullptr; });
    TVelaBox* box = AddBox(panel, panel.ActiveScheme(), Rect(0, 0, 10000, 10000));
    TVelaGroup* parent = AddGroup(panel);
    AddBox(panel, parent, Rect(20000, 0, 30000, 10000));
    auto* clone = TVelaControl::Create<TVelaClone>(&panel, parent, panel.ActiveLayer());
    clone->SetSource(box);

    // Two groups holding clones of each other: ours holds `clone`; g2 holds k2, which shows ours.
    TVelaGroup* g2 = AddGroup(panel);
    AddBox(panel, g2, Rect(50000, 0, 60000, 10000));
    auto* k2 = TVelaControl::Create<TVelaClone>(&panel, g2, panel.ActiveLayer());
    k2->SetSource(parent);
    ASSERT_EQ(k2->Source(), parent);
    // And a chain across panels: a clone there shows g2, which shows ours.
    TVelaGroup* far = AddGroup(other);
    AddBox(other, far, Rect(0, 0, 10000, 10000));
    auto* farClone = TVelaControl::Create<TVelaClone>(&other, far, other.ActiveLayer());
    farClone->SetSource(g2);
    ASSERT_EQ(farClone->Source(), g2);

    struct Case {
        const char* What;
        TVelaControl* Source;
    } cases[] = {
        {"itself", clone},
        {"its parent group", parent},
        {"its page", panel.ActiveScheme()},
        {"the document root", panel.Schemes()},
        {"a group holding a clone of its own group", g2},
        {"a group in another panel holding a clone that leads back", far},
    };
    for (const Case& c : cases) {
        clone->SetSource(c.Source);
        EXPECT_EQ(clone->Source(), box) << c.What;  // the property stays as it was
        clone->SourceProp()->SetLinkText(BuildLinkText(c.Source, nullptr, c.Source->Owner() != &panel));
        EXPECT_EQ(clone->Source(), box) << c.What << " (as link text)";
    }
    SetPanelDocNameHooks(nullptr, nullptr);
    // Nothing of this paints or measures itself without end.
    Paint(panel, 80, 40);
    TRect r;
    k2->GetPaintBounds(0, 0, r);
    EXPECT_EQ(r, Rect(0, 0, 10000, 10000));

    // A clone of a clone that leads nowhere is not refused but unlinked at once.
    TVelaClone* plain = AddClone(panel, Rect(0, 20000, 1000, 21000), box);
    clone->SetSource(plain);
    EXPECT_EQ(clone->Source(), nullptr);
}

TEST(Clone, ATreeRearrangedIntoALoopStillPaintsMeasuresAndRepaints)
{
    TRepaintLog panel;
    TVelaGroup* group = TwoBoxes(panel);
    TVelaClone* clone = AddClone(panel, Rect(50000, 0, 60000, 10000), group);
    // The clone moves into the group it shows: now it lies in its own source.
    clone->SetParent(group);
    clone->SetLeft(50000);
    ASSERT_EQ(clone->Source(), group);
    std::unique_ptr<TBitmap> b = Paint(panel, 120, 40);
    TRect r;
    clone->GetPaintBounds(0, 0, r);
    group->Children(1)->SetLeft(group->Children(1)->Left() + 1000);  // size copy and repaint loops
    clone->SetAutoSize(false);
    clone->SetWidth(30000);
    b = Paint(panel, 120, 40);
    SaveBitmapAsPng(*b, VELA_TEST_OUT "/clone_loop.png");
    EXPECT_EQ(b->Pixel(5, 5), clRed);
}

TEST(Clone, PaintsItsSourceAtItsOwnPlace)
{
    TVelaPanel panel;
    TVelaGroup* group = TwoBoxes(panel, 5000, 5000);
    TVelaClone* clone = AddClone(panel, Rect(60000, 5000, 61000, 6000), group);
    ASSERT_EQ(clone->DocRect(), Rect(60000, 5000, 100000, 35000));
    std::unique_ptr<TBitmap> b = Paint(panel, 110, 40);
    SaveBitmapAsPng(*b, VELA_TEST_OUT "/clone_same_panel.png");
    EXPECT_EQ(Count(*b, clBlue, {60, 0, 110, 40}), Count(*b, clBlue, {0, 0, 50, 40}));
    EXPECT_TRUE(SameImage(*b, {0, 0, 50, 40}, 55, 0));

    // The source's own transparency and visibility go with it.
    group->Children(1)->SetVisible(false);
    b = Paint(panel, 110, 40);
    EXPECT_EQ(Count(*b, clBlue, {0, 0, 110, 40}), 0);
    EXPECT_TRUE(SameImage(*b, {0, 0, 50, 40}, 55, 0));
}

TEST(Clone, StretchedItPlaysTheSourceIntoItsRectangle)
{
    TVelaPanel panel;
    TVelaBox* box = AddBox(panel, panel.ActiveScheme(), Rect(5000, 5000, 25000, 15000), clRed);
    TVelaClone* clone = AddClone(panel, Rect(40000, 0, 41000, 1000), box);
    clone->SetAutoSize(false);
    clone->PlaceAt(Rect(40000, 0, 100000, 40000));  // three times as wide, four times as high
    std::unique_ptr<TBitmap> b = Paint(panel, 110, 50);
    SaveBitmapAsPng(*b, VELA_TEST_OUT "/clone_stretched.png");
    EXPECT_EQ(Count(*b, clRed, {40, 0, 100, 40}), 60 * 40);
    EXPECT_EQ(Count(*b, clRed, {0, 0, 110, 50}), 60 * 40 + 20 * 10);
}

TEST(Clone, FromAnotherPanelItIsPlacedByEachPanelsOwnScale)
{
    TVelaPanel source("Source");
    source.SetScale(200);
    TVelaBox* box = AddBox(source, source.ActiveScheme(), Rect(20000, 10000, 50000, 30000), clRed);
    TVelaPanel panel;
    TVelaClone* clone = AddClone(panel, Rect(10000, 10000, 11000, 11000), box);
    ASSERT_EQ(clone->DocRect(), Rect(10000, 10000, 40000, 30000));
    // At its size: the other panel paints it at the clone's scale.
    std::unique_ptr<TBitmap> b = Paint(panel, 120, 80);
    EXPECT_EQ(Count(*b, clRed, {10, 10, 40, 30}), 30 * 20);
    EXPECT_EQ(Count(*b, clRed, {0, 0, 120, 80}), 30 * 20);
    // Stretched: recorded at the source panel's 200 % and played into the clone's rectangle.
    clone->SetAutoSize(false);
    clone->PlaceAt(Rect(10000, 10000, 100000, 70000));
    b = Paint(panel, 120, 80);
    SaveBitmapAsPng(*b, VELA_TEST_OUT "/clone_other_panel.png");
    EXPECT_EQ(Count(*b, clRed, {10, 10, 100, 70}), 90 * 60);
    EXPECT_EQ(Count(*b, clRed, {0, 0, 120, 80}), 90 * 60);
    // And at another zoom of the clone's panel.
    b = Paint(panel, 240, 160, 200);
    EXPECT_EQ(Count(*b, clRed, {20, 20, 200, 140}), 180 * 120);
}

TEST(Clone, WithoutSourceItShowsAPlaceholderOnlyWhileEditing)
{
    TVelaPanel panel;
    AddClone(panel, Rect(10000, 10000, 50000, 30000));
    const TRect outline{10, 10, 50, 30};
    std::unique_ptr<TBitmap> b = Paint(panel, 60, 40);
    EXPECT_EQ(Count(*b, clBlack, {0, 0, 60, 40}), 0);
    panel.EditingEnabled = true;
    b = Paint(panel, 60, 40);
    SaveBitmapAsPng(*b, VELA_TEST_OUT "/clone_placeholder.png");
    // A dashed outline that inks inside its bounds exactly, with gaps, and nothing inside.
    const int inked = Count(*b, clBlack, outline);
    EXPECT_GT(inked, 40);
    EXPECT_LT(inked, 2 * (40 + 20) - 4);
    EXPECT_EQ(Count(*b, clBlack, {0, 0, 60, 40}), inked);
    EXPECT_EQ(Count(*b, clBlack, InflateRect(outline, -1, -1)), 0);
    EXPECT_EQ(Count(*Paint(panel, 60, 40, 100, true), clBlack, {0, 0, 60, 40}), 0);  // never in an export
}

TEST(Clone, FollowsEveryVisibleChangeOfTheSourcesSubtreeWhereverItLies)
{
    TRepaintLog panel;
    // The source lies on a page that is not shown; the clone on the page that is.
    auto* page2 = TVelaControl::Create<TVelaScheme>(&panel, panel.Schemes(), nullptr);
    TVelaGroup* group = TwoBoxes(panel, 0, 0, page2);
    TVelaGroup* inner = AddGroup(panel, group);
    TVelaBox* grandchild = AddBox(panel, inner, Rect(0, 40000, 10000, 50000), clLime);
    TVelaClone* clone = AddClone(panel, Rect(60000, 0, 61000, 1000), group);
    TRepaintLog remote("Remote");
    TVelaClone* far = AddClone(remote, Rect(0, 0, 1000, 1000), group);

    struct Case {
        const char* What;
        std::function<void()> Change;
        bool Visible;
    } cases[] = {
        {"a grandchild's brush", [&] { grandchild->Brush()->SetColor(clYellow); }, true},
        {"a grandchild's place", [&] { grandchild->SetLeft(grandchild->Left() + 1000); }, true},
        {"a child hidden", [&] { group->Children(1)->SetVisible(false); }, true},
        {"a new child", [&] { AddBox(panel, inner, Rect(20000, 40000, 30000, 50000)); }, true},
        {"a child freed", [&] { inner->Children(inner->ChildCount() - 1)->Free(); }, true},
        {"a grandchild's tag", [&] { grandchild->SetTag(7); }, false},
    };
    for (const Case& c : cases) {
        panel.Repainted.clear();
        remote.Repainted.clear();
        c.Change();
        EXPECT_EQ(panel.WasRepainted(clone), c.Visible) << c.What;
        EXPECT_EQ(remote.WasRepainted(far), c.Visible) << c.What << " (in another panel)";
    }
    std::unique_ptr<TBitmap> b = Paint(panel, 110, 60);
    SaveBitmapAsPng(*b, VELA_TEST_OUT "/clone_follows.png");
    EXPECT_EQ(Count(*b, clYellow, {61, 40, 71, 50}), 8 * 8);  // inside its lime outline
    EXPECT_EQ(Count(*b, clBlue, {0, 0, 110, 60}), 0);
}

// A layer's visibility and transparency change how its controls paint without a redraw of each.
TEST(Clone, FollowsTheLayerOfItsSourceFromAnotherPanel)
{
    TRepaintLog panel;
    TVelaGroup* group = TwoBoxes(panel, 0, 0);
    auto* layer = TVelaControl::Create<TVelaLayer>(&panel, panel.Layers(), nullptr);
    group->Children(0)->SetLayer(layer);
    TRepaintLog remote("Remote");
    TVelaClone* far = AddClone(remote, Rect(0, 0, 1000, 1000), group);
    const std::function<void()> changes[] = {[&] { layer->SetVisible(false); }, [&] { layer->SetVisible(true); },
                                             [&] { layer->SetTransparency(50); }};
    for (const auto& change : changes) {
        remote.Repainted.clear();
        change();
        EXPECT_TRUE(remote.WasRepainted(far));
    }
}

TEST(Clone, PaintBoundsHoldTheSourcesMarginsScaledWithIt)
{
    TVelaPanel panel;
    TVelaBox* box = AddBox(panel, panel.ActiveScheme(), Rect(0, 0, 20000, 10000));
    box->Pen()->SetWidth(4000);
    box->Pen()->SetSolidAsInside(false);  // 2000 outside all round
    TVelaClone* clone = AddClone(panel, Rect(50000, 0, 51000, 1000), box);
    TRect r;
    clone->GetPaintBounds(50000, 0, r);
    EXPECT_EQ(r, Rect(48000, -2000, 72000, 12000));
    clone->SetAutoSize(false);
    clone->PlaceAt(Rect(50000, 0, 90000, 30000));  // twice as wide, three times as high
    clone->GetPaintBounds(50000, 0, r);
    EXPECT_EQ(r, Rect(46000, -6000, 94000, 36000));
}

TEST(Clone, SavesItsSourceAsALinkAndLoadsBack)
{
    TVelaPanel panel;
    TVelaBox* box = AddBox(panel, panel.ActiveScheme(), Rect(0, 0, 20000, 10000));
    box->SetName("Box1");
    TVelaClone* sized = AddClone(panel, Rect(30000, 0, 31000, 1000), box);
    TVelaClone* stretched = AddClone(panel, Rect(60000, 0, 61000, 1000), box);
    sized->SetName("Sized");
    stretched->SetName("Stretched");
    stretched->SetAutoSize(false);
    stretched->PlaceAt(Rect(60000, 0, 100000, 40000));
    const std::string text = SaveText(panel);
    const std::string link = "Source = \\" + std::to_string(box->ID()) + ":Box1";
    EXPECT_NE(text.find(link), std::string::npos) << text;
    EXPECT_NE(text.find("AutoSize = False"), std::string::npos);
    EXPECT_EQ(text.find("AutoSize = True"), std::string::npos);

    TVelaPanel copy;
    ASSERT_TRUE(LoadText(copy, text));
    auto* a = dynamic_cast<TVelaClone*>(copy.FindControl(sized->Name()));
    auto* b = dynamic_cast<TVelaClone*>(copy.FindControl(stretched->Name()));
    ASSERT_TRUE(a && b);
    TVelaControl* source = copy.FindControl("Box1");
    EXPECT_EQ(a->Source(), source);
    EXPECT_EQ(b->Source(), source);
    EXPECT_EQ(a->DocRect(), sized->DocRect());
    EXPECT_EQ(b->DocRect(), Rect(60000, 0, 100000, 40000));
    source->SetWidth(5000);
    EXPECT_EQ(a->Width(), 5000);
    EXPECT_EQ(b->Width(), 40000);
}

TEST(Clone, OfAConnectorThatEndsOnTheCloneIsNotMadeByALoad)
{
    // The clone would take the connector's size, the connector would route again from the
    // clone's new bounds and change its size, on every load a little more: the second of the two
    // links is refused, and the document loads back as it was saved. Found by the document fuzzer
    // (the odd line ends and names are its own).
    const char* const docs[] = {
        "docum\n object:TVelaLayer\r I\r\nobject \x13" "ect:TVelaClone\n  ID=5\nSource = \\10:\n\n"
        "objectnd: TVelaConnector\rHeight= 9\nID=10\rLinkA =\\5: \nnd\n",
        "d\nobjecte: TVelaScheme\rID= 2\robjectr:TVelaBox\rL\nobject: TVelaClone\nSource =\\3\nID= 4\r\n\n"
        " ID= 9\r\n\r\nobjecta:TVelaConnector\r Height= 9\rID =9\n LinkA =\\4\r\n",
    };
    for (const char* doc : docs) {
        TVelaPanel panel;
        ASSERT_TRUE(LoadText(panel, doc)) << doc;
        const std::string once = SaveText(panel);
        TVelaPanel again;
        ASSERT_TRUE(LoadText(again, once));
        EXPECT_EQ(SaveText(again), once);
    }
}

TEST(Clone, ChainsOfClonesShowOnlySoDeep)
{
    // Group i holds a clone of group i - 1, and group 0 a red box: group i shows the box through
    // i clones, one inside what the other shows.
    TVelaPanel panel;
    TVelaControl* previous = AddBox(panel, panel.ActiveScheme(), Rect(0, 0, 5000, 5000), clRed);
    const int deepest = TVelaClone::kMaxNesting + 3;
    for (int i = 1; i <= 1000; ++i) {
        TVelaGroup* g = AddGroup(panel);
        auto* k = TVelaControl::Create<TVelaClone>(&panel, g, panel.ActiveLayer());
        k->SetSource(previous);
        ASSERT_EQ(k->Source(), previous);
        g->SetLeft(i <= deepest ? i * 10000 : 0);
        g->SetTop(i <= deepest ? 0 : 10000);
        previous = g;
    }
    std::unique_ptr<TBitmap> b = Paint(panel, (deepest + 1) * 10, 20);
    SaveBitmapAsPng(*b, VELA_TEST_OUT "/clone_chain.png");
    for (int i = 1; i <= deepest; ++i)
        EXPECT_EQ(Count(*b, clRed, {i * 10, 0, i * 10 + 5, 5}), i <= TVelaClone::kMaxNesting ? 25 : 0) << i;
}
