// TBrushProp: how a shape fills. Besides the platform brush (colour and hatch style) it can fill
// with a gradient or a bitmap; it follows rotations and mirroring of its shape.
#pragma once

#include "VelaProps/ComplexProp.h"
#include "VelaUtils/DrawHelpers.h"

#include <memory>
#include <string>

struct TVelaTransform;

enum TBrushMethod { bmHatch, bmGradient, bmBitmap };

class TBrushProp : public TComplexProp {
public:
    TBrushProp(TPropList* list, TPropName name);
    ~TBrushProp() override;
    const char* ClassName() const override { return "TBrushProp"; }

    std::string GetDisplayValue() override { return "(Brush)"; }
    const TSubPropTable* GetSubPropTable() const override;
    TPropValueKind GetPropKind(const std::string& propName) override;
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;
    void Setup(TCanvas* canvas, int32_t scale) override;

    // The bitmap's change notification.
    virtual void BitmapChanged();
    // Adapts a gradient to a rotation (degrees) or a mirroring of the shape.
    virtual void Translate(const TVelaTransform& transform);

    bool IsPaintAlternate() const { return FMethod != bmHatch; }
    bool IsClear() const;
    void PaintAlternate(TCanvas& canvas, const TRect& r, const TRect& clipRect, int32_t scale, bool clipMasked);

    // Takes a copy of bitmap (nullptr: no bitmap). Compared by identity.
    void SetBitmap(const TBitmap* bitmap);
    void ClearBitmap();
    void CreateBlankBitmap(int width, int height);
    // Loads the file named by BitmapLinkName; false (and no bitmap) when it cannot.
    bool LoadLinkedBitmap();
    bool IsBitmapStored() const { return FBitmap && FBitmapLinkName.empty(); }
    bool IsBitmapLinkNameStored() const { return !FBitmapLinkName.empty(); }
    TBitmap* Bitmap() const { return FBitmap.get(); }
    const TTileCache& TileCache() const { return FTileCache; }

    TBrushMethod Method() const { return FMethod; }
    void SetMethod(TBrushMethod v) { StoreValue(FMethod, v); }
    TColor Color() const { return FBrush.Color; }
    void SetColor(TColor v) { StoreValue(FBrush.Color, v); }
    TBrushStyle Style() const { return FBrush.Style; }
    void SetStyle(TBrushStyle v) { StoreValue(FBrush.Style, v); }
    const std::string& BitmapLinkName() const { return FBitmapLinkName; }
    void SetBitmapLinkName(const std::string& v);
    bool BitmapMasked() const { return FBitmapMasked; }
    void SetBitmapMasked(bool v);
    TColor BitmapMaskColor() const { return FBitmapMaskColor; }
    void SetBitmapMaskColor(TColor v);
    bool BitmapCache() const { return FBitmapCache; }
    void SetBitmapCache(bool v);
    TBitmapDisplay BitmapDisplay() const { return FBitmapDisplay; }
    void SetBitmapDisplay(TBitmapDisplay v);
    TGradientStyle GradStyle() const { return FGradStyle; }
    void SetGradStyle(TGradientStyle v) { StoreValue(FGradStyle, v); }
    TColor GradBeginColor() const { return FGradBeginColor; }
    void SetGradBeginColor(TColor v) { StoreValue(FGradBeginColor, v); }
    TColor GradEndColor() const { return FGradEndColor; }
    void SetGradEndColor(TColor v) { StoreValue(FGradEndColor, v); }

private:
    void Attach();
    void Detach();
    void SwapGradColors();

    TBrush FBrush{clNone, bsSolid, nullptr};
    TBrushMethod FMethod = bmHatch;
    std::unique_ptr<TBitmap> FBitmap;
    std::string FBitmapLinkName;
    bool FBitmapMasked = false;
    TColor FBitmapMaskColor = 0;
    bool FBitmapCache = false;
    TBitmapDisplay FBitmapDisplay = bdTile;
    TGradientStyle FGradStyle = gsHorizontal;
    TColor FGradBeginColor = 0;
    TColor FGradEndColor = 0;
    TTileCache FTileCache;
    bool FNotified = false;  // set by BitmapChanged, for WriteThrough
};
