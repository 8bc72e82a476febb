// kill -9 at random moments of a recording: a recorder process writes a clip as fast as it can, is killed
// with SIGKILL after a random wait, and the clip it leaves is then decoded. Frames recorded (writes that had
// returned) against frames playable, per kill and in total.
//
// Usage: kestu_clip_kill <kills> [seed] [longest wait in ms]
// The checks: a clip left behind decodes; its headers count whole seconds (12 frames), never a frame the
// decoder cannot read; every second whose write had returned is in it; before the first whole second there
// is no file; segments of killed recorders are cleared by the next one. Exits 1 when any check failed.

#include "platform/base/PlatformConfig.h"
#include "platform/camera/AviHeader.h"
#include "platform/camera/AviWriter.h"
#include "platform/sys/Drives.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerSecond = 12;
const int kXvid = cv::VideoWriter::fourcc('x', 'v', 'i', 'd');
const cv::Size kSizes[] = {{320, 240}, {640, 480}, {1280, 1024}};

fs::path g_root;

fs::path ClipPath() { return g_root / "home" / "kestuCam" / "[C] killed.avi"; }
fs::path SegmentFolder() { return g_root / "runtime" / "kestu-clips"; }
fs::path CounterPath() { return g_root / "counter"; }

void UseRoot() {
  kestu::PlatformConfigOverride("paths", "home", (g_root / "home").string());
  kestu::PlatformConfigOverride("paths", "runtime", (g_root / "runtime").string());
  kestu::PlatformConfigOverride("drives", "mounts", "off");
  kestu::ResetDrives();
}

cv::Mat Picture(cv::Size size, int n) {
  cv::Mat frame(size, CV_8UC3, cv::Scalar(40 + n % 20 * 10, 120, 200 - n % 40 * 5));
  cv::circle(frame, cv::Point(size.width * (n % 12 + 1) / 13, size.height / 2), size.height / 5,
             cv::Scalar(255, 255, 255), cv::FILLED);
  return frame;
}

// The shared counter: -1 until the clip is open, then the frames whose write returned. The mapping of a file
// keeps what was stored when the process is killed.
std::atomic<int>* MapCounter(bool create) {
  const int fd = open(CounterPath().c_str(), O_RDWR | (create ? O_CREAT | O_TRUNC : 0), 0600);
  if (fd < 0 || (create && ftruncate(fd, sizeof(int)) != 0)) return nullptr;
  void* p = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<std::atomic<int>*>(p);
}

// The recorder (this program started again): records until it is killed.
int Record(int sizeIndex) {
  UseRoot();
  std::atomic<int>* counter = MapCounter(false);
  if (!counter) return 3;
  const cv::Size size = kSizes[sizeIndex];
  std::unique_ptr<kestu::AviWriter> writer =
      kestu::OpenAviWriter(u"C:\\kestuCam\\[C] killed.avi", kXvid, kFramesPerSecond, size);
  if (!writer) return 4;
  // Pictures made beforehand, so that the time goes into writing.
  std::vector<cv::Mat> pictures;
  for (int i = 0; i < 2 * kFramesPerSecond; ++i) pictures.push_back(Picture(size, i));
  counter->store(0);
  for (int n = 0;; ++n) {
    if (!writer->write(pictures[n % pictures.size()])) return 5;
    counter->store(n + 1);
  }
}

int DecodedFrames(const fs::path& path) {
  cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
  if (!capture.isOpened()) return -1;
  int n = 0;
  cv::Mat frame;
  while (capture.read(frame)) ++n;
  return n;
}

