#include "VelaControls/Text.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelClipboard.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/TextDraw.h"
#include "VelaProps/FontProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"
#include "platform/CodePage.h"
#include "platform/Graphics.h"
#include "platform/Region.h"

#include <algorithm>

namespace {

// A pasted text: a text control on the active scheme and layer, sized to the text.
TVelaControl* PasteText(TVelaPanel* panel, const std::string& text)
{
    // Without an active scheme and layer there is nowhere to put the control, and the caller gets
    // null.
    if (!panel->ActiveScheme() || !panel->ActiveLayer())
        return nullptr;
    TControlPtr<TVelaText> c(TVelaControl::Create<TVelaText>(panel, panel->ActiveScheme(), panel->ActiveLayer()));
    c->SetText(text);
    // Switching on fits the box to the text and locks its size; switching off again only lifts the
    // lock, so the fitted size stays and can be edited.
    c->SetAutoSize(true);
    c->SetAutoSize(false);
    return c.release();  // the scheme keeps it
}

}  // namespace

void RegisterTextShape()
{
    RegisterControlClass<TVelaText>("TVelaText", {crCreateText});
    InstallPasteTextHook(&PasteText);
}

// ---- creation ------------------------------------------------------------------------------

void TVelaText::MakeProps()
{
    TVelaBox::MakeProps();
    TPropList* list = &Props();
    FAutoSize = new TBoolProp(list, "AutoSize");
    FText = new TStrListProp(list, "Text");
    FFont = new TFontProp(list, "Font");
    FWordWrap = new TBoolProp(list, "WordWrap");
    FGrayed = new TBoolProp(list, "Grayed");
    FAngle = new TIntProp(list, "Angle");
    FAlignment = new TEnumProp(list, "Alignment");
    // The order matters: QueryPropStored leaves index 0 out of the stored data, so the first name
    // has to stay the default one.
    for (const char* n : {"LeftJustify", "RightJustify", "Center"})
        FAlignment->AddName(n);
    FLayout = new TEnumProp(list, "Layout");
    for (const char* n : {"Top", "Center", "Bottom"})
        FLayout->AddName(n);
    FPrecise = new TBoolProp(list, "Precise");
    FPreciseJustify = new TBoolProp(list, "PreciseJustify");
    FAutoScaleFontSize = new TBoolProp(list, "AutoScaleFontSize");
    FMaxFontSize = new TIntProp(list, "MaxFontSize");
    FMaxFontSize->Options |= poDocUnits;
}

void TVelaText::AfterCreate()
{
    TVelaBox::AfterCreate();
    SetText(Name());
    Pen()->SetStyle(psClear);
    HitAsFilled = true;  // a text is hit anywhere in its box, not only on its frame
}

void TVelaText::BeforeFree()
{
    TVelaBox::BeforeFree();
    FFormator.reset();
}

void TVelaText::SetText(const std::string& v) { FText->SetText(v); }

// In document units, so callers convert it to pixels themselves.
int32_t TVelaText::PenWidth() const { return Pen()->ActualWidth(); }

void TVelaText::SetReadOnly(TCustomProp* prop, bool readOnly)
{
    if (readOnly)
        prop->Options |= poReadOnly;
    else
        prop->Options &= TPropOptions(~poReadOnly);
}

// ---- control interface -----------------------------------------------------------------------

void TVelaText::ApplyTransform(const TVelaTransform& t)
{
    // Summed in 64 bits and brought into 0 to 359: 350 + 20 gives 10, and 10 - 30 gives -20 and
    // then 340.
    int32_t a = int32_t((int64_t(Angle()) + t.Angle) % 360);
    if (a < 0)
        a += 360;
    SetAngle(a);
    TVelaBox::ApplyTransform(t);
}

void TVelaText::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == FAutoSize || prop == FWordWrap || prop == FGrayed || prop == FPrecise || prop == FPreciseJustify ||
        prop == FAutoScaleFontSize)
        isStored = static_cast<TBoolProp*>(prop)->Value();
    else if (prop == FText)
        isStored = FText->Count() > 0;
    else if (prop == FAngle)
        isStored = Angle() != 0;
    else if (prop == FAlignment || prop == FLayout)
        isStored = static_cast<TEnumProp*>(prop)->EnumIndex() != 0;
    else if (prop == FMaxFontSize)
        isStored = MaxFontSize() != 0;
    else if (prop == Pen() && SameText(propName, "Style"))
        isStored = Pen()->Style() != psClear;  // no pen is the text's default
    else
        TVelaBox::QueryPropStored(sender, prop, propName, isStored);
}

