/*
 * Tests the registry work around the codecs: writing decoder presets, registering the WMV source
 * filter, hiding and restoring a filter class, and switching decoder subtitles off and on. The
 * fixture points the data path at a folder named after the running test and reloads the registry
 * from there. Tests then seed keys with CreateKey, SetText and SetDword, call the function, and
 * read the outcome back through KeyExists, Text, Dword and ValueCount. The program folder in
 * g_appFolder is shared state as well, since the expected server paths are built on it.
 */
#include "playback/CodecEnvironment.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/GuidText.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/sys/Registry.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each test starts from an empty registry of its own.
class CodecEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string data = kestu::test::TestRoot() + "/registry-" + name;
    // Whatever an earlier run left in this test's folder is deleted first. The path override then
    // has to come before the reload, or the reload would still work on the previous folder.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    kestu::PlatformConfigOverride("paths", "data", data);
    kestu::RegistryReload();
    // Set again for each test because one of them moves the program to another folder by changing
    // this global.
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\Program Files\\kestu");
  }
  // Goes back to the common data folder and reloads, so that later tests in the same process do
  // not go on using this test's registry.
  void TearDown() override {
    kestu::PlatformConfigOverride("paths", "data", kestu::test::TestRoot() + "/data");
    kestu::RegistryReload();
  }

  static bool KeyExists(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  // A failed ASSERT_EQ returns from this helper only; the failure is recorded, but the calling
  // test runs on. The same holds for SetText and SetDword.
  static void CreateKey(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The value's type and bytes; type REG_NONE when it is missing.
  static std::pair<DWORD, std::vector<BYTE>> Value(HKEY root, const std::u16string& path, const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {REG_NONE, {}};
    DWORD type = REG_NONE, size = 0;
    std::vector<BYTE> data;
    // Asks twice: without a buffer to learn the size, then with a buffer of just that size.
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      data.resize(size);
      RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
    } else {
      // Reset after a failed query, so that REG_NONE reliably tells the caller that the value is
      // missing.
      type = REG_NONE;
    }
    RegCloseKey(key);
    return {type, data};
  }
  // Gives "(none)" for a missing key, a missing value or a type other than REG_SZ, which keeps
  // these apart from a stored empty text. The byte count is halved to get UTF-16 units, and the
  // text ends at its first null; without a null, find returns npos and substr keeps the whole.
  static std::string Text(HKEY root, const std::u16string& path, const WCHAR* name) {
    auto [type, data] = Value(root, path, name);
    if (type != REG_SZ) return "(none)";
    std::u16string text(reinterpret_cast<const WCHAR*>(data.data()), data.size() / 2);
    return kestu::WideToUtf8(text.substr(0, text.find(u'\0')));
  }
  // Gives -1 when the value is missing or is not a four-byte REG_DWORD. The wider return type
  // keeps that apart from every real DWORD, and the top byte is widened before its shift so that
  // values from 0x80000000 up stay positive. The bytes are stored lowest first: 5, 0, 0, 0 reads
  // as 5.
  static long long Dword(HKEY root, const std::u16string& path, const WCHAR* name) {
    auto [type, data] = Value(root, path, name);
    if (type != REG_DWORD || data.size() != 4) return -1;
    return data[0] | data[1] << 8 | data[2] << 16 | static_cast<long long>(data[3]) << 24;
  }
  // Creates the key if needed and opens it otherwise, so repeated calls add values to the same
  // key.
  static void SetText(HKEY root, const std::u16string& path, const WCHAR* name, const std::u16string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    // The size is in bytes and includes the terminating null: "Both" takes 4 * 2 + 2 = 10.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() * 2 + 2));
    RegCloseKey(key);
  }
  static void SetDword(HKEY root, const std::u16string& path, const WCHAR* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    RegCloseKey(key);
  }
  // Counts by asking for index 0, 1, 2 and so on until the call fails. Only the key's own values
  // count, not those of its subkeys, and a key that cannot be opened gives 0 just as an empty one
  // does.
  static DWORD ValueCount(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD count = 0;
    for (;; ++count) {
      WCHAR name[256];
      // Set anew in each round because RegEnumValue overwrites it with the length of the name it
      // found.
      DWORD size = 256;
      if (RegEnumValue(key, count, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    return count;
  }
};

const std::u16string kVideo = u"Software\\GNU\\ffdshow";
const std::u16string kVideoDefault = u"Software\\GNU\\ffdshow\\default";
const std::u16string kAudio = u"Software\\GNU\\ffdshow_audio";
const std::u16string kAudioDefault = u"Software\\GNU\\ffdshow_audio\\default";
const std::u16string kXvid = u"Software\\GNU\\Xvid";

TEST_F(CodecEnvironment, PresetsAreWrittenOnFirstRunOnly) {
  ApplyCodecPresets();
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kVideo, u"OSDpresetFormat0"), "1544 1552 1545 1541 14 31 1524 1529");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kAudio, u"OSDpresetFormat0"), "1544 1545 1559 1529");
  const struct {
    const std::u16string& key;
    const WCHAR* name;
    long long value;
  } values[] = {
      {kVideo, u"subTextpinSSA", 1}, {kVideo, u"rawv", 0},          {kVideo, u"em2v", 5},
      {kVideo, u"mpegAVI", 5},       {kVideo, u"raw_rawv", 1},      {kVideo, u"zmbv", 1},
      {kVideoDefault, u"resizeMethod", 9}, {kVideoDefault, u"isSubtitles", 0}, {kVideoDefault, u"threadsnum", 2},
      {kAudio, u"dtsdrc", 1},        {kAudio, u"vorbis", 0},        {kAudio, u"aac", 8},
      {kAudio, u"mp2", 7},           {kAudio, u"tta", 1},           {kAudioDefault, u"volNormalizeRegainVolume", 1},
      {kAudioDefault, u"mixerNormalizeMatrix", 0}, {kXvid, u"display_status", 0},
  };
  for (const auto& v : values) EXPECT_EQ(Dword(HKEY_CURRENT_USER, v.key, v.name), v.value) << kestu::WideToUtf8(v.name);
  // Every listed value, no more: 3 texts, 9 settings and 54 formats for video; 3 + 7 + 20 for audio.
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kVideo), 66u);
  // The default subkeys and the Xvid key are counted separately, because the sums above cover the
  // two parent keys alone: 3 + 9 + 54 = 66 and 3 + 7 + 20 = 30.
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kVideoDefault), 7u);
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kAudio), 30u);
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kAudioDefault), 6u);
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kXvid), 1u);

  // The user's own changes survive the next start, and nothing missing is filled in.
  SetDword(HKEY_CURRENT_USER, kVideo, u"trayIcon", 0);
  // With Xvid gone but the video key still there, a second run that checked each key for itself
  // would write Xvid again; the test expects it to stay missing.
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, kXvid.c_str()), ERROR_SUCCESS);
  ApplyCodecPresets();
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, kVideo, u"trayIcon"), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kXvid));
}

