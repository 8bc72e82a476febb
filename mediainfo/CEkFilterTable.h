#pragma once
// The media info panel's stream records: one entry per connected input of each filter of the playback
// graph (and one for each source), with the pin counts that tell renderers and audio chains apart. After a
// load it is filled, used to keep exactly one audio chain, and its filter references are released again.

#include "platform/media/DShow.h"

class CEkFilterTable {
 public:
  static constexpr int kCapacity = 100;
  static constexpr int kNoLink = 100;    // chain link of an entry with no upstream entry
  static constexpr int kNameBytes = 260;  // the friendly name is read as at most this many bytes

  struct Entry {
    IBaseFilter* pFilter;       // counted reference to the graph filter; null once released or removed
    WCHAR szName[kNameBytes / 2 + 1];  // the class's registered friendly name, else the filter's name in the graph
    CLSID clsid;                // class id of the filter
    CLSID clsidUpstream;        // class id of the filter feeding the input this entry is for; zero for a source
    IBaseFilter* pUpstream;     // that filter itself, not counted: compared only while the table holds
                                // references to every filter of the graph
    int iUpstreamPin;           // position of the upstream output pin among that filter's pins; -1 for a source
    int iLink;                  // index of the upstream filter's entry; kNoLink when none
    int iInputs;                // connected input pins (on the filter's last entry)
    int iOutputs;               // connected output pins
    int iAudioInputs;           // connected inputs whose connection type is audio
    int iVideoInputs;           // connected inputs whose connection type is video
    BOOL bKeep;                 // 1 keep, 0 remove from the graph
  };

  // The table's counts after a scan.
  struct Counts {
    int iAudioRenderers;
    int iVideoRenderers;
  };

  CEkFilterTable();
  ~CEkFilterTable();
  CEkFilterTable(const CEkFilterTable&) = delete;
  CEkFilterTable& operator=(const CEkFilterTable&) = delete;

  // Releases the references, zeroes every entry with its keep flag 1, and the count becomes 0.
  void Reset();
  void ReleaseFilters();

  // Resets the table and fills it from the graph in enumeration order. Each filter with a connected pin has
  // its name and two line breaks appended to text (capacity in characters, terminator included; appending
  // stops when it is full). False when the graph's filters cannot be enumerated.
  bool Scan(IFilterGraph* pGraph, WCHAR* text, int capacity, Counts* pCounts);

  // Marks for removal every audio chain but the selected one: from each other audio renderer up to, not
  // including, the first filter without an audio input. Audio renderers are numbered from 0 in the order of
  // the source outputs their chains start at, so that the first audio stream of the file is number 0
  // whatever order the graph lists its filters in.
  void MarkAudioChains(int iSelected);
  // Removes the marked filters from the graph; returns how many were removed.
  int RemoveMarked(IFilterGraph* pGraph);

  int Count() const { return m_iCount; }
  const Entry& At(int index) const { return m_entries[index]; }

  // Disconnects the filter's first input pin, if connected, and takes the filter out of the graph.
  static void RemoveGraphFilter(IFilterGraph* pGraph, IBaseFilter* pFilter);
  // The default value of HKEY_CLASSES_ROOT\CLSID\{class id}; empty when missing or longer than kNameBytes.
  static void FilterFriendlyName(IBaseFilter* pFilter, WCHAR* name, CLSID* pClsid);
  // The friendly name, or else the name the filter carries in its graph.
  static void FilterDisplayName(IBaseFilter* pFilter, WCHAR* name, CLSID* pClsid);

  static inline CEkFilterTable* s_pThis = nullptr;

 private:
  Entry* Add(IBaseFilter* pFilter, const WCHAR* name, const CLSID& clsid, const CLSID& upstream,
             IBaseFilter* pUpstream, int upstreamPin);
  // The source output an audio renderer's chain starts at, as a sort key.
  int StreamKey(int renderer) const;
  void ScanFilter(IBaseFilter* pFilter, WCHAR* text, int capacity, Counts* pCounts);

  Entry m_entries[kCapacity];
  int m_iCount;  // entries in use
};

inline CEkFilterTable*& g_filterTable = CEkFilterTable::s_pThis;
