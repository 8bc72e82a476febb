// The camera half of the movie frame: open, settle and frame steps, photographs and clips.

#include "frames/CWFrameMovie.h"

#include "frames/CWFrameControlBar.h"
#include "foundation/SystemQueries.h"
#include "platform/base/Clock.h"
#include "platform/base/FormatWide.h"
#include "platform/base/LocalTime.h"
#include "platform/base/WideText.h"
#include "platform/camera/FrameDrawing.h"
#include "platform/camera/PhotoFile.h"
#include "platform/sys/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

#include <opencv2/videoio.hpp>

int CWFrameMovie::StartCamera(int row) {
  CloseMedia();
  m_iRequestedResolution = row;
  ShowConnecting(TRUE);
  if (m_hWnd) SetTimer(m_hWnd, kTimerCameraOpen, 1, nullptr);
  return 0;
}

void CWFrameMovie::StopRecording() {
  if (m_pVideoWriter) m_pVideoWriter->release();
  m_pVideoWriter.reset();
}

void CWFrameMovie::CloseCamera() {
  if (m_hWnd) KillTimer(m_hWnd, kTimerCameraFrame);
  m_frame.release();
  m_pCapture.reset();
  StopRecording();
  m_iPendingPhotos = 0;
  m_iPendingRecording = 0;
  m_iCurrentResolution = -1;
  m_iRequestedResolution = -1;
}

void CWFrameMovie::OnCameraOpen(HWND hWnd) {
  KillTimer(hWnd, kTimerCameraOpen);
  const int row = m_iRequestedResolution;
  if (row < 0 || row >= kCameraResolutionCount) {
    // Media was opened or the frame closed before this step ran: nothing to open, and no settle step will
    // come to take the notice away.
    m_iRequestedResolution = -1;
    ShowConnecting(FALSE);
    return;
  }
  // The user-interface thread waits here on purpose: the notice shown before is what the user sees.
  const DWORD t0 = GetTickCount();
  std::unique_ptr<kestu::CameraSource> capture;
  while (static_cast<DWORD>(GetTickCount() - t0) < kCameraOpenTimeoutMs) {
    capture = kestu::OpenCamera(0);
    if (capture) break;
    Sleep(kCameraOpenRetryMs);
  }
  if (!capture) {
    SetTimer(hWnd, kTimerCameraSettle, kCameraSettleMs, nullptr);
    return;
  }
  const CameraResolution& size = kCameraResolutions[row];
  capture->set(kestu::kCapPropFrameWidth, size.width);
  capture->set(kestu::kCapPropFrameHeight, size.height);
  if (capture->get(kestu::kCapPropFrameWidth) == size.width &&
      capture->get(kestu::kCapPropFrameHeight) == size.height) {
    capture->set(kestu::kCapPropFps, kCameraFrameRate);
    m_pCapture = std::move(capture);
    m_iCurrentResolution = row;
    SetTimer(hWnd, kTimerCameraSettle, kCameraSettleMs, nullptr);
    return;
  }
  // The camera refused that size: let it go; the preview stays dark until another row is chosen.
  capture.reset();
  m_iCurrentResolution = -1;
  m_iRequestedResolution = -1;
  ShowConnecting(FALSE);
}

void CWFrameMovie::OnCameraSettle(HWND hWnd) {
  KillTimer(hWnd, kTimerCameraSettle);
  ShowConnecting(FALSE);
  RelayoutMainWindow();
  InvalidateRect(hWnd, nullptr, TRUE);
  SetTimer(hWnd, kTimerCameraFrame, kCameraFramePeriodMs, nullptr);
}

RECT CWFrameMovie::FitPicture(const RECT& rc, int cw, int ch) {
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  if (cw <= 0 || ch <= 0) return rc;
  const int fittedWidth = cw * height / ch;
  const int fittedHeight = ch * width / cw;
  if (fittedWidth < width) {
    const LONG left = width / 2 - fittedWidth / 2;
    return RECT{left, rc.top, left + fittedWidth, rc.bottom};
  }
  if (fittedHeight < height) {
    const LONG top = height / 2 - fittedHeight / 2;
    return RECT{rc.left, top, rc.right, top + fittedHeight};
  }
  return rc;
}

void CWFrameMovie::OnCameraFrame(HWND hWnd) {
  const int row = m_iCurrentResolution;
  if (!m_pCapture || row < 0 || !m_pCapture->grab()) return;
  if (!m_pCapture->retrieve(m_frame) || m_frame.empty()) return;

  if (HDC hDC = GetDC(hWnd)) {
    RECT rc{};
    GetClientRect(hWnd, &rc);
    const RECT picture = FitPicture(rc, static_cast<int>(kCameraResolutions[row].width),
                                    static_cast<int>(kCameraResolutions[row].height));
    kestu::DrawFrameToDC(hDC, picture, m_frame);
    ReleaseDC(hWnd, hDC);
  }
  StoreFrame(m_frame);
}

void CWFrameMovie::StoreFrame(const cv::Mat& frame) {
  if (m_pVideoWriter) {
    // While recording, pending photographs and recordings wait for the clip to end.
    m_pVideoWriter->write(frame);
    return;
  }
  if (m_iPendingPhotos <= 0 && m_iPendingRecording <= 0) return;

  const bool photo = m_iPendingPhotos > 0;
  WCHAR path[MAX_PATH];
  const int named = MakeCameraFileName(path, MAX_PATH, photo ? u".jpg" : u".avi");
  if (photo) {
    // A photograph that could not be written still counts as taken, so the shutter comes back.
    if (named) kestu::WriteJpeg(path, frame);
    if (--m_iPendingPhotos == 0) {
      if (CWFrameControlBar* bar = CWFrameControlBar::s_pThis) bar->RestoreShutter();
    }
    return;
  }
  // A clip: this frame only opens the file; writing starts with the next one.
  StopRecording();
  if (named)
    m_pVideoWriter = kestu::OpenAviWriter(path, cv::VideoWriter::fourcc('x', 'v', 'i', 'd'), kCameraFrameRate,
                                          frame.size(), true);
  m_iPendingRecording = 0;
}

int CWFrameMovie::MakeCameraFileName(WCHAR* path, int capacity, const WCHAR* ending) {
  WCHAR folder[MAX_PATH] = {};
  GetSpecialFolderPath(nullptr, folder, 5);
  std::u16string name(folder);
  name += u"\\My Kestu";
  CreateDirectory(name.c_str(), nullptr);
  name += u"\\kestuCam";
  CreateDirectory(name.c_str(), nullptr);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  name += kestu::FormatWideString("\\[C] %04d%02d%02d_%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                                  now.wMinute, now.wSecond);
  name += ending;
  // A name cut short would land in another file; better to write nothing.
  if (name.size() >= static_cast<size_t>(capacity)) {
    path[0] = 0;
    return 0;
  }
  kestu::WideCopy(path, static_cast<size_t>(capacity), name);
  return 1;
}
