#include "platform/media/GstRuntime.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace kestu {

namespace {

std::atomic<unsigned> s_assertions{0};

void CountAssertion(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  ++s_assertions;
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

bool GstEnsureInit() {
  static std::once_flag s_once;
  static bool s_ok = false;
  std::call_once(s_once, [] {
    s_ok = gst_init_check(nullptr, nullptr, nullptr);
    // The log domains of the core and of the libraries the layer's elements are built on.
    for (const char* domain : {"GStreamer", "GStreamer-Base", "GStreamer-Video", "GStreamer-Audio", "GStreamer-App",
                               "GStreamer-Tag", "GStreamer-Pbutils"})
      g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                        CountAssertion, nullptr);
  });
  return s_ok;
}

unsigned GstAssertionCount() { return s_assertions.load(); }

bool GstHasFactory(const char* name) {
  if (!GstEnsureInit()) return false;
  GstElementFactory* factory = gst_element_factory_find(name);
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

namespace {

GstElement* NullAudioOutput() { return gst_element_factory_make("fakesink", nullptr); }

// A device sink is usable when it opens; opening is what fails on a machine without sound.
GstElement* OpenedSink(const char* factory) {
  GstElement* sink = gst_element_factory_make(factory, nullptr);
  if (!sink) return nullptr;
  // READY is the state in which a sink opens its device.
  if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
    return nullptr;
  }
  // Closes the device again, so the sink is handed over idle.
  gst_element_set_state(sink, GST_STATE_NULL);
  return sink;
}

}  // namespace

bool GstRenderersKeepTime() { return PlatformConfigBool("media", "sync", true); }

GstElement* GstMakeAudioOutput() {
  std::string mode = PlatformConfigString("media", "audio", "auto");
  GstElement* sink = nullptr;
  // "null" skips the device trials; any other value tries PulseAudio and then ALSA.
  if (mode != "null") {
    for (const char* factory : {"pulsesink", "alsasink"}) {
      if ((sink = OpenedSink(factory))) {
        KLOG("media", "audio output: %s", factory);
        break;
      }
    }
    if (!sink) KLOG("media", "no audio device; clocked null output");
  }
  if (!sink) sink = NullAudioOutput();
  // Set on the fallback as well, since fakesink ignores the clock by default.
  if (sink) g_object_set(sink, "sync", GstRenderersKeepTime() ? TRUE : FALSE, nullptr);
  return sink;
}

int GstDecoderThreadsFor(int width, int height, int cores) {
  constexpr int kMaxDecoderThreads = 4;
  // One thread decodes a picture up to 1920x1080 in real time many times over (20 s of 1080p H.264 in 1.3 s
  // of one core here); every further frame thread holds a picture in flight and a context of its own (about
  // 5 MB at 720p) and costs more CPU in all (a fifth more at 1080p with two).
  constexpr long long kOneThreadPixels = 1920LL * 1080;
  if (width > 0 && height > 0 && static_cast<long long>(width) * height <= kOneThreadPixels) return 1;
  return std::clamp(cores, 1, kMaxDecoderThreads);
}

namespace {

// The cores this process may run on, not the machine's: a decoder thread past them only holds frames.
int UsableCores() {
  cpu_set_t set;
  int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  return cores > 0 ? cores : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Streaming thread: the stream's picture size arrives before the decoder opens its context for it.
GstPadProbeReturn OnDecoderCaps(GstPad*, GstPadProbeInfo* info, gpointer element) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
  GstCaps* caps = nullptr;
  gst_event_parse_caps(event, &caps);
  int width = 0, height = 0;
  if (caps && gst_caps_get_size(caps) > 0) {
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
  }
  g_object_set(element, "max-threads", GstDecoderThreadsFor(width, height, UsableCores()), nullptr);
  return GST_PAD_PROBE_OK;
}

}  // namespace

void GstLimitDecoderThreads(GstElement* element) {
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
  if (!spec || spec->value_type != G_TYPE_INT) return;
  g_object_set(element, "max-threads", GstDecoderThreadsFor(0, 0, UsableCores()), nullptr);
  if (GstPad* sink = gst_element_get_static_pad(element, "sink")) {
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnDecoderCaps, element, nullptr);
    gst_object_unref(sink);
  }
}

std::string GstErrorText(GError* error) { return error && error->message ? error->message : "unknown error"; }

}  // namespace kestu
