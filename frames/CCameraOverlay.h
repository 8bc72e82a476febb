#pragma once
// What the movie frame draws over the live picture, right after each frame: a short flash when a photograph
// has been written, the recording mark (a red dot and the elapsed mm:ss) while a clip records, and a short
// notice when a photograph or clip could not be saved. Everything stays inside the part of the picture that
// no bar covers, so the next frame wipes it and translucent bars never show it through.

#include "platform/base/Types.h"

inline constexpr DWORD kPhotoFlashMs = 150;
inline constexpr DWORD kCameraNoticeMs = 3000;

class CCameraOverlay {
 public:
  CCameraOverlay();
  ~CCameraOverlay();
  CCameraOverlay(const CCameraOverlay&) = delete;
  CCameraOverlay& operator=(const CCameraOverlay&) = delete;

  void Flash(DWORD now);
  void StartRecordingMark(DWORD now);
  void StopRecordingMark() { m_bRecording = FALSE; }
  // Shows text (kept by the caller; a literal) for kCameraNoticeMs.
  void ShowNotice(const WCHAR* text, DWORD now);
  // Forgets the flash and the recording mark; a notice stays its time.
  void Reset();

  BOOL IsFlashing(DWORD now) const { return m_bFlash && now - m_dwFlashStart < kPhotoFlashMs; }
  BOOL IsRecordingMarkShown() const { return m_bRecording; }
  // The notice shown now, or null.
  const WCHAR* GetNotice(DWORD now) const;
  // "mm:ss" of the recording so far (minutes keep counting past 59).
  static void FormatElapsed(WCHAR* out, int capacity, DWORD elapsedMs);

  // Draws over picture (the rectangle the frame was drawn into), clipped to area (the window part no bar
  // covers), in window client coordinates.
  void Draw(HDC hDC, const RECT& picture, const RECT& area, DWORD now);

 private:
  void DrawRecordingMark(HDC hDC, const RECT& visible, DWORD now);
  void DrawNotice(HDC hDC, const RECT& visible, const WCHAR* text);
  static void DrawBox(HDC hDC, const RECT& box);

  HFONT m_hFont;             // the mark's and the notice's text; owned
  BOOL m_bFlash;             // a flash was started and may still be running
  DWORD m_dwFlashStart;      // tick at which the last flash began
  BOOL m_bRecording;         // the recording mark is shown
  DWORD m_dwRecordingStart;  // tick at which the clip began
  const WCHAR* m_pszNotice;  // notice text; null when none
  DWORD m_dwNoticeStart;     // tick at which the notice appeared
};
