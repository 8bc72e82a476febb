#pragma once
// The camera's frames on the headless host: a stand-in main window that records its size messages, the movie
// frame over the picture area, the control bar along the bottom and the connecting notice, with the simulated
// sensor as camera index 0.

#include "frames/CDlgConnecting.h"
#include "frames/CWFrameControlBar.h"
#include "frames/CWFrameMovie.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// WM_SIZE messages the stand-in main window received.
inline int g_mainSizeMessages = 0;

class FramesFixture : public ::testing::Test {
 protected:
  // The movie frame's client area is the picture area between the 60-pixel top band and the control bar.
  static constexpr RECT kMovieRect = {0, 60, 800, 407};
  static constexpr RECT kBarRect = {0, 407, 800, 480};

  void SetUp() override;
  void TearDown() override;

  // Creates the three frames; call after any configuration the frames read while building.
  void OpenFrames();
  // Runs the manual clock on until ms after the mark.
  void RunUntil(ULONGLONG mark, ULONGLONG ms);
  // Starts the camera at row and lets it open and settle into the preview.
  void StartAndSettle(int row);
  // One frame step of timer 13.
  void NextFrame();
  void TapBar(POINT client);
  BOOL NoticeShown() const { return m_notice->IsShown(); }

  // The Linux folder the photographs and clips go to.
  static std::string CameraFolder();
  static int CountFiles(const std::string& folder, const char* ending);

  HWND m_hMain = nullptr;
  std::unique_ptr<CWFrameMovie> m_movie;
  std::unique_ptr<CWFrameControlBar> m_bar;
  std::unique_ptr<CDlgConnecting> m_notice;
};
