#pragma once
// The movie frame: the full-window picture area behind every other frame. Its camera half opens the built-in
// camera, shows the live picture and writes photographs and clips, driven by timers 11 to 13 of its window.
// The movie player's half opens media files with the player of the system's family, shows their subtitles,
// watches the playback for stalls and its end, and answers the playback keys (CWFrameMoviePlayer.cpp,
// CWFrameMovieSubtitle.cpp).

#include "frames/CCameraOverlay.h"
#include "frames/CPlaybackMonitor.h"
#include "platform/camera/AviWriter.h"
#include "platform/camera/CameraSource.h"
#include "toolkit/CEkFrameWnd.h"
#include "toolkit/CEkHousekeepingTimer.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>

class CEkDShow2;
class CEkDShowEVR;
class CEkDShowVMR;
class CEkEasyText;
class CEkSmi2;
struct IBaseFilter;
struct MediaTypeRow;

// One row of the camera resolution table. Doubles, because that is what the capture properties take.
struct CameraResolution {
  double width;
  double height;
};

inline constexpr int kCameraResolutionCount = 3;
inline constexpr CameraResolution kCameraResolutions[kCameraResolutionCount] = {
    {320.0, 240.0},
    {640.0, 480.0},
    {1280.0, 1024.0},
};
// Capture frame rate and the rate every clip declares.
inline constexpr double kCameraFrameRate = 12.0;

// Timers of the movie frame window.
inline constexpr std::uintptr_t kTimerCameraOpen = 11;
inline constexpr std::uintptr_t kTimerCameraSettle = 12;
inline constexpr std::uintptr_t kTimerCameraFrame = 13;
// Between two tries of the open step, so that the window is served while the camera does not answer.
inline constexpr std::uintptr_t kTimerCameraRetry = 14;
inline constexpr DWORD kCameraOpenTimeoutMs = 7000;
inline constexpr DWORD kCameraOpenRetryMs = 500;
inline constexpr UINT kCameraSettleMs = 4000;

// A completion this soon after the start counts as a failure.
inline constexpr DWORD kEarlyCompletionMs = 1000;
inline constexpr DWORD kReturnMemoryAfterMs = 1000;  // how long a file runs before the free memory goes back
inline constexpr int kMaxPreferredFilters = 50;
inline constexpr int kSubtitleTextCapacity = 2000;
inline constexpr COLORREF kSubtitleShadowColor = 0x252525;

class CWFrameMovie : public CEkFrame<CWFrameMovie> {
 public:
  CWFrameMovie();
  ~CWFrameMovie() override;

  const WCHAR* FrameClassName() const override { return u"WFrameMovie"; }

  // Closes the camera and any media, then opens the camera at row (0 to 2) behind the connecting notice.
  // Always 0.
  int StartCamera(int row);
  // One more frame is saved as a photograph (each call its own, on the frames that follow). Without a camera
  // picture there is nothing to save: the shutter comes back at once.
  void TakePhoto();
  // The next frame opens a new clip (not while one is being recorded); refused like TakePhoto.
  void StartRecording();
  // Finishes the clip being recorded, if any.
  void StopRecording();
  // Closes everything the frame holds: camera, clip and (once the player is here) the open media.
  void CloseMedia();

  // Row of kCameraResolutions the open camera delivers; -1 while there is no camera picture.
  int GetCurrentResolution() const { return m_iCurrentResolution; }
  int GetRequestedResolution() const { return m_iRequestedResolution; }
  int GetPendingPhotos() const { return m_iPendingPhotos; }
  int GetPendingRecording() const { return m_iPendingRecording; }
  BOOL HasCapture() const { return m_pCapture != nullptr; }
  // Frames the open camera has delivered so far; 0 without a camera.
  double GetCameraFrameCount() const { return m_pCapture ? m_pCapture->get(kestu::kCapPropPosFrames) : 0; }
  BOOL IsRecording() const { return m_pVideoWriter != nullptr; }
  // 1 while the open step waits between tries.
  BOOL IsOpening() const { return m_bOpening; }
  const CCameraOverlay& GetOverlay() const { return m_overlay; }

  // The picture rectangle for a cw x ch frame in the client rectangle rc: full height centred across, or
  // full width centred up and down, or the whole rectangle.
  static RECT FitPicture(const RECT& rc, int cw, int ch);

  // ---- the movie player ----

