#pragma once
// Translation of POSIX results into the Windows error codes and times the layer reports.

#include "platform/base/LastError.h"
#include "platform/base/Types.h"
#include "platform/sys/Files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

namespace kestu {

DWORD WinErrorFromErrno(int error);
FILETIME FileTimeFromTimespec(const timespec& time);
// The Windows attributes of a Linux path (not following a final symbolic link to a folder, which is a reparse
// point); INVALID_FILE_ATTRIBUTES with the last error set when it does not exist. The facts used go to info.
// A relative path is taken from the folder dirFd (a listing looks each name up in its open folder, not
// through the whole path again).
DWORD AttributesOfPath(const std::string& path, struct stat* info = nullptr, int dirFd = AT_FDCWD);

}  // namespace kestu
