#pragma once
// The state of an open Matroska header reader and the parser that fills it. Internal to
// MatroskaReader.cpp and its helpers; callers use the functions of MatroskaReader.h.

#include "mediainfo/EbmlStream.h"
#include "mediainfo/MatroskaTrackInfo.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

// Bits of MatroskaReader::m_uFound.
inline constexpr unsigned kFoundInfo = 1;
inline constexpr unsigned kFoundCluster = 2;
inline constexpr unsigned kFoundTracks = 4;
inline constexpr unsigned kFoundRequired = kFoundInfo | kFoundCluster | kFoundTracks;
inline constexpr unsigned kFoundCues = 8;
inline constexpr unsigned kFoundChapters = 16;
inline constexpr unsigned kFoundTags = 32;
inline constexpr unsigned kFoundAttachments = 64;

struct MatroskaReader {
  static constexpr int kMaxTracks = 32;
  static constexpr int kTextCapacity = 1024;  // 1023 bytes and the terminator

  unsigned m_uFlags = 0;      // kMatroskaAvoidSeeks
  bool m_bError = false;      // the open failed
  char m_szError[128] = {};   // message of the failure

  int64_t m_iSegmentStart = 0;  // position of the segment's first child
  int64_t m_iSegmentEnd = 0;    // end of the segment; far beyond the file when its size is unknown

  // Positions of the segment's top-level elements (-1 when not known).
  int64_t m_iSeekHeadPos = -1;
  int64_t m_iInfoPos = -1;
  int64_t m_iTracksPos = -1;
  int64_t m_iClusterPos = -1;
  int64_t m_iCuesPos = -1;
  int64_t m_iChaptersPos = -1;
  int64_t m_iTagsPos = -1;
  int64_t m_iAttachmentsPos = -1;
  unsigned m_uFound = 0;  // kFound* bits: the elements parsed (a Cluster: met)

  // Segment information.
  uint64_t m_uTimecodeScale = 1000000;  // ns per timecode unit
  double m_dDuration = 0;               // ns
  int64_t m_iDateUTC = 0;               // ns since 2001-01-01
  uint8_t m_segmentUID[16] = {};
  uint8_t m_prevUID[16] = {};
  uint8_t m_nextUID[16] = {};
  std::string m_strTitle;
  std::string m_strMuxingApp;
  std::string m_strWritingApp;
  std::string m_strSegmentFilename;
  std::string m_strPrevFilename;
  std::string m_strNextFilename;

  std::vector<MatroskaTrackInfo> m_tracks;  // at most kMaxTracks, file order
  int64_t m_iFirstTimecode = -1;            // of the first block of the first cluster

  // What the structural checks of cues, chapters, tags and attachments keep.
  int m_iCuePoints = 0;
  uint64_t m_uLastCueTime = 0;        // timecode of the last cue point
  uint64_t m_uLastCueCluster = 0;     // its cluster, relative to the segment start
  std::bitset<256> m_cueTracks;       // track numbers the cue points name
  int64_t m_iBadCueTrack = -1;        // a named track number that cannot exist (above 255 or 0)
  int m_iChapters = 0;                // chapter atoms
  int m_iTags = 0;                    // Tag elements
  int m_iAttachments = 0;             // attached files
};

class MatroskaParser {
 public:
  MatroskaParser(CEkBufferedFile& file, MatroskaReader& reader) : m_s(file), m_r(reader) {}

  // Fills the reader; false with the reader's error text set when the file is not acceptable.
  bool Open();
  const char* Error() const { return m_s.Error(); }

 private:
  bool ParseEbmlHeader(int64_t end);
  bool FindSegment();
  bool WalkSegment();
  bool ParseTopLevel(uint32_t id, int64_t position, int64_t end);
  bool ParseOnce(unsigned bit, int64_t& slot, int64_t position, int64_t end, bool (MatroskaParser::*parse)(int64_t));
  bool ParseSeekHeads(int64_t end);
  bool ParseSeekHead(int64_t end, int64_t& nextSeekHead);
  bool ParseRecorded();
  bool ParseAt(int64_t position, uint32_t expectedId);
  bool ParseSegmentInfo(int64_t end);
  bool ParseUid(uint64_t size, uint8_t (&uid)[16], const char* name);
  bool ParseFirstCluster(int64_t end);
  bool ParseFirstBlock(uint64_t size);

  // Tracks (MatroskaParserTracks.cpp).
  bool ParseTracks(int64_t end);
  bool ParseTrackEntry(int64_t end, MatroskaTrackInfo& track);
  bool ParseVideo(int64_t end, MatroskaTrackInfo& track);
  bool ParseAudio(int64_t end, MatroskaTrackInfo& track, bool& haveFreq, bool& haveChannels);
  bool ParseContentEncodings(int64_t end, MatroskaTrackInfo& track);

  // Cues, chapters, tags, attachments (MatroskaParserMeta.cpp).
  bool ParseCues(int64_t end);
  bool ParseCuePoint(int64_t end);
  bool ParseChapters(int64_t end);
  bool ParseTags(int64_t end);
  bool ParseAttachments(int64_t end);
  bool CheckCueTracks();
  // Walks a container by the known element types; counts elements with the id countId.
  bool Validate(int64_t end, int depth, uint32_t countId, int& count);

  EbmlStream m_s;
  MatroskaReader& m_r;
  int m_iSeekHeads = 0;  // SeekHeads read, bounded so a chain cannot loop
};
