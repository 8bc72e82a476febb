#include "platform/camera/AviWriter.h"

#include "platform/base/LayerFolders.h"
#include "platform/base/Log.h"
#include "platform/camera/AviSegment.h"
#include "platform/sys/Drives.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace kestu {
namespace {

std::atomic<unsigned> g_segmentSerial{0};

std::string SegmentFolder() { return RuntimeFolder() + "/kestu-clips"; }

// Segments of writers whose process has ended (killed while recording) are removed; the clip they belonged
// to already holds everything up to its last whole step.
void RemoveStaleSegments() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(SegmentFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    const long pid = std::strtol(name.c_str(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), ec);
  }
}

// The clip's place must take a new file: made and removed at once, so that a writer that cannot write there
// fails at open, not a second later, and nothing is left if the program dies meanwhile.
bool CanCreate(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  close(fd);
  unlink(path.c_str());
  return true;
}

// Why a segment could not be written, which OpenCV's writer does not say: whether the segment folder has room
// for the next bytes (fallocate answers with the disk's, the quota's or the file-size limit's own error).
int WhyNoRoom(size_t bytes) {
  std::string probe = SegmentFolder() + "/" + std::to_string(getpid()) + "-room-XXXXXX";
  const int fd = mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  unlink(probe.c_str());
  const int error = posix_fallocate(fd, 0, static_cast<off_t>(bytes));
  close(fd);
  return error ? error : EIO;
}

size_t FileBytes(const std::string& path) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<size_t>(bytes);
}

}  // namespace

std::unique_ptr<AviWriter> OpenAviWriter(LPCWSTR windowsPath, int fourcc, double fps, cv::Size size, bool isColor) {
  if (!windowsPath || size.width <= 0 || size.height <= 0 || !(fps > 0)) return nullptr;
  std::optional<std::string> path = WindowsToLinuxPath(windowsPath);
  if (!path || !CanCreate(*path)) return nullptr;
  std::unique_ptr<AviWriter> writer(new AviWriter());
  writer->m_path = *path;
  writer->m_size = size;
  writer->m_isColor = isColor;
  writer->m_fps = fps;
  writer->m_framesPerSegment = std::max(1, static_cast<int>(std::lround(fps)));
  // OpenCV's FFmpeg back end only knows the upper-case codes (it silently writes "FMP4" for "xvid"); the clip's
  // own headers name the code asked for.
  for (int i = 0; i < 4; ++i)
    writer->m_fourcc[i] = static_cast<char>(std::toupper(static_cast<unsigned char>((fourcc >> (8 * i)) & 0xFF)));
  writer->m_openFourcc = FourCC(writer->m_fourcc[0], writer->m_fourcc[1], writer->m_fourcc[2], writer->m_fourcc[3]);
  std::error_code ec;
  std::filesystem::create_directories(SegmentFolder(), ec);
  RemoveStaleSegments();
  if (!writer->OpenSegment()) return nullptr;
  return writer;
}

AviWriter::~AviWriter() { release(); }

bool AviWriter::OpenSegment() {
  m_segmentPath = SegmentFolder() + "/" + std::to_string(getpid()) + "-" + std::to_string(g_segmentSerial++) + ".avi";
  m_segmentFrames = 0;
  CameraIo* io = LoadCameraIo();
  if (io) m_segment = io->OpenVideoFile(m_segmentPath, m_openFourcc, m_fps, m_size, m_isColor);
  if (m_segment) return true;
  KLOG("camera", "video writer for %s refused: %s", m_segmentPath.c_str(),
       io ? io->LastError().c_str() : "no camera module");
  std::remove(m_segmentPath.c_str());
  return false;
}

bool AviWriter::write(const cv::Mat& frame) {
  if (m_bReleased || m_failure != Failure::kNone || !m_segment || frame.size() != m_size ||
      frame.depth() != CV_8U || frame.channels() != (m_isColor ? 3 : 1))
    return false;
  if (!m_segment->write(frame)) {
    KLOG("camera", "writing a frame of %s failed: %s", m_path.c_str(), LoadCameraIo()->LastError().c_str());
    return false;
  }
  if (++m_segmentFrames < m_framesPerSegment) return true;
  if (!JoinSegment()) return false;
  if (OpenSegment()) return true;
  Fail(WhyNoRoom(RoomWanted(0)));
  return false;
}

// Room for two more seconds at the largest size so far, and at least a megabyte: a disk with less is full.
size_t AviWriter::RoomWanted(size_t failedBytes) const {
  return std::max<size_t>({size_t{1} << 20, 2 * m_largestSegment, 2 * failedBytes});
}

bool AviWriter::JoinSegment() {
  m_segment->release();
  m_segment.reset();
  std::optional<AviSegment> segment = ReadAviSegment(m_segmentPath);
  const size_t bytes = FileBytes(m_segmentPath);
  std::remove(m_segmentPath.c_str());
  // The writer says nothing when its writes fail (the runtime folder's disk filled): the segment then comes back
  // damaged or short of packets, and the clip must stop at its last whole step rather than go on without them.
  if (!segment || segment->packets.size() != static_cast<size_t>(m_segmentFrames)) {
    KLOG("camera", "segment %s holds %zu of %d frames", m_segmentPath.c_str(), segment ? segment->packets.size() : 0,
         m_segmentFrames);
    Fail(WhyNoRoom(RoomWanted(bytes)));
    return false;
  }
  m_largestSegment = std::max(m_largestSegment, bytes);
  int error = 0;
  if (!m_clip)
    m_clip = AviClipFile::Create(m_path, *segment, m_fourcc, &error);
  else
    error = m_clip->Append(*segment);
  if (error) {
    Fail(error);
    return false;
  }
  return true;
}

void AviWriter::Fail(int error) {
  m_failure = error == ENOSPC || error == EDQUOT || error == EFBIG ? Failure::kDiskFull : Failure::kWriteFailed;
  KLOG("camera", "%s stopped growing: %s", m_path.c_str(), std::strerror(error));
  if (m_segment) m_segment->release();
  m_segment.reset();
  std::remove(m_segmentPath.c_str());
}

void AviWriter::release() {
  if (m_bReleased) return;
  m_bReleased = true;
  if (m_failure == Failure::kNone && m_segment) {
    if (m_segmentFrames > 0) {
      JoinSegment();
    } else {
      m_segment->release();
      m_segment.reset();
      std::remove(m_segmentPath.c_str());
    }
  }
  m_clip.reset();
}

}  // namespace kestu
