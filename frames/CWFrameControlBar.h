#pragma once
// The skinned strip along the bottom of the screen: photo/video switch, three resolution buttons, the shutter
// place (shutter, record or record stop), the play/pause place, the play list key, and the seek row above
// the visible band. While media is open the camera's keys that have nothing to do give way to the player's:
// previous and next in the mode well, stop in the shutter's socket, the volume and the media info key; the
// seek row comes into sight. It starts and stops the playback of files (CWFrameControlBarPlayback.cpp) and
// is what the play list panel reaches the player frames through.

#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"
#include "library/PlaybackLinks.h"
#include "platform/base/Types.h"
#include "toolkit/CEkFrameWnd.h"
#include "toolkit/CEkHousekeepingTimer.h"

inline constexpr int kControlBarHeight = 73;
inline constexpr int kControlBarSeekRowHeight = 16;

class CWFrameControlBar : public CEkFrame<CWFrameControlBar>, public IPlaybackFrames {
 public:
  CWFrameControlBar();
  ~CWFrameControlBar() override;
  const WCHAR* FrameClassName() const override { return u"WFrameControlBar"; }

  // Puts the shutter place back after a photograph or a clip: record in video mode, otherwise the shutter.
  void RestoreShutter();
  // Repaints the seek row now from the movie frame's position and duration.
  void RedrawSeekRow();

  // ---- playback ----

  // Opens and plays the file; iContinue 0 or 1 overrides the resume setting for this start, -1 lets it
  // decide. 1 when playback started; otherwise playback is stopped and the movie frames hidden, 0.
  int PlayFile(const WCHAR* pszPath, int iStartSeconds, int iAudioStream, int iContinue) override;
  // The current file again at that second with that audio stream.
  void ReplayAt(int iStartSeconds, int iAudioStream);
  // Closes the media; bKeepVideo 0 also hides the movie and caption frames.
  void StopPlayback(BOOL bKeepVideo) override;
  // Play and pause exchanged after the movie player's toggle; 0 when no media is open.
  int TogglePlayPause();
  // The file playing, empty when none.
  const WCHAR* GetCurrentPath() const { return m_szCurrentPath; }
  // The seek row is in the window region (while media is open).
  BOOL IsSeekRowShown() const { return m_bSeekRowShown; }
  // The second a tap at client x on the seek bar goes to, for a file of iDuration seconds.
  int SeekTarget(int x, int iDuration) const;

  BOOL IsMediaOpen() override;
  LONGLONG GetPosition() override;
  void StepViewMode() override;
  void ShowControlBar() override;
  HWND GetMovieWindow() override;
  void NextAudioStream(int iDirection) override;
  void ShowNotice(const WCHAR* pszText, DWORD dwMs) override;
  void ShowPlayListPanel() override;

  // "Cannot play <name>" for a file that would not open or ended in failure.
  void ShowCannotPlay(const WCHAR* pszPath);
  // The volume changed (by key or touch): the bar's meter follows and the volume notice shows.
  void ShowVolume();
  // The playback volume a tap at client x on the volume control asks for.
  int VolumeAt(int x) const;
  // The play list key and F8: the play list panel shown, or hidden when it is up.
  void TogglePlayList();

  LRESULT OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // "%02d:%02d:%02d" of whole seconds (negative counts as 0).
  static void FormatSeconds(WCHAR* out, int capacity, int seconds);

  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Widgets; none owns anything (the tree does). Null outside Build..Clear.
  CEkEasyIcon* m_pPositionBox = nullptr;
  CEkEasyIcon* m_pSeekBar = nullptr;
  CEkEasyIcon* m_pSeekThumb = nullptr;
  CEkEasyIcon* m_pDurationBox = nullptr;
  CEkEasyText* m_pPositionText = nullptr;
  CEkEasyText* m_pDurationText = nullptr;
  CEkEasyIcon* m_pMainBar = nullptr;
  CEkEasyIcon* m_pActionBar = nullptr;
  CEkEasyIcon* m_pModeGroup = nullptr;
  CEkEasyButton* m_pPhotoMode = nullptr;
  CEkEasyButton* m_pVideoMode = nullptr;
  CEkEasyIcon* m_pResolutionGroup = nullptr;
  CEkEasyButton* m_pResolution[3] = {};
  CEkEasyButton* m_pShutter = nullptr;
  CEkEasyButton* m_pRecord = nullptr;
  CEkEasyButton* m_pRecordStop = nullptr;
  CEkEasyButton* m_pPlay = nullptr;
  CEkEasyButton* m_pPause = nullptr;
  CEkEasyButton* m_pStop = nullptr;
  CEkEasyButton* m_pPlayList = nullptr;
  CEkEasyButton* m_pPrevious = nullptr;
  CEkEasyButton* m_pNext = nullptr;
  CEkEasyButton* m_pMediaInfo = nullptr;
  CEkEasyIcon* m_pVolume = nullptr;
  CEkEasyIcon* m_pVolumeLevel = nullptr;

  // Puts the seek row's timer back on its period: the playback may start moving.
  void WakeSeekRow() { if (m_hWnd) m_seekRowTimer.Wake(m_hWnd); }

 protected:
  BOOL UsesTimer2() const override { return TRUE; }
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  void PrepareWindow(HWND hWnd) override;
  void PaintExtras(HWND hWnd, HDC hDC) override;

 private:
  void DrawSeekRow(HWND hWnd, HDC hDC);
  // Camera save mode 0 (photo) or 1 (video).
  void SwitchMode(HWND hWnd, int mode);
  void ChooseResolution(int row);
  void OnPlaybackClick(CEkEasyWnd* pressed, int x);
  void SeekTo(int x);
  // The seek row's widgets: the bar, its thumb and the two time boxes at its ends.
  bool IsSeekRowWidget(const CEkEasyWnd* pWidget) const;
  // The window region: the whole bar while media is open, else the lower band only.
  void ShowSeekRow(BOOL bShow);
  // Play shown and pause hidden, or the reverse, and the shown one drawn.
  void ShowPlayButton(BOOL bPlay);
  // The camera's keys, or the player's while media is open; the seek row with them.
  void ShowMediaControls(BOOL bOpen);
  // The player's keys shown while media is open, those the bar has room for.
  void ShowPlayerKeys();
  // The lit part of the volume control up to the stored level.
  void PlaceVolumeLevel();
  void SetVolumeFromTap(int x);
  void ToggleMediaInfo();

  CEkHousekeepingTimer m_seekRowTimer{2, 250};  // timer 2: follows the media's opening, closing and position
  int m_iThumbDrawn;       // thumb offset drawn last; -1 before the first drawing
  int m_iSecondsShown;     // position the seek row showed last, in whole seconds
  int m_iSeekTarget;       // second the last seek went to during this press; -1 when none
  int m_iVolumeTarget;     // level the last volume tap or drag set during this press; -1 when none
  BOOL m_bSeekRowShown;    // the window region includes the seek row
  BOOL m_bMediaControls;   // the player's keys are shown instead of the camera's
  BOOL m_bVolumeFits;      // the main bar is wide enough for the volume control beside the resolutions
  BOOL m_bInfoFits;        // ... and for the media info key
  WCHAR m_szCurrentPath[261];  // the file playing; empty when none
};

inline CWFrameControlBar*& g_controlBar = CWFrameControlBar::s_pThis;