  // Closes whatever is open, then opens the file with the player of the system's family and plays it from
  // the start, or from startSeconds when bContinue is 1. The notification window gets the graph's events
  // (the movie frame's window when null). 1 when playback started, -1 otherwise.
  int OpenMedia(HWND hVideoWnd, HWND hNotifyWnd, const WCHAR* pszPath, int iStartSeconds, int iAudioStream,
                int iContinue);
  // A player holds an open file (playing or paused).
  BOOL IsMediaOpen() const;
  // 1 when the media runs now, 0 when it is paused now, -1 without media.
  int TogglePause();
  void Pause();
  void Run();
  int IsPaused();   // 1 without media
  int IsRunning();  // 0 without media
  // Playback position in 100-ns units; 0 without media.
  LONGLONG GetPosition();
  void SetPosition(LONGLONG llPosition);
  // Stores the playback volume (at most g_maxVolume) and hands it to the open media; returns the stored level.
  DWORD SetSoftVolume(DWORD dwLevel);
  void SoftVolumeUp();
  void SoftVolumeDown();
  // Re-opens the file at the current second with the next (1) or previous (-1) of its audio streams.
  void NextAudioStream(int iDirection);
  void NextSubtitleClass(int iDirection);
  // Shows the subtitle of the moment: over the picture on "XP", in the caption frame elsewhere.
  void RefreshSubtitle(HWND hWnd, HDC hDC, BOOL bForce);
  // A subtitle file is loaded for the open media.
  BOOL HasSubtitles() const { return m_pSubtitles != nullptr; }
  const CEkSmi2* GetSubtitles() const { return m_pSubtitles.get(); }
  CEkDShow2* GetActivePlayer() const { return m_pPlayer; }
  int GetAudioStream() const { return m_iAudioStream; }
  // The subtitle text last drawn (empty when none).
  const WCHAR* GetSubtitleText() const { return m_szSubtitleText; }
  // The open file has no picture, so the frame shows the music picture with the file's name
  // (CWFrameMovieMusic.cpp).
  BOOL ShowsMusicPicture() const { return m_bMusicPicture; }
  // The view changed (the bars shown or hidden): the music picture keeps the file's name in sight.
  void ViewChanged();

  // Playback facts the control bar's seek row shows. The control bar's timer writes the position.
  int m_iPositionSeconds;     // playback position in whole seconds
  int m_iDurationSeconds;     // duration of the open file in whole seconds
  BOOL m_bShowsMedia;         // playback owns the frame: the layout keeps it shown without a camera picture

