// The movie frame's player half: opening a file with the preferred filters of its type, closing it, the
// graph's events, the playback monitor, volume and audio streams.
#include "frames/CWFrameMovie.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "app/PanelFocus.h"
#include "frames/CWFrameControlBar.h"
#include "frames/CkestuCamWnd.h"
#include "foundation/CEkRegistry.h"
#include "foundation/GuidText.h"
#include "library/MediaTypes.h"
#include "library/PlaybackLinks.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/TextCompare.h"
#include "platform/base/VirtualMemory.h"
#include "platform/base/WideText.h"
#include "platform/devices/VolumeDll.h"
#include "platform/media/MediaGuids.h"
#include "platform/sys/Files.h"
#include "platform/sys/Registry.h"
#include "platform/win/Window.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkDShowVMR.h"
#include "playback/CEkSmi2.h"
#include "playback/CodecEnvironment.h"

#include <string>

namespace {

// DirectShow counts time in units of 100 nanoseconds. Integer division drops the fraction, so a
// position of 25,000,000 reads as second 2.
constexpr LONGLONG kUnitsPerSecond = 10000000;

// Source filters by type row and the decoders added before the load.
constexpr WCHAR kMp4Source[] = u"{3CCC052E-BDEE-408A-BEA7-90914EF2964B}";
constexpr WCHAR kHaaliSimpleSplitter[] = u"{8F43B7D9-9D6B-4F48-BE18-4D787C795EEA}";
constexpr WCHAR kHaaliSplitter[] = u"{55DA30FC-F16B-49FC-BAA5-AE59FC65F82D}";
constexpr WCHAR kMpaDecoder[] = u"{3D446B6F-71DE-4437-BE15-8CE47174340F}";
constexpr WCHAR kBassSource[] = u"{ABE7B1D9-4B3E-4ACD-A0D1-92611D3A4492}";
constexpr WCHAR kWmvSource[] = u"{5D2D1BF9-DA34-4b68-AC06-ADF6B3AA524B}";
constexpr WCHAR kDtvDecoder[] = u"{212690FB-83E5-4526-8FD7-74478B7939CD}";
constexpr WCHAR kCyberLinkDecoder[] = u"{CF36353A-6639-45C0-8928-BFC6A02AE8F9}";
constexpr WCHAR kCyberLinkDecoder7[] = u"{F2E3D920-0F9B-4319-BE87-EB94CCEB6C09}";
constexpr WCHAR kAsyncFileSource[] = u"{E436EBB5-524F-11CE-9F53-0020AF0BA770}";

// Classes taken out of the registry while the graph is built, so its autoplugging cannot pick them.
constexpr const WCHAR* kHiddenClasses[] = {
    u"{F2E3D920-0F9B-4319-BE87-EB94CCEB6C09}",
    u"{9852A670-F845-491B-9BE6-EBD841B8A613}",
    u"{93A22E7A-5091-45EF-BA61-6DA26156A5D0}",
};
// OpenMedia sizes its saved and hidden arrays by this count, so a class added to the list is
// hidden and restored without further changes.
constexpr int kHiddenClassCount = sizeof(kHiddenClasses) / sizeof(kHiddenClasses[0]);

constexpr WCHAR kSplitterKey[] = u"Software\\Haali\\Matroska Splitter";

// Rows are compared by their ending text exactly, as the table spells it.
bool IsRow(const MediaTypeRow& row, DWORD kind, const WCHAR* ext) {
  // The string view makes this a comparison of characters, not of pointers, and case counts: "mp4"
  // would not match "MP4".
  return row.dwKind == kind && std::u16string_view(row.szExt) == ext;
}

// The splitter's tray icon would pop up over the picture; switch it off, but only where the splitter is set
// up already (the key is never created).
void HideSplitterTrayIcon() {
  CEkRegistry key;
  if (key.Open(HKEY_CURRENT_USER, kSplitterKey)) key.SetDword(u"ui.trayicon", 0);
}

// A directory has attributes too and passes. A path whose attributes cannot be read for whatever
// reason counts as missing.
bool FileExists(const WCHAR* pszPath) { return GetFileAttributes(pszPath) != INVALID_FILE_ATTRIBUTES; }

// Only the first top-level window FindWindow returns for the class is looked at. If that one is
// hidden the result is null, even if another of the class is visible.
HWND ShownWindowOfClass(const WCHAR* className) {
  HWND hWnd = FindWindow(className, nullptr);
  return hWnd && IsWindowVisible(hWnd) ? hWnd : nullptr;
}

}  // namespace

