/*
 * Reads the header elements of a Matroska file into m_r and leaves the cursor at the first
 * cluster. Open checks the EBML header, finds the segment and walks its children; a SeekHead met
 * on the way can give the positions of the others, which are then parsed by jumping to them. Both
 * routes meet in ParseTopLevel and ParseOnce, where the bits of m_r.m_uFound keep an element from
 * being parsed twice. A negative position in m_r means not known yet. Failures travel up as false,
 * with their message kept in m_s.
 */
#include "mediainfo/MatroskaParser.h"

#include "mediainfo/MatroskaIds.h"

#include <cstring>

namespace {

constexpr int kMaxSeekHeads = 16;  // a longer chain of SeekHeads is treated as a loop
constexpr uint64_t kMaxDocTypeReadVersion = 4;

}  // namespace

bool MatroskaParser::Open() {
  m_s.SeekTo(0);
  if (m_s.AtEnd()) return m_s.Fail("Unexpected EOF at start of file");
  uint32_t id;
  uint64_t size;
  int64_t end;
  if (!m_s.ReadId(id)) return false;
  if (id != kIdEbml) return m_s.Fail("First element in file is not EBML");
  if (!m_s.ReadSize(size)) return false;
  // Counted from behind the size field: an id at 0 to 3 and the size byte 0xA3 at 4 give 5 + 35 =
  // 40.
  end = m_s.Position() + static_cast<int64_t>(size > (uint64_t{1} << 56) ? (uint64_t{1} << 56) : size);
  if (!ParseEbmlHeader(end)) return false;
  // A child whose size runs past the header would leave the cursor beyond its end.
  m_s.SeekTo(end);
  if (!FindSegment() || !WalkSegment()) return false;
  // The walk also succeeds when the file simply runs out, so what it found has to be checked here.
  if (!(m_r.m_uFound & kFoundInfo)) return m_s.Fail("Couldn't find SegmentInfo");
  if (!(m_r.m_uFound & kFoundTracks)) return m_s.Fail("Couldn't find Tracks");
  if (!(m_r.m_uFound & kFoundCluster)) return m_s.Fail("Couldn't find any Clusters");
  if (!CheckCueTracks()) return false;
  // This is where the cluster's id starts, not its data, so the next read meets the whole element
  // header.
  m_s.SeekTo(m_r.m_iClusterPos);
  return true;
}

bool MatroskaParser::ParseEbmlHeader(int64_t end) {
  // Stands when the header has no DocType element, so such a file is accepted.
  std::string docType = "matroska";
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    uint64_t value = 0;
    switch (id) {
      case kIdEbmlReadVersion:
        if (!m_s.ReadUInt(size, value)) return false;
        if (value > 1) return m_s.Fail("File requires version %d EBML parser", static_cast<int>(value));
        break;
      case kIdEbmlMaxIdLength:
        // Four bytes is the longest id ReadId decodes, and eight, checked below, the longest size
        // or integer.
        if (!m_s.ReadUInt(size, value)) return false;
        if (value > 4) return m_s.Fail("File has identifiers longer than %d", static_cast<int>(value));
        break;
      case kIdEbmlMaxSizeLength:
        if (!m_s.ReadUInt(size, value)) return false;
        if (value > 8) return m_s.Fail("File has integers longer than %d", static_cast<int>(value));
        break;
      case kIdDocType:
        // The read stops at a zero byte, so a zero-padded "matroska" still matches; a text cut at
        // 31 characters cannot.
        if (!m_s.ReadString(size, docType, 32)) return false;
        if (docType != "matroska") return m_s.Fail("Unsupported DocType: %s", docType.c_str());
        break;
      case kIdDocTypeReadVersion:
        if (!m_s.ReadUInt(size, value)) return false;
        // Every current muxer writes read version 2 (SimpleBlock); the header layout read here is
        // the same up to version 4.
        if (value > kMaxDocTypeReadVersion)
          return m_s.Fail("File requires version %d Matroska parser", static_cast<int>(value));
        break;
      case kIdEbmlVersion:
      case kIdDocTypeVersion:
        if (!m_s.ReadUInt(size, value)) return false;
        break;
      default:
        if (!m_s.Skip(size)) return false;
    }
  }
  // The loop ends on a failure as well as at the container's end; this tells them apart.
  return !m_s.Failed();
}

