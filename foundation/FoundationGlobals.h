#pragma once
// Process-wide objects of the foundation: the user-interface lock, the language row and the program folder.

#include "foundation/CEkCriticalSection.h"
#include "foundation/CEkLanguage.h"
#include "platform/base/Types.h"

// Taken by every window, timer and camera handler for its whole body.
extern CEkCriticalSection g_uiLock;
// Supplies the face of every user-interface font; start-up selects the system default LANGID.
extern CEkLanguage g_language;
// Folder of the program file, no trailing backslash; set by start-up with GetModuleFolder.
extern WCHAR g_appFolder[MAX_PATH];
