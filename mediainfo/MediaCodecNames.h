#pragma once
// Display names of codecs: Matroska codec ids and the audio format tags of AVI and WAV files.

#include "platform/base/Types.h"

enum class MediaKind { kNone, kVideo, kAudio };

// The first row of the codec table that the CodecID matches (exact, case-sensitive); kNone when
// no row does, with *ppName left unchanged.
MediaKind LookUpMatroskaCodec(const char* codecId, LPCWSTR* ppName);
// The display name of a WAVEFORMATEX format tag; empty for tags not in the table.
LPCWSTR AudioFormatTagName(WORD formatTag);
