/*
 * Edits the registry that decides which codecs the filter graph finds. Decoder presets and the WMV
 * source registration are written to stay, while a filter class or the decoder's subtitle switch
 * is changed for a time and then put back. The presets are plain tables that ApplyCodecPresets
 * walks key by key. The functions that undo a change share no state with those that made it: the
 * caller keeps the record or the saved number in between and hands it back. Within a function one
 * key object is closed before it opens the next key.
 */
#include "playback/CodecEnvironment.h"

#include "foundation/CEkRegistry.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/GuidText.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One value of a preset: text (REG_SZ) when text is set, otherwise a DWORD.
struct PresetValue {
  const WCHAR* name;  // value name
  const WCHAR* text;  // REG_SZ data, or null for a DWORD
  DWORD number;       // REG_DWORD data
};
// The text pointer alone decides the registry type later, so an empty but non-null text would
// still be written as REG_SZ.
constexpr PresetValue Text(const WCHAR* name, const WCHAR* text) { return {name, text, 0}; }
constexpr PresetValue Dword(const WCHAR* name, DWORD number) { return {name, nullptr, number}; }

const PresetValue kVideoDecoder[] = {
    Text(u"OSDcurPreset", u"default"), Text(u"OSDpresetFormat0", u"1544 1552 1545 1541 14 31 1524 1529"),
    Text(u"OSDpresetName0", u"default"),
    Dword(u"OSDpresetsCount", 1), Dword(u"subTextpin", 1), Dword(u"subTextpinSSA", 1), Dword(u"fastH264", 0),
    Dword(u"trayIcon", 1), Dword(u"alternateUncompressed", 0), Dword(u"isBlacklist", 1), Dword(u"isWhitelist", 0),
    Dword(u"isCompMgr", 1),
    // Formats the decoder takes (1), leaves to others (0) or takes through libmpeg2 (5).
    Dword(u"duck", 0), Dword(u"fps1", 0), Dword(u"mpg2", 0), Dword(u"tscc", 0), Dword(u"wvc1", 0), Dword(u"rawv", 0),
    Dword(u"8bps", 1), Dword(u"aasc", 1), Dword(u"asv1", 1), Dword(u"avrn", 1), Dword(u"cram", 1), Dword(u"cscd", 1),
    Dword(u"cvid", 1), Dword(u"cyuv", 1), Dword(u"div3", 1), Dword(u"dx50", 1), Dword(u"em2v", 5), Dword(u"ffv1", 1),
    Dword(u"flv1", 1), Dword(u"fvfw", 1), Dword(u"h261", 1), Dword(u"h263", 1), Dword(u"h264", 1), Dword(u"hfyu", 1),
    Dword(u"iv32", 1), Dword(u"loco", 1), Dword(u"mjpg", 1), Dword(u"mp41", 1), Dword(u"mp42", 1), Dword(u"mp43", 1),
    Dword(u"mp4v", 1), Dword(u"mpegAVI", 5), Dword(u"mszh", 1), Dword(u"png1", 1), Dword(u"qpeg", 1),
    Dword(u"qtrle", 1), Dword(u"qtrpza", 1), Dword(u"raw_rawv", 1), Dword(u"rle", 1), Dword(u"rt21", 1),
    Dword(u"svq1", 1), Dword(u"svq3", 1), Dword(u"theo", 1), Dword(u"ulti", 1), Dword(u"vcr1", 1), Dword(u"vixl", 1),
    Dword(u"vp3", 1), Dword(u"vp5", 1), Dword(u"vp6", 1), Dword(u"vp6f", 1), Dword(u"wnv1", 1), Dword(u"xvid", 1),
    Dword(u"zlib", 1), Dword(u"zmbv", 1),
};

// isSubtitles here is the same value, in the same key, that SuspendDecoderSubtitles and
// RestoreDecoderSubtitles read and write.
const PresetValue kVideoDecoderDefault[] = {
    Dword(u"setSARinOutSample", 2), Dword(u"allowOutChange", 2), Dword(u"outChangeCompatOnly", 1),
    Dword(u"resizeMethod", 9),      Dword(u"isSubtitles", 0),    Dword(u"subIsExpand", 0),
    Dword(u"threadsnum", 2),
};

