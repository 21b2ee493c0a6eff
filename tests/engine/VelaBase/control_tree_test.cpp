/*
 * Builds small control trees in a real TVelaPanel and checks the rules that hold them together:
 * naming, ownership, IDs, locks, layers, schemes and properties. A test starts with its own panel,
 * which already has a scheme and a layer, adds controls through CreateControl or
 * TVelaControl::Create, changes them through setters and reads the tree back. Handlers put on
 * OnNotify go in after the controls are made, so that creation is not counted as a change.
 * Pointers to freed controls are not followed; the tests keep the ID beforehand and ask the panel
 * for it.
 */
#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A plain shape-like control: the base control with a default size, visible once created.
class TTestShape : public TVelaControl {
public:
    // Automatic names come from this string and not from the C++ type: "TVelaBox" yields "Box",
    // which the naming test expects.
    const char* ClassName() const override { return "TVelaBox"; }

protected:
    // Lets the factory template in the base class reach the non-public members of this class while
    // it builds one.
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    // The size is set before the base's own step and visibility after it. The 1 by 1 size is what
    // remains when a control is created with a width and height of 0.
    void AfterCreate() override
    {
        SetWidth(1);
        SetHeight(1);
        TVelaControl::AfterCreate();
        SetVisible(true);
    }
};

}  // namespace

TEST(Panel, NewPanelHasOneSchemeAndOneLayer)
{
    TVelaPanel panel;
    ASSERT_EQ(panel.Schemes()->ChildCount(), 1);
    ASSERT_EQ(panel.Layers()->ChildCount(), 1);
    EXPECT_EQ(panel.ActiveScheme()->Name(), "Scheme1");
    EXPECT_EQ(panel.ActiveLayer()->Name(), "Layer1");
    EXPECT_TRUE(panel.ActiveScheme()->Default());
    EXPECT_EQ(panel.DocWidth(), 320000);
    EXPECT_EQ(panel.DocHeight(), 240000);
    EXPECT_EQ(panel.Schemes()->Name(), "Document");
    EXPECT_EQ(panel.Schemes()->ID(), 1u);
    EXPECT_EQ(panel.Schemes()->Width(), 320000);
    // The root holds the document's size and the panel reads it from there, so a change on the
    // root shows in DocWidth without a further call.
    panel.Schemes()->SetWidth(500000);
    EXPECT_EQ(panel.DocWidth(), 500000);
}

TEST(Panel, AutomaticNamesWithAndWithoutNumbers)
{
    TVelaPanel panel;
    auto* a = panel.CreateControl<TTestShape>(0, 0, 1000, 1000);
    EXPECT_EQ(a->Name(), "Box");  // numbering off
    auto* b = panel.CreateControl<TTestShape>(0, 0, 1000, 1000);
    EXPECT_EQ(b->Name(), "Box");
    // With numbering on, the lowest free number is taken: Box1 and Box3 are in use, so c becomes
    // Box2.
    panel.AutoNameNumbs = true;
    a->SetName("Box1");
    b->SetName("Box3");
    auto* c = panel.CreateControl<TTestShape>(0, 0, 1000, 1000);
    EXPECT_EQ(c->Name(), "Box2");
    // This rename gives number 2 back. Neither "Box007" nor "Boxer" counts as Box2, so the next
    // name made is Box2 again.
    c->SetName("Box007");
    auto* d = panel.CreateControl<TTestShape>(0, 0, 1000, 1000);
    d->SetName("Boxer");
    EXPECT_EQ(panel.MakeControlName(d, nullptr, true), "Box2");
    EXPECT_EQ(panel.MakeControlName(panel.Layers(), nullptr, false), "Layers");
}

