/*
 * Decides which filter classes exist for a program and creates their objects. A fixed table ties
 * each class id to a kind and a list of GStreamer factories, while the registry holds the
 * per-store state: a class counts as visible only while its key is there. Visibility checks first
 * make sure the keys were written once for this store, and both object creation and the factory
 * lookup for automatic connection go through them. Deleting a key therefore hides a class from
 * either path.
 */
#include "platform/media/ClassTable.h"

#include "platform/base/Log.h"
#include "platform/base/WideText.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/GstFilter.h"
#include "platform/media/GstRuntime.h"
#include "platform/media/VideoRenderer.h"
#include "platform/sys/Registry.h"

#include <cstdio>
#include <sstream>

namespace kestu {

namespace {

// Where the layer notes that it has written the class keys into this registry store.
constexpr char16_t kMarkerKey[] = u"SOFTWARE\\kestu\\Media";
constexpr char16_t kMarkerValue[] = u"ClassKeysWritten";

// Row order matters: lookups return the first match, and several rows may share a factory, as the
// three avdec_h264 rows do.
const std::vector<ClassRow> kRows = {
    {CLSID_FilterGraph, u"Filter Graph", ClassKind::Graph, ""},
    {CLSID_AsyncReader, u"File Source (Async.)", ClassKind::FileSource, "filesrc"},
    {CLSID_DSoundRender, u"DirectSound", ClassKind::AudioRenderer, "queue,audioconvert,audioresample,volume"},
    {CLSID_VideoMixingRenderer9, u"Video Mixing Renderer 9", ClassKind::Vmr9, "videoconvert,videoflip,videoscale,capsfilter,queue,appsink"},
    {CLSID_EnhancedVideoRenderer, u"Enhanced Video Renderer", ClassKind::Evr, "videoconvert,videoflip,videoscale,capsfilter,queue,appsink"},
    {{0x3CCC052E, 0xBDEE, 0x408A, {0xBE, 0xA7, 0x90, 0x91, 0x4E, 0xF2, 0x96, 0x4B}}, u"MP4 Source", ClassKind::FileSplitter, "qtdemux"},
    {{0x8F43B7D9, 0x9D6B, 0x4F48, {0xBE, 0x18, 0x4D, 0x78, 0x7C, 0x79, 0x5E, 0xEA}}, u"Haali Simple Media Splitter",
     ClassKind::FileSplitter, "matroskademux"},
    {{0x55DA30FC, 0xF16B, 0x49FC, {0xBA, 0xA5, 0xAE, 0x59, 0xFC, 0x65, 0xF8, 0x2D}}, u"Haali Media Splitter",
     ClassKind::FileSplitter, "qtdemux,matroskademux"},
    {{0xABE7B1D9, 0x4B3E, 0x4ACD, {0xA0, 0xD1, 0x92, 0x61, 0x1D, 0x3A, 0x44, 0x92}}, u"DC-BASS Source", ClassKind::FileSplitter,
     "mpegaudioparse,id3demux"},
    {{0x5D2D1BF9, 0xDA34, 0x4B68, {0xAC, 0x06, 0xAD, 0xF6, 0xB3, 0xAA, 0x52, 0x4B}}, u"WMV Source Filter", ClassKind::FileSplitter,
     "asfdemux"},
    {{0x3D446B6F, 0x71DE, 0x4437, {0xBE, 0x15, 0x8C, 0xE4, 0x71, 0x74, 0x34, 0x0F}}, u"Audio Decoder (MPA)", ClassKind::Transform,
     "mpg123audiodec,avdec_mp3"},
    {{0x212690FB, 0x83E5, 0x4526, {0x8F, 0xD7, 0x74, 0x47, 0x8B, 0x79, 0x39, 0xCD}}, u"Microsoft DTV-DVD Video Decoder",
     ClassKind::Transform, "avdec_h264"},
    {{0xCF36353A, 0x6639, 0x45C0, {0x89, 0x28, 0xBF, 0xC6, 0xA0, 0x2A, 0xE8, 0xF9}}, u"CyberLink H.264/AVC Decoder",
     ClassKind::Transform, "avdec_h264"},
    {{0xF2E3D920, 0x0F9B, 0x4319, {0xBE, 0x87, 0xEB, 0x94, 0xCC, 0xEB, 0x6C, 0x09}}, u"CyberLink H.264/AVC Decoder (PDVD7.x)",
     ClassKind::Transform, "avdec_h264"},
};

// Splits at commas and drops empty pieces, so "qtdemux,matroskademux" gives two names in the order
// written. Spaces are not trimmed and would become part of a name.
std::vector<std::string> FactoryList(const char* factories) {
  std::vector<std::string> names;
  std::stringstream list(factories);
  std::string name;
  while (std::getline(list, name, ','))
    if (!name.empty()) names.push_back(name);
  return names;
}

// Any failure to open the key counts as absence, not only a missing key.
bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::u16string ClassKeyPath(REFCLSID clsid) { return u"CLSID\\" + GuidText(clsid); }

// A failure here is silent: the class simply stays invisible, because Visible finds no key for it.
void WriteClassKey(const ClassRow& row) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, ClassKeyPath(row.clsid).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  std::u16string name = row.name;
  // The null value name sets the key's default value. The size is in bytes and includes the
  // terminator: "DirectSound" has 11 characters, so 12 times the size of a WCHAR is stored.
  RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

}  // namespace

const std::vector<ClassRow>& ClassTable::Rows() { return kRows; }

const ClassRow* ClassTable::Find(REFCLSID clsid) {
  for (const ClassRow& row : kRows)
    if (row.clsid == clsid) return &row;
  return nullptr;
}

// Asks GStreamer on each call and ignores the registry. For example, "Haali Media Splitter" passes
// with matroskademux and filesrc alone, while "DirectSound" fails as soon as one of its four
// elements is missing.
bool ClassTable::Installed(const ClassRow& row) {
  std::vector<std::string> names = FactoryList(row.factories);
  if (names.empty()) return true;
  // A splitter or decoder needs one of its choices; a renderer needs all its parts.
  bool anyChoice = row.kind == ClassKind::FileSplitter || row.kind == ClassKind::Transform;
  bool all = true, any = false;
  for (const std::string& name : names) {
    bool has = GstHasFactory(name.c_str());
    all = all && has;
    any = any || has;
  }
  // The rows of file splitters list only the demuxers or parsers, so the element that reads the
  // file has to be checked separately.
  if (row.kind == ClassKind::FileSplitter) return any && GstHasFactory("filesrc");
  return anyChoice ? any : all;
}

bool ClassTable::Visible(const ClassRow& row) {
  // Must come before the key lookup; in a store that has not been filled yet, every class would
  // otherwise look hidden.
  EnsureRegistered();
  return KeyExists(HKEY_CLASSES_ROOT, ClassKeyPath(row.clsid));
}

// The marker makes this a one-time step for each store. A class key deleted afterwards stays
// deleted, and a class whose elements are installed later gets no key while the marker remains.
void ClassTable::EnsureRegistered() {
  HKEY marker = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kMarkerKey, 0, KEY_READ, &marker) == ERROR_SUCCESS) {
    DWORD type = 0, size = 0;
    // Only the presence of the value counts; its data is not read.
    bool written = RegQueryValueEx(marker, kMarkerValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(marker);
    if (written) return;
  }
  for (const ClassRow& row : kRows)
    if (Installed(row)) WriteClassKey(row);
  // The marker is written after the class keys, so a run that stops halfway is repeated in full
  // next time. If the marker cannot be stored, the next call writes the keys again.
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMarkerKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &marker,
                     nullptr) == ERROR_SUCCESS) {
    DWORD one = 1;
    RegSetValueEx(marker, kMarkerValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(marker);
  }
  KLOG("media", "filter class keys written");
}

