// TVelaPointEditing: the gestures on the points of the control being point-edited: a press on a
// point (select it and drag it), on a segment (drag the segment) or beside the outline (a band of
// points), Ctrl with a press to insert a point, remove one or close an open figure at its end,
// continuing an open figure from an end, and the guide that previews an insertion. The selection
// keeps the point flags; the interaction runs the drags these begin.
#pragma once

#include "VelaBase/Control.h"
#include "platform/Types.h"
#include "platform/WinControl.h"

class TVelaPanel;

class TVelaPointEditing {
public:
    explicit TVelaPointEditing(TVelaPanel& panel) : FPanel(panel) {}
    TVelaPointEditing(const TVelaPointEditing&) = delete;
    TVelaPointEditing& operator=(const TVelaPointEditing&) = delete;

    // A left press in tmPointEdit at p (document units).
    void Press(TShiftState shift, TPoint p);
    // The point band ended: a band of 4 pixels or more toggles the points inside it, a smaller
    // one counts as a click.
    void BandEnded(const TRect& band);
    // A press in tmCurveContinue at p: a new point after the open end found by CanContinueAtMouse,
    // dragged at once.
    void ContinueFigure(TPoint p);
    // Whether a press at the mouse would continue an open figure of the edited control (the one
    // being created); notes which end.
    bool CanContinueAtMouse();

    // The first point whose marker square holds the last mouse position, or -1.
    int PointAtMouse() const;
    // The end of an open figure that index stands for (coincident plain nodes at an end count as
    // that end), or -1.
    int FigureEnd(int index) const;
    // Whether index is the first or the last point of an open figure of a control that is not a
    // connector.
    bool IsClosableEnd(int index) const;
    // Closes the open figure holding index; false when it was closed already.
    bool CloseFigureAt(int index);
    // Removes the node at index unless its figure would keep fewer than two nodes.
    bool RemovePoint(int index);
    // Inserts a point on the outline nearest to p (the control's coordinates); its index or -1.
    int InsertPoint(TPoint p);

    // The insertion preview, in the control's coordinates, for the mouse at p (document units).
    const TVelaEditPointGuide& Guide() const { return FGuide; }
    void UpdateGuide(TPoint p);
    void ClearGuide() { FGuide = {}; }

    // A control is being freed.
    void ForgetControl(TVelaControl* control);

private:
    TVelaControl* Edited() const;
    // The edited control's points may change: its layer is missing or lets its controls move.
    bool CanChangePoints() const;

    TVelaPanel& FPanel;
    TVelaEditPointGuide FGuide;
};
