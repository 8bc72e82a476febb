// Plays a media file with one of the two players into the movie area of an 800 x 480 screen, with its
// subtitles from the SAMI file beside it: drawn over the picture by the mixing renderer ("--vmr"), or shown
// by the caption frame cut to its letters over the video ("--evr", the default). Optionally saves the
// screen as PNG after a number of milliseconds of playback and quits.
// Usage: playerdemo [--vmr|--evr] [--class N] [--size POINTS] [--shot FILE --at MS] file
#include "frames/CWFrameCaption.h"
#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/Host.h"
#include "platform/sys/Drives.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkDShowVMR.h"
#include "playback/CEkSmi2.h"
#include "toolkit/ScreenUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr RECT kMovieArea = {0, 60, 800, 407};
constexpr std::uintptr_t kSubtitleTimer = 2;
constexpr std::uintptr_t kShotTimer = 3;
constexpr COLORREF kSubtitleColour = RGB(255, 255, 255);
constexpr COLORREF kShadowColour = 0x252525;

struct Demo {
  CEkDShow2* player = nullptr;
  bool vmr = false;
  std::unique_ptr<CEkSmi2> subtitles;
  WCHAR text[CEkSmi2::kTextCapacity] = {};
  HFONT font = nullptr;
  int points = 36;
  CWFrameCaption* caption = nullptr;
  std::string shot;
  int result = 0;
} g_demo;

bool Blank(const WCHAR* text) {
  for (; *text; ++text)
    if (*text != ' ') return false;
  return true;
}

void RefreshSubtitle(HWND hWnd) {
  if (!g_demo.subtitles) return;
  const LONGLONG position = g_demo.player->GetPosition();
  g_demo.subtitles->GetText(static_cast<int>(position / 10000), g_demo.text);
  if (std::getenv("PLAYERDEMO_DEBUG")) std::fprintf(stderr, "%lld %s\n", position, kestu::WideToUtf8(g_demo.text).c_str());
  RECT rc{};
  GetClientRect(hWnd, &rc);
  if (g_demo.vmr) {
    HDC dc = GetDC(hWnd);
    // The normal view leaves 73 pixels for the control bar under the picture area.
    g_demo.player->DrawOverlayText(dc, rc, 73 + 73 / 5, g_demo.text, g_demo.font, kSubtitleColour, kShadowColour, 1.0f);
    g_demo.player->RefreshOverlayColorKey();
    ReleaseDC(hWnd, dc);
    g_demo.player->RepaintVideo(hWnd, nullptr);
    return;
  }
  g_demo.caption->Show(FALSE, 1, HWND_NOTOPMOST);
  if (!Blank(g_demo.text)) {
    g_demo.caption->SetCaption(g_demo.text, g_demo.font, g_demo.points, kSubtitleColour, kShadowColour);
    g_demo.caption->Show(TRUE, 0, HWND_NOTOPMOST);
  }
}

LRESULT VideoProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GRAPHEVENT: {
      LONG_PTR p1 = 0, p2 = 0;
      const LONG code = g_demo.player->GetNextEvent(&p1, &p2);
      if (code == EC_COMPLETE || code == EC_USERABORT || code == EC_ERRORABORT) PostQuitMessage(code == EC_COMPLETE ? 0 : code);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kSubtitleTimer) RefreshSubtitle(hWnd);
      if (wParam == kShotTimer) {
        KillTimer(hWnd, kShotTimer);
        g_demo.player->RepaintVideo(hWnd, nullptr);
        if (!kestu::SaveScreenPng(g_demo.shot)) g_demo.result = 4;
        PostQuitMessage(g_demo.result);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      g_demo.player->RepaintVideo(hWnd, nullptr);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

HWND MakeWindow(const WCHAR* className, WNDPROC proc, const RECT& rc, HWND owner) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClass(&wc);
  HWND hWnd = CreateWindowEx(0, className, className, WS_POPUP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, owner,
                             nullptr, nullptr, nullptr);
  ShowWindow(hWnd, SW_SHOW);
  return hWnd;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  int atMs = 1500, subtitleClass = 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--vmr") g_demo.vmr = true;
    else if (arg == "--evr") g_demo.vmr = false;
    else if (arg == "--shot" && i + 1 < argc) g_demo.shot = argv[++i];
    else if (arg == "--at" && i + 1 < argc) atMs = std::atoi(argv[++i]);
    else if (arg == "--class" && i + 1 < argc) subtitleClass = std::atoi(argv[++i]);
    else if (arg == "--size" && i + 1 < argc) g_demo.points = std::atoi(argv[++i]);
    else file = arg;
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: playerdemo [--vmr|--evr] [--class N] [--size POINTS] [--shot FILE --at MS] file\n");
    return 2;
  }
  file = std::filesystem::absolute(file).string();
  kestu::StartHost();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND hMain = MakeWindow(u"PlayerDemoMain", DefWindowProc, RECT{0, 0, 800, 480}, nullptr);
  HWND hVideo = MakeWindow(u"PlayerDemoVideo", VideoProc, kMovieArea, hMain);
  CWFrameCaption caption;
  caption.CreateFrame(nullptr, hVideo);
  caption.Place(kMovieArea, 0, 0, HWND_NOTOPMOST);
  g_demo.caption = &caption;

  CEkDShowVMR vmr;
  CEkDShowEVR evr;
  g_demo.player = g_demo.vmr ? static_cast<CEkDShow2*>(&vmr) : &evr;
  // The system names files by drive letter; a file on no drive is given by its Linux path.
  auto windowsPath = [](const std::string& path) { return kestu::LinuxToWindowsPath(path).value_or(kestu::Utf8ToWide(path)); };
  if (g_demo.player->Initialize(hVideo) != 1 || g_demo.player->LoadSource(nullptr, windowsPath(file).c_str(), 0) != 1) {
    std::fprintf(stderr, "%s\n", kestu::WideToUtf8(g_demo.player->GetLastErrorText()).c_str());
    return 3;
  }
  std::string smi = std::filesystem::path(file).replace_extension(".smi").string();
  if (std::filesystem::exists(smi)) {
    g_demo.subtitles = std::make_unique<CEkSmi2>();
    const int loaded = g_demo.subtitles->Load(windowsPath(smi).c_str());
    if (std::getenv("PLAYERDEMO_DEBUG"))
      std::fprintf(stderr, "%s: %d, %d entries\n", kestu::WideToUtf8(windowsPath(smi)).c_str(), loaded, g_demo.subtitles->GetEntryCount());
    if (loaded < 1) g_demo.subtitles.reset();
    else
      for (int i = 1; i < subtitleClass; ++i) g_demo.subtitles->CycleClass(1);
  }
  // The subtitle font as the movie player makes it: bold, at the point size of the subtitle size setting.
  g_demo.font = CreatePointFont(u"Gulim", g_demo.points, 700, 0, 0, 1);
  g_demo.player->Run();
  SetTimer(hVideo, kSubtitleTimer, 250, nullptr);
  if (!g_demo.shot.empty()) SetTimer(hVideo, kShotTimer, static_cast<UINT>(atMs), nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  g_demo.player->Stop();
  g_demo.player->Reset();
  DestroyWindow(caption.m_hWnd);
  DeleteObject(g_demo.font);
  CoUninitialize();
  return static_cast<int>(msg.wParam);
}
