#pragma once
// The process-wide objects, as members of one object so that their construction order is the one the
// program relies on (later objects may use earlier ones, never the reverse) and their destruction the
// reverse. The program builds it before its entry point runs; tests build one per test.
//
// The user-interface lock g_uiLock, the language row g_language and the settings record g_settings come
// third to fifth in that order. They are globals of their own files whose construction needs nothing of
// the others, so they are built before this object and outlive it.

#include "foundation/CEkSingleInstance.h"
#include "frames/CDlgConnecting.h"
#include "frames/CDlgDualIcon.h"
#include "frames/CDlgNotice.h"
#include "frames/CWFrameCaption.h"
#include "frames/CWFrameControlBar.h"
#include "frames/CWFrameMovie.h"
#include "frames/CWFrameTitleBar.h"
#include "frames/CkestuCamWnd.h"
#include "library/CDlgFileBrowser.h"
#include "library/CDlgPlayList.h"
#include "library/CDlgUserList.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "mediainfo/CEkFilterTable.h"
#include "settings/CDlgSetting.h"

// The single-instance mutex name.
inline constexpr WCHAR kSingleInstanceName[] = u"1C48BA7C_07A8_4AD2_9E6F_296FCD02FB2E_kestuCam";

class AppObjects {
 public:
  AppObjects();
  ~AppObjects();
  AppObjects(const AppObjects&) = delete;
  AppObjects& operator=(const AppObjects&) = delete;

  const CEkSingleInstance& Guard() const { return m_instance; }
  CkestuCamWnd& MainWindow() { return m_mainWindow; }

 private:
  // Facts computed by a constructor, in the place their row takes in the order.
  struct OsAndModelFacts {
    OsAndModelFacts();
  };
  struct CameraPresenceFact {
    CameraPresenceFact();
  };
  struct TouchpadFacts {
    TouchpadFacts();
  };

  OsAndModelFacts m_osFacts;                              // 1: g_osClass and the model flags
  CEkSingleInstance m_instance;                           // 2: the single-instance guard
  CWFrameMovie m_movie;                                   // 6: movie frame
  CWFrameCaption m_caption;                               // 7: caption frame
  CWFrameControlBar m_controlBar;                         // 8: control bar
  CWFrameTitleBar m_titleBar;                             // 9: title bar
  CDlgPlayList m_playList;                                // 10: play list panel
  CDlgUserList m_userList;                                // 11: user list panel
  CDlgFileBrowser m_fileBrowser;                          // 12: file browser panel
  CDlgMediaInfo m_mediaInfo;                              // 13: media info panel
  CDlgSetting m_setting;                                  // 14: settings panel
  CDlgDualIcon m_dualIcon;                                // 15: floating icon
  CDlgConnecting m_connecting;                            // 16: connecting notice
  CDlgNotice m_notice;                                    // 16a: notices over the movie area
  CkestuCamWnd m_mainWindow;                              // 17: the main window object
  CameraPresenceFact m_cameraFact;                        // 18: g_cameraPresentAtStart
  CEkFilterTable m_streamRecords;                         // 19: the media info panel's stream records
  TouchpadFacts m_touchpadFacts;                          // 20: which controller library powers the camera
};
