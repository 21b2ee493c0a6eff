/*
 * Exercises links between controls, saving and loading of documents, and grid snapping. A small
 * control class with one link property serves as both source and target, and a static object
 * registers it so that loading can create it by name. Documents pass through a memory stream
 * wrapped in a filer; the checks then compare the text or the control tree rebuilt from it. Links
 * resolve by ID, so the tests rename, renumber, paste and free targets and look at what the link
 * holds afterwards.
 */
#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaBase/ClassRegistry.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// A control with a link to another control, as clones and connectors have.
class TLinker : public TVelaControl {
public:
    // Must match the name given to RegisterControlClass below: an object block carries this text,
    // and loading finds the class by it.
    const char* ClassName() const override { return "TTestLinker"; }
    TLinkProp* Source = nullptr;

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override
    {
        TVelaControl::MakeProps();
        Source = new TLinkProp(&Props(), "Source");
    }
    void AfterCreate() override
    {
        SetWidth(1);
        SetHeight(1);
        TVelaControl::AfterCreate();
        // Visible is not stored in a document, so a loaded control depends on creation to switch
        // it on.
        SetVisible(true);
    }
};

// Constructed during static initialisation, so the class is known before a test body loads a
// document.
struct Registered {
    Registered() { RegisterControlClass<TLinker>("TTestLinker"); }
} registered;

// The text is copied while the filer is still alive, so SaveToFiler must have written everything
// by the time it returns.
std::string SaveDoc(TVelaPanel& p)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    p.SaveToFiler(f, false);
    return s.Data();
}

}  // namespace

TEST(Links, TextFollowsIdsNotNamesAndClearsWhenTheTargetGoes)
{
    TVelaPanel panel;
    auto* box = panel.CreateControl<TLinker>(0, 0, 10, 10);
    auto* clone = panel.CreateControl<TLinker>(0, 0, 10, 10);
    box->SetName("Box1");
    box->SetID(12);
    clone->Source->SetLinkedControl(box);
    EXPECT_EQ(clone->Source->GetText(), "\\12:Box1");
    box->SetName("Box2");
    EXPECT_EQ(clone->Source->GetText(), "\\12:Box1");  // the name is informational
    // Renumbering the target rebuilds the text, which picks up the earlier rename as well.
    box->SetID(40);
    EXPECT_EQ(clone->Source->GetText(), "\\40:Box2");

    int changes = 0;
    panel.OnPropChanged = [&](TVelaControl* c, TCustomProp* p) {
        if (c == clone && p == clone->Source)
            ++changes;
    };
    box->Free();
    EXPECT_EQ(clone->Source->LinkedControl(), nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clone->Source->GetText(), "");
}

TEST(Links, TypedValuesAndDocumentNames)
{
    TVelaPanel panel("My \"plan\" 2");
    auto* box = panel.CreateControl<TLinker>(0, 0, 10, 10);
    box->SetName("Bo\\x");
    auto* other = panel.CreateControl<TLinker>(0, 0, 10, 10);
    uint32_t id = box->ID();
    other->Source->SetDisplayValue(std::to_string(id));  // "12" typed reads as "\12"
    EXPECT_EQ(other->Source->LinkedControl(), box);

    // Quotes inside the document name are doubled. The backslash typed in "Bo\x" is gone from the
    // text, where backslashes set off the ID and the property name.
    std::string withDoc = BuildLinkText(box, nullptr, true);
    EXPECT_EQ(withDoc, "\"My \"\"plan\"\" 2\"\\" + std::to_string(id) + ":Box");
    // The hook is not tied to a panel and captures a local by reference, so it must be cleared
    // before the test ends. EXPECT rather than ASSERT keeps a failed check from skipping that.
    SetPanelDocNameHooks(nullptr, [&](const std::string& n) { return n == "My \"plan\" 2" ? &panel : nullptr; });
    TVelaControl* found = nullptr;
    TCustomProp* prop = nullptr;
    TVelaPanel elsewhere;
    // The panel passed in is the wrong one on purpose: the quoted document name has to win.
    EXPECT_TRUE(ParseLinkText(withDoc, &elsewhere, found, nullptr, false, nullptr, prop));
    EXPECT_EQ(found, box);
    EXPECT_TRUE(ParseLinkText("\\" + std::to_string(id) + ":Box\\Tag", &panel, found, nullptr, false, nullptr, prop));
    EXPECT_EQ(prop, box->TagProp());
    EXPECT_FALSE(ParseLinkText("\\" + std::to_string(id) + ":Box\\Nope", &panel, found, nullptr, false, nullptr, prop));
    EXPECT_FALSE(ParseLinkText("Unknown\\1:x", &panel, found, nullptr, false, nullptr, prop));
    SetPanelDocNameHooks(nullptr, nullptr);
    EXPECT_FALSE(ParseLinkText("\\999:Nobody", &panel, found, nullptr, false, nullptr, prop));
}

