// TVelaEllipse: an ellipse, or a part of one between two angles: an open arc with a clear brush,
// a pie (closed through the centre) with a fill. For a part the control's rectangle is the box of
// what is drawn, and the full ellipse is kept apart as the axes rectangle, so that the shape is
// moved, sized and selected by what it shows. The arc's two ends are edit points that slide on
// the ellipse. TVelaArc is the same shape under a class name of its own.
#pragma once

#include "VelaBase/Control.h"
#include "VelaPath/PathInfo.h"

#include <optional>
#include <string>

class TBrushProp;
class TPenProp;
class TArcAxesProp;

class TVelaEllipse : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaEllipse"; }

    TBrushProp* Brush() const { return FBrush; }
    TPenProp* Pen() const { return FPen; }
    // Thousandths of a degree, counter-clockwise from the positive x axis; equal angles draw the
    // whole ellipse. Every value is brought into 0 .. 359 999.
    int32_t BeginAngle() const { return FBeginAngle->Value(); }
    void SetBeginAngle(int32_t v) { FBeginAngle->SetValue(v); }
    int32_t EndAngle() const { return FEndAngle->Value(); }
    void SetEndAngle(int32_t v) { FEndAngle->SetValue(v); }
    // "left;top;right;bottom;begin;end": the full ellipse in absolute document units and the
    // angles; setting it places the whole geometry at once.
    std::string ArcAxes() const;
    void SetArcAxes(const std::string& text);
    TStrProp* ArcAxesProp() const;

    // The rectangle is the box of a partial ellipse, and AxesRect (relative to the control)
    // holds the full one; otherwise the rectangle is the full ellipse and AxesRect is empty.
    bool ArcMode() const { return FArcMode; }
    const TRect& AxesRect() const { return FAxesRect; }
    // The angles of a document written without ArcAxes: they take effect on the control's own
    // rectangle, which stays the full ellipse, until the first geometry change after the load.
    bool AnglesOnly() const { return FAnglesOnly; }
    // Angles differ and the brush fills: the arc is closed through the centre.
    bool IsPie() const;
    // The history records the edit points as a points action only without ArcMode; with it the
    // ArcAxes value holds the whole geometry.
    bool CanRecordPoints() const override { return !FArcMode; }
    TCustomProp* GeometryProp() const override;

    // The point at angle a on the ellipse inscribed in r, and the angle of a point.
    static TPoint AngleToPoint(int32_t a, const TRect& r);
    static int32_t PointToAngle(const TPoint& p, const TRect& r);

    // The ellipse's own virtual operations.
    virtual bool AffectsArc(TCustomProp* prop);
    // Fits the control's rectangle to the visible part of the ellipse.
    virtual void FitArcBounds();
    virtual void SetArcMode(bool value);
    virtual void GetArcAxesText(std::string& text);
    virtual void SetArcAxesText(const std::string& text);

    void ApplyTransform(const TVelaTransform& t) override;
    void FlipSnapshot(bool horz, bool vert) override;
    void BeginResizeSnapshot(TPoint origin) override;
    // The ellipse as four Bezier quarters; an arc as pieces of at most a quarter, open, or for a
    // pie closed through the centre. The ellipse itself does not change.
    TControlPtr<TVelaControl> MakeCurveCopy() override;
    void SendNotify(TVelaNotify kind) override;
    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    bool LoadsQuietly() const override { return false; }  // its geometry follows the size
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    bool OverridesHistoryAction() const override { return true; }
    void QueryPropHistoryAction(TPropList* sender, TCustomProp* prop, THistoryActionClass& actionClass) override;
    void GetAnchor(TPoint& pt) override;
    void GetLinkPointPos(int index, TPoint& pt) override;
    int LinkPointPosCount() override { return 5; }
    void ReadPoint(int index, TPoint& pt) override;
    void WritePoint(int index, TPoint pt) override;
    int PointTotal() override { return int(FPoints.size()); }
    const TPathInfo* PathFigures() override { return &FPathInfo; }
    bool ApplyPointsFunc(TPathEditFunc func, const TSelectedArray& selected, const TPathEditParams& params) override;
    TPathEditFuncs PointsFuncCaps(const TSelectedArray& selected) override;
    bool ContainsPoint(int x, int y) override;
    void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r) override;

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override;
    void AfterCreate() override;

private:
    // Recomputes the edit points from the angles, switches ArcMode and fits the bounds.
    void UpdateArc();
    // Takes the angles from where the edit points are.
    void AnglesFromPoints();
    // A size given from outside scales the axes with it (from the snapshot while one is active).
    void FollowSize();
    // The end of the control's block in a document.
    void LoadDone();
    // The full ellipse relative to the control, and in absolute document units.
    TRect FullEllipse() const;
    TRect AbsoluteAxes() const;
    // Records the ArcAxes value before a change of the geometry, when a history records.
    void RecordArcAxes();
    // The arc's end points in client pixels for a paint at paintRect, and the full ellipse there.
    void ClientArc(const TRect& paintRect, TPoint& start, TPoint& finish, TRect& ellipse);
    void PaintFull(TCanvas* canvas, const TRect& paintRect);
    void PaintPart(TCanvas* canvas, const TRect& paintRect);

    TBrushProp* FBrush = nullptr;
    TPenProp* FPen = nullptr;
    TIntProp* FBeginAngle = nullptr;
    TIntProp* FEndAngle = nullptr;
    TArcAxesProp* FArcAxes = nullptr;
    // The edit points: the arc's start and end, relative to the control.
    TPointArray FPoints;
    TPointTypeArray FTypes;
    TPathInfo FPathInfo;
    bool FArcMode = false;
    TRect FAxesRect;
    // The size of the control for which FAxesRect holds: a size that differs from it is a resize
    // from outside, which scales the axes.
    TSize FAxesFor;
    TRect FSnapshotAxes;
    TSize FSnapshotSize;
    bool FBusy = false;
    bool FFresh = false;
    bool FAnglesOnly = false;
    bool FLoadDone = false;
    bool FFittingArc = false;
    bool FInTransform = false;
    // While a transform moves the rectangle but not yet the axes, the axes are made absolute by
    // the rectangle from before it.
    std::optional<TPoint> FAxesOrigin;
};

class TVelaArc : public TVelaEllipse {
public:
    const char* ClassName() const override { return "TVelaArc"; }

protected:
    friend class TVelaControl;
    using TVelaEllipse::TVelaEllipse;
};

// Registers the ellipse and the arc with the class registry (the engine's initialisation calls
// it, between the box and the picture).
void RegisterEllipseShapes();
