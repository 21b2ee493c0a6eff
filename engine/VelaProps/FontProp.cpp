/*
 * Keeps one text height in two forms: FHeight in document units, and FFont.Height in whole
 * platform units, a thousandth of it. SetHeight and AssignFont write both inside one announced
 * change, and SetSize goes through SetHeight. Size is worked out from FHeight and the resolution
 * on each call, so it has no field of its own. Edit hands a copy of the font to the installed
 * dialog and takes the result through AssignFont.
 */
#include "VelaProps/FontProp.h"

#include "VelaUtils/Units.h"


namespace {

const std::vector<std::string> kPitchNames = {"fpDefault", "fpVariable", "fpFixed"};
const std::vector<std::string> kStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

TFontDialogExecute& FontDialog()
{
    static TFontDialogExecute execute;
    return execute;
}

}  // namespace

void SetFontDialog(TFontDialogExecute execute) { FontDialog() = std::move(execute); }

TFontProp::TFontProp(TPropList* list, TPropName name) : TComplexProp(list, name)
{
    Options |= poHasEditor;
    FFont.Color = clBlack;
    FHeight = FFont.Height * 1000;
}

const TSubPropTable* TFontProp::GetSubPropTable() const
{
    using P = TFontProp;
    static const TSubPropTable table = {
        [] {
            TSubProp s = OrdSubPropFn<P>("PixelsPerInch", sptInteger, [](const P& p) { return p.PixelsPerInch(); },
                                         [](P& p, int64_t v) { p.SetPixelsPerInch(int32_t(v)); });
            // Resolution and Height stay out of documents; Size stands in for them and is turned
            // back into a height on loading.
            s.Stored = spsNever;
            return s;
        }(),
        [] {
            TSubProp s = OrdSubPropFn<P>("Charset", sptInteger, [](const P& p) { return p.Charset(); },
                                         [](P& p, int64_t v) { p.SetCharset(int32_t(v)); }, 1);
            s.MinValue = 0;
            s.MaxValue = 255;
            return s;
        }(),
        OrdSubPropFn<P>("Color", sptColor, [](const P& p) { return p.Color(); },
                        [](P& p, int64_t v) { p.SetColor(TColor(v)); }, clBlack),
        [] {
            TSubProp s = OrdSubPropFn<P>("Height", sptInteger, [](const P& p) { return p.Height(); },
                                         [](P& p, int64_t v) { p.SetHeight(int32_t(v)); });
            s.Stored = spsNever;
            return s;
        }(),
        StrSubPropFn<P>("Name", [](const P& p) { return p.Name(); },
                        [](P& p, const std::string& v) { p.SetName(v); }),
        OrdSubPropFn<P>("Pitch", sptEnum, [](const P& p) { return p.Pitch(); },
                        [](P& p, int64_t v) { p.SetPitch(TFontPitch(v)); }, fpDefault, kPitchNames),
        OrdSubPropFn<P>("Size", sptInteger, [](const P& p) { return p.Size(); },
                        [](P& p, int64_t v) { p.SetSize(int32_t(v)); }),
        OrdSubPropFn<P>("Style", sptSet, [](const P& p) { return int64_t(p.Style()); },
                        [](P& p, int64_t v) { p.SetStyle(TFontStyles(v & 0xF)); }, 0, kStyleNames),
    };
    return &table;
}

void TFontProp::SetPixelsPerInch(int32_t v)
{
    // A resolution of zero or less has no meaning and would break the size conversion.
    if (v > 0)
        StoreValue(FFont.PixelsPerInch, int(v));
}

void TFontProp::SetHeight(int32_t v)
{
    // StoreValue does not fit here, as two fields change together. The test is on FHeight because
    // -16000 and -16400 both give a platform height of -16.
    if (v == FHeight || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FHeight = v;
    FFont.Height = v / 1000;
    DoChanged();
}

// At 96 pixels per inch an FHeight of -16000 gives 16000 * 72 / 96 = 12000, which is 12 points.
// The sign is turned in 64 bits, since the lowest int32_t has no positive counterpart.
int32_t TFontProp::Size() const { return SaturateToInt32(-int64_t(MulDiv(FHeight, 72, FFont.PixelsPerInch))); }

void TFontProp::SetSize(int32_t v) { SetHeight(SaturateToInt32(-int64_t(MulDiv(v, FFont.PixelsPerInch, 72)))); }

void TFontProp::Setup(TCanvas* canvas, int32_t scale)
{
    if (!canvas)
        return;
    canvas->Font = FFont;
    // Scaled from FHeight, because FFont.Height has lost the part below 1000.
    canvas->Font.Height = ScaleValue(FHeight, scale);
}

void TFontProp::AssignFont(const TFont* font)
{
    if (!font || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FFont = *font;
    // Wide enough for any point size and resolution; the height then saturates.
    __int128 h = -(__int128(font->Size()) * font->PixelsPerInch * 1000 / 72);
    FHeight = SaturateToInt32(int64_t(h < INT64_MIN ? INT64_MIN : h > INT64_MAX ? INT64_MAX : h));
    FFont.Height = FHeight / 1000;
    DoChanged();
}

bool TFontProp::Edit()
{
    if (!FontDialog())
        return false;
    // Working on a copy leaves the property untouched when the user cancels.
    TFont font = FFont;
    if (!FontDialog()(font))
        return false;
    AssignFont(&font);
    return true;
}
