/*
 * Answers position, duration and seek requests by asking the GStreamer pipeline each time,
 * converting between its nanoseconds and the callers' 100 ns units. A query that fails gives
 * nullopt or a missing capability bit.
 */
#include "platform/media/GraphPosition.h"

#include "platform/media/DShow.h"

namespace kestu {

DWORD CGraphPosition::Capabilities() const {
  GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
  DWORD caps = 0;
  if (gst_element_query(m_pPipeline, query)) {
    gboolean seekable = FALSE;
    gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    if (seekable)
      caps |= AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetStopPos;
  }
  gst_query_unref(query);
  gint64 value = 0;
  // A seekable pipeline counts as able to report its position even if the query fails right now.
  if (gst_element_query_position(m_pPipeline, GST_FORMAT_TIME, &value) || caps) caps |= AM_SEEKING_CanGetCurrentPos;
  if (Duration()) caps |= AM_SEEKING_CanGetDuration;
  return caps;
}

std::optional<LONGLONG> CGraphPosition::Duration() const {
  gint64 ns = 0;
  // Without the sign check, an unknown duration of -1 would divide to 0 and look real.
  if (!gst_element_query_duration(m_pPipeline, GST_FORMAT_TIME, &ns) || ns < 0) return std::nullopt;
  return ns / 100;
}

std::optional<LONGLONG> CGraphPosition::Position() const {
  gint64 ns = 0;
  if (!gst_element_query_position(m_pPipeline, GST_FORMAT_TIME, &ns) || ns < 0) return std::nullopt;
  return ns / 100;
}

bool CGraphPosition::SeekTo(LONGLONG position, bool keyFrame, std::optional<LONGLONG> stop) const {
  int flags = GST_SEEK_FLAG_FLUSH | (keyFrame ? GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE : GST_SEEK_FLAG_ACCURATE);
  if (position < 0) position = 0;
  // A position of 25,000,000 (2.5 s) goes out as 2,500,000,000 ns. Without a stop,
  // GST_SEEK_TYPE_NONE leaves the current one unchanged.
  return gst_element_seek(m_pPipeline, 1.0, GST_FORMAT_TIME, static_cast<GstSeekFlags>(flags), GST_SEEK_TYPE_SET,
                          position * 100, stop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                          stop ? *stop * 100 : static_cast<gint64>(GST_CLOCK_TIME_NONE));
}

}  // namespace kestu
