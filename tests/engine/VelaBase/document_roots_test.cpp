// The two structural containers, the layers and the schemes, driven through one table of cases;
// and the document's size and connector gap, seen alike through the panel and the document root,
// through saving, loading and undo.
#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaBase/PanelHistory.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One container as a test drives it.
struct TListCase {
    // Labels the case in failure messages, and also serves as a name that no item of the list has.
    const char* Name;
    const char* ItemBase;  // the automatic names are ItemBase1, ItemBase2, ...
    // The notification that the list itself raises when an item is added or removed or the order
    // changes.
    TVelaNotify ListChanged;
    // The functions take the panel as an argument because the table outlives the panels, and a
    // test makes a new one for each case.
    std::function<TVelaItemList*(TVelaPanel&)> List;
    std::function<TVelaControl*(TVelaPanel&)> NewItem;   // appended to the list
    // Made without a parent, so it belongs to no list, and the test that asks for it frees it.
    std::function<TVelaControl*(TVelaPanel&)> Stranger;  // an item of the other list, detached
    std::function<TVelaControl*(TVelaPanel&)> Active;
    // The control must be an item of this list: it is cast down without a check.
    std::function<void(TVelaPanel&, TVelaControl*)> SetActive;
};

const std::vector<TListCase>& ListCases()
{
    // Built on first use and kept, so the returned reference stays valid. NewLayer has no
    // counterpart in the second case, where a scheme is created with the scheme list as its parent
    // and is appended that way.
    static const std::vector<TListCase> cases{
        {"layers", "Layer", nkLayerListChanged, [](TVelaPanel& p) -> TVelaItemList* { return p.Layers(); },
         [](TVelaPanel& p) -> TVelaControl* { return p.Layers()->NewLayer(); },
         [](TVelaPanel& p) -> TVelaControl* { return TVelaControl::Create<TVelaScheme>(&p, nullptr, nullptr); },
         [](TVelaPanel& p) -> TVelaControl* { return p.ActiveLayer(); },
         [](TVelaPanel& p, TVelaControl* c) { p.SetActiveLayer(static_cast<TVelaLayer*>(c)); }},
        {"schemes", "Scheme", nkSchemeListChanged, [](TVelaPanel& p) -> TVelaItemList* { return p.Schemes(); },
         [](TVelaPanel& p) -> TVelaControl* { return TVelaControl::Create<TVelaScheme>(&p, p.Schemes(), nullptr); },
         [](TVelaPanel& p) -> TVelaControl* { return TVelaControl::Create<TVelaLayer>(&p, nullptr, nullptr); },
         [](TVelaPanel& p) -> TVelaControl* { return p.ActiveScheme(); },
         [](TVelaPanel& p, TVelaControl* c) { p.SetActiveScheme(static_cast<TVelaCustomScheme*>(c)); }},
    };
    return cases;
}

// The names come in list order, so comparing them checks the order as well as the content.
std::vector<std::string> ItemNames(const TVelaItemList& list)
{
    std::vector<std::string> names;
    list.AddItemNames(names);
    return names;
}

std::string Saved(TVelaPanel& panel)
{
    TMemoryStream doc;
    {
        // The inner block ends the filer before the stream is read, so that whatever it writes at
        // its end is part of the text.
        auto f = panel.CreateFiler(&doc, fpSaving, false);
        panel.SaveToFiler(*f, false);
    }
    return doc.Data();
}

void Load(TVelaPanel& panel, const std::string& text)
{
    TMemoryStream doc(text);
    auto f = panel.CreateFiler(&doc, fpLoading, false);
    // A failed assertion leaves this function but not the test that called it. Such assertions
    // also need a function that returns void.
    ASSERT_TRUE(panel.LoadFromFiler(*f, ldDocument));
}

}  // namespace

