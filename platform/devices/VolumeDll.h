#pragma once
// The device's volume library ("VolumeDll.dll", here libVolumeDll.so), linked by the program.
// Levels are on the library's own scale, 0 to GetMaxVolume(); the master volume is the ALSA master control
// when there is one ([devices] volume = alsa), otherwise a level the library keeps itself.

#define KESTU_VOLUME_API extern "C" __attribute__((visibility("default")))

// The largest master-volume level.
KESTU_VOLUME_API float GetMaxVolume();
KESTU_VOLUME_API float GetMasterVolume();
// Sets the master volume (clamped to 0 ... max); returns the level now set.
KESTU_VOLUME_API float SetMasterVolume(float level);
// 1 when muted, else 0.
KESTU_VOLUME_API int GetMute();
// Mutes (non-zero) or unmutes (0); returns 1 when the state was set.
KESTU_VOLUME_API int SetMute(int mute);
// A playback level 0 ... max as the media graph's audio volume: hundredths of a decibel, 0 full, -10000 silent.
KESTU_VOLUME_API float GetDShowVolume(float level);
