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
  if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
    return nullptr;
  }
  gst_element_set_state(sink, GST_STATE_NULL);
  return sink;
}

}  // namespace

bool GstRenderersKeepTime() { return PlatformConfigBool("media", "sync", true); }

GstElement* GstMakeAudioOutput() {
  std::string mode = PlatformConfigString("media", "audio", "auto");
  GstElement* sink = nullptr;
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
  if (sink) g_object_set(sink, "sync", GstRenderersKeepTime() ? TRUE : FALSE, nullptr);
  return sink;
}

void GstLimitDecoderThreads(GstElement* element) {
  constexpr int kMaxDecoderThreads = 4;
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
  if (!spec || spec->value_type != G_TYPE_INT) return;
  // The cores this process may run on, not the machine's: a decoder thread past them only holds frames.
  cpu_set_t set;
  int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  if (cores <= 0) cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  g_object_set(element, "max-threads", std::min(cores, kMaxDecoderThreads), nullptr);
}

std::string GstErrorText(GError* error) { return error && error->message ? error->message : "unknown error"; }

}  // namespace kestu
