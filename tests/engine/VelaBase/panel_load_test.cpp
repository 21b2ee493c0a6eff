// Loading documents and clipboard sections into a panel: headers, object lines, placement,
// the three modes, and what a failed load leaves.
#include "PanelTestUtil.h"

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// A shape whose Top cannot be changed: a loaded value must not pass that by.
class TPinnedTopShape : public TTestShape {
public:
    const char* ClassName() const override { return "TPinnedTopShape"; }
    static void Register() { RegisterControlClass<TPinnedTopShape>("TPinnedTopShape"); }

protected:
    friend class TVelaControl;
    using TTestShape::TTestShape;
    void MakeProps() override
    {
        TTestShape::MakeProps();
        TopProp()->Options |= poReadOnly;
    }
};

class PanelLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTestShape::Register();
        TPinnedTopShape::Register();
    }
    TVelaPanel panel;
};

std::string ErrorOf(TVelaPanel& panel, const std::string& text, TVelaLoadMode mode = ldDocument)
{
    try {
        LoadText(panel, text, mode);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

void ExpectEmptyDocument(TVelaPanel& panel)
{
    ASSERT_EQ(panel.Schemes()->ChildCount(), 1);
    ASSERT_EQ(panel.Layers()->ChildCount(), 1);
    EXPECT_EQ(panel.ActiveScheme(), panel.Schemes()->Children(0));
    EXPECT_EQ(panel.ActiveLayer(), panel.Layers()->Children(0));
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);
    // As in a new panel: numbered names and IDs.
    EXPECT_EQ(panel.ActiveScheme()->Name(), "Scheme1");
    EXPECT_EQ(panel.ActiveLayer()->Name(), "Layer1");
    EXPECT_NE(panel.ActiveScheme()->ID(), 0u);
    EXPECT_NE(panel.ActiveLayer()->ID(), 0u);
    EXPECT_FALSE(panel.IsLoading());
}

const char kTwoBoxes[] =
    "document Plan\n"
    "  object Layer1: TVelaLayer\n"
    "    ID = 2\n"
    "  end\n"
    "  object Scheme1: TVelaScheme\n"
    "    ID = 3\n"
    "    object A: TTestShape\n"
    "      ID = 4\n"
    "      Layer = Layer1\n"
    "      Left = 1000\n"
    "    end\n"
    "    object B: TTestShape\n"
    "      ID = 5\n"
    "      Layer = Layer1\n"
    "    end\n"
    "  end\n"
    "end\n";

}  // namespace

TEST_F(PanelLoad, HeaderLines)
{
    struct Case {
        const char* Text;
        TVelaLoadMode Mode;
        const char* Error;  // nullptr: loads
        const char* DocName;
    } cases[] = {
        {"document My plan  \nend\n", ldDocument, nullptr, "My plan"},
        {"document\nend\n", ldDocument, nullptr, "Document"},       // no blank: the name stays
        {"docu\nend\n", ldDocument, nullptr, "Document"},           // a beginning of the keyword matches
        {"documents X\nend\n", ldDocument, nullptr, "X"},           // so does a longer word
        {"clipboard\nend\n", ldDocument, "Data format error", nullptr},
        {"clipboard\nend\n", ldMerge, "Data format error", nullptr},
        {"clipboard\nend\n", ldClipboard, nullptr, nullptr},
        {"Document X\nend\n", ldDocument, "Data format error", nullptr},  // keywords compare with case
        {"", ldDocument, "Data format error", nullptr},                   // an empty file is no document
        {"\nend\n", ldDocument, "Data format error", nullptr},
        {"  document Indented\n", ldDocument, nullptr, "Indented"},  // leading blanks are indentation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TVelaPanel p;
        std::string error = ErrorOf(p, c.Text, c.Mode);
        EXPECT_EQ(error, c.Error ? c.Error : "");
        if (c.DocName) {
            EXPECT_EQ(p.Schemes()->Name(), c.DocName);
        }
        if (c.Error && c.Mode == ldDocument)
            ExpectEmptyDocument(p);
        EXPECT_EQ(p.LoadMode(), c.Mode);
    }
}

