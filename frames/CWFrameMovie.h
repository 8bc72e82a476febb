#pragma once
// The movie frame: the full-window picture area behind every other frame. Its camera half opens the built-in
// camera, shows the live picture and writes photographs and clips, driven by timers 11 to 13 of its window.
// The movie player's half (opening and playing media files) joins this class through CloseMedia and the
// playback fields below.

#include "platform/camera/AviWriter.h"
#include "platform/camera/CameraSource.h"
#include "toolkit/CEkFrameWnd.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>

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
inline constexpr UINT kCameraFramePeriodMs = 33;
inline constexpr DWORD kCameraOpenTimeoutMs = 7000;
inline constexpr DWORD kCameraOpenRetryMs = 500;
inline constexpr UINT kCameraSettleMs = 4000;

class CWFrameMovie : public CEkFrame<CWFrameMovie> {
 public:
  CWFrameMovie();
  ~CWFrameMovie() override;

  const WCHAR* FrameClassName() const override { return u"WFrameMovie"; }

  // Closes the camera and any media, then opens the camera at row (0 to 2) behind the connecting notice.
  // Always 0.
  int StartCamera(int row);
  // The next frame is saved as a photograph.
  void TakePhoto() { m_iPendingPhotos = 1; }
  // The next frame opens a new clip (not while one is being recorded).
  void StartRecording() { m_iPendingRecording = 1; }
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
  BOOL IsMediaOpen() const { return m_bMediaOpen; }

  // The picture rectangle for a cw x ch frame in the client rectangle rc: full height centred across, or
  // full width centred up and down, or the whole rectangle.
  static RECT FitPicture(const RECT& rc, int cw, int ch);

  // Playback facts the control bar's seek row shows; the movie player keeps them.
  BOOL m_bMediaOpen;          // 1 while the player holds an open file
  int m_iPositionSeconds;     // playback position in whole seconds
  int m_iDurationSeconds;     // duration of the open file in whole seconds

  LRESULT OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnPaint(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The camera steps, public so that benchmarks can drive them without the timers.
  void OnCameraOpen(HWND hWnd);
  void OnCameraSettle(HWND hWnd);
  void OnCameraFrame(HWND hWnd);

 protected:
  BOOL FillsBlack() const override { return TRUE; }
  // The whole frame is one tap surface: the background picture of audio playback.
  void Build(HWND hWnd) override;
  // A tap, or each half of a double tap, switches between the normal and the full view.
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  // Keys end here: the movie player acts on them.
  HWND GetKeyTarget() override { return nullptr; }

 private:
  void CloseCamera();
  void StoreFrame(const cv::Mat& frame);
  // "<documents>\My Kestu\kestuCam\[C] YYYYMMDD_HHMMSS" + ending into path; 0 when it does not fit.
  static int MakeCameraFileName(WCHAR* path, int capacity, const WCHAR* ending);
  static void ShowConnecting(BOOL bShow);
  static void RelayoutMainWindow();

  int m_iCurrentResolution;                     // row the open camera delivers; -1 without a picture
  int m_iRequestedResolution;                   // row asked for by the last StartCamera; -1 after close/refusal
  std::unique_ptr<kestu::CameraSource> m_pCapture;  // the open camera, or null
  int m_iPendingPhotos;                         // frames still to be saved as photographs
  int m_iPendingRecording;                      // 1 when the next frame opens a new clip
  std::unique_ptr<kestu::AviWriter> m_pVideoWriter;  // the clip being recorded, or null
  cv::Mat m_frame;                              // header of the last retrieved frame (pixels are the camera's)
};

inline CWFrameMovie*& g_movieFrame = CWFrameMovie::s_pThis;
