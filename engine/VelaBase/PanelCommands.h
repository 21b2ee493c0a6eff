// TVelaCommands: the operations that change the selected controls as a whole: moving, resizing
// by a handle (turning the selection over when a handle passes the opposite edge, keeping
// proportions, snapping to the grid) and deleting. They take their inputs as arguments, never
// from the gestures that drive them. A resize works from the rectangles its session took as it
// began: a resize or creation gesture opens one for its whole drag, and ResizeSelected opens
// its own when called outside one.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TVelaPanel;
class TVelaControl;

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
    // Frees the selected controls, the last selected first.
    void DeleteSelected();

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