TEST_F(CodecEnvironment, EmptyPresetRootWritesNothing) {
  // The parent key alone, with nothing below it, must be enough to make ApplyCodecPresets treat
  // this as a later run.
  CreateKey(HKEY_CURRENT_USER, u"Software\\GNU");
  ApplyCodecPresets();
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kVideo));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kXvid));
}

const std::u16string kFilter = u"CLSID\\{5D2D1BF9-DA34-4B68-AC06-ADF6B3AA524B}";
const std::u16string kPage = u"CLSID\\{A6C7FE1E-DC8E-42B1-BF1D-9739A24804C7}";
// The last part repeats the class id of kFilter, and the registration stores the same id there as
// the CLSID text.
const std::u16string kInstance =
    u"CLSID\\{083863F1-70DE-11d0-BD40-00A0C911CE86}\\Instance\\{5D2D1BF9-DA34-4B68-AC06-ADF6B3AA524B}";

TEST_F(CodecEnvironment, WmvSourceRegistration) {
  RegisterWmvSource();
  const char* server = "C:\\Program Files\\kestu\\WmvSource.dll";
  // Reads the registration once through HKEY_CLASSES_ROOT and once through SOFTWARE\Classes in
  // HKEY_LOCAL_MACHINE; both views must show the same texts.
  for (const std::u16string prefix : {u"", u"SOFTWARE\\Classes\\"}) {
    HKEY root = prefix.empty() ? HKEY_CLASSES_ROOT : HKEY_LOCAL_MACHINE;
    EXPECT_EQ(Text(root, prefix + kInstance, u"FriendlyName"), "WMV Source");
    EXPECT_EQ(Text(root, prefix + kInstance, u"CLSID"), "{5D2D1BF9-DA34-4B68-AC06-ADF6B3AA524B}");
    EXPECT_EQ(Text(root, prefix + kFilter, u""), "WMV Source");
    EXPECT_EQ(Text(root, prefix + kFilter + u"\\InprocServer32", u""), server);
    EXPECT_EQ(Text(root, prefix + kFilter + u"\\InprocServer32", u"ThreadingModel"), "Both");
    EXPECT_EQ(Text(root, prefix + kPage, u""), "WMVSource Property Page");
    EXPECT_EQ(Text(root, prefix + kPage + u"\\InprocServer32", u""), server);
    EXPECT_EQ(Text(root, prefix + kPage + u"\\InprocServer32", u"ThreadingModel"), "Both");
  }
  auto [type, blob] = Value(HKEY_CLASSES_ROOT, kInstance, u"FilterData");
  EXPECT_EQ(type, REG_BINARY);
  // Numbers are stored lowest byte first, so the merit reads 0x00200000. The media type entries
  // point to their GUIDs by offset from the start of the blob: a 16-byte header and two pins of 24
  // + 16 bytes put the first GUID at 16 + 80 = 96, or 0x60. Video is at 0x60, GUID_NULL at 0x70
  // and audio at 0x80. Both pins share the one GUID_NULL, so three GUIDs are enough and the blob
  // ends at 96 + 48 = 144.
  const std::vector<BYTE> expected = {
      0x02, 0, 0, 0, 0, 0, 0x20, 0, 0x02, 0, 0, 0, 0, 0, 0, 0,                      // version, merit, pins
      '0', 'p', 'i', '3', 8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // pin 1
      '0', 't', 'y', '3', 0, 0, 0, 0, 0x60, 0, 0, 0, 0x70, 0, 0, 0,                    // its media type
      '1', 'p', 'i', '3', 8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // pin 2
      '0', 't', 'y', '3', 0, 0, 0, 0, 0x80, 0, 0, 0, 0x70, 0, 0, 0,                    // its media type
      0x76, 0x69, 0x64, 0x73, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71,    // MEDIATYPE_Video
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                 // GUID_NULL
      0x61, 0x75, 0x64, 0x73, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71,    // MEDIATYPE_Audio
  };
  // Checks the table above before using it, so that a slip in typing it is not taken for a wrong
  // registration.
  ASSERT_EQ(expected.size(), 144u);
  EXPECT_EQ(blob, expected);
}

