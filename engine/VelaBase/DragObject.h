// TVelaDragObject: carries a group of controls from one panel into another during drag and drop.
// The carried control is inside a panel after MoveInto, parked in its home panel after Retract,
// handed over on drop, or freed with the object when it was never dropped.
#pragma once

#include "platform/Types.h"
#include "platform/WinControl.h"

#include <cstdint>
#include <string>
#include <utility>

class TVelaControl;
class TVelaPanel;

// It is the window system's drag object too: a drag between windows of this program carries it,
// beside its controls in the text form for any other reader.
class TVelaDragObject : public TDragObjectBase {
public:
    TVelaDragObject(TVelaControl* control, int32_t grabX, int32_t grabY, TVelaPanel* home);
    ~TVelaDragObject() override;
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
    // The carried controls in the text form, as the clipboard's "Velart controls" holds them.
    const std::string& Text() const { return FText; }
    void SetText(std::string text) { FText = std::move(text); }

private:
    TVelaControl* FControl;
    int32_t FGrabX;
    int32_t FGrabY;
    TVelaPanel* FHome;
    std::string FText;
};
