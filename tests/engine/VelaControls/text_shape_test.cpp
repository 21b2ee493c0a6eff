// The text shape's properties, storage, transforms, auto-size, font scaling and paint bounds.
#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Panel.h"
#include "VelaControls/Text.h"
#include "VelaProps/FontProp.h"
#include "VelaProps/PenProp.h"
#include "VelaFormat/Filer.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds the usual fixture: a text 200000 by 60000 document units with its corner at (10000,
// 10000). One pixel at 100 % is 1000 units, so the default font height of -20000 asks for 20-pixel
// characters. The sign matters: a negative height gives the character size, a positive one the
// taller cell that holds it.
TVelaText* NewText(TVelaPanel& panel, const std::string& text, int32_t fontHeight = -20000)
{
    auto* t = panel.CreateControl<TVelaText>(10000, 10000, 200000, 60000);
    t->SetText(text);
    t->Font()->SetHeight(fontHeight);
    return t;
}

// The bytes are taken while the filer still exists, so SaveToFiler must have handed its whole
// output to the stream by the time it returns. Tests search the result as text, load it again, or
// compare two saves for equality.
std::string SaveDoc(TVelaPanel& p)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    p.SaveToFiler(f, false);
    return s.Data();
}

TEST(TextShape, NewTextShowsItsNameWithoutPenAndIsRegisteredAfterTheBox)
{
    TVelaPanel panel;
    // Created directly and not through NewText, which would replace the default text and font
    // height.
    auto* t = panel.CreateControl<TVelaText>(0, 0, 0, 0);
    EXPECT_FALSE(t->Name().empty());
    EXPECT_EQ(t->Text(), t->Name());
    EXPECT_EQ(t->Pen()->Style(), psClear);
    EXPECT_TRUE(t->HitAsFilled);
    EXPECT_EQ(ControlClassTraits(&TVelaControl::CreateInstance<TVelaText>).CreationCursor, crCreateText);
    EXPECT_EQ(t->MakeCurveCopy(), nullptr);
    EXPECT_EQ(t->Font()->Name(), "Arial");

    for (const char* name : {"Brush", "Pen", "Roundness", "AutoSize", "Text", "Font", "WordWrap", "Grayed", "Angle",
                             "Alignment", "Layout", "Precise", "PreciseJustify", "AutoScaleFontSize", "MaxFontSize"})
        EXPECT_NE(t->Props().ByName(name), nullptr) << name;
    EXPECT_TRUE(t->Props().ByName("MaxFontSize")->HasOption(poDocUnits));

    const auto& classes = ControlClasses();
    // Gives a class's index in registration order. An unregistered name gives classes.size(),
    // which would also pass the greater-than check below, so the lookup after it is needed to
    // prove that TVelaText is there.
    auto pos = [&](const char* n) {
        return std::find_if(classes.begin(), classes.end(), [&](const auto& e) { return e.Name == n; }) - classes.begin();
    };
    EXPECT_GT(pos("TVelaText"), pos("TVelaBox"));
    // The lower-case spelling shows that the lookup ignores case.
    ASSERT_NE(FindControlClass("tvelatext"), nullptr);
}

