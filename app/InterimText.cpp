/*
 * Supplies a text shape under the class name "TVelaText" when no class is registered for it.
 * EnsureTextClass looks the name up first, so a class registered earlier is kept. The shape adds
 * four properties to the box in MakeProps, and painting and the stored check work from these.
 */
#include "app/InterimText.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Panel.h"
#include "VelaControls/Box.h"
#include "VelaProps/FontProp.h"
#include "VelaProps/ValueProps.h"
#include "platform/Graphics.h"

namespace {

class TPlainText : public TVelaBox {
public:
    const char* ClassName() const override { return "TVelaText"; }

    void PaintSelf(TCanvas* canvas, TRect& paintRect) override
    {
        // The box goes first so that the text lies over its fill.
        TVelaBox::PaintSelf(canvas, paintRect);
        if (!canvas || FText->Count() == 0)
            return;
        FFont->Setup(canvas, Owner() ? Owner()->Scale() : 100);
        canvas->Brush.Style = bsClear;
        unsigned flags = DT_NOPREFIX | DT_EXPANDTABS;
        // The index follows the order of the AddName calls in MakeProps: 0 is left, 1 is right, 2
        // is centre. Reordering the names there would change what is drawn here.
        flags |= FAlignment->EnumIndex() == 1 ? DT_RIGHT : FAlignment->EnumIndex() == 2 ? DT_CENTER : DT_LEFT;
        // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so Layout
        // counts for a single line; several lines wrap and start at the top.
        if (FText->Count() == 1) {
            flags |= DT_SINGLELINE;
            flags |= FLayout->EnumIndex() == 1 ? DT_VCENTER : FLayout->EnumIndex() == 2 ? DT_BOTTOM : 0;
        } else {
            flags |= DT_WORDBREAK;
        }
        // DrawText gets a copy, so the caller's rectangle stays as the box left it.
        TRect r = paintRect;
        canvas->DrawText(FText->Text(), r, flags);
    }

    void PropUpdated(TPropList* sender, TCustomProp* prop) override { TVelaBox::PropUpdated(sender, prop); }

    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override
    {
        TVelaBox::QueryPropStored(sender, prop, propName, isStored);
        if (prop == FText && propName.empty())
            isStored = FText->Count() > 0;
    }

protected:
    friend class TVelaControl;
    using TVelaBox::TVelaBox;
    void MakeProps() override
    {
        // Text is hit anywhere in its box, also without a fill.
        HitAsFilled = true;
        TVelaBox::MakeProps();
        FText = new TStrListProp(&Props(), "Text");
        FFont = new TFontProp(&Props(), "Font");
        FAlignment = new TEnumProp(&Props(), "Alignment");
        for (const char* n : {"LeftJustify", "RightJustify", "Center"})
            FAlignment->AddName(n);
        FLayout = new TEnumProp(&Props(), "Layout");
        for (const char* n : {"Top", "Center", "Bottom"})
            FLayout->AddName(n);
    }

private:
    TStrListProp* FText = nullptr;
    TFontProp* FFont = nullptr;
    TEnumProp* FAlignment = nullptr;
    TEnumProp* FLayout = nullptr;
};

}  // namespace

void EnsureTextClass()
{
    if (!FindControlClass("TVelaText"))
        RegisterControlClass<TPlainText>("TVelaText");
}
