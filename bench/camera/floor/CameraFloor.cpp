// The OpenCV floor under the idle camera view: a bare process with the same OpenCV modules mapped as the
// program holds in that view (core and imgproc for the frames, videoio and imgcodecs for capture, clips and
// photographs, which the view loads before the first shutter press but does not call: linked here, never
// called, so they are mapped and relocated at start and their machinery stays untouched), doing the preview's
// OpenCV work and nothing else: a 640x480 test picture (bars, a scrolling strip, a clock line) twelve times a
// second, converted to 32-bit pixels as the preview converts it into the window. No window, no font, no media.
// Usage: camera_floor [seconds]   (runs until killed without it)
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const cv::Scalar kBars[] = {{235, 235, 235}, {16, 235, 235}, {235, 235, 16}, {16, 235, 16},
                            {235, 16, 235},  {16, 16, 235},  {235, 16, 16},  {16, 16, 16}};

void Draw(cv::Mat& frame, const cv::Mat& hues, long n) {
  const int w = frame.cols, h = frame.rows, bars = h * 2 / 3;
  for (int i = 0; i < 8; ++i) frame(cv::Rect(w * i / 8, 0, w * (i + 1) / 8 - w * i / 8, bars)).setTo(kBars[i]);
  const cv::Mat row = hues(cv::Rect(static_cast<int>(n * 4 % w), 0, w, 1));
  for (int y = bars; y < h; ++y) row.copyTo(frame(cv::Rect(0, y, w, 1)));
  char clock[32];
  std::snprintf(clock, sizeof clock, "#%ld", n);
  cv::rectangle(frame, cv::Rect(12, 80, 300, 50), cv::Scalar(0, 0, 0), cv::FILLED);
  cv::putText(frame, clock, cv::Point(16, 120), cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar::all(255), 2, cv::LINE_AA);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
  cv::setNumThreads(1);  // as the program: OpenCV on the calling thread
  cv::Mat hues(1, 640, CV_8UC3);
  for (int x = 0; x < 640; ++x) hues.at<cv::Vec3b>(0, x) = cv::Vec3b(static_cast<uchar>(x * 180 / 640), 255, 220);
  cv::cvtColor(hues, hues, cv::COLOR_HSV2BGR);
  cv::hconcat(hues, hues, hues);
  cv::Mat frame(480, 640, CV_8UC3), window(480, 640, CV_8UC4);
  const auto period = std::chrono::microseconds(1000000 / 12);
  auto next = std::chrono::steady_clock::now();
  for (long n = 0; seconds <= 0 || n < static_cast<long>(seconds * 12); ++n) {
    Draw(frame, hues, n);
    cv::cvtColor(frame, window, cv::COLOR_BGR2BGRA);
    next += period;
    std::this_thread::sleep_until(next);
  }
  return 0;
}
