// Groups: they fit their children, carry the points linked to their descendants, scale their
// subtree from the resize snapshot, turn it with one bounds notification, and hit only where a
// child is.
#include "GroupTestUtil.h"
#include "PanelTestUtil.h"

#include "VelaBase/PanelCommands.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A group of two boxes and a subgroup of two more, on the page:
//   a (10, 10, 40, 30), b (50, 20, 80, 60), subgroup of c (20, 70, 30, 90) and d (35, 80, 60, 100),
// in thousands of units.
struct TNested {
    TVelaPanel Panel;
    TBoundsLog& History = TBoundsLog::Install(Panel, false);  // records once told to
    TVelaGroup* Group;
    TVelaGroup* Sub;
    TVelaBox *A, *B, *C, *D;

    TNested()
    {
        Group = AddGroup(Panel);
        A = AddBox(Panel, Group, Rect(10000, 10000, 40000, 30000));
        B = AddBox(Panel, Group, Rect(50000, 20000, 80000, 60000));
        Sub = AddGroup(Panel, Group);
        C = AddBox(Panel, Sub, Rect(20000, 70000, 30000, 90000));
        D = AddBox(Panel, Sub, Rect(35000, 80000, 60000, 100000));
    }
    void Record() { History.On = true; }
    std::vector<TRect> Rects() const
    {
        return {Group->DocRect(), A->DocRect(), B->DocRect(), Sub->DocRect(), C->DocRect(), D->DocRect()};
    }
};

// A shape that fails when it is turned, once told to.
class TFailingTurn : public TVelaControl {
public:
    const char* ClassName() const override { return "TTestFailingTurn"; }
    bool Fail = false;
    void ApplyTransform(const TVelaTransform& t) override
    {
        if (Fail)
            throw std::runtime_error("turn failed");
        TVelaControl::ApplyTransform(t);
    }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
};

int BoundsNotices(TVelaPanel& panel, TVelaControl* control, const std::function<void()>& change)
{
    int n = 0;
    panel.OnNotify = [&](TVelaPanel*, TVelaControl* c, TVelaNotify k) { n += c == control && k == nkBoundsChanged; };
    change();
    panel.OnNotify = nullptr;
    return n;
}

}  // namespace

TEST(Group, FitsItsChildrenAndTheyKeepTheirPlacesOnThePage)
{
    TNested t;
    EXPECT_EQ(t.Group->DocRect(), Rect(10000, 10000, 80000, 100000));
    EXPECT_EQ(t.Sub->DocRect(), Rect(20000, 70000, 60000, 100000));
    EXPECT_EQ(t.A->Left(), 0);
    EXPECT_EQ(t.C->Left(), 0);

    // One child moves left of the others: the group's Left follows, the others stay put.
    const std::vector<TRect> before = t.Rects();
    t.A->SetLeft(t.A->Left() - 15000);
    EXPECT_EQ(t.Group->DocRect(), Rect(-5000, 10000, 80000, 100000));
    EXPECT_EQ(t.A->DocRect(), Rect(-5000, 10000, 25000, 30000));
    EXPECT_EQ(t.B->DocRect(), before[2]);
    EXPECT_EQ(t.C->DocRect(), before[4]);
    EXPECT_EQ(t.D->DocRect(), before[5]);

    // A grandchild that grows the subgroup grows the group as well.
    t.D->SetHeight(t.D->Height() + 20000);
    EXPECT_EQ(t.Sub->DocRect(), Rect(20000, 70000, 60000, 120000));
    EXPECT_EQ(t.Group->DocRect(), Rect(-5000, 10000, 80000, 120000));

    // Children that leave shrink it; the last one leaves it 1 x 1 where it stands.
    t.B->Free();
    t.Sub->Free();
    EXPECT_EQ(t.Group->DocRect(), Rect(-5000, 10000, 25000, 30000));
    t.A->SetParent(t.Panel.ActiveScheme());
    EXPECT_EQ(t.Group->ChildCount(), 0);
    EXPECT_EQ(t.Group->DocRect(), Rect(-5000, 10000, -4999, 10001));
}

