// The selection and the editing commands: what may be selected, nested updates and their history
// step, the markers region, and moving, turning, grouping, ungrouping, reordering and deleting
// the selection, each as one undo step.
#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"

#include <gtest/gtest.h>

namespace {

// A control that calls itself a connector, as the connector class does.
class TFakeConnector : public TVelaControl {
public:
    const char* ClassName() const override { return "TFakeConnector"; }
    bool IsConnectorClass() const override { return true; }

protected:
    // TVelaControl::Create builds the control through the protected constructors inherited below,
    // so TVelaControl has to be a friend.
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
};

// A panel whose history records from the start. The helper that makes boxes works with the history
// suspended, so the steps a test counts come from the commands it runs itself.
struct Doc {
    TVelaPanel panel;
    Doc()
    {
        panel.SetClientRect({0, 0, 400, 300});
        panel.History()->SetActive(true);
    }
    // Takes thousands of document units: Box("B", 20, 0) covers (20000, 0, 30000, 10000). A new
    // box goes on top of those made before it, so the order of the calls is the z-order a test
    // starts from.
    TVelaBox* Box(const std::string& name, int x, int y, int w = 10, int h = 10)
    {
        // Covers both the creation and the naming. Without it they would be recorded, and the
        // tests that expect an ActionCount of exactly 1 after their command would fail.
        THistorySuspension quiet(panel.History());
        auto* b = panel.CreateControl<TVelaBox>(x * 1000, y * 1000, w * 1000, h * 1000);
        b->SetName(name);
        return b;
    }
    // Lists the page's children from the bottom of the z-order to the top: a control brought to
    // the front comes last.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < panel.ActiveScheme()->ChildCount(); ++i)
            names.push_back(panel.ActiveScheme()->Children(i)->Name());
        return names;
    }
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> names;
        for (TVelaControl* c : panel.Selection())
            names.push_back(c->Name());
        return names;
    }
    // Needs no suspension of the history, since changing the selection adds no step. The grouping
    // test relies on this when it selects twice more and still expects one action.
    void SelectOnly(std::initializer_list<TVelaControl*> controls)
    {
        panel.UnselectAll();
        for (TVelaControl* c : controls)
            panel.Select(c);
    }
};

}  // namespace

TEST(Selection, OnlyThePagesOwnControlsAreSelected)
{
    Doc d;
    TVelaBox* a = d.Box("A", 0, 0);
    TVelaBox* b = d.Box("B", 20, 0);
    d.SelectOnly({a, b});
    // Grouping also passes the selection from the two members to the new group, which is what the
    // check on Selected() below expects.
    TVelaControl* g = d.panel.GroupSelected();
    ASSERT_NE(g, nullptr);
    // A member of a group is not a direct child of the page.
    EXPECT_FALSE(d.panel.Select(a));
    EXPECT_EQ(d.Selected(), std::vector<std::string>{g->Name()});
    // A selected control that leaves the page for a group leaves the selection too.
    TVelaBox* c = d.Box("C", 40, 0);
    d.SelectOnly({c});
    // Nothing unselects C here: the change of parent alone has to take it out of the selection.
    c->SetParent(g);
    EXPECT_TRUE(d.panel.Selection().empty());
}