TEST(DocumentRoots, EachContainerTakesItsOwnItemsNamesThemAndKeepsOneActive)
{
    for (const TListCase& c : ListCases()) {
        SCOPED_TRACE(c.Name);
        TVelaPanel panel;
        TVelaItemList* list = c.List(panel);
        const std::string base = c.ItemBase;
        int announced = 0;
        panel.OnNotify = [&](TVelaPanel*, TVelaControl* who, TVelaNotify kind) {
            // Adds 1 when the list itself sends its own kind of notification; notifications about
            // single items don't count.
            announced += who == list && kind == c.ListChanged;
        };

        TVelaControl* stranger = c.Stranger(panel);
        // The refused item stays detached, and the list announces nothing.
        EXPECT_EQ(list->AttachChild(stranger), -1);
        stranger->Free();
        EXPECT_EQ(announced, 0);

        TVelaControl* first = c.Active(panel);
        TVelaControl* second = c.NewItem(panel);
        TVelaControl* third = c.NewItem(panel);
        EXPECT_EQ(announced, 2);
        EXPECT_EQ(c.Active(panel), first) << "a new item leaves the active one";
        EXPECT_EQ(ItemNames(*list), (std::vector<std::string>{base + "1", base + "2", base + "3"}));
        EXPECT_EQ(list->ItemByName(base + "2"), second);
        EXPECT_EQ(list->ItemByName(c.Name), nullptr);
        EXPECT_EQ(list->ItemByName(""), nullptr);
        // In ASCII a small letter is 32 above its capital: "L" is 76 and "l" is 108, so this looks
        // for "layer2".
        EXPECT_EQ(list->ItemByName(std::string(base + "2").replace(0, 1, 1, char(base[0] + 32))), nullptr)
            << "names are told apart by case";

        // A sibling's name, or none, puts the name before back; any other name stands.
        second->SetName(base + "3");
        EXPECT_EQ(second->Name(), base + "2");
        second->SetName("");
        EXPECT_EQ(second->Name(), base + "2");
        second->SetName("Other");
        EXPECT_EQ(list->ItemByName("Other"), second);

        // The list goes from 1, Other, 3 to 3, 1, Other. The count rises from 2 to 3, which also
        // shows that the renames above did not announce a list change.
        list->MoveChild(2, 0);
        EXPECT_EQ(ItemNames(*list), (std::vector<std::string>{base + "3", base + "1", "Other"}));
        EXPECT_EQ(announced, 3);

        // The active item going: the one now at its place follows, else the last, else none.
        c.SetActive(panel, second);  // the last
        second->Free();
        EXPECT_EQ(c.Active(panel), first);
        // third is at index 0 of two. When it goes, first moves up to index 0 and becomes active
        // by its place.
        c.SetActive(panel, third);  // the first
        third->Free();
        EXPECT_EQ(c.Active(panel), first);
        first->Free();
        EXPECT_EQ(c.Active(panel), nullptr);
        // Three for the two additions and the move, and one for each of the three items freed.
        EXPECT_EQ(announced, 6);
        TVelaControl* fresh = c.NewItem(panel);
        EXPECT_EQ(c.Active(panel), fresh) << "the first item to come becomes active";
        // The handler refers to locals declared after the panel, which end before it does, so it
        // is taken off first.
        panel.OnNotify = nullptr;
    }
}