TEST_F(PanelLoad, ObjectLines)
{
    ASSERT_TRUE(LoadText(panel,
                         "document\n"
                         "  object Scheme1: TVelaScheme\n"
                         "    object   My box  :  ttestshape  \n"  // class without case, name trimmed
                         "    end\n"
                         "    object Gone: TNoSuchClass\n"        // skipped with what it holds
                         "      object Inner: TTestShape\n"
                         "        property Brush\n"
                         "          Color = 1\n"
                         "        end\n"
                         "      end\n"
                         "      Left = 5\n"
                         "    end\n"
                         "    object NoColon TTestShape\n"        // skipped
                         "      Left = 7\n"
                         "    end\n"
                         "    object :TTestShape\n"               // empty name
                         "    end\n"
                         "    object L: TVelaLayer\n"             // a layer inside a scheme: skipped
                         "      object X: TTestShape\n"
                         "      end\n"
                         "    end\n"
                         "    object S: TVelaScheme\n"            // so is a scheme there
                         "    end\n"
                         "    object Last: TTestShape\n"
                         "      Left = 9\n"
                         "    end\n"
                         "  end\n"
                         "  object Loose: TTestShape\n"           // no parent: dropped
                         "  end\n"
                         "end\n"));
    TVelaControl* scheme = panel.Schemes()->Children(0);
    EXPECT_EQ(ChildNames(scheme), (std::vector<std::string>{"My box", "", "Last"}));
    EXPECT_STREQ(scheme->Children(0)->ClassName(), "TTestShape");
    EXPECT_EQ(scheme->Children(2)->Left(), 9);
    // The misplaced layer is not there: this document brought none, so it gets a fresh one.
    EXPECT_EQ(ChildNames(panel.Layers()), (std::vector<std::string>{"Layer1"}));
    EXPECT_EQ(panel.ActiveLayer(), panel.Layers()->Children(0));
    EXPECT_EQ(panel.Schemes()->ChildCount(), 1);
    EXPECT_TRUE(panel.RootList().empty());
    EXPECT_FALSE(panel.Modified());
}

TEST_F(PanelLoad, ReferencesAreResolvedAtTheEnd)
{
    ASSERT_TRUE(LoadText(panel,
                         "document\n"
                         "  object Scheme1: TVelaScheme\n"
                         "    object A: TTestShape\n"
                         "      Layer = Top\n"       // the layer comes later in the document
                         "      Reference = Page2\n"
                         "    end\n"
                         "  end\n"
                         "  object Page2: TVelaScheme\n"
                         "  end\n"
                         "  object Top: TVelaLayer\n"
                         "  end\n"
                         "end\n"));
    TVelaControl* a = panel.FindControl("A");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->Layer(), nullptr);
    EXPECT_EQ(a->Layer()->Name(), "Top");
    ASSERT_NE(a->Reference(), nullptr);
    EXPECT_EQ(a->Reference()->Name(), "Page2");
    EXPECT_EQ(panel.RefList().Count(), 0);
}

TEST_F(PanelLoad, FailureMidwayLeavesAWorkingEmptyDocument)
{
    panel.ObtainNotifyLink();
    std::string deep = "document Broken\n  object Layer1: TVelaLayer\n  end\n  object Scheme1: TVelaScheme\n"
                       "    object A: TTestShape\n      Layer = Layer1\n    end\n";
    for (int i = 0; i < TVelaPanel::kMaxNesting + 5; ++i)
        deep += "object D: TTestShape\n";
    EXPECT_NE(ErrorOf(panel, deep).find("nested deeper than 256"), std::string::npos);
    ExpectEmptyDocument(panel);
    EXPECT_EQ(panel.RefList().Count(), 0);
    // Still usable: create, save, load again.
    auto* box = panel.CreateControl<TTestShape>(0, 0, 100, 100);
    EXPECT_EQ(box->Layer(), panel.ActiveLayer());
    std::string saved = SaveText(panel);
    ASSERT_TRUE(LoadText(panel, saved));
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 1);
    ASSERT_TRUE(LoadText(panel, kTwoBoxes));
    EXPECT_EQ(ChildNames(panel.ActiveScheme()), (std::vector<std::string>{"A", "B"}));

    // A value that its property refuses fails the load the same way.
    std::string bad = "document\n  object Scheme1: TVelaScheme\n    object A: TTestShape\n      Left = abc\n"
                      "    end\n  end\nend\n";
    EXPECT_FALSE(ErrorOf(panel, bad).empty());
    ExpectEmptyDocument(panel);
}

