// TBackgroundOptionsProp: how a scheme paints its background brush and picture: whether each is
// on, and how the picture is sized and placed in the scheme's rectangle.
#pragma once

#include "VelaProps/ComplexProp.h"
#include "platform/Graphics.h"

class TBrushProp;
class TPictureProp;

enum TBackgroundPictureOption {
    bpOffsetLeft, bpOffsetTop, bpNewWidth, bpNewHeight, bpStretchHoriz, bpStretchVert, bpScaledSize,
    bpCenterHoriz, bpCenterVert, bpAlignRight, bpAlignBottom
};
// A set of options: bit i is member i.
using TBackgroundPictureOptions = uint32_t;
constexpr TBackgroundPictureOptions BpSet(TBackgroundPictureOption o) { return 1u << o; }

class TBackgroundOptionsProp : public TComplexProp {
public:
    static constexpr TBackgroundPictureOptions kDefaultOptions =
        BpSet(bpStretchHoriz) | BpSet(bpStretchVert) | BpSet(bpScaledSize);

    TBackgroundOptionsProp(TPropList* list, TPropName name) : TComplexProp(list, name) {}
    const char* ClassName() const override { return "TBackgroundOptionsProp"; }

    std::string GetDisplayValue() override { return "(BackgroundOptions)"; }
    const TSubPropTable* GetSubPropTable() const override;

    // Where the picture goes for a scheme rectangle r (client pixels) at scale %; empty without
    // a picture.
    TRect PictureRect(const TPictureProp* picture, const TRect& r, int32_t scale) const;
    // Paints a scheme's background: the brush over r, then the picture.
    void Paint(TCanvas& canvas, const TRect& r, TPictureProp* picture, TBrushProp* brush, int32_t scale,
               const TRect& clipRect, bool clipMasked);

    bool PictureEnabled() const { return FPictureEnabled; }
    void SetPictureEnabled(bool v) { StoreValue(FPictureEnabled, v); }
    bool BrushEnabled() const { return FBrushEnabled; }
    void SetBrushEnabled(bool v) { StoreValue(FBrushEnabled, v); }
    TBackgroundPictureOptions PictureOptions() const { return FPictureOptions; }
    void SetPictureOptions(TBackgroundPictureOptions v) { StoreValue(FPictureOptions, v); }
    bool HasOption(TBackgroundPictureOption o) const { return (FPictureOptions & BpSet(o)) != 0; }
    int32_t Top() const { return FTop; }
    void SetTop(int32_t v) { StoreValue(FTop, v); }
    int32_t Left() const { return FLeft; }
    void SetLeft(int32_t v) { StoreValue(FLeft, v); }
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t v) { StoreValue(FWidth, v); }
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t v) { StoreValue(FHeight, v); }

private:
    bool FPictureEnabled = true;
    bool FBrushEnabled = true;
    TBackgroundPictureOptions FPictureOptions = kDefaultOptions;
    int32_t FTop = 0;
    int32_t FLeft = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};
