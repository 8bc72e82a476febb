#pragma once
// The movie player's watch over a running file: once a second (every fourth 250 ms tick) it compares the
// position with the last one seen. A picture that stands still before the end is nudged a second on (back,
// in the second half of the file) for up to five seconds, then given up; so is one that stands still in a
// file whose length is not known (yet). One that stands at its known end for five seconds without its
// completion coming has completed. A position that moves is never given up, known length or not.

#include "platform/base/Types.h"

// A picture that stands still this long ends the entry as failed.
inline constexpr DWORD kStallFailureMs = 5000;

class CPlaybackMonitor {
 public:
  // What a monitor second decided.
  struct Step {
    enum Kind { kNone, kNudge, kFail, kComplete } kind = kNone;
    LONGLONG llPosition = 0;  // kNudge: where to set the position
    int iSeconds = 0;         // kNudge: that position in whole seconds, within 0 .. duration
  };

  // Playback of a file starts now at that position.
  void Start(LONGLONG llPosition, DWORD dwNow);
  // Counts one tick; true on every fourth, when the caller reads the position and calls Check.
  bool Due();
  // iDurationSeconds is 0 while the length is not known.
  Step Check(LONGLONG llPosition, DWORD dwNow, int iCurrentSeconds, int iDurationSeconds);

  DWORD GetOpenTick() const { return m_dwOpenTick; }

 private:
  int m_iTick = 0;                  // 0 to 3: the 250 ms ticks of one monitor second
  LONGLONG m_llLastPosition = 0;    // position seen at the last check (or set by the last nudge)
  DWORD m_dwLastProgressTick = 0;   // tick when the position was last seen moving
  DWORD m_dwOpenTick = 0;           // tick when playback of the file started
};
