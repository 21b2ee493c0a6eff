// TVelaRegularPolygon: a regular polygon of any number of sides, turned by an angle and stretched
// so that its bounding box fills the control's rectangle. Its corners are kept as a closed path of
// nodes: connectors attach to each of them, and the conversion to a curve keeps them exactly.
#pragma once

#include "VelaBase/Control.h"
#include "VelaPath/RegularPolygon.h"

class TBrushProp;
class TPenProp;
class TSidesProp;

class TVelaRegularPolygon : public TVelaControl {
public:
    // Corners the shape may have: more would only spend memory on what draws as an ellipse.
    static constexpr int32_t kMaxSides = 1000;

    const char* ClassName() const override { return "TVelaRegularPolygon"; }

    TBrushProp* Brush() const { return FBrush; }
    TPenProp* Pen() const { return FPen; }
    int32_t Angle() const { return FAngle->Value(); }
    void SetAngle(int32_t v) { FAngle->SetValue(v); }
    int32_t Sides() const;
    // Below 3 becomes 3; above kMaxSides raises an error and changes nothing.
    void SetSides(int32_t v);
    // The corners in document units relative to the control, and their types (the last one
    // closes the figure).
    const TPointArray& Corners() const { return FPoints; }
    const TPointTypeArray& CornerTypes() const { return FTypes; }

    void ApplyTransform(const TVelaTransform& t) override;
    // A closed curve through the same corners.
    TControlPtr<TVelaControl> MakeCurveCopy() override;
    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    bool LoadsQuietly() const override { return false; }  // its corners follow the size
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    void GetAnchor(TPoint& pt) override;
    void GetLinkPointPos(int index, TPoint& pt) override;
    int LinkPointPosCount() override { return int(FPoints.size()); }
    void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r) override;
    bool ContainsPoint(int x, int y) override;

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override;
    void AfterCreate() override;

private:
    void UpdateCorners();
    // Whether the change in progress restores a stored shape (a load, a paste, a clone, an undo
    // or a redo): its Height was stored for its Sides and must not be rescaled.
    bool RestoringStoredShape() const;

    TBrushProp* FBrush = nullptr;
    TPenProp* FPen = nullptr;
    TIntProp* FAngle = nullptr;
    TSidesProp* FSides = nullptr;
    TUnitPolygon FUnit;
    TPointArray FPoints;
    TPointTypeArray FTypes;
};

// Registers the regular polygon with the class registry (the engine's initialisation calls it).
void RegisterRegularPolygonShape();