HRESULT ClassTable::CreateObject(REFCLSID clsid, IUnknown** object) {
  *object = nullptr;
  const ClassRow* row = Find(clsid);
  // Unknown, hidden and not installed all give the same error. Installed is checked again because
  // a key can outlive the elements it was written for.
  if (!row || !Visible(*row) || !Installed(*row)) return REGDB_E_CLASSNOTREG;
  switch (row->kind) {
    case ClassKind::Graph:
      *object = static_cast<IFilterGraph2*>(new CFilterGraph());
      return S_OK;
    case ClassKind::Vmr9:
    case ClassKind::Evr:
      *object = static_cast<IBaseFilter*>(CVideoRenderer::Create(*row));
      break;
    default:
      *object = static_cast<IBaseFilter*>(CGstFilter::Create(*row));
      break;
  }
  // Both Create calls report failure as null, which becomes E_OUTOFMEMORY whatever the cause was.
  return *object ? S_OK : E_OUTOFMEMORY;
}

// A factory stays usable while at least one Transform class naming it is visible. If only the
// first of the three avdec_h264 classes has lost its key, the second row is returned; if all three
// have, the result is null with *hidden true.
const ClassRow* ClassTable::ClassForFactory(const char* factory, bool* hidden) {
  *hidden = false;
  bool named = false;
  for (const ClassRow& row : kRows) {
    // Other kinds do not take part, so qtdemux, named only by file splitters, gives null with
    // *hidden false even when those classes are hidden.
    if (row.kind != ClassKind::Transform) continue;
    for (const std::string& name : FactoryList(row.factories)) {
      if (name != factory) continue;
      named = true;
      if (Visible(row)) return &row;
    }
  }
  *hidden = named;
  return nullptr;
}

CLSID ClassTable::FactoryClassId(const char* factory) {
  // A stable name-based identity (FNV-1a of the factory name) under a fixed family tail.
  DWORD hash = 2166136261u;
  // The multiplication is meant to wrap at 32 bits. The BYTE cast keeps characters above 0x7F from
  // being sign-extended into the upper bits. A factory called "a" would get 0xE40C292C as its
  // first field.
  for (const char* p = factory; *p; ++p) hash = (hash ^ static_cast<BYTE>(*p)) * 16777619u;
  return CLSID{hash, 0x4B53, 0x4D45, {0x80, 0x6B, 0x65, 0x73, 0x74, 0x75, 0x00, 0x01}};
}

}  // namespace kestu
