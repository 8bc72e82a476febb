#pragma once
// The user's choices that outlive a run, loaded once at start-up from "<program folder>\config\kestuCam.cfg"
// and written back at exit. Between the two, every frame and panel reads and changes the fields through the
// small value operations below; once the program enables the timed save, a change also reaches the file
// within CDeferredSave::kDelayMs, so a power loss costs at most that much.

#include "app/DeferredSave.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

// A row of the subtitle colour table.
struct ColorTableRow {
  COLORREF crColor;   // the colour, 0x00BBGGRR
  WCHAR szName[32];   // its name, e.g. "white"
};

inline constexpr int kColorCount = 15;
extern const ColorTableRow kColorTable[kColorCount];

inline constexpr int kPlayModeCount = 4;
// "PLAY ALL", "REPEAT ALL", "REPEAT ONE", "RANDOM" for play modes 0 to 3.
extern const WCHAR* const kPlayModeNames[kPlayModeCount];

class AppSettings {
 public:
  static constexpr int kTextCapacity = 260;

  // Reads the settings file; the playback volume becomes maxVolume first, so a file without it keeps the
  // maximum. 1 when the file was read, 0 when it could not be opened (every other field keeps its value).
  // A file that is there but cannot be read (no permission, not a regular file, far too large) is kept: Save
  // then leaves it alone rather than replace the user's values with these.
  int Load(int maxVolume);
  // Writes the settings file; 1 when it was written completely, 0 when it could not be created or written, or
  // when Load found a file it could not read.
  int Save();
  // The program's own run writes changes within the delay of the first one (settings used on their own, by a
  // tool or a test, write only when told). Off again at exit, after the last Save.
  void EnableTimedSave(BOOL enabled) { m_timedSave.Enable(enabled); }
  BOOL IsSavePending() const { return m_timedSave.IsPending(); }

  AppSettings() = default;
  AppSettings(const AppSettings&) = delete;
  // Takes the other record's values and what it knows of the file; the timed save stays this record's own,
  // and a write it was waiting for is dropped.
  AppSettings& operator=(const AppSettings& other);

  int GetCameraResolution() const { return m_iCameraResolution; }
  void SetCameraResolution(int value) { Touch(m_iCameraResolution, value); }

  int GetCameraSaveMode() const { return m_iCameraSaveMode; }
  void SetCameraSaveMode(int value) { Touch(m_iCameraSaveMode, value); }

  int GetPlayMode() const { return m_iPlayMode; }
  void SetPlayMode(int value) { Touch(m_iPlayMode, value); }
  // (value + 3) mod 4 and (value + 1) mod 4, with the truncating remainder.
  void PrevPlayMode();
  void NextPlayMode();
  // The play mode's name; empty text for a value outside 0 to 3.
  const WCHAR* GetPlayModeName() const;

  int GetSkipStep() const { return m_iSkipStep; }
  void SetSkipStep(int value) { Touch(m_iSkipStep, value); }
  // Down to 1 at the least; up without a bound of its own.
  void DecreaseSkipStep();
  void IncreaseSkipStep();
  // "%d S".
  const WCHAR* GetSkipStepText();

  int GetResume() const { return m_iResume; }
  void SetResume(int value) { Touch(m_iResume, value); }
  void ToggleResume() { Touch(m_iResume, m_iResume != 1 ? 1 : 0); }
  // "ON" when the value is 1, else "OFF".
  const WCHAR* GetResumeText();

  int GetSyncOffset() const { return m_iSyncOffset; }
  void SetSyncOffset(int value) { m_iSyncOffset = value; }
  // Steps of 500 ms, no bounds of their own.
  void DecreaseSyncOffset();
  void IncreaseSyncOffset();
  // "%.1f S" of the offset in seconds: 500 shows "0.5 S", -1500 "-1.5 S".
  const WCHAR* GetSyncOffsetText();

  int GetSubtitleSize() const { return m_iSubtitleSize; }
  void SetSubtitleSize(int value) { Touch(m_iSubtitleSize, value); }
  // (value + 4) mod 6 + 1 and value mod 6 + 1: 1 goes back to 6, 6 forward to 1.
  void PrevSubtitleSize();
  void NextSubtitleSize();
  // "%d X".
  const WCHAR* GetSubtitleSizeText();

  int GetSubtitleColor() const { return m_iSubtitleColor; }
  void SetSubtitleColor(int value) { Touch(m_iSubtitleColor, value); }
  // (value + 14) mod 15 and (value + 1) mod 15.
  void PrevSubtitleColor();
  void NextSubtitleColor();
  // Name and COLORREF of the colour's row; row 0 (white) for a value outside the table.
  const WCHAR* GetSubtitleColorName() const;
  COLORREF GetSubtitleColorRef() const;

  DWORD GetVolume() const { return m_dwVolume; }
  void SetVolume(DWORD value) { Touch(m_dwVolume, value); }

 private:
  // Stores a stored field's new value and, when it differs, lets the timed save know.
  template <typename T>
  void Touch(T& field, T value) {
    if (field == value) return;
    field = value;
    m_timedSave.Changed();
  }
  // The file's lines for the current values, in the order Save writes them.
  std::vector<std::u16string> Lines() const;
  // The timed save's write: nothing when the file already holds these values.
  void SaveIfChanged();

  int m_iCameraResolution = 0;   // row of the camera resolution table: 0 320x240, 1 640x480, 2 1280x1024
  int m_iCameraSaveMode = 0;     // what the shutter does: 0 photograph, 1 video recording
  int m_iPlayMode = 1;           // how the play list advances, 0 to 3 (kPlayModeNames)
  int m_iSkipStep = 10;          // seconds a skip jumps during playback, 1 and up
  int m_iResume = 0;             // 1: play-list files resume at their remembered position
  int m_iSyncOffset = 0;         // ms added to the position when looking up a subtitle; never stored
  int m_iSubtitleSize = 2;       // subtitle size step, 1 to 6
  int m_iSubtitleColor = 0;      // row of kColorTable
  DWORD m_dwVolume = 0;          // playback volume, 0 to g_maxVolume; the maximum after Load
  BOOL m_bKeepFile = FALSE;      // the last Load met a file it could not read; Save must not replace it
  std::vector<std::u16string> m_savedLines;  // what the file holds as far as this run knows (read or written)
  CDeferredSave m_timedSave{[this] { SaveIfChanged(); }};  // the write a change arms

  // One result buffer per text operation, overwritten by its next call.
  WCHAR m_szSkipStepText[kTextCapacity] = {};
  WCHAR m_szResumeText[kTextCapacity] = {};
  WCHAR m_szSyncOffsetText[kTextCapacity] = {};
  WCHAR m_szSubtitleSizeText[kTextCapacity] = {};
};

extern AppSettings g_settings;