TEST(Group, MembersJoinUnderALockedFitWithoutMovingAndTheGroupFitsOnce)
{
    // The steps of a group command: the members join the group and are re-based against it.
    TVelaPanel panel;
    TVelaBox* a = AddBox(panel, panel.ActiveScheme(), Rect(10000, 10000, 30000, 30000));
    TVelaBox* b = AddBox(panel, panel.ActiveScheme(), Rect(40000, 5000, 60000, 25000));
    TLinkPointProp* end = LinkPointTo(panel, b, {50000, 15000});
    TVelaGroup* group = AddGroup(panel);
    group->PlaceAt(Rect(10000, 5000, 60000, 30000));
    int fits = BoundsNotices(panel, group, [&] {
        TControlGroupFitLock fit(*group);
        for (TVelaBox* m : {a, b}) {
            m->SetParent(group);
            m->SetLeft(m->Left() - group->Left());
            m->SetTop(m->Top() - group->Top());
        }
    });
    EXPECT_EQ(fits, 0);  // the group had the members' bounds already
    EXPECT_EQ(a->DocRect(), Rect(10000, 10000, 30000, 30000));
    EXPECT_EQ(b->DocRect(), Rect(40000, 5000, 60000, 25000));
    EXPECT_EQ(end->LinkPoint(), (TPoint{50000, 15000}));
    EXPECT_EQ(group->DocRect(), Rect(10000, 5000, 60000, 30000));

    // A fit asked for while the fit is locked happens once, as the lock ends.
    fits = BoundsNotices(panel, group, [&] {
        TControlGroupFitLock fit(*group);
        a->SetLeft(a->Left() - 5000);
        b->SetWidth(b->Width() + 5000);
        EXPECT_EQ(group->DocRect(), Rect(10000, 5000, 60000, 30000));
    });
    EXPECT_EQ(fits, 1);
    EXPECT_EQ(group->DocRect(), Rect(5000, 5000, 65000, 30000));
}

TEST(Group, MovingCarriesThePointsLinkedToItsDescendants)
{
    TNested t;
    TLinkPointProp* toChild = LinkPointTo(t.Panel, t.B, {80000, 40000});
    TLinkPointProp* toGrandchild = LinkPointTo(t.Panel, t.D, {40000, 100000});
    const std::vector<TRect> before = t.Rects();
    t.Group->SetLeft(t.Group->Left() + 5000);
    t.Group->SetTop(t.Group->Top() - 3000);
    EXPECT_EQ(toChild->LinkPoint(), (TPoint{85000, 37000}));
    EXPECT_EQ(toGrandchild->LinkPoint(), (TPoint{45000, 97000}));
    EXPECT_EQ(t.D->DocRect(), OffsetRect(before[5], 5000, -3000));
    EXPECT_EQ(t.D->Left(), 15000);  // relative coordinates do not change

    // A move through PlaceAt, as a drag step does, carries them once by the whole distance.
    t.Group->PlaceAt(OffsetRect(t.Group->DocRect(), -5000, 3000));
    EXPECT_EQ(toChild->LinkPoint(), (TPoint{80000, 40000}));
    EXPECT_EQ(toGrandchild->LinkPoint(), (TPoint{40000, 100000}));
    EXPECT_EQ(t.Rects(), before);

    // The panel's move command does the same.
    t.Panel.Select(t.Group);
    t.Panel.MoveSelected(1000, 2000);
    EXPECT_EQ(toGrandchild->LinkPoint(), (TPoint{41000, 102000}));
}