TEST(Panel, CreateControlChecksSchemeAndLayer)
{
    TVelaPanel panel;
    // Creation is refused as a whole: the exception comes with a fixed text, and the scheme still
    // has no children afterwards.
    panel.ActiveLayer()->SetReadOnly(true);
    try {
        panel.CreateControl<TTestShape>(0, 0, 0, 0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Can't create control on invisible or disabled layer");
    }
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);
    // A cleared document refuses new controls too, until NewDocument brings back a scheme and a
    // layer to put them on.
    panel.ClearDocument();
    EXPECT_THROW(panel.CreateControl<TTestShape>(0, 0, 0, 0), Exception);
    panel.NewDocument();
    // A width and height of 0 leave the control's default of 1 by 1 standing, so the rectangle
    // ends at 5001, 6001.
    auto* box = panel.CreateControl<TTestShape>(5000, 6000, 0, 0);  // its own size
    EXPECT_EQ(box->DocRect(), Rect(5000, 6000, 5001, 6001));
    EXPECT_EQ(box->Layer(), panel.ActiveLayer());
    // ID 1 belongs to the document root, so a control's ID lies above it.
    EXPECT_GT(box->ID(), 1u);
}

TEST(Control, WidthOfZeroOrLessBecomesOneWithOneNotification)
{
    TVelaPanel panel;
    auto* box = panel.CreateControl<TTestShape>(0, 0, 10000, 10000);
    int bounds = 0;
    panel.OnNotify = [&](TVelaPanel*, TVelaControl* c, TVelaNotify k) {
        if (c == box && k == nkBoundsChanged)
            ++bounds;
    };
    // The correction from -5 to 1 happens before the change is announced. Storing -5 first and
    // then 1 would count two notifications.
    box->SetWidth(-5);
    EXPECT_EQ(box->Width(), 1);
    EXPECT_EQ(bounds, 1);

    bounds = 0;
    // While the lock is held the four setters announce nothing; the outermost unlock sends one
    // notification for all of them and returns true. A further unlock, with no lock held, returns
    // false.
    box->LockUpdate();
    box->SetLeft(1);
    box->SetTop(2);
    box->SetWidth(3);
    box->SetHeight(4);
    EXPECT_EQ(bounds, 0);
    EXPECT_TRUE(box->UnlockUpdate());
    EXPECT_EQ(bounds, 1);
    EXPECT_FALSE(box->UnlockUpdate());
}