void TVelaText::PaintSelf(TCanvas* canvas, TRect& paintRect)
{
    TVelaBox::PaintSelf(canvas, paintRect);
    TRect r = paintRect;
    const int32_t pw = ScaleValue(PenWidth(), ViewScale());
    if (pw == 0 && Roundness() == 0) {
        r.Right -= 1;
        r.Bottom -= 1;
    } else {
        r = InflateRect(r, -pw, -pw);
    }
    RenderText(canvas, r, false, true);
}

void TVelaText::PaintText(TCanvas* canvas, TRect& r, bool calcRect, bool scaled) { RenderText(canvas, r, calcRect, scaled); }

// ---- rendering -----------------------------------------------------------------------------

double TVelaText::PrepareFormator(TCanvas* canvas)
{
    if (!FFormator)
        FFormator = std::make_unique<TTextFormator>();
    const int32_t h = FFont->Height();
    double em = -double(h);
    if (h > 0) {
        // A positive height is the cell height; the character height follows from the design cell.
        if (!FFormator->Prepare(canvas, 1, true, false) || FFormator->DesignHeight() <= 0)
            return 0;
        em = double(h) * FFormator->EmSquare() / FFormator->DesignHeight();
    }
    if (em <= 0 || !FFormator->Prepare(canvas, em * ViewScale() / double(kScaleDivisor), true, true))
        return 0;
    return em;
}

bool TVelaText::ClipToFrame(TCanvas& canvas, const TRect& r, std::optional<TClipRestorer>& restore, bool& noClip)
{
    // Auto-sized plain text that is measured for overflow may run out of its box: the paint
    // bounds report how far.
    noClip = AutoSize() && FPaintExtentScale > 0 && Angle() == 0 && !Precise() && !WordWrap();
    if (noClip)
        return true;
    if (IsRectEmpty(r))
        return false;
    const int32_t pw = PenWidth();
    const int32_t radius =
        Roundness() != 0 ? ScaleValue(SaturateToInt32(int64_t(Roundness()) - (int64_t(pw) * 3) / 2), ViewScale()) : -1;
    const int grow = pw > 0 ? 1 : 0;
    TRegion rgn = radius >= 0 ? TRegion::FromRoundRect({r.Left, r.Top, r.Right + grow, r.Bottom + grow}, radius, radius)
                              : TRegion::FromRect(r);
    restore.emplace(canvas, IntersectClipRgn(canvas, rgn));
    return true;
}

