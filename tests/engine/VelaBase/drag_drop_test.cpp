// Drag and drop between panels: the drag group follows the mouse in the target and leaves it
// again, a drop makes new controls with IDs as one undo step, a target that cannot take controls
// refuses, binary documents drag as well as text ones, and an automatic drag deletes its controls
// from the source only once they were dropped.
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelClipboard.h"
#include "platform/Clipboard.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaProps/BrushProp.h"
#include "platform/Streams.h"
#include "platform/SyntheticInput.h"

#include <gtest/gtest.h>

namespace {

struct Pair {
    TVelaPanel source{"Source"};
    TVelaPanel target{"Target"};
    TVelaBox* a;
    TVelaBox* b;
    Pair()
    {
        for (TVelaPanel* p : {&source, &target}) {
            p->SetClientRect({0, 0, 400, 300});
            p->SetDocWidth(400000);
            p->SetDocHeight(300000);
        }
        a = source.CreateControl<TVelaBox>(10000, 10000, 20000, 20000);
        b = source.CreateControl<TVelaBox>(50000, 30000, 20000, 20000);
        a->SetName("A");
        b->SetName("B");
        source.Select(a);
        source.Select(b);
        target.History()->SetActive(true);
    }
    int TargetCount() { return target.ActiveScheme()->ChildCount(); }
};

}  // namespace

TEST(DragDrop, ADropMakesNewControlsAsOneStep)
{
    Pair p;
    const int before = p.TargetCount();
    {
        std::unique_ptr<TVelaDragObject> drag = p.source.DragDrop().StartDrag(false);
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(drag->Control()->Name(), "DragGroup");
        EXPECT_EQ(drag->Control()->ChildCount(), 2);
        EXPECT_TRUE(p.target.DragDrop().DragOver(drag.get(), 100, 100, dsDragEnter));
        EXPECT_EQ(p.TargetCount(), before + 1);
        ASSERT_EQ(p.target.Selection().size(), 1u);
        EXPECT_EQ(p.target.Selection().front(), drag->Control());
        EXPECT_TRUE(p.target.DragDrop().DragOver(drag.get(), 150, 120, dsDragMove));
        EXPECT_EQ(p.target.History()->ActionCount(), 0);  // the group's visit records nothing
        EXPECT_TRUE(p.target.DragDrop().DragDrop(drag.get(), 150, 120));
    }
    ASSERT_EQ(p.TargetCount(), before + 2);
    ASSERT_EQ(p.target.Selection().size(), 2u);
    for (TVelaControl* c : p.target.Selection()) {
        EXPECT_NE(c->ID(), 0u);
        EXPECT_EQ(c->Parent(), p.target.ActiveScheme());
    }
    EXPECT_EQ(p.target.History()->ActionCount(), 1);
    EXPECT_EQ(p.target.History()->UndoCaption(), "Create control(s)");
    // The source keeps its controls: this drag was the application's, not a move.
    EXPECT_EQ(p.source.ActiveScheme()->ChildCount(), 2);
    p.target.History()->Undo();
    EXPECT_EQ(p.TargetCount(), before);
    p.target.History()->Redo();
    EXPECT_EQ(p.TargetCount(), before + 2);
}

TEST(DragDrop, LeavingOrCancellingLeavesTheTargetAsItWas)
{
    Pair p;
    const int before = p.TargetCount();
    {
        std::unique_ptr<TVelaDragObject> drag = p.source.DragDrop().StartDrag(false);
        p.target.DragDrop().DragOver(drag.get(), 100, 100, dsDragEnter);
        p.target.DragDrop().DragOver(drag.get(), 100, 100, dsDragLeave);
        EXPECT_EQ(p.TargetCount(), before);
        EXPECT_TRUE(p.target.Selection().empty());
        EXPECT_EQ(p.target.DragDrop().Current(), nullptr);
        // Back in, then the drag ends without a drop.
        p.target.DragDrop().DragOver(drag.get(), 120, 100, dsDragEnter);
        EXPECT_EQ(p.TargetCount(), before + 1);
    }
    EXPECT_EQ(p.TargetCount(), before);
    EXPECT_EQ(p.target.DragDrop().Current(), nullptr);
    EXPECT_EQ(p.target.History()->ActionCount(), 0);
}

TEST(DragDrop, ATargetThatCannotTakeControlsRefuses)
{
    Pair p;
    p.target.ActiveLayer()->SetReadOnly(true);
    std::unique_ptr<TVelaDragObject> drag = p.source.DragDrop().StartDrag(false);
    const int before = p.TargetCount();
    EXPECT_FALSE(p.target.DragDrop().DragOver(drag.get(), 100, 100, dsDragEnter));
    EXPECT_FALSE(p.target.DragDrop().DragDrop(drag.get(), 100, 100));
    EXPECT_EQ(p.TargetCount(), before);
    p.target.ActiveLayer()->SetReadOnly(false);
    p.target.ActiveLayer()->SetVisible(false);
    EXPECT_FALSE(p.target.DragDrop().DragDrop(drag.get(), 100, 100));
    EXPECT_EQ(p.TargetCount(), before);
}

