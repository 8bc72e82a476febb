/*
 * Looks up a result code in a fixed table and copies its English description into the caller's
 * buffer. The table mixes general COM codes, the filter-graph codes of DShow.h and one from the
 * video renderer interface. A new code needs just a new row, since the search walks the whole
 * table.
 */
#include "platform/media/ErrorText.h"

#include "platform/media/Com.h"
#include "platform/media/DShow.h"
#include "platform/media/VideoRendererApi.h"

namespace {

// The text is a literal with static lifetime, so rows own nothing and the table can be constexpr.
struct ErrorRow {
  HRESULT hr;
  const char16_t* text;
};

// Worded for a person reading a log: what went wrong, not which call said so.
constexpr ErrorRow kErrorRows[] = {
    {E_FAIL, u"Unspecified error."},
    {E_INVALIDARG, u"One or more arguments are not valid."},
    {E_POINTER, u"A required pointer is missing."},
    {E_NOINTERFACE, u"The object does not offer the interface asked for."},
    {E_NOTIMPL, u"The operation is not available."},
    {E_OUTOFMEMORY, u"There is not enough memory for the operation."},
    {E_UNEXPECTED, u"The operation failed in an unexpected way."},
    {E_ABORT, u"The operation was aborted."},
    {REGDB_E_CLASSNOTREG, u"The class is not registered."},
    {CO_E_NOTINITIALIZED, u"COM has not been initialised on this thread."},
    {HRESULT_FROM_WIN32_FILE_NOT_FOUND, u"The file cannot be found."},
    {VFW_E_NOT_CONNECTED, u"The pin is not connected."},
    {VFW_E_NO_ACCEPTABLE_TYPES, u"No media type both pins accept could be found."},
    {VFW_E_ALREADY_CONNECTED, u"The pin is already connected."},
    {VFW_E_CANNOT_CONNECT, u"No combination of filters could be found to make the connection."},
    {VFW_E_CANNOT_RENDER, u"No combination of filters could be found to render the stream."},
    {VFW_E_NOT_IN_GRAPH, u"The object is not in the filter graph."},
    {VFW_E_DUPLICATE_NAME, u"A filter of this name is already in the graph."},
    {VFW_E_UNKNOWN_FILE_TYPE, u"The media type of this file is not recognised."},
    {VFW_E_UNSUPPORTED_STREAM, u"The file holds no stream that can be played."},
    {VFW_E_NOT_FOUND, u"The object cannot be found."},
    {VFW_E_WRONG_STATE, u"The operation is not allowed in the graph's current state."},
    {VFW_E_INVALID_DIRECTION, u"The pin has the wrong direction for this operation."},
    {VFW_E_TIME_EXPIRED, u"The time allowed for the operation has expired."},
    {VFW_E_NO_AUDIO_HARDWARE, u"There is no audio device to play the sound on."},
    {MF_E_UNSUPPORTED_SERVICE, u"The object does not offer the service asked for."},
};

}  // namespace

// Searches in table order and stops at the first match, so a second row for the same code would
// never be reached. With no buffer, or no room even for the terminator, nothing is written.
DWORD AMGetErrorText(HRESULT hr, LPWSTR buffer, DWORD maxLen) {
  if (!buffer || maxLen == 0) return 0;
  for (const ErrorRow& row : kErrorRows) {
    if (row.hr != hr) continue;
    DWORD n = 0;
    // Keeps one place for the terminator: with maxLen 5, "Unspecified error." becomes "Unsp" and
    // the result is 4.
    while (row.text[n] && n + 1 < maxLen) {
      buffer[n] = row.text[n];
      ++n;
    }
    buffer[n] = 0;
    return n;
  }
  // An unknown code leaves an empty string, so the buffer can be printed without checking the
  // result.
  buffer[0] = 0;
  return 0;
}
