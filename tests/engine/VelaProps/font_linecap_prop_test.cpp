/*
 * Tests the font and line cap properties: unit conversion, the text a property list writes for
 * them, and loading that text again. A font keeps its height in thousandths of a pixel with the
 * resolution beside it, and works out the size from the two when asked. The round-trip tests load
 * the saved text into a second list holding a property of the same name and expect an identical
 * second save. The font dialog is one shared callback, so the test that installs it also clears
 * it.
 */
#include "GraphicPropTestUtil.h"

#include "VelaProps/FontProp.h"
#include "VelaProps/LineCapProp.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

using namespace gptest;

TEST(FontProp, SizeAndHeightFollowTheResolution)
{
    TList list;
    auto* font = new TFontProp(&list, "Font");
    EXPECT_EQ(font->Name(), "Arial");
    EXPECT_EQ(font->Color(), clBlack);
    EXPECT_EQ(font->PixelsPerInch(), 96);
    EXPECT_TRUE(font->HasOption(poHasEditor));
    font->SetSize(12000);
    // The height is the negated size converted by the resolution: 12000 x 96 / 72 = 16000. Font()
    // gives whole pixels, hence -16 from -16000.
    EXPECT_EQ(font->Height(), -16000);
    EXPECT_EQ(font->Font().Height, -16);
    EXPECT_EQ(font->Size(), 12000);
    TBitmap b(4, 4);
    // The second argument is a percentage, so 200 turns -16 into -32. The property's own height is
    // untouched by this.
    font->Setup(&b.Canvas(), 200);
    EXPECT_EQ(b.Canvas().Font.Height, -32);
    EXPECT_EQ(b.Canvas().Font.Name, "Arial");
    // The resolution only changes how the size converts.
    font->SetPixelsPerInch(72);
    EXPECT_EQ(font->Height(), -16000);
    EXPECT_EQ(font->Size(), 16000);
    font->SetPixelsPerInch(0);
    EXPECT_EQ(font->PixelsPerInch(), 72);
    // Extreme document values saturate instead of wrapping.
    font->SetPixelsPerInch(96);
    // 1610612736 x 96 / 72 is 2147483648, one more than an int32_t holds. The way back overflows
    // by the same amount: at 72 the size is the negated height, and INT32_MIN has no positive
    // counterpart.
    font->SetSize(-1610612736);
    EXPECT_EQ(font->Height(), INT32_MAX);
    font->SetHeight(INT32_MIN);
    font->SetPixelsPerInch(72);
    EXPECT_EQ(font->Size(), INT32_MAX);
}

TEST(FontProp, OnlySizeIsWrittenAndEverythingRoundTrips)
{
    TList list;
    auto* font = new TFontProp(&list, "Font");
    EXPECT_EQ(Save(list), "property Font\r\n  Name = Arial\r\n  Size = 8250\r\nend\r\n");
    font->SetName("Times New Roman");
    font->SetSize(10000);
    font->SetCharset(0);
    font->SetColor(clMaroon);
    font->SetPitch(fpFixed);
    font->SetStyle(fsBold | fsStrikeOut);
    const std::string text = Save(list);
    EXPECT_EQ(text, "property Font\r\n  Charset = 0\r\n  Color = 128\r\n  Name = 'Times New Roman'\r\n"
                    "  Pitch = fpFixed\r\n  Size = 10000\r\n  Style = [fsBold,fsStrikeOut]\r\nend\r\n");
    TList back;
    auto* f2 = new TFontProp(&back, "Font");
    Load(back, text);
    EXPECT_EQ(Save(back), text);
    // 10000 x 96 / 72 is 13333.3, kept as -13333. Read back, 13333 x 72 / 96 = 9999.75 rounds to
    // 10000, so the text still matches although the height lost its fraction.
    EXPECT_EQ(f2->Height(), -13333);
    EXPECT_EQ(f2->Style(), TFontStyles(fsBold | fsStrikeOut));
    // Out-of-range numbers are clamped, unknown members refused.
    Load(back, "property Font\r\n  Charset = 300\r\nend\r\n");
    EXPECT_EQ(f2->Charset(), 255);
    EXPECT_THROW(Load(back, "property Font\r\n  Style = [fsBold,fsShadow]\r\nend\r\n"), EConvertError);
    // An empty name is no name: the font keeps the one it has, so what is saved loads back the same.
    const std::string before = Save(back);
    Load(back, "property Font\r\n  Name = ''\r\nend\r\n");
    EXPECT_EQ(f2->Name(), "Times New Roman");
    EXPECT_EQ(Save(back), before);
}