// CloseMediaPlayback resets the player but leaves m_pPlayer set, so the pointer alone does not
// tell whether a file is open; the graph has to be asked as well.
BOOL CWFrameMovie::IsMediaOpen() const { return m_pPlayer && m_pPlayer->HasGraph(); }

// Needs m_pPlayer chosen and initialized. The callers keep the result in m_pSourceFilter or
// m_pPreferred, and CloseMediaPlayback releases it from there.
IBaseFilter* CWFrameMovie::AddFilter(const WCHAR* pszClsid, const WCHAR* pszName) {
  return m_pPlayer->AddFilterByClsid(ParseGuidText(pszClsid), pszName);
}

// Takes the first registered decoder in a fixed order. The last choice is tried without asking the
// registry, so its result may be null.
void CWFrameMovie::AddH264Decoder() {
  IBaseFilter* pDecoder;
  if (IsComClassRegistered(ParseGuidText(kDtvDecoder)))
    pDecoder = AddFilter(kDtvDecoder, u"Microsoft DTV-DVD Video Decoder");
  else if (IsComClassRegistered(ParseGuidText(kCyberLinkDecoder)))
    pDecoder = AddFilter(kCyberLinkDecoder, u"CyberLink H.264/AVC Decoder");
  else
    pDecoder = AddFilter(kCyberLinkDecoder7, u"CyberLink H.264/AVC Decoder (PDVD7.x)");
  // The slot is checked only after the filter has been added. With the list full nobody would
  // release the pointer later, so it is released here.
  if (m_iPreferredCount < kMaxPreferredFilters) {
    m_pPreferred[m_iPreferredCount++] = pDecoder;
  } else if (pDecoder) {
    pDecoder->Release();
  }
}

void CWFrameMovie::AddPreferredFilters(const MediaTypeRow& row) {
  if (IsRow(row, kMediaKindVideo, u"MP4") || IsRow(row, kMediaKindVideo, u"M4V")) {
    m_pSourceFilter = AddFilter(kMp4Source, u"MP4 Source");
    AddH264Decoder();
  } else if (IsRow(row, kMediaKindAudio, u"M4A")) {
    m_pSourceFilter = AddFilter(kMp4Source, u"MP4 Source");
  } else if (IsRow(row, kMediaKindVideo, u"MKV")) {
    HideSplitterTrayIcon();
    m_pSourceFilter = AddFilter(kHaaliSimpleSplitter, u"Haali Simple Media Splitter");
    AddH264Decoder();
  } else if (IsRow(row, kMediaKindVideo, u"WEBM") || IsRow(row, kMediaKindVideo, u"MKA")) {
    // Matroska files that never hold H.264.
    HideSplitterTrayIcon();
    m_pSourceFilter = AddFilter(kHaaliSimpleSplitter, u"Haali Simple Media Splitter");
  } else if (IsRow(row, kMediaKindVideo, u"MOV")) {
    HideSplitterTrayIcon();
    m_pSourceFilter = AddFilter(kHaaliSplitter, u"Haali Media Splitter");
    if (IsComClassRegistered(ParseGuidText(kMpaDecoder)) && m_iPreferredCount < kMaxPreferredFilters)
      m_pPreferred[m_iPreferredCount++] = AddFilter(kMpaDecoder, u"Audio Decoder (MPA)");
    AddH264Decoder();
  } else if (IsRow(row, kMediaKindAudio, u"MP3")) {
    m_pSourceFilter = AddFilter(kBassSource, u"DC-BASS Source");
  } else if (row.dwKind == kMediaKindVideo) {
    // Other video: an H.264 decoder of choice only for streams the probes named so.
    if (g_mediaInfo && std::u16string_view(g_mediaInfo->m_videoInfo.m_szCodec) == u"H264") AddH264Decoder();
  }
}