TEST(DocumentRoots, UndoPutsEachContainersItemsBackInPlace)
{
    for (const TListCase& c : ListCases()) {
        SCOPED_TRACE(c.Name);
        TVelaPanel panel;
        TVelaPanelHistory& h = *panel.History();
        // Recording has to be on before the first change, or the undo steps below would have
        // nothing to take back.
        h.SetActive(true);
        TVelaItemList* list = c.List(panel);
        const std::string one = Saved(panel);

        TVelaControl* second = nullptr;
        {
            // Creation and rename share one group, so a single undo removes the item together with
            // its new name.
            TPanelHistoryGroupScope create(h, TPanelCreateControlsHistoryGroup::Class());
            second = c.NewItem(panel);
            second->SetName("Second");
        }
        // Undo has to bring back a freed item, and the old pointer can't be used for it then. The
        // ID must come back unchanged, so it identifies the item from here on.
        const uint32_t secondId = second->ID();
        ASSERT_NE(secondId, 0u);
        const std::string two = Saved(panel);
        {
            TPanelHistoryGroupScope order(h, TPanelOrderHistoryGroup::Class());
            list->MoveChild(1, 0);
        }
        const std::string moved = Saved(panel);
        {
            TPanelHistoryGroupScope destroy(h, TPanelDestroyControlsHistoryGroup::Class());
            // Made active first, so that the step covers freeing the active item and the hand-over
            // to its neighbour.
            c.SetActive(panel, second);
            second->Free();
        }
        EXPECT_EQ(ItemNames(*list), (std::vector<std::string>{std::string(c.ItemBase) + "1"}));

        // The three undo steps run in reverse: the item returns at index 0 with its ID and name,
        // then moves back to index 1, then goes. After each step the saved text must equal the one
        // taken before the matching change.
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(Saved(panel), moved);
        ASSERT_EQ(list->ChildCount(), 2);
        EXPECT_EQ(list->Children(0)->ID(), secondId);
        EXPECT_EQ(list->Children(0)->Name(), "Second");
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(Saved(panel), two);
        EXPECT_EQ(list->Children(1)->ID(), secondId);
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(Saved(panel), one);
        EXPECT_EQ(list->ChildCount(), 1);
        // The active item was freed and restored on the way, and its creation then undone, so the
        // panel must have settled on the one that is left.
        ASSERT_NE(c.Active(panel), nullptr);

        ASSERT_TRUE(h.Redo());
        EXPECT_EQ(Saved(panel), two);
        ASSERT_TRUE(h.Redo());
        EXPECT_EQ(Saved(panel), moved);
        ASSERT_TRUE(h.Redo());
        // The last redo frees the item again. No text was saved for that state, so the count
        // stands in for it.
        EXPECT_EQ(list->ChildCount(), 1);
    }
}

namespace {

// A value of the document that the panel reads and sets and the document root stores.
struct TDocValueCase {
    const char* Name;
    int32_t Default;
    // Has to differ from Default and from 1, or the checks for a change and for the lower limit
    // would prove nothing.
    int32_t Value;
    std::function<int32_t(TVelaPanel&)> ThroughPanel;
    std::function<void(TVelaPanel&, int32_t)> SetThroughPanel;
    // The property on the document root, where the value is kept. Setting it goes around the
    // panel's setter.
    std::function<TIntProp*(TVelaPanel&)> RootProp;
    // Controls that read the value as theirs: the schemes and the grid read the size.
    std::function<int32_t(TVelaPanel&)> ReadElsewhere;
};

const std::vector<TDocValueCase>& DocValueCases()
{
    static const std::vector<TDocValueCase> cases{
        {"Width", 320000, 512000, [](TVelaPanel& p) { return p.DocWidth(); },
         [](TVelaPanel& p, int32_t v) { p.SetDocWidth(v); }, [](TVelaPanel& p) { return p.Schemes()->WidthProp(); },
         [](TVelaPanel& p) {
             // One function can return one value, so the grid is checked in here and the scheme's
             // width is handed back for the caller to compare.
             EXPECT_EQ(p.Grid()->Width(), p.DocWidth());
             return p.ActiveScheme()->Width();
         }},
        {"Height", 240000, 700000, [](TVelaPanel& p) { return p.DocHeight(); },
         [](TVelaPanel& p, int32_t v) { p.SetDocHeight(v); }, [](TVelaPanel& p) { return p.Schemes()->HeightProp(); },
         [](TVelaPanel& p) {
             EXPECT_EQ(p.Grid()->Height(), p.DocHeight());
             return p.ActiveScheme()->Height();
         }},
        {"ConnectorsMinGap", 8000, 2500, [](TVelaPanel& p) { return p.ConnectorsMinGap(); },
         [](TVelaPanel& p, int32_t v) { p.SetConnectorsMinGap(v); },
         [](TVelaPanel& p) { return p.Schemes()->ConnectorsMinGapProp(); },
         [](TVelaPanel& p) { return p.Document().ConnectorsMinGap(); }},
    };
    return cases;
}

}  // namespace