int CountFiles(const fs::path& folder) {
  std::error_code ec;
  int n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

struct Totals {
  long recorded = 0, playable = 0;
  int kills = 0, failed = 0, noFile = 0, inJoin = 0, behind = 0, mostLost = 0;
};

// What a killed recording left, against what had been recorded; empty when it is sound. The headers must
// count whole seconds, every second whose write returned, and no frame the decoder cannot read; a kill
// between a step's packets and its sizes leaves the headers a step behind, which players walk past.
std::string Judge(int recorded, bool exists, int playable, const std::optional<kestu::AviVideoInfo>& info) {
  const int whole = recorded / kFramesPerSecond * kFramesPerSecond;
  if (!exists) return whole == 0 ? "" : "no clip after a whole second";
  if (playable < 0) return "the clip does not open";
  if (!info) return "the clip has no video headers";
  if (std::string(info->compression) != "XVID") return "the clip does not declare XVID";
  const int counted = static_cast<int>(info->length);
  if (info->totalFrames != info->length) return "the two frame counts of the headers differ";
  if (counted % kFramesPerSecond != 0) return "the headers count part of a second";
  if (counted > playable)
    return "the headers count " + std::to_string(counted) + " frames, the decoder reads " + std::to_string(playable);
  if (counted < whole || playable < whole) return "whole seconds lost";
  // The kill may land after the last second was joined and before its write returned.
  if (playable > recorded + 1) return "more frames than were recorded";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--record") {
    g_root = argv[2];
    return Record(std::atoi(argv[3]));
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <kills> [seed] [longest wait in ms]\n", argv[0]);
    return 2;
  }
  const int kills = std::atoi(argv[1]);
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 2026;
  const int longestWait = argc > 3 ? std::atoi(argv[3]) : 1500;
  g_root = fs::temp_directory_path() / ("kestu-clip-kill-" + std::to_string(getpid()));
  fs::create_directories(g_root / "home" / "kestuCam");
  fs::create_directories(g_root / "runtime");
  fs::permissions(g_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  UseRoot();
  std::atomic<int>* counter = MapCounter(true);
  if (!counter) return 2;

  std::mt19937 random(seed);
  std::uniform_int_distribution<int> waitMillis(0, longestWait);
  Totals t;
  for (int i = 0; i < kills; ++i) {
    const int sizeIndex = i % 3;
    const int wait = waitMillis(random);
    fs::remove(ClipPath());
    counter->store(-1);
    std::fflush(nullptr);
    const pid_t recorder = fork();
    if (recorder == 0) {
      const std::string index = std::to_string(sizeIndex);
      execl("/proc/self/exe", argv[0], "--record", g_root.c_str(), index.c_str(), nullptr);
      _exit(127);
    }
    // The random moment is counted from the clip being open: the start of the process is not recording.
    int status = 0;
    bool ended = false;
    while (counter->load() < 0) {
      if (waitpid(recorder, &status, WNOHANG) == recorder) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
      kill(recorder, SIGKILL);
      waitpid(recorder, &status, 0);
    }
    const int recorded = counter->load();
    const bool exists = fs::exists(ClipPath());
    const int playable = exists ? DecodedFrames(ClipPath()) : 0;
    const std::optional<kestu::AviVideoInfo> info =
        exists ? kestu::ReadAviVideoInfo(ClipPath().string()) : std::nullopt;
    std::string problem = ended || !WIFSIGNALED(status) ? "the recorder ended by itself (status " +
                                                             std::to_string(status) + ")"
                                                       : Judge(recorded, exists, playable, info);
    const int lost = recorded - (exists ? playable : 0);
    ++t.kills;
    t.recorded += recorded;
    t.playable += exists && playable > 0 ? playable : 0;
    t.noFile += exists ? 0 : 1;
    t.inJoin += recorded % kFramesPerSecond == kFramesPerSecond - 1 ? 1 : 0;
    if (lost > t.mostLost) t.mostLost = lost;
    if (info && exists && static_cast<int>(info->length) < playable) ++t.behind;
    std::printf("kill %3d at %4d ms, %4dx%-4d: recorded %4d, playable %4d%s%s\n", i + 1, wait, kSizes[sizeIndex].width,
                kSizes[sizeIndex].height, recorded, exists ? playable : 0, exists ? "" : " (no file)",
                problem.empty() ? "" : ("  FAILED: " + problem).c_str());
    if (!problem.empty()) ++t.failed;
  }

  // Killed recorders leave a segment each at most; the next recorder clears them.
  const int leftBehind = CountFiles(SegmentFolder());
  bool cleared = false;
  if (std::unique_ptr<kestu::AviWriter> next =
          kestu::OpenAviWriter(u"C:\\kestuCam\\[C] next.avi", kXvid, kFramesPerSecond, kSizes[0])) {
    cleared = CountFiles(SegmentFolder()) == 1;
    next->release();
  }
  if (!cleared) ++t.failed;

  std::printf("clip kills %d (seed %u, waits 0-%d ms): frames recorded %ld, playable %ld, lost %ld "
              "(at most %d in one kill); kills during the write that ends a second %d; headers a step behind %d; "
              "no file %d; "
              "segments left by killed recorders %d, cleared by the next: %s; failed %d\n",
              t.kills, seed, longestWait, t.recorded, t.playable, t.recorded - t.playable, t.mostLost, t.inJoin,
              t.behind, t.noFile, leftBehind, cleared ? "yes" : "no", t.failed);
  std::error_code ec;
  fs::remove_all(g_root, ec);
  return t.failed == 0 ? 0 : 1;
}
