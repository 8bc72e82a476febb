#include "platform/media/RendererQueue.h"

namespace kestu {

namespace {

constexpr guint kStartFrames = 3;
// Two seconds at 60 frames a second: a stream without timestamps has no time level to stop the growth.
constexpr guint kMaxFrames = 120;
constexpr guint64 kMaxTime = 2 * GST_SECOND;

GQuark RendererQueueQuark() {
  static const GQuark s_quark = g_quark_from_static_string("kestu-renderer-queue");
  return s_quark;
}

GstElement* MakeQueue(guint buffers) {
  GstElement* queue = gst_element_factory_make("queue", nullptr);
  if (!queue) return nullptr;
  g_object_set(queue, "max-size-buffers", buffers, "max-size-bytes", 0u, "max-size-time", kMaxTime, nullptr);
  g_object_set_qdata(G_OBJECT(queue), RendererQueueQuark(), GINT_TO_POINTER(1));
  return queue;
}

// The renderer's input pin, seen from the queue inside it: the ghost pad of the renderer's bin.
bool RendererLinked(GstElement* queue) {
  GstPad* sink = gst_element_get_static_pad(queue, "sink");
  GstPad* inner = gst_pad_get_peer(sink);
  gst_object_unref(sink);
  if (!inner) return false;
  bool linked = false;
  if (GST_IS_PROXY_PAD(inner)) {
    if (GstProxyPad* ghost = gst_proxy_pad_get_internal(GST_PROXY_PAD(inner))) {
      linked = gst_pad_is_linked(GST_PAD(ghost));
      gst_object_unref(ghost);
    }
  } else {
    linked = true;
  }
  gst_object_unref(inner);
  return linked;
}

// A stream that still has data to come and has none waiting: an unconnected renderer or one whose stream
// ended never waits for anything.
bool Starving(GstElement* queue) {
  GstPad* sink = gst_element_get_static_pad(queue, "sink");
  bool ended = GST_PAD_IS_EOS(sink);
  gst_object_unref(sink);
  if (ended || !RendererLinked(queue)) return false;
  guint buffers = 0;
  g_object_get(queue, "current-level-buffers", &buffers, nullptr);
  return buffers == 0;
}

bool AnotherRendererStarving(GstElement* self) {
  GstObject* top = GST_OBJECT(gst_object_ref(self));
  while (GstObject* parent = gst_object_get_parent(top)) {
    gst_object_unref(top);
    top = parent;
  }
  bool starving = false;
  if (GST_IS_BIN(top)) {
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(top));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done && !starving) {
      switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
          auto* element = GST_ELEMENT(g_value_get_object(&item));
          if (element != self && g_object_get_qdata(G_OBJECT(element), RendererQueueQuark())) starving = Starving(element);
          g_value_reset(&item);
          break;
        }
        case GST_ITERATOR_RESYNC:
          gst_iterator_resync(it);
          break;
        default:
          done = true;
          break;
      }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
  }
  gst_object_unref(top);
  return starving;
}

// Streaming thread, queue unlocked; the queue checks its limits again when this returns.
void OnOverrun(GstElement* queue, gpointer) {
  if (!AnotherRendererStarving(queue)) return;
  guint buffers = 0;
  guint64 time = 0;
  g_object_get(queue, "max-size-buffers", &buffers, "current-level-time", &time, nullptr);
  if (buffers < kMaxFrames && time < kMaxTime) g_object_set(queue, "max-size-buffers", buffers + 1, nullptr);
}

}  // namespace

GstElement* MakeRendererQueue() { return MakeQueue(0); }

GstElement* MakeGrowingRendererQueue() {
  GstElement* queue = MakeQueue(kStartFrames);
  if (queue) g_signal_connect(queue, "overrun", G_CALLBACK(OnOverrun), nullptr);
  return queue;
}

}  // namespace kestu