TEST_F(PanelLoad, NestingUpToTheBoundLoadsSavesAndFrees)
{
    // Schemes are level 1, so the deepest control sits kMaxNesting levels below the root.
    std::string doc = "document\n  object Layer1: TVelaLayer\n  end\n  object Scheme1: TVelaScheme\n";
    for (int i = 1; i < TVelaPanel::kMaxNesting; ++i)
        doc += "object D" + std::to_string(i) + ": TTestShape\nLayer = Layer1\n";
    for (int i = 0; i < TVelaPanel::kMaxNesting; ++i)
        doc += "end\n";
    doc += "end\n";
    ASSERT_TRUE(LoadText(panel, doc));
    TVelaControl* deepest = panel.FindControl("D255");
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->ChildCount(), 0);
    std::string saved = SaveText(panel);
    TVelaPanel copy;
    ASSERT_TRUE(LoadText(copy, saved));
    EXPECT_EQ(SaveText(copy), saved);
}

TEST_F(PanelLoad, MergeAddsSchemesAndLayersAndDropsLooseObjects)
{
    ASSERT_TRUE(LoadText(panel, kTwoBoxes));
    std::string second = "document Other\n"
                         "  object Back: TVelaLayer\n"
                         "  end\n"
                         "  object Page2: TVelaScheme\n"
                         "    object C: TTestShape\n"
                         "      Layer = Back\n"
                         "    end\n"
                         "  end\n"
                         "  object Loose: TTestShape\n"
                         "  end\n"
                         "end\n";
    ASSERT_TRUE(LoadText(panel, second, ldMerge));
    EXPECT_EQ(ChildNames(panel.Schemes()), (std::vector<std::string>{"Scheme1", "Page2"}));
    EXPECT_EQ(ChildNames(panel.Layers()), (std::vector<std::string>{"Layer1", "Back"}));
    TVelaControl* c = panel.FindControl("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Layer()->Name(), "Back");
    EXPECT_EQ(panel.FindControl("Loose"), nullptr);
    EXPECT_TRUE(panel.RootList().empty());
    EXPECT_EQ(panel.Schemes()->Name(), "Other");
}

TEST_F(PanelLoad, ClipboardSectionJoinsTheActiveSchemeAndBecomesTheSelection)
{
    ASSERT_TRUE(LoadText(panel, kTwoBoxes));
    TVelaControl* a = panel.FindControl("A");
    panel.Select(a);
    uint32_t idA = a->ID();
    std::string clip = "clipboard\n"
                       "  object P: TTestShape\n"
                       "    ID = " + std::to_string(idA) + "\n"  // taken: a new one is given
                       "  end\n"
                       "  object Q: TTestShape\n"
                       "    Layer = NoSuchLayer\n"
                       "  end\n"
                       "  object L: TVelaLayer\n"               // not pasted
                       "  end\n"
                       "end\n";
    ASSERT_TRUE(LoadText(panel, clip, ldClipboard));
    EXPECT_EQ(ChildNames(panel.ActiveScheme()), (std::vector<std::string>{"A", "B", "P", "Q"}));
    TVelaControl* p = panel.FindControl("P");
    EXPECT_NE(p->ID(), idA);
    EXPECT_NE(p->ID(), 0u);
    EXPECT_EQ(p->Layer(), panel.ActiveLayer());
    EXPECT_EQ(panel.Selection(), (std::vector<TVelaControl*>{p, panel.FindControl("Q")}));
    EXPECT_EQ(panel.Layers()->ChildCount(), 1);
    EXPECT_EQ(panel.LoadMode(), ldClipboard);
}

TEST_F(PanelLoad, CloningATemplateWithLoadControl)
{
    ASSERT_TRUE(LoadText(panel, kTwoBoxes));
    TVelaControl* a = panel.FindControl("A");
    a->SetHint("first\nsecond");
    TMemoryStream stream;
    auto filer = panel.CreateFiler(&stream, fpSaving, false);
    a->WriteToFiler(*filer);
    filer->Rewind();
    TVelaStatement header;
    ASSERT_TRUE(filer->ReadStatement(header));
    TVelaControl* clone = panel.LoadControl(*filer, panel.ActiveScheme(), header, false);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->ID(), a->ID());
    EXPECT_EQ(clone->Name(), "A");
    EXPECT_EQ(clone->Hint(), a->Hint());
    EXPECT_EQ(clone->Left(), 1000);
    EXPECT_EQ(clone->Layer(), a->Layer());
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 3);
    EXPECT_TRUE(panel.Selection().empty());  // mode 0 from the document load

    // Without a parent the clone is kept only when asked to, and then sits in the root list.
    filer->Rewind();
    ASSERT_TRUE(filer->ReadStatement(header));
    EXPECT_EQ(panel.LoadControl(*filer, nullptr, header, false), nullptr);
    filer->Rewind();
    ASSERT_TRUE(filer->ReadStatement(header));
    TVelaControl* orphan = panel.LoadControl(*filer, nullptr, header, true);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(panel.RootList(), (std::vector<TVelaControl*>{orphan}));
    EXPECT_EQ(panel.FindControlByID(orphan->ID()), orphan);
    orphan->Free();
    EXPECT_TRUE(panel.RootList().empty());
}

