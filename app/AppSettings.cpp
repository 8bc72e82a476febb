#include "app/AppSettings.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/StoredTextFile.h"
#include "foundation/SystemQueries.h"
#include "platform/base/FormatWide.h"
#include "platform/base/Log.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"

#include <climits>
#include <string>
#include <vector>

const ColorTableRow kColorTable[kColorCount] = {
    {0xFFFFFF, u"white"},  {0xC0C0C0, u"silver"}, {0x808080, u"gray"},    {0x000080, u"maroon"},
    {0x0000FF, u"red"},    {0x800080, u"purple"}, {0xFF00FF, u"fuchsia"}, {0x008000, u"green"},
    {0x00FF00, u"lime"},   {0x008080, u"olive"},  {0x00FFFF, u"yellow"},  {0x800000, u"navy"},
    {0xFF0000, u"blue"},   {0x808000, u"teal"},   {0xFFFF00, u"aqua"},
};

const WCHAR* const kPlayModeNames[kPlayModeCount] = {u"PLAY ALL", u"REPEAT ALL", u"REPEAT ONE", u"RANDOM"};

AppSettings g_settings;

namespace {

// The file holds eight short lines; anything far larger is not a settings file this program wrote.
constexpr DWORD kMaxFileBytes = 64 * 1024;

// Where a stored field lives in the file, in the order Save writes them.
struct SettingsKey {
  const WCHAR* name;         // key between the bars, matched without regard to the case of A to Z
  int AppSettings::*field;   // the field it loads into (the volume is handled apart, being unsigned)
};

// The value arithmetic of the operations is 32-bit with a truncating remainder; it is done in 64 bits so
// that values read from the file at the ends of the range cannot overflow, and saturates where it steps.
int Remainder(long long value, int divisor) { return static_cast<int>(value % divisor); }
int Saturate(long long value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Beside the program, or in the user's folders for an installed program. Empty text when neither is found,
// which leaves a file name without a drive that no file call accepts.
std::u16string SettingsFolder() {
  WCHAR folder[MAX_PATH];
  GetConfigFolder(folder);
  return folder;
}
std::u16string SettingsFile() { return SettingsFolder() + u"\\kestuCam.cfg"; }

bool TooLargeForSettings(const WCHAR* path) {
  HANDLE hFile = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(hFile, &high);
  CloseHandle(hFile);
  return high != 0 || (low != INVALID_FILE_SIZE && low > kMaxFileBytes);
}

}  // namespace

void AppSettings::PrevPlayMode() { Touch(m_iPlayMode, Remainder(m_iPlayMode + 3LL, 4)); }
void AppSettings::NextPlayMode() { Touch(m_iPlayMode, Remainder(m_iPlayMode + 1LL, 4)); }
void AppSettings::DecreaseSkipStep() {
  if (m_iSkipStep > 1) Touch(m_iSkipStep, m_iSkipStep - 1);
}
void AppSettings::IncreaseSkipStep() { Touch(m_iSkipStep, Saturate(m_iSkipStep + 1LL)); }
void AppSettings::DecreaseSyncOffset() { m_iSyncOffset = Saturate(m_iSyncOffset - 500LL); }
void AppSettings::IncreaseSyncOffset() { m_iSyncOffset = Saturate(m_iSyncOffset + 500LL); }
void AppSettings::PrevSubtitleSize() { Touch(m_iSubtitleSize, Remainder(m_iSubtitleSize + 4LL, 6) + 1); }
void AppSettings::NextSubtitleSize() { Touch(m_iSubtitleSize, Remainder(m_iSubtitleSize, 6) + 1); }
void AppSettings::PrevSubtitleColor() { Touch(m_iSubtitleColor, Remainder(m_iSubtitleColor + 14LL, 15)); }
void AppSettings::NextSubtitleColor() { Touch(m_iSubtitleColor, Remainder(m_iSubtitleColor + 1LL, 15)); }

const WCHAR* AppSettings::GetPlayModeName() const {
  return m_iPlayMode >= 0 && m_iPlayMode < kPlayModeCount ? kPlayModeNames[m_iPlayMode] : u"";
}

const WCHAR* AppSettings::GetSkipStepText() {
  kestu::FormatWide(m_szSkipStepText, kTextCapacity, "%d S", m_iSkipStep);
  return m_szSkipStepText;
}

const WCHAR* AppSettings::GetResumeText() {
  kestu::FormatWide(m_szResumeText, kTextCapacity, "%s", m_iResume == 1 ? "ON" : "OFF");
  return m_szResumeText;
}

const WCHAR* AppSettings::GetSyncOffsetText() {
  kestu::FormatWide(m_szSyncOffsetText, kTextCapacity, "%.1f S", m_iSyncOffset / 1000.0);
  return m_szSyncOffsetText;
}

const WCHAR* AppSettings::GetSubtitleSizeText() {
  kestu::FormatWide(m_szSubtitleSizeText, kTextCapacity, "%d X", m_iSubtitleSize);
  return m_szSubtitleSizeText;
}

const WCHAR* AppSettings::GetSubtitleColorName() const {
  bool inTable = m_iSubtitleColor >= 0 && m_iSubtitleColor < kColorCount;
  return kColorTable[inTable ? m_iSubtitleColor : 0].szName;
}

COLORREF AppSettings::GetSubtitleColorRef() const {
  bool inTable = m_iSubtitleColor >= 0 && m_iSubtitleColor < kColorCount;
  return kColorTable[inTable ? m_iSubtitleColor : 0].crColor;
}

int AppSettings::Load(int maxVolume) {
  static const SettingsKey kKeys[] = {
      {u"cam.play_mode", &AppSettings::m_iCameraResolution}, {u"cam.save_mode", &AppSettings::m_iCameraSaveMode},
      {u"player.play_mode", &AppSettings::m_iPlayMode},      {u"player.skip", &AppSettings::m_iSkipStep},
      {u"player.continue", &AppSettings::m_iResume},         {u"caption.font_size", &AppSettings::m_iSubtitleSize},
      {u"caption.font_color", &AppSettings::m_iSubtitleColor},
  };
  m_dwVolume = static_cast<DWORD>(maxVolume);

  auto onLine = [this](std::u16string_view text) {
    size_t bar = text.find(u'|');
    if (bar == std::u16string_view::npos) return;
    size_t end = text.find(u'|', bar + 1);
    if (end == std::u16string_view::npos) return;
    std::u16string_view key = text.substr(bar + 1, end - bar - 1);
    int value = ParseStoredNumber(text.substr(end + 1));
    if (kestu::EqualsNoCaseAZ(key, u".soft_volume")) {
      m_dwVolume = static_cast<DWORD>(value);
      return;
    }
    for (const SettingsKey& k : kKeys) {
      if (kestu::EqualsNoCaseAZ(key, k.name)) {
        this->*k.field = value;
        break;
      }
    }
  };
  m_bKeepFile = FALSE;
  m_savedLines.clear();
  if (TooLargeForSettings(SettingsFile().c_str()) || !ReadStoredLines(SettingsFile().c_str(), onLine)) {
    m_bKeepFile = StoredFileExists(SettingsFile().c_str());
    if (m_bKeepFile) kestu::LogPrint("app", "settings file cannot be read; it is kept and not written");
    return 0;
  }

  // The resolution and the colour index tables of three and fifteen rows; anything else from the file
  // would reach past them, so it falls back to the default row.
  if (m_iCameraResolution < 0 || m_iCameraResolution > 2) m_iCameraResolution = 0;
  if (m_iSubtitleColor < 0 || m_iSubtitleColor >= kColorCount) m_iSubtitleColor = 0;
  m_savedLines = Lines();
  return 1;
}

std::vector<std::u16string> AppSettings::Lines() const {
  const struct {
    const char* format;
    int value;
  } lines[] = {
      {"|.soft_volume|%d", static_cast<int>(m_dwVolume)},  {"|cam.play_mode|%d", m_iCameraResolution},
      {"|cam.save_mode|%d", m_iCameraSaveMode},             {"|player.play_mode|%d", m_iPlayMode},
      {"|player.skip|%d", m_iSkipStep},                     {"|player.continue|%d", m_iResume},
      {"|caption.font_size|%d", m_iSubtitleSize},           {"|caption.font_color|%d", m_iSubtitleColor},
  };
  std::vector<std::u16string> text;
  for (const auto& line : lines) text.push_back(kestu::FormatWideString(line.format, line.value));
  return text;
}

AppSettings& AppSettings::operator=(const AppSettings& other) {
  if (this == &other) return *this;
  m_timedSave.Cancel();
  m_iCameraResolution = other.m_iCameraResolution;
  m_iCameraSaveMode = other.m_iCameraSaveMode;
  m_iPlayMode = other.m_iPlayMode;
  m_iSkipStep = other.m_iSkipStep;
  m_iResume = other.m_iResume;
  m_iSyncOffset = other.m_iSyncOffset;
  m_iSubtitleSize = other.m_iSubtitleSize;
  m_iSubtitleColor = other.m_iSubtitleColor;
  m_dwVolume = other.m_dwVolume;
  m_bKeepFile = other.m_bKeepFile;
  m_savedLines = other.m_savedLines;
  return *this;
}

int AppSettings::Save() {
  // This write takes along whatever a timed save was waiting for.
  m_timedSave.Cancel();
  if (m_bKeepFile) return 0;
  CreateDirectory(SettingsFolder().c_str(), nullptr);
  std::vector<std::u16string> lines = Lines();
  if (!WriteStoredLines(SettingsFile().c_str(), lines)) return 0;
  m_savedLines = std::move(lines);
  return 1;
}

void AppSettings::SaveIfChanged() {
  if (Lines() != m_savedLines) Save();
}
