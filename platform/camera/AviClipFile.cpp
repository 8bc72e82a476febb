/*
 * Builds an AVI file and extends it in place. Create lays out the headers with an empty packet
 * list and index, then hands the first segment to WriteStep, which Append also uses. Each step
 * writes new packets over the old index, puts the enlarged index behind them, and only then has
 * PatchHeaders update the sizes and counts. The offsets recorded in Create are what later steps
 * patch, so the header layout must stay fixed once written.
 */
#include "platform/camera/AviClipFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kestu {
namespace {

constexpr DWORD kIndexKeyFrame = 0x10;
constexpr DWORD kHasIndex = 0x10;  // main header flag: the file carries an idx1 index

void Put32(std::vector<unsigned char>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void Set32(std::vector<unsigned char>& out, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Writes tag, body size and body. An odd body gets a zero byte that the size does not count: 5
// bytes are declared as 5 but occupy 6, which keeps the next chunk on an even offset.
void PutChunk(std::vector<unsigned char>& out, const char* tag, const std::vector<unsigned char>& body) {
  PutTag(out, tag);
  Put32(out, static_cast<DWORD>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
}

}  // namespace

AviClipFile::~AviClipFile() {
  if (m_fd >= 0) close(m_fd);
}

// Needs a non-null error and at least four characters in fourcc. The header bodies must reach the
// fields patched below; ReadAviSegment guarantees this by refusing an avih or strh under 56 bytes
// and a strf under 40.
std::unique_ptr<AviClipFile> AviClipFile::Create(const std::string& path, const AviSegment& first, const char* fourcc,
                                                 int* error) {
  std::unique_ptr<AviClipFile> clip(new AviClipFile());
  clip->m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (clip->m_fd < 0) {
    *error = errno;
    return nullptr;
  }
  std::vector<unsigned char> avih = first.avih;
  std::vector<unsigned char> strh = first.strh;
  std::vector<unsigned char> strf = first.strf;
  // The flags are a little-endian value at offset 12; the other bits from the segment are kept.
  Set32(avih, 12, (avih[12] | avih[13] << 8 | avih[14] << 16 | static_cast<DWORD>(avih[15]) << 24) | kHasIndex);
  std::memcpy(&strh[4], fourcc, 4);   // fccHandler
  std::memcpy(&strf[16], fourcc, 4);  // biCompression

  std::vector<unsigned char> strl;
  // A list's type tag is the first four bytes of its body, so it counts towards the list's size.
  PutTag(strl, "strl");
  PutChunk(strl, "strh", strh);
  PutChunk(strl, "strf", strf);
  std::vector<unsigned char> hdrl;
  PutTag(hdrl, "hdrl");
  PutChunk(hdrl, "avih", avih);
  PutChunk(hdrl, "LIST", strl);

  std::vector<unsigned char> head;
  PutTag(head, "RIFF");
  // The RIFF size stays zero until PatchHeaders fills it in at offset 4.
  Put32(head, 0);
  PutTag(head, "AVI ");
  PutChunk(head, "LIST", hdrl);
  // Offsets into the header list: "RIFF" 12 bytes, "LIST" size "hdrl" 12, "avih" size 8.
  const long long avihBody = 12 + 12 + 8;
  clip->m_totalFramesAt = avihBody + 16;
  clip->m_bufferAt[0] = avihBody + 28;
  // Skips the padded avih body, the 12-byte header of the "strl" list and the 8-byte header of
  // strh. With a 56-byte avih, this is 32 + 56 + 20 = 108.
  const long long strhBody = avihBody + static_cast<long long>(avih.size() + (avih.size() & 1)) + 12 + 8;
  clip->m_lengthAt = strhBody + 32;
  clip->m_bufferAt[1] = strhBody + 36;
  clip->m_moviList = static_cast<long long>(head.size());
  PutTag(head, "LIST");
  Put32(head, 4);
  PutTag(head, "movi");
  // The empty index starts here, and the first step overwrites it.
  clip->m_moviEnd = static_cast<long long>(head.size());
  PutTag(head, "idx1");
  Put32(head, 0);

  int failed = clip->WriteAt(0, head.data(), head.size());
  if (!failed) failed = clip->WriteStep(first);
  if (failed) {
    // A clip with nothing in it is not left behind.
    close(clip->m_fd);
    // Keeps the destructor from closing the descriptor a second time.
    clip->m_fd = -1;
    // The file can only be the one made above, since O_EXCL makes open fail on an existing path.
    unlink(path.c_str());
    *error = failed;
    return nullptr;
  }
  return clip;
}

int AviClipFile::Append(const AviSegment& segment) { return WriteStep(segment); }

int AviClipFile::WriteStep(const AviSegment& segment) {
  std::vector<unsigned char> block;
  // Index and largest size are worked on as copies, so a failed write leaves the members
  // describing the old packets.
  std::vector<unsigned char> index = m_index;
  DWORD largest = m_largest;
  // Index offsets count from the "movi" tag, as players expect.
  const long long moviTag = m_moviList + 8;
  for (const AviSegment::Packet& packet : segment.packets) {
    Put32(index, 0x63643030);  // "00dc"
    Put32(index, packet.key ? kIndexKeyFrame : 0);
    // Must be computed before this packet joins the block. The first packet of a clip gets 4, just
    // past the tag; after a 5-byte packet, the next gets 4 + 8 + 5 + 1 = 18.
    Put32(index, static_cast<DWORD>(m_moviEnd + static_cast<long long>(block.size()) - moviTag));
    Put32(index, packet.size);
    PutTag(block, "00dc");
    Put32(block, packet.size);
    block.insert(block.end(), segment.bytes.begin() + static_cast<std::ptrdiff_t>(packet.offset),
                 segment.bytes.begin() + static_cast<std::ptrdiff_t>(packet.offset + packet.size));
    if (packet.size & 1) block.push_back(0);
    if (packet.size > largest) largest = packet.size;
  }
  // Kept apart from the packets because its size must be taken off again when the end of the
  // packet list moves.
  std::vector<unsigned char> tail;
  PutTag(tail, "idx1");
  Put32(tail, static_cast<DWORD>(index.size()));
  tail.insert(tail.end(), index.begin(), index.end());
  block.insert(block.end(), tail.begin(), tail.end());

  // The packets go where the old index was; until the sizes below are written the file still describes its
  // old packets, which players find by walking the packet list.
  if (int failed = WriteAt(m_moviEnd, block.data(), block.size())) {
    // Back to the last whole state: the old index after the old packets, nothing beyond.
    std::vector<unsigned char> old;
    PutTag(old, "idx1");
    Put32(old, static_cast<DWORD>(m_index.size()));
    old.insert(old.end(), m_index.begin(), m_index.end());
    // Truncating first removes any part of the new block that reached the file. The headers have
    // not been touched yet, so they match the restored index.
    if (ftruncate(m_fd, m_moviEnd) == 0) WriteAt(m_moviEnd, old.data(), old.size());
    return failed;
  }
  // Only the packets move the end; the next step starts where this index begins.
  m_moviEnd += static_cast<long long>(block.size() - tail.size());
  m_index = std::move(index);
  m_frames += static_cast<DWORD>(segment.packets.size());
  m_largest = largest;
  return PatchHeaders();
}

int AviClipFile::PatchHeaders() {
  // The file ends after the 8-byte idx1 header and its entries.
  const long long fileEnd = m_moviEnd + 8 + static_cast<long long>(m_index.size());
  // RIFF and LIST sizes leave out their own 8-byte headers, so an empty packet list has size 12 -
  // 8 = 4. The buffer sizes add 8 to the largest packet for its chunk header.
  const struct {
    long long at;
    DWORD value;
  } fields[] = {
      {4, static_cast<DWORD>(fileEnd - 8)},
      {m_moviList + 4, static_cast<DWORD>(m_moviEnd - m_moviList - 8)},
      {m_totalFramesAt, m_frames},
      {m_lengthAt, m_frames},
      {m_bufferAt[0], m_largest + 8},
      {m_bufferAt[1], m_largest + 8},
  };
  for (const auto& field : fields) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(field.value >> (8 * i));
    if (int failed = WriteAt(field.at, bytes, 4)) return failed;
  }
  // On the disk, not only in the system's cache: a device that loses power keeps the clip up to here.
  fdatasync(m_fd);
  return 0;
}

// Writes everything or returns an error number. A short write continues with the rest, and an
// interrupted one is retried.
int AviClipFile::WriteAt(long long offset, const void* data, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(m_fd, p, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that makes no progress would loop forever.
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

}  // namespace kestu
