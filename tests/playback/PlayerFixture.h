#pragma once
// The players on the headless host: COM on the test thread, the clocked null audio output, and an
// 800 x 347 video window (the movie area of the normal view) whose WM_GRAPHEVENT handler fetches one event
// from the player under test per message, as the movie player does. Playback runs on GStreamer's real
// clock; waits end on events, and tests never assert on how long anything took.

#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "playback/CEkDShow2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) { *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}"; }

class PlayerFixture : public ::testing::Test {
 protected:
  static constexpr int kVideoWidth = 800;
  static constexpr int kVideoHeight = 347;

  void SetUp() override {
    kestu::PlatformConfigOverride("media", "audio", "null");
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    kestu::test::UseHeadlessHost();
    s_pPlayer = nullptr;
    s_codes.clear();
    s_messages = 0;
    m_hwnd = CreateVideoWindow(kVideoWidth, kVideoHeight);
  }
  // A shown window of the test's class, below the 60-pixel top band.
  static HWND CreateVideoWindow(int width, int height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"PlayerTestWindow";
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, u"PlayerTestWindow", u"video", WS_POPUP, 0, 60, width, height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    kestu::test::PumpUntilIdle();
    return hwnd;
  }
  void TearDown() override {
    s_pPlayer = nullptr;
    DestroyWindow(m_hwnd);
    kestu::test::PumpUntilIdle();
    CoUninitialize();
  }

  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_GRAPHEVENT) {
      ++s_messages;
      LONG_PTR p1 = 0, p2 = 0;
      if (s_pPlayer) s_codes.push_back(s_pPlayer->GetNextEvent(&p1, &p2));
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  }

  static std::u16string Fixture(const char* name) {
    return kestu::Utf8ToWide(std::string(KESTU_TEST_DATA) + "/media/" + name);
  }

  // Runs posted work (frames, graph events) until the window has fetched `count` events or the wait is
  // given up; true when they came.
  static bool WaitForEvents(size_t count, int timeoutMs = 10000) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
      kestu::test::PumpUntilIdle();
      if (s_codes.size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Lets frames arrive and be drawn for a while of real time.
  static void LetFramesFlow(int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      kestu::test::PumpUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kestu::test::PumpUntilIdle();
  }
  // Pauses and waits until the first frame is drawn into the window.
  static void PauseOnFirstFrame(CEkDShow2& player) {
    player.Pause();
    OAFilterState state;
    IMediaControl* control = nullptr;
    player.GetGraphBuilder()->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    control->GetState(5000, &state);
    control->Release();
    LetFramesFlow(50);
  }

  static std::u16string Text(const CEkDShow2& player) { return player.GetLastErrorText(); }

  HWND m_hwnd = nullptr;
  static inline CEkDShow2* s_pPlayer = nullptr;   // the player whose events the window fetches
  static inline std::vector<LONG> s_codes;        // event codes fetched, one per WM_GRAPHEVENT
  static inline int s_messages = 0;               // WM_GRAPHEVENT messages received
};
