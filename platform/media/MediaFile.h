#pragma once
// Opening a media file for a source: where it is on this machine and what kind of stream it holds.

#include "platform/base/Types.h"

#include <gst/gst.h>

#include <string>

namespace kestu {

// S_OK with the file open for reading in *descriptor (the caller closes it), its local path and the type found
// in its first bytes (caller unrefs). Only a regular file is opened, and without blocking: a FIFO, a device or
// a folder named like a media file is as missing as a missing file (0x80070002); an unreadable one gives
// 0x80070005, an empty or unrecognised one VFW_E_UNKNOWN_FILE_TYPE.
HRESULT ProbeMediaFile(const WCHAR* file, std::string* localPath, GstCaps** type, int* descriptor);
// The name under which a file source opens exactly the file open in descriptor, whatever its own name has come
// to since (a FIFO swapped in would block the source's open); localPath where the system offers no such name.
std::string DescriptorPath(int descriptor, const std::string& localPath);

}  // namespace kestu