TEST(TextShape, StoresOnlyWhatDiffersFromTheDefaultsAndReadsItBack)
{
    TVelaPanel panel;
    auto* t = panel.CreateControl<TVelaText>(0, 0, 50000, 20000);
    t->SetName("Cell");
    std::string doc = SaveDoc(panel);
    // The appended " =" keeps one name from matching the start of a longer one, as "Precise" would
    // in "PreciseJustify". "Style =" is searched in the whole document, so it also covers the
    // styles of the other nested properties, not just the pen's.
    for (const char* absent : {"AutoSize", "WordWrap", "Angle", "Alignment", "Layout", "Precise", "MaxFontSize", "Style"})
        EXPECT_EQ(doc.find(std::string(absent) + " ="), std::string::npos) << absent << "\n" << doc;

    t->SetText("First line\r\nsecond");
    t->SetAutoSize(true);
    t->SetWordWrap(true);
    t->SetAngle(30);
    t->SetAlignment(taCenter);
    t->SetLayout(tlBottom);
    t->SetPrecise(true);
    t->SetPreciseJustify(true);
    t->SetGrayed(true);
    t->SetMaxFontSize(40000);
    t->Pen()->SetStyle(psSolid);
    doc = SaveDoc(panel);
    // MaxFontSize is set as 40000 and stored as 40, because the document writes lengths in units
    // of 1000. The quoted 'second' shows that the text's second line is written as a string of its
    // own.
    for (const char* present : {"AutoSize = True", "WordWrap = True", "Angle = 30", "Alignment = Center",
                                "Layout = Bottom", "Precise = True", "PreciseJustify = True", "Grayed = True",
                                "MaxFontSize = 40", "Style = psSolid", "'second'"})
        EXPECT_NE(doc.find(present), std::string::npos) << present << "\n" << doc;

    TVelaPanel back;
    TMemoryStream s(doc);
    TVelaFiler f(&s);
    ASSERT_TRUE(back.LoadFromFiler(f, ldDocument));
    // The cast gives null both when no control has the name and when the control is of another
    // class, so one assertion covers both.
    auto* b = dynamic_cast<TVelaText*>(back.FindControl("Cell"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Text(), "First line\r\nsecond");
    EXPECT_EQ(b->Alignment(), taCenter);
    EXPECT_EQ(b->Layout(), tlBottom);
    EXPECT_EQ(b->Angle(), 30);
    EXPECT_EQ(b->MaxFontSize(), 40000);
    EXPECT_EQ(b->Pen()->Style(), psSolid);
    // Saving the loaded panel again also checks the properties not compared one by one above, such
    // as AutoSize, WordWrap and Grayed.
    EXPECT_EQ(SaveDoc(back), doc);
}

TEST(TextShape, TransformsTurnTheAngleButMirrorsDoNot)
{
    TVelaPanel panel;
    auto* t = NewText(panel, "abc");
    struct Case {
        int32_t Start, Turn, Result;
        bool Mirror;
    };
    // Results are brought back into one turn: 300 + 90 = 390 becomes 30, and 30 - 90 = -60 becomes
    // 300. A full turn backwards from 0 stays 0, and the mirror leaves 45 as it was.
    for (const Case& c : {Case{300, 90, 30, false}, Case{30, -90, 300, false}, Case{0, -360, 0, false},
                          Case{45, 0, 45, true}}) {
        t->SetAngle(c.Start);
        TVelaTransform tr;
        // The centre of NewText's box: 10000 + 200000 / 2 and 10000 + 60000 / 2.
        tr.Center = {110000, 40000};
        tr.Angle = c.Turn;
        tr.Mirror = c.Mirror;
        t->ApplyTransform(tr);
        EXPECT_EQ(t->Angle(), c.Result) << c.Start << " + " << c.Turn;
    }
}

TEST(TextShape, AutoSizeFollowsTheTextUnlessWrappedOrRotated)
{
    TVelaPanel panel;
    auto* t = NewText(panel, "Hello");
    t->SetAutoSize(true);
    // The pen is still clear here, so the box must equal the text size exactly, with no frame
    // added.
    const TPoint one = t->GetTextSize();
    EXPECT_GT(one.X, 0);
    EXPECT_EQ(t->Width(), one.X);
    EXPECT_EQ(t->Height(), one.Y);
    EXPECT_TRUE(t->WidthProp()->HasOption(poReadOnly));
    EXPECT_TRUE(t->HeightProp()->HasOption(poReadOnly));
    t->SetWidth(5000);  // read-only: ignored
    EXPECT_EQ(t->Width(), one.X);

    t->SetText("Hello\r\nHello world");
    EXPECT_GT(t->Width(), one.X);
    EXPECT_EQ(t->Height(), t->GetTextSize().Y);
    // Two lines may differ from twice one line by up to a pixel at 100 %.
    EXPECT_NEAR(t->Height(), 2 * one.Y, 1000);

    // A pen frames the text: the box grows by its width on both sides.
    t->Pen()->SetStyle(psSolid);
    t->Pen()->SetWidth(3000);
    EXPECT_EQ(t->Width(), t->GetTextSize().X + 6000);

    // With word wrap the width stays the user's and only the height follows.
    t->SetWordWrap(true);
    EXPECT_FALSE(t->WidthProp()->HasOption(poReadOnly));
    t->SetWidth(60000);
    t->SetText("several words that wrap onto more lines than one");
    EXPECT_EQ(t->Width(), 60000);
    EXPECT_GT(t->Height(), 3 * one.Y);

    // Rotated: no resizing at all, both sizes editable.
    t->SetAngle(90);
    t->SetText("x");
    EXPECT_FALSE(t->WidthProp()->HasOption(poReadOnly));
    EXPECT_FALSE(t->HeightProp()->HasOption(poReadOnly));
    // Taken after the turn, so that the longer text that follows would show any resizing.
    const int32_t h = t->Height();
    t->SetText("something else entirely");
    EXPECT_EQ(t->Height(), h);

    // Word wrap is still on, so turning back to 0 makes the height follow the text again.
    // Switching auto-size off must then release both sizes.
    t->SetAngle(0);
    t->SetAutoSize(false);
    EXPECT_FALSE(t->WidthProp()->HasOption(poReadOnly));
    EXPECT_FALSE(t->HeightProp()->HasOption(poReadOnly));
}

TEST(TextShape, PreciseAutoSizeUsesTheDesignMetrics)
{
    TVelaPanel panel;
    auto* t = NewText(panel, "Hello\r\n\r\nworld");
    t->SetPrecise(true);
    t->SetAutoSize(true);
    ASSERT_NE(t->Formator(), nullptr);
    const TTextFormator& f = *t->Formator();
    // For example, an em square of 2048 would make one design unit about 9.77 document units. The
    // empty middle line counts as a full line step, hence the factor 3 below.
    const double em = 20000.0 / f.EmSquare();  // document units per design unit
    EXPECT_NEAR(t->Height(), 3 * f.LineStep() * em, 2);
    EXPECT_EQ(f.DC(), nullptr);  // no canvas is kept between calls

    // The same layout whatever the view's scale: only the rounding of the line height moves.
    const TPoint at100 = t->GetTextSize();
    panel.SetScale(400);
    const TPoint at400 = t->GetTextSize();
    EXPECT_EQ(at400.X, at100.X);
    // The allowance is 750 + 3 = 753 document units, about a quarter of a 100 % pixel for each of
    // the three lines.
    EXPECT_NEAR(at400.Y, at100.Y, 3 * 1000 / 4 + 3);
}

TEST(TextShape, FontFollowsTheHeightWithinItsLimit)
{
    TVelaPanel panel;
    auto* t = NewText(panel, "Scaled");
    t->SetHeight(30000);
    EXPECT_EQ(t->Font()->Height(), -20000);  // not scaling yet
    // Switching the scaling on applies the present height at once, without waiting for the next
    // resize.
    t->SetAutoScaleFontSize(true);
    EXPECT_EQ(t->Font()->Height(), -30000);
    t->SetHeight(24000);
    EXPECT_EQ(t->Font()->Height(), -24000);
    // The limit caps the font and not the box: a height of 50000 gives 20000, while 15000 lies
    // below the limit and is followed as it is.
    t->SetMaxFontSize(20000);
    t->SetHeight(50000);
    EXPECT_EQ(t->Font()->Height(), -20000);
    t->SetHeight(15000);
    EXPECT_EQ(t->Font()->Height(), -15000);
    // Turned by 90 the width is the text's height.
    t->SetMaxFontSize(0);
    // With the limit at 0 there is no cap, so 33000 is reached. The height now runs along the line
    // of text, and changing it leaves the font alone.
    t->SetAngle(90);
    t->SetWidth(33000);
    EXPECT_EQ(t->Font()->Height(), -33000);
    t->SetHeight(70000);
    EXPECT_EQ(t->Font()->Height(), -33000);
}

TEST(TextShape, PaintBoundsCoverTheOverflowOfAutoSizedPlainText)
{
    TVelaPanel panel;
    auto* t = NewText(panel, "Overflowing");
    TRect plain;
    t->GetPaintBounds(0, 0, plain);
    // Without auto-size the bounds are the bare box, and an extent scale of 0 means that nothing
    // has been measured and cached.
    EXPECT_EQ(plain, (TRect{0, 0, t->Width(), t->Height()}));
    EXPECT_EQ(t->PaintExtentScale(), 0);

    t->SetAutoSize(true);
    // Slanted letters reach past their advance width, which gives the overhang that the bounds
    // must include.
    t->Font()->SetStyle(fsItalic);
    TRect b;
    t->GetPaintBounds(1000, 2000, b);
    EXPECT_EQ(t->PaintExtentScale(), 100);
    EXPECT_LE(b.Left, 1000);
    EXPECT_GE(b.Right, 1000 + t->Width() + 1000);  // a pixel for antialiasing, plus the overhang
    EXPECT_GE(b.Bottom, 2000 + t->Height());
    const TRect cached = t->PaintExtent();
    t->GetPaintBounds(1000, 2000, b);
    EXPECT_EQ(t->PaintExtent(), cached);
    // The cached extent belongs to one view scale, so another scale has it measured again.
    panel.SetScale(200);
    t->GetPaintBounds(0, 0, b);
    EXPECT_EQ(t->PaintExtentScale(), 200);
    t->SetText("changed");  // any change of an auto-sized text drops the cache
    EXPECT_EQ(t->PaintExtentScale(), 0);

    // The context is fetched, changed and set back, which keeps its other fields. For an export
    // the bounds shrink to the box itself, even for this auto-sized italic text.
    TVelaPaintContext exporting = panel.View().GetPaintContext();
    exporting.ForExport = 1;
    panel.View().SetPaintContext(exporting);
    t->GetPaintBounds(0, 0, b);
    EXPECT_EQ(b, (TRect{0, 0, t->Width(), t->Height()}));
}

TEST(TextShape, FontsThatCannotBeLaidOutDrawNothing)
{
    TVelaPanel panel;
    auto* t = NewText(panel, "abc", 0);  // no height: no character size to lay out with
    t->SetPrecise(true);
    EXPECT_EQ(t->GetTextSize(), (TPoint{0, 0}));
    // A positive height is a cell height: it is laid out too, a little smaller.
    t->Font()->SetHeight(20000);
    const TPoint cell = t->GetTextSize();
    t->Font()->SetHeight(-20000);
    const TPoint em = t->GetTextSize();
    EXPECT_GT(cell.X, 0);
    EXPECT_LT(cell.X, em.X);
}

}  // namespace

