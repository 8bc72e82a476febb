/*
 * Plays the user and the passage of time for windows on a headless host. Each input call injects
 * one mouse or key event and then pumps the message queue, so the messages it leads to are
 * dispatched before the call returns; taps and drags are sequences of such calls. RunFor
 * alternates the same pump with jumps of the manual clock.
 */
#include "platform/host/TestDriver.h"

#include "platform/base/Clock.h"
#include "platform/host/Compositor.h"
#include "platform/host/HeadlessHost.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/TimerTable.h"
#include "platform/win/Window.h"

namespace kestu::test {

void UseHeadlessHost() {
  InstallHostBackend(std::make_unique<HeadlessHost>());
  ResetWindows();
}

int PumpUntilIdle(int limit) {
  MSG msg;
  int count = 0;
  while (count < limit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The exit code travels in wParam and is posted again. A quit is not counted, so a pump that
      // meets nothing else returns 0, which RunFor relies on to stop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++count;
  }
  return count;
}

size_t RunFor(ULONGLONG ms) {
  ULONGLONG end = ClockNowMs() + ms;
  size_t moments = 0;
  PumpUntilIdle();
  for (;;) {
    std::optional<ULONGLONG> due = TimerTable::Get().NextDue();
    ULONGLONG now = ClockNowMs();
    if (!due || *due > end) break;
    if (*due > now) {
      // With the clock at 1000, ms at 100 and a single timer due at 1030, this advances 30, the
      // tail after the loop advances 70, and the result is 1.
      ClockAdvance(*due - now);
      ++moments;
    }
    // A pending quit is fetched before timers and put back by the pump, so a due timer may never be
    // delivered; stop rather than spin.
    if (PumpUntilIdle() == 0 && *due <= now) break;
  }
  ULONGLONG now = ClockNowMs();
  if (end > now) ClockAdvance(end - now);
  PumpUntilIdle();
  return moments;
}

void Press(int x, int y) {
  InputMouse(MouseAction::Down, x, y);
  PumpUntilIdle();
}

void MoveTo(int x, int y) {
  InputMouse(MouseAction::Move, x, y);
  PumpUntilIdle();
}

void Release(int x, int y) {
  InputMouse(MouseAction::Up, x, y);
  PumpUntilIdle();
}

void Tap(int x, int y) {
  MoveTo(x, y);
  Press(x, y);
  Release(x, y);
}

void Drag(int x0, int y0, int x1, int y1, int steps) {
  MoveTo(x0, y0);
  Press(x0, y0);
  // Multiplying before dividing keeps the rounding from adding up: 0 to 10 in 4 steps visits 2, 5,
  // 7 and 10, ending exactly on the target.
  for (int i = 1; i <= steps; ++i) MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  Release(x1, y1);
}

void KeyDown(int vk) {
  InputKey(vk, true);
  PumpUntilIdle();
}

void KeyUp(int vk) {
  InputKey(vk, false);
  PumpUntilIdle();
}

void Key(int vk) {
  KeyDown(vk);
  KeyUp(vk);
}

COLORREF ScreenPixel(int x, int y) {
  DWORD rgb = Compositor::Get().Pixel(x, y);
  // The compositor's red sits in bits 16 to 23 while a COLORREF keeps it in the low byte, so
  // 0x112233 becomes 0x332211.
  return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

}  // namespace kestu::test
