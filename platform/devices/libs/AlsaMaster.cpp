/*
 * Drives one playback element of an ALSA mixer and converts between its raw range and percent.
 * Open has to succeed first: it leaves m_pElem and the raw range set, and the getters and setters
 * give up with nullopt or false while m_pElem is null. Mute uses the element's switch where there
 * is one; otherwise the lowest raw level stands in for it and the real level waits in
 * m_lLevelBeforeMute.
 */
#include "platform/devices/libs/AlsaMaster.h"

#include <alsa/asoundlib.h>

#include <cmath>

namespace kestu {

AlsaMaster::~AlsaMaster() {
  if (m_pMixer) snd_mixer_close(m_pMixer);
}

bool AlsaMaster::Open(const char* card) {
  // Without any sound card ALSA would print its own complaints; there is simply no master control then.
  int index = -1;
  if (snd_card_next(&index) < 0 || index < 0) return false;
  if (snd_mixer_open(&m_pMixer, 0) < 0) return false;
  if (snd_mixer_attach(m_pMixer, card) < 0 || snd_mixer_selem_register(m_pMixer, nullptr, nullptr) < 0 ||
      snd_mixer_load(m_pMixer) < 0) {
    snd_mixer_close(m_pMixer);
    m_pMixer = nullptr;
    return false;
  }
  for (const char* name : {"Master", "PCM"}) {
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, name);
    snd_mixer_elem_t* elem = snd_mixer_find_selem(m_pMixer, id);
    if (elem && snd_mixer_selem_has_playback_volume(elem)) {
      m_pElem = elem;
      break;
    }
  }
  // An empty range is refused because GetLevel divides by m_lMax - m_lMin.
  if (!m_pElem || snd_mixer_selem_get_playback_volume_range(m_pElem, &m_lMin, &m_lMax) < 0 || m_lMax <= m_lMin) {
    snd_mixer_close(m_pMixer);
    m_pMixer = nullptr;
    // The mixer owned the element, so the pointer must not outlive it.
    m_pElem = nullptr;
    return false;
  }
  m_bHasSwitch = snd_mixer_selem_has_playback_switch(m_pElem);
  return true;
}

// ALSA answers from cached values, so pending events are handled first to pick up changes made by
// other programs.
void AlsaMaster::Refresh() { snd_mixer_handle_events(m_pMixer); }

std::optional<float> AlsaMaster::GetLevel() {
  if (!m_pElem) return std::nullopt;
  Refresh();
  long raw = 0;
  // While soft-muted the element itself sits at m_lMin, so the saved level is reported instead.
  if (m_bSoftMuted) {
    raw = m_lLevelBeforeMute;
  } else if (snd_mixer_selem_get_playback_volume(m_pElem, SND_MIXER_SCHN_FRONT_LEFT, &raw) < 0) {
    return std::nullopt;
  }
  return 100.0f * static_cast<float>(raw - m_lMin) / static_cast<float>(m_lMax - m_lMin);
}

bool AlsaMaster::SetLevel(float percent) {
  if (!m_pElem) return false;
  // Rounds to a whole raw step: in a range of 0 to 87, 40 percent becomes 35 and reads back as
  // about 40.2.
  long raw = m_lMin + std::lround(percent / 100.0f * static_cast<float>(m_lMax - m_lMin));
  if (m_bSoftMuted) {
    m_lLevelBeforeMute = raw;  // takes effect when unmuted
    return true;
  }
  return snd_mixer_selem_set_playback_volume_all(m_pElem, raw) >= 0;
}

std::optional<bool> AlsaMaster::GetMuted() {
  if (!m_pElem) return std::nullopt;
  if (!m_bHasSwitch) return m_bSoftMuted;
  Refresh();
  int on = 1;
  if (snd_mixer_selem_get_playback_switch(m_pElem, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0) return std::nullopt;
  return on == 0;
}

bool AlsaMaster::SetMuted(bool muted) {
  if (!m_pElem) return false;
  if (m_bHasSwitch) return snd_mixer_selem_set_playback_switch_all(m_pElem, muted ? 0 : 1) >= 0;
  // A repeated soft mute must stop here, or it would save m_lMin as the level to restore.
  if (muted == m_bSoftMuted) return true;
  if (muted) {
    if (snd_mixer_selem_get_playback_volume(m_pElem, SND_MIXER_SCHN_FRONT_LEFT, &m_lLevelBeforeMute) < 0) return false;
    m_bSoftMuted = snd_mixer_selem_set_playback_volume_all(m_pElem, m_lMin) >= 0;
    return m_bSoftMuted;
  }
  m_bSoftMuted = false;
  return snd_mixer_selem_set_playback_volume_all(m_pElem, m_lLevelBeforeMute) >= 0;
}

}  // namespace kestu
