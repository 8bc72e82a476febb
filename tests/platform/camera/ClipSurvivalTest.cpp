// A clip outlives the failures of the machine that records it: the recording process killed outright, a
// disk that fills, a recording stopped before anything was written.
#include "platform/base/PlatformConfig.h"
#include "platform/camera/AviHeader.h"
#include "platform/camera/AviWriter.h"
#include "platform/sys/Drives.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestu {
namespace {

namespace fs = std::filesystem;

const int kXvid = cv::VideoWriter::fourcc('x', 'v', 'i', 'd');
constexpr char kChildVariable[] = "KESTU_CLIP_CHILD";

cv::Mat Picture(cv::Size size, int n) {
  cv::Mat frame(size, CV_8UC3, cv::Scalar(40 + n % 20 * 10, 120, 200 - n % 40 * 5));
  cv::circle(frame, cv::Point(size.width * (n % 12 + 1) / 13, size.height / 2), size.height / 5,
             cv::Scalar(255, 255, 255), cv::FILLED);
  return frame;
}

int DecodedFrames(const std::string& path) {
  cv::VideoCapture capture(path, cv::CAP_FFMPEG);
  if (!capture.isOpened()) return -1;
  int n = 0;
  cv::Mat frame;
  while (capture.read(frame)) ++n;
  return n;
}

std::string Home() { return test::TestRoot() + "/home"; }
std::string ClipPath() { return Home() + "/kestuCam/[C] killed.avi"; }
std::string SegmentFolder() { return test::TestRoot() + "/runtime/kestu-clips"; }

int CountFiles(const std::string& folder) {
  std::error_code ec;
  int n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

// Run in a process of its own (the test program started again): records the frames the variable names into
// the parent's folders and kills itself without a chance to finish anything.
TEST(ClipChild, RecordsAndIsKilled) {
  const char* spec = std::getenv(kChildVariable);
  if (!spec) GTEST_SKIP() << "only run by ClipSurvival";
  int frames = 0, width = 0, height = 0;
  char root[4096] = {};
  ASSERT_EQ(std::sscanf(spec, "%d %d %d %4095s", &frames, &width, &height, root), 4);
  PlatformConfigOverride("paths", "home", std::string(root) + "/home");
  PlatformConfigOverride("paths", "runtime", std::string(root) + "/runtime");
  ResetDrives();
  std::unique_ptr<AviWriter> writer = OpenAviWriter(u"C:\\kestuCam\\[C] killed.avi", kXvid, 12.0, {width, height});
  if (!writer) _exit(3);
  for (int i = 0; i < frames; ++i)
    if (!writer->write(Picture({width, height}, i))) _exit(4);
  raise(SIGKILL);
}

struct KillResult {
  bool killed;   // the child died of SIGKILL
  int playable;  // frames a decoder reads back from the clip; -1 when no clip
};

KillResult RecordAndKill(int frames, cv::Size size) {
  fs::remove(ClipPath());
  const std::string spec = std::to_string(frames) + " " + std::to_string(size.width) + " " +
                           std::to_string(size.height) + " " + test::TestRoot();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv(kChildVariable, spec.c_str(), 1);
    setenv("KESTU_KEEP_TEST_ROOT", "1", 1);
    execl("/proc/self/exe", "test_platform_camera", "--gtest_filter=ClipChild.RecordsAndIsKilled", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  return {killed, fs::exists(ClipPath()) ? DecodedFrames(ClipPath()) : -1};
}

// Frames written before the kill against frames a decoder reads back. A clip grows in steps of a second
// (12 frames), so at most the last 12 are lost; before the first whole second there is no file at all.
TEST(ClipSurvival, KillWhileRecordingKeepsAllButTheLastSecond) {
  fs::create_directories(Home() + "/kestuCam");
  const struct {
    int frames;
    cv::Size size;
  } cases[] = {{6, {320, 240}}, {12, {320, 240}}, {60, {320, 240}}, {240, {320, 240}}, {60, {640, 480}},
               {29, {1280, 1024}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.size.width));
    const KillResult result = RecordAndKill(c.frames, c.size);
    ASSERT_TRUE(result.killed);
    const int whole = c.frames / 12 * 12;
    if (whole == 0) {
      EXPECT_EQ(result.playable, -1) << "a clip without a whole second is left behind";
    } else {
      EXPECT_GE(result.playable, whole);
      EXPECT_LE(result.playable, c.frames);
      const std::optional<AviVideoInfo> info = ReadAviVideoInfo(ClipPath());
      ASSERT_TRUE(info);
      EXPECT_STREQ(info->compression, "XVID");
      EXPECT_EQ(info->length, static_cast<DWORD>(whole));
    }
    std::printf("kill after %d frames (%.1f s) at %dx%d: %d playable\n", c.frames, c.frames / 12.0, c.size.width,
                c.size.height, result.playable < 0 ? 0 : result.playable);
  }
  // The killed writers' segments are cleared by the next writer.
  std::unique_ptr<AviWriter> next = OpenAviWriter(u"C:\\kestuCam\\[C] next.avi", kXvid, 12.0, {320, 240});
  ASSERT_TRUE(next);
  EXPECT_EQ(CountFiles(SegmentFolder()), 1) << "only the new writer's own segment";
  next->release();
  EXPECT_FALSE(fs::exists(Home() + "/kestuCam/[C] next.avi")) << "a clip stopped before any frame";
  EXPECT_EQ(CountFiles(SegmentFolder()), 0);
}

// The file may grow no further (a full disk): the writer says so, and the clip keeps what fitted, whole.
TEST(ClipSurvival, FullDiskStopsTheClipAndKeepsItPlayable) {
  fs::create_directories(Home() + "/kestuCam");
  const std::string path = Home() + "/kestuCam/[C] full.avi";
  fs::remove(path);
  std::unique_ptr<AviWriter> writer = OpenAviWriter(u"C:\\kestuCam\\[C] full.avi", kXvid, 12.0, {640, 480});
  ASSERT_TRUE(writer);
  // The limit on file sizes stands in for the disk: writing past it fails as a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = 300 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);
  int written = 0;
  while (written < 600 && writer->write(Picture({640, 480}, written))) ++written;
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_LT(written, 600);
  EXPECT_EQ(writer->failure(), AviWriter::Failure::kDiskFull);
  EXPECT_FALSE(writer->write(Picture({640, 480}, 0)));
  const DWORD kept = writer->framesInClip();
  writer->release();
  EXPECT_GT(kept, 0u);
  EXPECT_EQ(kept % 12, 0u);
  EXPECT_EQ(DecodedFrames(path), static_cast<int>(kept));
  const std::optional<AviVideoInfo> info = ReadAviVideoInfo(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->totalFrames, kept);
  EXPECT_LE(fs::file_size(path), 300u * 1024);
  EXPECT_EQ(CountFiles(SegmentFolder()), 0);
}

// Frames an encoder cannot shrink much: a second of them makes a segment far larger than a still picture's.
cv::Mat Noise(cv::Size size, int n) {
  cv::Mat frame(size, CV_8UC3);
  cv::theRNG().state = 1000 + n;
  cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(255));
  return frame;
}

// The runtime folder, where the segments are written, on the same disk as the clip (a handheld's one disk):
// when the disk fills, it is the segment that can no longer be written. The clip stops at its last whole
// second and the writer calls it a full disk. Both ways of filling a disk: a small tmpfs holding the home
// and runtime folders, and a limit on file sizes that a noisy second's segment passes while the clip, made
// of still seconds, stays below it.
TEST(ClipSurvival, FullDiskUnderTheSegmentsStopsTheClip) {
  const std::string disk = test::TestRoot() + "/small-disk";
  const std::string home = disk + "/home";
  const std::string runtime = disk + "/runtime";
  for (const bool tmpfs : {true, false}) {
    SCOPED_TRACE(tmpfs ? "600 KB tmpfs" : "file-size limit");
    if (tmpfs) {
      if (std::optional<std::string> why = test::MountSmallDisk(disk, "600k")) {
        std::printf("tmpfs case skipped: %s\n", why->c_str());
        continue;
      }
    }
    fs::create_directories(home + "/kestuCam");
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    PlatformConfigOverride("paths", "home", home);
    PlatformConfigOverride("paths", "runtime", runtime);
    ResetDrives();
    const std::string path = home + "/kestuCam/[C] full.avi";
    std::unique_ptr<AviWriter> writer = OpenAviWriter(u"C:\\kestuCam\\[C] full.avi", kXvid, 12.0, {640, 480});
    ASSERT_TRUE(writer);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (!tmpfs) {
      rlimit limit = saved;
      limit.rlim_cur = 200 * 1024;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // On the tmpfs still seconds fill the disk; under the limit two still seconds fit, then noise does not.
    int written = 0;
    auto frame = [&](int n) { return tmpfs || n < 24 ? Picture({640, 480}, n) : Noise({640, 480}, n); };
    while (written < 2400 && writer->write(frame(written))) ++written;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_LT(written, 2400) << "the clip never stopped";
    EXPECT_EQ(writer->failure(), AviWriter::Failure::kDiskFull);
    EXPECT_FALSE(writer->write(Picture({640, 480}, 0)));
    const DWORD kept = writer->framesInClip();
    writer->release();
    std::printf("%s: stopped after %d frames, %u in the clip\n", tmpfs ? "tmpfs" : "file-size limit", written, kept);
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(kept % 12, 0u);
    EXPECT_LE(written - static_cast<int>(kept), 12) << "more than the last second lost";
    if (!tmpfs) {
      EXPECT_EQ(kept, 24u);
    }
    EXPECT_EQ(DecodedFrames(path), static_cast<int>(kept));
    EXPECT_EQ(CountFiles(runtime + "/kestu-clips"), 0);
    fs::remove_all(home);
    fs::remove_all(runtime);
    if (tmpfs) test::UnmountSmallDisk(disk);
  }
  PlatformConfigOverride("paths", "home", Home());
  PlatformConfigOverride("paths", "runtime", test::TestRoot() + "/runtime");
  ResetDrives();
}

}  // namespace
}  // namespace kestu