TEST(Selection, NestedUpdatesWorkOutTheSelectionOnceAndMakeOneStep)
{
    Doc d;
    TVelaBox* a = d.Box("A", 0, 0);
    TVelaBox* b = d.Box("B", 20, 0);
    int ends = 0;
    d.panel.OnEndSelectionUpdate = [&](TVelaPanel*) { ++ends; };
    d.SelectOnly({a, b});
    // Opens the outer update that the two moves nest in. The matching end closes the step, so both
    // moves are undone together and the caption comes from the history group class passed here.
    d.panel.BeginSelectionUpdate(true, TPanelSizeMoveHistoryGroup::Class());
    d.panel.MoveSelected(5000, 0);  // nested: neither a step of its own nor a recomputation
    d.panel.MoveSelected(0, 5000);
    // Each move has closed the level it opened, so just the outer one is left.
    EXPECT_EQ(d.panel.SelectionPart().UpdateLevel(), 1);
    d.panel.EndSelectionUpdate(true, TPanelSizeMoveHistoryGroup::Class());
    // The boxes together covered (0, 0, 30000, 10000). The two moves add up to 5000 right and 5000
    // down, giving (5000, 5000, 35000, 15000).
    EXPECT_EQ(d.panel.SelectionRect(), (TRect{5000, 5000, 35000, 15000}));
    ASSERT_EQ(d.panel.History()->ActionCount(), 1);
    EXPECT_EQ(d.panel.History()->UndoCaption(), "Size/move control(s)");
    ASSERT_TRUE(d.panel.History()->Undo());
    EXPECT_EQ(a->DocRect(), (TRect{0, 0, 10000, 10000}));
    // The selection's rectangle has to follow the undo, although no selection command ran.
    EXPECT_EQ(d.panel.SelectionRect(), (TRect{0, 0, 30000, 10000}));
    EXPECT_GT(ends, 0);
    // An end without a begin does nothing.
    d.panel.EndSelectionUpdate(false);
    // The level stays at 0 rather than dropping to -1, which would upset the pairing of later
    // updates.
    EXPECT_EQ(d.panel.SelectionPart().UpdateLevel(), 0);
}

TEST(Selection, MarkersAreExactUpToTwentyControls)
{
    Doc d;
    std::vector<TVelaBox*> boxes;
    // Boxes 10 wide stand 15 apart, which leaves a gap of 5 between neighbours for the point that
    // must not count as a marker.
    for (int i = 0; i < 21; ++i)
        boxes.push_back(d.Box("B" + std::to_string(i), i * 15, 0));
    // Stops one short of the boxes made, at the largest selection that still gets an exact region.
    // The last box is added further down to cross the limit.
    for (int i = 0; i < 20; ++i)
        d.panel.Select(boxes[size_t(i)]);
    TVelaSelection& s = d.panel.SelectionPart();
    ASSERT_NE(s.MarkersRegion(), nullptr);
    EXPECT_TRUE(s.MarkersExact());
    TPoint a0, a1;
    boxes[0]->GetAnchor(a0);
    boxes[1]->GetAnchor(a1);
    // Halfway between the first two anchors, which lies inside the selection but on no marker.
    const int between = (a0.X + a1.X) / 2;
    EXPECT_TRUE(s.MarkersRegion()->Contains(a0.X, a0.Y));
    EXPECT_FALSE(s.MarkersRegion()->Contains(between, a0.Y));
    // The 21st control turns the region into a coarse one that also covers the gaps, so the same
    // point is now inside it.
    d.panel.Select(boxes[20]);
    EXPECT_FALSE(s.MarkersExact());
    EXPECT_TRUE(s.MarkersRegion()->Contains(between, a0.Y));
    // Between two markers inside the rectangle the mouse is not over a marker.
    d.panel.EditingEnabled = true;
    // The region alone would say yes at this point, so once it is not exact the single markers
    // have to decide.
    d.panel.DoMouseMove(0, between, a0.Y);
    EXPECT_FALSE(d.panel.Interaction().OverMarker());
    d.panel.DoMouseMove(0, a1.X, a1.Y);
    EXPECT_TRUE(d.panel.Interaction().OverMarker());
}

// Halves to even means 135 / 90 = 1.5 goes up to 2 quarters, while 225 / 90 = 2.5 goes down to 2,
// so both make a turn of 180.
TEST(Commands, TurnsAreQuarterTurns)
{
    // (requested angle, the turn made): the angle is taken to the nearest quarter, halves to even.
    const std::pair<int, int> cases[] = {{100, 90}, {135, 180}, {45, 0}, {225, 180}, {315, 360}, {-90, -90}};
    for (auto [angle, turn] : cases) {
        Doc d;
        TVelaBox* a = d.Box("A", 0, 0, 40, 10);
        d.SelectOnly({a});
        // The centre given is the middle of the 40000 x 10000 box, so its horizontal middle has to
        // stay at 20000 whatever the turn.
        d.panel.TransformSelected({{20000, 5000}, angle, false});
        // An odd number of quarters swaps width and height. The test is for not 0 rather than for
        // 1, because -90 / 90 = -1 and -1 % 2 is -1 in C++.
        const bool upright = (turn / 90) % 2 != 0;
        EXPECT_EQ(a->Width(), upright ? 10000 : 40000) << angle;
        EXPECT_EQ(a->DocRect().Left + a->Width() / 2, 20000) << angle;
        // At most one, not exactly one, so an angle that comes down to no turn, such as 45, may
        // leave the history empty.
        EXPECT_LE(d.panel.History()->ActionCount(), 1) << angle;
    }
}

