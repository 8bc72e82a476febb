#pragma once
// AVI clips through OpenCV's video writer, declaring the codec by the four-character code the caller gave.
//
// A clip must survive its recording process being killed. OpenCV's writer keeps data in its own buffers and
// writes the index and sizes only when it is released, so the clip is recorded in segments of about a
// second: each segment is a file of its own in the runtime folder, finished by OpenCV, whose packets are then
// appended to the clip (AviClipFile), which is whole again after every step. The clip file appears with the
// first finished segment, so a recording stopped or killed before that leaves no file at all.

#include "platform/base/Types.h"
#include "platform/camera/AviClipFile.h"
#include "platform/camera/CameraIo.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace kestu {

// The four-character code of a, b, c, d, as OpenCV's writer takes it.
constexpr int FourCC(char a, char b, char c, char d) {
  return (a & 0xFF) | ((b & 0xFF) << 8) | ((c & 0xFF) << 16) | ((d & 0xFF) << 24);
}

class AviWriter {
 public:
  // Why a clip stopped growing.
  enum class Failure {
    kNone,
    kDiskFull,     // no room left (or the file may grow no further)
    kWriteFailed,  // any other failure to write the clip
  };

  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;
  ~AviWriter();

  // Appends a frame of the writer's size and colour kind; false for any other frame, and false once the clip
  // can grow no further (failure() says why; what was written before stays a whole clip).
  bool write(const cv::Mat& frame);
  // Finishes the clip. Further writes are refused.
  void release();
  // The Linux path of the clip.
  const std::string& path() const { return m_path; }
  Failure failure() const { return m_failure; }
  // Frames in the clip file so far.
  DWORD framesInClip() const { return m_clip ? m_clip->Frames() : 0; }

 private:
  friend std::unique_ptr<AviWriter> OpenAviWriter(LPCWSTR, int, double, cv::Size, bool);
  AviWriter() = default;
  bool OpenSegment();
  // Finishes the segment being written and moves its packets into the clip; false on a failure.
  bool JoinSegment();
  void Fail(int error);
  // Free bytes the segment folder must have for recording to go on, after a segment of failedBytes failed.
  size_t RoomWanted(size_t failedBytes) const;

  std::unique_ptr<VideoFileIo> m_segment;  // the segment being written; set between OpenSegment and JoinSegment
  std::string m_segmentPath;      // its file in the runtime folder
  int m_segmentFrames = 0;        // frames in the open segment
  int m_framesPerSegment = 12;    // about a second of frames
  size_t m_largestSegment = 0;    // bytes of the largest segment joined so far
  std::unique_ptr<AviClipFile> m_clip;  // the clip file; null until the first segment is joined
  std::string m_path;             // Linux path of the clip
  char m_fourcc[5] = {};          // the code the clip must declare, upper case
  int m_openFourcc = 0;           // the code OpenCV is asked for
  double m_fps = 0;               // frames per second the clip declares
  cv::Size m_size;                // frame size of the clip
  bool m_isColor = true;          // three-channel frames (otherwise one channel)
  bool m_bReleased = false;       // release() ran; nothing more is written
  Failure m_failure = Failure::kNone;
};

// Opens an AVI clip at a Windows path ("C:\...\clip.avi") for frames of the given size, with the codec named
// by fourcc (as FourCC makes it; case does not matter) at fps frames per second.
// Null when the path has no drive, the clip cannot be created there (folder missing or not writable, name
// taken), the camera module is missing or OpenCV refuses the codec or size.
std::unique_ptr<AviWriter> OpenAviWriter(LPCWSTR windowsPath, int fourcc, double fps, cv::Size size,
                                         bool isColor = true);

}  // namespace kestu
