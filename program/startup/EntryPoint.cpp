/*
 * Takes the program from its start to its exit code. StartUp runs hand-over, process set-up,
 * window creation and showing in that order, and any of the first three can end the start.
 * Otherwise the message loop runs until the quit message and FinishRun cleans up. The steps pass
 * state on through globals such as g_settings and g_hInstance, so they cannot be reordered freely.
 */
#include "program/startup/EntryPoint.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/SystemQueries.h"
#include "platform/base/Locale.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/Host.h"
#include "platform/media/Com.h"
#include "platform/media/MediaPreparer.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "playback/CodecEnvironment.h"
#include "res/SkinResources.h"
#include "toolkit/ScreenUtil.h"

namespace {

void RegisterMainWindowClass(HINSTANCE hInstance) {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &CkestuCamWnd::WindowProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIcon(hInstance, 101);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // The window paints every pixel itself.
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  wc.lpszClassName = kMainWindowClass;
  RegisterClass(&wc);
}

}  // namespace

int HandOverToRunningInstance(const CEkSingleInstance& guard) {
  if (!guard.IsAlreadyRunning()) return 0;
  // Whether or not the running window is found, this start ends.
  if (HWND hWnd = FindWindow(kMainWindowClass, nullptr)) {
    // Posted rather than sent, so this process does not wait for the other one to handle it.
    PostMessage(hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    SetFocus(hWnd);
  }
  return 1;
}

int InitializeProcess() {
  if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == S_FALSE) return 0;
  GetModuleFolder(g_appFolder);
  // The codec environment is written before anything reads the settings or opens media.
  ApplyCodecPresets();
  RegisterWmvSource();
  ReadMaxVolume();
  g_language.SelectByLangId(GetSystemDefaultLangID());
  // Load is given g_maxVolume, so ReadMaxVolume has to run first. Timed saving is switched on only
  // after the load, so that it cannot write out a record that has not been read yet.
  g_settings.Load(g_maxVolume);
  g_settings.EnableTimedSave(TRUE);
  return 1;
}

HWND CreateMainWindow(CkestuCamWnd& mainWindow, HINSTANCE hInstance) {
  g_hInstance = hInstance;
  // Comes before the window class, whose icon 101 it makes loadable, and before the window, whose
  // creation builds frames that load skin bitmaps by id.
  RegisterSkinResources();
  kestu::StartHost();
  RegisterMainWindowClass(hInstance);
  RECT rc{};
  GetScreenRect(&rc);
  mainWindow.SetRect(rc);
  return CreateWindowEx(IsSmallScreen() ? WS_EX_TOPMOST : 0, kMainWindowClass, kMainWindowTitle,
                        WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, rc.left, rc.top, rc.right - rc.left,
                        rc.bottom - rc.top, nullptr, nullptr, hInstance, nullptr);
}

void ShowMainWindow(CkestuCamWnd& mainWindow, HWND hWnd) {
  // The handle is stored before Show, which is not given one.
  mainWindow.m_hWnd = hWnd;
  g_hMainWnd = hWnd;
  // Closing the host's window or SIGTERM become this window's close request.
  kestu::SetMainWindow(hWnd);
  // Visible, focused and not-topmost, which also clears the topmost style given at creation.
  mainWindow.Show(1, 1, HWND_NOTOPMOST);
}

int StartUp(AppObjects& objects, HINSTANCE hInstance, int* exitCode) {
  *exitCode = kExitAlreadyRunning;
  if (HandOverToRunningInstance(objects.Guard())) return 0;
  if (!InitializeProcess()) return 0;
  HWND hWnd = CreateMainWindow(objects.MainWindow(), hInstance);
  if (!hWnd) {
    // FinishRun does not run on this path, so the COM initialisation made by InitializeProcess is
    // undone here.
    CoUninitialize();
    *exitCode = 0;
    return 0;
  }
  ShowMainWindow(objects.MainWindow(), hWnd);
  return 1;
}

int RunMessageLoop() {
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The loop ended on WM_QUIT, whose wParam carries the code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

int FinishRun(int quitCode) {
  kestu::StopMediaPreparation();
  CkestuCamWnd::DestroyLastCursor();
  CoUninitialize();
  g_settings.Save();
  g_settings.EnableTimedSave(FALSE);
  return quitCode;
}

int kestuCamMain(AppObjects& objects, HINSTANCE hInstance) {
  int exitCode = 0;
  if (!StartUp(objects, hInstance, &exitCode)) {
    // The background preparation was started before this function was called, so a start that ends
    // early must stop it too; after a normal run FinishRun does.
    kestu::StopMediaPreparation();
    return exitCode;
  }
  return FinishRun(RunMessageLoop());
}
