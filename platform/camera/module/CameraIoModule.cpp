// The camera module: OpenCV's capture, video writer and JPEG encoder behind CameraIo, so that only this
// library, loaded on first use, links videoio and imgcodecs.

#include "platform/camera/CameraIo.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace kestu {
namespace {

// OpenCV reports failures both as results and as exceptions; the caller gets results only.
std::string g_lastError;  // UI thread only, as every caller of the camera is

template <typename F>
auto Guarded(F&& f, decltype(f()) failed) -> decltype(f()) {
  try {
    return f();
  } catch (const cv::Exception& e) {
    g_lastError = e.what();
    return failed;
  }
}

class Capture final : public CaptureIo {
 public:
  cv::VideoCapture m_capture;  // the open device

  bool set(int propId, double value) override {
    return Guarded([&] { return m_capture.set(propId, value); }, false);
  }
  double get(int propId) const override { return Guarded([&] { return m_capture.get(propId); }, 0.0); }
  bool grab() override { return Guarded([&] { return m_capture.grab(); }, false); }
  bool retrieve(cv::Mat& image) override {
    return Guarded([&] { return m_capture.retrieve(image) && !image.empty(); }, false);
  }
};

class VideoFile final : public VideoFileIo {
 public:
  cv::VideoWriter m_writer;  // open from OpenVideoFile until release

  bool write(const cv::Mat& frame) override {
    return Guarded(
        [&] {
          if (!m_writer.isOpened()) return false;
          m_writer.write(frame);
          return true;
        },
        false);
  }
  void release() override {
    Guarded(
        [&] {
          m_writer.release();
          return true;
        },
        false);
  }
};

class Io final : public CameraIo {
 public:
  std::unique_ptr<CaptureIo> OpenCapture(int index) override {
    auto capture = std::make_unique<Capture>();
    if (!Guarded([&] { return capture->m_capture.open(index, cv::CAP_V4L2); }, false)) return nullptr;
    return capture;
  }

  std::unique_ptr<VideoFileIo> OpenVideoFile(const std::string& path, int fourcc, double fps, cv::Size size,
                                             bool isColor) override {
    auto file = std::make_unique<VideoFile>();
    // FFmpeg only: the other back ends would each try the path and report their own failure.
    if (!Guarded([&] { return file->m_writer.open(path, cv::CAP_FFMPEG, fourcc, fps, size, isColor); }, false))
      return nullptr;
    return file;
  }

  bool EncodeJpeg(const cv::Mat& frame, std::vector<unsigned char>& bytes) override {
    return Guarded([&] { return cv::imencode(".jpg", frame, bytes); }, false);
  }

  std::string LastError() const override { return g_lastError; }
};

}  // namespace
}  // namespace kestu

extern "C" __attribute__((visibility("default"))) kestu::CameraIo* kestu_camera_io() {
  static kestu::Io io;
  return &io;
}