void TVelaText::RenderText(TCanvas* canvas, TRect& r, bool calcRect, bool scaled)
{
    const std::string text = Text();
    if (text.empty() && !calcRect)
        return;
    const int32_t viewScale = ViewScale();
    FFont->Setup(canvas, scaled ? viewScale : 100);
    canvas->Brush.Style = bsClear;
    // Declared before the clip, so that the clip is restored first and the colour last.
    TScopeEnd colorReset([canvas] { canvas->Font.Color = clBlack; });
    TTextMetric tm;
    const bool rotated = Angle() != 0 && canvas->GetTextMetrics(tm) && tm.tmTrueType;
    std::optional<TClipRestorer> clip;
    bool noClip = false;

    if (Precise()) {
        const double em = PrepareFormator(canvas);
        // The formatter keeps no canvas beyond this call: the canvas may be a temporary one.
        TScopeEnd release([f = FFormator.get()] { f->Prepare(nullptr, 0, false, false); });
        if (em <= 0) {
            if (calcRect)
                r = {r.Left, r.Top, r.Left, r.Top};
            return;
        }
        TTextFormator& f = *FFormator;
        const std::string bytes = Utf8ToAnsi(text);
        const int32_t maxWidth = RoundHalfEven((double(Width()) - 2.0 * PenWidth()) * f.EmSquare() / em);
        if (rotated) {
            if (calcRect) {
                r = {};
                return;
            }
            if (!ClipToFrame(*canvas, r, clip, noClip))
                return;
            TValueScope<int> escapement(canvas->Font.Escapement, int((int64_t(Angle()) * 10) % 3600));
            f.DrawBlock(r, bytes, Angle(), maxWidth, PreciseJustify(), Layout(), Alignment(), WordWrap());
            return;
        }
        TPoint size{0, 0};
        if (calcRect || Layout() != tlTop) {
            f.MeasureText(bytes, size, nullptr, true, maxWidth, WordWrap(), true);
            size = {RoundHalfEven(size.X * em / f.EmSquare()), RoundHalfEven(size.Y * em / f.EmSquare())};
        }
        if (calcRect) {
            r.Right = r.Left + size.X;
            r.Bottom = r.Top + size.Y;
            return;
        }
        if (!ClipToFrame(*canvas, r, clip, noClip))
            return;
        if (Layout() != tlTop) {
            const int32_t h = ScaleValue(size.Y, viewScale);
            const int32_t dy = RectHeight(r) - h;
            r = OffsetRect(r, 0, Layout() == tlBottom ? dy : dy / 2);
            r.Bottom = r.Top + h;
        }
        // The block is already placed in r.
        f.DrawBlock(r, bytes, 0, maxWidth, PreciseJustify(), tlTop, Alignment(), WordWrap());
        return;
    }

    if (rotated) {
        // One unwrapped line: wrap, alignment and layout do not apply.
        if (calcRect) {
            r = {};
            return;
        }
        if (ClipToFrame(*canvas, r, clip, noClip))
            DrawRotatedPlainText(*canvas, r, text, Angle());
        return;
    }

    unsigned flags = PlainTextFlags(WordWrap(), Alignment());
    if (calcRect) {
        DrawTextGrayed(*canvas, r, text, flags | DT_CALCRECT, Grayed());
        r.Right = PixelToDoc(r.Right);
        r.Bottom = PixelToDoc(r.Bottom);
        return;
    }
    if (!ClipToFrame(*canvas, r, clip, noClip))
        return;
    if (noClip)
        flags |= DT_NOCLIP;
    if (Layout() != tlTop) {
        TRect t = r;
        DrawTextGrayed(*canvas, t, text, flags | DT_CALCRECT, Grayed());
        const int32_t th = RectHeight(t);
        const int32_t dy = RectHeight(r) - th;
        r = OffsetRect(r, 0, Layout() == tlBottom ? dy : dy / 2);
        r.Bottom = r.Top + th;
    }
    DrawTextGrayed(*canvas, r, text, flags, Grayed());
}

TPoint TVelaText::GetTextSize()
{
    // The bitmap only supplies a canvas to measure on, so its size of one pixel does not matter.
    TBitmap measure(1, 1);
    // The width inside the pen in pixels at scale 100, to match the unscaled font: width 100000
    // and a pen of 1000 give 98. The result excludes the pen, so callers add two pen widths.
    TRect r{0, 0, SaturateToInt32((int64_t(Width()) - 2 * int64_t(PenWidth())) / 1000), 0};
    PaintText(&measure.Canvas(), r, true, false);
    return {r.Right, r.Bottom};
}

// ---- sizing --------------------------------------------------------------------------------

void TVelaText::DoAutoSize()
{
    TFlagScope updating(FUpdating);  // its own changes do not start this work again
    if (!AutoSize() || Angle() != 0) {
        SetReadOnly(WidthProp(), false);
        SetReadOnly(HeightProp(), false);
        return;
    }
    FPaintExtentScale = 0;
    const TPoint size = GetTextSize();
    if (size.X == 0 && size.Y == 0)
        return;
    const int64_t pw2 = 2 * int64_t(PenWidth());
    SetReadOnly(HeightProp(), false);
    SetHeight(SaturateToInt32(size.Y + pw2));
    SetReadOnly(WidthProp(), false);
    if (!WordWrap() && !(Owner() && Owner()->IsLoading())) {
        SetWidth(SaturateToInt32(size.X + pw2));
        SetReadOnly(WidthProp(), true);
    }
    SetReadOnly(HeightProp(), !AutoScaleFontSize());
}

void TVelaText::ScaleFontToSize(TCustomProp* sizeProp)
{
    TFlagScope updating(FUpdating);  // its own changes do not start this work again
    // The limit is compared with the height at every angle.
    if (MaxFontSize() > 0 && Height() > MaxFontSize())
        FFont->SetHeight(-MaxFontSize());
    else if (sizeProp)
        FFont->SetHeight(-static_cast<TIntProp*>(sizeProp)->Value());
}