TEST(Group, ResizingScalesEveryDescendant)
{
    TNested t;
    TLinkPointProp* end = LinkPointTo(t.Panel, t.D, {60000, 90000});
    // 70000 wide to 140000: every width and every distance from the group's left edge doubles.
    t.Group->SetWidth(140000);
    EXPECT_EQ(t.A->DocRect(), Rect(10000, 10000, 70000, 30000));
    EXPECT_EQ(t.B->DocRect(), Rect(90000, 20000, 150000, 60000));
    EXPECT_EQ(t.Sub->DocRect(), Rect(30000, 70000, 110000, 100000));
    EXPECT_EQ(t.C->DocRect(), Rect(30000, 70000, 50000, 90000));
    EXPECT_EQ(t.D->DocRect(), Rect(60000, 80000, 110000, 100000));
    EXPECT_EQ(end->LinkPoint(), (TPoint{110000, 90000}));
    EXPECT_EQ(t.Group->DocRect(), Rect(10000, 10000, 150000, 100000));
    // The snapshot taken for the change ends with it.
    EXPECT_FALSE(t.Group->HasState(csResizeSnapshot));
    EXPECT_FALSE(t.D->HasState(csResizeSnapshot));

    // Moved and resized at once, as a drag by the top-left handle does.
    t.Group->PlaceAt(Rect(0, 0, 70000, 45000));
    EXPECT_EQ(t.A->DocRect(), Rect(0, 0, 30000, 10000));
    EXPECT_EQ(t.D->DocRect(), Rect(25000, 35000, 50000, 45000));
    EXPECT_EQ(end->LinkPoint(), (TPoint{50000, 40000}));
}

TEST(Group, DragStepsScaleFromTheSnapshotWithoutDrift)
{
    // Odd sizes, so that every step rounds.
    TVelaPanel panel;
    TVelaGroup* group = AddGroup(panel);
    TVelaBox* a = AddBox(panel, group, Rect(0, 0, 33333, 7777));
    TVelaGroup* sub = AddGroup(panel, group);
    TVelaBox* c = AddBox(panel, sub, Rect(41111, 3333, 70001, 9999));
    TVelaBox* d = AddBox(panel, sub, Rect(77777, 1, 100000, 5555));
    TLinkPointProp* end = LinkPointTo(panel, d, {88888, 3000});
    ASSERT_EQ(group->DocRect(), Rect(0, 0, 100000, 9999));
    const std::vector<TRect> before{group->DocRect(), a->DocRect(), sub->DocRect(), c->DocRect(), d->DocRect()};

    panel.Select(group);
    panel.Commands().BeginResize();
    for (int step = 1; step <= 10; ++step)
        panel.ResizeSelected(step * 10000, 0, false, false, rhRight, false, false);
    EXPECT_EQ(group->DocRect(), Rect(0, 0, 200000, 9999));
    EXPECT_EQ(c->DocRect(), Rect(82222, 3333, 140002, 9999));  // distances and widths doubled
    EXPECT_EQ(d->DocRect(), Rect(155554, 1, 200000, 5555));
    EXPECT_EQ(end->LinkPoint(), (TPoint{177776, 3000}));
    for (int step = 9; step >= 0; --step)
        panel.ResizeSelected(step * 10000, 0, false, false, rhRight, false, false);
    panel.Commands().EndResize();

    EXPECT_EQ((std::vector<TRect>{group->DocRect(), a->DocRect(), sub->DocRect(), c->DocRect(), d->DocRect()}), before);
    EXPECT_EQ(end->LinkPoint(), (TPoint{88888, 3000}));
    EXPECT_FALSE(c->HasState(csResizeSnapshot));
}

TEST(Group, TurningTellsOfTheNewBoundsOnce)
{
    TNested t;
    t.Record();
    TLinkPointProp* end = LinkPointTo(t.Panel, t.Group, {80000, 55000});
    const std::vector<TRect> before = t.Rects();
    TVelaTransform turn;
    turn.Center = {45000, 55000};
    turn.Angle = 90;
    const int notices = BoundsNotices(t.Panel, t.Group, [&] { t.Group->TransformTree(turn); });
    EXPECT_EQ(notices, 1);
    // Each child turns about the centre; the group fits around them.
    EXPECT_EQ(t.A->DocRect(), RotateRect(before[1], turn));
    EXPECT_EQ(t.D->DocRect(), RotateRect(before[5], turn));
    EXPECT_EQ(t.Group->DocRect(), Rect(0, 20000, 90000, 90000));
    EXPECT_EQ(t.Sub->DocRect(), RotateRect(before[3], turn));
    // The point linked to the group turns with it (it does not also scale with the bounds).
    EXPECT_EQ(end->LinkPoint(), RotatePoint({80000, 55000}, turn));
    // Its history record holds the bounds from before the whole turn.
    EXPECT_EQ(t.History.Of(t.Group), std::vector<TRect>{before[0]});
}

