// TVelaBox: the rectangle shape, optionally with rounded corners, filled with a brush and
// outlined with a pen. The other shapes plug into the control interface the same way.
#pragma once

#include "VelaBase/Control.h"

class TBrushProp;
class TPenProp;
class TRegion;

class TVelaBox : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaBox"; }

    TBrushProp* Brush() const { return FBrush; }
    TPenProp* Pen() const { return FPen; }
    int32_t Roundness() const { return FRoundness->Value(); }
    void SetRoundness(int32_t v) { FRoundness->SetValue(v); }
    // Hit testing treats the box as filled even with a clear brush (text shapes set it).
    bool HitAsFilled = false;

    void ApplyTransform(const TVelaTransform& t) override;
    TControlPtr<TVelaControl> MakeCurveCopy() override;
    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    void GetAnchor(TPoint& pt) override;
    void GetLinkPointPos(int index, TPoint& pt) override;
    int LinkPointPosCount() override { return Roundness() != 0 ? 13 : 9; }
    void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r) override;
    bool ContainsPoint(int x, int y) override;

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override;
    void AfterCreate() override;
    // The box's region in client pixels: its whole area, or for hit tests of a hollow box only
    // a band along the outline.
    TRegion MakeRegion(const TRect& r, bool forHitTest);

private:
    TBrushProp* FBrush = nullptr;
    TPenProp* FPen = nullptr;
    TIntProp* FRoundness = nullptr;
};

// Registers the box with the class registry (the engine's initialisation calls it).
void RegisterBoxShape();
