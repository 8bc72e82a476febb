/*
 * Builds the process-wide objects in member order, then links the panels to each other once all of
 * them exist.
 */
#include "program/startup/AppObjects.h"

#include "app/DevicePlatform.h"

AppObjects::OsAndModelFacts::OsAndModelFacts() { InitOsAndModelFacts(); }

AppObjects::CameraPresenceFact::CameraPresenceFact() { InitCameraPresentAtStart(); }

AppObjects::TouchpadFacts::TouchpadFacts() { InitTouchpadFacts(); }

// The main window takes pointers to frames declared before it, so they are built earlier and
// destroyed later than the window.
AppObjects::AppObjects()
    : m_instance(kSingleInstanceName),
      m_mainWindow(CkestuCamWnd::Frames{&m_movie, &m_caption, &m_controlBar, &m_titleBar, &m_playList, &m_userList,
                                        &m_fileBrowser, &m_mediaInfo, &m_setting, &m_dualIcon, &m_connecting, &m_notice}) {
  m_playList.SetNeighbours(&m_userList, &m_fileBrowser);
  m_userList.SetPlayList(&m_playList);
  m_fileBrowser.SetNeighbours(&m_playList, &m_controlBar);
}

AppObjects::~AppObjects() = default;