TEST(Group, ATurnThatFailsHalfWayStillRecordsTheGroupsBounds)
{
    TVelaPanel panel;
    TBoundsLog& history = TBoundsLog::Install(panel);
    TVelaGroup* group = AddGroup(panel);
    AddBox(panel, group, Rect(0, 0, 20000, 10000));
    auto* failing = TVelaControl::Create<TFailingTurn>(&panel, group, panel.ActiveLayer());
    failing->PlaceAt(Rect(30000, 0, 40000, 40000));
    const TRect before = group->DocRect();
    failing->Fail = true;
    history.Bounds.clear();
    TVelaTransform turn;
    turn.Center = {0, 0};
    turn.Angle = 90;
    EXPECT_THROW(group->TransformTree(turn), std::runtime_error);
    EXPECT_EQ(history.Of(group), std::vector<TRect>{before});
    EXPECT_EQ(group->UpdateCount(), 0);
    // What did turn is inside the group's bounds.
    TRect inside;
    IntersectRect(inside, group->DocRect(), group->Children(0)->DocRect());
    EXPECT_EQ(inside, group->Children(0)->DocRect());
}

TEST(Group, WhileTheHistoryRestoresItTheGroupLeavesItsSubtreeAlone)
{
    TNested t;
    t.Record();
    TLinkPointProp* end = LinkPointTo(t.Panel, t.D, {40000, 100000});
    const std::vector<TRect> before = t.Rects();

    t.History.Restoring = t.Group;
    t.Group->SetLeft(t.Group->Left() + 5000);
    t.Group->SetWidth(t.Group->Width() * 2);
    EXPECT_EQ(t.A->Width(), before[1].Width());  // not scaled
    t.History.Restoring = nullptr;
    EXPECT_EQ(end->LinkPoint(), (TPoint{40000, 100000}));  // not carried

    // Nor does it fit itself while a child is restored.
    t.History.Restoring = t.A;
    const TRect group = t.Group->DocRect();
    t.A->SetLeft(t.A->Left() - 50000);
    EXPECT_EQ(t.Group->DocRect(), group);
}

TEST(Group, UndoingAResizeThatAlsoMovesTheGroupPutsItsSubtreeBack)
{
    // Resized with a box above it, the group moves before its subtree scales: undo must take
    // each descendant's rectangle from before the resize, not from after the move.
    struct TCase {
        int32_t Width, Height;
    };
    for (const TCase c : {TCase{80000, 80000}, TCase{700, 59000}, TCase{200000, 300000}}) {
        TVelaPanel panel;
        TVelaGroup* group = AddGroup(panel);
        TVelaBox* a = AddBox(panel, group, Rect(10000, 100000, 40000, 130000));
        TVelaGroup* sub = AddGroup(panel, group);
        TVelaBox* b = AddBox(panel, sub, Rect(50000, 110000, 90000, 140000));
        TVelaBox* above = AddBox(panel, panel.ActiveScheme(), Rect(10000, 10000, 50000, 40000));
        auto rects = [&] {
            return std::vector<TRect>{group->DocRect(), a->DocRect(), sub->DocRect(), b->DocRect(), above->DocRect()};
        };
        panel.History()->SetActive(true);
        const std::vector<TRect> before = rects();
        panel.Select(group);
        panel.Select(above);
        const TRect r = panel.SelectionRect();
        panel.ResizeSelected(c.Width - r.Width(), c.Height - r.Height(), false, false, rhBottomRight, false, false);
        const std::vector<TRect> after = rects();
        ASSERT_NE(after[0].Top, before[0].Top);
        ASSERT_TRUE(panel.History()->Undo());
        EXPECT_EQ(rects(), before) << c.Width << "x" << c.Height;
        ASSERT_TRUE(panel.History()->Redo());
        EXPECT_EQ(rects(), after) << c.Width << "x" << c.Height;
    }
}

