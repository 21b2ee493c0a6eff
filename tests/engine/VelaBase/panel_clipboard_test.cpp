// Copying and pasting controls through the clipboard, and what other content does.
#include "PanelTestUtil.h"

#include "VelaBase/PanelClipboard.h"
#include "VelaControls/Text.h"
#include "platform/Clipboard.h"
#include "platform/SysUtils.h"
#include "platform/Graphics.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The clipboard and the paste hooks outlive a single test, so they are reset around each one. The
// shape class is registered because pasting creates controls from the class name in the text.
class PanelClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTestShape::Register();
        Clipboard().Clear();
    }
    void TearDown() override
    {
        // Hooks left in place would also serve the pastes of later tests.
        SetPasteHooks(nullptr, nullptr);
        Clipboard().Clear();
    }
    TVelaPanel panel;
};

// Stand-ins for the picture and text shapes: plain controls sized like their content.
int g_pictures = 0;
// Counts the call before looking at the graphic, so g_pictures shows whether the hook was reached
// even when it returns null. A pixel becomes 1000 units, so a 2 x 2 bitmap gives a 2000 x 2000
// control.
TVelaControl* MakePicture(TVelaPanel* panel, const TPicture& picture)
{
    ++g_pictures;
    if (!picture.Graphic())
        return nullptr;
    return panel->CreateControl<TTestShape>(0, 0, picture.Graphic()->Width() * 1000,
                                            picture.Graphic()->Height() * 1000);
}
TVelaControl* MakeText(TVelaPanel* panel, const std::string& text)
{
    auto* c = panel->CreateControl<TTestShape>(0, 0, 40000, 10000);
    // The hint carries the text, so a test can see what the hook was given.
    c->SetHint(text);
    return c;
}

// A 2 x 2 bitmap in the form the bitmap class reads.
std::string SmallBitmap()
{
    TBitmap bmp(2, 2);
    TMemoryStream s;
    bmp.SaveToStream(s);
    return s.Data();
}

}  // namespace

TEST_F(PanelClipboard, FormatIsRegisteredOncePerProcess)
{
    uint16_t f = VelartControlsFormat();
    // Windows gives registered formats numbers from 0xC000 up, apart from the predefined ones.
    EXPECT_GE(f, 0xC000);
    EXPECT_EQ(RegisterClipboardFormat("Velart controls"), f);
    EXPECT_EQ(RegisterClipboardFormat("VELART CONTROLS"), f);  // names compare without case
    EXPECT_EQ(ClipboardFormatName(f), "Velart controls");
    EXPECT_NE(RegisterClipboardFormat("Something else"), f);
}

TEST_F(PanelClipboard, CopiedControlsPasteIntoTheActiveSchemeAndAreSelected)
{
    auto* a = panel.CreateControl<TTestShape>(1000, 2000, 3000, 4000);
    a->SetName("A");
    EXPECT_FALSE(panel.CanPaste(true));
    EXPECT_FALSE(panel.CopyToClipboard());  // nothing selected
    panel.Select(a);
    ASSERT_TRUE(panel.CopyToClipboard());
    EXPECT_TRUE(panel.CanPaste(true));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(Clipboard().GetData(VelartControlsFormat()).rfind("clipboard\r\n  object A: TTestShape\r\n", 0), 0u);

    TVelaPanel other;
    other.Paste(true);
    ASSERT_EQ(other.ActiveScheme()->ChildCount(), 1);
    TVelaControl* b = other.ActiveScheme()->Children(0);
    EXPECT_EQ(b->Name(), "A");
    EXPECT_EQ(b->DocRect(), a->DocRect());
    EXPECT_EQ(b->Layer(), other.ActiveLayer());  // the layer name is looked up, then defaulted
    EXPECT_EQ(other.Selection(), (std::vector<TVelaControl*>{b}));
    EXPECT_TRUE(other.Modified());

    // Pasting into the same panel again: the copy gets a fresh ID.
    panel.Paste(false);
    ASSERT_EQ(panel.ActiveScheme()->ChildCount(), 2);
    // The original still holds its ID in this panel, so the copy cannot keep the one it was copied
    // with.
    EXPECT_NE(panel.ActiveScheme()->Children(1)->ID(), a->ID());
    EXPECT_EQ(panel.Selection(), (std::vector<TVelaControl*>{panel.ActiveScheme()->Children(1)}));
}

