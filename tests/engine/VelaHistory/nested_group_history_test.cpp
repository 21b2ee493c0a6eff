// Undo and redo of edits on groups nested three deep, where one edit moves controls in other
// subtrees too: a clone in the innermost group follows the size of a box in the outermost one, and
// a connector inside a group follows a member grouped with it. Each step is undone to the state
// before it and redone to the state after it, exactly (HistoryState).
#include "HistoryScript.h"

#include <gtest/gtest.h>

namespace {

// outer { box, middle { inner { ellipse (an arc), clone of the box } } }; beside it a box, an
// ellipse and a group { text, connector from that box to that ellipse } whose top-left is the
// text's.
struct TNestedDocument {
    TVelaPanel Panel;
    TVelaGroup *Outer, *Middle, *Inner, *Linked;
    TVelaBox* Box;
    TVelaEllipse* Ellipse;
    TVelaClone* Clone;
    TVelaBox* Anchor;
    TVelaEllipse* Target;
    TVelaText* Text;
    TVelaConnector* Connector;

    TNestedDocument()
    {
        TVelaCustomScheme* s = Panel.ActiveScheme();
        TVelaLayer* layer = Panel.ActiveLayer();
        Outer = TVelaControl::Create<TVelaGroup>(&Panel, s, layer);
        Box = TVelaControl::Create<TVelaBox>(&Panel, Outer, layer);
        Box->PlaceAt({10000, 10000, 40000, 30000});
        Middle = TVelaControl::Create<TVelaGroup>(&Panel, Outer, layer);
        Inner = TVelaControl::Create<TVelaGroup>(&Panel, Middle, layer);
        Ellipse = TVelaControl::Create<TVelaEllipse>(&Panel, Inner, layer);
        Ellipse->PlaceAt({39650, 36364, 64650, 61364});
        Ellipse->SetBeginAngle(172153);
        Ellipse->SetEndAngle(27584);
        Clone = TVelaControl::Create<TVelaClone>(&Panel, Inner, layer);
        Clone->SetSource(Box);
        Clone->PlaceAt({80000, 10000, 110000, 30000});
        Anchor = Panel.CreateControl<TVelaBox>(100000, 100000, 20000, 20000);
        Target = Panel.CreateControl<TVelaEllipse>(60000, 90000, 20000, 15000);
        Linked = TVelaControl::Create<TVelaGroup>(&Panel, s, layer);
        Text = TVelaControl::Create<TVelaText>(&Panel, Linked, layer);
        Text->PlaceAt({10000, 60000, 40000, 70000});
        Text->SetText("in a group");
        auto* k = Connector = Panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
        k->LinkA()->SetLinkedControl(Anchor);
        k->LinkA()->SetLinkPoint({100000, 110000});
        k->LinkB()->SetLinkedControl(Target);
        k->LinkB()->SetLinkPoint({80000, 97500});
        k->SetParent(Linked);
        Panel.History()->SetActive(true);
    }

    void Resize(TVelaControl* c, const TRect& r, bool mirror)
    {
        TPanelHistoryGroupScope size(*Panel.History(), TPanelSizeMoveHistoryGroup::Class());
        c->PlaceAt(r);
        if (mirror) {
            const TRect now = c->DocRect();
            c->TransformTree({{(now.Left + now.Right) / 2, (now.Top + now.Bottom) / 2}, 0, true});
        }
    }

