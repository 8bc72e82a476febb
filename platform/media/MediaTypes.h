#pragma once
// Media types of pins, read from the GStreamer caps of their pads.

#include "platform/media/DShow.h"

#include <gst/gst.h>

#include <vector>

namespace kestu {

// Fills mt from the first structure of caps (format block allocated with CoTaskMemAlloc).
void MediaTypeFromCaps(const GstCaps* caps, unsigned index, AM_MEDIA_TYPE* mt);
// Major type of a caps structure name: audio/..., video/... or image/..., anything else a byte stream.
const GUID& MajorTypeOfCaps(const GstCaps* caps);
HRESULT CopyMediaType(AM_MEDIA_TYPE* dest, const AM_MEDIA_TYPE& src);

// The enumerator that IPin::EnumMediaTypes hands out: a snapshot of the pin's caps.
class CEnumMediaTypes final : public IEnumMediaTypes {
 public:
  explicit CEnumMediaTypes(GstCaps* caps);  // takes the caps reference
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  KESTU_COM_COUNTING();
  HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumMediaTypes** out) override;

 private:
  ~CEnumMediaTypes();
  GstCaps* m_pCaps;     // owned reference; one media type per structure
  unsigned m_index = 0; // next structure to hand out
};

}  // namespace kestu
