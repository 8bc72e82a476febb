#include "platform/camera/AviWriter.h"

#include "platform/base/Log.h"
#include "platform/camera/AviHeader.h"
#include "platform/sys/Drives.h"

#include <cctype>

namespace kestu {

std::unique_ptr<AviWriter> OpenAviWriter(LPCWSTR windowsPath, int fourcc, double fps, cv::Size size, bool isColor) {
  if (!windowsPath || size.width <= 0 || size.height <= 0 || !(fps > 0)) return nullptr;
  std::optional<std::string> path = WindowsToLinuxPath(windowsPath);
  if (!path) return nullptr;
  std::unique_ptr<AviWriter> writer(new AviWriter());
  writer->m_path = *path;
  writer->m_size = size;
  writer->m_isColor = isColor;
  for (int i = 0; i < 4; ++i)
    writer->m_fourcc[i] = static_cast<char>(std::toupper(static_cast<unsigned char>((fourcc >> (8 * i)) & 0xFF)));
  int upper = cv::VideoWriter::fourcc(writer->m_fourcc[0], writer->m_fourcc[1], writer->m_fourcc[2],
                                      writer->m_fourcc[3]);
  try {
    // FFmpeg only: the other back ends would each try the path and report their own failure.
    if (!writer->m_writer.open(*path, cv::CAP_FFMPEG, upper, fps, size, isColor)) return nullptr;
  } catch (const cv::Exception& e) {
    KLOG("camera", "video writer for %s refused: %s\n", path->c_str(), e.what());
    return nullptr;
  }
  return writer;
}

bool AviWriter::write(const cv::Mat& frame) {
  if (!m_writer.isOpened() || frame.size() != m_size || frame.depth() != CV_8U ||
      frame.channels() != (m_isColor ? 3 : 1))
    return false;
  try {
    m_writer.write(frame);
  } catch (const cv::Exception& e) {
    KLOG("camera", "writing a frame to %s failed: %s\n", m_path.c_str(), e.what());
    return false;
  }
  return true;
}

void AviWriter::release() {
  if (!m_writer.isOpened()) return;
  try {
    m_writer.release();
  } catch (const cv::Exception& e) {
    KLOG("camera", "finishing %s failed: %s\n", m_path.c_str(), e.what());
  }
  // OpenCV may have fallen back to another tag; the file must still name the codec it was asked for.
  if (!FixAviFourCC(m_path, m_fourcc)) KLOG("camera", "could not set the codec tag of %s\n", m_path.c_str());
}

}  // namespace kestu
