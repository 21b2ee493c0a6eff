// The panel's history: what the document records, the captions, and undo and redo by ID.
#include "VelaActions/CreateDestroyActions.h"
#include "VelaActions/RectActions.h"
#include "VelaBase/Clone.h"
#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Ellipse.h"
#include "VelaFormat/Filer.h"
#include "VelaProps/BrushProp.h"

#include <gtest/gtest.h>

namespace {

// Gives each test its own empty panel, with recording already on before the body runs. The
// reference to the history is bound from the panel, so the panel has to stay declared first.
struct PanelHistory : ::testing::Test {
    TVelaPanel panel;
    TVelaPanelHistory& h = *panel.History();
    PanelHistory() { h.SetActive(true); }
    // Places a box 20000 wide and 10000 high, so the defaults give {10000, 10000, 30000, 20000}.
    // Outside a group, and with the history active, each call adds one step, which tests that
    // count steps or undos must allow for.
    TVelaBox* Box(int32_t left = 10000, int32_t top = 10000)
    {
        return panel.CreateControl<TVelaBox>(left, top, 20000, 10000);
    }
    // The document as saved.
    std::string Saved()
    {
        TMemoryStream doc;
        {
            // The filer lives in a block of its own, so it is destroyed before the stream's data
            // is read. Two results can be compared as strings to tell whether undo or redo gave
            // back the same document.
            auto f = panel.CreateFiler(&doc, fpSaving, false);
            panel.SaveToFiler(*f, false);
        }
        return doc.Data();
    }
};

}  // namespace

TEST_F(PanelHistory, InactiveItRecordsNothing)
{
    h.SetActive(false);
    Box()->SetLeft(0);
    EXPECT_EQ(h.ActionCount(), 0);
    EXPECT_FALSE(h.Undo());
}

TEST_F(PanelHistory, ACreatedBoxGoesWithUndoAndComesBackWithItsIdAndRectangle)
{
    TVelaBox* box = Box();
    // The ID and the rectangle are taken now because undoing the creation frees the box. After
    // that the pointer must not be used, and the control that redo makes can only be found by its
    // ID.
    const uint32_t id = box->ID();
    const TRect r = box->DocRect();
    ASSERT_EQ(h.ActionCount(), 1);
    EXPECT_EQ(h.UndoCaption(), "Create " + box->Name() + " control");
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(panel.FindControlByID(id), nullptr);
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);
    ASSERT_TRUE(h.Redo());
    TVelaControl* back = panel.FindControlByID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DocRect(), r);
    EXPECT_EQ(h.LastOutcome(), hoDone);
}

TEST_F(PanelHistory, PropertyCaptionsNameTheControlOrItsClass)
{
    TVelaBox* box = Box();
    box->Brush()->SetColor(clRed);
    EXPECT_EQ(h.UndoCaption(), "Change " + box->Name() + ".Brush property");
    // With an empty name the caption falls back to the class name in angle brackets. The single
    // undo further down takes back only the change to blue, so the brush is red again while the
    // name stays empty.
    box->SetName("");
    box->Brush()->SetColor(clBlue);
    EXPECT_EQ(h.UndoCaption(), "Change <TVelaBox>.Brush property");
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(box->Brush()->Color(), clRed);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(box->Brush()->Color(), clBlue);
}

