#pragma once
// Where the program lives, the shell's special folders and names, and the name of the running Windows.

#include "platform/base/Types.h"

// The folder of the program file without a trailing backslash, into output (MAX_PATH characters). 1 on
// success; 0 leaves empty text.
int GetModuleFolder(WCHAR* output);

// The folder of the settings and play lists into output (MAX_PATH characters), without a trailing backslash:
// "config" in g_appFolder where the user may make files there (a build tree, a portable copy) and nobody but
// root and the user could have changed that folder or config (no link; one line on standard error otherwise),
// otherwise
// "kestuCam" in the user's application data folder (an installed program in a read-only folder). The folder
// itself is made by whoever writes into it. The trial is made once per folder and run, so every load and save
// agrees on the folder. 1 on success; 0 leaves empty text.
int GetConfigFolder(WCHAR* output);

// Resolves a shell folder (5 documents, 0 desktop) into path (MAX_PATH characters) and, when displayName is
// given (MAX_PATH characters), the name the shell shows for it. 1 when the path was obtained; else both are
// empty text and 0.
int GetSpecialFolderPath(WCHAR* displayName, WCHAR* path, int csidl);

// The display name of the computer (drives) folder into name (MAX_PATH characters); second is set to empty
// text when given. Returns 1.
int GetMyComputerName(WCHAR* name, WCHAR* second);

// The running Windows: "Microsoft Windows 7" for NT 6.1, "Microsoft Windows Vista" for NT 6.0 on a
// workstation, other names for older versions and empty text from NT 6.2 on. edition and build (MAX_PATH
// characters each, may be null) receive the service pack text and the build number.
void GetOsDisplayName(WCHAR* name, WCHAR* edition, WCHAR* build);
