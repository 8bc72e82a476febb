#pragma once
// Positions of a pipeline in 100-ns units: what it can do, where it is, how long it is, and seeking.

#include "platform/base/Types.h"

#include <gst/gst.h>

#include <optional>

namespace kestu {

class CGraphPosition {
 public:
  explicit CGraphPosition(GstElement* pipeline) : m_pPipeline(pipeline) {}
  // AM_SEEKING_ capability bits of the pipeline now; 0 when nothing in it can seek.
  DWORD Capabilities() const;
  std::optional<LONGLONG> Duration() const;
  std::optional<LONGLONG> Position() const;
  // Flushing seek to an absolute position; to the key frame at or before it when keyFrame is set.
  bool SeekTo(LONGLONG position, bool keyFrame, std::optional<LONGLONG> stop) const;

 private:
  GstElement* m_pPipeline;  // not owned
};

}  // namespace kestu
