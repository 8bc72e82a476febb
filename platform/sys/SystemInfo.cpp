/*
 * Answers the Windows version and computer name queries. Family looks up the configured family in
 * a fixed table at each call, and both the version structures and WindowsFamilyName take their
 * answers from that row. The two GetVersionEx overloads hand over to each other when the size
 * field names the other structure. GetComputerName is independent of this and derives its text
 * from the host name.
 */
#include "platform/sys/SystemInfo.h"

#include "platform/base/PlatformConfig.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace kestu {
namespace {

struct FamilyRow {
  const char* name;      // the [system] windows value
  DWORD major;           // NT version
  DWORD minor;
  DWORD build;           // the family's last widespread build
  const char16_t* servicePack;
  WORD servicePackMajor;
};

// Family falls back on index 1, so Vista has to stay the second row.
constexpr FamilyRow kFamilies[] = {
    {"XP", 5, 1, 2600, u"Service Pack 3", 3},   {"Vista", 6, 0, 6002, u"Service Pack 2", 2},
    {"7", 6, 1, 7601, u"Service Pack 1", 1},    {"8", 6, 2, 9200, u"", 0},
    {"10", 10, 0, 19045, u"", 0},
};

// Returns a row of the static table, so the reference, and the name WindowsFamilyName passes on,
// stay valid. "Windows 7" loses its prefix to give " 7", then the blank, and matches "7".
const FamilyRow& Family() {
  std::string wanted = PlatformConfigString("system", "windows", "Vista");
  // "Windows 7" and "win7" name the same family as "7".
  for (const char* prefix : {"windows", "win"})
    if (wanted.size() > std::strlen(prefix) && EqualsNoCaseAZ(std::string_view(wanted).substr(0, std::strlen(prefix)), prefix)) {
      // The longer prefix is tried first: cutting "win" from "Windows 7" would leave "dows 7",
      // which matches no row.
      wanted = wanted.substr(std::strlen(prefix));
      break;
    }
  while (!wanted.empty() && wanted[0] == ' ') wanted.erase(0, 1);
  for (const auto& row : kFamilies)
    if (EqualsNoCaseAZ(std::string_view(wanted), row.name)) return row;
  return kFamilies[1];
}

// A template because the two structures are unrelated types that share these field names; 128 is
// the length of szCSDVersion in both.
template <typename Info>
void FillBasic(Info* info, const FamilyRow& f) {
  info->dwMajorVersion = f.major;
  info->dwMinorVersion = f.minor;
  info->dwBuildNumber = f.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  WideCopy(info->szCSDVersion, 128, f.servicePack);
}

}  // namespace

const char* WindowsFamilyName() { return Family().name; }

}  // namespace kestu

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size field comes first in both structures, so it can be read before the real type is
  // known. Each overload hands over only on the other's exact size, so they cannot call each other
  // endlessly.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEX)) return GetVersionEx(reinterpret_cast<OSVERSIONINFOEX*>(info));
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  kestu::FillBasic(info, kestu::Family());
  return TRUE;
}

BOOL GetVersionEx(OSVERSIONINFOEX* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The caller announced the small structure, so the fields past szCSDVersion must not be written.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFO)) return GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(info));
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const auto& f = kestu::Family();
  kestu::FillBasic(info, f);
  info->wServicePackMajor = f.servicePackMajor;
  info->wServicePackMinor = 0;
  info->wSuiteMask = 0x100;  // VER_SUITE_SINGLEUSERTS: an ordinary desktop
  info->wProductType = VER_NT_WORKSTATION;
  info->wReserved = 0;
  return TRUE;
}

BOOL GetComputerName(LPWSTR name, DWORD* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  // The buffer is zeroed and its last byte withheld from gethostname, so a cut host name is still
  // terminated.
  if (gethostname(host, sizeof(host) - 1) != 0 || !host[0]) std::strcpy(host, "LOCALHOST");
  // The NetBIOS form: the first label, capitals, at most 15 characters.
  std::string text(host, std::strcspn(host, "."));
  // build-server-number7.lan gives "build-server-number7", is cut to "build-server-nu" and ends as
  // "BUILD-SERVER-NU".
  if (text.size() > MAX_COMPUTERNAME_LENGTH) text.resize(MAX_COMPUTERNAME_LENGTH);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::u16string wide = kestu::Utf8ToWide(text);
  // The terminator needs room as well: for "PC" a *size of 2 fails and reports 3, while 3 succeeds
  // and reports 2. A null name thus serves to ask for the size.
  if (!name || *size <= wide.size()) {
    *size = static_cast<DWORD>(wide.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  kestu::WideCopy(name, *size, wide);
  *size = static_cast<DWORD>(wide.size());
  return TRUE;
}