int CWFrameMovie::LoadMedia(const WCHAR* pszPath, const WCHAR* pszExt) {
  if (std::u16string_view(pszExt) == u"WMV") {
    // The pointer is overwritten on the next line, so a reference already held has to go first.
    kestu::ComRelease(m_pSourceFilter);
    m_pSourceFilter = AddFilter(kWmvSource, u"WMV Source Filter");
    return m_pPlayer->LoadSource(m_pSourceFilter, pszPath, 0);
  }
  // A preferred source that could not be created leaves the pointer null, and the file then gets
  // its chance through RenderFile below.
  if (m_pSourceFilter) return m_pPlayer->LoadSource(m_pSourceFilter, pszPath, 0);
  // The pointer is not handed to RenderFile; it is kept so that CloseMediaPlayback can release it.
  m_pSourceFilter = AddFilter(kAsyncFileSource, u"File Source (ASync.)");
  return m_pPlayer->RenderFile(pszPath);
}

void CWFrameMovie::LoadSubtitlesBeside(const WCHAR* pszPath, const WCHAR* pszExt) {
  // The matched ending (which may be double, "MP3.NED") gives way to "smi".
  std::u16string path(pszPath);
  // With "song.MP3.NED" and the ending "MP3.NED", 7 of 12 characters are replaced from index 5 on,
  // which gives "song.smi".
  const size_t ext = kestu::WideLength(pszExt);
  // The sizes are unsigned, so a path shorter than its ending would make the subtraction below
  // wrap to a huge index.
  if (path.size() < ext) return;
  path.replace(path.size() - ext, ext, u"smi");
  if (!FileExists(path.c_str())) return;
  auto subtitles = std::make_unique<CEkSmi2>();
  subtitles->Load(path.c_str());
  // A file that yields no entries is dropped with the local pointer, and m_pSubtitles stays null,
  // which the rest of the frame reads as "no subtitles".
  if (subtitles->GetEntryCount() >= 1) m_pSubtitles = std::move(subtitles);
}

int CWFrameMovie::OpenMedia(HWND, HWND hNotifyWnd, const WCHAR* pszPath, int iStartSeconds, int iAudioStream,
                            int iContinue) {
  CloseMedia();
  const MediaTypeRow* row = pszPath ? FindMediaType(pszPath) : nullptr;
  if (!row || !FileExists(pszPath)) return -1;
  const WCHAR* ext = row->szExt;

  LoadSubtitlesBeside(pszPath, ext);
  if (g_mediaInfo) g_mediaInfo->ShowFile(pszPath);
  m_pPlayer = kestu::EqualsNoCaseAZ(g_osClass, u"XP") ? static_cast<CEkDShow2*>(m_pVmrPlayer.get())
                                               : static_cast<CEkDShow2*>(m_pEvrPlayer.get());
  if (m_pPlayer->Initialize(hNotifyWnd ? hNotifyWnd : m_hWnd) != 1) {
    CloseMediaPlayback();
    return -1;
  }
  AddPreferredFilters(*row);

  // The registry changes live only for the build; whatever happens below, they are written back.
  SavedComClass saved[kHiddenClassCount];
  int hidden[kHiddenClassCount] = {};
  for (int i = 0; i < kHiddenClassCount; ++i) hidden[i] = HideFilterClass(&saved[i], ParseGuidText(kHiddenClasses[i]));
  DWORD savedSubtitles = 0;
  const int suspended = SuspendDecoderSubtitles(&savedSubtitles);

  const int loaded = LoadMedia(pszPath, ext);
  if (loaded == 1) {
    if (g_mediaInfo) {
      g_mediaInfo->CountStreams(m_pPlayer);
      g_mediaInfo->SelectAudioStream(m_pPlayer, iAudioStream);
      g_mediaInfo->ShowCaptionName(m_pSubtitles.get());
    }
    SetSoftVolume(g_settings.GetVolume());
    m_iAudioStream = iAudioStream;
    m_iPositionSeconds = 0;
    m_iDurationSeconds = static_cast<int>(m_pPlayer->GetDuration() / kUnitsPerSecond);
    if (!ShownWindowOfClass(u"DlgFileBrowser")) RelayoutMainWindow();
    if (iContinue == 1 && iStartSeconds > 0) {
      // The source lands on the key frame it chooses for that second; the position shows where.
      m_pPlayer->Run();
      m_pPlayer->Pause();
      m_pPlayer->SetPosition(static_cast<LONGLONG>(iStartSeconds) * kUnitsPerSecond);
      m_iPositionSeconds = static_cast<int>(m_pPlayer->GetPosition() / kUnitsPerSecond);
    }
    m_monitor.Start(m_pPlayer->GetPosition(), GetTickCount());
    m_pPlayer->Run();
    ShowMusicPicture(pszPath);
    FollowPlayback();
  }

  for (int i = 0; i < kHiddenClassCount; ++i) {
    if (hidden[i]) RestoreFilterClass(saved[i], ParseGuidText(kHiddenClasses[i]));
  }
  if (suspended) RestoreDecoderSubtitles(savedSubtitles);

  if (loaded == 1) {
    KLOG("movie", "playing %s", kestu::WideToUtf8(pszPath).c_str());
    return 1;
  }
  KLOG("movie", "could not play %s", kestu::WideToUtf8(pszPath).c_str());
  // Nothing of a failed load stays: no graph, no subtitles, no facts for the seek row.
  CloseMediaPlayback();
  return -1;
}

