// Duplicating a control with its subtree through the document format.
#include "PanelTestUtil.h"

#include "VelaFormat/Filer.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// A shape whose copies cannot be read back.
class TUncopiableShape : public TTestShape {
public:
    const char* ClassName() const override { return "TUncopiableShape"; }
    static void Register() { RegisterControlClass<TUncopiableShape>("TUncopiableShape"); }
    void ReadFromFiler(TVelaFiler& filer) override
    {
        // The base class reads the block first, so the copy already exists and is filled in when
        // the exception comes. The failure test needs this late point, because there is then
        // something to clean up.
        TTestShape::ReadFromFiler(filer);
        throw Exception("no copies");
    }

protected:
    friend class TVelaControl;
    using TTestShape::TTestShape;
};

// A shape of a class the registry does not know.
class TUnregisteredShape : public TTestShape {
public:
    // SetUp registers the other two classes but not this one. CreateControl can still make an
    // instance, as it is given the type itself and not a name to look up.
    const char* ClassName() const override { return "TUnregisteredShape"; }

protected:
    friend class TVelaControl;
    using TTestShape::TTestShape;
};

class PanelDuplicate : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTestShape::Register();
        TUncopiableShape::Register();
        frame = panel.CreateControl<TTestShape>(10000, 20000, 30000, 40000);
        frame->SetName("Frame");
        frame->SetHint("outer");
        // CreateControl places a control in the active scheme, and SetParent then moves it under
        // frame. Frame therefore stays the scheme's only child, which the child counts in the
        // failure test rely on.
        auto* a = panel.CreateControl<TTestShape>(1000, 1000, 5000, 5000);
        a->SetName("A");
        a->SetParent(frame);
        auto* b = panel.CreateControl<TTestShape>(2000, 3000, 4000, 5000);
        b->SetName("B");
        b->Points = {1, 2, 3};
        b->SetParent(frame);
    }

    // The control's block without its ID lines: what a copy must repeat.
    static std::string BlockWithoutIds(TVelaControl* c)
    {
        TMemoryStream stream;
        TVelaFiler filer(&stream);
        c->WriteToFiler(filer);
        filer.SetBinary(false);
        // The pattern takes the indentation and line end along with the number, so "    ID = 12"
        // disappears as a whole line. Every match is replaced, so the IDs of nested children go
        // too.
        return std::regex_replace(stream.Data(), std::regex(" *ID = [0-9]+\r?\n"), "");
    }

    // The walk includes root itself, and pass carries its position from one step to the next.
    // Equal IDs collapse in the set, so a size of 3 for Frame, A and B also proves that the three
    // differ.
    static std::set<uint32_t> SubtreeIds(TVelaControl* root)
    {
        std::set<uint32_t> ids;
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
            ids.insert(c->ID());
        return ids;
    }

    // Probes the pool from 1 to 99, so two calls can be compared to see whether an ID was taken or
    // given back in between.
    std::set<int32_t> UsedIds() const
    {
        std::set<int32_t> used;
        for (int32_t i = 1; i < 100; ++i)
            if (panel.IdPool().Used(i))
                used.insert(i);
        return used;
    }

    TVelaPanel panel;
    TVelaControl* frame = nullptr;
};

}  // namespace

TEST_F(PanelDuplicate, TheCopyRepeatsTheSubtreeUnderNewIds)
{
    // A paste before must not make the copy selected.
    ASSERT_TRUE(LoadText(panel, "clipboard\nend\n", ldClipboard));
    // Both snapshots are taken before the copy is made, so the source can later be checked against
    // its earlier state.
    const std::string before = BlockWithoutIds(frame);
    const std::set<uint32_t> sourceIds = SubtreeIds(frame);

    TVelaControl* copy = panel.DuplicateControl(frame);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, frame);
    EXPECT_EQ(copy->Parent(), panel.ActiveScheme());
    EXPECT_EQ(copy->Name(), "Frame");
    EXPECT_EQ(ChildNames(copy), (std::vector<std::string>{"A", "B"}));
    // Children keep their order, so index 1 is B, the one given Points in SetUp.
    EXPECT_EQ(static_cast<TTestShape*>(copy->Children(1))->Points, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(BlockWithoutIds(copy), before);
    EXPECT_EQ(BlockWithoutIds(frame), before);  // the source is unchanged
    EXPECT_EQ(SubtreeIds(frame), sourceIds);

    std::set<uint32_t> copyIds = SubtreeIds(copy);
    EXPECT_EQ(copyIds.size(), 3u);
    EXPECT_EQ(copyIds.count(0), 0u);
    for (uint32_t id : copyIds) {
        EXPECT_EQ(sourceIds.count(id), 0u) << id;
        EXPECT_NE(panel.FindControlByID(id), nullptr) << id;
    }
    EXPECT_TRUE(panel.Selection().empty());
    // Controls without a parent sit in the root list, so an entry here would mean that the copy
    // was never attached.
    EXPECT_TRUE(panel.RootList().empty());
}

TEST_F(PanelDuplicate, TheCopyLandsInTheGivenParentOnTheGivenLayer)
{
    TVelaLayer* second = panel.Layers()->NewLayer();
    auto* holder = panel.CreateControl<TTestShape>(0, 0, 1000, 1000);
    TVelaControl* copy = panel.DuplicateControl(frame->Children(0), holder, second);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), holder);
    EXPECT_EQ(copy->Layer(), second);
    EXPECT_EQ(copy->Name(), "A");
    EXPECT_EQ(frame->ChildCount(), 2);

    // A detached source has no scheme: its copy goes to the active scheme and layer.
    frame->SetParent(nullptr);
    copy = panel.DuplicateControl(frame);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), panel.ActiveScheme());
    EXPECT_EQ(copy->Layer(), panel.ActiveLayer());
    EXPECT_EQ(copy->Children(0)->Layer(), panel.ActiveLayer());
    // The copy must outlive its source: it is itself the source of the last call below.
    frame->Free();

    TVelaPanel other;
    // A parent that belongs to another panel is refused with an exception.
    EXPECT_THROW(panel.DuplicateControl(copy, other.ActiveScheme()), Exception);
}

TEST_F(PanelDuplicate, ACopyThatFailsLeavesNothingBehind)
{
    // This becomes frame's last child, after A and B, so the copy is partly built when reading it
    // throws.
    auto* bad = panel.CreateControl<TUncopiableShape>(0, 0, 1000, 1000);
    bad->SetParent(frame);
    const std::set<int32_t> used = UsedIds();
    const int controls = int(SubtreeIds(panel.Schemes()).size());

    EXPECT_THROW(panel.DuplicateControl(frame), Exception);
    // Only frame is counted, since bad was moved under it.
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 1);
    EXPECT_EQ(int(SubtreeIds(panel.Schemes()).size()), controls);
    // IDs handed to the partial copy must be back in the pool.
    EXPECT_EQ(UsedIds(), used);
    EXPECT_TRUE(panel.RootList().empty());

    // A class the format cannot carry gives no copy.
    auto* stranger = panel.CreateControl<TUnregisteredShape>(0, 0, 1000, 1000);
    EXPECT_EQ(panel.DuplicateControl(stranger), nullptr);
    // The two are frame and stranger itself.
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 2);
}