TEST(Commands, MovingSkipsNothingAndIsOneStep)
{
    Doc d;
    TVelaBox* a = d.Box("A", 0, 0);
    TVelaBox* b = d.Box("B", 20, 0);
    TVelaBox* c = d.Box("C", 40, 0);
    d.SelectOnly({a, b, c});
    d.panel.MoveSelected(3000, 4000);
    ASSERT_EQ(d.panel.History()->ActionCount(), 1);
    EXPECT_EQ(d.panel.History()->UndoCaption(), "Size/move control(s)");
    EXPECT_EQ(c->DocRect().TopLeft(), (TPoint{43000, 4000}));
    d.panel.History()->Undo();
    EXPECT_EQ(c->DocRect().TopLeft(), (TPoint{40000, 0}));
    d.panel.History()->Redo();
    EXPECT_EQ(b->DocRect().TopLeft(), (TPoint{23000, 4000}));
}

TEST(Commands, GroupingTakesTheTopMembersPlaceAndLeavesConnectorsOut)
{
    Doc d;
    TVelaBox* a = d.Box("A", 0, 0);
    TVelaBox* x = d.Box("X", 100, 0);
    TVelaBox* b = d.Box("B", 20, 20);
    // Declared outside the block because it is used after the suspension has ended with it.
    TFakeConnector* link;
    {
        THistorySuspension quiet(d.panel.History());
        link = TVelaControl::Create<TFakeConnector>(&d.panel, d.panel.ActiveScheme(), d.panel.ActiveLayer());
        link->SetName("L");
    }
    d.SelectOnly({a, link, b});
    TVelaControl* g = d.panel.GroupSelected();
    ASSERT_NE(g, nullptr);
    {
        // The name is there for the order check below. Recorded, it would add to the single step
        // expected of the grouping.
        THistorySuspension quiet(d.panel.History());
        g->SetName("G");
    }
    // The page held A, X, B, L. B is the topmost member grouped, so the group stands where B was,
    // above X. The link was selected too but stays on the page, above the group.
    EXPECT_EQ(d.Order(), (std::vector<std::string>{"X", "G", "L"}));
    ASSERT_EQ(g->ChildCount(), 2);
    EXPECT_EQ(g->Children(0), a);
    EXPECT_EQ(g->Children(1), b);
    EXPECT_EQ(b->DocRect(), (TRect{20000, 20000, 30000, 30000}));  // the members stay where they were
    EXPECT_EQ(d.panel.History()->UndoCaption(), "Group controls");
    EXPECT_EQ(d.panel.History()->ActionCount(), 1);

    // A connector and one other control never make a one-member group; nor do controls on two
    // layers or under two parents.
    d.SelectOnly({x, link});
    EXPECT_EQ(d.panel.GroupSelected(), nullptr);
    {
        THistorySuspension quiet(d.panel.History());
        // Puts X on another layer than the group, quietly, so that the count below shows that the
        // refused groupings added no step.
        x->SetLayer(d.panel.Layers()->NewLayer());
    }
    d.SelectOnly({g, x});
    EXPECT_EQ(d.panel.GroupSelected(), nullptr);
    EXPECT_EQ(d.panel.History()->ActionCount(), 1);

    // Undone, the members are back on the page in their places, selected.
    d.panel.History()->Undo();
    EXPECT_EQ(d.Order(), (std::vector<std::string>{"A", "X", "B", "L"}));
    EXPECT_EQ(b->DocRect(), (TRect{20000, 20000, 30000, 30000}));
}