TEST_F(PanelHistory, AMoveOfThreeIsOneStepAndLeftInsideAnUpdateIsNoPropertyAction)
{
    std::vector<TVelaBox*> boxes{Box(0), Box(30000), Box(60000)};
    std::vector<TRect> before;
    for (TVelaBox* b : boxes)
        before.push_back(b->DocRect());
    const int steps = h.ActionCount();
    {
        // The scope must close before the count is checked: its end is what turns the three moves
        // into one finished step. Without it, each box would be recorded by itself.
        TPanelHistoryGroupScope move(h, TPanelSizeMoveHistoryGroup::Class());
        for (TVelaBox* b : boxes) {
            // The lock is made anew for each box and released at the end of each pass, so left and
            // top reach the history as one change of rectangle and not as two property changes.
            TControlUpdateLock lock(*b);
            b->SetLeft(b->Left() + 5000);
            b->SetTop(b->Top() + 5000);
        }
    }
    ASSERT_EQ(h.ActionCount(), steps + 1);
    EXPECT_EQ(h.UndoCaption(), "Size/move control(s)");
    auto* g = dynamic_cast<THistoryGroup*>(h.Actions(h.ActionIndex()));
    ASSERT_NE(g, nullptr);
    // The three rectangles share one action.
    ASSERT_EQ(g->ActionCount(), 1);
    auto* rects = dynamic_cast<TDocRectHistoryAction*>(g->Actions(0));
    ASSERT_NE(rects, nullptr);
    // The sources stand in the order in which the boxes were moved, and are known by ID, not by
    // pointer.
    ASSERT_EQ(rects->SourceCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rects->SourceIdAt(i), boxes[size_t(i)]->ID());
    ASSERT_TRUE(h.Undo());
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->DocRect(), before[i]);
}

TEST_F(PanelHistory, APropertyChangedTwiceInAGroupIsRecordedOnceWithTheFirstValue)
{
    TVelaBox* box = Box();
    // Set outside the group, so it is a step of its own and 1 is the value the group starts from.
    // Inside, the tag goes 1 to 2 to 3: undo gives 1, not 2, and redo gives 3.
    box->SetTag(1);
    {
        TPanelHistoryGroupScope props(h, TPanelPropsHistoryGroup::Class());
        box->SetTag(2);
        box->SetTag(3);
        // Groups do not nest: an inner scope ends nothing.
        TPanelHistoryGroupScope inner(h, TPanelColorHistoryGroup::Class());
        // A scope that opened no group reports null. The outer group is still the open one and
        // ends when its own scope does, after the inner scope has gone.
        EXPECT_EQ(inner.Group(), nullptr);
    }
    auto* g = dynamic_cast<THistoryGroup*>(h.Actions(h.ActionIndex()));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ActionCount(), 1);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(box->Tag(), 1);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(box->Tag(), 3);
}

TEST_F(PanelHistory, UndoFindsTheControlByIdAfterItWasFreedAndMadeAgain)
{
    // Three steps are recorded: the creation, the move from 10000 to 40000 and the deletion. The
    // pointer is dead after the freeing, so every later check looks the control up by its ID.
    TVelaBox* box = Box();
    const uint32_t id = box->ID();
    box->SetLeft(40000);
    box->Free();
    ASSERT_TRUE(h.Undo());  // the deletion
    ASSERT_TRUE(h.Undo());  // the move, on the control read back
    TVelaControl* back = panel.FindControlByID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Left(), 10000);
    // Redo runs forward in the recorded order: first the move to 40000, on the control that undo
    // read back, then the deletion.
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(panel.FindControlByID(id)->Left(), 40000);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(panel.FindControlByID(id), nullptr);
}

TEST_F(PanelHistory, AClickThatCreatesAndRemovesAControlLeavesNoStep)
{
    const int steps = h.ActionCount();
    {
        TPanelHistoryGroupScope create(h, TPanelCreateControlsHistoryGroup::Class());
        // Creation and freeing fall in the same group and cancel out. The group then closes with
        // nothing in it and is dropped, and the history must still return to idle.
        Box()->Free();
    }
    EXPECT_EQ(h.ActionCount(), steps);
    EXPECT_EQ(h.State(), hsIdle);
}

TEST_F(PanelHistory, LoadingADocumentAndClearingItRecordNothing)
{
    Box();
    const int steps = h.ActionCount();
    panel.ClearDocument();
    panel.NewDocument();
    // The count is compared with the one from before, not with zero: clearing the document adds no
    // step, and it does not drop the step of the box's creation either.
    EXPECT_EQ(h.ActionCount(), steps);
}

