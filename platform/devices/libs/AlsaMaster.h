#pragma once
// The sound card's master playback control through the ALSA mixer, on a 0 ... 100 scale.

#include <optional>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace kestu {

class AlsaMaster {
 public:
  AlsaMaster() = default;
  ~AlsaMaster();
  AlsaMaster(const AlsaMaster&) = delete;
  AlsaMaster& operator=(const AlsaMaster&) = delete;

  // Opens the mixer of the card ("default") and finds "Master" (else "PCM"); false when there is none.
  bool Open(const char* card);
  std::optional<float> GetLevel();
  bool SetLevel(float percent);
  std::optional<bool> GetMuted();
  bool SetMuted(bool muted);

 private:
  void Refresh();

  _snd_mixer* m_pMixer = nullptr;      // open mixer; null until Open succeeds
  _snd_mixer_elem* m_pElem = nullptr;  // the master element, owned by the mixer
  long m_lMin = 0;                     // raw playback range of the element
  long m_lMax = 0;
  bool m_bHasSwitch = false;           // the element has a playback switch (mute)
  bool m_bSoftMuted = false;           // mute emulated by the lowest level when there is no switch
  long m_lLevelBeforeMute = 0;         // raw level to restore after an emulated mute
};

}  // namespace kestu