TEST_F(PanelClipboard, ForeignClipboardSectionsThatFailLeaveWhatWasRead)
{
    std::string clip = "clipboard\r\n  object Ok: TTestShape\r\n  end\r\n  object Bad: TTestShape\r\n    Left = x\r\n"
                       "  end\r\nend\r\n";
    Clipboard().SetData(VelartControlsFormat(), clip);
    // Left = x is not a number, so reading stops inside the second object. The first was already
    // complete and stays, while the broken one does not remain among the children.
    EXPECT_THROW(panel.Paste(true), Exception);
    EXPECT_EQ(ChildNames(panel.ActiveScheme()), (std::vector<std::string>{"Ok"}));
    Clipboard().SetData(VelartControlsFormat(), "not a section");
    EXPECT_THROW(panel.Paste(true), Exception);
    EXPECT_EQ(panel.Schemes()->ChildCount(), 1);
}

TEST_F(PanelClipboard, TextAndPicturesGoThroughTheShapeHooks)
{
    panel.SetClientRect({0, 0, 200, 100});
    Clipboard().SetText("hello");
    EXPECT_FALSE(panel.CanPaste(true));
    EXPECT_TRUE(panel.CanPaste(false));
    panel.Paste(false);  // a text control, sized to its text and centred
    ASSERT_EQ(panel.ActiveScheme()->ChildCount(), 1);
    auto* pasted = dynamic_cast<TVelaText*>(panel.ActiveScheme()->Children(0));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Text(), "hello");
    EXPECT_FALSE(pasted->AutoSize());
    TRect r = pasted->DocRect();
    // The window is 200 x 100 pixels, so its centre is (100000, 50000). Left + Right is twice the
    // centre, which avoids a division; the tolerance of 1 allows for an odd size.
    EXPECT_LE(std::abs((r.Left + r.Right) - 200000), 1);
    EXPECT_LE(std::abs((r.Top + r.Bottom) - 100000), 1);
    EXPECT_TRUE(panel.Selection().empty());
    // Brings the child count back to 0, which the checks below start from.
    pasted->Free();

    SetPasteHooks(&MakePicture, &MakeText);
    // True accepts only the panel's own control format, so plain text creates nothing even with a
    // hook set.
    panel.Paste(true);
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);
    panel.Paste(false);
    ASSERT_EQ(panel.ActiveScheme()->ChildCount(), 1);
    TVelaControl* text = panel.ActiveScheme()->Children(0);
    EXPECT_EQ(text->Hint(), "hello");
    // Centred in the window, and not selected.
    EXPECT_EQ(text->DocRect(), Rect(80000, 45000, 120000, 55000));
    EXPECT_TRUE(panel.Selection().empty());

    Clipboard().SetPicture({"TBitmap", SmallBitmap()});
    EXPECT_TRUE(panel.CanPaste(false));
    panel.Paste(false);
    ASSERT_EQ(panel.ActiveScheme()->ChildCount(), 2);
    EXPECT_EQ(panel.ActiveScheme()->Children(1)->DocRect(), Rect(99000, 49000, 101000, 51000));

    // A picture format whose bytes no picture class reads: nothing is created.
    g_pictures = 0;
    Clipboard().SetPicture({"TBitmap", "BMnot really"});
    panel.Paste(false);
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 2);
    // The bytes are rejected before the hook is called; a call would have been counted even
    // without a graphic.
    EXPECT_EQ(g_pictures, 0);

    // Without hooks of its own the panel goes back to the text shape's.
    SetPasteHooks(nullptr, nullptr);
    Clipboard().SetText("again");
    panel.Paste(false);
    ASSERT_EQ(panel.ActiveScheme()->ChildCount(), 3);
    ASSERT_NE(dynamic_cast<TVelaText*>(panel.ActiveScheme()->Children(2)), nullptr);
}

TEST_F(PanelClipboard, APasteIsOneStepAndABinaryDocumentCopiesAsText)
{
    auto* a = panel.CreateControl<TTestShape>(1000, 2000, 3000, 4000);
    auto* b = panel.CreateControl<TTestShape>(9000, 2000, 3000, 4000);
    panel.Select(a);
    panel.Select(b);
    // The flag must affect neither the clipboard text nor come back changed, since a later save of
    // the panel still depends on it.
    panel.SaveAsBinary = true;  // as after a binary document was read
    ASSERT_TRUE(panel.CopyToClipboard());
    EXPECT_EQ(Clipboard().GetData(VelartControlsFormat()).rfind("clipboard\r\n", 0), 0u);
    EXPECT_TRUE(panel.SaveAsBinary);

    TVelaPanel other;
    // Switched on before the paste so that the paste is recorded.
    other.History()->SetActive(true);
    other.Paste(true);
    ASSERT_EQ(other.ActiveScheme()->ChildCount(), 2);
    // Two controls were created but one action is recorded, so a single Undo takes both away.
    EXPECT_EQ(other.History()->ActionCount(), 1);
    EXPECT_EQ(other.History()->UndoCaption(), "Create control(s)");
    other.History()->Undo();
    EXPECT_EQ(other.ActiveScheme()->ChildCount(), 0);
}