bool MatroskaParser::FindSegment() {
  for (;;) {
    if (m_s.AtEnd()) return m_s.Fail("No segments found in the file");
    uint32_t id;
    uint64_t size;
    int64_t end;
    // The segment may have an unknown size; its end is then far beyond the file, and the end of
    // the file stops the walk.
    if (!m_s.ReadHeader(id, size, end, true)) return false;
    if (id == kIdSegment) {
      // The start of the segment's data is the base of all SeekHead positions.
      m_r.m_iSegmentStart = m_s.Position();
      m_r.m_iSegmentEnd = end;
      return true;
    }
    // Without a size there is no telling where the next element starts.
    if (size == EbmlStream::kUnknownSize) return m_s.Fail("Unspecified element size is not supported here.");
    m_s.SeekTo(end);
  }
}

// Children of the segment in file order, until the information, the tracks and the first cluster
// are known. A segment cut short by the end of the file simply ends there.
bool MatroskaParser::WalkSegment() {
  while (m_s.Position() < m_r.m_iSegmentEnd && !m_s.AtEnd()) {
    // Taken before the header is read, since recorded positions point at an element's id.
    int64_t position = m_s.Position();
    uint32_t id;
    uint64_t size;
    int64_t end;
    if (!m_s.ReadHeader(id, size, end)) return false;
    // With bit 0 of m_uFlags set, a SeekHead goes to ParseTopLevel, which ignores it, and
    // everything is found by walking.
    if (id == kIdSeekHead && !(m_r.m_uFlags & 1)) {
      if (m_r.m_iSeekHeadPos < 0) m_r.m_iSeekHeadPos = position;
      if (!ParseSeekHeads(end)) return false;
      // Jumping needs all four positions. If one is missing, the walk goes on and the positions
      // known so far stay recorded.
      if (m_r.m_iInfoPos >= 0 && m_r.m_iTracksPos >= 0 && m_r.m_iCuesPos >= 0 && m_r.m_iClusterPos >= 0) {
        if (!ParseRecorded()) return false;
        if ((m_r.m_uFound & kFoundRequired) == kFoundRequired) return true;
        // A SeekHead that pointed somewhere wrong: go on walking as if it had not been there.
      }
    } else if (!ParseTopLevel(id, position, end)) {
      return false;
    }
    // Parsers may stop early, as ParseFirstCluster does after one block, or run past a damaged
    // child; the walk continues from the element's own end either way.
    m_s.SeekTo(end);
    if ((m_r.m_uFound & kFoundRequired) == kFoundRequired) break;
  }
  return !m_s.Failed();
}

// One top-level element whose header has just been read; later copies of a parsed element are skipped.
bool MatroskaParser::ParseTopLevel(uint32_t id, int64_t position, int64_t end) {
  switch (id) {
    case kIdInfo: return ParseOnce(kFoundInfo, m_r.m_iInfoPos, position, end, &MatroskaParser::ParseSegmentInfo);
    case kIdTracks: return ParseOnce(kFoundTracks, m_r.m_iTracksPos, position, end, &MatroskaParser::ParseTracks);
    case kIdCluster: return ParseOnce(kFoundCluster, m_r.m_iClusterPos, position, end, &MatroskaParser::ParseFirstCluster);
    case kIdCues: return ParseOnce(kFoundCues, m_r.m_iCuesPos, position, end, &MatroskaParser::ParseCues);
    case kIdChapters: return ParseOnce(kFoundChapters, m_r.m_iChaptersPos, position, end, &MatroskaParser::ParseChapters);
    case kIdTags: return ParseOnce(kFoundTags, m_r.m_iTagsPos, position, end, &MatroskaParser::ParseTags);
    case kIdAttachments:
      return ParseOnce(kFoundAttachments, m_r.m_iAttachmentsPos, position, end, &MatroskaParser::ParseAttachments);
    // Nothing is read here; the caller moves the cursor on.
    default: return true;
  }
}

