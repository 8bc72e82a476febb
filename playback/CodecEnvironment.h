#pragma once
// The registry environment that decides what the filter graph finds: first-run presets of the ffdshow and
// Xvid decoders, the registration of the WMV source filter beside the program, and hiding filter classes and
// the ffdshow decoder's own subtitles around one graph build.

#include "platform/base/Types.h"

inline constexpr int kSavedTextCapacity = 261;

// A class registration taken out of the registry by HideFilterClass and written back by RestoreFilterClass.
// Texts that were not there (or did not fit) are empty and are not written back.
struct SavedComClass {
  WCHAR szClassName[kSavedTextCapacity] = {};       // default value of CLSID\{class}
  WCHAR szServerPath[kSavedTextCapacity] = {};      // default value of its InprocServer32 subkey
  WCHAR szThreadingModel[kSavedTextCapacity] = {};  // "ThreadingModel" of that subkey
};

// Writes the decoder presets under HKEY_CURRENT_USER\Software\GNU unless that key already exists.
void ApplyCodecPresets();
// Registers "<program folder>\WmvSource.dll" as the WMV source filter unless both of its classes already
// point there (letter case aside).
void RegisterWmvSource();
// Saves the class's registration into record and removes its class key: 1 when done, 0 when the class is
// not registered (or a text of it is too long to keep), in which case nothing is removed. record starts empty.
int HideFilterClass(SavedComClass* record, const GUID& classId);
// Writes a hidden class back from its record; 1 when both keys were written.
int RestoreFilterClass(const SavedComClass& record, const GUID& classId);
// Turns the ffdshow decoder's subtitles off, keeping the old switch in *saved (0 when it had none): 1 when
// the decoder's settings exist, else 0 and nothing is done.
int SuspendDecoderSubtitles(DWORD* saved);
// Puts the switch back; 1 when the decoder's settings exist and it was written.
int RestoreDecoderSubtitles(DWORD saved);
