// How the window places its document as it is resized, maximised and restored, and how it fits
// a wide table: checked on what the window paints, not only on the document's numbers.
#include "AppFixture.h"

#include "VelaBase/Schemes.h"
#include "VelaProps/BrushProp.h"
#include "platform/SysUtils.h"
#include "platform/forms/Forms.h"

namespace {

// Four fields of 20 characters: a document of about 900 pixels, wider than the template.
std::vector<TWriteField> MediumFields()
{
    return {{"FIRST", 'C', 20}, {"SECOND", 'C', 20}, {"THIRD", 'C', 20}, {"FOURTH", 'C', 20}};
}

}  // namespace

class WindowLayout : public AppTest {
protected:
    // Waits until the resize timer has laid the table out for the new size.
    void Settle(TfmMain& w)
    {
        for (int i = 0; i < 100 && w.tmResize.Enabled(); ++i)
            Application().ProcessMessagesFor(20);
        ASSERT_FALSE(w.tmResize.Enabled());
    }

    // What a user must be able to see: the whole document inside the client area, or scroll
    // bars that reach what lies outside; and the painted banner where the view has it.
    void ExpectDocumentInView(TfmMain& w, const std::string& what)
    {
        SCOPED_TRACE(what);
        TBitmap bmp;
        Grab(w, bmp, what);
        TVelaPanel& v = w.fpView;
        int docW = v.DocWidth() / 1000, docH = v.DocHeight() / 1000;
        TRect doc = v.DocToClientRect({0, 0, v.DocWidth(), v.DocHeight()});
        if (!v.ScrollBarVisible(false)) {
            EXPECT_GE(doc.Top, 0);
            EXPECT_LE(doc.Bottom, v.ClientHeight());
        } else {
            EXPECT_GT(docH, v.ClientHeight());
        }
        if (!v.ScrollBarVisible(true)) {
            EXPECT_GE(doc.Left, 0);
            EXPECT_LE(doc.Right, v.ClientWidth());
        } else {
            EXPECT_GT(docW, v.ClientWidth());
        }
        // The banner is painted where the view says the document is: its colour starts on
        // the document's top row, the scheme's background lies above it.
        TVelaControl* banner = v.FindControl("Banner");
        ASSERT_NE(banner, nullptr);
        TColor dark = TColor(banner->Props().ByName("Brush")->GetPropValue("Color").AsInteger());
        TRect b = ClientRectOf(w, banner);
        int x = std::max(b.Left, 0) + 2;
        EXPECT_EQ(bmp.Pixel(x, std::max(b.Top, 0) + 1), dark) << "banner at " << b.Top;
        if (b.Top > 0) {
            EXPECT_NE(bmp.Pixel(x, b.Top - 1), dark);
        }
    }

    // After the layout has settled: the document is as high as the view less 10 pixels, at the
    // top, and "Copyright" is painted inside the window below the last row.
    void ExpectSettledLayout(TfmMain& w, const std::string& what)
    {
        SCOPED_TRACE(what);
        ExpectDocumentInView(w, what);
        TVelaPanel& v = w.fpView;
        EXPECT_EQ(v.DocHeight(), std::max(300, v.ClientHeight() - 10) * 1000);
        TRect doc = v.DocToClientRect({0, 0, v.DocWidth(), v.DocHeight()});
        EXPECT_LE(doc.Top, 5);
        TVelaControl* copyright = v.FindControl("Copyright");
        TRect c = ClientRectOf(w, copyright);
        ASSERT_FALSE(w.Cells().empty());
        TRect last = ClientRectOf(w, w.Cells().back());
        EXPECT_LT(last.Bottom, c.Top);
        EXPECT_LE(c.Bottom, v.ClientHeight());
        TBitmap bmp;
        Grab(w, bmp);
        EXPECT_GT(CountInk(bmp, c), 20) << "no \"Copyright\" text painted at " << c.Top;
        // The rows fill the height: one more would not fit above "Copyright".
        EXPECT_GE(c.Top - copyright->Height() / 2000 - last.Bottom, 0);
        EXPECT_LT(c.Top - copyright->Height() / 2000 - last.Bottom, 2 + w.FieldTemplate()->Height() / 1000 + 2);
    }
};

TEST_F(WindowLayout, ResizingLargerSmallerLargerKeepsTheDocumentInView)
{
    auto w = NewWindow();
    w->tmResize.SetInterval(50);
    OpenViaDialog(*w, MakeTable("medium.dbf", MediumFields(), 60));
    ASSERT_TRUE(Messages.empty()) << Messages[0];
    ExpectSettledLayout(*w, "opened");
    struct Size { int w, h; };
    for (Size s : {Size{1300, 800}, Size{700, 380}, Size{1200, 900}, Size{500, 320}, Size{1000, 700}}) {
        std::string name = std::to_string(s.w) + "x" + std::to_string(s.h);
        SendResize(w->Widget(), s.w, s.h);
        // Until the table is laid out again, the view still shows all of the document it has.
        ExpectDocumentInView(*w, name + "-before");
        Settle(*w);
        ExpectSettledLayout(*w, name);
    }
    EXPECT_EQ(ControlText(w->Cells()[0]), "  r1f0");
}