namespace {

TEST(TextShape, ExtremeValuesNeitherCrashNorOverflow)
{
    TVelaPanel panel;
    auto* t = NewText(panel, "Extreme\r\nvalues with\ttabs and a-very-long-hyphenated-word");
    TBitmap bmp(64, 64);
    struct Case {
        int32_t FontHeight, PenWidth, Angle, Roundness, Width;
        bool Precise, Wrap, Auto;
    };
    // The values aim at 32-bit arithmetic: INT32_MIN has no positive counterpart to negate to, and
    // a pen of INT32_MAX added on both sides of an auto-sized box exceeds the range.
    const Case cases[] = {
        {INT32_MIN, 1000, 0, 0, 200000, true, true, false},
        {1000000, INT32_MAX, 0, INT32_MIN, 200000, true, false, true},
        {-20000, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, true, true, false},
        {-1, 0, INT32_MAX, 5000, 1, false, true, true},
        {-20000, 3000, 90, 0, INT32_MAX, false, false, true},
        {-20000, 0, 30, 0, 1, true, true, false},
    };
    for (const Case& c : cases) {
        // Auto-size must go off before the sizes are set, since it makes them read-only and the
        // new width would be ignored. It is set last, once the other values of the case are in
        // place.
        t->SetAutoSize(false);
        t->SetWidth(c.Width);
        t->SetHeight(50000);
        t->Font()->SetHeight(c.FontHeight);
        t->Pen()->SetStyle(psSolid);
        t->Pen()->SetWidth(c.PenWidth);
        t->SetAngle(c.Angle);
        t->SetRoundness(c.Roundness);
        t->SetPrecise(c.Precise);
        t->SetWordWrap(c.Wrap);
        t->SetAutoSize(c.Auto);
        // At 50000 % a width of INT32_MAX times the scale is about 1.07e14, far beyond 32 bits. At
        // 1 % the shape shrinks to a few pixels or less than one, unless its width is extreme.
        for (int32_t scale : {1, 100, 50000}) {
            panel.SetScale(scale);
            TVelaPaintContext area = panel.View().GetPaintContext();
            area.PaintRect = {0, 0, 64, 64};
            panel.View().SetPaintContext(area);
            TRect bounds;
            t->GetPaintBounds(0, 0, bounds);
            TRect r{0, 0, 64, 64};
            t->PaintSelf(&bmp.Canvas(), r);
            EXPECT_FALSE(bmp.Canvas().HasClipRgn());  // every clip was put back
        }
        // Puts the scale back so that each case's setters start from the same view.
        panel.SetScale(100);
    }
}

}  // namespace
