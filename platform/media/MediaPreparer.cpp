#include "platform/media/MediaPreparer.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/media/ClassTable.h"
#include "platform/media/GstRuntime.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kestu {

namespace {

// What the files people play most need, in the order a first play asks for them: the renderers' own chains
// (a player's graph starts with its renderers), the sound output, the file source and type finding, then MP4
// with H.264 and AAC, and MP3. Other formats (Matroska, ASF, ...) load their plugins when a file of theirs is
// first opened: loading every class's plugins ahead kept some forty megabytes of libraries in memory that
// most runs never use.
std::vector<std::string> FactoriesToLoad() {
  std::vector<std::string> names;
  for (const ClassRow& row : ClassTable::Rows()) {
    if (row.kind != ClassKind::AudioRenderer && row.kind != ClassKind::Vmr9 && row.kind != ClassKind::Evr) continue;
    std::stringstream list(row.factories);
    std::string name;
    // The two video renderers' chains are made of the same elements: each is loaded and made once.
    while (std::getline(list, name, ','))
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // The sound output the audio renderer will open first, unless sound is switched off.
  names.emplace_back(PlatformConfigString("media", "audio", "auto") == "null" ? "fakesink" : "pulsesink");
  for (const char* name : {"filesrc", "typefind", "qtdemux", "h264parse", "avdec_h264", "aacparse", "avdec_aac",
                           "mpegaudioparse", "mpg123audiodec"})
    names.emplace_back(name);
  return names;
}

bool IsDeviceSink(const std::string& name) { return name == "pulsesink" || name == "alsasink"; }

class CMediaPreparer {
 public:
  CMediaPreparer() : m_thread([this] { Run(); }) {}
  ~CMediaPreparer() {
    {
      std::lock_guard lock(m_mutex);
      m_bStop = true;
    }
    m_thread.join();
  }

 private:
  bool Stopping() {
    std::lock_guard lock(m_mutex);
    return m_bStop;
  }

  void Run() {
    if (!GstEnsureInit()) return;
    for (const std::string& name : FactoriesToLoad()) {
      if (Stopping()) return;
      GstElementFactory* factory = gst_element_factory_find(name.c_str());
      if (!factory) continue;
      if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory))) {
        // One element made and dropped sets up the element's class (pad templates, properties, its
        // library's own tables), which the first graph would otherwise do on the user-interface thread.
        // Not the sound devices' sinks: making one may reach for the sound server.
        if (!IsDeviceSink(name))
          if (GstElement* element = gst_element_factory_create(GST_ELEMENT_FACTORY(loaded), nullptr))
            gst_object_unref(gst_object_ref_sink(element));
        gst_object_unref(loaded);
      }
      gst_object_unref(factory);
      // File types are recognised by the type-finding plugin's functions, which the source's open needs next.
      if (name == "typefind")
        if (GstPlugin* plugin = gst_plugin_load_by_name("typefindfunctions")) gst_object_unref(plugin);
    }
    KLOG("media", "media plugins loaded");
  }

  std::mutex m_mutex;                    // guards m_bStop
  bool m_bStop = false;                  // the process is ending
  std::thread m_thread;                  // the loading thread, joined at exit
};

std::mutex g_preparerLock;                    // guards g_pPreparer, g_bPrepared
std::unique_ptr<CMediaPreparer> g_pPreparer;  // the running preparer, until it is stopped
bool g_bPrepared = false;                     // started once; never again in this process

}  // namespace

void PrepareMediaInBackground() {
  std::lock_guard lock(g_preparerLock);
  if (g_bPrepared) return;
  g_bPrepared = true;
  g_pPreparer = std::make_unique<CMediaPreparer>();
}

void StopMediaPreparation() {
  std::unique_ptr<CMediaPreparer> preparer;
  {
    std::lock_guard lock(g_preparerLock);
    preparer.swap(g_pPreparer);
  }
  // Destroyed here, outside the lock: it waits for the thread.
}

}  // namespace kestu
