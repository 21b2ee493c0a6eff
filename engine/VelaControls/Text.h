// TVelaText: a box that draws a block of text inside its frame. Plain text uses the window
// system's formatted drawing (or one rotated line); precise text is laid out by TTextFormator
// from the font's design metrics, so that it breaks the same way at every scale. The shape can
// size itself to its text and scale its font to its height.
#pragma once

#include "VelaControls/Box.h"
#include "VelaControls/TextFormator.h"
#include "VelaUtils/DrawHelpers.h"

#include <memory>
#include <optional>
#include <string>

class TFontProp;

class TVelaText : public TVelaBox {
public:
    const char* ClassName() const override { return "TVelaText"; }

    bool AutoSize() const { return FAutoSize->Value(); }
    void SetAutoSize(bool v) { FAutoSize->SetValue(v); }
    // The lines joined with CR LF.
    std::string Text() const { return FText->Text(); }
    void SetText(const std::string& v);
    TStrListProp* TextProp() const { return FText; }
    TFontProp* Font() const { return FFont; }
    bool WordWrap() const { return FWordWrap->Value(); }
    void SetWordWrap(bool v) { FWordWrap->SetValue(v); }
    bool Grayed() const { return FGrayed->Value(); }
    void SetGrayed(bool v) { FGrayed->SetValue(v); }
    int32_t Angle() const { return FAngle->Value(); }
    void SetAngle(int32_t v) { FAngle->SetValue(v); }
    TTextAlignment Alignment() const { return TTextAlignment(FAlignment->EnumIndex()); }
    void SetAlignment(TTextAlignment v) { FAlignment->SetEnumIndex(v); }
    TTextLayout Layout() const { return TTextLayout(FLayout->EnumIndex()); }
    void SetLayout(TTextLayout v) { FLayout->SetEnumIndex(v); }
    bool Precise() const { return FPrecise->Value(); }
    void SetPrecise(bool v) { FPrecise->SetValue(v); }
    bool PreciseJustify() const { return FPreciseJustify->Value(); }
    void SetPreciseJustify(bool v) { FPreciseJustify->SetValue(v); }
    bool AutoScaleFontSize() const { return FAutoScaleFontSize->Value(); }
    void SetAutoScaleFontSize(bool v) { FAutoScaleFontSize->SetValue(v); }
    int32_t MaxFontSize() const { return FMaxFontSize->Value(); }
    void SetMaxFontSize(int32_t v) { FMaxFontSize->SetValue(v); }

    void ApplyTransform(const TVelaTransform& t) override;
    TControlPtr<TVelaControl> MakeCurveCopy() override { return nullptr; }  // text has no outline to copy
    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    bool LoadsQuietly() const override { return false; }  // sizes itself on most changes
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r) override;

    // Draws the text into r (device pixels), or with calcRect measures its extent into r's right
    // and bottom. Scaled selects the font at the view's scale instead of 100 %.
    virtual void PaintText(TCanvas* canvas, TRect& r, bool calcRect, bool scaled);
    void RenderText(TCanvas* canvas, TRect& r, bool calcRect, bool scaled);
    // Size of the text block at 100 % in document units.
    TPoint GetTextSize();
    void DoAutoSize();

    // The formatter of precise text (nullptr before the first precise drawing) and the cached
    // overflow of auto-sized plain text.
    const TTextFormator* Formator() const { return FFormator.get(); }
    TRect PaintExtent() const { return FPaintExtent; }
    int32_t PaintExtentScale() const { return FPaintExtentScale; }

protected:
    friend class TVelaControl;
    using TVelaBox::TVelaBox;
    void MakeProps() override;
    void AfterCreate() override;
    void BeforeFree() override;

private:
    int32_t PenWidth() const;
    // Prepares the formatter for the canvas font; the font's character height in document units,
    // or 0 when precise text cannot be laid out with it.
    double PrepareFormator(TCanvas* canvas);
    // Clips the canvas to the text's frame r (restored when restore goes); false when r is empty
    // and nothing is to be drawn. noClip: the text may overflow and is not clipped at all.
    bool ClipToFrame(TCanvas& canvas, const TRect& r, std::optional<TClipRestorer>& restore, bool& noClip);
    void ScaleFontToSize(TCustomProp* prop);
    void SetReadOnly(TCustomProp* prop, bool readOnly);

    TBoolProp* FAutoSize = nullptr;
    TStrListProp* FText = nullptr;
    TFontProp* FFont = nullptr;
    TBoolProp* FWordWrap = nullptr;
    TBoolProp* FGrayed = nullptr;
    TIntProp* FAngle = nullptr;
    TEnumProp* FAlignment = nullptr;
    TEnumProp* FLayout = nullptr;
    TBoolProp* FPrecise = nullptr;
    TBoolProp* FPreciseJustify = nullptr;
    TBoolProp* FAutoScaleFontSize = nullptr;
    TIntProp* FMaxFontSize = nullptr;

    bool FUpdating = false;
    std::unique_ptr<TTextFormator> FFormator;
    TRect FPaintExtent;
    int32_t FPaintExtentScale = 0;
};

// Registers the text with the class registry and installs its paste hook, through which texts
// pasted from the clipboard become text controls (the engine's initialisation calls it).
void RegisterTextShape();