    void Rotate(TVelaControl* c)
    {
        TPanelHistoryGroupScope turn(*Panel.History(), TPanelSizeMoveHistoryGroup::Class());
        const TRect r = c->DocRect();
        c->TransformTree({{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, 90, false});
    }

    // As a drag moves a control: both values in one update.
    void Move(TVelaControl* c, int32_t dx, int32_t dy)
    {
        TPanelHistoryGroupScope move(*Panel.History(), TPanelSizeMoveHistoryGroup::Class());
        TControlUpdateLock lock(*c);
        c->SetLeft(c->Left() + dx);
        c->SetTop(c->Top() + dy);
    }

    void Group(TVelaControl* a, TVelaControl* b)
    {
        Panel.UnselectAll();
        Panel.Select(a);
        Panel.Select(b);
        ASSERT_NE(Panel.Commands().GroupSelected(), nullptr);
    }
};

}  // namespace

TEST(NestedGroupHistory, EachStepUndoesAndRedoesExactly)
{
    using TStep = std::function<void(TNestedDocument&)>;
    struct Case {
        const char* What;
        std::vector<TStep> Steps;
    };
    const TStep resizeOuter = [](TNestedDocument& d) { d.Resize(d.Outer, {10000, 10000, 56689, 11241}, false); };
    const TStep rotateBox = [](TNestedDocument& d) { d.Rotate(d.Box); };
    const Case cases[] = {
        // The box shrinks with the outer group, and the clone three groups down follows it: the
        // groups between are put back once, whatever the clone does as the box comes back.
        {"resize the outer group", {resizeOuter}},
        {"resize and mirror the outer group",
         {[](TNestedDocument& d) { d.Resize(d.Outer, {10000, 10000, 56689, 11241}, true); }}},
        // The clone follows the turning box at once, and the outer group fits itself to both
        // while the box is still turning: the box is recorded from before its turn.
        {"rotate the box", {rotateBox}},
        {"resize the box, rotate it",
         {[](TNestedDocument& d) { d.Resize(d.Box, {10000, 10000, 31000, 52000}, false); }, rotateBox}},
        // The connector in the group follows its grouped end and the group grows; then the group
        // joins the new group, and the text in it keeps its page place throughout.
        {"group an ellipse with the group linked to it", {[](TNestedDocument& d) { d.Group(d.Target, d.Linked); }}},
        {"group the outer group with the text's group, resize the new group",
         {[](TNestedDocument& d) { d.Group(d.Outer, d.Linked); },
          [](TNestedDocument& d) { d.Resize(d.Outer->Parent(), {5000, 0, 60000, 40000}, true); }}},
        // The connector routes again as its grouped end is carried, and the text's group holding
        // it fits to the new route: both are recorded from where they stood before the move.
        {"group the ellipse with the connector's group, move the new group",
         {[](TNestedDocument& d) { d.Group(d.Target, d.Linked); },
          [](TNestedDocument& d) { d.Move(d.Target->Parent(), -4336, -6434); }}},
        // The same, with the connector's end on the arc three groups down in the other member.
        {"group the outer group with the connector's group, link the arc, move the new group",
         {[](TNestedDocument& d) { d.Group(d.Outer, d.Linked); },
          [](TNestedDocument& d) {
              TPanelHistoryGroupScope props(*d.Panel.History(), TPanelPropsHistoryGroup::Class());
              d.Connector->LinkB()->SetLinkedControl(d.Ellipse);
          },
          [](TNestedDocument& d) { d.Move(d.Outer->Parent(), 4336, -6434); }}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        TNestedDocument d;
        TVelaPanelHistory& h = *d.Panel.History();
        std::vector<std::string> states{HistoryState(d.Panel)};
        for (const TStep& step : k.Steps) {
            const int before = h.ActionIndex();
            step(d);
            ASSERT_EQ(h.ActionIndex(), before + 1);
            states.push_back(HistoryState(d.Panel));
            ASSERT_NE(states.back(), states[states.size() - 2]);
        }
        for (size_t i = states.size() - 1; i-- > 0;) {
            ASSERT_TRUE(h.Undo());
            EXPECT_EQ(StateDifference(HistoryState(d.Panel), states[i]), "") << "undo of step " << i;
        }
        EXPECT_FALSE(h.Undo());
        for (size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(h.Redo());
            EXPECT_EQ(StateDifference(HistoryState(d.Panel), states[i]), "") << "redo of step " << i - 1;
        }
    }
}

TEST(NestedGroupHistory, UngroupingMovesNothingLinkedInsideTheMembersAndUndoesExactly)
{
    // A connector to the arc two groups inside a member of the outer group: the members keep
    // their places on the page as they leave it, and so does what is linked to them.
    TNestedDocument d;
    TVelaPanelHistory& h = *d.Panel.History();
    TVelaConnector* k = nullptr;
    {
        THistorySuspension quiet(&h);
        k = d.Panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
        k->LinkA()->SetLinkedControl(d.Anchor);
        k->LinkA()->SetLinkPoint({110000, 100000});
        k->LinkB()->SetLinkedControl(d.Ellipse);
        k->LinkB()->SetLinkPoint({52150, 61364});
    }
    const auto points = [k] {
        std::vector<TPoint> p(size_t(k->PointTotal()));
        for (int i = 0; i < k->PointTotal(); ++i)
            k->ReadPoint(i, p[size_t(i)]);
        return p;
    };
    const std::vector<TPoint> route = points();
    const std::string before = HistoryState(d.Panel);
    const TRect ellipse = d.Ellipse->DocRect();
    d.Panel.UnselectAll();
    d.Panel.Select(d.Outer);
    ASSERT_TRUE(d.Panel.Commands().UngroupSelected());
    EXPECT_EQ(d.Ellipse->DocRect(), ellipse);
    EXPECT_EQ(points(), route);
    const std::string after = HistoryState(d.Panel);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(StateDifference(HistoryState(d.Panel), before), "");
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(StateDifference(HistoryState(d.Panel), after), "");
}
