// TLineCapProp: the arrowhead at an end of a curve: its shape, its size (fixed, or following the
// pen's width) and whether its outline and fill have colours of their own or the pen's.
#pragma once

#include "VelaProps/ComplexProp.h"
#include "platform/Colors.h"

class TLineCapProp : public TComplexProp {
public:
    TLineCapProp(TPropList* list, TPropName name) : TComplexProp(list, name) {}
    const char* ClassName() const override { return "TLineCapProp"; }

    std::string GetDisplayValue() override { return "(LineCap)"; }
    const TSubPropTable* GetSubPropTable() const override;

    // The cap's size in document units for a pen of penWidth (its ActualWidth) and a pixel of
    // pixelSize document units.
    int32_t ActualSize(int32_t penWidth, int32_t pixelSize) const;

    int32_t CapStyle() const { return FCapStyle; }
    void SetCapStyle(int32_t v) { StoreValue(FCapStyle, v); }
    bool FixedSize() const { return FFixedSize; }
    void SetFixedSize(bool v) { StoreValue(FFixedSize, v); }
    int32_t Size() const { return FSize; }
    void SetSize(int32_t v) { StoreValue(FSize, v); }
    bool FixedOutlineColor() const { return FFixedOutlineColor; }
    void SetFixedOutlineColor(bool v) { StoreValue(FFixedOutlineColor, v); }
    TColor OutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor v) { StoreValue(FOutlineColor, v); }
    bool FixedFillColor() const { return FFixedFillColor; }
    void SetFixedFillColor(bool v) { StoreValue(FFixedFillColor, v); }
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor v) { StoreValue(FFillColor, v); }

private:
    int32_t FCapStyle = 0;
    bool FFixedSize = false;
    int32_t FSize = 8000;
    bool FFixedOutlineColor = false;
    TColor FOutlineColor = clBlack;
    bool FFixedFillColor = false;
    TColor FFillColor = clWhite;
};