TEST(Control, LockScopesCloseOnEveryWayOut)
{
    TVelaPanel panel;
    auto* box = panel.CreateControl<TTestShape>(0, 0, 10000, 10000);
    try {
        TControlUpdateLock lock(*box);
        TControlGroupFitLock fit(*box);
        EXPECT_EQ(box->UpdateCount(), 1);
        EXPECT_FALSE(box->LockGroupFit());  // held: a nested lock is not the outermost
        // The nested lock returned false but was still counted, so it needs its own unlock.
        // Without this the count would stay above zero after the scope ends, and the LockGroupFit
        // below would not be the outermost.
        box->UnlockGroupFit();
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(box->UpdateCount(), 0);
    EXPECT_TRUE(box->LockGroupFit());
    EXPECT_TRUE(box->UnlockGroupFit());

    // An error of the unlock is raised on the normal way out, and gives way to an error already
    // leaving the scope.
    panel.OnNotify = [&](TVelaPanel*, TVelaControl* c, TVelaNotify k) {
        // The held-back notification is sent while the lock scope closes, so this exception comes
        // out of the unlock and not out of SetLeft.
        if (c == box && k == nkBoundsChanged)
            throw Exception("bounds");
    };
    EXPECT_THROW(
        {
            TControlUpdateLock lock(*box);
            box->SetLeft(5);
        },
        Exception);
    try {
        // Here the scope closes during unwinding. A second exception leaving a destructor at that
        // point would end the program, so the unlock's error has to be dropped and "first" must
        // arrive.
        TControlUpdateLock lock(*box);
        box->SetLeft(7);
        throw std::runtime_error("first");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    // The count and the unlocking state are reset even though the notification threw; a leftover
    // of either would affect the next lock on this box.
    EXPECT_EQ(box->UpdateCount(), 0);
    EXPECT_FALSE(box->HasState(csUnlocking));
    // The handler throws, so it is removed before the panel takes its controls down.
    panel.OnNotify = nullptr;
}

TEST(Control, LayerRulesDecideWhatIsReadOnly)
{
    TVelaPanel panel;
    auto* box = panel.CreateControl<TTestShape>(0, 0, 10000, 10000);
    TVelaLayer* layer = panel.ActiveLayer();
    // With both flags off the position is held but the width still changes. Turning Moveable on
    // reverses this: 700 is refused and the width stays 500, while Left goes to 9.
    layer->SetMoveable(false);
    layer->SetResizable(false);
    box->SetLeft(500);
    box->SetWidth(500);
    EXPECT_EQ(box->Left(), 0);
    EXPECT_EQ(box->Width(), 500);  // Resizable only counts when Moveable is on
    layer->SetMoveable(true);
    box->SetWidth(700);
    EXPECT_EQ(box->Width(), 500);
    box->SetLeft(9);
    EXPECT_EQ(box->Left(), 9);
    // ReadOnly reaches past the geometry: even the tag keeps its value.
    layer->SetReadOnly(true);
    box->SetTag(3);
    EXPECT_EQ(box->Tag(), 0);
}

TEST(Control, TreeOperationsKeepOwnershipAndIds)
{
    TVelaPanel panel;
    auto* parent = panel.CreateControl<TTestShape>(0, 0, 10000, 10000);
    auto* child = panel.CreateControl<TTestShape>(1000, 1000, 1000, 1000);
    // The position is now counted from the parent. The parent sits at 0, 0, so the relative and
    // the document position are both 1000.
    child->SetParent(parent);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->Left(), 1000);  // relative now
    EXPECT_EQ(child->DocRect(), Rect(1000, 1000, 2000, 2000));
    uint32_t id = child->ID();

    // The panel takes a detached control into its root list, which holds it until it gets a parent
    // again or is freed.
    child->SetParent(nullptr);  // detached, alive, still findable by ID
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(panel.FindControlByID(id), child);
    EXPECT_EQ(panel.RootList().size(), 1u);

    // Freeing the former parent while the child is detached leaves the child alone.
    parent->Free();
    EXPECT_EQ(panel.FindControlByID(id), child);
    child->SetParent(panel.ActiveScheme());
    EXPECT_TRUE(panel.RootList().empty());

    // A control cannot become its own descendant.
    auto* g = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    child->SetParent(g);
    // The scheme is an ancestor of g, and g is the parent of child, so both attachments would
    // close a loop. AttachChild answers -1 and leaves the tree as it was.
    EXPECT_EQ(g->AttachChild(panel.ActiveScheme()), -1);
    EXPECT_EQ(child->AttachChild(g), -1);
    g->Free();  // frees the child with it
    EXPECT_EQ(panel.FindControlByID(id), nullptr);
    // The ID goes back to the pool along with the control, so it can be given out again.
    EXPECT_FALSE(panel.IdPool().Used(int32_t(id)));
}

TEST(Control, PreOrderWalk)
{
    TVelaPanel panel;
    auto* a = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    auto* b = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    auto* c = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    auto* d = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    // The four controls start as siblings under the scheme. After the two moves c is below b, b is
    // below a, and d stays beside a.
    b->SetParent(a);
    c->SetParent(b);
    a->SetName("a");
    b->SetName("b");
    c->SetName("c");
    d->SetName("d");
    std::string order;
    // Holds the position of the walk between calls. FirstControl starts it afresh, so one record
    // serves both walks.
    TPassControlRec pass;
    for (TVelaControl* x = FirstControl(panel.ActiveScheme(), pass); x; x = NextControl(pass))
        order += x->Name() + " ";
    EXPECT_EQ(order, "Scheme1 a b c d ");
    order.clear();
    // A true second argument skips the children of the control just visited: at b it passes over
    // c. The walk also ends with the subtree of a, so d is not reached.
    for (TVelaControl* x = FirstControl(a, pass); x; x = NextControl(pass, x == b))
        order += x->Name() + " ";
    EXPECT_EQ(order, "a b ");
}

TEST(Layers, ActiveLayerMovesToANeighbourAndRenamesAreChecked)
{
    TVelaPanel panel;
    TVelaLayer* l1 = panel.ActiveLayer();
    TVelaLayer* l2 = panel.Layers()->NewLayer();
    TVelaLayer* l3 = panel.Layers()->NewLayer();
    EXPECT_EQ(l2->Name(), "Layer2");
    EXPECT_EQ(l3->Name(), "Layer3");
    // A name that a sibling has, or an empty one, is refused without an exception and the old name
    // stays.
    l2->SetName("Layer1");
    EXPECT_EQ(l2->Name(), "Layer2");
    l2->SetName("");
    EXPECT_EQ(l2->Name(), "Layer2");
    // l3 is last in the list. Once it is gone nothing stands at its place, so the new last layer,
    // l2, becomes active.
    panel.SetActiveLayer(l3);
    l3->Free();
    EXPECT_EQ(panel.ActiveLayer(), l2);
    l1->Free();
    l2->Free();
    EXPECT_EQ(panel.ActiveLayer(), nullptr);
}

TEST(Layers, FreeingALayerFreesTheControlsOnIt)
{
    TVelaPanel panel;
    TVelaLayer* l2 = panel.Layers()->NewLayer();
    auto* a = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    auto* b = panel.CreateControl<TTestShape>(0, 0, 10, 10, nullptr, l2);
    // Kept now because b is freed along with its layer and can't be asked later.
    uint32_t bid = b->ID();
    // A child on the layer whose parent is on another stays, on no layer (it kept pointing at
    // the freed layer, which the panel's own end then read).
    auto* child = panel.CreateControl<TTestShape>(1, 1, 5, 5, nullptr, l2);
    child->SetParent(a);
    // Set again after the move so that the case holds whatever SetParent does to the layer: the
    // child is on l2 while its parent is on the first layer.
    child->SetLayer(l2);
    ASSERT_EQ(child->Layer(), l2);
    l2->Free();
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 1);
    EXPECT_EQ(panel.ActiveScheme()->Children(0), a);
    EXPECT_EQ(panel.FindControlByID(bid), nullptr);
    ASSERT_EQ(a->ChildCount(), 1);
    EXPECT_EQ(a->Children(0), child);
    EXPECT_EQ(child->Layer(), nullptr);
    EXPECT_EQ(a->Layer(), panel.Layers()->Children(0));
}

