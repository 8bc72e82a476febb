#pragma once
// Reads the header of a Matroska file: the EBML header, the first segment's information, its
// tracks and the position of its first cluster. Cues, chapters, tags and attachments are checked
// for structure. Nothing here demultiplexes media.

#include "mediainfo/MatroskaTrackInfo.h"
#include "platform/base/Types.h"

#include <cstdint>

class CEkBufferedFile;
struct MatroskaReader;

// Flag bit 0: do not follow the SeekHead and do not read the end of the file.
inline constexpr unsigned kMatroskaAvoidSeeks = 1;

// The reader for a file attached to pFile (which the caller keeps), or null when the file is not
// an acceptable Matroska file. Seeks the file to 0 first; on success it is left at the first cluster.
MatroskaReader* OpenMatroskaReader(CEkBufferedFile* pFile, unsigned flags);
// Same, and the reason for a null result (at most 127 characters) in szError.
MatroskaReader* OpenMatroskaReader(CEkBufferedFile* pFile, unsigned flags, char (&szError)[128]);
int GetTrackCount(const MatroskaReader* pReader);
// The track record (owned by the reader), or null when the index is not below the track count.
const MatroskaTrackInfo* GetTrackInfo(const MatroskaReader* pReader, int index);
// Frees the reader; a null reader is ignored. The file stays open.
void CloseMatroskaReader(CEkBufferedFile* pFile, MatroskaReader* pReader);

// Segment facts for diagnostics and tests.
struct MatroskaSegmentInfo {
  uint64_t TimecodeScale;  // nanoseconds per timecode unit
  double Duration;         // nanoseconds; 0 when unknown
  int64_t FirstCluster;    // file position of the first cluster
  int64_t FirstTimecode;   // cluster timecode plus the first block's relative timecode; -1 when no block was read
  const char* WritingApp;  // texts cut to 1023 bytes
  const char* MuxingApp;
  const char* Title;
  int CuePoints;    // counts of what the structural checks walked
  int Chapters;
  int Tags;
  int Attachments;
};
void GetSegmentInfo(const MatroskaReader* pReader, MatroskaSegmentInfo* pInfo);
