#pragma once
// A camera that is not there: a sensor with a fixed list of frame sizes that draws a moving test picture
// (colour bars, a scrolling gradient and the clock) whenever a frame is due at its frame rate. Frames are
// stamped with the layer's clock, so a test on the manual clock sees the same pictures every run.

#include "platform/camera/CameraSource.h"

#include <opencv2/core.hpp>

#include <map>
#include <vector>

namespace kestu {

class SimulatedSensor : public CameraSource {
 public:
  // sizes: the frame sizes it delivers (not empty). It starts at 640x480 when that is one of them.
  explicit SimulatedSensor(std::vector<cv::Size> sizes);

  bool set(int propId, double value) override;
  double get(int propId) const override;
  bool grab() override;
  bool retrieve(cv::Mat& image) override;
  unsigned MsUntilNextFrame() const override;

  // The sizes in [camera] sizes ("640x480,320x240"); 320x240, 640x480 and 1280x1024 when absent or unreadable.
  static std::vector<cv::Size> ConfiguredSizes();

 private:
  void Render();
  void PrepareHueRow();
  void DrawClockText(const char* text, cv::Point origin, double scale, int thickness, int ascent, int descent);

  struct Glyph {
    cv::Mat tile;     // the character white on black, its origin at (margin, margin + ascent)
    int advance = 0;  // width in font units at scale 1
  };

  std::vector<cv::Size> m_sizes;  // frame sizes the sensor can deliver
  cv::Size m_size;                // size it delivers now
  cv::Size m_requested;           // last width and height asked for; the size changes when they name a row
  double m_fps = 30.0;            // frame rate property, as last set
  cv::Mat m_hueRow;               // the gradient strip's row, twice over, made once per size
  cv::Mat m_frame;                // the grabbed frame, handed out by retrieve
  unsigned long m_frameCount = 0; // frames grabbed so far
  unsigned long long m_stampMs = 0;  // clock tick of the last grab
  bool m_grabbed = false;         // a frame was grabbed since the last size change
  double m_nextDueMs = 0;         // clock tick from which the next frame is ready (frame-rate cadence)
  std::map<char, Glyph> m_glyphs; // the clock's characters, drawn once per text scale
  double m_glyphScale = 0;        // the scale they were drawn at
};

}  // namespace kestu
