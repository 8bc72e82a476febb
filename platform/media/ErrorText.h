#pragma once
// Descriptions of the result codes the media layer and its callers meet, for error reports.

#include "platform/base/Types.h"

inline constexpr DWORD MAX_ERROR_TEXT_LEN = 160;

// Copies the description of hr into buffer (maxLen wide characters with the terminator) and returns its
// length; 0 when the code has no description or the buffer is null or empty. A description too long for
// the buffer is cut.
DWORD AMGetErrorText(HRESULT hr, LPWSTR buffer, DWORD maxLen);