void CWFrameMovie::CloseMediaPlayback() {
  if (g_mediaInfo) {
    g_mediaInfo->m_videoInfo.Clear();
    g_mediaInfo->m_audioInfo.Clear();
  }
  if (IsMediaOpen()) {
    m_pPlayer->Stop();
    m_pPlayer->Reset();
  }
  kestu::ComRelease(m_pSourceFilter);
  for (int i = 0; i < m_iPreferredCount; ++i) kestu::ComRelease(m_pPreferred[i]);
  m_iPreferredCount = 0;
  m_iAudioStream = 0;
  m_iPositionSeconds = 0;
  m_iDurationSeconds = 0;
  m_pSubtitles.reset();
  if (m_hSubtitleFont) {
    DeleteObject(m_hSubtitleFont);
    m_hSubtitleFont = nullptr;
  }
  m_szSubtitleText[0] = 0;
  m_bSubtitleMarginSet = FALSE;
  m_bMemoryReturned = FALSE;
  HideMusicPicture();
}

int CWFrameMovie::TogglePause() {
  if (!IsMediaOpen()) return -1;
  if (m_pPlayer->IsRunning()) {
    m_pPlayer->Pause();
    return 0;
  }
  m_pPlayer->Run();
  FollowPlayback();
  return 1;
}

void CWFrameMovie::Pause() {
  if (IsMediaOpen()) m_pPlayer->Pause();
}

void CWFrameMovie::Run() {
  if (!IsMediaOpen()) return;
  m_pPlayer->Run();
  FollowPlayback();
}

void CWFrameMovie::FollowPlayback() {
  if (m_hWnd) m_monitorTimer.Wake(m_hWnd);
  if (g_controlBar) g_controlBar->WakeSeekRow();
}

// With no file open this reports paused, while IsRunning reports not running.
int CWFrameMovie::IsPaused() { return IsMediaOpen() ? (m_pPlayer->IsPaused() ? 1 : 0) : 1; }

int CWFrameMovie::IsRunning() { return IsMediaOpen() && m_pPlayer->IsRunning() ? 1 : 0; }

LONGLONG CWFrameMovie::GetPosition() { return IsMediaOpen() ? m_pPlayer->GetPosition() : 0; }

void CWFrameMovie::SetPosition(LONGLONG llPosition) {
  if (IsMediaOpen()) m_pPlayer->SetPosition(llPosition);
}

// TRUE means this call did the pausing. Callers resume only then, so a film the user paused stays
// paused across a seek.
BOOL CWFrameMovie::PauseIfRunning() {
  if (!IsRunning()) return FALSE;
  m_pPlayer->Pause();
  return TRUE;
}

DWORD CWFrameMovie::SetSoftVolume(DWORD dwLevel) {
  const DWORD maximum = static_cast<DWORD>(g_maxVolume);
  if (dwLevel > maximum) dwLevel = maximum;
  // The level is stored even with no file open; OpenMedia picks it up from the settings.
  g_settings.SetVolume(dwLevel);
  if (IsMediaOpen()) m_pPlayer->SetVolume(static_cast<LONG>(GetDShowVolume(static_cast<float>(dwLevel))));
  return dwLevel;
}

void CWFrameMovie::SoftVolumeUp() {
  DWORD level = g_settings.GetVolume();
  if (level < static_cast<DWORD>(g_maxVolume)) ++level;
  SetSoftVolume(level);
  if (g_controlBar) g_controlBar->ShowVolume();
}

void CWFrameMovie::SoftVolumeDown() {
  DWORD level = g_settings.GetVolume();
  if (level > 0) --level;
  SetSoftVolume(level);
  if (g_controlBar) g_controlBar->ShowVolume();
}

