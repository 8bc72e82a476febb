// Opening "camera index 0" and the simulated sensor behind it.
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/camera/CameraSource.h"
#include "platform/devices/CameraPowerState.h"
#include "platform/devices/SimulatedCamera.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace kestu {
namespace {

class CameraSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { PlatformConfigOverride("camera", "source", "simulated"); }
  void TearDown() override {
    for (const char* key : {"source", "sizes", "power"}) PlatformConfigOverride("camera", key, "");
    PlatformConfigOverride("devices", "sim_camera", "none");
    SimulatedCameraReset();
  }
  // Sets width then height, as the camera controller does, and reads both back.
  static cv::Size Ask(CameraSource& camera, int width, int height) {
    camera.set(kCapPropFrameWidth, width);
    camera.set(kCapPropFrameHeight, height);
    return {static_cast<int>(camera.get(kCapPropFrameWidth)), static_cast<int>(camera.get(kCapPropFrameHeight))};
  }
};

TEST_F(CameraSourceTest, SimulatedSensorHonoursItsSizesAndDeliversThem) {
  std::unique_ptr<CameraSource> camera = OpenCamera(0);
  ASSERT_TRUE(camera);
  // Every switch between the three sizes, in both directions.
  const cv::Size order[] = {{1280, 1024}, {320, 240}, {640, 480}, {1280, 1024}, {640, 480}, {320, 240}};
  for (const cv::Size& size : order) {
    ASSERT_EQ(Ask(*camera, size.width, size.height), size);
    ASSERT_TRUE(camera->grab());
    cv::Mat frame;
    ASSERT_TRUE(camera->retrieve(frame));
    EXPECT_EQ(frame.size(), size);
    EXPECT_EQ(frame.type(), CV_8UC3);
  }
  EXPECT_TRUE(camera->set(kCapPropFps, 12.0));
  EXPECT_EQ(camera->get(kCapPropFps), 12.0);
  EXPECT_FALSE(camera->set(kCapPropFrameWidth, -5));
  EXPECT_EQ(OpenCamera(1), nullptr);  // the simulated sensor is the only camera
}

TEST_F(CameraSourceTest, RefusedSizeKeepsThePreviousOne) {
  PlatformConfigOverride("camera", "sizes", "640x480, 320x240");
  std::unique_ptr<CameraSource> camera = OpenCamera(0);
  ASSERT_TRUE(camera);
  EXPECT_EQ(Ask(*camera, 1280, 1024), cv::Size(640, 480));
  EXPECT_EQ(Ask(*camera, 320, 240), cv::Size(320, 240));
  EXPECT_EQ(Ask(*camera, 800, 600), cv::Size(320, 240));
  EXPECT_EQ(Ask(*camera, 640, 480), cv::Size(640, 480));
}

TEST_F(CameraSourceTest, FramesMoveAndCarryTheLayerClock) {
  std::unique_ptr<CameraSource> camera = OpenCamera(0);
  ASSERT_TRUE(camera);
  cv::Mat frame;
  EXPECT_FALSE(camera->retrieve(frame));  // nothing grabbed yet
  cv::Mat previous;
  for (int i = 0; i < 4; ++i) {
    ClockAdvance(34);  // a little more than one frame at the default 30 fps
    ASSERT_TRUE(camera->grab());
    EXPECT_EQ(camera->get(kCapPropPosMsec), static_cast<double>(GetTickCount64()));
    ASSERT_TRUE(camera->retrieve(frame));
    if (!previous.empty()) {
      EXPECT_GT(cv::norm(frame, previous, cv::NORM_L1), 0.0) << "frame " << i;
    }
    previous = frame.clone();
  }
  // Asked again before the next frame is due: nothing new, and the last frame is still there.
  EXPECT_FALSE(camera->grab());
  ASSERT_TRUE(camera->retrieve(frame));
  EXPECT_EQ(cv::norm(frame, previous, cv::NORM_L1), 0.0);
  EXPECT_EQ(camera->get(kCapPropPosFrames), 4.0);
  // The same clock gives the same picture in a second sensor: tests can compare frames.
  ClockAdvance(1000);
  std::unique_ptr<CameraSource> a = OpenCamera(0), b = OpenCamera(0);
  cv::Mat fa, fb;
  ASSERT_TRUE(a->grab() && a->retrieve(fa) && b->grab() && b->retrieve(fb));
  EXPECT_EQ(cv::norm(fa, fb, cv::NORM_L1), 0.0);
}