bool MatroskaParser::ParseOnce(unsigned bit, int64_t& slot, int64_t position, int64_t end,
                               bool (MatroskaParser::*parse)(int64_t)) {
  // The bit is set before parsing and the slot takes the position where the element was really
  // met, replacing one a SeekHead may have given. A second copy returns true with its data unread,
  // so callers must not rely on the cursor afterwards.
  if (m_r.m_uFound & bit) return true;
  slot = position;
  m_r.m_uFound |= bit;
  return (this->*parse)(end);
}

// The SeekHead at the cursor and the chain of SeekHeads it points to; the cursor returns to end.
bool MatroskaParser::ParseSeekHeads(int64_t end) {
  // end is overwritten for each SeekHead in the chain, so the first one is kept for the way back.
  int64_t resume = end;
  for (;;) {
    // The count is a member and runs on across calls, so SeekHeads met by the walk and those
    // reached by pointers share the limit. A SeekHead that points to itself therefore fails
    // instead of looping forever.
    if (++m_iSeekHeads > kMaxSeekHeads) return m_s.Fail("SeekHead contains more than one SeekHead pointer");
    int64_t next = -1;
    if (!ParseSeekHead(end, next)) return false;
    // No pointer, or one past the end of a cut file, ends the chain without failing.
    if (next < 0 || next >= m_s.FileSize()) break;
    m_s.SeekTo(next);
    uint32_t id;
    uint64_t size;
    if (!m_s.ReadHeader(id, size, end)) return false;
    if (id != kIdSeekHead) break;
  }
  m_s.SeekTo(resume);
  return true;
}

bool MatroskaParser::ParseSeekHead(int64_t end, int64_t& nextSeekHead) {
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t entryEnd;
    if (!m_s.ReadHeader(id, size, entryEnd)) return false;
    if (id != kIdSeek) {
      if (!m_s.Skip(size)) return false;
      continue;
    }
    // An entry without an id matches no case below and is ignored; one without a position fails.
    uint32_t seekId = 0;
    int64_t seekPos = -1;
    while (m_s.InContainer(entryEnd)) {
      uint32_t child;
      uint64_t childSize;
      int64_t childEnd;
      if (!m_s.ReadHeader(child, childSize, childEnd)) return false;
      if (child == kIdSeekId) {
        if (childSize > 4) return m_s.Fail("Invalid ID size in parseSeekEntry: %d\n", static_cast<int>(childSize));
        uint64_t value;
        if (!m_s.ReadUInt(childSize, value)) return false;
        // The stored id includes its marker bits: the bytes 15 49 A9 66 become 0x1549A966, which
        // is kIdInfo. Four bytes at most, so the cast loses nothing.
        seekId = static_cast<uint32_t>(value);
      } else if (child == kIdSeekPosition) {
        uint64_t value;
        if (!m_s.ReadUInt(childSize, value)) return false;
        // The cap keeps the position from turning negative in the cast and the sum below from
        // overflowing.
        seekPos = value < (uint64_t{1} << 56) ? static_cast<int64_t>(value) : (int64_t{1} << 56);
      } else if (!m_s.Skip(childSize)) {
        return false;
      }
    }
    if (m_s.Failed()) return false;
    if (seekPos < 0) return m_s.Fail("Invalid element position in parseSeekEntry");
    // With segment data starting at 48, a stored 4100 means file position 4148.
    int64_t position = m_r.m_iSegmentStart + seekPos;
    switch (seekId) {
      case kIdInfo: m_r.m_iInfoPos = position; break;
      case kIdTracks: m_r.m_iTracksPos = position; break;
      case kIdCues: m_r.m_iCuesPos = position; break;
      case kIdChapters: m_r.m_iChaptersPos = position; break;
      case kIdTags: m_r.m_iTagsPos = position; break;
      case kIdAttachments: m_r.m_iAttachmentsPos = position; break;
      case kIdCluster:
        // Only the first cluster matters, so a known position stays; for the elements above, a
        // later entry replaces an earlier one.
        if (m_r.m_iClusterPos < 0) m_r.m_iClusterPos = position;
        break;
      case kIdSeekHead:
        // A chain can follow just one pointer from each SeekHead.
        if (nextSeekHead >= 0) return m_s.Fail("SeekHead contains more than one SeekHead pointer");
        nextSeekHead = position;
        break;
      default: break;
    }
  }
  return !m_s.Failed();
}

