#pragma once
// AVI clips through OpenCV's video writer, declaring the codec by the four-character code the caller gave.
// OpenCV's FFmpeg back end only knows the upper-case codes (it silently writes "FMP4" for "xvid"), so the
// writer opens with the upper-case form and checks the finished file's headers when it is released.

#include "platform/base/Types.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <memory>
#include <string>

namespace kestu {

class AviWriter {
 public:
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;
  ~AviWriter() { release(); }

  // Appends a frame of the writer's size and colour kind; false (nothing written) for any other frame.
  bool write(const cv::Mat& frame);
  // Finishes the file and makes its headers name the codec. Further writes are refused.
  void release();
  // The Linux path of the file.
  const std::string& path() const { return m_path; }

 private:
  friend std::unique_ptr<AviWriter> OpenAviWriter(LPCWSTR, int, double, cv::Size, bool);
  AviWriter() = default;

  cv::VideoWriter m_writer;  // open until release
  std::string m_path;        // Linux path of the file
  char m_fourcc[5] = {};     // the code the file must declare, upper case
  cv::Size m_size;           // frame size of the file
  bool m_isColor = true;     // three-channel frames (otherwise one channel)
};

// Opens an AVI file at a Windows path ("C:\...\clip.avi") for frames of the given size, with the codec named
// by fourcc (as cv::VideoWriter::fourcc makes it; case does not matter) at fps frames per second.
// Null when the path has no drive, the folder is not writable or OpenCV refuses the codec or size.
std::unique_ptr<AviWriter> OpenAviWriter(LPCWSTR windowsPath, int fourcc, double fps, cv::Size size,
                                         bool isColor = true);

}  // namespace kestu
