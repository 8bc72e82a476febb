// A camera frame scaled into a rectangle of a device context.
#include "platform/camera/FrameDrawing.h"
#include "tests/platform/gdi/Canvas.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace kestu {
namespace {

// Four quadrants: blue, green / red, white (BGR frame).
cv::Mat Quadrants(cv::Size size) {
  cv::Mat frame(size, CV_8UC3);
  int w = size.width / 2, h = size.height / 2;
  frame(cv::Rect(0, 0, w, h)).setTo(cv::Scalar(255, 0, 0));
  frame(cv::Rect(w, 0, w, h)).setTo(cv::Scalar(0, 255, 0));
  frame(cv::Rect(0, h, w, h)).setTo(cv::Scalar(0, 0, 255));
  frame(cv::Rect(w, h, w, h)).setTo(cv::Scalar(255, 255, 255));
  return frame;
}

TEST(FrameDrawingTest, FrameFillsTheRectangleOnly) {
  // The preview's case: 4:3 in an 800x347 client area is 462 wide from x 169.
  test::Canvas canvas(800, 347, RGB(0, 0, 0));
  RECT dest{169, 0, 169 + 462, 347};
  ASSERT_TRUE(DrawFrameToDC(canvas.dc, dest, Quadrants({320, 240})));
  EXPECT_EQ(canvas.Ink(RGB(0, 0, 0)).left, 169);
  EXPECT_EQ(canvas.Ink(RGB(0, 0, 0)).right, 169 + 462);
  struct Probe {
    int x, y;
    COLORREF color;
  } probes[] = {{180, 10, RGB(0, 0, 255)},    {620, 10, RGB(0, 255, 0)},     {180, 336, RGB(255, 0, 0)},
                {620, 336, RGB(255, 255, 255)}, {168, 100, RGB(0, 0, 0)},     {631, 100, RGB(0, 0, 0)},
                {169, 0, RGB(0, 0, 255)},       {630, 346, RGB(255, 255, 255)}};
  for (const Probe& p : probes) EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST(FrameDrawingTest, FrameOfTheRectanglesSizeLandsPixelForPixel) {
  // The preview's VGA case in little: every pixel differs, so a shift or a blend shows.
  cv::Mat frame(30, 40, CV_8UC3);
  for (int y = 0; y < frame.rows; ++y)
    for (int x = 0; x < frame.cols; ++x) frame.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 6, y * 8, (x + y) * 3);
  test::Canvas canvas(60, 50, RGB(9, 9, 9));
  IntersectClipRect(canvas.dc, 0, 0, 60, 30);  // the frame's lower rows are clipped away
  ASSERT_TRUE(DrawFrameToDC(canvas.dc, RECT{10, 5, 50, 35}, frame));
  SelectClipRgn(canvas.dc, nullptr);  // read back everywhere
  for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {17, 11}, {39, 24}})
    EXPECT_EQ(canvas.At(10 + x, 5 + y), RGB((x + y) * 3, y * 8, x * 6)) << x << "," << y;
  EXPECT_EQ(canvas.At(20, 30), RGB(9, 9, 9));
  EXPECT_EQ(canvas.At(9, 10), RGB(9, 9, 9));
}

TEST(FrameDrawingTest, ClipOriginAndFrameKindsAreHonoured) {
  test::Canvas canvas(100, 100, RGB(9, 9, 9));
  SetViewportOrgEx(canvas.dc, 10, 20, nullptr);
  IntersectClipRect(canvas.dc, 0, 0, 40, 100);  // device 10..50 by 20..100
  cv::Mat grey(60, 80, CV_8UC1, cv::Scalar(128));
  ASSERT_TRUE(DrawFrameToDC(canvas.dc, RECT{-30, -30, 200, 200}, grey));
  SetViewportOrgEx(canvas.dc, 0, 0, nullptr);  // read back in device pixels
  SelectClipRgn(canvas.dc, nullptr);
  RECT ink = canvas.Ink(RGB(9, 9, 9));
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 20);
  EXPECT_EQ(ink.right, 50);
  EXPECT_EQ(ink.bottom, 100);
  EXPECT_EQ(canvas.At(30, 50), RGB(128, 128, 128));

  test::Canvas plain(40, 40, RGB(9, 9, 9));
  cv::Mat bgra(10, 10, CV_8UC4, cv::Scalar(10, 20, 30, 0));
  ASSERT_TRUE(DrawFrameToDC(plain.dc, RECT{0, 0, 40, 40}, bgra));
  EXPECT_EQ(plain.At(20, 20), RGB(30, 20, 10));

  cv::Mat frame = Quadrants({32, 24});
  EXPECT_FALSE(DrawFrameToDC(nullptr, RECT{0, 0, 10, 10}, frame));
  EXPECT_FALSE(DrawFrameToDC(plain.dc, RECT{0, 0, 0, 10}, frame));
  EXPECT_FALSE(DrawFrameToDC(plain.dc, RECT{10, 10, 0, 0}, frame));
  EXPECT_FALSE(DrawFrameToDC(plain.dc, RECT{0, 0, 10, 10}, cv::Mat()));
  EXPECT_FALSE(DrawFrameToDC(plain.dc, RECT{-2000000000, 0, 2000000000, 2000000000}, frame));
  EXPECT_FALSE(DrawFrameToDC(plain.dc, RECT{0, 0, 10, 10}, cv::Mat(4, 4, CV_32FC3)));
}

}  // namespace
}  // namespace kestu
