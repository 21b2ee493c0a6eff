// Synthetic window-system input for tests and tools: mouse, wheel and key events sent to a
// control's window as the window system would deliver them.
#pragma once

#include "platform/WinControl.h"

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
