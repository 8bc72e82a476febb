// The camera half of the movie frame: open, settle and frame steps, photographs and clips.

#include "frames/CWFrameMovie.h"

#include "frames/CWFrameControlBar.h"
#include "frames/CWFrameTitleBar.h"
#include "platform/base/Clock.h"
#include "platform/base/FormatWide.h"
#include "platform/base/LocalTime.h"
#include "platform/base/Log.h"
#include "platform/base/WideText.h"
#include "platform/camera/FrameDrawing.h"
#include "platform/camera/PhotoFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/sys/Files.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

#include <algorithm>

namespace {

constexpr WCHAR kPhotoNotSaved[] = u"Could not save the photograph";
constexpr WCHAR kClipNotSaved[] = u"Could not save the clip";
constexpr WCHAR kDiskFull[] = u"Recording stopped: the disk is full";
constexpr WCHAR kClipStopped[] = u"Recording stopped: the clip could not be written";

}  // namespace

int CWFrameMovie::StartCamera(int row) {
  CloseMedia();
  m_iRequestedResolution = row;
  ShowConnecting(TRUE);
  if (m_hWnd) SetTimer(m_hWnd, kTimerCameraOpen, 1, nullptr);
  return 0;
}

void CWFrameMovie::TakePhoto() {
  if (!m_pCapture || m_iCurrentResolution < 0) {
    ShowShutterIdle();
    return;
  }
  // One photograph for every tap: taps that come faster than the frames (a loaded machine handles them in one
  // burst before the next frame tick) are each kept, on the frames that follow.
  ++m_iPendingPhotos;
}

void CWFrameMovie::StartRecording() {
  if (!m_pCapture || m_iCurrentResolution < 0) {
    ShowShutterIdle();
    return;
  }
  m_iPendingRecording = 1;
}

void CWFrameMovie::StopRecording() {
  if (m_pVideoWriter) m_pVideoWriter->release();
  m_pVideoWriter.reset();
  m_overlay.StopRecordingMark();
}

