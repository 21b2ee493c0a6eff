// TVelaCurve: the general path shape. One or more figures of straight and cubic Bezier segments,
// open or closed, filled with a brush, outlined with a pen, with symbols (line caps) at the ends of
// its open figures. Its points are kept relative to its own top-left corner, and its rectangle is
// kept equal to the bounds of the path. Other shapes become curves through MakeCurveWithPoints
// (CurveCopy.h); the connector is a curve whose points are computed.
#pragma once

#include "VelaBase/Control.h"

class TBrushProp;
class TPenProp;
class TLineCapProp;
class TDataProp;

class TVelaCurve : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaCurve"; }

    TBrushProp* Brush() const { return FBrush; }
    TPenProp* Pen() const { return FPen; }
    TLineCapProp* BeginCap() const { return FBeginCap; }
    TLineCapProp* EndCap() const { return FEndCap; }
    // Whether the last figure is closed; setting it opens or closes that figure.
    bool IsSolid() const { return FIsSolid->Value(); }
    void SetIsSolid(bool v) { FIsSolid->SetValue(v); }
    TBoolProp* IsSolidProp() const { return FIsSolid; }
    // True from creation until the points are first placed.
    bool NewCurve() const { return FNewCurve; }
    // The points (document units, relative to the top-left corner) and their types.
    const TPointArray& Points() const { return FPoints; }
    const TPointTypeArray& Types() const { return FTypes; }

    // Before the points change: the owner's history records them.
    virtual void PointsChanging();
    // After they changed: the cached figures go stale and the control fits itself to its points.
    virtual void PointsChanged();

    // --- the control interface -------------------------------------------------------------
    bool UnlockUpdate() override;
    void GetAnchor(TPoint& pt) override;
    void GetLinkPointPos(int index, TPoint& pt) override;
    int LinkPointPosCount() override { return NodeCount(); }
    bool IsClosedPath() override { return IsSolid(); }
    void SetClosedPath(bool value) override { SetIsSolid(value); }
    void ReadPoint(int index, TPoint& pt) override;
    TPointType ReadPointType(int index) override;
    int PointTotal() override { return int(FPoints.size()); }
    void WritePoint(int index, TPoint pt) override;
    void WritePointType(int index, TPointType type) override;
    int InsertPointAt(int index, TPoint pt) override;
    int InsertCurveAt(int index, TPoint pt, TPoint ctrl1, TPoint ctrl2) override;
    void RemovePointAt(int index) override;
    int InsertPointAtNearest(TPoint pt) override;
    void AssignPointsArrays(const TPointArray& points, const TPointTypeArray& types) override;
    void CopyPointsArrays(TPointArray& points, TPointTypeArray& types) override;
    bool ApplyPointsFunc(TPathEditFunc func, const TSelectedArray& selected, const TPathEditParams& params) override;
    TPathEditFuncs PointsFuncCaps(const TSelectedArray& selected) override;
    bool FlattenToLines(float curvature) override;
    bool NearestPathPoint(TPoint pt, TPoint& nearest) override;
    bool NearestPathSegment(TPoint pt, int32_t& segStart, int32_t& segEnd, bool check, bool allowOutside, double& t,
                            TPoint& nearest) override;
    bool ContainsPoint(int x, int y) override;
    bool DragPoint(int index, TPoint delta, const TSelectedArray* selected, bool smooth, bool symmetric) override;
    bool DragSegment(int index, int nextIndex, double t, TPoint delta) override;
    void GetCreationInfo(TVelaCreationInfo& info) override;
    void BeginResizeSnapshot(TPoint origin) override;
    void EndResizeSnapshot() override;
    void FlipSnapshot(bool horz, bool vert) override;
    void ApplyTransform(const TVelaTransform& t) override;
    void SendNotify(TVelaNotify kind) override;
    void PropChanging(TPropList* sender, TCustomProp* prop) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    const TPathInfo* PathFigures() override;
    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;
    void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r) override;
    void ReadFromFiler(TVelaFiler& filer) override;

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override;
    void AfterCreate() override;
    void BeforeFree() override;

    // A run of point changes that is recorded once as it begins and fitted once as it ends (the
    // changes inside it only note that a fit is due). Runs nest.
    class TPointsEdit {
    public:
        explicit TPointsEdit(TVelaCurve& curve);
        ~TPointsEdit() noexcept(false);
        TPointsEdit(const TPointsEdit&) = delete;
        TPointsEdit& operator=(const TPointsEdit&) = delete;

    private:
        TVelaCurve& FCurve;
    };

    // Replaces the points and types (of equal length) as one recorded and fitted change.
    void ReplacePoints(TPointArray points, TPointTypeArray types);
    // The points a new control of a derived class starts with, set without a change (creation).
    // They are its own: a rectangle given to it afterwards does not drag them out into a line.
    void StartWithPoints(TPointArray points, TPointTypeArray types);
    // Whether the points may move now (the layer allows moving).
    bool IsPointMovable() const;
    // The hit tolerance in document units: four pixels at the view's scale plus half the pen.
    int32_t HitTolerance() const;

private:
    // PointsChanging, unless a run of changes has recorded already.
    void NotePointsChanging();
    // The rectangle becomes the bounds of the path, whose points move so that those start at (0, 0).
    void FitToPoints();
    // After a bounds change from outside: a new curve becomes the line across its rectangle,
    // otherwise the points scale with the rectangle.
    void FollowBounds();
    void SetPathPointsValue(const TVariant& value);
    void SetLegacyPointsValue(const TVariant& value);

    TBrushProp* FBrush = nullptr;
    TPenProp* FPen = nullptr;
    TLineCapProp* FBeginCap = nullptr;
    TLineCapProp* FEndCap = nullptr;
    TBoolProp* FIsSolid = nullptr;
    TDataProp* FLegacyPoints = nullptr;
    TDataProp* FPathPoints = nullptr;

    TPointArray FPoints;
    TPointTypeArray FTypes;
    TPathInfo FPathInfo;
    bool FPathInfoStale = true;
    bool FNewCurve = false;
    bool FUpdatingBounds = false;
    bool FTransforming = false;
    bool FFitPending = false;
    // The block being read brought the path form: a legacy point list after it (a block written
    // with every property) would only lose the types.
    bool FPathPointsRead = false;
    int32_t FEditDepth = 0;
    // The points and size as a resize snapshot began, for the resize to map from.
    TPointArray FSnapshotPoints;
    int32_t FSnapshotWidth = 0;
    int32_t FSnapshotHeight = 0;
};

// Registers the curve with the class registry (the engine's initialisation calls it).
void RegisterCurveShape();