TEST_F(CodecEnvironment, WmvSourceIsRewrittenOnlyWhenAPathDiffers) {
  RegisterWmvSource();
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture; they reach only constants,
    // globals and the fixture's static helpers.
    void (*change)();
    bool rewritten;
  } cases[] = {
      {"same paths in another letter case",
       [] { SetText(HKEY_CLASSES_ROOT, kPage + u"\\InprocServer32", u"", u"c:\\PROGRAM FILES\\KESTU\\wmvsource.DLL"); },
       false},
      {"property page elsewhere", [] { SetText(HKEY_CLASSES_ROOT, kPage + u"\\InprocServer32", u"", u"D:\\old\\WmvSource.dll"); },
       true},
      {"property page server missing", [] { RegDeleteTree(HKEY_CLASSES_ROOT, (kPage + u"\\InprocServer32").c_str()); }, true},
      {"filter server missing", [] { RegDeleteTree(HKEY_CLASSES_ROOT, (kFilter + u"\\InprocServer32").c_str()); }, true},
      {"program moved", [] { kestu::WideCopy(g_appFolder, MAX_PATH, u"D:\\kestu"); }, true},
  };
  // Each round first registers again to mend the paths the previous case changed, then plants a
  // marker in FriendlyName. If the marker is still there after the change and another
  // registration, nothing was rewritten; if "WMV Source" is back, the registration was written
  // anew.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterWmvSource();
    SetText(HKEY_CLASSES_ROOT, kInstance, u"FriendlyName", u"marker");
    c.change();
    RegisterWmvSource();
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kInstance, u"FriendlyName"), c.rewritten ? "WMV Source" : "marker");
  }
  // This relies on the moved program being the last case, because g_appFolder still names the new
  // folder here.
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kFilter + u"\\InprocServer32", u""), "D:\\kestu\\WmvSource.dll");
}

// The same id in two forms, which must be changed together: the functions under test take the
// GUID, the registry helpers take the key path. In the text, the first two bytes of the last array
// form the fourth group and the other six the fifth.
constexpr GUID kSplitter = {0x12345678, 0x9ABC, 0xDEF0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}};
const std::u16string kSplitterKey = u"CLSID\\{12345678-9ABC-DEF0-1122-334455667788}";

