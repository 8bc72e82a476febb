/*
 * Opens a reader by running a temporary parser over the caller's file, then answers queries from
 * the record the parser filled. The parser is gone once opening ends, so the query functions never
 * touch the file. A successful open hands the reader to the caller, who must pass it to
 * CloseMatroskaReader.
 */
#include "mediainfo/MatroskaReader.h"

#include "foundation/CEkBufferedFile.h"
#include "mediainfo/MatroskaParser.h"
#include "platform/base/Log.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

MatroskaReader* OpenMatroskaReader(CEkBufferedFile* pFile, unsigned flags, char (&szError)[128]) {
  // Cleared first, so a null file or a failed allocation returns null with an empty text.
  szError[0] = 0;
  if (!pFile) return nullptr;
  std::unique_ptr<MatroskaReader> reader(new (std::nothrow) MatroskaReader);
  if (!reader) return nullptr;
  reader->m_uFlags = flags;
  MatroskaParser parser(*pFile, *reader);
  if (!parser.Open()) {
    reader->m_bError = true;
    std::snprintf(reader->m_szError, sizeof reader->m_szError, "%s", parser.Error());
    std::snprintf(szError, sizeof szError, "%s", parser.Error());
    KLOG("matroska", "not read: %s\n", reader->m_szError);
    return nullptr;
  }
  return reader.release();
}

MatroskaReader* OpenMatroskaReader(CEkBufferedFile* pFile, unsigned flags) {
  char error[128];
  return OpenMatroskaReader(pFile, flags, error);
}

int GetTrackCount(const MatroskaReader* pReader) {
  return pReader ? static_cast<int>(pReader->m_tracks.size()) : 0;
}

// The pointer is into the reader's own vector and dies with the reader.
const MatroskaTrackInfo* GetTrackInfo(const MatroskaReader* pReader, int index) {
  if (!pReader || index < 0 || index >= GetTrackCount(pReader)) return nullptr;
  return &pReader->m_tracks[static_cast<size_t>(index)];
}

void CloseMatroskaReader(CEkBufferedFile* /*pFile*/, MatroskaReader* pReader) { delete pReader; }

// With a null argument pInfo is left untouched. The text pointers borrow the reader's strings, so
// copy them before closing it.
void GetSegmentInfo(const MatroskaReader* pReader, MatroskaSegmentInfo* pInfo) {
  if (!pReader || !pInfo) return;
  pInfo->TimecodeScale = pReader->m_uTimecodeScale;
  pInfo->Duration = pReader->m_dDuration;
  pInfo->FirstCluster = pReader->m_iClusterPos;
  pInfo->FirstTimecode = pReader->m_iFirstTimecode;
  pInfo->WritingApp = pReader->m_strWritingApp.c_str();
  pInfo->MuxingApp = pReader->m_strMuxingApp.c_str();
  pInfo->Title = pReader->m_strTitle.c_str();
  pInfo->CuePoints = pReader->m_iCuePoints;
  pInfo->Chapters = pReader->m_iChapters;
  pInfo->Tags = pReader->m_iTags;
  pInfo->Attachments = pReader->m_iAttachments;
}