TEST(FontProp, AssignFontAndTheInstalledDialog)
{
    TList list;
    auto* font = new TFontProp(&list, "Font");
    int changes = 0;
    list.Events().OnPropChanged = [&](TPropList*, TCustomProp*) { ++changes; };
    TFont f;
    f.Name = "Courier New";
    f.SetSize(9);
    font->AssignFont(&f);
    EXPECT_EQ(font->Name(), "Courier New");
    EXPECT_EQ(font->Height(), -12000);  // 9 pt x 96 / 72
    // Name, height and the rest arrive as one change, not one for each member.
    EXPECT_EQ(changes, 1);
    font->AssignFont(nullptr);
    EXPECT_EQ(changes, 1);

    EXPECT_FALSE(font->Edit());  // no dialog installed
    SetFontDialog([](TFont& ft) {
        ft.Style = fsItalic;
        return true;
    });
    EXPECT_TRUE(font->Edit());
    EXPECT_EQ(font->Style(), TFontStyles(fsItalic));
    SetFontDialog([](TFont&) { return false; });
    EXPECT_FALSE(font->Edit());
    // The callback is held outside the property and would stay installed for later tests.
    SetFontDialog(nullptr);
}

TEST(LineCapProp, ActualSize)
{
    TList list;
    auto* cap = new TLineCapProp(&list, "BeginCap");
    // The three results fit twice the first argument plus 6000 scaled by the second argument over
    // 1000: 2 x 1000 + 6000 x 2 = 14000.
    EXPECT_EQ(cap->ActualSize(3000, 1000), 12000);
    EXPECT_EQ(cap->ActualSize(1000, 1000), 8000);
    EXPECT_EQ(cap->ActualSize(1000, 2000), 14000);
    EXPECT_EQ(cap->ActualSize(INT32_MAX, 1000), INT32_MAX);
    cap->SetFixedSize(true);
    cap->SetSize(5000);
    EXPECT_EQ(cap->ActualSize(3000, 1000), 5000);
    // With a fixed size the first argument drops out and the second still scales: 5000 x 1500 /
    // 1000 = 7500.
    EXPECT_EQ(cap->ActualSize(3000, 1500), 7500);
    EXPECT_EQ(cap->GetDisplayValue(), "(LineCap)");
}

TEST(LineCapProp, RoundTripAndDefaults)
{
    TList list;
    auto* cap = new TLineCapProp(&list, "EndCap");
    EXPECT_EQ(Save(list), "");
    cap->SetCapStyle(3);
    cap->SetFixedSize(true);
    cap->SetSize(6000);
    cap->SetFixedOutlineColor(true);
    cap->SetOutlineColor(clRed);
    cap->SetFixedFillColor(true);
    cap->SetFillColor(clBlack);
    const std::string text = Save(list);
    // FillColor appears although black is 0, so a zero value alone does not keep a member out of
    // the text.
    EXPECT_EQ(text, "property EndCap\r\n  CapStyle = 3\r\n  FixedSize = True\r\n  Size = 6000\r\n"
                    "  FixedOutlineColor = True\r\n  OutlineColor = 255\r\n  FixedFillColor = True\r\n"
                    "  FillColor = 0\r\nend\r\n");
    TList back;
    new TLineCapProp(&back, "EndCap");
    Load(back, text);
    EXPECT_EQ(Save(back), text);
}