void CWFrameMovie::NextAudioStream(int iDirection) {
  if (!IsMediaOpen() || !g_mediaInfo) return;
  const int count = g_mediaInfo->m_iCountAudio;
  if (count <= 1 || iDirection == 0) return;
  // Going back is done by adding count - 1, which keeps the remainder from turning negative: from
  // stream 0 of 3, (0 + 2) % 3 gives 2.
  const int step = iDirection > 0 ? 1 : count - 1;
  const int stream = (m_iAudioStream + step) % count;
  // The stream is not switched in the running graph; the control bar is asked to replay from the
  // current second with the new one.
  if (g_controlBar) g_controlBar->ReplayAt(m_iPositionSeconds, stream);
}

void CWFrameMovie::NextSubtitleClass(int iDirection) {
  if (!IsMediaOpen() || !m_pSubtitles) return;
  // The text on screen follows at the next refresh, when UpdateSubtitleText sees that the class
  // differs from the last one.
  m_pSubtitles->CycleClass(iDirection);
  if (g_mediaInfo) g_mediaInfo->ShowCaptionName(m_pSubtitles.get());
}

// ---- graph events and the monitor ----

void CWFrameMovie::EndOfEntry(BOOL bFailed) {
  KLOG("movie", "%s", bFailed ? "the file failed" : "the file ended");
  if (bFailed && g_controlBar) g_controlBar->ShowCannotPlay(g_controlBar->GetCurrentPath());
  // The play list decides what comes next; without one, playback simply stops.
  if (g_playListPanel) {
    g_playListPanel->EndOfEntry(bFailed);
  } else if (g_controlBar) {
    g_controlBar->StopPlayback(FALSE);
  }
}

LRESULT CWFrameMovie::OnGraphEvent(HWND, UINT, WPARAM, LPARAM) {
  if (!IsMediaOpen()) return 0;
  LONG_PTR param1 = 0, param2 = 0;
  const LONG code = m_pPlayer->GetNextEvent(&param1, &param2);
  if (code == EC_COMPLETE) {
    // A completion this soon after the open counts as a failure. The unsigned difference survives
    // the wrap of the tick counter: from 0xFFFFFF00 to 0x100 it still gives 512 ms.
    EndOfEntry(static_cast<DWORD>(GetTickCount() - m_monitor.GetOpenTick()) <= kEarlyCompletionMs);
  } else if (code == EC_USERABORT || code == EC_ERRORABORT) {
    EndOfEntry(TRUE);
  }
  return 0;
}

void CWFrameMovie::OnPlaybackMonitor(HWND hWnd) {
  if (!m_bMemoryReturned && IsRunning() &&
      static_cast<DWORD>(GetTickCount() - m_monitor.GetOpenTick()) >= kReturnMemoryAfterMs) {
    // The graphs of the files before this one ran on threads that are gone, and their heaps keep what they
    // freed: some twenty megabytes after a few dozen short clips. A second into the file its own
    // buffers are in use, so giving the rest back neither delays its first picture nor costs it pages.
    kestu::ReturnFreeMemory();
    m_bMemoryReturned = TRUE;
  }
  // A stream without an index learns its length once playing; the seek row and the stall rule follow.
  if (IsMediaOpen() && m_iDurationSeconds == 0) m_iDurationSeconds = static_cast<int>(m_pPlayer->GetDuration() / kUnitsPerSecond);
  if (IsRunning() && m_monitor.Due()) {
    const CPlaybackMonitor::Step step =
        m_monitor.Check(m_pPlayer->GetPosition(), GetTickCount(), m_iPositionSeconds, m_iDurationSeconds);
    if (step.kind == CPlaybackMonitor::Step::kFail || step.kind == CPlaybackMonitor::Step::kComplete) {
      EndOfEntry(step.kind == CPlaybackMonitor::Step::kFail);
      return;
    }
    if (step.kind == CPlaybackMonitor::Step::kNudge) {
      const BOOL ran = PauseIfRunning();
      m_iPositionSeconds = step.iSeconds;
      m_pPlayer->SetPosition(step.llPosition);
      if (ran) m_pPlayer->Run();
      return;
    }
  }
  RefreshSubtitle(hWnd, nullptr, FALSE);
  // Paused, or closed with no preview to keep awake, nothing here changes until the playback runs again
  // (FollowPlayback) or the preview starts.
  m_monitorTimer.Ticked(hWnd, IsRunning() || m_iCurrentResolution >= 0);
}

