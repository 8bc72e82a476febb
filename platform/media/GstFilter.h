#pragma once
// A filter is one GStreamer element or bin in the graph's pipeline; its pins are the element's pads.
// Sources read files (IFileSourceFilter); splitters add their output pins when the stream shows them.

#include "platform/media/ClassTable.h"
#include "platform/media/DShow.h"
#include "platform/media/GstPin.h"

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestu {

class CFilterGraph;

class CGstFilter : public IBaseFilter, public IFileSourceFilter {
 public:
  // Makes the filter of a class row; null when its elements cannot be made.
  static CGstFilter* Create(const ClassRow& row);
  // An element of automatic connection that belongs to no class, or to the given one.
  static CGstFilter* CreateForFactory(const char* factory, REFCLSID clsid);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  KESTU_COM_COUNTING();

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT EnumPins(IEnumPins** out) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;

  HRESULT Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) override;
  HRESULT GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) override;

  GstElement* Element() const { return m_pElement; }
  CFilterGraph* Graph() const { return m_pGraph; }
  const std::u16string& Name() const { return m_name; }
  ClassKind Kind() const { return m_kind; }
  bool IsRenderer() const { return m_kind == ClassKind::AudioRenderer || m_kind == ClassKind::Vmr9 || m_kind == ClassKind::Evr; }
  // The element makes output pads while the stream runs (a demuxer), so its pins appear late.
  bool HasDynamicPads() const { return m_pDynamic != nullptr; }
  // Pins in pad order; pads that appeared since the last call get their pins here (UI thread).
  const std::vector<std::unique_ptr<CGstPin>>& Pins();
  // Waits until the element has made all its output pads, failed (the graph's error count moved) or the
  // time is up. Real time: the pads come from GStreamer's own threads.
  void WaitForPads(unsigned timeoutMs);
  // Waits until an output pad knows its stream's type (the caps event that comes before its first data),
  // the filter failed or the time is up; true when the pad has caps. Real time, as WaitForPads.
  bool WaitForCaps(GstPad* pad, unsigned timeoutMs);
  // Holds data at the output pads, and at those made later, until the graph runs, so no stream starts
  // before its pin is connected.
  void HoldOutputs(bool hold);
  void ReleaseHeldPads();
  // The type a byte-stream source found in its file; null elsewhere.
  GstCaps* KnownCaps(GstPad* pad) const;
  // The volume element of an audio renderer, null for other filters.
  GstElement* VolumeElement() const { return m_pVolume; }
  // The file given to Load is gone or no longer what it was then (cut, replaced); false for other filters.
  bool FileChanged() const;
  // Called by the graph when the filter joins (graph non-null) or leaves it.
  void SetGraph(CFilterGraph* graph, std::u16string name);

 protected:
  CGstFilter(REFCLSID clsid, ClassKind kind, GstElement* element);
  virtual ~CGstFilter();
  // Adds the pin of an element pad that exists from the start.
  void AddStaticPins();
  // Wraps the single pad of an inner element as the bin's pin.
  void ExposePad(GstElement* inner, const char* padName, const char* pinName);

  CLSID m_clsid;                // class identity reported by GetClassID
  ClassKind m_kind;             // what the filter does
  GstElement* m_pElement;       // owned reference; a bin for sources and renderers
  GstElement* m_pVolume = nullptr;  // audio renderer's volume element, owned by the bin
  CFilterGraph* m_pGraph = nullptr; // graph the filter is in; not counted (the graph holds the filter)
  std::u16string m_name;        // name in the graph
  std::vector<std::unique_ptr<CGstPin>> m_pins;  // UI thread only

 private:
  HRESULT LoadSplitter(const std::string& path, GstCaps* type);
  static void OnPadAdded(GstElement* element, GstPad* pad, gpointer self);
  static void OnNoMorePads(GstElement* element, gpointer self);
  // Blocks data at the pad; the caller holds m_padMutex.
  void HoldPadLocked(GstPad* pad);

  std::string m_splitterFactories;   // candidate elements of a splitter source, comma-separated
  std::u16string m_file;             // file given to Load
  std::string m_strFilePath;         // its Linux path
  int m_iFileFd = -1;                // the file as checked at Load, kept open for the source to read by descriptor
  long long m_llFileSize = -1;       // its size at Load
  long long m_llFileTime = 0;        // its modification time at Load, in nanoseconds
  GstCaps* m_pTypeCaps = nullptr;    // type found in the file by a byte-stream source
  GstElement* m_pDynamic = nullptr;  // the element that makes pads late (this element or one inside the bin)
  std::atomic<bool> m_bHoldNewPads{true};  // block data at pads made from now on

  std::mutex m_padMutex;              // guards the fields below, written on streaming threads
  std::condition_variable m_padCond;  // signalled on new pads and on no-more-pads
  std::vector<GstPad*> m_newPads;     // pads made since the last Pins() (owned references)
  std::vector<std::pair<GstPad*, gulong>> m_heldPads;  // pads with a blocking probe (owned references)
  bool m_bNoMorePads = false;         // the element said it has made all its pads
};

}  // namespace kestu
