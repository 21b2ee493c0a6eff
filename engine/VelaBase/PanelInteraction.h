// TVelaInteraction: how the panel reacts to the mouse and the keyboard: the tool mode and the
// gestures that lead from one mode to another (rubber band, move, resize, create, zoom, pan and
// the point and segment drags), the control under the mouse, the connector link target, hints,
// the cursor and the frozen pan picture. The panel's window events hand over to it. The gestures
// change the document through the commands, with explicit arguments only. Operations the panel
// makes virtual (SetMouseControl, ControlAt, UpdateCursor, ResizeHandleAt, StartPointDrag, the
// point-editing hooks) are called through the panel; this part holds their default behaviour.
#pragma once

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Control.h"
#include "VelaBase/PanelCommands.h"
#include "VelaHistory/History.h"
#include "platform/Graphics.h"
#include "platform/WinControl.h"

#include <memory>
#include <string>

class TVelaPanel;

enum TVelaToolMode {
    tmSelect, tmSelecting, tmZoom, tmZooming, tmMoveReady, tmMoving, tmResizeReady, tmResizing, tmCreating,
    tmPointEdit, tmPointSelecting, tmPointMoving, tmSegmentMoving, tmCurveContinue, tmPan, tmPanning
};

// Whether m is a gesture in progress: the mouse button went down and the drag has not ended.
inline bool IsGestureMode(TVelaToolMode m)
{
    switch (m) {
    case tmSelecting:
    case tmZooming:
    case tmMoving:
    case tmResizing:
    case tmCreating:
    case tmPointSelecting:
    case tmPointMoving:
    case tmSegmentMoving:
    case tmPanning:
        return true;
    default:
        return false;
    }
}

// The connector link point under the mouse: its control, point index (-1: none) and point
// (document units).
struct TVelaLinkTarget {
    TVelaControl* Control = nullptr;
    int Index = -1;
    TPoint Point;
};

class TVelaInteraction {
public:
    explicit TVelaInteraction(TVelaPanel& panel);
    ~TVelaInteraction();
    TVelaInteraction(const TVelaInteraction&) = delete;
    TVelaInteraction& operator=(const TVelaInteraction&) = delete;

    // --- tool modes ------------------------------------------------------------------------------
    TVelaToolMode ToolMode() const { return FToolMode; }
    void SetToolMode(TVelaToolMode mode);
    // The mode gestures return to: tmSelect, or tmPointEdit while editing points.
    TVelaToolMode BaseToolMode() const { return FBaseToolMode; }
    // Ctrl is held in point editing: the insertion guide shows instead of the handles.
    bool CtrlInPointEdit() const { return FCtrlInPointEdit; }
    // The class a press in tmSelect creates (nullptr: none), with the traits it registered.
    TVelaControlClass CreatingControlClass() const { return FCreatingClass; }
    void SetCreatingControlClass(TVelaControlClass controlClass);

    // --- what lies under the mouse ---------------------------------------------------------------
    // The control of the active scheme under the mouse, and its child under the mouse (or itself).
    TVelaControl* MouseControl() const { return FMouseControl; }
    TVelaControl* MouseSubControl() const { return FMouseSubControl; }
    void SetMouseControl(TVelaControl* control, TVelaControl* subControl);
    TVelaControl* ControlAt(int x, int y);
    const TVelaLinkTarget& LinkTarget() const { return FLinkTarget; }
    TVelaControl* HintControl() const { return FHintControl; }
    TPoint LastMouse() const { return FLastMouse; }
    // Works out the markers, the segment, the mouse control and the link target at the last mouse
    // position; during a drag only the link target follows.
    void UpdateHover();
    void UpdateCursor();
    TVelaResizeHandle ResizeHandleAt(int x, int y);
    // The rubber band in document units; a change repaints the old and the new band.
    const TRect& RubberBand() const { return FRubberBand; }
    void SetRubberBand(const TRect& r);

    // --- panning with a frozen picture -----------------------------------------------------------
    // The view is painted once into a bitmap when panning begins and only that bitmap moves. A
    // change takes effect only while not panning.
    bool FrostPan() const { return FFrostPan; }
    void SetFrostPan(bool v);
    const TBitmap* PanSnapshot() const { return FPanSnapshot.get(); }
    // Draws the pan snapshot over paintRect during panning; false (nothing drawn) otherwise.
    bool PaintPanSnapshot(TCanvas* canvas, const TRect& paintRect);