TEST_F(CameraSourceTest, ClockLineLooksAsPutTextDrawsIt) {
  // The sensor draws its clock from characters drawn once per size. At the VGA row that must be putText's own
  // picture, also after another size's characters came in between; elsewhere it may sit half a pixel aside.
  std::unique_ptr<CameraSource> camera = OpenCamera(0);
  ASSERT_TRUE(camera);
  const struct {
    cv::Size size;
    int tolerated;  // channel values that may differ
  } cases[] = {{{640, 480}, 0}, {{320, 240}, 40}, {{640, 480}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(Ask(*camera, c.size.width, c.size.height), c.size);
    ClockAdvance(3723456);  // 01:02:03.456 and on
    ASSERT_TRUE(camera->grab());
    cv::Mat frame;
    ASSERT_TRUE(camera->retrieve(frame));
    const auto t = static_cast<unsigned long long>(camera->get(kCapPropPosMsec));
    char clock[64];
    std::snprintf(clock, sizeof clock, "%02llu:%02llu:%02llu.%03llu  #%lu", t / 3600000 % 24, t / 60000 % 60,
                  t / 1000 % 60, t % 1000, static_cast<unsigned long>(camera->get(kCapPropPosFrames)));
    const double scale = c.size.height / 480.0;
    const int thickness = std::max(1, static_cast<int>(2 * scale));
    int baseline = 0;
    cv::Size text = cv::getTextSize(clock, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseline);
    cv::Point origin(std::max(2, c.size.width / 40), c.size.height / 5 + text.height);
    cv::Rect box(origin.x - 4, origin.y - text.height - 4, text.width + 8, text.height + baseline + 8);
    cv::Mat expected = frame.clone();
    expected(box).setTo(cv::Scalar::all(0));
    cv::putText(expected, clock, origin, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar::all(255), thickness,
                cv::LINE_AA);
    cv::Mat diff;
    cv::absdiff(frame, expected, diff);
    EXPECT_LE(cv::countNonZero(diff.reshape(1)), c.tolerated);
    EXPECT_GT(cv::countNonZero(frame(box).reshape(1)), text.area() / 2) << "the text is there";
  }
}

TEST_F(CameraSourceTest, SensorDeliversAtItsFrameRateHoweverOftenItIsAsked) {
  // The preview asks every 33 ms; ten seconds must give the frame rate's count, not the asking rate's.
  struct Case {
    double fps;
    int tickMs;
    int expected;
  };
  for (const Case& c : {Case{12.0, 33, 120}, Case{30.0, 10, 300}, Case{12.0, 100, 100}}) {
    SCOPED_TRACE(c.fps);
    std::unique_ptr<CameraSource> camera = OpenCamera(0);
    ASSERT_TRUE(camera->set(kCapPropFps, c.fps));
    int frames = 0;
    for (int t = 0; t < 10000; t += c.tickMs) {
      if (camera->grab()) ++frames;
      ClockAdvance(static_cast<ULONGLONG>(c.tickMs));
    }
    // Asked only every 100 ms, a 12 fps sensor cannot give more than one frame per ask.
    EXPECT_NEAR(frames, c.expected, 1);
  }
}

TEST_F(CameraSourceTest, NoCameraWithoutDeviceOrSimulation) {
  PlatformConfigOverride("camera", "source", "none");
  EXPECT_EQ(OpenCamera(0), nullptr);
  PlatformConfigOverride("camera", "source", "device");
  if (!std::filesystem::exists("/dev/video0")) {
    EXPECT_EQ(OpenCamera(0), nullptr);
  }
  EXPECT_EQ(OpenCamera(-1), nullptr);
}

TEST_F(CameraSourceTest, SimulatedSensorFollowsTheCameraPower) {
  PlatformConfigOverride("devices", "sim_camera", "off");
  PlatformConfigOverride("devices", "sim_camera_delay", "1500");
  SimulatedCameraReset();
  EXPECT_EQ(OpenCamera(0), nullptr);
  ASSERT_TRUE(WriteCameraPowerCommand(1));
  EXPECT_EQ(OpenCamera(0), nullptr);  // still appearing on the bus
  ClockAdvance(1500);
  EXPECT_NE(OpenCamera(0), nullptr);
  PlatformConfigOverride("camera", "power", "ignore");
  ASSERT_TRUE(WriteCameraPowerCommand(0));
  SimulatedCameraInstanceIds();  // the program scans right after each switch
  ClockAdvance(1500);
  EXPECT_NE(OpenCamera(0), nullptr);
  PlatformConfigOverride("camera", "power", "follow");
  EXPECT_EQ(OpenCamera(0), nullptr);
}

}  // namespace
}  // namespace kestu
