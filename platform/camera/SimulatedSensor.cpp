#include "platform/camera/SimulatedSensor.h"

#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/camera/CameraIo.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace kestu {
namespace {

const cv::Size kDefaultSizes[] = {{320, 240}, {640, 480}, {1280, 1024}};

// The classic eight bars, left to right: white, yellow, cyan, green, magenta, red, blue, black (BGR).
const cv::Scalar kBars[] = {{235, 235, 235}, {16, 235, 235}, {235, 235, 16}, {16, 235, 16},
                            {235, 16, 235},  {16, 16, 235},  {235, 16, 16},  {16, 16, 16}};

// Height of the colour bars; the gradient strip below them scrolls.
int BarsHeight(const cv::Size& size) { return size.height * 2 / 3; }

}  // namespace

SimulatedSensor::SimulatedSensor(std::vector<cv::Size> sizes) : m_sizes(std::move(sizes)) {
  if (m_sizes.empty()) m_sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));
  bool hasVga = std::find(m_sizes.begin(), m_sizes.end(), cv::Size(640, 480)) != m_sizes.end();
  m_size = hasVga ? cv::Size(640, 480) : m_sizes.front();
  m_requested = m_size;
}

std::vector<cv::Size> SimulatedSensor::ConfiguredSizes() {
  std::vector<cv::Size> sizes;
  std::stringstream list(PlatformConfigString("camera", "sizes"));
  std::string item;
  while (std::getline(list, item, ',')) {
    int width = 0, height = 0;
    char tail = 0;
    if (std::sscanf(item.c_str(), " %d x %d %c", &width, &height, &tail) == 2 && width > 0 && height > 0 &&
        width <= 8192 && height <= 8192)
      sizes.emplace_back(width, height);
  }
  if (sizes.empty()) sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));
  return sizes;
}

bool SimulatedSensor::set(int propId, double value) {
  switch (propId) {
    case kCapPropFrameWidth:
    case kCapPropFrameHeight: {
      if (!(value >= 1 && value <= 8192)) return false;
      int n = static_cast<int>(value);
      (propId == kCapPropFrameWidth ? m_requested.width : m_requested.height) = n;
      // Width and height arrive one at a time; the sensor switches once the pair names one of its sizes and
      // otherwise stays where it was, as a camera does with a size it cannot deliver.
      if (m_requested != m_size &&
          std::find(m_sizes.begin(), m_sizes.end(), m_requested) != m_sizes.end()) {
        m_size = m_requested;
        m_hueRow.release();
        m_grabbed = false;
      }
      return true;
    }
    case kCapPropFps:
      if (!(value > 0 && value <= 1000)) return false;
      m_fps = value;
      return true;
    default:
      return false;
  }
}

double SimulatedSensor::get(int propId) const {
  switch (propId) {
    case kCapPropPosMsec: return static_cast<double>(m_stampMs);
    case kCapPropPosFrames: return static_cast<double>(m_frameCount);
    case kCapPropFrameWidth: return m_size.width;
    case kCapPropFrameHeight: return m_size.height;
    case kCapPropFps: return m_fps;
    default: return 0;
  }
}

bool SimulatedSensor::grab() {
  // A sensor delivers at its frame rate however often it is asked: between two frames there is nothing new.
  const ULONGLONG now = GetTickCount64();
  const double period = 1000.0 / m_fps;
  if (m_grabbed && static_cast<double>(now) < m_nextDueMs) return false;
  // A fixed cadence keeps the average rate exact; a caller that fell behind restarts it instead of catching up.
  m_nextDueMs = m_grabbed ? m_nextDueMs + period : static_cast<double>(now) + period;
  if (m_nextDueMs <= static_cast<double>(now)) m_nextDueMs = static_cast<double>(now) + period;
  m_stampMs = now;
  // The sensor needs no module, but photographs and clips of its frames do: the second frame starts loading
  // it, well after the first screen and before the first shutter press. Not the first: the load holds the
  // dynamic loader's lock, and OpenCV's first scaling of a frame opens its plug-ins under the same lock.
  if (m_frameCount == 1) CameraIoLoaded();
  ++m_frameCount;
  Render();
  m_grabbed = true;
  return true;
}

unsigned SimulatedSensor::MsUntilNextFrame() const {
  if (!m_grabbed) return 0;
  const double now = static_cast<double>(GetTickCount64());
  return m_nextDueMs <= now ? 0 : static_cast<unsigned>(std::ceil(m_nextDueMs - now));
}

bool SimulatedSensor::retrieve(cv::Mat& image) {
  if (!m_grabbed) return false;
  image = m_frame;
  return true;
}

