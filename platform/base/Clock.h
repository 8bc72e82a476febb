#pragma once
// The layer's one clock. GetTickCount, Sleep and every timer read it.
// The real clock is monotonic; the manual clock only moves when told to (tests), and Sleep moves it.

#include "platform/base/Types.h"

#include <functional>

namespace kestu {

// Milliseconds since the clock started (real) or the manual value.
ULONGLONG ClockNowMs();
bool ClockIsManual();
// Switches to the manual clock at the given time; tests call this before anything else.
void ClockUseManual(ULONGLONG startMs = 1000);
void ClockUseReal();
// Moves the manual clock forward; ignored by the real clock.
void ClockAdvance(ULONGLONG ms);
// Called (on the advancing thread) after the manual clock moved, so waiters can re-check their deadlines.
void ClockSetAdvanceListener(std::function<void()> listener);

}  // namespace kestu

DWORD GetTickCount();
ULONGLONG GetTickCount64();
// On the manual clock Sleep advances the clock at once instead of waiting.
void Sleep(DWORD milliseconds);
