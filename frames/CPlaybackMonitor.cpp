#include "frames/CPlaybackMonitor.h"

namespace {

constexpr LONGLONG kUnitsPerSecond = 10000000;

}  // namespace

void CPlaybackMonitor::Start(LONGLONG llPosition, DWORD dwNow) {
  m_iTick = 0;
  m_llLastPosition = llPosition;
  m_dwLastProgressTick = m_dwOpenTick = dwNow;
}

bool CPlaybackMonitor::Due() {
  m_iTick = (m_iTick + 1) % 4;
  return m_iTick == 0;
}

CPlaybackMonitor::Step CPlaybackMonitor::Check(LONGLONG llPosition, DWORD dwNow, int iCurrentSeconds,
                                               int iDurationSeconds) {
  Step step;
  if (llPosition != m_llLastPosition) {
    m_llLastPosition = llPosition;
    m_dwLastProgressTick = dwNow;
    return step;
  }
  // The last progress tick stays where it was, so the nudges count towards the five seconds. A file standing
  // at its known end has played: its completion is only late. Standing anywhere else (before the end, or
  // with no known length) it has stopped short, and would otherwise play for ever.
  const bool atEnd = iDurationSeconds > 0 && iCurrentSeconds >= iDurationSeconds;
  if (static_cast<DWORD>(dwNow - m_dwLastProgressTick) >= kStallFailureMs) {
    step.kind = atEnd ? Step::kComplete : Step::kFail;
    return step;
  }
  // Without a length there is no second half to go back from; the completion or the five seconds decide.
  if (atEnd || iDurationSeconds <= 0) return step;
  const LONGLONG seconds = llPosition / kUnitsPerSecond;
  LONGLONG nudged = seconds < iDurationSeconds / 2 ? llPosition + kUnitsPerSecond : llPosition - kUnitsPerSecond;
  // A second back from the first second would be a position before the start.
  if (nudged < 0) nudged = 0;
  LONGLONG shown = nudged / kUnitsPerSecond;
  if (shown > iDurationSeconds) shown = iDurationSeconds;
  step.kind = Step::kNudge;
  step.llPosition = nudged;
  step.iSeconds = static_cast<int>(shown);
  m_llLastPosition = nudged;
  return step;
}