// Parses the elements the SeekHead named that were not parsed yet, then returns to the walk.
bool MatroskaParser::ParseRecorded() {
  int64_t resume = m_s.Position();
  // Sets a fixed parsing order, tracks before cues and the cluster last, whatever the order in the
  // file. Elements already parsed are passed over by ParseOnce.
  const struct {
    uint32_t id;
    int64_t position;
  } order[] = {
      {kIdInfo, m_r.m_iInfoPos},       {kIdTracks, m_r.m_iTracksPos}, {kIdCues, m_r.m_iCuesPos},
      {kIdChapters, m_r.m_iChaptersPos}, {kIdTags, m_r.m_iTagsPos},   {kIdAttachments, m_r.m_iAttachmentsPos},
      {kIdCluster, m_r.m_iClusterPos},
  };
  for (const auto& element : order)
    if (element.position >= 0 && !ParseAt(element.position, element.id)) return false;
  m_s.SeekTo(resume);
  return true;
}

// An element at a position the SeekHead gave; a position past the end of the file (a cut file) or
// one that holds another element is ignored.
bool MatroskaParser::ParseAt(int64_t position, uint32_t expectedId) {
  if (position >= m_s.FileSize()) return true;
  m_s.SeekTo(position);
  uint32_t id;
  uint64_t size;
  int64_t end;
  // Peeking matters here: a failed ReadId would stick in m_s and make every later read fail,
  // although a wrong position is tolerated.
  if (!m_s.PeekId(id) || id != expectedId) return true;
  if (!m_s.ReadId(id) || !m_s.ReadSize(size)) return false;
  end = m_s.Position() + static_cast<int64_t>(size > (uint64_t{1} << 56) ? (uint64_t{1} << 56) : size);
  return ParseTopLevel(id, position, end);
}

bool MatroskaParser::ParseUid(uint64_t size, uint8_t (&uid)[16], const char* name) {
  if (size != 16) return m_s.Fail("%s size is not %d bytes", name, 16);
  std::string bytes;
  // Read into a temporary first, so uid stays unchanged if the file ends too soon.
  if (!m_s.ReadBytes(size, bytes)) return false;
  std::memcpy(uid, bytes.data(), 16);
  return true;
}

