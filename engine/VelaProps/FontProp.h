// TFontProp: how a text writes. The height is kept in document units so that text scales with
// the view; documents hold the size in thousandths of a point, which each system maps to its own
// resolution.
#pragma once

#include "VelaProps/ComplexProp.h"
#include "platform/Graphics.h"

#include <functional>

class TFontProp : public TComplexProp {
public:
    TFontProp(TPropList* list, TPropName name);
    const char* ClassName() const override { return "TFontProp"; }

    std::string GetDisplayValue() override { return "(Font)"; }
    const TSubPropTable* GetSubPropTable() const override;
    void Setup(TCanvas* canvas, int32_t scale) override;
    // Shows the installed font dialog (see SetFontDialog); false without one or when cancelled.
    bool Edit() override;

    // Takes a platform font (nullptr: nothing), its height from its point size.
    void AssignFont(const TFont* font);
    const TFont& Font() const { return FFont; }

    int32_t PixelsPerInch() const { return FFont.PixelsPerInch; }
    void SetPixelsPerInch(int32_t v);
    int32_t Charset() const { return FFont.Charset; }
    void SetCharset(int32_t v) { StoreValue(FFont.Charset, int(v)); }
    TColor Color() const { return FFont.Color; }
    void SetColor(TColor v) { StoreValue(FFont.Color, v); }
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t v);
    std::string Name() const { return FFont.Name; }
    // A font always has a name: an empty one is ignored. (An empty string sub-value is never
    // written, so a font left without a name would come back as the default one.)
    void SetName(const std::string& v)
    {
        if (!v.empty())
            StoreValue(FFont.Name, v);
    }
    TFontPitch Pitch() const { return FFont.Pitch; }
    void SetPitch(TFontPitch v) { StoreValue(FFont.Pitch, v); }
    int32_t Size() const;
    void SetSize(int32_t v);
    TFontStyles Style() const { return FFont.Style; }
    void SetStyle(TFontStyles v) { StoreValue(FFont.Style, v); }

private:
    TFont FFont;
    int32_t FHeight;  // document units: the platform font's height x 1000
};

// The font dialog of the running program: edits font in place, true when the user confirmed.
// The application installs it; the engine itself shows no windows.
using TFontDialogExecute = std::function<bool(TFont& font)>;
void SetFontDialog(TFontDialogExecute execute);