void TVelaText::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaBox::PropUpdated(sender, prop);
    const int32_t angle = Angle();
    TCustomProp* sizeProp = (angle == 0 || angle == 180) ? static_cast<TCustomProp*>(HeightProp())
                            : (angle == 90 || angle == 270) ? static_cast<TCustomProp*>(WidthProp())
                                                            : nullptr;
    if (!FUpdating) {
        // Sizing the text with Shift held scales its font as well, as AutoScaleFontSize does.
        TVelaPanel* owner = Owner();
        const bool shiftSizing = owner && owner->EditingEnabled &&
                                 (owner->ToolMode() == tmResizing || owner->ToolMode() == tmCreating) &&
                                 (owner->KeyState() & ssShift);
        if ((prop == FAutoScaleFontSize && AutoScaleFontSize()) ||
            (sizeProp && prop == sizeProp && (AutoScaleFontSize() || shiftSizing)))
            ScaleFontToSize(sizeProp);
    }

    if (prop == FAutoSize && angle == 0)
        DoAutoSize();

    if (!AutoSize() || FUpdating || prop == LeftProp() || prop == TopProp())
        return;
    if (angle != 0) {
        SetReadOnly(WidthProp(), false);
        SetReadOnly(HeightProp(), false);
    } else {
        FPaintExtentScale = 0;
        const int64_t pw2 = 2 * int64_t(PenWidth());
        TPoint size = GetTextSize();
        size = {SaturateToInt32(size.X + pw2), SaturateToInt32(size.Y + pw2)};
        if (size.X != 0 || size.Y != 0) {
            size = {std::max(size.X, 1), std::max(size.Y, 1)};
            if (size.X != Width() || size.Y != Height()) {
                TFlagScope updating(FUpdating);  // its own changes do not start this work again
                SetReadOnly(WidthProp(), false);
                SetReadOnly(HeightProp(), false);
                SetHeight(size.Y);
                if (!WordWrap() && !(Owner() && Owner()->IsLoading())) {
                    SetWidth(size.X);
                    SetReadOnly(WidthProp(), true);
                }
                SetReadOnly(HeightProp(), !AutoScaleFontSize());
            }
        }
    }
    if (WordWrap())
        SetReadOnly(WidthProp(), false);
}

void TVelaText::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    TVelaBox::GetPaintBounds(paintX, paintY, r);
    TVelaPanel* owner = Owner();
    if ((owner && owner->View().ForExport()) || Angle() != 0 || !AutoSize() || Precise())
        return;
    const int32_t scale = ViewScale();
    if (FPaintExtentScale != scale && !FUpdating && scale > 0) {
        TBitmap measure(1, 1);
        TCanvas& c = measure.Canvas();
        const int32_t pw = PenWidth();
        TRect e{0, 0, ScaleValue(SaturateToInt32(int64_t(Width()) - 2 * int64_t(pw)), scale), 0};
        PaintText(&c, e, true, true);
        // Pixels x 1000 at this scale, back to document units, and a pixel of antialiasing.
        int64_t left = 0, top = 0;
        int64_t right = RoundHalfEven((double(e.Right) + 2.0 * pw) * 100 / scale);
        int64_t bottom = RoundHalfEven((double(e.Bottom) + 2.0 * pw) * 100 / scale);
        if (right > 0)
            right += 1000;
        if (bottom > 0)
            bottom += 1000;
        int32_t a = 0, cOver = 0;
        GetMaxOverhang(c, a, cOver);
        left -= int64_t(a) * 1000;
        right += int64_t(cOver) * 1000;
        FPaintExtentScale = scale;
        const int64_t w = Width(), h = Height();
        const int64_t excessX = right - left - w;
        if (excessX > 0) {
            if (Alignment() == taRightJustify) {
                left -= excessX;  // right-aligned text overflows to the left
            } else if (Alignment() == taCenter) {
                left -= excessX / 2;
                right += excessX / 2;
            }
        }
        const int64_t excessY = bottom - top - h;
        if (excessY > 0) {
            if (Layout() == tlCenter) {
                top -= excessY / 2;
                bottom += excessY / 2;
            } else if (Layout() == tlBottom) {
                top -= excessY;
            }
        }
        e = {SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(std::max(right, w)),
             SaturateToInt32(std::max(bottom, h))};
        FPaintExtent = e;
    }
    if (FPaintExtentScale > 0) {
        const TRect& e = FPaintExtent;
        const TRect moved{SaturateToInt32(int64_t(e.Left) + paintX), SaturateToInt32(int64_t(e.Top) + paintY),
                          SaturateToInt32(int64_t(e.Right) + paintX), SaturateToInt32(int64_t(e.Bottom) + paintY)};
        UnionRect(r, r, moved);
    }
}