TEST_F(PanelHistory, ADeletionComesBackWhole)
{
    // Hidden, and the source of a clone: undo gives back both, whichever of the two goes.
    TVelaBox* box = Box();
    box->SetVisible(false);
    auto* clone = TVelaControl::Create<TVelaClone>(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    clone->SetSource(box);
    const uint32_t boxId = box->ID(), cloneId = clone->ID();
    // Freeing the source clears the clone's reference to it. That loss belongs to the deletion's
    // step, so a single undo must bring back the box and also link the surviving clone to it
    // again.
    box->Free();
    EXPECT_EQ(clone->Source(), nullptr);
    ASSERT_TRUE(h.Undo());
    auto* back = panel.FindControlByID(boxId);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->Visible());
    EXPECT_EQ(clone->Source(), back);
    // Now the other way round: the clone goes and its source stays. The clone that comes back is a
    // new object, found by its old ID, and must point to the box already there.
    clone->Free();
    ASSERT_TRUE(h.Undo());
    auto* cloneBack = dynamic_cast<TVelaClone*>(panel.FindControlByID(cloneId));
    ASSERT_NE(cloneBack, nullptr);
    EXPECT_EQ(cloneBack->Source(), back);
}

TEST_F(PanelHistory, AOneByOneControlAtTheOriginIsRecordedLikeAnyOther)
{
    TVelaBox* box = Box();
    // The smallest rectangle at zero coordinates must still count as a real earlier place. The
    // move takes it to {5000, 0, 5001, 1}, and undo has to give back exactly {0, 0, 1, 1}.
    box->PlaceAt({0, 0, 1, 1});
    {
        TPanelHistoryGroupScope move(h, TPanelSizeMoveHistoryGroup::Class());
        TControlUpdateLock lock(*box);
        box->SetLeft(5000);
    }
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(box->DocRect(), (TRect{0, 0, 1, 1}));
}

TEST_F(PanelHistory, AChangedIdKeepsTheHistoryUsable)
{
    TVelaBox* box = Box();
    box->SetLeft(30000);
    // The change of ID is a step itself. The first undo takes 500 back to the old ID, so the
    // second, recorded under that old ID, finds the box again. The box is never freed, so its
    // pointer stays good throughout.
    box->SetID(500);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(panel.FindControlByID(500), nullptr);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(h.LastOutcome(), hoDone);
    EXPECT_EQ(box->Left(), 10000);
    ASSERT_TRUE(h.Redo());
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(box->ID(), 500u);
    EXPECT_EQ(box->Left(), 30000);
}

TEST_F(PanelHistory, TheRectanglesOfAMoveFollowAChangedIdAndLoseAControlMadeAndFreedInIt)
{
    TVelaBox* a = Box(0);
    TVelaBox* b = Box(30000);
    const TRect ra = a->DocRect(), rb = b->DocRect();
    {
        TPanelHistoryGroupScope move(h, TPanelSizeMoveHistoryGroup::Class());
        TVelaBox* made = Box(60000);
        // The control that will be freed is moved between the two that stay. When its entry goes,
        // the others must close up in order, leaving a at index 0 and b at index 1.
        for (TVelaBox* c : {a, made, b}) {
            TControlUpdateLock lock(*c);
            c->SetLeft(c->Left() + 5000);
        }
        made->Free();
    }
    auto* step = dynamic_cast<THistoryGroup*>(h.Actions(h.ActionIndex()));
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->ActionCount(), 1);
    auto* rects = dynamic_cast<TDocRectHistoryAction*>(step->Actions(0));
    ASSERT_NE(rects, nullptr);
    ASSERT_EQ(rects->SourceCount(), 2);
    EXPECT_EQ(rects->SourceIdAt(0), a->ID());
    EXPECT_EQ(rects->SourceIdAt(1), b->ID());
    b->SetID(500);
    // The first undo takes back the change of ID, the second the move. The single redo below
    // repeats only the move, so b stands 5000 further right, at 35000, under its old ID.
    ASSERT_TRUE(h.Undo());
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(h.LastOutcome(), hoDone);
    EXPECT_EQ(a->DocRect(), ra);
    EXPECT_EQ(b->DocRect(), rb);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(b->DocRect(), OffsetRect(rb, 5000, 0));
}

