// A decoder's frame threads follow the picture size its stream announces: one thread up to 1920x1080, the
// usable cores (at most four) above it, and the count changes with the stream's size.
#include "platform/media/GstRuntime.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>

namespace {

// The affinity mask covers the cores this process may run on, so a run pinned to two cores yields
// 2 on a larger machine; if the call fails, the count falls back to 1.
int UsableCores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

int ThreadsOf(GstElement* decoder) {
  int threads = -1;
  g_object_get(decoder, "max-threads", &threads, nullptr);
  return threads;
}

}  // namespace

TEST(DecoderThreads, FollowThePictureSizeTheStreamAnnounces) {
  ASSERT_TRUE(kestu::GstEnsureInit());
  GstElement* decoder = gst_element_factory_make("avdec_h264", nullptr);
  if (!decoder) GTEST_SKIP() << "no avdec_h264";
  // The factory hands out a floating reference; sinking it makes the test an owner, and the unref
  // at the end gives that reference back.
  gst_object_ref_sink(decoder);
  kestu::GstLimitDecoderThreads(decoder);
  // Sixteen usable cores give 4; with a single core this is 1, and the large sizes then expect the
  // same count as the small ones.
  const int many = std::clamp(UsableCores(), 1, 4);
  EXPECT_EQ(ThreadsOf(decoder), many) << "before the size is known";
  // Pads are activated on the way to PAUSED; before that the sink pad would refuse the events
  // below.
  ASSERT_EQ(gst_element_set_state(decoder, GST_STATE_PAUSED), GST_STATE_CHANGE_SUCCESS);
  GstPad* sink = gst_element_get_static_pad(decoder, "sink");
  // Stream-start has to come before caps in GStreamer's event order.
  ASSERT_TRUE(gst_pad_send_event(sink, gst_event_new_stream_start("decoder-threads")));
  // Small and large sizes alternate, so a count that stuck after the first caps would show.
  // 1921x1080 is one pixel column over the limit.
  const struct {
    int width, height, threads;
  } cases[] = {{640, 480, 1}, {3840, 2160, many}, {1920, 1080, 1}, {1921, 1080, many}};
  for (const auto& c : cases) {
    GstCaps* caps = gst_caps_new_simple("video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream", "alignment",
                                        G_TYPE_STRING, "au", "width", G_TYPE_INT, c.width, "height", G_TYPE_INT, c.height,
                                        "framerate", GST_TYPE_FRACTION, 25, 1, nullptr);
    // Sending takes over the event, which holds its own reference to the caps, so the test still
    // drops its own.
    gst_pad_send_event(sink, gst_event_new_caps(caps));
    gst_caps_unref(caps);
    EXPECT_EQ(ThreadsOf(decoder), c.threads) << c.width << "x" << c.height;
  }
  gst_object_unref(sink);
  gst_element_set_state(decoder, GST_STATE_NULL);
  gst_object_unref(decoder);
}