TEST(Commands, UngroupingKeepsTheMembersOrderAtTheGroupsPlace)
{
    Doc d;
    TVelaBox* a = d.Box("A", 0, 0);
    TVelaBox* b = d.Box("B", 20, 0);
    TVelaBox* c = d.Box("C", 40, 0);
    TVelaBox* top = d.Box("Top", 60, 0);
    // Selected in another order than the page's, to show that the members keep their z-order and
    // not the order of selection.
    d.SelectOnly({c, a, b});
    TVelaControl* g = d.panel.GroupSelected();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(d.Order(), (std::vector<std::string>{g->Name(), "Top"}));
    d.SelectOnly({g});
    EXPECT_TRUE(d.panel.UngroupSelected());
    EXPECT_EQ(d.Order(), (std::vector<std::string>{"A", "B", "C", "Top"}));
    EXPECT_EQ(d.Selected().size(), 3u);
    EXPECT_EQ(b->DocRect(), (TRect{20000, 0, 30000, 10000}));
    EXPECT_EQ(b->Layer(), top->Layer());
    EXPECT_EQ(d.panel.History()->UndoCaption(), "Ungroup control(s)");
    d.panel.History()->Undo();
    ASSERT_EQ(d.panel.ActiveScheme()->ChildCount(), 2);
    // The group is fetched again from the page, and its members are checked by name, so nothing
    // here relies on pointers from before the ungrouping and its undo.
    TVelaControl* back = d.panel.ActiveScheme()->Children(0);
    ASSERT_EQ(back->ChildCount(), 3);
    EXPECT_EQ(back->Children(0)->Name(), "A");
    EXPECT_EQ(back->Children(2)->Name(), "C");
    // Nothing to ungroup: no step.
    d.SelectOnly({top});
    const int steps = d.panel.History()->ActionCount();
    EXPECT_FALSE(d.panel.UngroupSelected());
    EXPECT_EQ(d.panel.History()->ActionCount(), steps);
}

// With B and D selected, forward takes each past one neighbour: D passes E and B passes C, giving
// A, C, B, E, D.
TEST(Commands, TheZOrderMovesTheSelectedTogether)
{
    struct TCase {
        TVelaCommands::TOrderMove Move;
        std::vector<std::string> Order;
    };
    const TCase cases[] = {
        {TVelaCommands::omToFront, {"A", "C", "E", "B", "D"}},
        {TVelaCommands::omToBack, {"B", "D", "A", "C", "E"}},
        {TVelaCommands::omForward, {"A", "C", "B", "E", "D"}},
        {TVelaCommands::omBackward, {"B", "A", "D", "C", "E"}},
    };
    for (const TCase& t : cases) {
        // A new document for each case, so that each starts from A to E and an empty history.
        Doc d;
        std::vector<TVelaBox*> boxes;
        for (const char* n : {"A", "B", "C", "D", "E"})
            boxes.push_back(d.Box(n, 0, 0));
        // D is selected before B, yet B comes before D in every expected order: the selected keep
        // their order on the page.
        d.SelectOnly({boxes[3], boxes[1]});
        EXPECT_TRUE(d.panel.OrderSelected(t.Move));
        EXPECT_EQ(d.Order(), t.Order) << int(t.Move);
        EXPECT_EQ(d.panel.History()->ActionCount(), 1);
        EXPECT_EQ(d.panel.History()->UndoCaption(), "Change control(s) order");
        d.panel.History()->Undo();
        EXPECT_EQ(d.Order(), (std::vector<std::string>{"A", "B", "C", "D", "E"})) << int(t.Move);
    }
}

TEST(Commands, DeletingIsOneStepThatUndoBringsBack)
{
    Doc d;
    TVelaBox* a = d.Box("A", 0, 0);
    TVelaBox* b = d.Box("B", 20, 0);
    // Read before the deletion, because afterwards the control is looked up by its ID and not
    // through b. Undo has to bring back the same ID, not just a box like it.
    const uint32_t idB = b->ID();
    d.SelectOnly({a, b});
    d.panel.DeleteSelected();
    EXPECT_TRUE(d.panel.Selection().empty());
    EXPECT_EQ(d.panel.ActiveScheme()->ChildCount(), 0);
    ASSERT_EQ(d.panel.History()->ActionCount(), 1);
    EXPECT_EQ(d.panel.History()->UndoCaption(), "Delete control(s)");
    d.panel.History()->Undo();
    EXPECT_EQ(d.Order(), (std::vector<std::string>{"A", "B"}));
    ASSERT_NE(d.panel.FindControlByID(idB), nullptr);
    EXPECT_EQ(d.panel.FindControlByID(idB)->DocRect(), (TRect{20000, 0, 30000, 10000}));
}
