// TVelaConnector: a curve whose two ends can be attached to other controls and whose path is
// computed: a straight line, or an orthogonal route that keeps a gap around the attached controls
// (RouteConnector). When an attached control moves, resizes or turns, the ends follow it (they are
// linked points of that control) and the connector routes itself again. A route shaped by hand
// stays unless the reroute mode says otherwise.
//
// Its files: Connector.cpp (properties, links, the geometry lock, moving with the selection),
// ConnectorRouting.cpp (rerouting and keeping the ends and the links in step), ConnectorPoints.cpp
// (inserting and removing points, the end of point editing, the point guide), ConnectorDrag.cpp
// (dragging points and segments).
#pragma once

#include "VelaControls/Curve.h"
#include "VelaPath/ConnectorRoute.h"

class TLinkPointProp;

class TVelaConnector : public TVelaCurve {
public:
    const char* ClassName() const override { return "TVelaConnector"; }

    TRerouteMode RerouteMode() const;
    void SetRerouteMode(TRerouteMode mode);
    TEnumProp* RerouteModeProp() const { return FRerouteMode; }
    // Orthogonal routing (the stored name keeps the documents' spelling).
    bool Ortogonal() const { return FOrtogonal->Value(); }
    void SetOrtogonal(bool v) { FOrtogonal->SetValue(v); }
    TBoolProp* OrtogonalProp() const { return FOrtogonal; }
    // The attachments of the first and the last point.
    TLinkPointProp* LinkA() const { return FLinkA; }
    TLinkPointProp* LinkB() const { return FLinkB; }
    // The clearance around the attached controls; 0 takes the document's ConnectorsMinGap.
    int32_t MinimalGap() const { return FMinimalGap->Value(); }
    void SetMinimalGap(int32_t v) { FMinimalGap->SetValue(v); }
    TIntProp* MinimalGapProp() const { return FMinimalGap; }
    // The clearance routes keep: MinimalGap, or the document's gap.
    int32_t EffectiveGap() const;

    // Whether either end is attached to a control.
    bool IsLinked() const;
    // While set, Left, Top, Width and Height are read-only: a linked connector changes its
    // rectangle only through rerouting and point editing.
    bool GeometryLocked() const { return FGeometryLocked; }
    // Set while the selection moves the connector together with every control it is linked to.
    bool MovingWithLinks() const { return FMovingWithLinks; }
    // Computes the route again from the ends' links (see TRerouteMode).
    void Reroute();

    // --- the control interface -------------------------------------------------------------
    bool IsConnectorClass() const override { return true; }
    void GetConnectorLinks(TLinkPointProp*& linkA, TLinkPointProp*& linkB) override;
    void GetCreationInfo(TVelaCreationInfo& info) override;
    void UpdateRoute() override;
    void PointsChanged() override;
    void SendNotify(TVelaNotify kind) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    bool LoadsQuietly() const override { return false; }  // its rectangle is locked by its links
    void PlaceAt(const TRect& docRect) override;
    void FlipSnapshot(bool horz, bool vert) override;
    void ApplyTransform(const TVelaTransform& t) override;
    void BeginSelUpdate() override;
    void EndSelUpdate() override;
    bool DragPoint(int index, TPoint delta, const TSelectedArray* selected, bool smooth, bool symmetric) override;
    bool DragSegment(int index, int nextIndex, double t, TPoint delta) override;
    int InsertPointAt(int index, TPoint pt) override;
    int InsertPointAtNearest(TPoint pt) override;
    void RemovePointAt(int index) override;
    void EndPointEditing() override;
    void BuildPointGuide(TPoint pt, TVelaEditPointGuide& guide) override;

protected:
    friend class TVelaControl;
    using TVelaCurve::TVelaCurve;
    void MakeProps() override;
    void AfterCreate() override;
    void BeforeFree() override;

private:
    // The connector's own change of its rectangle: unlocked for the scope (scopes nest).
    class TGeometryChange {
    public:
        explicit TGeometryChange(TVelaConnector& c);
        ~TGeometryChange() noexcept(false);
        TGeometryChange(const TGeometryChange&) = delete;
        TGeometryChange& operator=(const TGeometryChange&) = delete;

    private:
        TVelaConnector& FConnector;
    };

    void SetGeometryLocked(bool value);
    // Whether an end may be attached to control: not to the connector itself or a group holding
    // it, nor to anything whose geometry follows the connector's (that would reroute in a loop).
    bool AcceptsLinkTarget(TVelaControl* control) const;
    void LinkNotify(const TNotifyLinkInfo& info);
    // Routes again the connectors among the controls the connector holds, after it has moved.
    void RerouteCarriedConnectors();
    // Writes the end points (absolute) into the links, so that the linked controls carry them
    // (with freeEndsOnly, only into the links of ends attached to nothing).
    void WriteLinkPoints(bool freeEndsOnly = false);
    // The connector's route input, relative to its top-left corner.
    TConnectorRoute RouteInput() const;
    // The point guide's snapping distance: four pixels at the view's scale.
    int32_t SnapDistance() const;
    // After a hand edit: "Always" becomes "Never", so that the shape stays.
    void KeepHandShape();
    // The end a drag moved no longer follows its control, unless the document keeps ends linked.
    void UnlinkDraggedEnd(int index);

    TEnumProp* FRerouteMode = nullptr;
    TBoolProp* FOrtogonal = nullptr;
    TLinkPointProp* FLinkA = nullptr;
    TLinkPointProp* FLinkB = nullptr;
    TIntProp* FMinimalGap = nullptr;
    bool FGeometryLocked = false;
    int32_t FLockCount = 0;
    bool FUpdatingLinks = false;
    bool FMovingWithLinks = false;
    // Set while a reroute runs: a change it causes that comes back to the connector (links made
    // into a loop after they were checked) does not route again.
    bool FRerouting = false;
    bool FPointsDragged = false;
    int32_t FDragFirst = -1;
    int32_t FDragLast = -1;
};

// Registers the connector with the class registry (the engine's initialisation calls it).
void RegisterConnectorShape();