TEST_F(CodecEnvironment, HiddenClassComesBackWithItsThreeTexts) {
  SetText(HKEY_CLASSES_ROOT, kSplitterKey, u"", u"Some Splitter");
  // SavedComClass has no place for this value, so it is lost when the class is hidden and reads
  // "(none)" after the restore.
  SetText(HKEY_CLASSES_ROOT, kSplitterKey, u"Extra", u"dropped for good");
  SetText(HKEY_CLASSES_ROOT, kSplitterKey + u"\\InprocServer32", u"", u"C:\\Filters\\split.ax");
  SetText(HKEY_CLASSES_ROOT, kSplitterKey + u"\\InprocServer32", u"ThreadingModel", u"Both");
  ASSERT_TRUE(IsComClassRegistered(kSplitter));

  SavedComClass saved;
  ASSERT_EQ(HideFilterClass(&saved, kSplitter), 1);
  EXPECT_FALSE(IsComClassRegistered(kSplitter));
  EXPECT_EQ(kestu::WideToUtf8(saved.szClassName), "Some Splitter");
  EXPECT_EQ(kestu::WideToUtf8(saved.szServerPath), "C:\\Filters\\split.ax");
  EXPECT_EQ(kestu::WideToUtf8(saved.szThreadingModel), "Both");

  // By now the class is gone from the registry, so what comes back can only be what the record
  // holds.
  EXPECT_EQ(RestoreFilterClass(saved, kSplitter), 1);
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kSplitterKey, u""), "Some Splitter");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kSplitterKey, u"Extra"), "(none)");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kSplitterKey + u"\\InprocServer32", u""), "C:\\Filters\\split.ax");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kSplitterKey + u"\\InprocServer32", u"ThreadingModel"), "Both");
}

TEST_F(CodecEnvironment, HidingEdgeCases) {
  SavedComClass saved;
  kestu::WideCopy(saved.szClassName, kSavedTextCapacity, u"left by the caller");
  EXPECT_EQ(HideFilterClass(&saved, kSplitter), 0);  // not registered: nothing to hide

  // A class without a server key is still hidden; what it lacked stays empty and is not written back.
  SetText(HKEY_CLASSES_ROOT, kSplitterKey, u"", u"No Server");
  EXPECT_EQ(HideFilterClass(&saved, kSplitter), 1);
  EXPECT_FALSE(IsComClassRegistered(kSplitter));
  EXPECT_EQ(kestu::WideToUtf8(saved.szServerPath), "");
  EXPECT_EQ(RestoreFilterClass(saved, kSplitter), 1);
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kSplitterKey, u""), "No Server");
  // Restoring creates the server key even though this class never had one; only the missing
  // threading model is left out.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kSplitterKey + u"\\InprocServer32"));
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kSplitterKey + u"\\InprocServer32", u"ThreadingModel"), "(none)");

  // A server path longer than the record holds would come back cut: the class is left registered.
  std::u16string longPath = u"C:\\" + std::u16string(300, u'x') + u".ax";
  // The path has 3 + 300 + 3 = 306 characters. The refusal has to come before anything is deleted,
  // because once a class is hidden the record is the only copy of its texts.
  SetText(HKEY_CLASSES_ROOT, kSplitterKey + u"\\InprocServer32", u"", longPath);
  EXPECT_EQ(HideFilterClass(&saved, kSplitter), 0);
  EXPECT_TRUE(IsComClassRegistered(kSplitter));
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kSplitterKey + u"\\InprocServer32", u""), kestu::WideToUtf8(longPath));
}

TEST_F(CodecEnvironment, DecoderSubtitlesAreSuspendedAndRestored) {
  // An arbitrary mark: if it is still 77 after the call that returns 0, the output was not
  // touched.
  DWORD saved = 77;
  EXPECT_EQ(SuspendDecoderSubtitles(&saved), 0);  // no decoder settings: nothing done
  EXPECT_EQ(saved, 77u);
  EXPECT_EQ(RestoreDecoderSubtitles(1), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kVideoDefault));

  CreateKey(HKEY_CURRENT_USER, kVideoDefault);  // settings without a switch of their own
  // A missing switch is reported as 0, and the call still writes isSubtitles as 0, so the key
  // gains a value it did not have.
  EXPECT_EQ(SuspendDecoderSubtitles(&saved), 1);
  EXPECT_EQ(saved, 0u);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, kVideoDefault, u"isSubtitles"), 0);

  SetDword(HKEY_CURRENT_USER, kVideoDefault, u"isSubtitles", 1);
  EXPECT_EQ(SuspendDecoderSubtitles(&saved), 1);
  EXPECT_EQ(saved, 1u);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, kVideoDefault, u"isSubtitles"), 0);
  // Completes the round trip: 1 was read into saved, 0 was written in its place, and handing saved
  // back brings the 1 into the registry again.
  EXPECT_EQ(RestoreDecoderSubtitles(saved), 1);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, kVideoDefault, u"isSubtitles"), 1);
}

}  // namespace