void CWFrameMovie::CloseCamera() {
  if (m_hWnd) KillTimer(m_hWnd, kTimerCameraFrame);
  if (m_bOpening) {
    // A close ends the open step's tries; nothing is left to cover.
    if (m_hWnd) KillTimer(m_hWnd, kTimerCameraRetry);
    m_bOpening = FALSE;
    ShowConnecting(FALSE);
  }
  const bool hadCapture = m_pCapture != nullptr;
  m_frame.release();
  m_pCapture.reset();
  StopRecording();
  m_iPendingPhotos = 0;
  m_iPendingRecording = 0;
  m_iCurrentResolution = -1;
  m_iRequestedResolution = -1;
  m_overlay.Reset();
  ShowShutterIdle();
  // The last picture must not stay on screen looking live.
  if (hadCapture && m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWFrameMovie::ShowShutterIdle() {
  CWFrameControlBar* bar = g_controlBar;
  if (bar && bar->m_pRecordStop && bar->m_pRecordStop->m_bShow) bar->RestoreShutter();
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
  m_dwOpenStart = GetTickCount();
  m_bOpening = TRUE;
  TryOpenCamera(hWnd);
}

void CWFrameMovie::OnCameraRetry(HWND hWnd) {
  KillTimer(hWnd, kTimerCameraRetry);
  if (!m_bOpening) return;
  if (static_cast<DWORD>(GetTickCount() - m_dwOpenStart) >= kCameraOpenTimeoutMs) {
    // No camera: the notice stays for the settle time, then the preview shows dark.
    m_bOpening = FALSE;
    SetTimer(hWnd, kTimerCameraSettle, kCameraSettleMs, nullptr);
    return;
  }
  TryOpenCamera(hWnd);
}

void CWFrameMovie::TryOpenCamera(HWND hWnd) {
  std::unique_ptr<kestu::CameraSource> capture = kestu::OpenCamera(0);
  if (!capture) {
    // The next try comes from a timer, so paint, taps and a close are served meanwhile.
    SetTimer(hWnd, kTimerCameraRetry, kCameraOpenRetryMs, nullptr);
    return;
  }
  m_bOpening = FALSE;
  const CameraResolution& size = kCameraResolutions[m_iRequestedResolution];
  capture->set(kestu::kCapPropFrameWidth, size.width);
  capture->set(kestu::kCapPropFrameHeight, size.height);
  if (capture->get(kestu::kCapPropFrameWidth) == size.width &&
      capture->get(kestu::kCapPropFrameHeight) == size.height) {
    capture->set(kestu::kCapPropFps, kCameraFrameRate);
    m_pCapture = std::move(capture);
    m_iCurrentResolution = m_iRequestedResolution;
    // The preview keeps the machine awake on timer 2.
    m_monitorTimer.Wake(hWnd);
    SetTimer(hWnd, kTimerCameraSettle, kCameraSettleMs, nullptr);
    return;
  }
  // The camera refused that size: let it go; the preview stays dark until another row is chosen.
  capture.reset();
  m_iCurrentResolution = -1;
  m_iRequestedResolution = -1;
  ShowConnecting(FALSE);
  InvalidateRect(hWnd, nullptr, TRUE);
}

void CWFrameMovie::OnCameraSettle(HWND hWnd) {
  KillTimer(hWnd, kTimerCameraSettle);
  ShowConnecting(FALSE);
  RelayoutMainWindow();
  InvalidateRect(hWnd, nullptr, TRUE);
  m_bAwaitingPicture = TRUE;
  ScheduleCameraFrame(hWnd, true);
}

void CWFrameMovie::ScheduleCameraFrame(HWND hWnd, bool delivered) {
  if (!m_pCapture || m_iCurrentResolution < 0) {
    KillTimer(hWnd, kTimerCameraFrame);
    return;
  }
  UINT wait = m_pCapture->MsUntilNextFrame();
  // A camera that delivered nothing when it should have is asked again a frame later, not at once.
  if (!delivered) wait = std::max(wait, static_cast<UINT>(1000 / kCameraFrameRate));
  SetTimer(hWnd, kTimerCameraFrame, std::max<UINT>(wait, 1), nullptr);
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

RECT CWFrameMovie::UncoveredArea(const RECT& rcClient) const {
  RECT area = rcClient;
  RECT window{};
  if (!m_hWnd || !GetWindowRect(m_hWnd, &window)) return area;
  for (CEkFrameWnd* bar : {static_cast<CEkFrameWnd*>(g_titleBar), static_cast<CEkFrameWnd*>(g_controlBar)}) {
    if (!bar || !bar->m_hWnd || !IsWindowVisible(bar->m_hWnd)) continue;
    RECT rc{};
    GetWindowRect(bar->m_hWnd, &rc);
    if (rc.top <= window.top && rc.bottom > window.top)
      area.top = std::max<LONG>(area.top, rc.bottom - window.top);
    else if (rc.bottom >= window.bottom && rc.top < window.bottom)
      area.bottom = std::min<LONG>(area.bottom, rc.top - window.top);
  }
  return area;
}

void CWFrameMovie::OnCameraFrame(HWND hWnd) {
  const int row = m_iCurrentResolution;
  if (!m_pCapture || row < 0 || !m_pCapture->grab() || !m_pCapture->retrieve(m_frame) || m_frame.empty()) {
    ScheduleCameraFrame(hWnd, false);
    return;
  }

  RECT rc{};
  GetClientRect(hWnd, &rc);
  const RECT picture = FitPicture(rc, static_cast<int>(kCameraResolutions[row].width),
                                  static_cast<int>(kCameraResolutions[row].height));
  // Everything below draws inside the picture; a DC limited to it keeps the bars beside it off the screen
  // update of every frame.
  HRGN hPicture = CreateRectRgnIndirect(&picture);
  HDC hDC = GetDCEx(hWnd, hPicture, DCX_INTERSECTRGN);
  DeleteObject(hPicture);
  if (hDC) kestu::DrawFrameToDC(hDC, picture, m_frame);
  if (m_bAwaitingPicture) {
    KLOG("camera", "first picture");
    m_bAwaitingPicture = FALSE;
  }
  StoreFrame(m_frame);
  // After the frame is stored, so that a photograph's flash shows on the very frame it saved.
  if (hDC) {
    m_overlay.Draw(hDC, picture, UncoveredArea(rc), GetTickCount());
    ReleaseDC(hWnd, hDC);
  }
  ScheduleCameraFrame(hWnd, true);
}

void CWFrameMovie::StoreFrame(const cv::Mat& frame) {
  if (m_pVideoWriter) {
    // While recording, pending photographs and recordings wait for the clip to end.
    WriteClipFrame(frame);
    return;
  }
  if (m_iPendingPhotos <= 0 && m_iPendingRecording <= 0) return;

  const bool photo = m_iPendingPhotos > 0;
  WCHAR path[MAX_PATH];
  const int named = MakeCameraFileName(path, MAX_PATH, photo ? u".jpg" : u".avi");
  if (photo) {
    // The shutter comes back either way; the user sees which it was.
    if (named && kestu::WriteJpeg(path, frame)) {
      m_overlay.Flash(GetTickCount());
    } else {
      KLOG("camera", "could not save the photograph %s", kestu::WideToUtf8(path).c_str());
      m_overlay.ShowNotice(kPhotoNotSaved, GetTickCount());
    }
    if (--m_iPendingPhotos == 0) {
      if (CWFrameControlBar* bar = g_controlBar) bar->RestoreShutter();
    }
    return;
  }
  // A clip: this frame only opens the file; writing starts with the next one.
  StopRecording();
  if (named)
    m_pVideoWriter =
        kestu::OpenAviWriter(path, kestu::FourCC('x', 'v', 'i', 'd'), kCameraFrameRate, frame.size(), true);
  m_iPendingRecording = 0;
  if (m_pVideoWriter) {
    m_overlay.StartRecordingMark(GetTickCount());
    return;
  }
  KLOG("camera", "could not start the clip %s", kestu::WideToUtf8(path).c_str());
  m_overlay.ShowNotice(kClipNotSaved, GetTickCount());
  ShowShutterIdle();
}

void CWFrameMovie::WriteClipFrame(const cv::Mat& frame) {
  if (m_pVideoWriter->write(frame) || m_pVideoWriter->failure() == kestu::AviWriter::Failure::kNone) return;
  // The clip can grow no further: what it holds is finished as a clip that plays, and the user is told.
  const bool full = m_pVideoWriter->failure() == kestu::AviWriter::Failure::kDiskFull;
  KLOG("camera", "recording stopped: %s", full ? "the disk is full" : "the clip could not be written");
  StopRecording();
  m_overlay.ShowNotice(full ? kDiskFull : kClipStopped, GetTickCount());
  ShowShutterIdle();
}

int CWFrameMovie::MakeCameraFileName(WCHAR* path, int capacity, const WCHAR* ending) {
  WCHAR folder[MAX_PATH] = {};
  // The documents folder is made here if the machine has none yet, as a file is about to go into it; nothing
  // else in the program makes it.
  SHGetSpecialFolderPath(nullptr, folder, CSIDL_PERSONAL, TRUE);
  std::u16string base(folder);
  base += u"\\My Kestu";
  CreateDirectory(base.c_str(), nullptr);
  base += u"\\kestuCam";
  CreateDirectory(base.c_str(), nullptr);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  base += kestu::FormatWideString("\\[C] %04d%02d%02d_%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                                  now.wMinute, now.wSecond);
  // A second photograph or clip within the same second must not replace the first.
  std::u16string name = base + ending;
  for (int n = 2; GetFileAttributes(name.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
    name = base + kestu::FormatWideString(" (%d)", n) + ending;
  // A name cut short would land in another file; better to write nothing.
  if (name.size() >= static_cast<size_t>(capacity)) {
    path[0] = 0;
    return 0;
  }
  kestu::WideCopy(path, static_cast<size_t>(capacity), name);
  return 1;
}