TEST_F(PanelLoad, IdentifiersAtTheEdges)
{
    // 0 means "no ID"; -1 and 4294967295 name the same 32-bit value; duplicates get fresh IDs.
    ASSERT_TRUE(LoadText(panel,
                         "document\n"
                         "  object Layer1: TVelaLayer\n"
                         "  end\n"
                         "  object Scheme1: TVelaScheme\n"
                         "    object Zero: TTestShape\n      ID = 0\n    end\n"
                         "    object Max: TTestShape\n      ID = 4294967295\n    end\n"
                         "    object Minus: TTestShape\n      ID = -1\n    end\n"
                         "    object Big: TTestShape\n      ID = 2147483648\n    end\n"
                         "    object Twice: TTestShape\n      ID = 2147483648\n    end\n"
                         "  end\n"
                         "end\n"));
    auto id = [&](const char* n) { return panel.FindControl(n)->ID(); };
    EXPECT_EQ(id("Zero"), 0u);
    EXPECT_EQ(id("Max"), 4294967295u);
    EXPECT_NE(id("Minus"), 4294967295u);
    EXPECT_EQ(id("Big"), 2147483648u);
    EXPECT_NE(id("Twice"), 2147483648u);
    EXPECT_EQ(panel.FindControlByID(4294967295u), panel.FindControl("Max"));
    EXPECT_EQ(panel.FindControlByID(0), nullptr);
    std::string saved = SaveText(panel);
    TVelaPanel copy;
    ASSERT_TRUE(LoadText(copy, saved));
    EXPECT_EQ(SaveText(copy), saved);
    // Freeing them all gives every ID back.
    panel.NewDocument();
    for (uint32_t v : {4294967295u, 2147483648u})
        EXPECT_FALSE(panel.IdPool().Used(int32_t(v)));
}

TEST_F(PanelLoad, AMisplacedSchemeDoesNotStayActive)
{
    // The scheme inside the layer's block is created there, becomes the default and thereby
    // active, and is refused; the document must not keep it as its active scheme.
    ASSERT_TRUE(LoadText(panel,
                         "document\n"
                         "  object L: TVelaLayer\n"
                         "  x\n"
                         "  object S: TVelaScheme\n"
                         "  end\n"
                         "end\n"));
    ASSERT_EQ(panel.Schemes()->ChildCount(), 1);
    EXPECT_EQ(panel.ActiveScheme(), panel.Schemes()->Children(0));
    EXPECT_EQ(ChildNames(panel.Layers()), (std::vector<std::string>{"L"}));
    std::string saved = SaveText(panel);
    TVelaPanel again;
    ASSERT_TRUE(LoadText(again, saved));
    EXPECT_EQ(SaveText(again), saved);
}

