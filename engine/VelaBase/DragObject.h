// TVelaDragObject: carries a group of controls from one panel into another during drag and drop.
// The carried control is inside a panel after MoveInto, parked in its home panel after Retract,
// handed over on drop, or freed with the object when it was never dropped.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <utility>

class TVelaControl;
class TVelaPanel;

class TVelaDragObject {
public:
    TVelaDragObject(TVelaControl* control, int32_t grabX, int32_t grabY, TVelaPanel* home);
    ~TVelaDragObject();
    TVelaDragObject(const TVelaDragObject&) = delete;
    TVelaDragObject& operator=(const TVelaDragObject&) = delete;

    // The control enters or moves over panel at client point (x, y).
    void MoveInto(TVelaPanel* panel, int32_t x, int32_t y);
    // The mouse left every panel: the control waits, outside any document, in its home panel.
    void Retract();

    TVelaControl* Control() const { return FControl; }
    // The control was dropped: the object no longer carries (or frees) it.
    TVelaControl* ReleaseControl() { return std::exchange(FControl, nullptr); }
    // The mouse position inside the control, document units.
    void SetGrab(int32_t x, int32_t y) { FGrabX = x, FGrabY = y; }
    int32_t GrabX() const { return FGrabX; }
    int32_t GrabY() const { return FGrabY; }
    TVelaPanel* Home() const { return FHome; }

private:
    TVelaControl* FControl;
    int32_t FGrabX;
    int32_t FGrabY;
    TVelaPanel* FHome;
};