TEST(Schemes, DefaultSchemeStaysUnique)
{
    TVelaPanel panel;
    TVelaCustomScheme* s1 = panel.ActiveScheme();
    auto* s2 = TVelaControl::Create<TVelaScheme>(&panel, panel.Schemes(), nullptr);
    EXPECT_EQ(s2->Name(), "Scheme2");
    EXPECT_TRUE(s1->Default());
    EXPECT_FALSE(s2->Default());
    // The default can't be switched off, since that would leave no default scheme. It moves when
    // another scheme is made the default, which clears the flag on the former one.
    s1->SetDefault(false);
    EXPECT_TRUE(s1->Default());
    s2->SetDefault(true);
    EXPECT_FALSE(s1->Default());
    s2->SetName("Scheme1");
    EXPECT_EQ(s2->Name(), "Scheme2");
    // A reference to a scheme is cleared when the scheme goes.
    auto* box = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    // The reference is given as a name and resolves to the scheme object, so it has to be cleared
    // when that object is freed.
    box->ReferenceProp()->SetPropValue("", TVariant("Scheme2"));
    EXPECT_EQ(box->Reference(), s2);
    s2->Free();
    EXPECT_EQ(box->Reference(), nullptr);
}

TEST(Panel, FindControlSearchesSchemesBeforeLayersWithCase)
{
    TVelaPanel panel;
    TVelaLayer* layer = panel.Layers()->NewLayer();
    layer->SetName("Title");
    auto* box = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    box->SetName("Title");
    // Both the layer and the box are named "Title"; the box wins because it sits under a scheme.
    // With a start control given, the search includes that control itself, which is how the layer
    // is found.
    EXPECT_EQ(panel.FindControl("Title"), box);
    EXPECT_EQ(panel.FindControl("title"), nullptr);
    EXPECT_EQ(panel.FindControl("Title", layer), layer);
}

