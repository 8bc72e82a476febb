// Cues, chapters, tags and attachments: walked for structure when met, with only counts and the
// last cue point kept. A broken one makes the whole open fail.
#include "mediainfo/MatroskaIds.h"
#include "mediainfo/MatroskaParser.h"

namespace {

// Counted from 0 at the contents of Chapters, Tags or Attachments, so 16 masters may be nested
// below one of them and the 17th fails. The bound also limits how deep Validate recurses on a
// file's say-so.
constexpr int kMaxDepth = 16;  // deeper nesting (chapter atoms, simple tags) is treated as broken

enum Kind : char { kMaster = 'm', kUInt = 'u', kFloat = 'f', kText = 's', kBinary = 'b' };

struct Field {
  uint32_t id;
  Kind kind;
};

// The element types below Cues, Chapters, Tags and Attachments; unknown ids are skipped.
constexpr Field kFields[] = {
    // Cues
    {0xBB, kMaster}, {0xB3, kUInt}, {0xB7, kMaster}, {0xF7, kUInt}, {0xF1, kUInt}, {0xF0, kUInt},
    {0xB2, kUInt}, {0x5378, kUInt}, {0xEA, kUInt}, {0xDB, kMaster}, {0x96, kUInt},
    // Chapters
    {0x45B9, kMaster}, {0x45BC, kUInt}, {0x45BD, kUInt}, {0x45DB, kUInt}, {0x45DD, kUInt},
    {0xB6, kMaster}, {0x73C4, kUInt}, {0x5654, kText}, {0x91, kUInt}, {0x92, kUInt}, {0x98, kUInt},
    {0x4598, kUInt}, {0x6E67, kBinary}, {0x6EBC, kUInt}, {0x63C3, kUInt}, {0x8F, kMaster},
    {0x89, kUInt}, {0x80, kMaster}, {0x85, kText}, {0x437C, kText}, {0x437E, kText},
    {0x6944, kMaster}, {0x6955, kUInt}, {0x450D, kBinary}, {0x6911, kMaster}, {0x6922, kUInt},
    {0x6933, kBinary},
    // Tags
    {0x7373, kMaster}, {0x63C0, kMaster}, {0x68CA, kUInt}, {0x63CA, kText}, {0x63C5, kUInt},
    {0x63C9, kUInt}, {0x63C4, kUInt}, {0x63C6, kUInt}, {0x67C8, kMaster}, {0x45A3, kText},
    {0x447A, kText}, {0x447B, kText}, {0x4484, kUInt}, {0x4487, kText}, {0x4485, kBinary},
    // Attachments
    {0x61A7, kMaster}, {0x467E, kText}, {0x466E, kText}, {0x4660, kText}, {0x465C, kBinary},
    {0x46AE, kUInt}, {0x4675, kBinary}, {0x4661, kUInt}, {0x4662, kUInt},
};

// An id missing from the table comes back as binary, so Validate steps over its payload and never
// descends into it.
Kind KindOf(uint32_t id) {
  for (const Field& f : kFields)
    if (f.id == id) return f.kind;
  return kBinary;
}

}  // namespace

// Recurses into masters with the same count reference, so an element with countId is counted at
// whatever depth it sits: a chapter atom holding two nested atoms adds 3.
bool MatroskaParser::Validate(int64_t end, int depth, uint32_t countId, int& count) {
  if (depth > kMaxDepth) return m_s.Fail("EBML elements are nested too deeply");
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    if (id == countId) ++count;
    bool ok = true;
    uint64_t u;
    double f;
    std::string text;
    // The values read here are dropped; the reads matter because a failing one rejects the file.
    switch (KindOf(id)) {
      case kMaster: ok = Validate(childEnd, depth + 1, countId, count); break;
      case kUInt: ok = m_s.ReadUInt(size, u); break;
      case kFloat: ok = m_s.ReadFloat(size, f); break;
      case kText: ok = m_s.ReadString(size, text, MatroskaReader::kTextCapacity); break;
      case kBinary: ok = m_s.Skip(size); break;
    }
    if (!ok) return false;
    // Realigns on the declared end of the child, so the next header is read from the right place
    // whatever the branch above consumed.
    m_s.SeekTo(childEnd);
  }
  return !m_s.Failed();
}

