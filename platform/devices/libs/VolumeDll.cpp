// The device's volume library: the master volume on a 0 ... 100 scale, and the media graph's volume curve.
#include "platform/devices/VolumeDll.h"

#include "platform/base/PlatformConfig.h"
#include "platform/devices/libs/AlsaMaster.h"

#include <cmath>
#include <mutex>

namespace {

constexpr float kMaxLevel = 100.0f;
constexpr float kSilent = -10000.0f;  // hundredths of a decibel: the graph's silence

// Which master the library drives, chosen on first use for the life of the process.
struct VolumeState {
  bool chosen = false;              // backend decided
  bool useAlsa = false;             // the ALSA master control answers
  kestu::AlsaMaster alsa;           // used when useAlsa
  float simulatedLevel = kMaxLevel;  // master level when there is no ALSA control
  bool simulatedMute = false;       // mute state when there is no ALSA control
};

std::mutex g_lock;  // guards g_state
VolumeState g_state;

VolumeState& Chosen() {
  if (!g_state.chosen) {
    g_state.chosen = true;
    std::string mode = kestu::PlatformConfigString("devices", "volume", "alsa");
    std::string card = kestu::PlatformConfigString("devices", "volume_card", "default");
    g_state.useAlsa = mode == "alsa" && g_state.alsa.Open(card.c_str());
  }
  return g_state;
}

float Clamp(float level) {
  if (std::isnan(level) || level < 0.0f) return 0.0f;
  return level > kMaxLevel ? kMaxLevel : level;
}

}  // namespace

float GetMaxVolume() { return kMaxLevel; }

float GetMasterVolume() {
  std::lock_guard<std::mutex> lock(g_lock);
  VolumeState& s = Chosen();
  if (s.useAlsa) return Clamp(s.alsa.GetLevel().value_or(0.0f));
  return s.simulatedLevel;
}

float SetMasterVolume(float level) {
  std::lock_guard<std::mutex> lock(g_lock);
  VolumeState& s = Chosen();
  float wanted = Clamp(level);
  if (s.useAlsa) {
    s.alsa.SetLevel(wanted);
    return Clamp(s.alsa.GetLevel().value_or(wanted));
  }
  s.simulatedLevel = wanted;
  return wanted;
}

int GetMute() {
  std::lock_guard<std::mutex> lock(g_lock);
  VolumeState& s = Chosen();
  if (s.useAlsa) return s.alsa.GetMuted().value_or(false) ? 1 : 0;
  return s.simulatedMute ? 1 : 0;
}

int SetMute(int mute) {
  std::lock_guard<std::mutex> lock(g_lock);
  VolumeState& s = Chosen();
  if (s.useAlsa) return s.alsa.SetMuted(mute != 0) ? 1 : 0;
  s.simulatedMute = mute != 0;
  return 1;
}

float GetDShowVolume(float level) {
  // The ear hears loudness roughly as the logarithm of power, so a linear slider needs a curve. The amplitude
  // follows the cube of the slider's fraction (-18 dB at half way, -60 dB at a tenth), which sounds even from
  // one step to the next; the bottom end is cut at the graph's silence.
  if (std::isnan(level) || level <= 0.0f) return kSilent;
  float fraction = level / kMaxLevel;
  if (fraction >= 1.0f) return 0.0f;
  float hundredthsDb = 6000.0f * std::log10(fraction);
  return hundredthsDb < kSilent ? kSilent : hundredthsDb;
}
