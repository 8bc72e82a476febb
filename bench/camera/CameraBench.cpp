// Photograph writing, the preview's frame step on the simulated sensor, and a second of clip recording.
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/camera/AviWriter.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/FrameDrawing.h"
#include "platform/camera/PhotoFile.h"
#include "platform/gdi/Gdi.h"

#include <benchmark/benchmark.h>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A fresh temporary folder for the run.
const std::string& TemporaryFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/kestu-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

// C: is the temporary folder.
void UseTemporaryHome() {
  const std::string& home = TemporaryFolder();
  kestu::PlatformConfigOverride("paths", "home", home);
  kestu::PlatformConfigOverride("paths", "runtime", home);
  kestu::PlatformConfigOverride("camera", "source", "simulated");
  // The sensor delivers at its frame rate: each step moves the clock on by one frame instead of waiting.
  kestu::ClockUseManual();
}

std::unique_ptr<kestu::CameraSource> OpenAt(int width, int height) {
  UseTemporaryHome();
  std::unique_ptr<kestu::CameraSource> camera = kestu::OpenCamera(0);
  camera->set(kestu::kCapPropFrameWidth, width);
  camera->set(kestu::kCapPropFrameHeight, height);
  return camera;
}

void BM_Photo1280x1024(benchmark::State& state) {
  std::unique_ptr<kestu::CameraSource> camera = OpenAt(1280, 1024);
  cv::Mat frame;
  camera->grab();
  camera->retrieve(frame);
  for (auto _ : state) {
    if (!kestu::WriteJpeg(u"C:\\[C] 20100615_143005.jpg", frame)) state.SkipWithError("photo not written");
  }
}
BENCHMARK(BM_Photo1280x1024)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One tick of the preview at 640x480: grab, retrieve and draw fitted into the 800x347 movie frame (462x347 at 169).
void FrameStep(benchmark::State& state, bool grab) {
  std::unique_ptr<kestu::CameraSource> camera = OpenAt(640, 480);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 800, 347);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT fitted{169, 0, 169 + 462, 347};
  cv::Mat frame;
  camera->grab();
  camera->retrieve(frame);
  for (auto _ : state) {
    if (grab) {
      kestu::ClockAdvance(34);
      if (!camera->grab()) state.SkipWithError("no frame");
      camera->retrieve(frame);
    }
    kestu::DrawFrameToDC(dc, fitted, frame);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
void BM_FrameStep640x480(benchmark::State& state) { FrameStep(state, true); }
void BM_DrawOnly640x480(benchmark::State& state) { FrameStep(state, false); }
BENCHMARK(BM_FrameStep640x480)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawOnly640x480)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A second of recording at 640x480 (12 frames of the sensor): through the clip writer, which finishes a
// segment and appends it to the clip every second, against OpenCV's writer alone on one file. Both encode the
// same frames; the difference is what keeping the clip whole every second costs.
void ClipSecond(benchmark::State& state, bool segmented) {
  std::unique_ptr<kestu::CameraSource> camera = OpenAt(640, 480);
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 12; ++i) {
    kestu::ClockAdvance(84);
    camera->grab();
    cv::Mat frame;
    camera->retrieve(frame);
    frames.push_back(frame.clone());
  }
  const int xvid = cv::VideoWriter::fourcc('x', 'v', 'i', 'd');
  std::unique_ptr<kestu::AviWriter> writer;
  cv::VideoWriter plain;
  if (segmented)
    writer = kestu::OpenAviWriter(u"C:\\[C] bench.avi", xvid, 12.0, {640, 480});
  else
    plain.open(TemporaryFolder() + "/plain.avi", cv::CAP_FFMPEG, cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), 12.0,
               {640, 480});
  for (auto _ : state) {
    for (const cv::Mat& frame : frames) {
      if (segmented)
        writer->write(frame);
      else
        plain.write(frame);
    }
  }
  if (writer) writer->release();
  plain.release();
  std::remove((TemporaryFolder() + "/[C] bench.avi").c_str());
  std::remove((TemporaryFolder() + "/plain.avi").c_str());
}
void BM_ClipSecondSegmented640x480(benchmark::State& state) { ClipSecond(state, true); }
void BM_ClipSecondOpenCvOnly640x480(benchmark::State& state) { ClipSecond(state, false); }
BENCHMARK(BM_ClipSecondSegmented640x480)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClipSecondOpenCvOnly640x480)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
