#pragma once
// The version query answers with the Windows family named in platform.ini ([system] windows = XP, Vista, 7, 8
// or 10; Vista by default), and the computer's name.

#include "platform/base/LastError.h"
#include "platform/base/Types.h"

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;  // set by the caller to the size of the structure passed
  DWORD dwMajorVersion;       // NT major version (6 for Vista and 7)
  DWORD dwMinorVersion;       // NT minor version (0 Vista, 1 7)
  DWORD dwBuildNumber;        // build number
  DWORD dwPlatformId;         // VER_PLATFORM_WIN32_NT
  WCHAR szCSDVersion[128];    // service pack text, such as "Service Pack 2"
};

struct OSVERSIONINFOEX {
  DWORD dwOSVersionInfoSize;  // set by the caller to sizeof(OSVERSIONINFOEX)
  DWORD dwMajorVersion;       // NT major version
  DWORD dwMinorVersion;       // NT minor version
  DWORD dwBuildNumber;        // build number
  DWORD dwPlatformId;         // VER_PLATFORM_WIN32_NT
  WCHAR szCSDVersion[128];    // service pack text
  WORD wServicePackMajor;     // service pack number
  WORD wServicePackMinor;     // service pack minor number
  WORD wSuiteMask;            // product suites; 0x100 (single user) here
  BYTE wProductType;          // VER_NT_WORKSTATION
  BYTE wReserved;             // unused
};

// Accepts either structure, told apart by dwOSVersionInfoSize; FALSE with ERROR_INSUFFICIENT_BUFFER otherwise.
BOOL GetVersionEx(OSVERSIONINFO* info);
BOOL GetVersionEx(OSVERSIONINFOEX* info);
// The host name in capitals, at most 15 characters. size is in characters: in, the buffer; out, the length
// (success) or the size needed with the terminator (ERROR_BUFFER_OVERFLOW).
BOOL GetComputerName(LPWSTR name, DWORD* size);

namespace kestu {

// "XP", "Vista", "7", "8" or "10", as configured (Vista when the key is missing or unknown).
const char* WindowsFamilyName();

}  // namespace kestu