TEST(DragDrop, ABinaryDocumentDragsInTheTextForm)
{
    Pair p;
    // The source read from its binary form saves binary from then on; the drag still works.
    TMemoryStream stream;
    p.source.SaveAsBinary = true;
    {
        auto w = p.source.CreateFiler(&stream, fpSaving, true);
        p.source.SaveToFiler(*w, false);
    }
    TMemoryStream in(stream.Data());
    auto r = p.source.CreateFiler(&in, fpLoading, true);
    ASSERT_TRUE(p.source.LoadFromFiler(*r, ldDocument));
    ASSERT_TRUE(p.source.SaveAsBinary);
    p.source.Select(p.source.FindControl("A"));
    p.source.Select(p.source.FindControl("B"));
    std::unique_ptr<TVelaDragObject> drag = p.source.DragDrop().StartDrag(false);
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(drag->Control()->ChildCount(), 2);
    EXPECT_EQ(drag->Control()->Children(1)->Name(), "B");
    EXPECT_TRUE(p.source.SaveAsBinary);
    EXPECT_TRUE(p.target.DragDrop().DragDrop(drag.get(), 100, 100));
    EXPECT_EQ(p.target.Selection().size(), 2u);
}

TEST(DragDrop, AnAutomaticDragDeletesOnlyWhatWasDropped)
{
    Pair p;
    {
        std::unique_ptr<TVelaDragObject> drag = p.source.DragDrop().StartDrag(true);
        p.target.DragDrop().DragOver(drag.get(), 100, 100, dsDragEnter);
        p.target.DragDrop().DragOver(drag.get(), 100, 100, dsDragLeave);
    }
    p.source.DragDrop().EndDrag(false);  // cancelled: nothing lost
    EXPECT_EQ(p.source.ActiveScheme()->ChildCount(), 2);
    {
        std::unique_ptr<TVelaDragObject> drag = p.source.DragDrop().StartDrag(true);
        EXPECT_TRUE(p.target.DragDrop().DragDrop(drag.get(), 100, 100));
    }
    p.source.DragDrop().EndDrag(true);
    EXPECT_EQ(p.source.ActiveScheme()->ChildCount(), 0);
    EXPECT_EQ(p.target.Selection().size(), 2u);
}

TEST(DragDrop, AMoveThatLeavesTheWindowDragsTheSelection)
{
    Pair p;
    p.source.CreateWindowIn(nullptr);
    p.source.SetClientSize(400, 300);
    p.source.EditingEnabled = true;
    p.source.AutoDragEnabled = true;
    p.a->Brush()->SetColor(clYellow);
    std::unique_ptr<TVelaDragObject> started;
    int starts = 0;
    p.source.OnDragStart = [&](TVelaPanel*, std::unique_ptr<TVelaDragObject> object) {
        ++starts;
        started = std::move(object);
    };
    p.source.UnselectAll();
    const TPoint at = p.source.DocToClient({20000, 20000});
    SendMouseMove(p.source, at.X, at.Y);
    SendMousePress(p.source, at.X, at.Y);
    SendMouseMove(p.source, at.X - 5, at.Y, ssLeft);
    EXPECT_EQ(starts, 0);
    SendMouseMove(p.source, -10, at.Y, ssLeft);
    ASSERT_EQ(starts, 1);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->Control()->ChildCount(), 1);
    // Until the drop the source keeps what it drags.
    EXPECT_EQ(p.source.ActiveScheme()->ChildCount(), 2);
    EXPECT_TRUE(p.target.DragDrop().DragDrop(started.get(), 50, 50));
    started.reset();
    p.source.DragDrop().EndDrag(true);
    SendMouseRelease(p.source, -10, at.Y);
    EXPECT_EQ(p.source.ActiveScheme()->ChildCount(), 1);
    EXPECT_EQ(p.source.FindControl("A"), nullptr);
    EXPECT_NE(p.target.FindControl("A"), nullptr);
}

namespace {

// Two panel windows with the drag run through the window system's drag entry points.
struct Windows : Pair {
    Windows()
    {
        for (TVelaPanel* w : {&source, &target}) {
            w->CreateWindowIn(nullptr);
            w->SetClientSize(400, 300);
            w->EditingEnabled = true;
        }
        source.AutoDragEnabled = true;
        source.History()->SetActive(true);
        a->Brush()->SetColor(clYellow);
        b->Brush()->SetColor(clAqua);
        source.UnselectAll();
    }
    ~Windows() { SetSyntheticDragDriver({}); }
    // Presses on A and moves the mouse out of the source's window, which starts the drag.
    void DragAOut()
    {
        const TPoint at = source.DocToClient({20000, 20000});
        SendMouseMove(source, at.X, at.Y);
        SendMousePress(source, at.X, at.Y);
        SendMouseMove(source, at.X - 5, at.Y, ssLeft);
        SendMouseMove(source, -10, at.Y, ssLeft);
    }
};

}  // namespace