TEST_F(PanelHistory, AGroupMovedByLeftUndoesWithoutDisplacingItsChildren)
{
    auto* g = TVelaControl::Create<TVelaGroup>(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    auto* a = TVelaControl::Create<TVelaBox>(&panel, g, panel.ActiveLayer());
    a->PlaceAt({10000, 10000, 20000, 20000});
    auto* b = TVelaControl::Create<TVelaBox>(&panel, g, panel.ActiveLayer());
    b->PlaceAt({40000, 30000, 50000, 60000});
    // Drops the steps of the setup, so the one undo below can only be that of the move.
    h.Clear();
    const TRect ra = a->DocRect(), rb = b->DocRect(), rg = g->DocRect();
    // Only the group is moved, but its children go along by the same 7000. Undo must put each
    // rectangle back once: shifting the children with the group and then again by themselves would
    // displace them.
    g->SetLeft(g->Left() + 7000);
    EXPECT_EQ(a->DocRect(), OffsetRect(ra, 7000, 0));
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(g->DocRect(), rg);
    EXPECT_EQ(a->DocRect(), ra);
    EXPECT_EQ(b->DocRect(), rb);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(a->DocRect(), OffsetRect(ra, 7000, 0));
}

TEST_F(PanelHistory, AGroupMovedUndoesAnEllipseInItThatAConnectorIsLinkedTo)
{
    // The group carries the linked child's points along: the child is told where it stood.
    struct Case {
        int32_t begin, end;
    };
    for (const Case& k : {Case{0, 0}, Case{90000, 90000}, Case{30000, 200000}}) {
        SCOPED_TRACE(k.begin);
        // These hide the fixture's panel and history, so each pair of angles starts with an empty
        // document and an empty history.
        TVelaPanel panel;
        TVelaPanelHistory& h = *panel.History();
        h.SetActive(true);
        auto* g = TVelaControl::Create<TVelaGroup>(&panel, panel.ActiveScheme(), panel.ActiveLayer());
        auto* e = TVelaControl::Create<TVelaEllipse>(&panel, g, panel.ActiveLayer());
        e->PlaceAt({10000, 10000, 40000, 30000});
        e->SetBeginAngle(k.begin);
        e->SetEndAngle(k.end);
        // A second child keeps the group's rectangle different from the ellipse's, so the two are
        // restored and checked as separate values.
        TVelaControl::Create<TVelaBox>(&panel, g, panel.ActiveLayer())->PlaceAt({50000, 40000, 60000, 70000});
        auto* link = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
        link->LinkA()->SetLinkedControl(e);
        link->LinkA()->SetLinkPoint({20000, 15000});
        h.Clear();
        const TRect re = e->DocRect(), rg = g->DocRect();
        const std::string axes = e->ArcAxes();
        {
            // One step, as a drag makes it.
            TPanelHistoryGroupScope move(h, TPanelSizeMoveHistoryGroup::Class());
            TControlUpdateLock lock(*g);
            g->SetLeft(g->Left() - 11000);
            g->SetTop(g->Top() + 3000);
        }
        ASSERT_EQ(e->DocRect(), OffsetRect(re, -11000, 3000));
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(g->DocRect(), rg);
        EXPECT_EQ(e->DocRect(), re);
        // The rectangle alone does not show whether the arc came back, so its axes are compared as
        // well, as exact text.
        EXPECT_EQ(e->ArcAxes(), axes);
        ASSERT_TRUE(h.Redo());
        EXPECT_EQ(e->DocRect(), OffsetRect(re, -11000, 3000));
    }
}

TEST_F(PanelHistory, AGroupResizedUndoesTheAxesOfAnArcInIt)
{
    auto* g = TVelaControl::Create<TVelaGroup>(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    auto* e = TVelaControl::Create<TVelaEllipse>(&panel, g, panel.ActiveLayer());
    e->PlaceAt({60000, 90000, 90000, 110000});
    e->SetBeginAngle(30000);
    e->SetEndAngle(200000);
    TVelaControl::Create<TVelaBox>(&panel, g, panel.ActiveLayer())->PlaceAt({70000, 10000, 110000, 40000});
    h.Clear();
    const std::string axes = e->ArcAxes();
    const TRect rg = g->DocRect();
    {
        TPanelHistoryGroupScope size(h, TPanelSizeMoveHistoryGroup::Class());
        // The group becomes 46000 wide and 30000 high, with its left edge 6000 further left, so
        // the arc inside is resized and not just carried along.
        g->PlaceAt({rg.Left - 6000, rg.Top, rg.Left + 40000, rg.Top + 30000});
    }
    // Makes sure that the resize did change the axes; otherwise the check after the undo would
    // pass without proving anything.
    ASSERT_NE(e->ArcAxes(), axes);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(g->DocRect(), rg);
    EXPECT_EQ(e->ArcAxes(), axes);
}

TEST_F(PanelHistory, UndoingALayersDeletionBringsBackTheControlsItFreed)
{
    auto* second = TVelaControl::Create<TVelaLayer>(&panel, panel.Layers(), nullptr);
    TVelaBox* box = panel.CreateControl<TVelaBox>(10000, 10000, 20000, 10000, nullptr, second);
    const uint32_t boxId = box->ID(), layerId = second->ID();
    {
        TPanelHistoryGroupScope del(h, TPanelDestroyControlsHistoryGroup::Class());
        // Frees the box on the layer too. Both deletions fall in the one group, so a single undo
        // brings back layer and box, and a single redo removes them again.
        second->Free();
    }
    EXPECT_EQ(panel.FindControlByID(boxId), nullptr);
    ASSERT_TRUE(h.Undo());
    auto* layer = dynamic_cast<TVelaLayer*>(panel.FindControlByID(layerId));
    ASSERT_NE(layer, nullptr);
    TVelaControl* back = panel.FindControlByID(boxId);
    ASSERT_NE(back, nullptr);
    // The layer is a new object as well, so the box must be attached to the one just read back,
    // not to the old pointer.
    EXPECT_EQ(back->Layer(), layer);
    EXPECT_EQ(back->DocRect(), (TRect{10000, 10000, 30000, 20000}));
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(panel.FindControlByID(boxId), nullptr);
}

TEST_F(PanelHistory, UndoAndRedoRunInOneSelectionUpdate)
{
    std::vector<TVelaBox*> boxes{Box(0), Box(30000), Box(60000)};
    for (TVelaBox* b : boxes)
        panel.Select(b);
    const TRect before = panel.SelectionRect();
    panel.MoveSelected(5000, 7000);
    ASSERT_EQ(h.UndoCaption(), "Size/move control(s)");
    int outermost = 0;
    // Adds one only when the update level is 1, that is, when an outermost update begins; nested
    // ones have a higher level. Three boxes restored in separate updates would count 3 instead of
    // 1.
    panel.OnBeginSelectionUpdate = [&](TVelaPanel* p) { outermost += p->SelectionPart().UpdateLevel() == 1; };
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(outermost, 1);
    EXPECT_EQ(panel.SelectionRect(), before);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(outermost, 2);
    EXPECT_EQ(panel.SelectionRect(), OffsetRect(before, 5000, 7000));
    panel.OnBeginSelectionUpdate = nullptr;  // outermost goes with this scope
}

TEST_F(PanelHistory, AGroupingIsOneGroupControlsStepThatGivesBackTheSelection)
{
    TVelaBox* a = Box(0);
    TVelaBox* b = Box(30000);
    panel.Select(a);
    panel.Select(b);
    const TRect members = panel.SelectionRect();
    TVelaControl* g = panel.Commands().GroupSelected();
    ASSERT_NE(g, nullptr);
    const uint32_t id = g->ID();
    EXPECT_EQ(h.UndoCaption(), "Group controls");
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(panel.FindControlByID(id), nullptr);
    // The same pointers are expected, in the order of selection: undoing a grouping takes the
    // members out of the group without making them again. The group itself does go, so after redo
    // it is found by its ID.
    EXPECT_EQ(panel.Selection(), (std::vector<TVelaControl*>{a, b}));
    EXPECT_EQ(panel.SelectionRect(), members);
    EXPECT_EQ(h.RedoCaption(), "Group controls");
    ASSERT_TRUE(h.Redo());
    ASSERT_EQ(panel.SelectedCount(), 1);
    EXPECT_EQ(panel.SelectedControl(0)->ID(), id);
    EXPECT_EQ(a->Parent()->ID(), id);
}

TEST_F(PanelHistory, RecordSelectionCreationRecordsTheSelectedInPaintOrderAsOneStep)
{
    // With nothing selected there is nothing to record: the call returns false and leaves no empty
    // step behind.
    EXPECT_FALSE(h.RecordSelectionCreation());
    EXPECT_EQ(h.ActionCount(), 0);
    std::vector<TVelaBox*> boxes;
    {
        // The boxes are made while the history is suspended, so they exist without any step. The
        // later call then has to record their creation after the fact.
        THistorySuspension quiet(&h);
        boxes = {Box(0), Box(30000), Box(60000)};
    }
    ASSERT_EQ(h.ActionCount(), 0);
    const std::string before = Saved();
    panel.Select(boxes[2]);  // selected out of paint order
    panel.Select(boxes[0]);
    ASSERT_TRUE(h.RecordSelectionCreation());
    ASSERT_EQ(h.ActionCount(), 1);
    EXPECT_EQ(h.UndoCaption(), "Create control(s)");
    auto* step = dynamic_cast<THistoryGroup*>(h.Actions(0));
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->ActionCount(), 2);
    const uint32_t first = boxes[0]->ID(), last = boxes[2]->ID(), kept = boxes[1]->ID();
    EXPECT_EQ(dynamic_cast<TControlCreateHistoryGroup*>(step->Actions(0))->ControlID, first);
    EXPECT_EQ(dynamic_cast<TControlCreateHistoryGroup*>(step->Actions(1))->ControlID, last);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(panel.FindControlByID(first), nullptr);
    EXPECT_EQ(panel.FindControlByID(last), nullptr);
    EXPECT_NE(panel.FindControlByID(kept), nullptr);
    ASSERT_TRUE(h.Redo());
    // Equal saved text shows more than that both boxes are back: the first and last must also
    // stand around the untouched middle one in the same paint order as before.
    EXPECT_EQ(Saved(), before);
}

TEST_F(PanelHistory, ALayerMovedInTheListStaysInItThroughUndoAndRedo)
{
    TVelaLayers* layers = panel.Layers();
    TVelaLayer* second = layers->NewLayer();
    ASSERT_EQ(layers->ChildCount(), 2);
    const std::string before = Saved();
    {
        TPanelHistoryGroupScope order(h, TPanelOrderHistoryGroup::Class());
        // Moves the second layer to the front of the list. The documents saved before and after
        // are the two states that undo and redo must give back exactly.
        layers->MoveChild(1, 0);
    }
    EXPECT_EQ(h.UndoCaption(), "Change control(s) order");
    const std::string moved = Saved();
    ASSERT_TRUE(h.Undo());
    ASSERT_EQ(layers->ChildCount(), 2) << "the container has no ID, yet the layer stays in it";
    // The pointer taken at the start is still the one expected, so undo moves the layer within its
    // list and does not delete it and read it back.
    EXPECT_EQ(layers->Layers(1), second);
    EXPECT_EQ(Saved(), before);
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(layers->Layers(0), second);
    EXPECT_EQ(Saved(), moved);
}
