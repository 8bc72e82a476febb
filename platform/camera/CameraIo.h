#pragma once
// The camera's heavy half: capture from a V4L2 device, the video writer and the JPEG encoder. They need
// OpenCV's videoio and imgcodecs, which bring in about 240 libraries whose loading would cost the start more
// than everything else together, so they live in a module of their own ("kestuCameraIo.dll", the shared
// library libkestuCameraIo.so beside the program) that is loaded the first time the camera is opened or a
// photograph or clip is written. The module uses nothing of the layer: the layer stamps and counts frames.

#include <opencv2/core/mat.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kestu {

// An open capture device, with OpenCV's property numbers. Nothing here throws.
class CaptureIo {
 public:
  virtual ~CaptureIo() = default;
  virtual bool set(int propId, double value) = 0;
  virtual double get(int propId) const = 0;
  virtual bool grab() = 0;
  // The pixels stay the capture's until its next grab.
  virtual bool retrieve(cv::Mat& image) = 0;
};

// One open video file being written. Nothing here throws.
class VideoFileIo {
 public:
  virtual ~VideoFileIo() = default;
  virtual bool write(const cv::Mat& frame) = 0;
  // Finishes the file (index and sizes); writes after it are refused.
  virtual void release() = 0;
};

class CameraIo {
 public:
  // Null when the device cannot be opened.
  virtual std::unique_ptr<CaptureIo> OpenCapture(int index) = 0;
  // A file written by FFmpeg's muxer with the codec fourcc at fps; null when the codec or size is refused.
  virtual std::unique_ptr<VideoFileIo> OpenVideoFile(const std::string& path, int fourcc, double fps, cv::Size size,
                                                     bool isColor) = 0;
  // The frame as JPEG file bytes; false when it cannot be encoded.
  virtual bool EncodeJpeg(const cv::Mat& frame, std::vector<unsigned char>& bytes) = 0;
  // Why the last call that failed did so, for the log.
  virtual std::string LastError() const = 0;

 protected:
  ~CameraIo() = default;
};

// The module's one entry point, by this name.
inline constexpr char kCameraIoEntry[] = "kestu_camera_io";
using CameraIoEntry = CameraIo* (*)();

// The module, loaded on the first call from the program's own folder and kept for the run (closing it would
// unmap nothing but itself: the dynamic loader never unloads OpenCV's modules, which define STB_GNU_UNIQUE
// symbols, nor GStreamer and GLib, linked -z nodelete, nor what they need); a call while
// another thread loads it waits for that. Null when it is missing there or is not a file only root or the user
// could have put there; the camera then has no device, photographs or clips, and no call tries again.
CameraIo* LoadCameraIo();
// Whether the module is loaded, without waiting: the first call starts loading it on a thread of its own, so
// the window goes on being served (and painted) during the tenth of a second or more the load takes.
bool CameraIoLoaded();

}  // namespace kestu