TEST(Group, RedoingAGroupingGivesTheGroupItsBoundsBack)
{
    // Undone, the members leave one by one as the history restores them; the group must not fit
    // itself to what is left (at last 1 x 1), or redo brings it back that small.
    for (int members : {2, 3}) {
        TVelaPanel panel;
        std::vector<TVelaBox*> boxes;
        for (int i = 0; i < members; ++i)
            boxes.push_back(AddBox(panel, panel.ActiveScheme(), Rect(10000 + 30000 * i, 10000 + 5000 * i, 30000 + 30000 * i, 40000)));
        panel.History()->SetActive(true);
        for (TVelaBox* b : boxes)
            panel.Select(b);
        TVelaControl* group = panel.GroupSelected();
        ASSERT_TRUE(group);
        const uint32_t id = group->ID();
        const TRect grouped = group->DocRect();
        ASSERT_TRUE(panel.History()->Undo());
        ASSERT_TRUE(panel.History()->Redo());
        group = panel.FindControlByID(id);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->DocRect(), grouped) << members;
        EXPECT_EQ(group->ChildCount(), members);
    }
}

TEST(Group, HitsOnlyWhereAVisibleChildIsAndBoundsHoldTheChildren)
{
    TNested t;
    // Client pixels at 100 %: a (10, 10, 40, 30), b (50, 20, 80, 60).
    EXPECT_TRUE(t.Group->ContainsPoint(15, 15));
    EXPECT_TRUE(t.Group->ContainsPoint(25, 85));  // in the subgroup's child c
    EXPECT_FALSE(t.Group->ContainsPoint(45, 15));  // between the children
    EXPECT_FALSE(t.Group->ContainsPoint(70, 80));
    t.A->SetVisible(false);
    EXPECT_FALSE(t.Group->ContainsPoint(15, 15));

    t.B->Pen()->SetWidth(4000);
    t.B->Pen()->SetSolidAsInside(false);
    TRect r;
    t.Group->GetPaintBounds(0, 0, r);
    EXPECT_EQ(r, Rect(0, 0, 72000, 90000));  // b's pen reaches 2000 beyond its right edge
}

TEST(Group, LoadsAsWrittenAndRoundTrips)
{
    // A group's properties written after its children: the document's geometry stands.
    const std::string doc =
        "document\n  object Layer1: TVelaLayer\n  end\n  object Page: TVelaScheme\n"
        "    object G: TVelaGroup\n      Layer = Layer1\n"
        "      object B: TVelaBox\n        Left = 1000\n        Top = 2000\n        Width = 3000\n"
        "        Height = 4000\n        Layer = Layer1\n      end\n"
        "      Left = 10000\n      Top = 20000\n      Width = 50000\n      Height = 60000\n    end\n  end\nend\n";
    TVelaPanel panel;
    ASSERT_TRUE(LoadText(panel, doc));
    TVelaControl* g = panel.FindControl("G");
    TVelaControl* b = panel.FindControl("B");
    ASSERT_TRUE(g && b);
    EXPECT_STREQ(g->ClassName(), "TVelaGroup");
    EXPECT_EQ(g->DocRect(), Rect(10000, 20000, 60000, 80000));
    EXPECT_EQ(b->DocRect(), Rect(11000, 22000, 14000, 26000));

    TVelaPanel copy;
    ASSERT_TRUE(LoadText(copy, SaveText(panel)));
    EXPECT_EQ(copy.FindControl("G")->DocRect(), g->DocRect());
    EXPECT_EQ(copy.FindControl("B")->DocRect(), b->DocRect());
    // Once loaded, it fits itself to its children at their first change.
    copy.FindControl("B")->SetTop(0);
    EXPECT_EQ(copy.FindControl("G")->DocRect(), Rect(11000, 20000, 14000, 24000));
}