TEST_F(WindowLayout, MaximiseAndRestoreLayTheTableOutAtOnce)
{
    auto w = NewWindow();
    w->tmResize.SetInterval(60000);  // only the state change may lay the table out here
    OpenViaDialog(*w, MakeTable("medium.dbf", MediumFields(), 60));
    size_t rows = w->Cells().size();
    w->SetWindowState(wsMaximized);
    Application().ProcessMessagesFor(350);
    ASSERT_EQ(w->WindowState(), wsMaximized);
    ExpectSettledLayout(*w, "maximised");
    EXPECT_GT(w->Cells().size(), rows);
    w->SetWindowState(wsNormal);
    Application().ProcessMessagesFor(350);
    ExpectSettledLayout(*w, "restored");
    EXPECT_EQ(w->Cells().size(), rows);
}

TEST_F(WindowLayout, BannerSpansTheDocumentAtAnyTableWidth)
{
    auto w = NewWindow();
    TVelaControl* banner = w->fpView.FindControl("Banner");
    TVelaControl* stripe = w->fpView.FindControl("Stripe");
    ASSERT_TRUE(banner && stripe);
    EXPECT_EQ(banner->Width(), w->fpView.DocWidth());
    std::vector<TWriteField> wide;
    for (int i = 0; i < 10; ++i)
        wide.push_back({"F" + std::to_string(i), 'C', 16});
    for (const auto& [name, fields] : {std::pair{std::string("narrow.dbf"), std::vector<TWriteField>{{"A", 'C', 5}}},
                                       std::pair{std::string("wide.dbf"), wide}}) {
        SCOPED_TRACE(name);
        OpenViaDialog(*w, MakeTable(name, fields, 5));
        w->WidenToTable(4000);
        EXPECT_EQ(banner->Width(), w->fpView.DocWidth());
        EXPECT_EQ(stripe->Width(), w->fpView.DocWidth());
        // Painted: the banner's colour reaches the document's right edge, above the header's end.
        TBitmap bmp;
        Grab(*w, bmp, name);
        TColor dark = TColor(banner->Props().ByName("Brush")->GetPropValue("Color").AsInteger());
        TRect b = ClientRectOf(*w, banner);
        TRect header = ClientRectOf(*w, w->fpView.FindControl("Header"));
        EXPECT_GE(b.Right, header.Right);
        EXPECT_EQ(bmp.Pixel(b.Right - 2, b.Top + 20), dark);
        EXPECT_EQ(bmp.Pixel(header.Right - 2, b.Top + 20), dark);
    }
}

TEST_F(WindowLayout, WideningShowsTheWholeTableUpToTheLimit)
{
    auto w = NewWindow();
    std::vector<TWriteField> fields;
    for (int i = 0; i < 8; ++i)
        fields.push_back({"F" + std::to_string(i), 'C', 14});
    OpenViaDialog(*w, MakeTable("wide.dbf", fields, 30));
    int docPx = w->fpView.DocWidth() / 1000;
    ASSERT_GT(docPx + 4, w->ClientWidth());
    ASSERT_TRUE(w->fpView.ScrollBarVisible(true));

    w->WidenToTable(900);  // a screen narrower than the table
    EXPECT_EQ(w->ClientWidth(), 900);
    EXPECT_TRUE(w->fpView.ScrollBarVisible(true));
    ExpectSettledLayout(*w, "limited");

    w->WidenToTable(5000);
    EXPECT_EQ(w->ClientWidth(), docPx + 4);
    EXPECT_FALSE(w->fpView.ScrollBarVisible(true));
    ExpectSettledLayout(*w, "whole");
    // The last column is painted inside the window.
    TBitmap bmp;
        Grab(*w, bmp);
    TRect lastTitle = ClientRectOf(*w, w->Titles().back());
    EXPECT_LE(lastTitle.Right, w->fpView.ClientWidth());
    EXPECT_GT(CountInk(bmp, lastTitle), 0);

    // A table narrower than the window leaves the window as it is.
    OpenViaDialog(*w, MakeTable("narrow.dbf", {{"A", 'C', 5}}, 3));
    int before = w->ClientWidth();
    w->WidenToTable();
    EXPECT_EQ(w->ClientWidth(), before);
}