namespace {

// A control whose every instance makes one property more than the last: the block its class
// reserved for properties runs out, and the rest come from the heap.
class TGrowingControl : public TVelaControl {
protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override
    {
        TVelaControl::MakeProps();
        // Counts instances over the whole run of the program, so a repeated run starts higher. The
        // test therefore compares property counts with those of the first instance and not with
        // fixed numbers.
        static int made = 0;
        ++made;
        for (int i = 0; i < made; ++i)
            new TIntProp(&Props(), "Extra" + std::to_string(i));
        // Made after the extras, so it is the one to fall outside the block once they have
        // outgrown it.
        new TIntProp(&Props(), "Last");
    }
};

}  // namespace

TEST(Control, PropertiesBeyondTheClassBlockComeFromTheHeap)
{
    TVelaPanel panel;
    std::vector<TVelaControl*> made;
    for (int n = 0; n < 6; ++n)
        made.push_back(TVelaControl::Create<TGrowingControl>(&panel, panel.ActiveScheme(), panel.ActiveLayer()));
    for (size_t k = 0; k < made.size(); ++k) {
        // Property names are found without regard to case: "extra0" finds "Extra0". Control names
        // are told apart by case.
        EXPECT_NE(made[k]->Props().ByName("extra0"), nullptr);
        EXPECT_NE(made[k]->Props().ByName("Last"), nullptr);
        // Instance k has k more properties than the first one: the sixth, with k = 5, has five
        // more.
        EXPECT_EQ(made[k]->Props().Count(), made[0]->Props().Count() + int(k));
        made[k]->SetLeft(int32_t(k) * 1000);
        EXPECT_EQ(made[k]->Left(), int32_t(k) * 1000);
    }
    // Freed in any order; the sanitizers see that every property went with its control.
    made[3]->Free();
    made[0]->Free();
}

TEST(Panel, FindControlByIdFollowsIdChangesMovesAndFrees)
{
    TVelaPanel panel;
    auto* a = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    auto* b = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    auto* child = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    child->SetParent(b);
    uint32_t aId = a->ID(), bId = b->ID();
    EXPECT_EQ(panel.FindControlByID(aId), a);
    // The second argument limits the answer to the subtree of that control, so a, which is in the
    // index but not below b, is not found there.
    EXPECT_EQ(panel.FindControlByID(child->ID(), b), child);
    EXPECT_EQ(panel.FindControlByID(aId, b), nullptr);

    // The index follows the change at once: 500 leads to a and the former ID leads nowhere.
    a->SetID(500);
    EXPECT_EQ(panel.FindControlByID(500), a);
    EXPECT_EQ(panel.FindControlByID(aId), nullptr);
    b->SetID(500);  // taken: b keeps its ID
    EXPECT_EQ(b->ID(), bId);
    EXPECT_EQ(panel.FindControlByID(500), a);
    EXPECT_EQ(panel.FindControlByID(bId), b);

    // Detached controls are still found; a search below a parent stays below it.
    a->SetParent(nullptr);
    EXPECT_EQ(panel.FindControlByID(500), a);
    EXPECT_EQ(panel.FindControlByID(500, panel.ActiveScheme()), nullptr);
    a->SetParent(panel.ActiveScheme());
    EXPECT_EQ(panel.FindControlByID(500, panel.ActiveScheme()), a);

    // Another panel takes b with its child: they leave this index and join that one.
    TVelaPanel other;
    // Both old IDs are kept before the move, and the new ones are read from the controls after it,
    // so the test holds even if the other panel numbers them anew.
    uint32_t childId = child->ID();
    b->SetParent(other.ActiveScheme());
    EXPECT_EQ(panel.FindControlByID(bId), nullptr);
    EXPECT_EQ(panel.FindControlByID(childId), nullptr);
    EXPECT_EQ(other.FindControlByID(b->ID()), b);
    EXPECT_EQ(other.FindControlByID(child->ID()), child);

    a->Free();
    EXPECT_EQ(panel.FindControlByID(500), nullptr);
    // A new control may take the freed ID; the index answers with it, not with the old one.
    auto* c = panel.CreateControl<TTestShape>(0, 0, 10, 10);
    c->SetID(500);
    EXPECT_EQ(panel.FindControlByID(500), c);
    // Replacing the document frees its controls, so c must not be used after this.
    panel.NewDocument();
    EXPECT_EQ(panel.FindControlByID(500), nullptr);
}
