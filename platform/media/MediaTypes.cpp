/*
 * Translates GStreamer caps into AM_MEDIA_TYPE records and manages the memory those records own.
 * CEnumMediaTypes walks the structures of one caps reference and calls MediaTypeFromCaps for each;
 * that function takes the major type from MajorTypeOfCaps, the subtype from a table, and adds a
 * format block for audio and video. The receiver ends with FreeMediaType for a record held by
 * value, or DeleteMediaType for one that Next allocated.
 */
#include "platform/media/MediaTypes.h"

#include <cstring>

// Releases what the record owns but not the record. Pointers and size are cleared, so a second
// call finds nothing to release.
void FreeMediaType(AM_MEDIA_TYPE& mt) {
  if (mt.pbFormat) CoTaskMemFree(mt.pbFormat);
  mt.pbFormat = nullptr;
  mt.cbFormat = 0;
  if (mt.pUnk) mt.pUnk->Release();
  mt.pUnk = nullptr;
}

void DeleteMediaType(AM_MEDIA_TYPE* pmt) {
  if (!pmt) return;
  FreeMediaType(*pmt);
  CoTaskMemFree(pmt);
}

namespace kestu {

namespace {

// Subtypes built from a four-character code, as the framework forms them.
GUID FourccSubtype(DWORD fourcc) {
  // The code becomes the first field before a fixed tail: H264 gives
  // 34363248-0000-0010-8000-00AA00389B71, and wave tag 0x55 gives 00000055 with the same tail.
  return GUID{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr DWORD Fourcc(char a, char b, char c, char d) {
  // Going through BYTE first keeps a negative char from sign-extending over the other letters'
  // bits.
  return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

struct SubtypeRow {
  const char* capsName;  // structure name
  DWORD code;            // four-character code or wave format tag
};
constexpr SubtypeRow kSubtypes[] = {
    {"video/x-h264", Fourcc('H', '2', '6', '4')}, {"video/x-xvid", Fourcc('X', 'V', 'I', 'D')},
    {"video/x-divx", Fourcc('D', 'I', 'V', 'X')}, {"video/x-wmv", Fourcc('W', 'M', 'V', '2')},
    {"video/mpeg", Fourcc('M', 'P', '4', 'V')},   {"audio/mpeg", 0x55},
    {"audio/x-wma", 0x161},                       {"audio/x-vorbis", 0x566F},
    {"audio/x-raw", 0x1},
};

}  // namespace

// Only the first structure decides. Empty and ANY caps are turned away beforehand because they
// have no structure 0 to read.
const GUID& MajorTypeOfCaps(const GstCaps* caps) {
  if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return MEDIATYPE_Stream;
  const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  if (g_str_has_prefix(name, "audio/")) return MEDIATYPE_Audio;
  if (g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/")) return MEDIATYPE_Video;
  return MEDIATYPE_Stream;
}

void MediaTypeFromCaps(const GstCaps* caps, unsigned index, AM_MEDIA_TYPE* mt) {
  // Zeroing first leaves pbFormat and pUnk null on the paths that set no format block, which
  // FreeMediaType relies on. Old contents are overwritten, not released, so mt must own nothing on
  // entry.
  std::memset(mt, 0, sizeof(*mt));
  if (!caps || gst_caps_is_any(caps) || index >= gst_caps_get_size(caps)) {
    mt->majortype = MEDIATYPE_Stream;
    return;
  }
  const GstStructure* s = gst_caps_get_structure(caps, index);
  const char* name = gst_structure_get_name(s);
  // MajorTypeOfCaps looks at structure 0 only, so the structure at index is copied into caps of
  // its own. Those caps own the copy, and the unref frees both.
  GstCaps* one = gst_caps_new_full(gst_structure_copy(s), nullptr);
  mt->majortype = MajorTypeOfCaps(one);
  gst_caps_unref(one);
  for (const SubtypeRow& row : kSubtypes)
    if (std::strcmp(row.capsName, name) == 0) mt->subtype = FourccSubtype(row.code);
  bool raw = g_str_has_suffix(name, "/x-raw");
  mt->bFixedSizeSamples = raw;
  mt->bTemporalCompression = !raw && mt->majortype == MEDIATYPE_Video;
  if (mt->majortype == MEDIATYPE_Video) {
    auto* vih = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    std::memset(vih, 0, sizeof(*vih));
    int width = 0, height = 0, num = 0, den = 0;
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
    // Frame duration in units of 100 ns: 25/1 gives 10000000 * 1 / 25 = 400000. A zero numerator,
    // as variable-rate streams report, would divide by zero, so the field then stays 0.
    if (gst_structure_get_fraction(s, "framerate", &num, &den) && num > 0)
      vih->AvgTimePerFrame = static_cast<REFERENCE_TIME>(10000000LL * den / num);
    vih->rcSource = RECT{0, 0, width, height};
    vih->rcTarget = vih->rcSource;
    vih->bmiHeader.biSize = sizeof(vih->bmiHeader);
    vih->bmiHeader.biWidth = width;
    vih->bmiHeader.biHeight = height;
    vih->bmiHeader.biPlanes = 1;
    mt->formattype = FORMAT_VideoInfo;
    mt->cbFormat = sizeof(VIDEOINFOHEADER);
    mt->pbFormat = reinterpret_cast<BYTE*>(vih);
  } else if (mt->majortype == MEDIATYPE_Audio) {
    auto* wfx = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    std::memset(wfx, 0, sizeof(*wfx));
    int channels = 0, rate = 0;
    gst_structure_get_int(s, "channels", &channels);
    gst_structure_get_int(s, "rate", &rate);
    wfx->nChannels = static_cast<WORD>(channels);
    wfx->nSamplesPerSec = static_cast<DWORD>(rate);
    mt->formattype = FORMAT_WaveFormatEx;
    mt->cbFormat = sizeof(WAVEFORMATEX);
    mt->pbFormat = reinterpret_cast<BYTE*>(wfx);
  }
}

// On success the two records can be freed independently: the format block is duplicated and pUnk
// gets a reference of its own. What dest held before is not released.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dest, const AM_MEDIA_TYPE& src) {
  *dest = src;
  dest->pbFormat = nullptr;
  if (src.cbFormat && src.pbFormat) {
    dest->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(src.cbFormat));
    if (!dest->pbFormat) return E_OUTOFMEMORY;
    std::memcpy(dest->pbFormat, src.pbFormat, src.cbFormat);
  }
  if (dest->pUnk) dest->pUnk->AddRef();
  return S_OK;
}

CEnumMediaTypes::CEnumMediaTypes(GstCaps* caps) : m_pCaps(caps) {}
CEnumMediaTypes::~CEnumMediaTypes() {
  if (m_pCaps) gst_caps_unref(m_pCaps);
}

HRESULT CEnumMediaTypes::QueryInterface(REFIID riid, void** ppv) {
  return ComQueryOne(static_cast<IEnumMediaTypes*>(this), IID_IEnumMediaTypes, riid, ppv);
}

// With three structures and a count of 2, the first call returns S_OK with two types and the
// second S_FALSE with one.
HRESULT CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (!types) return E_POINTER;
  ULONG n = 0;
  unsigned size = m_pCaps && !gst_caps_is_any(m_pCaps) ? gst_caps_get_size(m_pCaps) : 0;
  while (n < count && m_index < size) {
    auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!mt) break;
    MediaTypeFromCaps(m_pCaps, m_index++, mt);
    types[n++] = mt;
  }
  if (fetched) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumMediaTypes::Skip(ULONG count) {
  unsigned size = m_pCaps && !gst_caps_is_any(m_pCaps) ? gst_caps_get_size(m_pCaps) : 0;
  m_index += count;
  // Landing exactly on the end still counts as success; beyond it the index is pulled back, so
  // that Next finds nothing left.
  if (m_index > size) {
    m_index = size;
    return S_FALSE;
  }
  return S_OK;
}

HRESULT CEnumMediaTypes::Reset() {
  m_index = 0;
  return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  // Each enumerator unrefs its caps when destroyed, so the copy needs its own reference.
  auto* copy = new CEnumMediaTypes(m_pCaps ? gst_caps_ref(m_pCaps) : nullptr);
  copy->m_index = m_index;
  *out = copy;
  return S_OK;
}

}  // namespace kestu