const PresetValue kAudioDecoder[] = {
    Dword(u"trayIcon", 1), Dword(u"ac3drc", 1), Dword(u"dtsdrc", 1),
    Text(u"OSDcurPreset", u"default"), Text(u"OSDpresetFormat0", u"1544 1545 1559 1529"),
    Text(u"OSDpresetName0", u"default"),
    Dword(u"OSDpresetsCount", 1), Dword(u"isBlacklist", 1), Dword(u"isWhitelist", 0), Dword(u"isCompMgr", 1),
    Dword(u"ac3", 0), Dword(u"dts", 0), Dword(u"eac3", 0), Dword(u"lpcm", 0), Dword(u"mlp", 0), Dword(u"msadpcm", 0),
    Dword(u"vorbis", 0), Dword(u"aac", 8), Dword(u"gsm", 1), Dword(u"iadpcm", 1), Dword(u"imc", 1), Dword(u"law", 1),
    Dword(u"mace", 1), Dword(u"mp2", 7), Dword(u"mp3", 7), Dword(u"nellymoser", 1), Dword(u"otherAdpcm", 1),
    Dword(u"qdm2", 1), Dword(u"truespeech", 1), Dword(u"tta", 1),
};

const PresetValue kAudioDecoderDefault[] = {
    Dword(u"isvolume", 0), Dword(u"volNormalize", 0), Dword(u"volNormalizeRegainVolume", 1),
    Dword(u"ismixer", 1),  Dword(u"mixerOut", 1),     Dword(u"mixerNormalizeMatrix", 0),
};

const PresetValue kXvidDecoder[] = {Dword(u"display_status", 0)};

struct PresetKey {
  const WCHAR* path;           // under HKEY_CURRENT_USER
  const PresetValue* values;   // written in this order
  size_t count;
};
// N is deduced from the array, so the count follows when a row is added. Only the address is kept,
// so the table must outlive the PresetKey, as the tables above do.
template <size_t N>
constexpr PresetKey Preset(const WCHAR* path, const PresetValue (&values)[N]) {
  return {path, values, N};
}

// The mere existence of this key, whatever it holds, stops ApplyCodecPresets, so a changed table
// reaches only users who do not have the key yet.
constexpr WCHAR kPresetRoot[] = u"Software\\GNU";
constexpr WCHAR kVideoDecoderDefaultKey[] = u"Software\\GNU\\ffdshow\\default";

constexpr WCHAR kWmvSourceClass[] = u"{5D2D1BF9-DA34-4B68-AC06-ADF6B3AA524B}";
constexpr WCHAR kWmvPropertyPageClass[] = u"{A6C7FE1E-DC8E-42B1-BF1D-9739A24804C7}";

// The filter mapper's registration of the WMV source (format version 2): one video and one audio output pin,
// each of any subtype. Offsets are from the start of the blob.
std::u16string WmvFilterDataText() {
  // The layout is a 16-byte header, two pins of 40 bytes (24 for the pin, 16 for its media type),
  // then three GUIDs of 16 bytes. The GUIDs therefore start at 16 + 80 = 96 = 0x60, at 0x70 and at
  // 0x80, and the blob is 144 bytes long. Adding a pin, a type or a field moves them, and the
  // offsets written in the loop must move too.
  std::vector<BYTE> blob;
  // Low byte first, whatever the host order: 0x00200000 becomes 00 00 20 00.
  auto dword = [&blob](DWORD v) {
    for (int i = 0; i < 4; ++i) blob.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  // Takes exactly four characters, so the literal's terminator stays out of the blob.
  auto tag = [&blob](const char* fourBytes) { blob.insert(blob.end(), fourBytes, fourBytes + 4); };
  auto guid = [&blob](std::initializer_list<BYTE> bytes) { blob.insert(blob.end(), bytes); };

  dword(2);           // format version
  dword(0x00200000);  // MERIT_NORMAL
  dword(2);           // pins
  dword(0);
  for (int pin = 0; pin < 2; ++pin) {
    tag(pin == 0 ? "0pi3" : "1pi3");
    dword(8);  // output pin
    dword(0);  // instances
    dword(1);  // media types
    dword(0);  // mediums
    dword(0);  // no category
    tag("0ty3");
    dword(0);
    // These are offsets of the GUIDs appended after the loop, so the order there must stay video,
    // null, audio. Both pins point at the one GUID_NULL.
    dword(pin == 0 ? 0x60 : 0x80);  // major type: video, audio
    dword(0x70);  // subtype: GUID_NULL, any
  }
  guid({0x76, 0x69, 0x64, 0x73, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});  // video
  guid({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});                                               // GUID_NULL
  guid({0x61, 0x75, 0x64, 0x73, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});  // audio

  // The bytes 2 and 0 become "02,00": two digits each and a comma before each byte but the first,
  // 431 characters for the 144 bytes. RegisterWmvSource hands this text, not the raw bytes, to
  // SetValue as REG_BINARY.
  std::string text;
  for (BYTE b : blob) {
    char pair[4];
    std::snprintf(pair, sizeof(pair), "%02x", b);
    if (!text.empty()) text += ',';
    text += pair;
  }
  return kestu::Utf8ToWide(text);
}

// Create runs only when the key could not be opened; the result is 1 when either succeeds, else 0.
int OpenOrCreate(CEkRegistry& key, HKEY root, const WCHAR* path) {
  return key.Open(root, path) || key.Create(root, path);
}

// A REG_SZ value of the open key into out (kSavedTextCapacity characters). Returns false when the value is
// there but longer than the record can keep; a missing value leaves out empty and counts as read.
bool ReadSavedText(CEkRegistry& key, const WCHAR* name, WCHAR* out) {
  out[0] = 0;
  if (key.QueryValue(name, out, REG_SZ, kSavedTextCapacity * sizeof(WCHAR))) return true;
  // The larger read only tells two failures apart. If it succeeds, the value exists and was too
  // long for out, so the negation returns false; if it fails as well, the value counts as missing.
  std::vector<WCHAR> large(32768);
  return !key.QueryValue(name, large.data(), REG_SZ, static_cast<DWORD>(large.size() * sizeof(WCHAR)));
}

void WriteIfPresent(CEkRegistry& key, const WCHAR* name, const WCHAR* text) {
  if (text[0]) key.SetValue(name, text, REG_SZ);
}

std::u16string ClassKeyPath(const GUID& classId) {
  WCHAR text[kGuidTextLength];
  FormatGuidText(text, classId);
  return u"CLSID\\" + std::u16string(text);
}

// Does the InprocServer32 default value of the class equal path (letter case of A to Z aside)?
bool ServerIs(const WCHAR* classText, const std::u16string& path) {
  CEkRegistry key;
  std::u16string keyPath = u"CLSID\\" + std::u16string(classText) + u"\\InprocServer32";
  if (!key.Open(HKEY_CLASSES_ROOT, keyPath.c_str())) return false;
  // Zeroed, so that a missing default value compares as empty text instead of leftover stack
  // contents.
  WCHAR value[MAX_PATH] = {};
  key.QueryValue(u"", value, REG_SZ, sizeof(value));
  key.Close();
  return kestu::EqualsNoCaseAZ(value, path.c_str());
}

}  // namespace