TEST(DragDropWindows, AMouseDragOutOfOnePanelDropsIntoTheOther)
{
    Windows w;
    const int before = w.TargetCount();
    int drags = 0;
    SetSyntheticDragDriver([&] {
        ++drags;
        // Over the target the group follows the mouse, selected and recorded nowhere.
        EXPECT_TRUE(SendDragMove(w.target, 50, 50));
        EXPECT_TRUE(SendDragMove(w.target, 80, 60));
        EXPECT_EQ(w.TargetCount(), before + 1);
        EXPECT_EQ(w.target.Selection().size(), 1u);
        EXPECT_EQ(w.target.History()->ActionCount(), 0);
        // Back over the source, where it came from, and out of the target again.
        EXPECT_TRUE(SendDragMove(w.source, 200, 200));
        EXPECT_EQ(w.TargetCount(), before);
        EXPECT_EQ(w.source.ActiveScheme()->ChildCount(), 3);
        return SendDragDrop(w.target, 90, 70);
    });
    w.DragAOut();
    ASSERT_EQ(drags, 1);
    // The drag ended the gesture: the source is back in its base mode, A moved out of it.
    EXPECT_EQ(w.source.Interaction().ToolMode(), tmSelect);
    EXPECT_EQ(w.source.FindControl("A"), nullptr);
    EXPECT_NE(w.source.FindControl("B"), nullptr);
    TVelaControl* a = w.target.FindControl("A");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->ID(), 0u);
    EXPECT_EQ(w.target.History()->UndoCaption(), "Create control(s)");
    // Where it was dropped: the point grabbed lies under the drop.
    const TPoint grabbed = w.target.ClientToDoc({90, 70});
    EXPECT_TRUE(PtInRect(a->DocRect(), grabbed));
    SendMouseRelease(w.source, -10, 10);
    EXPECT_EQ(w.source.Interaction().ToolMode(), tmSelect);
    // The source's deletion is a step of its own, after the move: undo brings A back.
    w.source.History()->Undo();
    EXPECT_NE(w.source.FindControl("A"), nullptr);
}

TEST(DragDropWindows, ACancelledOrRefusedDragLosesNothing)
{
    Windows w;
    const int before = w.TargetCount();
    int drags = 0;
    SetSyntheticDragDriver([&] {
        ++drags;
        EXPECT_TRUE(SendDragMove(w.target, 50, 50));
        return false;  // Escape over the target
    });
    w.DragAOut();
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(w.TargetCount(), before);
    EXPECT_EQ(w.source.ActiveScheme()->ChildCount(), 2);
    EXPECT_NE(w.source.FindControl("A"), nullptr);
    SendMouseRelease(w.source, -10, 10);

    // A moved out with the mouse: this drag is the application's own, of the selection.
    w.target.ActiveLayer()->SetReadOnly(true);
    w.source.UnselectAll();
    w.source.Select(w.source.FindControl("A"));
    SetSyntheticDragDriver([&] {
        ++drags;
        EXPECT_FALSE(SendDragMove(w.target, 50, 50));
        EXPECT_FALSE(SendDragMove(w.target, 60, 50));
        return SendDragDrop(w.target, 60, 50);
    });
    EXPECT_FALSE(w.source.DragDrop().RunDrag(true));
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(w.TargetCount(), before);
    EXPECT_NE(w.source.FindControl("A"), nullptr);
}

TEST(DragDropWindows, ADragFromAnotherProgramBringsItsControlsInTheTextForm)
{
    Windows w;
    // What another program's drag carries: the clipboard's block, no object of ours.
    w.source.Select(w.a);
    w.source.Select(w.b);
    std::unique_ptr<TVelaDragObject> made = w.source.DragDrop().CreateDragObject(nullptr, false, true, "x");
    TDragData data;
    data.Blocks.emplace_back(VelartControlsFormat(), made->Text());
    made.reset();
    const int before = w.TargetCount();
    BeginForeignDrag(data);
    EXPECT_TRUE(SendDragMove(w.target, 100, 100));
    EXPECT_EQ(w.TargetCount(), before + 1);
    SendDragLeave();
    EXPECT_EQ(w.TargetCount(), before);
    EXPECT_TRUE(SendDragDrop(w.target, 200, 150));
    EndForeignDrag();
    ASSERT_NE(w.target.FindControl("A"), nullptr);
    ASSERT_NE(w.target.FindControl("B"), nullptr);
    EXPECT_EQ(w.target.Selection().size(), 2u);
    EXPECT_EQ(w.target.History()->UndoCaption(), "Create control(s)");
    // Other data is left to whoever else takes it.
    BeginForeignDrag(TDragData{{{RegisterClipboardFormat("Something else"), "abc"}}});
    EXPECT_FALSE(SendDragMove(w.target, 100, 100));
    EndForeignDrag();
    EXPECT_EQ(w.TargetCount(), before + 2);
}