TEST_F(PanelLoad, ValuesLoadAlikeWhetherOrNotAnyoneListens)
{
    // With nothing listening, loaded values are not announced one by one (the hooks only note
    // them); with an event set they are. What the document becomes
    // must not differ: sizes mended, IDs renumbered, read-only values kept, the selection kept
    // in step, the view and the modified flag told.
    const std::string doc = "document\n"
                            "  object Layer1: TVelaLayer\n  end\n"
                            "  object Scheme1: TVelaScheme\n"
                            "    object A: TTestShape\n      ID = 7\n      Left = 10\n      Width = 0\n"
                            "      Height = -5\n      Layer = Layer1\n      Hint = (\n        'one'\n"
                            "        'two' )\n      Tag = 3\n      Transparency = 40\n    end\n"
                            "    object B: TTestShape\n      ID = 7\n      Top = 20\n"
                            "      Hint = (\n        'gone' )\n      Hint = (\n      )\n    end\n"
                            "    object C: TPinnedTopShape\n      Left = 30\n      Top = 20\n    end\n"
                            "  end\n"
                            "end\n";
    TVelaPanel quiet, heard;
    int bounds = 0, changed = 0;
    heard.OnNotify = [&](TVelaPanel*, TVelaControl* c, TVelaNotify k) {
        if (c && c->Name() == "A" && k == nkBoundsChanged)
            ++bounds;
    };
    heard.OnPropChanged = [&](TVelaControl*, TCustomProp*) { ++changed; };
    for (TVelaPanel* p : {&quiet, &heard}) {
        uint64_t epoch = p->PaintBoundsEpoch();
        ASSERT_TRUE(LoadText(*p, doc));
        TVelaControl* a = p->FindControl("A");
        EXPECT_EQ(a->Width(), 1);
        EXPECT_EQ(a->Height(), 1);
        EXPECT_EQ(a->Left(), 10);
        EXPECT_EQ(a->ID(), 7u);
        EXPECT_NE(p->FindControl("B")->ID(), 7u);
        EXPECT_EQ(a->Layer(), p->Layers()->Children(0));
        EXPECT_EQ(a->Hint(), "one\r\ntwo");
        EXPECT_EQ(a->Tag(), 3);
        EXPECT_EQ(a->Transparency(), 40);
        EXPECT_EQ(p->FindControl("B")->Top(), 20);
        EXPECT_EQ(p->FindControl("B")->Hint(), "");  // an empty list empties
        EXPECT_EQ(p->FindControl("C")->Left(), 30);
        EXPECT_EQ(p->FindControl("C")->Top(), 0);
        EXPECT_GT(p->PaintBoundsEpoch(), epoch);  // the paint indexes are built anew
        // A clipboard section marks the document changed either way.
        ASSERT_TRUE(LoadText(*p, "clipboard\n  object C: TTestShape\n    Left = 5\n  end\nend\n", ldClipboard));
        EXPECT_TRUE(p->Modified());
        // The pasted control is selected; read again as no longer selectable, it leaves the selection.
        ASSERT_EQ(p->Selection().size(), 1u);
        TVelaControl* pasted = p->Selection().front();
        TMemoryStream again(std::string("  Selectable = False\n  Width = -3\nend\n"));
        TVelaFiler filer(&again);
        pasted->ReadFromFiler(filer);
        EXPECT_FALSE(pasted->Selectable());
        EXPECT_TRUE(p->Selection().empty());
        EXPECT_EQ(pasted->Width(), 1);
    }
    EXPECT_EQ(SaveText(quiet), SaveText(heard));
    // Left, and Width and Height once each: as mended to 1 (a size below 1 is not announced).
    EXPECT_EQ(bounds, 3);
    EXPECT_GT(changed, 0);
}