// Walks the cue points itself instead of calling Validate, because ParseCuePoint has to collect
// track numbers and the last position.
bool MatroskaParser::ParseCues(int64_t end) {
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    if (id == kIdCuePoint) {
      if (!ParseCuePoint(childEnd)) return false;
    } else if (!m_s.Skip(size)) {
      return false;
    }
    m_s.SeekTo(childEnd);
  }
  return !m_s.Failed();
}

// Gathers time and cluster in locals and updates the reader's count and last cue only once the
// whole point has been read. Track numbers are recorded at once and judged later by
// CheckCueTracks.
bool MatroskaParser::ParseCuePoint(int64_t end) {
  uint64_t time = 0;
  uint64_t cluster = 0;
  int ignored = 0;
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    bool ok = true;
    if (id == kIdCueTime) {
      ok = m_s.ReadUInt(size, time);
    } else if (id == kIdCueTrackPositions) {
      while (ok && m_s.InContainer(childEnd)) {
        int64_t leafEnd;
        // Reuses id and size of the outer element; childEnd is kept apart because the inner loop
        // and the final SeekTo still need it.
        if (!m_s.ReadHeader(id, size, leafEnd)) return false;
        uint64_t value;
        if (id == kIdCueTrack) {
          ok = m_s.ReadUInt(size, value);
          // Bit numbers must stay below 256. Only the first bad number is kept, clamped to fit the
          // %d of the message: 300 is stored as 300, and 0 as 0, which still differs from the
          // unset -1.
          if (ok && value >= 1 && value <= 255)
            m_r.m_cueTracks.set(static_cast<size_t>(value));
          else if (ok && m_r.m_iBadCueTrack < 0)
            m_r.m_iBadCueTrack = static_cast<int64_t>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
        } else if (id == kIdCueClusterPosition) {
          ok = m_s.ReadUInt(size, cluster);
        } else if (KindOf(id) == kMaster) {
          // Starting at depth 2 leaves room for 14 more levels of masters. The count is of no
          // interest here and goes to a throwaway variable.
          ok = Validate(leafEnd, 2, 0, ignored);
        } else if (KindOf(id) == kUInt) {
          ok = m_s.ReadUInt(size, value);
        } else {
          ok = m_s.Skip(size);
        }
        if (ok) m_s.SeekTo(leafEnd);
      }
      if (m_s.Failed()) return false;
    } else {
      ok = m_s.Skip(size);
    }
    if (!ok) return false;
    m_s.SeekTo(childEnd);
  }
  if (m_s.Failed()) return false;
  ++m_r.m_iCuePoints;
  // Keeps the greatest time, not the last one in file order: times 0, 5000, 3000 leave 5000. On
  // equal times the later point wins, and a point without a time counts as 0.
  if (time >= m_r.m_uLastCueTime) {
    m_r.m_uLastCueTime = time;
    m_r.m_uLastCueCluster = cluster;
  }
  return true;
}

// Cue points may come before the tracks in the file, so the track numbers are checked at the end.
bool MatroskaParser::CheckCueTracks() {
  if (m_r.m_iBadCueTrack >= 0)
    return m_s.Fail("CueTrack points to an invalid track: %d", static_cast<int>(m_r.m_iBadCueTrack));
  // Bit 0 is never set, since track 0 is recorded as a bad track instead.
  for (size_t n = 1; n < m_r.m_cueTracks.size(); ++n) {
    if (!m_r.m_cueTracks.test(n)) continue;
    bool known = false;
    for (const MatroskaTrackInfo& track : m_r.m_tracks) known = known || track.Number == n;
    if (!known) return m_s.Fail("CueTrack points to an invalid track: %d", static_cast<int>(n));
  }
  return true;
}

// The total includes nested atoms, not just those directly inside an edition.
bool MatroskaParser::ParseChapters(int64_t end) { return Validate(end, 0, kIdChapterAtom, m_r.m_iChapters); }

bool MatroskaParser::ParseTags(int64_t end) { return Validate(end, 0, kIdTag, m_r.m_iTags); }

bool MatroskaParser::ParseAttachments(int64_t end) { return Validate(end, 0, kIdAttachedFile, m_r.m_iAttachments); }
