// TVelaCommands: the operations that change the selected controls as a whole: moving, resizing
// by a handle (turning the selection over when a handle passes the opposite edge, keeping
// proportions, snapping to the grid), quarter turns and mirrors, grouping and ungrouping, the
// z-order and deleting. They take their inputs as arguments, never from the gestures that drive
// them. Each runs inside one selection update and one history group, so that one undo reverses
// the whole command. A resize works from the rectangles its session took as it
// began: a resize or creation gesture opens one for its whole drag, and ResizeSelected opens
// its own when called outside one.
#pragma once

#include "VelaBase/Control.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TVelaPanel;

// The selection handles, as the mouse finds them and as resizing is driven by them.
enum TVelaResizeHandle {
    rhNone, rhTopLeft, rhTop, rhTopRight, rhLeft, rhRight, rhBottomLeft, rhBottom, rhBottomRight
};

class TVelaCommands {
public:
    explicit TVelaCommands(TVelaPanel& panel);
    ~TVelaCommands();
    TVelaCommands(const TVelaCommands&) = delete;
    TVelaCommands& operator=(const TVelaCommands&) = delete;

    // Shifts the selected controls that sit on a scheme by (dx, dy) document units.
    void MoveSelected(int32_t dx, int32_t dy);
    // Scales the selected controls into the rectangle that handle, dragged by (dx, dy) from where
    // the session began, spans. Controls on read-only layers keep their rectangles.
    void ResizeSelected(int32_t dx, int32_t dy, bool keepProportions, bool snap, TVelaResizeHandle handle,
                        bool snapAllSides, bool preferLarger);
    // Turns the selected controls about t.Center by t.Angle taken to the nearest quarter turn
    // (counter-clockwise), mirrored first when t.Mirror is set. Controls on read-only layers stay.
    void TransformSelected(const TVelaTransform& t);
    // Makes a group (of groupClass; nullptr: TVelaGroup) of the selected controls that share the
    // first one's parent and layer, at the z-position of the topmost of them; it becomes the
    // selection. Connectors are left out. nullptr, changing nothing, when fewer than two remain,
    // the controls differ in parent or layer, or the layer is read-only.
    TVelaControl* GroupSelected(TVelaControlClass groupClass = nullptr);
    // Dissolves the selected groups into their parents: the members keep their order at the
    // group's z-position, on the group's layer, and become the selection. False when nothing was
    // a group.
    bool UngroupSelected();
    // Frees the selected controls, the last selected first.
    void DeleteSelected();
    // The z-order among the siblings of each selected control: to the top or the bottom of its
    // parent's children, or one step up or down past an unselected sibling. The selected keep
    // their order among themselves. False when nothing moved.
    enum TOrderMove { omToFront, omToBack, omForward, omBackward };
    bool OrderSelected(TOrderMove move);

    // The resize session: each selected control takes its resize snapshot and its starting
    // rectangle as it begins, and ends the snapshot with it.
    void BeginResize();
    void EndResize();
    bool Resizing() const { return FResize != nullptr; }

    // A control is being freed: the session forgets it.
    void ForgetControl(TVelaControl* control);

private:
    class TResizeSession;
    TVelaPanel& FPanel;
    std::unique_ptr<TResizeSession> FResize;
};
