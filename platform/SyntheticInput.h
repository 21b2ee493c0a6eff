// Synthetic window-system input for tests and tools: mouse, wheel and key events sent to a
// control's window as the window system would deliver them.
#pragma once

#include "platform/WinControl.h"

#include <functional>
#include <string>
#include <vector>

void SendMouseMove(TScrollingWinControl& control, int x, int y, TShiftState shift = 0);
void SendMousePress(TScrollingWinControl& control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
void SendMouseRelease(TScrollingWinControl& control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
void SendMouseWheel(TScrollingWinControl& control, int x, int y, int delta, TShiftState shift = 0);
// A key pressed and released; or only pressed, or only released (to hold Ctrl or Shift).
void SendKey(TScrollingWinControl& control, int virtualKey, TShiftState shift = 0);
void SendKeyDown(TScrollingWinControl& control, int virtualKey, TShiftState shift = 0);
void SendKeyUp(TScrollingWinControl& control, int virtualKey, TShiftState shift = 0);
// The window system's question when the mouse rests at (x, y): the hint text then showing, empty
// when none is.
std::string SendHintRequest(TScrollingWinControl& control, int x, int y);
// Local files dragged from the desktop onto the control at (x, y) and dropped there, as the
// window system delivers them to the control's window and its parents; true when a window took
// the drag.
bool SendFileDrop(TScrollingWinControl& control, int x, int y, const std::vector<std::string>& files);

// Drags run by a script instead of the window system's mouse loop. While a driver is set, a drag a
// control starts (ExecuteDrag) runs it instead: the driver moves the drag over controls with
// SendDragMove and ends it with SendDragDrop, or returns without a drop as a cancelled drag, and
// its answer is the drag's result. An empty driver gives drags back to the window system. The
// events go to the windows as the window system sends them during a real drag.
void SetSyntheticDragDriver(std::function<bool()> driver);
// A drag coming from another program, carrying data only (no object of this one): the Send
// functions carry it until EndForeignDrag.
void BeginForeignDrag(const TDragData& data);
void EndForeignDrag();
// The drag enters target (leaving the control it was over) or moves over it at (x, y); true when
// the target accepts it there.
bool SendDragMove(TScrollingWinControl& target, int x, int y);
// The drag leaves the control it is over.
void SendDragLeave();
// The drop on target at (x, y), entering it first when the drag was elsewhere; true when taken.
bool SendDragDrop(TScrollingWinControl& target, int x, int y);
