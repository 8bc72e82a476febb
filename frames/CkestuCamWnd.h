#pragma once
// The program's top-level window: a 60-pixel band over a black client area, the owner of the twelve frame
// windows, their layout in the normal and the full view, the start-up and housekeeping timers, key
// forwarding to the movie frame, minimise and restore, the suspend query and the orderly shutdown.
// Its window class "kestuCam" is registered by the entry point, not by the frame pattern.

#include "platform/win/Messages.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"
#include "toolkit/CEkHousekeepingTimer.h"

// Posted by the main window to itself after a restore request.
inline constexpr UINT kMsgRestoreView = 0x8064;
// Posted to the main window when playback has stopped: the camera opens again once nothing needs the screen.
inline constexpr UINT kMsgReturnToCamera = 0x8065;

inline constexpr WCHAR kMainWindowClass[] = u"kestuCam";
inline constexpr WCHAR kMainWindowTitle[] = u"kestu Cam";

class CkestuCamWnd : public CEkFrame<CkestuCamWnd> {
 public:
  // The frame objects in the order their windows are created. None owns anything.
  struct Frames {
    CEkFrameWnd* pMovie;        // "WFrameMovie"
    CEkFrameWnd* pCaption;      // "WFrameCaption"
    CEkFrameWnd* pControlBar;   // "WFrameControlBar"
    CEkFrameWnd* pTitleBar;     // "WFrameTitleBar"
    CEkFrameWnd* pPlayList;     // "DlgPlayList"
    CEkFrameWnd* pUserList;     // "DlgUserList"
    CEkFrameWnd* pFileBrowser;  // "DlgFileBrowser"
    CEkFrameWnd* pMediaInfo;    // "DlgMediaInfo"
    CEkFrameWnd* pSetting;      // "DlgSetting"
    CEkFrameWnd* pDualIcon;     // "DlgDualIcon"
    CEkFrameWnd* pConnecting;   // "DlgConnecting"
    CEkFrameWnd* pNotice;       // "DlgNotice"
  };
  static constexpr int kFrameCount = 12;

  explicit CkestuCamWnd(const Frames& frames);
  ~CkestuCamWnd() override;

  const WCHAR* FrameClassName() const override { return kMainWindowClass; }
  static MessageTable MakeMessageTable();

  // Switches between the normal and the full view and lays out again.
  void StepViewMode();
  // Sends the window its own WM_SIZE with the client size, so the layout runs at once.
  void Relayout();
  // Brings the settings and media info panels, where shown, back in front of a panel shown after them.
  void RaiseOpenDialogs();
  // Moves the window by screen offsets (a drag of the top band).
  void MoveBy(int dx, int dy);
  void Clear() override;
  // The first steps of every way out (the close request and the title bar's exit): the movie frame's media
  // closed, the play list stopped with its resume position kept, this window's widgets released. Nothing
  // starts after it.
  void ReleaseForShutdown();
  // Playback has stopped and given the movie area back: the camera opens again at the chosen resolution
  // as soon as no file is open and no list panel covers the screen (not while the program closes).
  void ReturnToCameraLater();

  // The arrow cursor the cursor handler loaded last; the entry point destroys it after the loop.
  static void DestroyLastCursor();

  int GetViewMode() const { return m_iViewMode; }
  const Frames& GetFrames() const { return m_frames; }

  LRESULT OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSize(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnPaint(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSetCursor(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnDisplayChange(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnPowerBroadcast(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnSysCommand(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnRestoreView(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnReturnToCamera(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  void Build(HWND hWnd) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;

 private:
  void CreateFrameWindows();
  void LayoutFrames(const RECT& rcWindow);
  void OnStartupTick(HWND hWnd);
  void OnHousekeepingTick(HWND hWnd);
  void FollowScreenChange();
  // Opens the camera when a return is pending and nothing stands in its way.
  void ReturnToCameraIfFree();
  CEkFrameWnd** FrameSlots();

  // What the movie frame answers; pausing for a screen change and subtitles come with its movie player.
  BOOL IsMediaOpen() const;
  // Pauses playing media and hides the caption frame for a re-layout; 1 when media was playing.
  BOOL PauseMediaForScreenChange();
  void ResumeMedia();
  BOOL HasSubtitleFile() const;
  BOOL MovieShowsMedia() const;
  // The play list panel's reopen flag (the stand-in below while there is no panel).
  int PlayListReopen() const;
  void SetPlayListReopen(int iReopen);
  int CameraResolution() const;

  Frames m_frames;           // the frame objects, in creation order
  CEkEasyText* m_pTopBand;   // the 60-pixel band at the top; null outside Build..Clear
  POINT m_ptDrag;            // cursor position (screen) at the press or the last drag step
  int m_iViewMode;           // 0 normal; 1 full view on small screens; 3 full view on larger ones
  int m_iSavedViewMode;      // view mode at the last minimise; -1 when none
  RECT m_rcMinimized;        // placed rectangle at the last minimise
  RECT m_rcNormal;           // window rectangle remembered when the normal view was left
  int m_iPlayListReopen;     // the reopen flag while there is no play list panel
  BOOL m_bClosing;           // set by the close request and the shutdown; nothing starts after it
  BOOL m_bShutDown;          // set by the shutdown; a second WM_DESTROY (exit and close at once) does nothing
  BOOL m_bCameraPending;     // playback gave the movie area back and the camera has not been opened since

  static inline HCURSOR s_hCursor = nullptr;   // arrow cursor last loaded by the cursor handler
  static inline int s_screenWidth = -1;        // screen size seen by the last housekeeping tick; -1 before
  static inline int s_screenHeight = -1;
  CEkHousekeepingTimer m_housekeeping{2, 250};  // timer 2; slow while the icon, screen, cursor and volume stay
  static inline BOOL s_volumeSeen = FALSE;     // whether the housekeeping tick has read the master volume yet
  static inline int s_masterVolume = 0;        // master volume level seen by the last housekeeping tick
};

// The main window object, while it exists.
inline CkestuCamWnd*& g_mainWindow = CkestuCamWnd::s_pThis;