TEST(DocumentRoots, SizeAndGapSetOnEitherSideAreSeenOnTheOtherThroughSaveLoadAndUndo)
{
    for (const TDocValueCase& c : DocValueCases()) {
        // Both ways of setting get a new panel, so the undo history and the default value start
        // afresh.
        for (bool throughRoot : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (throughRoot ? " set on the root" : " set on the panel"));
            TVelaPanel panel;
            TVelaPanelHistory& h = *panel.History();
            h.SetActive(true);
            ASSERT_EQ(c.ThroughPanel(panel), c.Default);
            ASSERT_EQ(c.RootProp(panel)->Value(), c.Default);
            const std::string before = Saved(panel);

            if (throughRoot)
                c.RootProp(panel)->SetValue(c.Value);
            else
                c.SetThroughPanel(panel, c.Value);
            // Whichever side was set, the panel, the root and the other readers must agree.
            EXPECT_EQ(c.ThroughPanel(panel), c.Value);
            EXPECT_EQ(c.RootProp(panel)->Value(), c.Value);
            EXPECT_EQ(c.ReadElsewhere(panel), c.Value);
            const std::string after = Saved(panel);
            EXPECT_NE(after, before);

            // A new panel starts with the defaults, so the value can only have come from the text.
            // Saving it again must give the same text, which shows that loading loses and adds
            // nothing.
            TVelaPanel loaded;
            Load(loaded, after);
            EXPECT_EQ(c.ThroughPanel(loaded), c.Value);
            EXPECT_EQ(c.ReadElsewhere(loaded), c.Value);
            EXPECT_EQ(Saved(loaded), after);

            ASSERT_TRUE(h.Undo());
            EXPECT_EQ(c.ThroughPanel(panel), c.Default);
            EXPECT_EQ(c.ReadElsewhere(panel), c.Default);
            EXPECT_EQ(Saved(panel), before);
            ASSERT_TRUE(h.Redo());
            EXPECT_EQ(c.ThroughPanel(panel), c.Value);
            EXPECT_EQ(Saved(panel), after);

            // Nothing below 1 is kept: the panel's gap setter refuses such a value, the others
            // take 1.
            c.SetThroughPanel(panel, 0);
            // The gap stays at 2500, while a width of 512000 drops to 1. Name is a plain character
            // pointer, so it is compared through std::string to test the text and not the address.
            EXPECT_EQ(c.ThroughPanel(panel), c.Name == std::string("ConnectorsMinGap") ? c.Value : 1);
            // On the root the lower limit holds for the gap as well: -5 becomes 1 in all three
            // cases.
            c.RootProp(panel)->SetValue(-5);
            EXPECT_EQ(c.ThroughPanel(panel), 1);
            EXPECT_EQ(c.RootProp(panel)->Value(), 1);
        }
    }
}

// The view follows the size however it changes: undoing a change of it moves the scroll bars and
// the origin back as the change moved them.
TEST(DocumentRoots, TheViewFollowsASizeThatUndoPutsBack)
{
    TVelaPanel panel;
    // The view needs a window and a client size before it can tell whether the document fits.
    panel.CreateWindowIn(nullptr);
    panel.SetClientSize(400, 300);
    panel.History()->SetActive(true);
    // Brings the view up to date before the origin is read, so that originY belongs to the
    // document at its default size.
    panel.UpdateScrollBars();
    const int32_t originY = panel.View().OriginY();
    ASSERT_FALSE(panel.ScrollBarVisible(false));
    // 900000 no longer fits the client height, so the vertical bar appears. The undo must hide it
    // again without a call to UpdateScrollBars here.
    panel.SetDocHeight(900000);
    ASSERT_TRUE(panel.ScrollBarVisible(false));
    ASSERT_TRUE(panel.History()->Undo());
    EXPECT_EQ(panel.DocHeight(), 240000);
    EXPECT_FALSE(panel.ScrollBarVisible(false));
    EXPECT_EQ(panel.View().OriginY(), originY);
    ASSERT_TRUE(panel.History()->Redo());
    EXPECT_TRUE(panel.ScrollBarVisible(false));
    // While the document is taller than the view the origin is 0; undo has to return it to the
    // value measured at the start.
    EXPECT_EQ(panel.View().OriginY(), 0);
}
