// TPenProp: how a shape outlines. The width is in document units and becomes a screen pen at the
// view's scale; wide styled pens need a system that draws them, else they fall back to one pixel.
#pragma once

#include "VelaProps/ComplexProp.h"
#include "platform/Graphics.h"

#include <optional>

enum TPenEndCap { pecFlat, pecSquare, pecRound };
enum TPenJoin { pjBevel, pjMiter, pjRound };

class TPenProp : public TComplexProp {
public:
    TPenProp(TPropList* list, TPropName name) : TComplexProp(list, name) {}
    const char* ClassName() const override { return "TPenProp"; }

    std::string GetDisplayValue() override { return "(Pen)"; }
    const TSubPropTable* GetSubPropTable() const override;
    void Setup(TCanvas* canvas, int32_t scale) override;

    // The screen pen for a scale: width in pixels, style and whether it must be geometric.
    void PenParams(int32_t scale, int& width, TPenStyle& style, bool& geometric) const;
    // Document units covered by the drawn line (0 when nothing is drawn).
    int32_t ActualWidth() const;

    TColor Color() const { return FColor; }
    void SetColor(TColor v) { StoreValue(FColor, v); }
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle v) { StoreValue(FStyle, v); }
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode v) { StoreValue(FMode, v); }
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t v) { StoreValue(FWidth, v); }
    TPenEndCap EndCap() const { return FEndCap; }
    void SetEndCap(TPenEndCap v) { StoreValue(FEndCap, v); }
    TPenJoin Join() const { return FJoin; }
    void SetJoin(TPenJoin v) { StoreValue(FJoin, v); }
    bool SolidAsInside() const { return FSolidAsInside; }
    void SetSolidAsInside(bool v) { StoreValue(FSolidAsInside, v); }

private:
    TColor FColor = clBlack;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
    int32_t FWidth = 1000;
    TPenEndCap FEndCap = pecRound;
    TPenJoin FJoin = pjRound;
    bool FSolidAsInside = true;
};

// Whether the drawing system draws wide dashed pens: found out once by drawing a dotted wide
// pen and remembered for the run.
bool StyledWidePens();
// Replaces the answer, for tests of the fallback (nullopt: the system's own answer again).
void OverrideStyledWidePens(std::optional<bool> value);
