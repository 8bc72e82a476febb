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
  // The last progress tick stays where it was, so the nudges count towards the five seconds. At the end (or
  // with no known length, where every position is the end) the completion should come by itself; one that
  // does not come in that time fails too, or a damaged file whose stream stops short would play for ever.
  if (static_cast<DWORD>(dwNow - m_dwLastProgressTick) >= kStallFailureMs) {
    step.kind = Step::kFail;
    return step;
  }
  if (iCurrentSeconds >= iDurationSeconds) return step;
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