LRESULT CWFrameMovie::OnNextAudioStream(HWND, UINT, WPARAM wParam, LPARAM) {
  // The direction is signed but travels in an unsigned WPARAM; going through LONG_PTR brings -1
  // back as -1.
  NextAudioStream(static_cast<int>(static_cast<LONG_PTR>(wParam)));
  return 0;
}

LRESULT CWFrameMovie::OnNextSubtitleClass(HWND, UINT, WPARAM wParam, LPARAM) {
  NextSubtitleClass(static_cast<int>(static_cast<LONG_PTR>(wParam)));
  return 0;
}

// ---- keys ----

void CWFrameMovie::SkipBy(int iSeconds) {
  const BOOL ran = PauseIfRunning();
  int seconds = static_cast<int>(m_pPlayer->GetPosition() / kUnitsPerSecond) + iSeconds;
  if (iSeconds < 0 && seconds < 0) seconds = 0;
  // Without a known length (yet) there is no end to stop at: the seek goes where asked.
  if (iSeconds > 0 && m_iDurationSeconds > 0 && seconds > m_iDurationSeconds) seconds = m_iDurationSeconds;
  m_iPositionSeconds = seconds;
  m_pPlayer->SetPosition(static_cast<LONGLONG>(seconds) * kUnitsPerSecond);
  if (g_controlBar) g_controlBar->RedrawSeekRow();
  if (ran) {
    RefreshSubtitle(m_hWnd, nullptr, FALSE);
    m_pPlayer->Run();
  }
}

LRESULT CWFrameMovie::OnKeyDown(HWND, UINT, WPARAM wParam, LPARAM) {
  s_heldKey = static_cast<UINT>(wParam);
  switch (wParam) {
    case VK_TAB:
      NextAudioStream(1);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (IsMediaOpen()) SkipBy(wParam == VK_LEFT ? -g_settings.GetSkipStep() : g_settings.GetSkipStep());
      break;
    case VK_UP:
      SoftVolumeUp();
      break;
    case VK_DOWN:
      SoftVolumeDown();
      break;
    case VK_PRIOR:
    case VK_NEXT:
      // The previous or next entry by the play mode, as the control bar's keys do.
      if (IsMediaOpen() && g_playListPanel) g_playListPanel->StepEntry(wParam == VK_NEXT ? 1 : -1);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CWFrameMovie::OnKeyUp(HWND, UINT, WPARAM wParam, LPARAM) {
  if (s_heldKey != static_cast<UINT>(wParam)) return 0;
  s_heldKey = 0;
  // Space and F8 act on release, because the repeated key-down messages of a held key would toggle
  // them again and again.
  if (wParam == VK_SPACE) {
    if (g_controlBar) g_controlBar->TogglePlayPause();
  } else if (wParam == VK_F8) {
    TogglePlayListPanel();
  }
  return 0;
}

void CWFrameMovie::PassPlaybackKey(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hMovie = s_pThis ? s_pThis->m_hWnd : nullptr;
  if (!hMovie) return;
  const bool actsAtKeyUp = wParam == VK_SPACE || wParam == VK_F8;
  const bool passed = message == WM_KEYUP ? actsAtKeyUp
                                          : actsAtKeyUp || wParam == VK_TAB || wParam == VK_LEFT || wParam == VK_RIGHT ||
                                                wParam == VK_PRIOR || wParam == VK_NEXT;
  if (passed) PostMessage(hMovie, message, wParam, lParam);
}

void CWFrameMovie::TogglePlayListPanel() {
  CEkFrameWnd* panel = g_mainWindow ? g_mainWindow->GetFrames().pPlayList : nullptr;
  if (!panel) return;
  if (panel->IsShown()) {
    if (g_playListPanel) g_playListPanel->SetReopenFlag(0);
    panel->Show(FALSE, 1, HWND_NOTOPMOST);
    // The panel covered the control bar; without it back the normal view would have no controls left.
    if (g_controlBar && g_mainWindow && g_mainWindow->GetViewMode() == 0) g_controlBar->ShowControlBar();
    FocusAfterPanelClose();
  } else {
    panel->Show(TRUE, 1, HWND_NOTOPMOST);
    if (g_playListPanel) g_playListPanel->SetReopenFlag(1);
  }
  // The flag is finally set from what the panel really shows, in case Show did not bring the state
  // asked for.
  if (g_playListPanel) g_playListPanel->SetReopenFlag(panel->IsShown() ? 1 : 0);
}