bool MatroskaParser::ParseSegmentInfo(int64_t end) {
  // Held back until the loop ends, because the timecode scale may come after the duration.
  double duration = 0;
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    uint64_t value = 0;
    bool ok = true;
    switch (id) {
      case kIdTimecodeScale:
        ok = m_s.ReadUInt(size, value);
        // A zero scale would turn every time in the file into zero.
        if (ok && value == 0) return m_s.Fail("Segment timecode scale is zero");
        m_r.m_uTimecodeScale = value;
        break;
      case kIdDuration: ok = m_s.ReadFloat(size, duration); break;
      case kIdDateUTC: {
        int64_t date = 0;
        ok = m_s.ReadSInt(size, date);
        m_r.m_iDateUTC = date;
        break;
      }
      case kIdSegmentUID: ok = ParseUid(size, m_r.m_segmentUID, "SegmentUID"); break;
      case kIdPrevUID: ok = ParseUid(size, m_r.m_prevUID, "PrevUID"); break;
      case kIdNextUID: ok = ParseUid(size, m_r.m_nextUID, "NextUID"); break;
      case kIdTitle: ok = m_s.ReadString(size, m_r.m_strTitle, MatroskaReader::kTextCapacity); break;
      case kIdMuxingApp: ok = m_s.ReadString(size, m_r.m_strMuxingApp, MatroskaReader::kTextCapacity); break;
      case kIdWritingApp: ok = m_s.ReadString(size, m_r.m_strWritingApp, MatroskaReader::kTextCapacity); break;
      case kIdSegmentFilename:
        ok = m_s.ReadString(size, m_r.m_strSegmentFilename, MatroskaReader::kTextCapacity);
        break;
      case kIdPrevFilename: ok = m_s.ReadString(size, m_r.m_strPrevFilename, MatroskaReader::kTextCapacity); break;
      case kIdNextFilename: ok = m_s.ReadString(size, m_r.m_strNextFilename, MatroskaReader::kTextCapacity); break;
      default: ok = m_s.Skip(size);
    }
    if (!ok) return false;
  }
  if (m_s.Failed()) return false;
  // The scale is in nanoseconds per unit: a duration of 5000 with a scale of 1000000 gives 5e9, or
  // 5 seconds. Without a Duration element the result is 0.
  m_r.m_dDuration = duration * static_cast<double>(m_r.m_uTimecodeScale);
  return true;
}

// Reads the first cluster up to its first block to learn the first timecode.
bool MatroskaParser::ParseFirstCluster(int64_t end) {
  // Stays 0 if a block comes before the cluster's timecode.
  uint64_t clusterTime = 0;
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    if (id == kIdTimecode) {
      if (!m_s.ReadUInt(size, clusterTime)) return false;
    } else if (id == kIdSimpleBlock || id == kIdBlockGroup) {
      // childEnd is overwritten by the group's children, so the group's own end is kept here.
      int64_t blockEnd = childEnd;
      if (id == kIdBlockGroup) {
        // The Block inside the group.
        bool found = false;
        while (!found && m_s.InContainer(blockEnd)) {
          uint32_t child;
          // Overwrites size too, so that ParseFirstBlock gets the size of the Block and not of the
          // group.
          if (!m_s.ReadHeader(child, size, childEnd)) return false;
          if (child == kIdBlock) found = true;
          else if (!m_s.Skip(size)) return false;
        }
        if (m_s.Failed()) return false;
        // A group without a Block has been read to its end, so the next child of the cluster
        // follows.
        if (!found) continue;
      }
      int64_t relative;
      if (!ParseFirstBlock(size)) return false;
      relative = m_r.m_iFirstTimecode;
      // A cluster at 12000 with a first block at -40 gives 11960.
      m_r.m_iFirstTimecode = static_cast<int64_t>(clusterTime) + relative;
      return true;
    } else if (!m_s.Skip(size)) {
      return false;
    }
  }
  // A cluster without blocks is accepted and leaves m_iFirstTimecode as it was.
  return !m_s.Failed();
}

// A block starts with its track number (EBML integer) and a signed 16-bit timecode relative to the
// cluster; m_iFirstTimecode takes the relative value for the caller to add the cluster's.
bool MatroskaParser::ParseFirstBlock(uint64_t size) {
  uint64_t track;
  int64_t start = m_s.Position();
  // The track number is coded like a size, so ReadSize serves for it. It is read only to get past
  // it, and the all-ones value is let through.
  if (!m_s.ReadSize(track, true)) return false;
  uint64_t used = static_cast<uint64_t>(m_s.Position() - start);
  // The two timecode bytes must fit in the block: after a one-byte track number, size must be at
  // least 3.
  if (size < used + 2) return m_s.Fail("Block is too short");
  int64_t relative;
  if (!m_s.ReadSInt(2, relative)) return false;
  m_r.m_iFirstTimecode = relative;
  return true;
}