  LRESULT OnSize(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnGraphEvent(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnNextAudioStream(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnNextSubtitleClass(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static MessageTable MakeMessageTable();
  // Posts a key message of another frame on to the movie frame when it is a playback key (Tab, Left, Right,
  // Space, F8 down; Space, F8 up, on which the movie frame acts).
  static void PassPlaybackKey(UINT message, WPARAM wParam, LPARAM lParam);
  // One tick of the playback monitor (timer 2).
  void OnPlaybackMonitor(HWND hWnd);
  // F8 and the control bar's play list key: the play list panel shown, or hidden when it is up.
  void TogglePlayListPanel();

  LRESULT OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnPaint(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The camera steps, public so that benchmarks can drive them without the timers.
  void OnCameraOpen(HWND hWnd);
  void OnCameraRetry(HWND hWnd);
  void OnCameraSettle(HWND hWnd);
  void OnCameraFrame(HWND hWnd);

 protected:
  BOOL UsesTimer2() const override { return TRUE; }
  BOOL FillsBlack() const override { return TRUE; }
  // The whole frame is one tap surface: the background picture of audio playback.
  void Build(HWND hWnd) override;
  // A tap, or each half of a double tap, switches between the normal and the full view.
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  // Keys end here: the movie player acts on them.
  HWND GetKeyTarget() override { return nullptr; }
  // Places the music picture in the area (CWFrameMovieMusic.cpp).
  void Layout(int width, int height) override;

 private:
  void CloseCamera();
  void TryOpenCamera(HWND hWnd);
  // The playback starts moving: the watch and the seek row follow it at their full rate again.
  void FollowPlayback();
  // Sets the frame timer to the moment the camera has its next frame, so every tick has a new picture.
  void ScheduleCameraFrame(HWND hWnd, bool delivered);
  void StoreFrame(const cv::Mat& frame);
  void WriteClipFrame(const cv::Mat& frame);
  // "<documents>\My Kestu\kestuCam\[C] YYYYMMDD_HHMMSS" + ending into path, with " (2)", " (3)"... before
  // the ending when that name is taken; 0 when it does not fit.
  static int MakeCameraFileName(WCHAR* path, int capacity, const WCHAR* ending);
  // The part of the client area that neither the title bar nor the control bar covers.
  RECT UncoveredArea(const RECT& rcClient) const;
  // The shutter place back to its idle look when it still shows record stop.
  static void ShowShutterIdle();
  static void ShowConnecting(BOOL bShow);
  static void RelayoutMainWindow();

  // The movie player's steps.
  void CloseMediaPlayback();
  void AddPreferredFilters(const MediaTypeRow& row);
  void AddH264Decoder();
  IBaseFilter* AddFilter(const WCHAR* pszClsid, const WCHAR* pszName);
  int LoadMedia(const WCHAR* pszPath, const WCHAR* pszExt);
  void LoadSubtitlesBeside(const WCHAR* pszPath, const WCHAR* pszExt);
  // Pauses running media and reports whether it ran, so the caller can let it run again.
  BOOL PauseIfRunning();
  void SkipBy(int iSeconds);
  void EndOfEntry(BOOL bFailed);
  int UpdateSubtitleText();
  void DrawSubtitle(HWND hWnd, HDC hDC);
  // The music picture's steps: the tree with its name widget; shown after a load when no stream reached the
  // video renderer; hidden when the media closes.
  void BuildMusicPicture();
  void ShowMusicPicture(const WCHAR* pszPath);
  void HideMusicPicture();

  int m_iCurrentResolution;                     // row the open camera delivers; -1 without a picture
  int m_iRequestedResolution;                   // row asked for by the last StartCamera; -1 after close/refusal
  std::unique_ptr<kestu::CameraSource> m_pCapture;  // the open camera, or null
  int m_iPendingPhotos;                         // frames still to be saved as photographs
  int m_iPendingRecording;                      // 1 when the next frame opens a new clip
  std::unique_ptr<kestu::AviWriter> m_pVideoWriter;  // the clip being recorded, or null
  cv::Mat m_frame;                              // header of the last retrieved frame (pixels are the camera's)

  std::unique_ptr<CEkDShowVMR> m_pVmrPlayer;   // the player on "XP"
  std::unique_ptr<CEkDShowEVR> m_pEvrPlayer;   // the player on every other system
  CEkDShow2* m_pPlayer;                         // the player of the open media; null before the first open
  IBaseFilter* m_pSourceFilter;                 // source chosen for the open file (counted), or null
  IBaseFilter* m_pPreferred[kMaxPreferredFilters];  // decoders added before the load (counted; may be null)
  int m_iPreferredCount;                        // slots of m_pPreferred in use, null ones included
  int m_iAudioStream;                           // audio stream selected for the open file
  CPlaybackMonitor m_monitor;                   // the stall watch over the running file
  std::unique_ptr<CEkSmi2> m_pSubtitles;        // subtitles of the open file, or null
  HFONT m_hSubtitleFont;                        // font of the subtitle text (owned), or null
  int m_iSubtitleFontSize;                      // size setting the font was made for; 0 before the first
  COLORREF m_crSubtitleLast;                    // subtitle colour drawn last
  int m_iSubtitleClassLast;                     // caption class drawn last
  int m_iSubtitleMargin;                        // movie bottom minus caption bottom at the last refresh
  BOOL m_bSubtitleMarginSet;                    // a refresh has drawn for the open file already
  BOOL m_bMemoryReturned;                       // the free memory went back to the system since the open
  CEkHousekeepingTimer m_monitorTimer{2, 250};  // timer 2: the playback watch and the subtitle, busy while running
  WCHAR m_szSubtitleText[kSubtitleTextCapacity];  // the subtitle of the moment
  BOOL m_bOpening;                              // the open step waits between tries (timer 14 pending)
  DWORD m_dwOpenStart;                          // tick of the open step's first try
  BOOL m_bAwaitingPicture;                      // the settle step ran and no frame has been drawn since
  CCameraOverlay m_overlay;                     // flash, recording mark and notices over the picture
  CEkEasyText* m_pMusicName;                    // the file's name over the music picture (the tree owns it)
  BOOL m_bMusicPicture;                         // the open file plays over the music picture
  SIZE m_musicPictureSize{0, 0};                // its size, known before its pixels are loaded
};

inline CWFrameMovie*& g_movieFrame = CWFrameMovie::s_pThis;