void ApplyCodecPresets() {
  CEkRegistry key;
  if (key.Open(HKEY_CURRENT_USER, kPresetRoot)) return;  // presets exist already, or the user's own settings
  if (!key.Create(HKEY_CURRENT_USER, kPresetRoot)) return;
  key.Close();

  static const PresetKey kKeys[] = {
      Preset(u"Software\\GNU\\ffdshow", kVideoDecoder),
      Preset(kVideoDecoderDefaultKey, kVideoDecoderDefault),
      Preset(u"Software\\GNU\\ffdshow_audio", kAudioDecoder),
      Preset(u"Software\\GNU\\ffdshow_audio\\default", kAudioDecoderDefault),
      Preset(u"Software\\GNU\\Xvid", kXvidDecoder),
  };
  for (const PresetKey& preset : kKeys) {
    // A key that can be neither opened nor created is passed over, and the remaining presets are
    // still written.
    if (!OpenOrCreate(key, HKEY_CURRENT_USER, preset.path)) continue;
    for (size_t i = 0; i < preset.count; ++i) {
      const PresetValue& v = preset.values[i];
      if (v.text)
        key.SetValue(v.name, v.text, REG_SZ);
      else
        key.SetDword(v.name, v.number);
    }
    key.Close();
  }
}

void RegisterWmvSource() {
  std::u16string server = std::u16string(g_appFolder) + u"\\WmvSource.dll";
  // Only the two server paths are compared. A new FriendlyName or FilterData alone does not reach
  // a machine where both paths already match.
  if (ServerIs(kWmvSourceClass, server) && ServerIs(kWmvPropertyPageClass, server)) return;

  const std::u16string filterClass(kWmvSourceClass), pageClass(kWmvPropertyPageClass);
  const std::u16string filterData = WmvFilterDataText();
  // The same entries are written twice: under HKEY_CLASSES_ROOT with the empty prefix, and under
  // HKEY_LOCAL_MACHINE with the other. The first root is a merged view of user and machine
  // classes, so the second pass names the machine-wide branch outright.
  for (const WCHAR* prefix : {u"", u"SOFTWARE\\Classes\\"}) {
    HKEY root = prefix[0] ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
    std::u16string base = std::u16string(prefix) + u"CLSID\\";
    CEkRegistry key;
    // The Instance entry under the DirectShow filter category is what makes the filter turn up
    // when filters are enumerated; the class keys written below tell COM which DLL to load for it.
    if (OpenOrCreate(key, root, (base + u"{083863F1-70DE-11d0-BD40-00A0C911CE86}\\Instance\\" + filterClass).c_str())) {
      key.SetValue(u"FriendlyName", u"WMV Source", REG_SZ);
      key.SetValue(u"CLSID", filterClass.c_str(), REG_SZ);
      key.SetValue(u"FilterData", filterData.c_str(), REG_BINARY);
      key.Close();
    }
    // The property page gets class keys only and no Instance entry, so it can be created by its
    // class id but is not listed as a filter.
    const struct {
      std::u16string path;
      const WCHAR* name;
    } classes[] = {{base + filterClass, u"WMV Source"}, {base + pageClass, u"WMVSource Property Page"}};
    for (const auto& c : classes) {
      if (OpenOrCreate(key, root, c.path.c_str())) {
        key.SetValue(u"", c.name, REG_SZ);
        key.Close();
      }
      if (OpenOrCreate(key, root, (c.path + u"\\InprocServer32").c_str())) {
        key.SetValue(u"", server.c_str(), REG_SZ);
        key.SetValue(u"ThreadingModel", u"Both", REG_SZ);
        key.Close();
      }
    }
  }
}

