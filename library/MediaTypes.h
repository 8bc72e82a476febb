#pragma once
// Which file names count as media files, and whether each is audio or video. The browser filters its
// listings with it, folder collection keeps only its files, and the movie player chooses its filters by the
// row a file matches.

#include "platform/base/Types.h"

inline constexpr DWORD kMediaKindAudio = 0;
inline constexpr DWORD kMediaKindVideo = 1;

struct MediaTypeRow {
  DWORD dwKind;      // kMediaKindAudio or kMediaKindVideo
  WCHAR szExt[10];   // the ending after the dot, upper case, such as "MP3" or "AVI.NED"
};

inline constexpr int kMediaTypeCount = 71;
extern const MediaTypeRow kMediaTypes[kMediaTypeCount];

// The row whose ending the file name has (without regard to case), or null. "song.mp3.ned" and "clip.avi.ms"
// match by their double endings; a name whose only ending is ".ned" or ".ms" matches nothing.
const MediaTypeRow* FindMediaType(const WCHAR* pszFileName);