TEST_F(PanelLoad, LayersAndStartValuesLoadAlikeWhetherOrNotAnyoneListens)
{
    // Unheard, a layer that is there already is taken as its line is read; heard, every layer
    // waits for the end of the load. Both must end alike: a layer defined after its control, an
    // unknown name (the active layer), several names in one block (the first stands), a child
    // with a layer of its own, and a control read again with a layer already.
    const std::string doc = "document\n"
                            "  object Layer1: TVelaLayer\n  end\n"
                            "  object Layer2: TVelaLayer\n  end\n"
                            "  object Scheme1: TVelaScheme\n"
                            "    object Known: TTestShape\n      Layer = Layer2\n    end\n"
                            "    object Later: TTestShape\n      Layer = Layer3\n    end\n"
                            "    object Unknown: TTestShape\n      Layer = Nowhere\n    end\n"
                            "    object Twice: TTestShape\n      Layer = Layer2\n      Layer = Layer1\n    end\n"
                            "    object LaterFirst: TTestShape\n      Layer = Layer3\n      Layer = Layer2\n    end\n"
                            "    object Parent: TTestShape\n      Layer = Layer2\n"
                            "      object Child: TTestShape\n        Layer = Layer1\n      end\n"
                            "    end\n"
                            "  end\n"
                            "  object Layer3: TVelaLayer\n  end\n"
                            "end\n";
    // A layer that fixes values must not refuse the values read after the control's Layer line.
    const std::string fixedDoc = "document\n"
                                 "  object Locked: TVelaLayer\n    ReadOnly = True\n  end\n"
                                 "  object Pinned: TVelaLayer\n    Moveable = False\n    Resizable = False\n  end\n"
                                 "  object Scheme1: TVelaScheme\n"
                                 "    object OnLocked: TTestShape\n      Layer = Locked\n      Left = 7000\n"
                                 "      Top = 8000\n      Width = 2600\n    end\n"
                                 "    object OnPinned: TTestShape\n      Height = 900\n      Layer = Pinned\n"
                                 "      Left = 7000\n      Top = 8000\n      Width = 2600\n    end\n"
                                 "  end\n"
                                 "end\n";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Known", "Layer2"}, {"Later", "Layer3"},      {"Unknown", "Layer1"},
        {"Twice", "Layer2"}, {"LaterFirst", "Layer3"}, {"Parent", "Layer2"}, {"Child", "Layer1"}};
    TVelaPanel quiet, heard;
    heard.OnPropChanged = [](TVelaControl*, TCustomProp*) {};
    for (TVelaPanel* p : {&quiet, &heard}) {
        SCOPED_TRACE(p == &quiet ? "quiet" : "heard");
        ASSERT_TRUE(LoadText(*p, doc));
        for (const auto& [name, layer] : expected) {
            TVelaControl* c = p->FindControl(name);
            ASSERT_NE(c, nullptr) << name;
            ASSERT_NE(c->Layer(), nullptr) << name;
            EXPECT_EQ(c->Layer()->Name(), layer) << name;
            EXPECT_TRUE(c->ShowHint()) << name;
            EXPECT_TRUE(c->Selectable()) << name;
        }
        // Read again into a control that has a layer: the new name applies.
        TVelaControl* known = p->FindControl("Known");
        TMemoryStream in(std::string("  Layer = Layer1\nend\n"));
        TVelaFiler filer(&in);
        known->ReadFromFiler(filer);
        EXPECT_EQ(known->Layer()->Name(), "Layer1");
    }
    EXPECT_EQ(SaveText(quiet), SaveText(heard));
    for (TVelaPanel* p : {&quiet, &heard}) {
        SCOPED_TRACE(p == &quiet ? "quiet, fixed layers" : "heard, fixed layers");
        ASSERT_TRUE(LoadText(*p, fixedDoc));
        for (const char* name : {"OnLocked", "OnPinned"}) {
            TVelaControl* c = p->FindControl(name);
            ASSERT_NE(c, nullptr) << name;
            ASSERT_NE(c->Layer(), nullptr) << name;
            EXPECT_EQ(c->Layer()->Name(), std::string(name).substr(2)) << name;
            EXPECT_EQ(c->DocRect(), (TRect{7000, 8000, 9600, c->Height() + 8000})) << name;
        }
        EXPECT_EQ(p->FindControl("OnPinned")->Height(), 900);
    }
    EXPECT_EQ(SaveText(quiet), SaveText(heard));
}

TEST_F(PanelLoad, ADeferredValueThatCannotApplyFailsTheLoadCleanly)
{
    // A layer given as a list is queued like any layer name and fails only when the queue is
    // applied at the end of the load: that error is the load's, in every mode, and the panel
    // goes on working.
    const std::string bad = "    object A: TTestShape\n      Layer = (\n        'Layer1' )\n    end\n";
    const std::string doc = "document\n  object Layer1: TVelaLayer\n  end\n  object Scheme1: TVelaScheme\n" + bad +
                            "  end\nend\n";
    EXPECT_NE(ErrorOf(panel, doc), "");
    ExpectEmptyDocument(panel);
    EXPECT_NE(ErrorOf(panel, "clipboard\n" + bad.substr(2) + "end\n", ldClipboard), "");
    EXPECT_FALSE(panel.IsLoading());
    EXPECT_EQ(panel.RefList().Count(), 0);
    ASSERT_TRUE(LoadText(panel, kTwoBoxes));
    EXPECT_EQ(panel.FindControl("A")->Left(), 1000);
}
