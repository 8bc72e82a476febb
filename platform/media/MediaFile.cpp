/*
 * Turns a file name into an open descriptor plus the stream type found in its first bytes.
 * DescriptorPath then gives that descriptor a name a file source can open.
 */
#include "platform/media/MediaFile.h"

#include "platform/base/RegularFile.h"
#include "platform/base/WideText.h"
#include "platform/media/DShow.h"
#include "platform/media/GstRuntime.h"
#include "platform/sys/Drives.h"

#include <gst/base/gsttypefindhelper.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kestu {

namespace {
// Enough of the head of a file for every container's type finder.
constexpr size_t kHeadBytes = 256 * 1024;
}  // namespace

HRESULT ProbeMediaFile(const WCHAR* file, std::string* localPath, GstCaps** type, int* descriptor) {
  *type = nullptr;
  *descriptor = -1;
  if (!file || !*file) return E_INVALIDARG;
  if (!GstEnsureInit()) return E_FAIL;
  // The system names files the Windows way (drive letters); a Linux path is taken as it is.
  std::string path;
  if (file[0] == u'/') {
    path = WideToUtf8(file);
  } else if (auto mapped = WindowsToLinuxPath(file)) {
    path = *mapped;
  } else {
    return HRESULT_FROM_WIN32_FILE_NOT_FOUND;
  }
  int fd = OpenRegularFileForReading(path);
  // Refused access stays distinct from a missing file; other open failures are reported as not
  // found.
  if (fd < 0) return errno == EACCES || errno == EPERM ? static_cast<HRESULT>(0x80070005u) : HRESULT_FROM_WIN32_FILE_NOT_FOUND;
  std::vector<guint8> head(kHeadBytes);
  ssize_t got = 0;
  // One read may return less than asked, so it repeats until the buffer is full or the file ends.
  // A short file is judged by the bytes it has.
  while (got < static_cast<ssize_t>(head.size())) {
    ssize_t n = read(fd, head.data() + got, head.size() - got);
    if (n <= 0) break;
    got += n;
  }
  if (got <= 0) {
    close(fd);
    return VFW_E_UNKNOWN_FILE_TYPE;
  }
  std::string ext;
  // The slash test ignores dots in folder names: "/a.b/clip" has no extension, "/m/clip.mp3" gives
  // "mp3".
  if (size_t dot = path.rfind('.'); dot != std::string::npos && path.find('/', dot) == std::string::npos)
    ext = path.substr(dot + 1);
  GstTypeFindProbability probability = GST_TYPE_FIND_NONE;
  GstCaps* caps = gst_type_find_helper_for_data_with_extension(nullptr, head.data(), static_cast<gsize>(got),
                                                                ext.empty() ? nullptr : ext.c_str(), &probability);
  // Text and other non-media kinds are not streams a source can play.
  if (!caps || probability < GST_TYPE_FIND_POSSIBLE || g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "text/")) {
    if (caps) gst_caps_unref(caps);
    close(fd);
    return VFW_E_UNKNOWN_FILE_TYPE;
  }
  *localPath = path;
  *type = caps;
  *descriptor = fd;
  return S_OK;
}

std::string DescriptorPath(int descriptor, const std::string& localPath) {
  const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
  struct stat byName {}, open {};
  // stat follows the /proc link, so equal device and inode numbers prove that the name leads to
  // this very file. For descriptor 7 the name is "/proc/self/fd/7", usable while 7 stays open.
  if (stat(name.c_str(), &byName) == 0 && fstat(descriptor, &open) == 0 && byName.st_dev == open.st_dev &&
      byName.st_ino == open.st_ino)
    return name;
  return localPath;
}

}  // namespace kestu