TEST(Links, PastedIdsAreRenumberedAndLinksFollowTheCopies)
{
    TVelaPanel panel;
    auto* a = panel.CreateControl<TLinker>(0, 0, 10, 10);
    auto* b = panel.CreateControl<TLinker>(0, 0, 10, 10);
    b->Source->SetLinkedControl(a);
    a->SetName("A");
    b->SetName("B");
    panel.Select(a);
    panel.Select(b);
    TMemoryStream clip;
    {
        TVelaFiler f(&clip);
        ASSERT_TRUE(panel.SaveToFiler(f, true));
    }
    // Saving left the stream at its end; reading must start from the beginning.
    clip.SetPosition(0);
    TVelaFiler r(&clip);
    ASSERT_TRUE(panel.LoadFromFiler(r, ldClipboard));
    ASSERT_EQ(panel.ActiveScheme()->ChildCount(), 4);
    // Children 0 and 1 are the originals, so the copies follow at 2 and 3 in saved order.
    auto* a2 = static_cast<TLinker*>(panel.ActiveScheme()->Children(2));
    auto* b2 = static_cast<TLinker*>(panel.ActiveScheme()->Children(3));
    EXPECT_NE(a2->ID(), a->ID());
    EXPECT_EQ(b2->Source->LinkedControl(), a2);  // the copy, not the original
    EXPECT_EQ(a2->Layer(), panel.ActiveLayer());
    EXPECT_TRUE(b2->Selected());
}

TEST(Document, ObjectBlocksNestAndRoundTrip)
{
    TVelaPanel panel;
    auto* box = panel.CreateControl<TLinker>(10000, 5000, 40000, 20000);
    box->SetName("Box1");
    auto* child = panel.CreateControl<TLinker>(12000, 6000, 1000, 1000);
    child->SetName("Inner");
    // Left and Top keep their numbers but now count from the box: 10000 + 12000 = 22000 and 5000 +
    // 6000 = 11000, the corner expected after loading.
    child->SetParent(box);
    box->SetHint("Click to sort\r\nby this column");
    std::string doc = SaveDoc(panel);
    EXPECT_NE(doc.find("    object Box1: TTestLinker\r\n"
                       "      Height = 20000\r\n"
                       "      Hint = (\r\n        'Click to sort'\r\n        'by this column' )\r\n"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("      object Inner: TTestLinker\r\n        Height = 1000\r\n"), std::string::npos) << doc;
    EXPECT_NE(doc.find("  Version = 170\r\n"), std::string::npos) << doc;

    TVelaPanel back;
    TMemoryStream s(doc);
    TVelaFiler f(&s);
    ASSERT_TRUE(back.LoadFromFiler(f, ldDocument));
    EXPECT_EQ(SaveDoc(back), doc);
    EXPECT_FALSE(back.Modified());
    TVelaControl* inner = back.FindControl("Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->DocRect(), Rect(22000, 11000, 23000, 12000));  // Left and Top stayed relative
    EXPECT_TRUE(inner->Visible());  // not stored: as visible as creation makes it
}

TEST(Document, FailedLoadLeavesAnEmptyDocument)
{
    TVelaPanel panel;
    panel.CreateControl<TLinker>(0, 0, 10, 10);
    // The last text fails only after a scheme and a control have been started, so it shows that a
    // half-read tree is dropped too.
    for (const char* text : {"clipboard\r\nend\r\n", "", "garbage\r\n",
                             "document\r\n  object S: TVelaScheme\r\n    object A: TTestLinker\r\n      Tag = notanumber\r\n"
                             "    end\r\n  end\r\nend\r\n"}) {
        TMemoryStream s(text);
        TVelaFiler f(&s);
        EXPECT_THROW(panel.LoadFromFiler(f, ldDocument), Exception) << text;
        EXPECT_EQ(panel.Schemes()->ChildCount(), 1);
        EXPECT_EQ(panel.Layers()->ChildCount(), 1);
        EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);
    }
    EXPECT_NE(panel.CreateControl<TLinker>(0, 0, 10, 10), nullptr);

    // A document without pages or layers still leaves one of each to work with.
    TMemoryStream s("document Bare\r\nend\r\n");
    TVelaFiler f(&s);
    EXPECT_TRUE(panel.LoadFromFiler(f, ldDocument));
    EXPECT_NE(panel.ActiveScheme(), nullptr);
    EXPECT_NE(panel.ActiveLayer(), nullptr);
    EXPECT_EQ(panel.Schemes()->Name(), "Bare");
}

TEST(Grid, SnapCorrections)
{
    TVelaPanel panel;
    TVelaGrid* g = panel.Grid();
    // Snapping applies to the rectangle already moved by delta, and the correction is added to
    // delta. In the third case the right edge is at 14000 + 1000 = 15000, halfway between grid
    // lines, and goes up to 20000, giving 1000 + 5000. In the last the centre, 4500, goes to 0.
    struct Case {
        TRect r;
        TPoint delta;
        int mode;
        TVelaSnaps snaps;
        TPoint want;
    } cases[] = {
        {Rect(12400, 20000, 20000, 29000), {0, 0}, 0, SnapBit(snLeft) | SnapBit(snTop), {-2400, 0}},
        {Rect(12400, 3000, 20000, 9000), {100, 0}, 1, SnapBit(snRight), {100, 0}},  // no edge snaps
        {Rect(0, 0, 14000, 14000), {1000, 0}, 5, SnapBit(snRight), {1000 + 5000, 0}},
        {Rect(1000, 1000, 3000, 3000), {0, 0}, 0, SnapBit(snAll), {-1000, -1000}},
        {Rect(4000, 4000, 5000, 5000), {0, 0}, 0, SnapBit(snCenter), {-4500, -4500}},
    };
    for (const auto& c : cases) {
        TPoint d = c.delta;
        g->DoSnap(c.r, d, 10000, 10000, 0, 0, c.mode, c.snaps);
        EXPECT_EQ(d, c.want) << c.r.Left << " mode " << c.mode;
    }
    // A grid step of zero or less must leave the delta alone rather than be divided by.
    TPoint d{7, 7};
    g->DoSnap(Rect(1, 1, 2, 2), d, 0, -5, 0, 0, 0, SnapBit(snLeft) | SnapBit(snTop));
    EXPECT_EQ(d, (TPoint{7, 7}));
}
