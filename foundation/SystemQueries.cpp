#include "foundation/SystemQueries.h"

#include "foundation/FoundationGlobals.h"

#include "platform/base/FormatWide.h"
#include "platform/base/Log.h"
#include "platform/base/TrustedPath.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/sys/SystemInfo.h"

#include <map>
#include <mutex>
#include <string>

int GetModuleFolder(WCHAR* output) {
  output[0] = 0;
  WCHAR path[MAX_PATH] = {};
  DWORD length = GetModuleFileName(nullptr, path, MAX_PATH);
  if (length == 0 || length >= static_cast<DWORD>(MAX_PATH)) return 0;
  int cut = -1;
  for (DWORD i = 0; i < length; ++i)
    if (path[i] == u'\\') cut = static_cast<int>(i);
  if (cut < 0) return 0;
  path[cut] = 0;
  kestu::WideCopy(output, MAX_PATH, path);
  return 1;
}

namespace {

// Whether the user may make files in folder: a trial file is made and removed.
bool TryWriteIn(const std::u16string& folder) {
  // A fresh name, never a fixed one that a link planted in the folder could make us truncate another file through.
  std::u16string trial;
  HANDLE hFile = kestu::CreateTempFileBeside((folder + u"\\.kestuCam-write-test").c_str(), &trial);
  if (hFile == INVALID_HANDLE_VALUE) return false;
  CloseHandle(hFile);
  DeleteFile(trial.c_str());
  return true;
}

// Asked of the program's folder at every load and save of the settings and the play lists. The folder does not
// change while the program runs, so its first answer stands for the run: one trial, and every load and save
// agrees on where the files are.
bool CanWriteIn(const std::u16string& folder) {
  static std::mutex s_lock;
  static std::map<std::u16string, bool> s_answers;
  std::lock_guard lock(s_lock);
  auto found = s_answers.find(folder);
  if (found == s_answers.end()) found = s_answers.emplace(folder, TryWriteIn(folder)).first;
  return found->second;
}

// The settings and play lists beside the program only when nobody but root and the user could have changed that
// folder or its config folder: another user could otherwise show them a play list of their own, or link config
// to a folder of theirs and have the user's files written there. Asked once per folder and run, like the trial.
bool TrustedBeside(const std::u16string& folder) {
  static std::mutex s_lock;
  static std::map<std::u16string, bool> s_answers;
  std::lock_guard lock(s_lock);
  auto found = s_answers.find(folder);
  if (found != s_answers.end()) return found->second;
  const std::u16string config = folder + u"\\config";
  std::optional<std::string> path = kestu::WindowsToLinuxPath(config);
  std::string why = path ? kestu::DistrustFolder(*path) : std::string("it has no place on this machine");
  if (!why.empty())
    kestu::LogPrint("app", "%s is not used for the settings and play lists (%s); using the user's folder",
                    kestu::WideToUtf8(config).c_str(), why.c_str());
  return s_answers.emplace(folder, why.empty()).first->second;
}

}  // namespace

int GetConfigFolder(WCHAR* output) {
  output[0] = 0;
  if (g_appFolder[0] && CanWriteIn(g_appFolder) && TrustedBeside(g_appFolder)) {
    std::u16string beside = std::u16string(g_appFolder) + u"\\config";
    if (beside.size() >= MAX_PATH) return 0;
    kestu::WideCopy(output, MAX_PATH, beside);
    return 1;
  }
  WCHAR folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPath(nullptr, folder, CSIDL_APPDATA, TRUE)) return 0;
  std::u16string user = std::u16string(folder) + u"\\kestuCam";
  if (user.size() >= MAX_PATH) return 0;
  kestu::WideCopy(output, MAX_PATH, user);
  return 1;
}

int GetSpecialFolderPath(WCHAR* displayName, WCHAR* path, int csidl) {
  if (displayName) displayName[0] = 0;
  path[0] = 0;
  if (!SHGetSpecialFolderPath(nullptr, path, csidl, FALSE)) {
    path[0] = 0;
    return 0;
  }
  if (displayName && !kestu::GetSpecialFolderDisplayName(csidl, displayName, MAX_PATH)) displayName[0] = 0;
  return 1;
}

int GetMyComputerName(WCHAR* name, WCHAR* second) {
  if (!kestu::GetSpecialFolderDisplayName(CSIDL_DRIVES, name, MAX_PATH)) name[0] = 0;
  if (second) second[0] = 0;
  return 1;
}

namespace {

const char* NameOfVersion(DWORD major, DWORD minor, bool workstation) {
  if (major > 6 || (major == 6 && minor >= 2)) return "";
  if (major == 6 && minor == 1) return workstation ? "Microsoft Windows 7" : "Microsoft Windows Server 2008 R2";
  if (major == 6) return workstation ? "Microsoft Windows Vista" : "Microsoft Windows Server 2008";
  if (major == 5 && minor == 2)
    return workstation ? "Microsoft Windows XP Professional x64 Edition" : "Microsoft Windows Server 2003";
  if (major == 5 && minor == 1) return "Microsoft Windows XP";
  if (major == 5) return "Microsoft Windows 2000";
  return "Microsoft Windows NT";
}

}  // namespace

void GetOsDisplayName(WCHAR* name, WCHAR* edition, WCHAR* build) {
  if (name) name[0] = 0;
  if (edition) edition[0] = 0;
  if (build) build[0] = 0;
  OSVERSIONINFOEX ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  DWORD major = 0, minor = 0, buildNumber = 0;
  bool workstation = true;
  const WCHAR* servicePack = u"";
  OSVERSIONINFO basic{};
  if (GetVersionEx(&ex)) {
    major = ex.dwMajorVersion;
    minor = ex.dwMinorVersion;
    buildNumber = ex.dwBuildNumber;
    workstation = ex.wProductType == VER_NT_WORKSTATION;
    servicePack = ex.szCSDVersion;
  } else {
    // The basic form has no product type; a handheld runs a workstation edition.
    basic.dwOSVersionInfoSize = sizeof basic;
    if (!GetVersionEx(&basic)) return;
    major = basic.dwMajorVersion;
    minor = basic.dwMinorVersion;
    buildNumber = basic.dwBuildNumber;
    servicePack = basic.szCSDVersion;
  }
  if (name) kestu::FormatWide(name, MAX_PATH, "%s", NameOfVersion(major, minor, workstation));
  if (edition) kestu::WideCopy(edition, MAX_PATH, servicePack);
  if (build) kestu::FormatWide(build, MAX_PATH, "build %u", buildNumber);
}
