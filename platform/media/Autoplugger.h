#pragma once
// Automatic connection: from an output pin to renderers, through filters already in the graph first and
// then through new splitters and decoders found by the caps they accept, skipping every hidden class.

#include "platform/media/DShow.h"

#include <gst/gst.h>

#include <string>
#include <vector>

namespace kestu {

class CFilterGraph;
class CGstFilter;
class CGstPin;
struct ClassRow;

class CAutoplugger {
 public:
  explicit CAutoplugger(CFilterGraph& graph) : m_graph(graph) {}
  ~CAutoplugger();
  // S_OK when every stream behind the pin reached a renderer, VFW_S_PARTIAL_RENDER when some did.
  // With existingOnly, only renderers already in the graph end a chain.
  HRESULT Render(CGstPin* out, bool existingOnly);
  // Connects two pins, directly or through one new filter between them.
  HRESULT Connect(CGstPin* out, CGstPin* in);

 private:
  struct Candidate {
    GstElementFactory* factory;  // not counted: the factory list holds it
    const ClassRow* row;         // the class it counts as, or null
  };
  HRESULT RenderPin(CGstPin* out, int depth, std::vector<std::string>& chain);
  HRESULT RenderOutputs(CGstFilter* filter, int depth, std::vector<std::string>& chain);
  HRESULT TryExisting(CGstPin* out, GstCaps* caps, int depth, std::vector<std::string>& chain);
  HRESULT TryNewRenderer(CGstPin* out, GstCaps* caps);
  std::vector<Candidate> Candidates(GstCaps* caps, const std::vector<std::string>& chain);
  CGstFilter* MakeFilter(const Candidate& candidate);
  // Removes every filter added since the graph had `count` filters.
  void RemoveAddedSince(size_t count);

  CFilterGraph& m_graph;
  bool m_bExistingOnly = false;   // only renderers already in the graph may end a chain
  GList* m_pFactories = nullptr;  // splitter, parser and decoder factories, by rank (owned)
};

}  // namespace kestu
