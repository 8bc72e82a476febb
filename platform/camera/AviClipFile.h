#pragma once
// An AVI clip that grows in steps and is a whole, ordinary file after every step: its sizes, frame counts and
// index always describe exactly the packets it holds. A process killed between two steps leaves a clip that
// plays up to the last step. The stream headers come from the first segment, with the codec tags set to the
// four-character code the clip must declare.

#include "platform/camera/AviSegment.h"

#include <memory>
#include <string>
#include <vector>

namespace kestu {

class AviClipFile {
 public:
  ~AviClipFile();
  AviClipFile(const AviClipFile&) = delete;
  AviClipFile& operator=(const AviClipFile&) = delete;

  // Creates the file (never over an existing one) with the first segment's packets. Null with *error set to
  // the system's error number when it cannot be created or written; no file is left then.
  static std::unique_ptr<AviClipFile> Create(const std::string& path, const AviSegment& first, const char* fourcc,
                                             int* error);
  // Appends the segment's packets. On failure the file is put back to its last whole state and the error
  // number is returned (0 on success).
  int Append(const AviSegment& segment);
  DWORD Frames() const { return m_frames; }

 private:
  AviClipFile() = default;
  // Writes the packets and the new index after the last packet, then the sizes and counts.
  int WriteStep(const AviSegment& segment);
  int WriteAt(long long offset, const void* data, size_t size);
  int PatchHeaders();

  int m_fd = -1;                       // the open file
  long long m_moviList = 0;            // offset of the "LIST" header of the packet list
  long long m_moviEnd = 0;             // offset just after the last packet (where the index starts)
  long long m_totalFramesAt = 0;       // offset of the main header's frame count
  long long m_lengthAt = 0;            // offset of the stream header's length
  long long m_bufferAt[2] = {0, 0};    // offsets of the two suggested buffer sizes
  std::vector<unsigned char> m_index;  // the index entries written so far
  DWORD m_frames = 0;                  // packets written so far
  DWORD m_largest = 0;                 // largest packet so far
};

}  // namespace kestu
