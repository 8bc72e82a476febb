#pragma once
// A pin is a pad of the filter's element. Its references are the filter's: a pin lives as long as its filter.

#include "platform/media/DShow.h"

#include <gst/gst.h>

#include <string>

namespace kestu {

class CGstFilter;

class CGstPin final : public IPin {
 public:
  CGstPin(CGstFilter* filter, GstPad* pad, std::u16string name);  // takes the pad reference
  ~CGstPin();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Connect(IPin* receive, const AM_MEDIA_TYPE* mt) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override;
  HRESULT QueryId(LPWSTR* id) override;
  HRESULT EnumMediaTypes(IEnumMediaTypes** out) override;

  GstPad* Pad() const { return m_pPad; }
  CGstFilter* Filter() const { return m_pFilter; }
  PIN_DIRECTION Direction() const { return m_dir; }
  CGstPin* Peer() const { return m_pPeer; }
  const std::u16string& Name() const { return m_name; }
  // What the pad can carry now: its negotiated caps, else what it would accept or produce.
  GstCaps* Caps() const;
  // The caps of the link: negotiated, else the intersection of both ends.
  GstCaps* LinkCaps() const;
  // Records (or clears) the other end of a link made by the graph.
  void SetPeer(CGstPin* peer) { m_pPeer = peer; }

 private:
  CGstFilter* m_pFilter;  // owner; not counted (the pin shares its count)
  GstPad* m_pPad;         // owned reference to the pad (a ghost pad for bins)
  std::u16string m_name;  // pin name: the pad's name
  PIN_DIRECTION m_dir;    // from the pad's direction
  CGstPin* m_pPeer = nullptr;  // connected pin, kept by the graph on both ends of a link
};

}  // namespace kestu
