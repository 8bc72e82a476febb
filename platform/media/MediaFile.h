#pragma once
// Opening a media file for a source: where it is on this machine and what kind of stream it holds.

#include "platform/base/Types.h"

#include <gst/gst.h>

#include <string>

namespace kestu {

// S_OK with the local path and the type found in the file's first bytes (caller unrefs); a missing file
// gives 0x80070002, an empty or unrecognised one VFW_E_UNKNOWN_FILE_TYPE.
HRESULT ProbeMediaFile(const WCHAR* file, std::string* localPath, GstCaps** type);

}  // namespace kestu