int HideFilterClass(SavedComClass* record, const GUID& classId) {
  if (!record) return 0;
  *record = SavedComClass{};
  std::u16string classPath = ClassKeyPath(classId);
  std::u16string serverPath = classPath + u"\\InprocServer32";

  CEkRegistry key;
  if (!key.Open(HKEY_CLASSES_ROOT, classPath.c_str())) return 0;
  bool complete = ReadSavedText(key, u"", record->szClassName);
  key.Close();
  // A class without this subkey is hidden all the same; its server path and threading model then
  // stay empty in the record.
  bool hasServer = key.Open(HKEY_CLASSES_ROOT, serverPath.c_str());
  if (hasServer) {
    // The read stands left of &&, so it runs even after an earlier text did not fit, and complete
    // stays false once one was too long.
    complete = ReadSavedText(key, u"", record->szServerPath) && complete;
    complete = ReadSavedText(key, u"ThreadingModel", record->szThreadingModel) && complete;
    key.Close();
  }
  // A registration whose texts the record cannot hold would come back damaged: leave that class alone.
  if (!complete) {
    *record = SavedComClass{};
    return 0;
  }
  // Nothing has been deleted before this point, so each earlier return leaves the registration
  // whole. The subkey goes first, then its parent.
  if (hasServer) CEkRegistry::DeleteTree(HKEY_CLASSES_ROOT, serverPath.c_str());
  CEkRegistry::DeleteTree(HKEY_CLASSES_ROOT, classPath.c_str());
  return 1;
}

// The class key has to come before its subkey. A 0 from the second Create arrives after the class
// name was written, so it does not mean that the registry is unchanged.
int RestoreFilterClass(const SavedComClass& record, const GUID& classId) {
  std::u16string classPath = ClassKeyPath(classId);
  CEkRegistry key;
  if (!key.Create(HKEY_CLASSES_ROOT, classPath.c_str())) return 0;
  WriteIfPresent(key, u"", record.szClassName);
  key.Close();
  if (!key.Create(HKEY_CLASSES_ROOT, (classPath + u"\\InprocServer32").c_str())) return 0;
  WriteIfPresent(key, u"", record.szServerPath);
  WriteIfPresent(key, u"ThreadingModel", record.szThreadingModel);
  key.Close();
  return 1;
}

// The key is opened but not created, so a user without decoder settings gets none from this. With
// isSubtitles at 1, *saved becomes 1 and the registry 0. A second call before the restore would
// save that 0 and lose the 1, so each successful call needs its restore before the next.
int SuspendDecoderSubtitles(DWORD* saved) {
  CEkRegistry key;
  if (!saved || !key.Open(HKEY_CURRENT_USER, kVideoDecoderDefaultKey)) return 0;
  // Without a switch of its own the decoder shows no subtitles, so 0 is what goes back.
  *saved = 0;
  key.QueryValue(u"isSubtitles", saved, REG_DWORD, sizeof(DWORD));
  key.SetDword(u"isSubtitles", 0);
  key.Close();
  return 1;
}

int RestoreDecoderSubtitles(DWORD saved) {
  CEkRegistry key;
  if (!key.Open(HKEY_CURRENT_USER, kVideoDecoderDefaultKey)) return 0;
  // Passed on as the result, so the caller learns of a failed write as well as of a missing key.
  int written = key.SetDword(u"isSubtitles", saved);
  key.Close();
  return written;
}