void SimulatedSensor::PrepareHueRow() {
  // Every row of the strip is the same: one row of hues, twice over so that a scrolled row is one copy.
  const int w = m_size.width;
  cv::Mat hues(1, w, CV_8UC3);
  for (int x = 0; x < w; ++x) hues.at<cv::Vec3b>(0, x) = cv::Vec3b(static_cast<uchar>(x * 180 / w), 255, 220);
  cv::cvtColor(hues, hues, cv::COLOR_HSV2BGR);
  cv::hconcat(hues, hues, m_hueRow);
}

void SimulatedSensor::Render() {
  if (m_hueRow.empty()) PrepareHueRow();
  const int w = m_size.width, h = m_size.height, bars = BarsHeight(m_size);
  // Each grab draws into the same pixels, as a capture does; a frame kept past the next grab is a clone.
  m_frame.create(m_size, CV_8UC3);
  for (int i = 0; i < 8; ++i) {
    int x0 = w * i / 8, x1 = w * (i + 1) / 8;
    m_frame(cv::Rect(x0, 0, x1 - x0, bars)).setTo(kBars[i]);
  }
  // The strip moves a few pixels per frame and with the clock, so every frame differs from the one before.
  int offset = static_cast<int>((m_frameCount * 4 + m_stampMs / 10) % static_cast<unsigned long long>(w));
  const cv::Mat row = m_hueRow(cv::Rect(offset, 0, w, 1));
  for (int y = bars; y < h; ++y) row.copyTo(m_frame(cv::Rect(0, y, w, 1)));

  unsigned long long t = m_stampMs;
  char clock[64];
  std::snprintf(clock, sizeof clock, "%02llu:%02llu:%02llu.%03llu  #%lu", t / 3600000 % 24, t / 60000 % 60,
                t / 1000 % 60, t % 1000, m_frameCount);
  double scale = h / 480.0;
  int thickness = std::max(1, static_cast<int>(2 * scale));
  int baseline = 0;
  cv::Size text = cv::getTextSize(clock, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseline);
  // A fifth of the way down: below the title band that covers the picture's top in the normal view.
  cv::Point origin(std::max(2, w / 40), h / 5 + text.height);
  cv::rectangle(m_frame, cv::Rect(origin.x - 4, origin.y - text.height - 4, text.width + 8, text.height + baseline + 8),
                cv::Scalar(0, 0, 0), cv::FILLED);
  DrawClockText(clock, origin, scale, thickness, text.height, baseline);
}

// Anti-aliased putText cost more than the rest of a frame, so each character is drawn once per scale and
// copied after. Characters land at whole pixels, as putText puts them at scale 1 (the VGA row: the same
// pixels); at other scales a character may sit half a pixel from where putText would. The copy takes the
// brighter pixel, so a stroke reaching into a neighbour's cell keeps both, as drawing over black does.
void SimulatedSensor::DrawClockText(const char* text, cv::Point origin, double scale, int thickness, int ascent,
                                    int descent) {
  if (scale != m_glyphScale) {
    m_glyphs.clear();
    m_glyphScale = scale;
  }
  const int margin = thickness + 2;
  // putText's own fixed point: 16 bits of fraction.
  const long long unit = std::llround(scale * 65536);
  long long x = 0;
  const cv::Rect frame(0, 0, m_frame.cols, m_frame.rows);
  for (const char* c = text; *c; ++c) {
    const std::string one(1, *c);
    Glyph& glyph = m_glyphs[*c];
    if (glyph.tile.empty()) {
      glyph.advance = cv::getTextSize(one, cv::FONT_HERSHEY_SIMPLEX, 1.0, 0, nullptr).width;
      glyph.tile = cv::Mat::zeros(ascent + descent + 2 * margin,
                                  static_cast<int>(std::ceil(glyph.advance * scale)) + thickness + 2 * margin, CV_8UC3);
      cv::putText(glyph.tile, one, cv::Point(margin, margin + ascent), cv::FONT_HERSHEY_SIMPLEX, scale,
                  cv::Scalar(255, 255, 255), thickness, cv::LINE_AA);
    }
    const cv::Rect place(origin.x + static_cast<int>((x + 32768) >> 16) - margin, origin.y - ascent - margin,
                         glyph.tile.cols, glyph.tile.rows);
    const cv::Rect inside = place & frame;
    if (!inside.empty()) {
      cv::Mat into = m_frame(inside);
      cv::max(into, glyph.tile(inside - place.tl()), into);
    }
    x += glyph.advance * unit;
  }
}

}  // namespace kestu