    // Point editing: drags point index of control from document point (x, y) (tmPointMoving).
    bool StartPointDrag(TVelaControl* control, int index, int32_t x, int32_t y);
    // Whether the mouse is over a marker (an anchor, or an edited point), and over a segment of
    // the edited control's outline.
    bool OverMarker() const { return FOverMarker; }
    bool OverSegment() const { return FSegmentHit || FSegmentBezier; }
    // The point a Ctrl drag keeps to an axis through (document units).
    void SetAnchor(TPoint p) { FAnchor = p; }
    // The history group of the gesture running now (nullptr: none), and the one a press that
    // created a control opened, which the gesture after it ends.
    THistoryGroup* GestureGroup() const { return FGestureGroup; }
    // A press that changed the document before its drag began opened group for both: the drag
    // records into it and ends it.
    void AdoptGestureGroup(THistoryGroup* group)
    {
        if (!FGestureGroup && !FCreationGroup)
            FGestureGroup = group;
    }
    THistoryGroup* CreationGroup() const { return FCreationGroup; }

    // --- the window's events (the panel fires the platform's own events after these) -----------
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    bool MouseWheel(TShiftState shift, int delta, int x, int y);
    // A key went down or up with shift as the new shift state.
    void KeyChanged(TShiftState shift);
    void Click();
    bool HintQuery(std::string& text);

    // A control is being freed: nothing here may point at it any more.
    void ForgetControl(TVelaControl* control);

private:
    // The connector link target (PanelLinkTarget.cpp): whether it is searched now, the search, and
    // attaching the end of a connector at point index to the target shown.
    bool LinkTargetWanted() const;
    void UpdateLinkTarget();
    void LinkEndToTarget(TVelaControl* connector, int index);
    void UpdateHint();
    void DragStep(TPoint p, TShiftState shift);
    void ResizeStep(TPoint p, TShiftState shift);
    void PanStep(int x, int y, TShiftState shift);
    void LeaveToolMode(TVelaToolMode mode);
    void EnterToolMode(TVelaToolMode mode, TPoint p);
    bool CtrlHeld() const { return (FShift & ssCtrl) != 0; }
    void OpenGestureGroup(THistoryActionClass groupClass);
    void EndGestureGroup();

    TVelaPanel& FPanel;
    TVelaToolMode FToolMode = tmSelect;
    TVelaToolMode FBaseToolMode = tmSelect;
    TVelaControlClass FCreatingClass = nullptr;
    TVelaClassTraits FCreatingTraits{0, false};
    TVelaControl* FMouseControl = nullptr;
    TVelaControl* FMouseSubControl = nullptr;
    TVelaLinkTarget FLinkTarget;
    TVelaControl* FHintControl = nullptr;
    TPoint FLastMouse;
    TShiftState FLastShift = 0;  // of the last key event
    TShiftState FShift = 0;      // of the last mouse or key event
    TRect FRubberBand;
    TPoint FDragOrigin;  // document units
    TPoint FAnchor;      // document units
    TPoint FMoveAcc;     // document units
    TPoint FZoomPress;   // client pixels
    bool FZoomIn = true;
    TVelaResizeHandle FResizeHandle = rhNone;
    bool FOverMarker = false;
    int FHoverPoint = -1;  // the edit point under the mouse
    bool FCtrlInPointEdit = false;
    bool FSegmentHit = false;
    bool FSegmentBezier = false;
    TPoint FSegmentPos;
    TPoint FSegmentPos0;
    int32_t FSegmentStart = -1;
    int32_t FSegmentEnd = -1;
    double FSegmentT = 0;
    int32_t FPanStartH = 0;
    int32_t FPanStartV = 0;
    TPoint FPanPress;
    bool FFrostPan = false;
    std::unique_ptr<TBitmap> FPanSnapshot;
    bool FDragging = false;
    bool FGestureStepped = false;  // the running gesture's group holds its first step
    THistoryGroup* FGestureGroup = nullptr;
    THistoryGroup* FCreationGroup = nullptr;
};
