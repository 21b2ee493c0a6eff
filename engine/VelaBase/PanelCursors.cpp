// The panel's cursor: chosen by tool mode, then offered to the application.
#include "VelaBase/PanelInteraction.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "platform/Cursors.h"

namespace {

// Opposite handles share a cursor because both drag along the same axis; rhNone, like any value
// not listed, gets the default arrow.
int SizingCursor(TVelaResizeHandle handle)
{
    switch (handle) {
    case rhTopLeft:
    case rhBottomRight: return crSizeNWSE;
    case rhTop:
    case rhBottom: return crSizeNS;
    case rhTopRight:
    case rhBottomLeft: return crSizeNESW;
    case rhLeft:
    case rhRight: return crSizeWE;
    default: return crDefault;
    }
}

}  // namespace

void TVelaInteraction::UpdateCursor()
{
    int cursor = crDefault;
    switch (FToolMode) {
    case tmSelect:
    case tmCreating:
        // A pending class to create wins over the hand, which needs editing off and a control
        // under the mouse whose Reference() is set.
        if (FCreatingClass)
            cursor = FCreatingTraits.CreationCursor;
        else if (!FPanel.EditingEnabled && FMouseControl && FMouseControl->Reference())
            cursor = crHandPoint;
        break;
    case tmZoom:
    case tmZooming:
        // Sets state as well as the cursor: FZoomIn takes the Ctrl key as it stands at this call,
        // true while the key is up.
        FZoomIn = !CtrlHeld();
        cursor = FZoomIn ? crZoomIn : crZoomOut;
        break;
    case tmMoveReady:
    case tmMoving:
        cursor = crSizeAll;
        break;
    case tmResizeReady:
    case tmResizing:
        cursor = SizingCursor(FResizeHandle);
        break;
    case tmPointEdit: {
        TVelaControl* c = FPanel.EditPointControl();
        if (!c) {
            cursor = crShape;
        } else if (!FCtrlInPointEdit || (c->Layer() && !c->Layer()->Moveable())) {
            // Also reached with Ctrl down when the layer is not Moveable, so no close or delete
            // cursor shows there. A marker wins over the segment beneath it.
            cursor = FOverMarker ? crShapeMove : FSegmentBezier ? crShapeMoveCurve : FSegmentHit ? crShapeMoveLine : crShape;
        } else if (FOverMarker) {
            // Ctrl over the end of an open outline closes it; over any other point removes it.
            int last = c->PointTotal() - 1;
            // With 5 points last is 4: points 0 and 4 give crShapeClose, point 2 crShapeDel.
            // Connectors and closed paths have no open end, so they get crShapeDel throughout.
            bool openEnd = !c->IsConnectorClass() && !c->IsClosedPath() &&
                           (FHoverPoint == 0 || (FHoverPoint == last && last > 0));
            cursor = openEnd ? crShapeClose : crShapeDel;
        } else {
            cursor = crShape;
        }
        break;
    }
    case tmPointSelecting:
        cursor = crShape;
        break;
    case tmPointMoving:
        // A point dragged while a shape is being created keeps that class's creation cursor,
        // unless the drag began from point editing.
        cursor = FBaseToolMode != tmPointEdit && FCreatingClass ? FCreatingTraits.CreationCursor : crShapeMove;
        break;
    case tmSegmentMoving:
        cursor = FSegmentBezier ? crShapeMoveCurve : crShapeMove;
        break;
    case tmCurveContinue:
        cursor = crContPoly;
        break;
    case tmPan:
        cursor = crPan;
        break;
    case tmPanning:
        cursor = crPanning;
        break;
    default:
        break;
    }
    // Runs on every call, before the comparison below, even when the cursor stays the same.
    if (FPanel.OnUpdateCursor)
        FPanel.OnUpdateCursor(&FPanel, cursor);
    if (cursor != FPanel.Cursor())
        FPanel.SetCursor(cursor);
}
