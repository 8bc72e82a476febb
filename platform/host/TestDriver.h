#pragma once
// Driving the windows from tests and tools on the headless host: taps, drags and keys, pumping the
// message queue until nothing is left, and running the manual clock forward timer by timer.

#include "platform/base/Types.h"

namespace kestu::test {

// Installs a fresh headless host and destroys every window, class, timer and queued message.
void UseHeadlessHost();
// Dispatches every message that is ready now (the clock does not move). Returns how many were dispatched.
// A WM_QUIT met on the way is put back for the program's own loop.
int PumpUntilIdle(int limit = 1000000);
// Moves the manual clock forward by ms, stopping at each timer due on the way and pumping there. Returns
// the number of moments it stopped at: the wake-ups a real loop would have had for its timers.
size_t RunFor(ULONGLONG ms);
void Press(int x, int y);
void MoveTo(int x, int y);
void Release(int x, int y);
void Tap(int x, int y);
// Press at the start, moves in steps, release at the end.
void Drag(int x0, int y0, int x1, int y1, int steps = 4);
void KeyDown(int vk);
void KeyUp(int vk);
void Key(int vk);
// The composed screen at a point as a COLORREF (0x00BBGGRR).
COLORREF ScreenPixel(int x, int y);

}  // namespace kestu::test
